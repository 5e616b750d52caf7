#include "AppTestSupport.hpp"

#include "core/connectors/TimeEntryConnectors.hpp"
#include "entry/views/YoyoBackWidget.hpp"
#include "platform/ui/FrameClock.hpp"
#include "platform/ui/ManualFrameClock.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace tidemark {
namespace {

using Phase = DragGesturePhase;

AppAction gesture(Phase p)
{
    return AppAction::DragGesture { DragGestureAction::Phase { p } };
}

AppAction pullTo(double height)
{
    AnyDragGestureValue value;
    value.translation = { 0, height };
    value.location = { 300, 12 + height };
    value.startLocation = { 300, 12 };
    return AppAction::DragGesture { DragGestureAction::Value { value } };
}

// The back overlay over the main store and the root reducer, as its window holds it, with a
// frame clock that moves only when the test says so. The overlay reacts to its return
// animation on the main-queue turn after a frame; the widget may be destroyed in between (its
// window closed as the program ends, the overlays made again). Under AddressSanitizer a
// reaction that still reaches the widget then is reported as a use after free.
class BackOverlayLifetime : public test::ShellFixture {
protected:
    BackOverlayLifetime() { setFrameClock(&m_frames); }
    ~BackOverlayLifetime() override { setFrameClock(nullptr); }

    // A new store and overlay, at rest.
    void start()
    {
        auto sent = m_sent;
        m_store
            = makeStore({ [sent](const AppState&,
                              const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
                  sent->push_back(action);
                  return rx::Publisher<AppAction>(rx::Empty<AppAction>());
              } });
        std::weak_ptr<AppStore> weak = m_store;
        m_view = std::make_unique<YoyoBackWidget>(
            m_store->connect(Connectors::YoyoBackConnector {}), [weak] {
                auto main = weak.lock();
                return main ? Connectors::YoyoBackConnector {}.mapState(main->state())
                            : YoyoBackView::State {};
            });
        m_view->resize(600, 400);
    }

    void TearDown() override
    {
        m_view.reset();
        ShellFixture::TearDown();
    }

    void send(const AppAction& action)
    {
        m_store->dispatch(action);
        test::drainMainQueue();
    }

    // Press, pull down to `height`, release.
    void pull(double height)
    {
        send(gesture(Phase::begin));
        send(pullTo(10));
        send(gesture(Phase::changed));
        send(pullTo(height));
        send(gesture(Phase::ended));
    }

    // One frame of the return, its reactions left on the queue.
    void frame() { m_frames.advance(1.0 / 60); }

    ManualFrameClock m_frames;
    AppStoreRef m_store;
    std::shared_ptr<std::vector<AppAction>> m_sent = std::make_shared<std::vector<AppAction>>();
    std::unique_ptr<YoyoBackWidget> m_view;
};

TEST_F(BackOverlayLifetime, AReactionQueuedWhenTheOverlayGoesReachesNothing)
{
    struct Case {
        const char* name;
        double height;
        // Runs frames, with their turns, until the frame after which the reaction is queued;
        // that frame's turn is left to run after the widget is gone.
        std::function<void()> drive;
    };
    const Case cases[] = {
        // Past the peak of the spring the card's presentation is queued.
        { "a long pull's spring swinging back", 100,
            [this] {
                double peak = 0;
                for (int i = 0; i < 600; ++i) {
                    frame();
                    const double value = m_view->translationProgress();
                    if (value > 1 && value < peak)
                        return;
                    peak = std::max(peak, value);
                    test::drainMainQueue();
                }
                ADD_FAILURE() << "the spring never swung back";
            } },
        // At the end of the return its completion is queued.
        { "a short pull's return arriving", 15,
            [this] {
                for (int i = 0; i < 600; ++i) {
                    frame();
                    if (m_view->translationProgress() == 1.0)
                        return;
                    test::drainMainQueue();
                }
                ADD_FAILURE() << "the return never arrived";
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        pull(c.height);
        ASSERT_EQ(m_view->translationProgress(), 0) << "the return starts";
        c.drive();
        ASSERT_GT(test::mainQueue().pending(), 0u);
        const std::size_t sentBefore = m_sent->size();

        m_view.reset();
        test::drainMainQueue();
        EXPECT_EQ(m_sent->size(), sentBefore) << "the overlay that is gone sent an action";
        m_frames.runUntilIdle();
        test::drainMainQueue();
    }
}

} // namespace
} // namespace tidemark

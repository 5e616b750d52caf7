#include "app/shell/AppMiddlewares.hpp"
#include "app/shell/AppWindows.hpp"
#include "app/shell/StatusItemDragMiddleware.hpp"
#include "core/state/AppReducer.hpp"
#include "core/state/AppState.hpp"
#include "entry/views/ScrollDataEntryWidget.hpp"
#include "entry/views/ScrollGestureView.hpp"
#include "entry/views/TimeViewWidget.hpp"
#include "entry/views/YoyoScrollFrontWidget.hpp"
#include "entry/views/YoyoScrollWindow.hpp"
#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/ui/FrameClock.hpp"
#include "platform/ui/StatusBar.hpp"
#include "support/ScreenMatch.hpp"
#include "support/SettleUntil.hpp"
#include "support/TestMainQueue.hpp"
#include "support/X11Case.hpp"
#ifdef TIDEMARK_HAVE_XCB
#include "platform/ui/ManualFrameClock.hpp"
#include "platform/ui/StatusItem.hpp"
#include "support/X11Events.hpp"

#include <xcb/xcb.h>
#endif

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

namespace tidemark {
namespace {

// Counts the times Qt repaints a window from its own backing store.
class QtPaints final : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// The scroll entry as the program has it: the main store, the windows store with the scroll
// extra on, its real window, on a frame clock the test moves; at the device pixel ratio the
// case names, with frames sent straight to the window or not (without an X server, on a
// virtual one of its own).
using ScreenCase = test::FramesOnScreen;

class ScrollCardX11 : public testing::TestWithParam<ScreenCase> {
protected:
    int ratio() const { return GetParam().ratio; }
    // Frames go straight to the window only at ratio 1, and not where they are switched off.
    bool direct() const { return GetParam().directFrames && ratio() == 1; }
    bool runsHere() const { return test::runsOnX11Here(GetParam()); }

    void SetUp() override
    {
        if (!runsHere())
            return;
        setFrameClock(&m_frames);
        m_windows = makeAppWindowsStore();
        m_store = AppStore::make(AppState::initial(Clock::system()->now(), Calendar("UTC")),
            [environment = ReducerEnvironment { Clock::system() }](AppState& state,
                const AppAction& action) { appReducer(state, action, environment); },
            { viewActionMiddleware(m_windows), makeStatusItemDragMiddleware(m_windows) });
        m_windows->dispatch(AppWindowsAction::Store { m_store });
        m_windows->dispatch(
            AppWindowsAction::ScrollMenuBarExtra { MenuBarExtraAction::IsEnabled { true } });
        StatusBar::system().layoutNow();
        settle("the scroll item shown in the status bar");
        m_reader
            = m_windows->state().scrollMenuBarExtra.item->button()->findChild<ScrollGestureView*>();
        ASSERT_TRUE(m_reader);
        m_window = m_windows->state().yoyoScroll->window;
        m_front = yoyoScrollFrontView(m_window);
        ASSERT_TRUE(m_front);
        m_front->window()->installEventFilter(&m_qtPaints);
    }

    void TearDown() override
    {
        if (!m_windows)
            return;
        m_windows->dispatch(AppWindowsAction::TearDown {});
        settle("the windows torn down");
        setFrameClock(nullptr);
    }

    // Until the main queue and Qt's events have run dry: what the last step set off is done.
    static void settle(std::string_view what) { ASSERT_TRUE(test::settleUntilIdle(what)); }

    // Until Qt has painted every expose the server owed the front window: its paints hold
    // still across a round trip to the server and the events that came with it.
    void settlePaints(std::string_view what)
    {
        for (int round = 0;; ++round) {
            const int before = m_qtPaints.count;
#ifdef TIDEMARK_HAVE_XCB
            test::syncWithServer();
#endif
            settle(what);
            if (m_qtPaints.count == before)
                return;
            ASSERT_LT(round, 100) << what << ": Qt kept painting";
        }
    }

    // One wheel notch towards the user over the scroll item, and one frame.
    void notch()
    {
        const QPointF centre(m_reader->width() / 2.0, m_reader->height() / 2.0);
        QWheelEvent event(centre, m_reader->mapToGlobal(centre), QPoint(), QPoint(0, -120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_reader, &event);
        settle("the notch taken");
        m_frames.advance(1.0 / 60);
        settle("the notch's frame drawn");
    }

    // The card and its shadow in the front view's coordinates.
    QRect cardBounds() const
    {
        return m_front->card()->geometry();
    }

    // The screen as it stands, before the entry shows anything.
    static QImage screen()
    {
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
            QImage::Format_RGB32);
    }

    // Whether the screen shows the front view as it draws itself now over `rect`, within a
    // level of rounding, waiting a generous while for the server to catch up. The window
    // stands on the black root without a compositing manager: the screen holds its
    // premultiplied pixels as they are. Where another window (the strip) lies over it, the
    // screen showed something before the entry: those pixels are left out. Compared in
    // device pixels.
    testing::AssertionResult screenShowsTheView(const QRect& rect)
    {
        const QImage drawn
            = m_front->grab(rect).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // A view that draws nothing would match the black root anywhere: the card covers it.
        int opaque = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x)
                opaque += qAlpha(drawn.pixel(x, y)) >= 128 ? 1 : 0;
        }
        if (opaque < drawn.width() * drawn.height() / 4) {
            return testing::AssertionFailure() << "the view covers only " << opaque << " pixels of "
                                               << drawn.width() << " x " << drawn.height();
        }
        const QPoint global = m_front->mapToGlobal(rect.topLeft());
        return test::screenMatches(
            drawn, QRect(global, rect.size()), ratio(), [&](QPoint, QPoint onScreen) {
                // Off the screen nothing shows; under the strip, the strip.
                return m_before.valid(onScreen) && m_before.pixel(onScreen) == qRgb(0, 0, 0);
            });
    }

    ManualFrameClock m_frames;
    AppWindowsStoreRef m_windows;
    AppStoreRef m_store;
    ScrollGestureView* m_reader = nullptr;
    YoyoScrollFrontWidget* m_front = nullptr;
    WindowRef m_window;
    QtPaints m_qtPaints;
    QImage m_before;
};

// At ratio 1 the frames go straight to the window; at ratio 2 (where Qt's own paint is the
// quicker) and where they are switched off, through Qt.
TEST_P(ScrollCardX11, WhileTheCardMovesItsFramesGoStraightToTheScreenAndAtRestQtPaintsAgain)
{
    if (!runsHere())
        return;
    m_before = screen();
    // The first notch maps the window, which Qt paints.
    notch();
    ASSERT_TRUE(m_window->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_front->window()));
    ASSERT_NO_FATAL_FAILURE(settlePaints("the mapped window painted"));

    // Frames go straight to the window from the first one after it is exposed: on a loaded
    // machine the server's expose can come after the first notch's frame, and Qt paints the
    // next notch's change before that notch's frame. Counted from there.
    int i = 1;
    if (direct()) {
        for (; m_front->presentedFrames() == 0 && i < 8; ++i)
            notch();
        ASSERT_GT(m_front->presentedFrames(), 0) << "no frame went straight to the window";
    }
    // Growing, then showing the label and the controls: each frame reaches the screen as
    // the view draws it, and at ratio 1 Qt repaints nothing while the card moves.
    const int qtPaintsBefore = m_qtPaints.count;
    for (; i < 23; ++i) {
        const QRect before = cardBounds();
        notch();
        ASSERT_TRUE(m_front->card()->isAnimating()) << "notch " << i;
        if (i == 8 || i == 12 || i == 22) {
            EXPECT_TRUE(screenShowsTheView(before | cardBounds())) << "notch " << i;
        }
    }
    if (direct()) {
        EXPECT_EQ(m_qtPaints.count, qtPaintsBefore);
        EXPECT_GT(m_front->presentedFrames(), 0);
    } else {
        EXPECT_GT(m_qtPaints.count, qtPaintsBefore) << "through Qt";
        EXPECT_EQ(m_front->presentedFrames(), 0);
    }
    ASSERT_TRUE(m_front->model().controlsArePresented);

    // At rest, Qt paints the window again: a keystroke in the title field shows.
    m_frames.runUntilIdle();
    settle("the card at rest");
    EXPECT_FALSE(m_front->card()->isAnimating());
    QLineEdit* field = m_front->card()->timeView()->titleField();
    QTest::keyClicks(field, QStringLiteral("Call back"));
    ASSERT_TRUE(test::settleUntil(
        [&] { return m_qtPaints.count > qtPaintsBefore; }, "Qt painting the keystrokes at rest"));
    EXPECT_GT(m_qtPaints.count, qtPaintsBefore);
    EXPECT_TRUE(screenShowsTheView(cardBounds()));

#ifdef TIDEMARK_HAVE_XCB
    // At rest the window's exposes are Qt's again: one over the card brings no frame of the
    // view's own, and the screen still shows the view.
    const int framesAtRest = m_front->presentedFrames();
    test::ExposeCounter exposes(*m_front->window());
    const QRect card = cardBounds().translated(m_front->mapTo(m_front->window(), QPoint(0, 0)));
    test::sendExpose(*m_front->window(), QRect(card.topLeft() * ratio(), card.size() * ratio()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return exposes.count > 0; }, 10000));
    settle("the expose handled");
    EXPECT_EQ(m_front->presentedFrames(), framesAtRest);
    EXPECT_TRUE(screenShowsTheView(cardBounds()));
#endif
}

INSTANTIATE_TEST_SUITE_P(Screens, ScrollCardX11,
    testing::Values(ScreenCase { 1, true, "Ratio1" }, ScreenCase { 2, true, "Ratio2" },
        ScreenCase { 1, false, "DirectFramesSwitchedOff" }),
    [](const testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tidemark

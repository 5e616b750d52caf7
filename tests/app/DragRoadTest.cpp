#include "AppTestSupport.hpp"

#include "app/shell/AppMiddlewares.hpp"
#include "app/shell/AppWindows.hpp"
#include "app/shell/StatusItemDragMiddleware.hpp"
#include "core/connectors/RootActions.hpp"
#include "core/connectors/SettingsConnectors.hpp"
#include "core/connectors/TimeEntryConnectors.hpp"
#include "entry/views/DataEntryControls.hpp"
#include "entry/views/DragDataEntryConnectingWidget.hpp"
#include "entry/views/DragDataEntryView.hpp"
#include "entry/views/DragEventViewModifier.hpp"
#include "entry/views/ScrollDataEntryWidget.hpp"
#include "entry/views/TimeLinesLayout.hpp"
#include "entry/views/TimeViewWidget.hpp"
#include "entry/views/YoyoBackWidget.hpp"
#include "entry/views/YoyoDragWindows.hpp"
#include "entry/views/YoyoFrontWidget.hpp"
#include "menubar/views/PopoverListView.hpp"
#include "menubar/views/StatusItemView.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/DateComponentsFormatter.hpp"
#include "platform/foundation/TimeOfDayText.hpp"
#include "platform/ui/FrameClock.hpp"
#include "platform/ui/QtGeometry.hpp"
#include "reminders/Reminder.hpp"
#include "reminders/ReminderFailures.hpp"
#include "settings/views/GeneralSettingsView.hpp"
#include "support/KeyboardFocus.hpp"
#include "support/ScreenMatch.hpp"
#include "support/X11Case.hpp"
#include "toolkit/Style.hpp"
#ifdef TIDEMARK_HAVE_XCB
#include "platform/ui/BlurBehind.hpp"
#include "platform/ui/ManualFrameClock.hpp"
#include "platform/ui/StatusItem.hpp"
#include "platform/ui/X11Compositing.hpp"
#include "support/StandInCompositor.hpp"
#include "support/X11Events.hpp"
#include "toolkit/EditingViewModifier.hpp"
#ifdef TIDEMARK_HAVE_XCB_SHAPE
#include <xcb/shape.h>
#endif
#endif

#include <QBackingStore>
#include <QCursor>
#include <QDeadlineTimer>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimeEdit>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tidemark {
namespace {

using Phase = DragGesturePhase;

AppAction phase(Phase p)
{
    return AppAction::DragGesture { DragGestureAction::Phase { p } };
}

AppAction pulledTo(double height)
{
    AnyDragGestureValue value;
    value.translation = { 0, height };
    value.location = { 1426, 12 + height };
    value.startLocation = { 1426, 12 };
    return AppAction::DragGesture { DragGestureAction::Value { value } };
}

// A creation submitted (its answer is not counted).
bool isCreate(const AppAction& action)
{
    const auto* items = caseAt<AppAction::RemindersStore, RemindersStoreAction::Items>(action);
    return items && items->action.asCreate() && items->action.asCreate()->asSubmit();
}

// Counts the paints a widget receives.
class PaintCount final : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// The drag road as the program has it: the main store with the two middlewares of the drag,
// the windows store making the real overlay windows with their views, a frame clock that moves
// only when the test says so, and a record of every action the main store reduced. A pull is
// sent as the status item sends it.
class DragRoad : public test::ShellFixture {
protected:
    DragRoad() { setFrameClock(&m_frames); }

    void SetUp() override
    {
        auto log = m_log;
        m_store = makeStore(
            {
                [log](const AppState&,
                    const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
                    log->push_back(action);
                    return rx::Publisher<AppAction>(rx::Empty<AppAction>());
                },
                makeStatusItemDragMiddleware(m_windowsStore),
                makeDragGestureMiddleware(m_windowsStore),
                // The data source: it answers each creation on the main queue, as the real
                // ones do, with `m_refusal` while the test sets one.
                [refusal = m_refusal](const AppState&,
                    const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
                    if (!isCreate(action))
                        return rx::Publisher<AppAction>(rx::Empty<AppAction>());
                    using Items = RemindersItemsAction;
                    const auto& submitted
                        = caseAt<AppAction::RemindersStore, RemindersStoreAction::Items>(action)
                              ->action.asCreate()
                              ->asSubmit()
                              ->input;
                    return rx::Publisher<AppAction>(rx::Just(actions::itemsAction(
                        Items::create(*refusal ? Items::CreateAction::failure(**refusal)
                                               : Items::CreateAction::success(submitted)))));
                },
            },
            startState());
        m_windowsStore->dispatch(AppWindowsAction::Store { m_store });
        m_windowsStore->dispatch(AppWindowsAction::DragDropMenuBarExtra {
            MenuBarExtraAction::IsEnabled { true }, overlaysLater() });
        if (!overlaysLater())
            takeOverlays();
        settle();
        // Where the icon stands: the status item reports it when it is laid out.
        m_store->dispatch(test::statusItem(
            StatusItemAction::Zevovozo { ZevovozoAction::Frame { Rect(1416, 2, 20, 20) } }));
        settle();
        m_log->clear();
    }

    void TearDown() override
    {
        m_windowsStore->dispatch(AppWindowsAction::TearDown {});
        ShellFixture::TearDown();
        setFrameClock(nullptr);
    }

    virtual AppState startState() const { return initialState(); }
    // Whether the overlays are left for later, as a start leaves them until its first frame.
    virtual bool overlaysLater() const { return false; }

    // The overlay windows, once made.
    void takeOverlays()
    {
        ASSERT_TRUE(m_windowsStore->state().yoyoDragBack && m_windowsStore->state().yoyoDragFront);
        m_back = m_windowsStore->state().yoyoDragBack->window;
        m_front = m_windowsStore->state().yoyoDragFront->window;
        ASSERT_TRUE(yoyoBackView(m_back) && yoyoFrontView(m_front));
    }

    // Runs the main queue and the frames until nothing is left to do; `step` apart, as a busy
    // machine may space the frames.
    void settle(double step = 1.0 / 60)
    {
        for (int i = 0; i < 20000; ++i) {
            const std::size_t ran = test::drainMainQueue();
            test::processEvents();
            if (m_frames.isRunning())
                m_frames.advance(step);
            else if (ran == 0)
                return;
        }
        ADD_FAILURE() << "the drag never came to rest";
    }

    // A few frames and queue turns: an animation under way, not finished.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            test::drainMainQueue();
            m_frames.advance(1.0 / 60);
        }
        test::drainMainQueue();
    }

    // The button goes down on the icon, or that press ends, as the icon reports them.
    void press(bool down = true)
    {
        m_store->dispatch(test::statusItem(StatusItemAction::IsPressed { down }));
        test::drainMainQueue();
    }

    void begin(double height = 10)
    {
        m_store->dispatch(phase(Phase::begin));
        m_store->dispatch(pulledTo(height));
        test::drainMainQueue();
    }
    void moveTo(double height)
    {
        if (m_store->state().dragGesture.phase != Phase::changed)
            m_store->dispatch(phase(Phase::changed));
        m_store->dispatch(pulledTo(height));
        test::drainMainQueue();
    }
    void release()
    {
        m_store->dispatch(phase(Phase::ended));
        test::drainMainQueue();
    }
    // Press, pull down to `height` in steps of 10, release.
    void pull(double height)
    {
        begin();
        for (double y = 20; y < height; y += 10)
            moveTo(y);
        moveTo(height);
        release();
    }

    // A pull `height` long from an icon inside the test screen, so the blob lands where the
    // window paints, not released.
    void pullOnScreen(double height)
    {
        m_store->dispatch(test::statusItem(
            StatusItemAction::Zevovozo { ZevovozoAction::Frame { Rect(300, 2, 20, 20) } }));
        settle();
        begin();
        moveTo(height);
        settle();
    }

    const AppState& state() const { return m_store->state(); }
    YoyoBackWidget* back() const { return yoyoBackView(m_back); }
    YoyoFrontWidget* front() const { return yoyoFrontView(m_front); }
    int count(bool (*which)(const AppAction&)) const
    {
        return int(std::count_if(m_log->begin(), m_log->end(), which));
    }
    std::optional<ZevovozoStatus> lastIconStatus() const
    {
        for (auto it = m_log->rbegin(); it != m_log->rend(); ++it) {
            if (const auto* status = caseAt<AppAction::View, ViewAction::StatusItem,
                    StatusItemAction::Zevovozo, ZevovozoAction::Status>(*it))
                return status->status;
        }
        return std::nullopt;
    }
    bool windowsShown() const { return m_back->isVisible() || m_front->isVisible(); }

    ManualFrameClock m_frames;
    AppWindowsStoreRef m_windowsStore = makeAppWindowsStore(m_windows);
    AppStoreRef m_store;
    WindowRef m_back;
    WindowRef m_front;
    std::shared_ptr<std::vector<AppAction>> m_log = std::make_shared<std::vector<AppAction>>();
    // Why the data source refuses creations; none while it makes them.
    std::shared_ptr<std::optional<Error>> m_refusal = std::make_shared<std::optional<Error>>();
};

TEST_F(DragRoad, ALongPullShowsOneCardAndItsSaveCreatesOneReminder)
{
    // What a window list or a screen reader says of the two windows.
    EXPECT_EQ(m_back->windowTitle(), QStringLiteral("Tidemark: Pulling a New Reminder"));
    EXPECT_EQ(m_front->windowTitle(), QStringLiteral("Tidemark: New Reminder"));
    begin();
    ASSERT_TRUE(state().view.statusItem.dragFrame) << "the begin measures the icon";
    moveTo(40);
    EXPECT_TRUE(m_back->isVisible() && m_front->isVisible()) << "the first change shows both";
    moveTo(100);
    release();
    settle();

    EXPECT_TRUE(state().view.yoyo.drag.isPresented);
    EXPECT_NEAR(front()->cardPresentation(), 1, 1e-3);
    ASSERT_TRUE(state().dataEntry.editing);
    EXPECT_EQ(duration(*state().dataEntry.editing), 600.0) << "100² / 4² = 625 s: ten minutes";
    EXPECT_EQ(state().view.yoyo.drag.semaphore, 1) << "the card holds the windows open";
    EXPECT_TRUE(back()->springDidComplete());

    // Return and the save shortcut in one turn: the second save finds the first one's mark.
    DragDataEntryConnectingWidget* card = front()->card();
    card->primaryAction();
    card->primaryAction();
    settle();
    EXPECT_EQ(count(isCreate), 1);
    EXPECT_FALSE(state().view.yoyo.drag.isPresented);
    EXPECT_EQ(state().view.yoyo.drag.semaphore, 0);
    EXPECT_FALSE(windowsShown()) << "the last animate-out closes both windows";
    EXPECT_EQ(lastIconStatus(), ZevovozoStatus::idle)
        << "of the dismissal's two steps, the one that rests the icon comes last";
}

TEST_F(DragRoad, TheBackWindowIsReshapedOnceAPaintToWhatItThenPaints)
{
    pullOnScreen(40);
    // Count the reshapes from here on; they still reach the window.
    auto reshapes = std::make_shared<std::vector<QRegion>>();
    Window* window = m_back.get();
    back()->setOnPaintedRegionChanged(
        [reshapes, window](const QRegion& region, const QRect& drawn) {
            reshapes->push_back(region);
            window->setRegions(std::nullopt, region, drawn);
        });
    // Moves and animation frames in one turn, as a pointer and the beat bring them.
    moveTo(60);
    m_frames.advance(1.0 / 60);
    moveTo(80);
    m_frames.advance(1.0 / 60);
    moveTo(100);
    EXPECT_TRUE(reshapes->empty()) << "nothing is reshaped before the paint";
    QDeadlineTimer limit(30000);
    while (reshapes->empty() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_EQ(reshapes->size(), 1u) << "one reshape for the turn's paint";
    EXPECT_EQ(reshapes->back(), back()->paintedRegion()) << "the region the paint draws";
    EXPECT_EQ(m_back->paintedRegion(), std::optional<QRegion>(reshapes->back()));
    test::processEvents();
    EXPECT_EQ(reshapes->size(), 1u) << "no paint, no reshape";
    release();
    settle();
}

TEST_F(DragRoad, TheTimeLabelKeepsItsShapeWhileTheTimeReadsTheSameAndTakesANewFont)
{
    pullOnScreen(100);
    const QRect label = back()->paintedRegion().boundingRect();
    // A pull a fraction longer reads the same: the label only moves, on whole pixels.
    moveTo(100.4);
    settle();
    const QRect moved = back()->paintedRegion().boundingRect();
    EXPECT_EQ(moved.size(), label.size());

    QFont larger = back()->font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    back()->setFont(larger);
    settle();
    const QRect relaid = back()->paintedRegion().boundingRect();
    EXPECT_GT(relaid.width(), label.width()) << "the same time, shaped in the new font";
    EXPECT_GT(relaid.height(), label.height());
    release();
    settle();
}

TEST_F(DragRoad, TheFrontWindowTakingOrLosingTheKeyboardRepaintsNothing)
{
    // The front window covers the screen and paints only its card: a repaint on a change of
    // focus (the window takes the keyboard as it appears) would redraw the whole screen.
    begin();
    moveTo(40);
    settle();
    ASSERT_TRUE(m_front->isVisible());
    PaintCount count(front());
    for (const QEvent::Type type : { QEvent::FocusIn, QEvent::FocusOut, QEvent::FocusIn }) {
        QFocusEvent event(type, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(front(), &event);
        test::processEvents();
    }
    EXPECT_EQ(count.paints, 0);
    release();
    settle();
}

// The icon pulses all through a pull, a frame with each move. Qt repaints the strip only after
// a round trip to the X server: asked for at once, that repaint would go before the overlay's
// frame the same move asks for a moment later (both wait for the event loop, in the order
// asked). The icon asks behind what is posted by then, so the overlay's frame goes first.
TEST_F(DragRoad, TheIconRepaintsBehindTheOverlaysFrameOfTheSameMove)
{
    pullOnScreen(40);
    const auto& item = m_windowsStore->state().dragDropMenuBarExtra.item;
    ASSERT_TRUE(item);
    auto* icon = item->button()->findChild<StatusItemView*>();
    ASSERT_TRUE(icon);
    // As the icon's own capture tells it, which this test's pull goes around.
    m_store->dispatch(test::statusItem(
        StatusItemAction::Zevovozo { ZevovozoAction::Status { ZevovozoStatus::dragging } }));
    test::drainMainQueue();
    ASSERT_TRUE(icon->icon().isAnimating()) << "the icon pulses while pulled";
    QWidget* strip = icon->window();

    struct Order final : QObject {
        QObject* marker = nullptr;
        QWidget* strip = nullptr;
        std::vector<std::string> seen;
        bool eventFilter(QObject* object, QEvent* event) override
        {
            if (object == marker && event->type() == QEvent::User)
                seen.push_back("overlay frame");
            else if (object == strip && event->type() == QEvent::UpdateRequest)
                seen.push_back("strip repaint");
            return false;
        }
    } order;
    QObject overlayFrame;
    order.marker = &overlayFrame;
    order.strip = strip;
    QCoreApplication::instance()->installEventFilter(&order);
    test::processEvents();
    order.seen.clear();

    m_frames.advance(1.0 / 60); // the icon's frame, with the move
    QCoreApplication::postEvent(&overlayFrame, new QEvent(QEvent::User), Qt::LowEventPriority);
    for (int turn = 0; turn < 10 && order.seen.size() < 2; ++turn)
        test::processEvents();
    QCoreApplication::instance()->removeEventFilter(&order);
    EXPECT_EQ(order.seen, (std::vector<std::string> { "overlay frame", "strip repaint" }));
    release();
    settle();
}

// The press readies the blob's window for the pull it may become: shown, showing nothing,
// taking neither the pointer nor the keyboard. The card's window waits for the pull's begin,
// where it takes the keyboard: shown for a click, a window manager would give it the focus.
// They go again when the press ends unless something still holds them (a pull's animate-out,
// a card), and an animate-out that ends while a press is held leaves them to that press.
TEST_F(DragRoad, APressReadiesTheBlobsWindowAndWhatEndsItLastHidesThem)
{
    const auto readyAndEmpty = [&]() -> testing::AssertionResult {
        if (!m_back->isVisible())
            return testing::AssertionFailure() << "the blob's window not shown";
        if (m_front->isVisible())
            return testing::AssertionFailure() << "the card's window shown before a pull";
        if (!back()->paintedRegion().isEmpty())
            return testing::AssertionFailure() << "something is painted";
        if (!m_back->ignoresMouseEvents())
            return testing::AssertionFailure() << "the blob's window takes the pointer";
        return testing::AssertionSuccess();
    };

    {
        SCOPED_TRACE("a click");
        press();
        EXPECT_TRUE(readyAndEmpty());
        press(false);
        EXPECT_FALSE(windowsShown());
        EXPECT_FALSE(state().view.statusItem.isPressed);
    }
    {
        SCOPED_TRACE("a pull begun and ended without a change");
        press();
        begin(40);
        EXPECT_TRUE(m_front->isVisible()) << "the begin shows the card's window";
        release();
        EXPECT_TRUE(m_back->isVisible() && m_front->isVisible()) << "the press still holds them";
        EXPECT_TRUE(back()->paintedRegion().isEmpty()) << "a begin alone draws nothing";
        press(false);
        settle();
        EXPECT_FALSE(windowsShown());
        EXPECT_EQ(state().view.yoyo.drag.semaphore, 0);
    }
    {
        SCOPED_TRACE("a short pull whose fade ends while the next press is held");
        press();
        begin();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_front.get()))
            << "the begin gives the card's window the keyboard";
        EXPECT_TRUE(back()->paintedRegion().isEmpty()) << "the begin draws nothing yet";
        moveTo(15);
        EXPECT_FALSE(back()->paintedRegion().isEmpty()) << "the first change draws the blob";
        release();
        press(false);
        EXPECT_TRUE(windowsShown()) << "the fade holds them";
        press();
        settle();
        ASSERT_EQ(state().view.yoyo.drag.semaphore, 0) << "the fade is over";
        EXPECT_TRUE(m_back->isVisible() && m_front->isVisible()) << "the held press keeps them";
        EXPECT_TRUE(back()->paintedRegion().isEmpty());
        press(false);
        EXPECT_FALSE(windowsShown());
    }
    {
        SCOPED_TRACE("a click while a card shows");
        press();
        pull(90);
        press(false);
        settle();
        ASSERT_TRUE(state().view.yoyo.drag.isPresented);
        press();
        press(false);
        settle();
        EXPECT_TRUE(m_back->isVisible() && m_front->isVisible()) << "the card holds them";
        EXPECT_TRUE(state().view.yoyo.drag.isPresented);
        front()->card()->secondaryAction();
        settle();
        EXPECT_FALSE(windowsShown());
    }
}

TEST_F(DragRoad, AShortPullFadesOutAndLeavesNothing)
{
    pull(20); // 20 points: under the 22 of the minimum distance
    settle();
    EXPECT_FALSE(state().view.yoyo.drag.isPresented);
    EXPECT_FALSE(state().dataEntry.editing);
    EXPECT_EQ(state().view.yoyo.drag.blobOpacity, 0);
    EXPECT_EQ(state().view.yoyo.drag.semaphore, 0);
    EXPECT_FALSE(windowsShown());
    EXPECT_EQ(lastIconStatus(), ZevovozoStatus::idle);
    EXPECT_EQ(count(isCreate), 0);
}

TEST_F(DragRoad, EachReleaseShowsOneCard)
{
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto before = std::count_if(m_log->begin(), m_log->end(), [](const AppAction& a) {
            const auto* p = caseAt<AppAction::View, ViewAction::Yoyo, YoyoAction::Drag,
                YoyoDragAction::IsPresented>(a);
            return p && p->isPresented;
        });
        pull(80);
        settle();
        const auto after = std::count_if(m_log->begin(), m_log->end(), [](const AppAction& a) {
            const auto* p = caseAt<AppAction::View, ViewAction::Yoyo, YoyoAction::Drag,
                YoyoDragAction::IsPresented>(a);
            return p && p->isPresented;
        });
        EXPECT_EQ(after - before, 1);
        EXPECT_TRUE(state().view.yoyo.drag.isPresented);
        // The next pull dismisses the card (and saves what it held) before its own shows.
    }
    EXPECT_EQ(count(isCreate), 2) << "each card a new pull dismissed saved its reminder";
    EXPECT_EQ(state().view.yoyo.drag.semaphore, 1);
}

// The card comes in as the spring back passes its peak. Frames a quarter of a second apart or
// more (a loaded machine, a stalled X server) can show no frame past the peak, or none at all
// before the spring rests, and had left the pull without a card: the card still comes, once.
TEST_F(DragRoad, AReleaseShowsItsCardHoweverFarApartTheFramesCome)
{
    for (const double step : { 1.0 / 60, 0.1, 0.25, 0.35, 0.5, 1.0, 2.0 }) {
        SCOPED_TRACE(step);
        const auto shown = [&] {
            return std::count_if(m_log->begin(), m_log->end(), [](const AppAction& a) {
                const auto* p = caseAt<AppAction::View, ViewAction::Yoyo, YoyoAction::Drag,
                    YoyoDragAction::IsPresented>(a);
                return p && p->isPresented;
            });
        };
        const auto before = shown();
        pull(100);
        settle(step);
        EXPECT_EQ(shown() - before, 1);
        EXPECT_TRUE(state().view.yoyo.drag.isPresented);
        EXPECT_NEAR(front()->cardPresentation(), 1, 1e-3);
    }
}

TEST_F(DragRoad, APullBegunWhileTheLastStillAnimatesOutFinishesThatOneFirst)
{
    pull(15);
    frames(3); // the short pull's fade is under way
    ASSERT_EQ(state().view.yoyo.drag.semaphore, 1);
    ASSERT_GT(back()->translationProgress(), 0);

    begin();
    EXPECT_EQ(state().view.yoyo.drag.semaphore, 1) << "raised by the begin, lowered by the finish";
    EXPECT_EQ(back()->translationProgress(), 0);
    EXPECT_FALSE(back()->springDidComplete());

    for (double y = 20; y <= 100; y += 10)
        moveTo(y);
    release();
    settle();
    EXPECT_TRUE(state().view.yoyo.drag.isPresented) << "the new pull gets its card";
    EXPECT_EQ(state().view.yoyo.drag.semaphore, 1);
    front()->card()->secondaryAction();
    settle();
    EXPECT_EQ(state().view.yoyo.drag.semaphore, 0);
    EXPECT_FALSE(windowsShown());
}

TEST_F(DragRoad, ABeginAndEndWithoutAChangeIsNoDrag)
{
    pull(90);
    settle();
    ASSERT_TRUE(state().view.yoyo.drag.isPresented);
    const auto editing = state().dataEntry.editing;

    begin(40);
    release();
    settle();
    EXPECT_TRUE(state().view.yoyo.drag.isPresented) << "the card stays";
    EXPECT_EQ(state().dataEntry.editing, editing) << "no other reminder";
    EXPECT_EQ(state().view.yoyo.drag.semaphore, 1);
    EXPECT_EQ(state().view.yoyo.drag.blobOpacity, 1);
    EXPECT_EQ(count(isCreate), 0);
}

TEST_F(DragRoad, APullWhileACardShowsKeepsItsBlobVisible)
{
    pull(90);
    settle();
    ASSERT_TRUE(state().view.yoyo.drag.isPresented);

    begin();
    moveTo(30);
    moveTo(60);
    settle();
    EXPECT_FALSE(state().view.yoyo.drag.isPresented) << "the pull dismissed the card";
    EXPECT_EQ(count(isCreate), 1) << "which saved what it held";
    EXPECT_EQ(state().view.yoyo.drag.blobOpacity, 1) << "the dismissal left the new blob alone";
    EXPECT_GT(back()->blobFrame().opacity, 0.99);
    EXPECT_NE(lastIconStatus(), ZevovozoStatus::idle);
    EXPECT_TRUE(windowsShown());

    release();
    settle();
    EXPECT_TRUE(state().view.yoyo.drag.isPresented);
}

TEST_F(DragRoad, EscapeLetsTheReminderGoAndTheIconRests)
{
    pull(90);
    settle();
    m_front->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_front.get()));
    QTest::keyClick(m_front.get(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(state().view.yoyo.drag.isPresented);
    EXPECT_EQ(count(isCreate), 0);
    EXPECT_EQ(state().view.yoyo.drag.semaphore, 0);
    EXPECT_FALSE(windowsShown());
    EXPECT_EQ(lastIconStatus(), ZevovozoStatus::idle);
}

// A save the data source refuses (a full disk) leaves the card open with the failure under the
// title and the title kept, Save still offered; Return tries again, and once the data source
// makes it the card goes. Let go with Escape instead, the card goes and the popover's failed row
// keeps the entry.
TEST_F(DragRoad, ARefusedSaveKeepsTheCardOpenWithItsFailureAndReturnTriesAgain)
{
    const Error full("The reminders could not be saved. (database or disk is full)",
        "The disk is full. Make room on it, then try again.");
    for (const Qt::Key after : { Qt::Key_Return, Qt::Key_Escape }) {
        SCOPED_TRACE(after == Qt::Key_Return ? "tried again" : "let go");
        const int before = count(isCreate);
        *m_refusal = full;
        pull(100);
        settle();
        ASSERT_TRUE(state().view.yoyo.drag.isPresented);
        DragDataEntryConnectingWidget* card = front()->card();
        DataEntryControls* controls = card->card()->controls();
        AnyReminder typed = *state().dataEntry.editing;
        typed.title = "Call the plumber";
        m_store->dispatch(AppAction::DataEntry { DataEntryAction::Editing { typed } });
        settle();
        card->primaryAction();
        settle();
        EXPECT_EQ(count(isCreate), before + 1);
        EXPECT_TRUE(state().view.yoyo.drag.isPresented) << "the card stays with the failure";
        EXPECT_TRUE(m_front->isVisible());
        EXPECT_TRUE(controls->cannotSaveLabel()->isVisible());
        EXPECT_EQ(controls->cannotSaveLabel()->text().toStdString(), "Not saved. " + full.message);
        EXPECT_TRUE(controls->saveButton()->isEnabled());
        EXPECT_EQ(card->card()->timeView()->titleField()->text(), "Call the plumber");
        EXPECT_TRUE(state().remindersStore.failedItems.contains(typed.id))
            << "the popover's row holds it too";

        *m_refusal = std::nullopt;
        m_front->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_front.get()));
        QTest::keyClick(m_front.get(), after);
        settle();
        EXPECT_FALSE(state().view.yoyo.drag.isPresented);
        EXPECT_FALSE(windowsShown());
        if (after == Qt::Key_Return) {
            EXPECT_EQ(count(isCreate), before + 2) << "Return saves the kept entry again";
            EXPECT_FALSE(state().remindersStore.failedItems.contains(typed.id));
        } else {
            EXPECT_EQ(count(isCreate), before + 1) << "Escape saves nothing";
            EXPECT_TRUE(state().remindersStore.failedItems.contains(typed.id))
                << "the failed row stays for the popover";
        }
        EXPECT_FALSE(controls->cannotSaveLabel()->isVisible() && card->isVisible());
    }

    // Hidden by anything else after its failure, the card saves what it holds once more, with
    // the title typed since: the popover's failed row then holds that title, nothing is lost.
    const int before = count(isCreate);
    *m_refusal = full;
    pull(100);
    settle();
    AnyReminder typed = *state().dataEntry.editing;
    typed.title = "Call the plumber";
    m_store->dispatch(AppAction::DataEntry { DataEntryAction::Editing { typed } });
    front()->card()->primaryAction();
    settle();
    typed.title = "Call the plumber at nine";
    m_store->dispatch(AppAction::DataEntry { DataEntryAction::Editing { typed } });
    m_store->dispatch(actions::viewAction(
        ViewAction::Yoyo { YoyoAction::Drag { YoyoDragAction::IsPresented { false } } }));
    settle();
    EXPECT_EQ(count(isCreate), before + 2);
    ASSERT_TRUE(state().remindersStore.failedItems.contains(typed.id));
    EXPECT_EQ(
        state().remindersStore.failedItems.at(typed.id).reminder.title, "Call the plumber at nine");
    EXPECT_FALSE(state().dataEntry.failure) << "nobody waited for the second answer";
}

// Whatever a refused save makes the card say under its title, the longest of the local store's
// and the task lists' reasons among them, the card grows to hold it after it came: the reason
// and both buttons lie inside the card's frame, inside what its window shows and inside the
// region that takes the pointer.
TEST_F(DragRoad, ACardTellingAFailureGrowsToHoldItAndBothButtons)
{
    const std::string reasons[] = {
        reminderFailure::diskFull(),
        reminderFailure::storeReadOnly(),
        reminderFailure::storeNotWritable(),
        reminderFailure::busy(),
        reminderFailure::unexpected(),
        reminderFailure::listGone(),
        reminderFailure::taskFileNotWritable(
            "/home/someone/.local/share/calendars/Work account/Personal tasks"),
        reminderFailure::taskListsNotInstalled(),
    };
    for (const std::string& reason : reasons) {
        SCOPED_TRACE(reason);
        *m_refusal = Error("refused", reason);
        pull(100);
        settle();
        ASSERT_TRUE(state().view.yoyo.drag.isPresented);
        DragDataEntryConnectingWidget* card = front()->card();
        DataEntryControls* controls = card->card()->controls();
        const QRect before = toQRect(front()->cardFrame());
        AnyReminder typed = *state().dataEntry.editing;
        typed.title = "Call the plumber";
        m_store->dispatch(AppAction::DataEntry { DataEntryAction::Editing { typed } });
        card->primaryAction();
        settle();
        ASSERT_TRUE(state().view.yoyo.drag.isPresented) << "the card stays with the failure";
        ASSERT_EQ(controls->cannotSaveLabel()->text().toStdString(), "Not saved. " + reason);
        const QRect frame = toQRect(front()->cardFrame());
        EXPECT_GT(frame.height(), before.height());
        for (QWidget* part : std::initializer_list<QWidget*> {
                 controls->cannotSaveLabel(), controls->cancelButton(), controls->saveButton() }) {
            SCOPED_TRACE(part->metaObject()->className());
            ASSERT_TRUE(part->isVisible());
            const QRect shown(part->mapTo(front(), QPoint(0, 0)), part->size());
            const auto text = [](const QRect& r) {
                return std::to_string(r.x()) + "," + std::to_string(r.y()) + " "
                    + std::to_string(r.width()) + "×" + std::to_string(r.height());
            };
            EXPECT_TRUE(frame.contains(shown))
                << "frame " << text(frame) << ", part " << text(shown);
            EXPECT_TRUE(front()->drawnBounds().contains(shown))
                << "shown " << text(front()->drawnBounds()) << ", part " << text(shown);
            EXPECT_TRUE(toQRect(front()->inputRegion()).contains(shown));
        }

        *m_refusal = std::nullopt;
        m_store->dispatch(actions::viewAction(
            ViewAction::Yoyo { YoyoAction::Drag { YoyoDragAction::IsPresented { false } } }));
        settle();
        ASSERT_FALSE(windowsShown());
    }
}

// The task lists chosen and read, with no list, and none could be made: the card says why it
// cannot save, Save and Return create nothing and the card stays with its text. Hidden by
// anything else, it still submits what it holds, so the failure shows in the popover rather
// than nothing at all.
TEST_F(DragRoad, WithoutATaskListTheCardSaysWhyAndKeepsItsText)
{
    m_store->dispatch(AppAction::Reminders { RemindersAction::Services {
        RemindersServicesAction::DataSource { RemindersDataSource::appleReminders } } });
    m_store->dispatch(actions::sourcesAction(RemindersSourcesAction::read(
        RemindersSourcesAction::ReadAction::success(std::set<AnySource> {}))));
    m_store->dispatch(AppAction::Reminders { RemindersAction::Services {
        RemindersServicesAction::AppleReminders { AppleRemindersAction::MakeList {
            ListMakingAction::failure(Error("cannot create …/calendars/tidemark: Read-only",
                "The task lists' folder is read-only.")) } } } });
    pull(100);
    settle();
    ASSERT_TRUE(state().view.yoyo.drag.isPresented);
    DragDataEntryConnectingWidget* card = front()->card();
    DataEntryControls* controls = card->card()->controls();
    EXPECT_FALSE(controls->saveButton()->isEnabled());
    EXPECT_TRUE(controls->cannotSaveLabel()->isVisible());
    EXPECT_NE(
        controls->cannotSaveLabel()->text().indexOf(QStringLiteral("No task list could be made")),
        -1);

    AnyReminder typed = *state().dataEntry.editing;
    typed.title = "Keep me";
    m_store->dispatch(AppAction::DataEntry { DataEntryAction::Editing { typed } });
    card->primaryAction();
    controls->saveButton()->click();
    settle();
    EXPECT_EQ(count(isCreate), 0);
    EXPECT_TRUE(state().view.yoyo.drag.isPresented) << "the card stays";
    EXPECT_EQ(state().dataEntry.editing->title, "Keep me");

    m_store->dispatch(actions::viewAction(
        ViewAction::Yoyo { YoyoAction::Drag { YoyoDragAction::IsPresented { false } } }));
    settle();
    EXPECT_EQ(count(isCreate), 1) << "hidden by something else, what it holds is submitted";
}

// Tab takes the keyboard from the title to the card's buttons, each of which shows it. There
// the keys act at once, none kept back for a title still to come: Space and Return press the
// button that has the keyboard, Escape cancels wherever it is.
TEST_F(DragRoad, TabTakesTheKeyboardToTheCardsButtonsWhereTheKeysActAtOnce)
{
    struct Case {
        const char* name;
        int tabs; // 1: Cancel, 2: Save
        Qt::Key key;
        int created;
    };
    const Case cases[] = {
        { "Space on Cancel", 1, Qt::Key_Space, 0 },
        { "Return on Cancel", 1, Qt::Key_Return, 0 },
        { "Space on Save", 2, Qt::Key_Space, 1 },
        { "Return on Save", 2, Qt::Key_Return, 1 },
        { "Escape on Save", 2, Qt::Key_Escape, 0 },
    };
    // An icon inside the test's screen, so the card lands where the window paints.
    m_store->dispatch(test::statusItem(
        StatusItemAction::Zevovozo { ZevovozoAction::Frame { Rect(300, 2, 20, 20) } }));
    settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = count(isCreate);
        pull(100);
        settle();
        ASSERT_TRUE(state().view.yoyo.drag.isPresented);
        m_front->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_front.get()));
        DragDataEntryView* card = front()->card()->card();
        QLineEdit* title = card->timeView()->titleField();
        ASSERT_EQ(QApplication::focusWidget(), title);
        QTest::keyClicks(title, QStringLiteral("Tea"));
        const std::vector<QPushButton*> buttons { card->controls()->cancelButton(),
            card->controls()->saveButton() };
        // The card drawn by itself: the overlay around it is the size of a screen.
        std::vector<QImage> plain;
        for (QPushButton* button : buttons)
            plain.push_back(test::renderedArea(button, 1, card));
        for (int tab = 0; tab < c.tabs; ++tab) {
            test::pressTab(m_front.get());
            QPushButton* reached = buttons[std::size_t(tab)];
            ASSERT_EQ(QApplication::focusWidget(), reached);
            EXPECT_GE(test::differingPixels(
                          test::renderedArea(reached, 1, card), plain[std::size_t(tab)]),
                reached->width() + reached->height())
                << reached->text().toStdString() << " shows no ring";
        }
        QTest::keyClick(QApplication::focusWidget(), c.key);
        EXPECT_EQ(front()->pendingKeys(), 0u) << "the key was kept for the title";
        settle();
        EXPECT_FALSE(state().view.yoyo.drag.isPresented);
        EXPECT_EQ(count(isCreate) - before, c.created);
        EXPECT_FALSE(windowsShown());
    }
}

// The card's store hears of each key a turn after the main store. A key typed after such a
// late state (here: once the card has heard of the first key of a burst) goes after all the
// keys before it, not after the late state's title.
TEST_F(DragRoad, AStateThatArrivesAfterABurstOfKeysTakesNoneOfThemBack)
{
    pull(100);
    settle();
    ASSERT_TRUE(state().view.yoyo.drag.isPresented);
    m_front->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_front.get()));
    QLineEdit* title = front()->card()->card()->timeView()->titleField();
    ASSERT_EQ(QApplication::focusWidget(), title);

    // Stores derived as the card's are, so that they hear of each state right after it.
    auto heard = m_store->connect(Connectors::YoyoFrontConnector {});
    auto cardHeard = heard->derived<DragDataEntryConnectingWidget::State,
        DragDataEntryConnectingWidget::Action>(
        [](const YoyoFrontView::State& front) { return front.dataEntry; },
        [](const DragDataEntryConnectingWidget::Action& action) -> YoyoFrontView::Action {
            return YoyoOverlayActionCases::DataEntry { action };
        });
    bool typedLater = false;
    rx::Cancellable token
        = cardHeard->statePublisher().sink([&](const DragDataEntryConnectingWidget::State& card) {
              if (!typedLater && card.reminder && card.reminder->title == "B") {
                  typedLater = true;
                  QTest::keyClicks(title, QStringLiteral("X"));
              }
          });

    QTest::keyClicks(title, QStringLiteral("Buy"));
    settle();
    ASSERT_TRUE(typedLater);
    EXPECT_EQ(title->text(), QStringLiteral("BuyX"));
    EXPECT_EQ(state().dataEntry.editing->title, "BuyX");
}

TEST_F(DragRoad, WhatIsTypedFromTheReleaseOnReachesTheTitle)
{
    begin();
    for (double y = 20; y <= 100; y += 10)
        moveTo(y);
    ASSERT_TRUE(m_front->isVisible());
    QLineEdit* title = front()->card()->card()->timeView()->titleField();
    // Typed in the same moment as the release, before its state reaches the views: the keys
    // come to the window itself, nobody in it having the focus yet.
    m_store->dispatch(phase(Phase::ended));
    QTest::keyClicks(m_front.get(), QStringLiteral("Buy"));
    // Then the card begins to grow; the title has no focus yet, the view has.
    frames(2);
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_front.get()));
    ASSERT_NE(QApplication::focusWidget(), title);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" milk"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(count(isCreate), 0) << "Return waits for the text before it";
    settle();

    ASSERT_EQ(count(isCreate), 1);
    const auto* create
        = caseAt<AppAction::RemindersStore, RemindersStoreAction::Items>(*std::find_if(
            m_log->begin(), m_log->end(), [](const AppAction& a) { return isCreate(a); }));
    const auto submitted = create->action.asCreate()->asSubmit();
    ASSERT_TRUE(submitted && submitted->input.size() == 1);
    EXPECT_EQ(submitted->input.begin()->title, "Buy milk");
    EXPECT_EQ(front()->pendingKeys(), 0u);
    EXPECT_FALSE(windowsShown());
}

} // namespace
} // namespace tidemark

namespace tidemark {
namespace {

// The drag road on an X server of one screen.
class DragRoadX11 : public DragRoad {
protected:
    void SetUp() override
    {
        if (!test::runsOnX11Here())
            return;
        DragRoad::SetUp();
    }
};

bool holdsAnImage(const WindowRef& window)
{
    const QBackingStore* store = window->backingStore();
    return store && !store->size().isEmpty();
}

// The overlays are made with the status item, hidden, their native windows ready: a pull only
// maps them. Qt makes no image of either (the blob's frames go straight to the screen, the
// card's window paints nothing until the card shows), and after the pull they are hidden
// again, with the same native windows, holding nothing.
TEST_F(DragRoadX11, TheOverlaysAreMadeAheadAndAtRestHiddenHoldingNoImage)
{
    if (!test::runsOnX11Here())
        return;
    const WId backWindow = m_back->internalWinId();
    const WId frontWindow = m_front->internalWinId();
    EXPECT_NE(backWindow, 0u);
    EXPECT_NE(frontWindow, 0u);
    EXPECT_FALSE(windowsShown());
    pullOnScreen(60);
    ASSERT_TRUE(m_back->isVisible() && m_front->isVisible());
    // Qt paints none of the blob. (It may size the window's backing store all the same when
    // the server's word of a resize comes late; the hide lets that go, as checked below.)
    EXPECT_EQ(back()->frames(), back()->presentedFrames())
        << "the blob goes straight to the screen";
    EXPECT_FALSE(holdsAnImage(m_front)) << "no card shows yet";
    EXPECT_GT(back()->frames(), 0);
    // A short pull: no card, the blob fades, the windows hide.
    m_store->dispatch(pulledTo(15));
    release();
    settle();
    ASSERT_FALSE(windowsShown());
    EXPECT_FALSE(holdsAnImage(m_back));
    EXPECT_FALSE(holdsAnImage(m_front));
    EXPECT_EQ(m_back->internalWinId(), backWindow) << "kept ready, not made again";
    EXPECT_EQ(m_front->internalWinId(), frontWindow);
}

#ifdef TIDEMARK_HAVE_XCB
// Whether the X server has the native window mapped (viewable: its parent is the root).
bool mappedOnServer(const WindowRef& window)
{
    xcb_connection_t* c
        = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        c, xcb_get_window_attributes(c, xcb_window_t(window->internalWinId())), nullptr);
    const bool mapped = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return mapped;
}

xcb_window_t focusOnServer()
{
    xcb_connection_t* c
        = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_get_input_focus_reply_t* reply
        = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t focus = reply ? reply->focus : XCB_WINDOW_NONE;
    std::free(reply);
    return focus;
}

#ifdef TIDEMARK_HAVE_XCB_SHAPE
// How many rectangles the window takes the pointer over, as the server holds its input shape.
int inputRectangles(const WindowRef& window)
{
    xcb_connection_t* c
        = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(c,
        xcb_shape_get_rectangles(c, xcb_window_t(window->internalWinId()), XCB_SHAPE_SK_INPUT),
        nullptr);
    const int count = reply ? xcb_shape_get_rectangles_rectangles_length(reply) : -1;
    std::free(reply);
    return count;
}
#endif

// The press maps the blob's window before the pull's first move, so that move only sends a
// frame: mapped, it takes no input, not the keyboard and shows nothing (the screen is as it
// was); the card's window stays unmapped until a pull begins. A press released without a
// move (a click, which opens the popover) leaves neither mapped, and a later pull still draws
// through the same windows.
TEST_F(DragRoadX11, ThePressMapsTheBlobsWindowEmptyAndAClickLeavesNoneMapped)
{
    if (!test::runsOnX11Here())
        return;
    m_store->dispatch(test::statusItem(
        StatusItemAction::Zevovozo { ZevovozoAction::Frame { Rect(300, 2, 20, 20) } }));
    settle();
    const xcb_window_t focusBefore = focusOnServer();
    // The screen before the press, once it holds still: on a slow machine the status item's
    // own paints can still be reaching the server.
    QImage before = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    ASSERT_TRUE(test::settleUntil(
        [&] {
            QImage now = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            const bool still = now == before;
            before = std::move(now);
            return still;
        },
        "the screen holding still before the press"));
    for (int click = 0; click < 2; ++click) {
        SCOPED_TRACE(click);
        press();
        test::syncWithServer();
        test::processEvents();
        EXPECT_TRUE(mappedOnServer(m_back));
        EXPECT_FALSE(mappedOnServer(m_front)) << "the card's window waits for a pull";
#ifdef TIDEMARK_HAVE_XCB_SHAPE
        EXPECT_EQ(inputRectangles(m_back), 0) << "the blob's window takes no input";
#endif
        EXPECT_EQ(focusOnServer(), focusBefore) << "the keyboard stays where it was";
        // On a loaded machine the server can be a step behind Qt's view of the screen: the
        // screen is waited for, and a difference that stays fails.
        const auto screenAsBefore
            = [&] { return QGuiApplication::primaryScreen()->grabWindow(0).toImage() == before; };
        EXPECT_TRUE(test::settleUntil(screenAsBefore, "the screen as before the press"))
            << "nothing shows";
        press(false);
        settle();
        test::syncWithServer();
        EXPECT_FALSE(mappedOnServer(m_back));
        EXPECT_FALSE(mappedOnServer(m_front));
        EXPECT_TRUE(test::settleUntil(screenAsBefore, "the screen as before the click"));
    }
    const int framesBefore = back()->frames();
    press();
    begin();
    moveTo(60);
    settle();
    EXPECT_GT(back()->frames(), framesBefore) << "the pull draws";
    EXPECT_FALSE(back()->paintedRegion().isEmpty());
    release();
    press(false);
    settle();
}

// Where the compositor blurs behind windows (KWin), the card asks for the blur behind its own
// rounded shape, not its shadow, and its material is translucent; the blob's window asks for
// nothing. Once the blur effect is switched off the request goes and the card turns opaque.
TEST_F(DragRoadX11, TheCardAsksForTheBlurBehindItselfWhereTheCompositorBlurs)
{
    if (!test::runsOnX11Here())
        return;
    if (x11::isCompositing())
        GTEST_SKIP() << "a compositing manager runs already";
    test::StandInCompositor compositor(true, true);
    pullOnScreen(100);
    release();
    settle();
    ASSERT_TRUE(state().view.yoyo.drag.isPresented);
    DragDataEntryView* card = front()->card()->card();
    ASSERT_TRUE(test::settleUntil(
        [&] { return blur::region(m_front.get()).has_value(); }, "the blur asked for"));
    const std::vector<QRect> rects = blur::region(m_front.get()).value();
    QRegion asked;
    for (const QRect& rect : rects)
        asked += rect;
    const QRect frame = toQRect(front()->cardFrame()).translated(-m_front->nativeRect().topLeft());
    EXPECT_EQ(asked.boundingRect(), frame) << "the card's own shape, in its window";
    EXPECT_FALSE(asked.contains(frame.topLeft())) << "without its round corner";
    EXPECT_TRUE(asked.contains(QRect(frame.left(), frame.center().y(), frame.width(), 1)));
    EXPECT_TRUE(environmentValue(card, blurredBehindKey)) << "its material translucent";
    EXPECT_FALSE(blur::region(m_back.get())) << "the blob asks for no blur";

    compositor.setBlurs(false);
    ASSERT_TRUE(test::settleUntil(
        [&] { return !blur::region(m_front.get()); }, "the blur effect switched off"));
    EXPECT_FALSE(environmentValue(card, blurredBehindKey)) << "its material opaque";
    QTest::keyClick(m_front.get(), Qt::Key_Escape);
    settle();
}
#endif

// The drag road on an X server with two screens side by side, the status item at the right
// edge of the left one (the primary), and the pointer moved as a pull moves it.
class DragRoadOnTwoScreens : public DragRoad {
protected:
    void SetUp() override
    {
        if (!test::runsOnX11Here(1, {}, test::Screens::twoSideBySide))
            return;
        DragRoad::SetUp();
        m_store->dispatch(
            test::statusItem(StatusItemAction::Zevovozo { ZevovozoAction::Frame { icon } }));
        settle();
    }

    // The pointer at `location` (on screen), pulled there from the icon's middle.
    void pullTo(Point location, std::optional<Phase> phaseFirst = Phase::changed)
    {
        QCursor::setPos(int(location.x), int(location.y));
        if (phaseFirst && m_store->state().dragGesture.phase != phaseFirst)
            m_store->dispatch(phase(*phaseFirst));
        AnyDragGestureValue value;
        value.startLocation = icon.center();
        value.location = location;
        value.translation
            = { location.x - value.startLocation.x, location.y - value.startLocation.y };
        m_store->dispatch(AppAction::DragGesture { DragGestureAction::Value { value } });
        settle();
    }

    // What the X server shows at `point` (on screen), once it has drawn what was sent.
    static QRgb shownAt(Point point)
    {
        QScreen* screen = QGuiApplication::screenAt(QPoint(int(point.x), int(point.y)));
        if (!screen)
            return 0;
        const QPoint local = QPoint(int(point.x), int(point.y)) - screen->geometry().topLeft();
        return screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage().pixel(0, 0);
    }

    static Rect screenFrame(int index)
    {
        return fromQt(QGuiApplication::screens().at(index)->geometry());
    }

    const Rect icon { 1880, 2, 20, 20 };
};

TEST_F(DragRoadOnTwoScreens, TheOverlaysFollowThePointerOntoTheNeighbouringScreen)
{
    if (!test::runsOnX11Here(1, {}, test::Screens::twoSideBySide))
        return;
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    const Rect left = screenFrame(0);
    const Rect right = screenFrame(1);
    ASSERT_EQ(left, Rect(0, 0, 1920, 1080));
    ASSERT_EQ(right, Rect(1920, 0, 1920, 1080));
    // The pull begins on the icon, wherever the pointer was before.
    QCursor::setPos(2500, 700);
    m_store->dispatch(phase(Phase::begin));
    pullTo(icon.center(), std::nullopt);
    EXPECT_EQ(m_back->frame(), left) << "the overlay begins on the icon's screen";
    EXPECT_EQ(state().view.statusItem.dragFrame, std::optional<Rect>(icon));

    struct Step {
        const char* name;
        Point pointer;
        Rect screen;
    };
    const Step steps[] = {
        { "down the left screen", { 1800, 300 }, left },
        { "across onto the right screen", { 2100, 400 }, right },
        { "further on the right screen", { 2300, 600 }, right },
        { "back onto the left screen", { 1700, 500 }, left },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        pullTo(step.pointer);
        ASSERT_TRUE(m_back->isVisible() && m_front->isVisible());
        EXPECT_EQ(m_back->frame(), step.screen);
        EXPECT_EQ(m_front->frame(), step.screen) << "the card's window goes along";
        // The icon measured again in the overlay's coordinates: the blob still starts there.
        EXPECT_EQ(state().view.statusItem.dragFrame,
            std::optional<Rect>(icon.offsetBy(-step.screen.x(), -step.screen.y())));
        const QPoint inWindow(
            int(step.pointer.x - step.screen.x()), int(step.pointer.y - step.screen.y()));
        EXPECT_TRUE(back()->paintedRegion().contains(inWindow))
            << "the blob reaches the pointer in the overlay";
        // And the screen shows it there: the overlay is not cut off at the first screen.
        QDeadlineTimer limit(10000);
        while ((shownAt(step.pointer) & 0xffffff) == 0 && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_NE(shownAt(step.pointer) & 0xffffff, 0u) << "the blob shows under the pointer";
    }
    m_store->dispatch(phase(Phase::ended));
    settle();
}

// The icon reports each press on its hit area, and its end after whatever the pull reported
// last, so that what the press readied can be let go once nothing follows.
TEST(DragCaptureOnTheIcon, EachPressOnTheHitAreaIsReportedAndSoIsItsEnd)
{
    QWidget icon;
    icon.resize(22, 22);
    icon.show();
    ZevovozoStatus status = ZevovozoStatus::idle;
    std::vector<std::string> heard;
    DragEventViewModifier capture(
        &icon, [] { return QRectF(0, 0, 22, 22); },
        Binding<ZevovozoStatus> {
            [&] { return status; }, [&](const ZevovozoStatus& value) { status = value; } },
        [&](DragGesturePhase phase, const AnyDragGestureValue&) {
            heard.push_back(phase == Phase::begin ? "begin"
                    : phase == Phase::changed     ? "changed"
                                                  : "ended");
        });
    capture.setOnPress([&](bool down) { heard.push_back(down ? "down" : "up"); });
    struct Event {
        QEvent::Type type;
        QPointF at;
        Qt::MouseButton button = Qt::LeftButton;
    };
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::vector<std::string> heard;
    };
    using E = QEvent;
    const Case cases[] = {
        { "a click", { { E::MouseButtonPress, { 11, 11 } }, { E::MouseButtonRelease, { 11, 11 } } },
            { "down", "up" } },
        { "a move under the threshold",
            { { E::MouseButtonPress, { 11, 11 } }, { E::MouseMove, { 11, 15 } },
                { E::MouseButtonRelease, { 11, 15 } } },
            { "down", "up" } },
        { "a pull",
            { { E::MouseButtonPress, { 11, 11 } }, { E::MouseMove, { 11, 30 } },
                { E::MouseMove, { 11, 50 } }, { E::MouseButtonRelease, { 11, 50 } } },
            { "down", "begin", "changed", "changed", "ended", "up" } },
        { "a press beside the hit area",
            { { E::MouseButtonPress, { 30, 11 } }, { E::MouseButtonRelease, { 30, 11 } } }, {} },
        { "another button",
            { { E::MouseButtonPress, { 11, 11 }, Qt::RightButton },
                { E::MouseButtonRelease, { 11, 11 }, Qt::RightButton } },
            {} },
        { "a press whose release went elsewhere",
            { { E::MouseButtonPress, { 11, 11 } }, { E::MouseButtonPress, { 11, 11 } },
                { E::MouseButtonRelease, { 11, 11 } } },
            { "down", "up", "down", "up" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        for (const Event& e : c.events) {
            const Qt::MouseButtons buttons
                = e.type == E::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(e.button);
            QMouseEvent event(e.type, e.at, icon.mapToGlobal(e.at), e.button, buttons, {});
            if (e.type == E::MouseButtonPress)
                capture.press(&event);
            else if (e.type == E::MouseMove)
                capture.move(&event);
            else
                capture.release(&event);
        }
        EXPECT_EQ(heard, c.heard);
    }

    // The grab taken away mid-pull ends the pull and the press with it.
    heard.clear();
    QMouseEvent down(E::MouseButtonPress, { 11, 11 }, icon.mapToGlobal(QPointF(11, 11)),
        Qt::LeftButton, Qt::LeftButton, {});
    capture.press(&down);
    QMouseEvent away(E::MouseMove, { 11, 40 }, icon.mapToGlobal(QPointF(11, 40)), Qt::LeftButton,
        Qt::LeftButton, {});
    capture.move(&away);
    QEvent ungrab(QEvent::UngrabMouse);
    QCoreApplication::sendEvent(&icon, &ungrab);
    EXPECT_EQ(heard, (std::vector<std::string> { "down", "begin", "changed", "ended", "up" }));
}

TEST(DragCaptureOnTheIcon, AGrabTakenAwayMidPullEndsItAndTheNextPullBeginsAgain)
{
    QWidget icon;
    icon.resize(22, 22);
    icon.show();
    ZevovozoStatus status = ZevovozoStatus::idle;
    std::vector<DragGesturePhase> heard;
    DragEventViewModifier capture(
        &icon, [] { return QRectF(0, 0, 22, 22); },
        Binding<ZevovozoStatus> {
            [&] { return status; }, [&](const ZevovozoStatus& value) { status = value; } },
        [&](DragGesturePhase phase, const AnyDragGestureValue&) { heard.push_back(phase); });
    auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, icon.mapToGlobal(at), Qt::LeftButton, buttons, {});
        if (type == QEvent::MouseButtonPress)
            capture.press(&event);
        else if (type == QEvent::MouseMove)
            capture.move(&event);
        else
            capture.release(&event);
    };

    mouse(QEvent::MouseButtonPress, { 11, 11 }, Qt::LeftButton);
    mouse(QEvent::MouseMove, { 11, 30 }, Qt::LeftButton);
    mouse(QEvent::MouseMove, { 11, 50 }, Qt::LeftButton);
    ASSERT_TRUE(capture.isDragging());
    // Another client grabs the pointer: Qt tells the icon it lost its grab.
    QEvent ungrab(QEvent::UngrabMouse);
    QCoreApplication::sendEvent(&icon, &ungrab);
    EXPECT_FALSE(capture.isDragging());
    EXPECT_EQ(heard, (std::vector { Phase::begin, Phase::changed, Phase::changed, Phase::ended }));

    heard.clear();
    mouse(QEvent::MouseButtonPress, { 11, 11 }, Qt::LeftButton);
    mouse(QEvent::MouseMove, { 11, 40 }, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, { 11, 40 }, Qt::NoButton);
    EXPECT_EQ(heard, (std::vector { Phase::begin, Phase::changed, Phase::ended }))
        << "the next pull begins afresh, with its own start";
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// The drag road with a reminder due in an hour and the countdown on: its text stands beside
// the icon and widens the status item, of which the icon is then a small part. The pointer's
// events go to the status item's own view, as Qt delivers them.
class DragRoadWithCountdown : public DragRoad {
protected:
    void SetUp() override
    {
        DragRoad::SetUp();
        settle();
        // The blob hangs from the icon where the status item shows it.
        StatusItemView* view = item();
        ASSERT_TRUE(view);
        const QRectF icon = view->iconRect();
        m_store->dispatch(test::statusItem(StatusItemAction::Zevovozo { ZevovozoAction::Frame {
            Rect(fromQt(QPointF(view->mapToGlobal(icon.topLeft()))), fromQt(icon.size())) } }));
        settle();
    }

    AppState startState() const override
    {
        AppState state = initialState();
        AnyReminder due { "due-in-an-hour", std::nullopt, std::nullopt, "Call the garage", "list",
            std::nullopt };
        // The status item counts down on the system's clock.
        const Date now = SystemClock {}.now();
        setStartDate(due, now);
        setDueDate(due, dateByAdding(now, 3600));
        state.remindersStore.items.value = { due };
        return state;
    }

    StatusItemView* item() const
    {
        const auto& extra = m_windowsStore->state().dragDropMenuBarExtra.item;
        return extra ? extra->button()->findChild<StatusItemView*>() : nullptr;
    }

    void mouse(QEvent::Type type, QPointF local, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        StatusItemView* view = item();
        QMouseEvent event(type, local, view->mapToGlobal(local), Qt::LeftButton, buttons, {});
        QCoreApplication::sendEvent(view, &event);
    }

    // The places a press may start on: the icon, and where the icon is not.
    struct Place {
        const char* name;
        QPointF at;
    };
    std::vector<Place> places() const
    {
        const StatusItemView* view = item();
        const QRectF icon = view->iconRect();
        const double middle = view->height() / 2.0;
        return {
            { "on the icon", icon.center() },
            { "on the countdown's text", { (icon.right() + view->width()) / 2, middle } },
            { "at the item's trailing edge", { view->width() - 1.0, middle } },
            { "at the item's leading edge", { 1.0, middle } },
        };
    }

    // A press at `at` and one move of 30 points straight down; the pointer then rests, so no
    // other event comes. The queue and Qt's posted events run dry; the frame clock stands.
    testing::AssertionResult pressAndMoveOnce(QPointF at)
    {
        mouse(QEvent::MouseButtonPress, at);
        mouse(QEvent::MouseMove, at + QPointF(0, 30));
        return test::settleUntilIdle("the first move of the pull");
    }
};

TEST_F(DragRoadWithCountdown, APullFromAnywhereOnTheItemMakesTheReminderOneFromTheIconMakes)
{
    StatusItemView* view = item();
    ASSERT_FALSE(view->countdownText().empty()) << "the countdown shows";
    ASSERT_GT(view->width(), view->iconRect().right() + 20) << "and widens the item";
    std::optional<TimeInterval> fromTheIcon;
    for (const Place& place : places()) {
        SCOPED_TRACE(place.name);
        ASSERT_TRUE(pressAndMoveOnce(place.at));
        ASSERT_EQ(state().dragGesture.phase, Phase::changed) << "the move began the pull";
        ASSERT_TRUE(state().dragGesture.value);
        EXPECT_EQ(state().dragGesture.value->translation, Size(0, 30)) << "from the press";
        mouse(QEvent::MouseButtonRelease, place.at + QPointF(0, 30), Qt::NoButton);
        settle();
        EXPECT_TRUE(state().view.yoyo.drag.isPresented) << "the card";
        ASSERT_TRUE(state().dataEntry.editing);
        const std::optional<TimeInterval> interval = duration(*state().dataEntry.editing);
        ASSERT_TRUE(interval);
        if (!fromTheIcon)
            fromTheIcon = *interval;
        EXPECT_EQ(*interval, *fromTheIcon) << "the time a pull from the icon enters";
        front()->card()->secondaryAction();
        settle();
        EXPECT_FALSE(windowsShown());

        // A click there opens the popover, and another closes it.
        for (const bool opens : { true, false }) {
            mouse(QEvent::MouseButtonPress, place.at);
            mouse(QEvent::MouseButtonRelease, place.at, Qt::NoButton);
            settle();
            EXPECT_EQ(state().view.popover.isPresented, opens);
            EXPECT_FALSE(state().view.yoyo.drag.isPresented) << "a click shows no card";
        }
    }
    EXPECT_EQ(count(isCreate), 0) << "every card was let go";

    // Resting the pointer makes the icon hover, not the countdown beside it.
    const QRectF icon = view->iconRect();
    const struct {
        QPointF at;
        bool hovers;
    } rests[] = {
        { icon.center(), true },
        { { (icon.right() + view->width()) / 2, view->height() / 2.0 }, false },
        { icon.center(), true },
    };
    for (const auto& rest : rests) {
        mouse(QEvent::MouseMove, rest.at, Qt::NoButton);
        EXPECT_EQ(view->capture()->isHoverTimerActive(), rest.hovers) << rest.at.x();
    }
}

// The move that goes the pull's 10 points shows the pull, and nothing more has to come: no
// later move, no frame of the clock. The blob hangs from the icon, its lower end the pull's
// 30 points below it, its label beside it once the clock has moved the label in.
TEST_F(DragRoadWithCountdown, TheFirstMoveOfAPullIsDrawnWhileThePointerRests)
{
    for (const Place& place : places()) {
        SCOPED_TRACE(place.name);
        ASSERT_TRUE(pressAndMoveOnce(place.at));
        EXPECT_TRUE(m_back->isVisible() && !back()->isStandingBy())
            << "the blob's window shows the pull";

        ASSERT_TRUE(state().view.statusItem.dragFrame);
        const Point top = state().view.statusItem.dragFrame->center();
        const QRegion drawn = back()->paintedRegion();
        for (const double below : { 5.0, 15.0, 30.0 })
            EXPECT_TRUE(drawn.contains(QPoint(int(top.x), int(top.y + below))))
                << "the blob " << below << " points below the icon's middle";
        EXPECT_FALSE(drawn.contains(QPoint(int(top.x), int(top.y + 50))))
            << "and no further than the pull";
        // The clock moves the label in; still no event from the pointer.
        for (int frame = 0; frame < 60 && back()->labelPresentation() < 1; ++frame)
            frames(1);
        EXPECT_EQ(back()->labelPresentation(), 1.0);
        EXPECT_TRUE(back()->paintedRegion().contains(
            toQRectF(back()->labelFrame()).toAlignedRect().center()))
            << "the label beside the blob's lower end";
        mouse(QEvent::MouseButtonRelease, place.at + QPointF(0, 30), Qt::NoButton);
        settle();
        front()->card()->secondaryAction();
        settle();
    }
}

// A pull at once after the start, before the overlays were made: its press makes them, and its
// begin measures the icon in them a turn after the first change that came with it. The pull
// shows all the same, with no later move.
class DragRoadBeforeTheOverlays : public DragRoadWithCountdown {
protected:
    bool overlaysLater() const override { return true; }
};

TEST_F(DragRoadBeforeTheOverlays, APullThatMakesThemShowsAtItsFirstMove)
{
    ASSERT_FALSE(m_windowsStore->state().yoyoDragBack) << "not made yet";
    ASSERT_FALSE(state().view.statusItem.dragFrame);
    const QPointF onText = places().at(1).at;
    ASSERT_TRUE(pressAndMoveOnce(onText));
    takeOverlays();
    ASSERT_TRUE(state().view.statusItem.dragFrame) << "the icon measured in them";
    EXPECT_EQ(state().dragGesture.phase, Phase::changed);
    EXPECT_TRUE(m_back->isVisible() && !back()->isStandingBy()) << "the pull shows";
    const Point top = state().view.statusItem.dragFrame->center();
    EXPECT_TRUE(back()->paintedRegion().contains(QPoint(int(top.x), int(top.y + 15))));
    mouse(QEvent::MouseButtonRelease, onText + QPointF(0, 30), Qt::NoButton);
    settle();
    EXPECT_TRUE(state().view.yoyo.drag.isPresented);
    front()->card()->secondaryAction();
    settle();
    EXPECT_FALSE(windowsShown());
}

// The same on an X server, at the ratio the case names: the screen shows the blob of the
// pull's first move while nothing more comes from the pointer and the frame clock stands.
class DragRoadWithCountdownX11 : public DragRoadWithCountdown,
                                 public testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        if (!test::runsOnX11Here(GetParam()))
            return;
        m_runs = true;
        DragRoadWithCountdown::SetUp();
    }

    void TearDown() override
    {
        if (m_runs)
            DragRoadWithCountdown::TearDown();
    }

    // Whether the screen shows something other than the bare (black) root at `point`.
    static bool shownAt(QPoint point)
    {
        const QImage pixel
            = QGuiApplication::primaryScreen()->grabWindow(0, point.x(), point.y(), 1, 1).toImage();
        return !pixel.isNull() && (pixel.pixel(0, 0) & 0xffffff) != 0;
    }

    bool m_runs = false;
};

TEST_P(DragRoadWithCountdownX11, ThePullsFirstMoveFromTheCountdownReachesTheScreen)
{
    if (!test::runsOnX11Here(GetParam()))
        return;
    StatusItemView* view = item();
    ASSERT_FALSE(view->countdownText().empty());
    const QPointF onText = places().at(1).at;
    const Point top = state().view.statusItem.zevovozo.frame.center();
    // Below the strip, where the screen shows the bare root until the pull draws there.
    const QPoint rope(int(top.x), int(view->mapToGlobal(QPoint(0, view->height())).y()) + 4);
    const QPoint lowerEnd(int(top.x), int(top.y) + 30);
    ASSERT_TRUE(test::settleUntil([&] { return !shownAt(rope); }, "the bare root below the icon"));
    const int framesBefore = back()->frames();
    ASSERT_TRUE(pressAndMoveOnce(onText));
    EXPECT_TRUE(test::settleUntil(
        [&] { return shownAt(rope) && shownAt(lowerEnd); }, "the blob below the icon on screen"));
    EXPECT_GT(back()->frames(), framesBefore);
    mouse(QEvent::MouseButtonRelease, onText + QPointF(0, 30), Qt::NoButton);
    settle();
    front()->card()->secondaryAction();
    settle();
}

INSTANTIATE_TEST_SUITE_P(Ratios, DragRoadWithCountdownX11, testing::Values(1, 2),
    [](const testing::TestParamInfo<int>& info) { return "Ratio" + std::to_string(info.param); });

// The same, with the reminder half way to its due time: the bar fills half the item.
class ProgressBarOnTheStripX11 : public DragRoadWithCountdownX11 {
protected:
    AppState startState() const override
    {
        AppState state = DragRoadWithCountdown::startState();
        AnyReminder due = *state.remindersStore.items.value.begin();
        const Date now = SystemClock {}.now();
        setStartDate(due, dateByAdding(now, -1800));
        setDueDate(due, dateByAdding(now, 1800));
        state.remindersStore.items.value = { due };
        return state;
    }

    // Whether the screen shows the strip as it draws itself now, waiting a while for the
    // server.
    testing::AssertionResult screenShowsTheStrip()
    {
        QWidget* strip = item()->window();
        const QImage drawn
            = strip->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return test::screenMatches(
            drawn, strip->geometry(), GetParam(), [](QPoint, QPoint) { return true; });
    }
};

// The bar switched off in the settings leaves the strip at once, and switched on comes back
// at once, as a switch of the countdown does: no tick of the clock comes between.
TEST_P(ProgressBarOnTheStripX11, TheBarsSwitchShowsOnTheStripAtOnce)
{
    if (!test::runsOnX11Here(GetParam()))
        return;
    ASSERT_TRUE(test::settleUntilIdle("the strip drawn"));
    ASSERT_TRUE(screenShowsTheStrip());
    const QImage withTheBar = item()->grab().toImage();
    for (const bool on : { false, true, false }) {
        SCOPED_TRACE(on ? "switched on" : "switched off");
        m_store->dispatch(Connectors::root::countdown(
            CountdownAction::ProgressBar { CountdownProgressBarAction::IsEnabled { on } }));
        ASSERT_TRUE(test::settleUntilIdle("the switch taken"));
        EXPECT_EQ(item()->grab().toImage() == withTheBar, on) << "the item draws the bar or not";
        EXPECT_TRUE(screenShowsTheStrip());
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, ProgressBarOnTheStripX11, testing::Values(1, 2),
    [](const testing::TestParamInfo<int>& info) { return "Ratio" + std::to_string(info.param); });

} // namespace
} // namespace tidemark

namespace tidemark {
namespace {

// The label's time lines are shaped once and drawn many times: drawn, they must be the text
// as the painter draws it, each piece in its colour on its line's baseline.
TEST(TimeLines, ShapedOnceTheyDrawAsThePainterDrawsTheirText)
{
    const TimeLinesText text { TimeView::Phrase { "in ", "10 min", "" },
        TimeView::Phrase { "at ", "16:51", "" } };
    const QFont font = timeFont(QApplication::font());
    const double spacing = TimeView::lineSpacing(false);
    const double runPaddingX = EditingViewModifier::horizontalPadding;
    const double runPaddingY = EditingViewModifier::verticalPadding;
    const TimeLinesLayout layout(text, font, spacing);
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::WindowText, QColor(20, 30, 200));

    for (const QPointF topLeft : { QPointF(3, 4), QPointF(7.5, 2.25) }) {
        SCOPED_TRACE(topLeft.x());
        QImage drawn(200, 120, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::white);
        {
            QPainter painter(&drawn);
            layout.paint(painter, topLeft, palette, 1);
        }
        // The same pieces drawn the plain way.
        QImage expected(drawn.size(), drawn.format());
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            painter.setFont(font);
            const QFontMetricsF metrics(font);
            const double lineHeight = std::ceil(metrics.height()) + 2 * runPaddingY;
            double y = topLeft.y();
            for (const TimeView::Phrase& line : { *text.relative, text.absolute }) {
                double x = topLeft.x() + runPaddingX;
                for (const auto& [part, primary] :
                    { std::pair { line.before, false }, std::pair { line.value, true } }) {
                    QColor colour(20, 30, 200);
                    if (!primary)
                        colour.setAlphaF(float(secondaryTextOpacity));
                    painter.setPen(colour);
                    painter.drawText(QPointF(x, y + runPaddingY + metrics.ascent()),
                        QString::fromStdString(part));
                    x += metrics.horizontalAdvance(QString::fromStdString(part));
                }
                y += lineHeight + spacing;
            }
        }
        int differing = 0;
        int inked = 0;
        for (int row = 0; row < drawn.height(); ++row) {
            for (int column = 0; column < drawn.width(); ++column) {
                const QRgb a = drawn.pixel(column, row);
                const QRgb b = expected.pixel(column, row);
                if (std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8
                    || std::abs(qBlue(a) - qBlue(b)) > 8)
                    ++differing;
                if (a != qRgb(255, 255, 255))
                    ++inked;
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(inked, 100) << "the text was drawn";
    }
    EXPECT_GT(layout.size().width(), 40);
    EXPECT_GT(layout.size().height(), 2 * QFontMetricsF(font).height());
}

// The scroll card lays its lines out again with every notch, from runs shaped for the notches
// before. A layout from kept runs must be the one made afresh, in its size and its every
// pixel at ratio 1 and 2, also after the font changed under the kept runs; and texts that
// come back add nothing to what is kept.
TEST(TimeLines, LaidOutFromKeptRunsTheyAreTheLinesLaidOutAfresh)
{
    const double spacing = TimeView::lineSpacing(true);
    const std::vector<TimeLinesText> texts {
        { TimeView::Phrase { "in ", "5 min", "" }, TimeView::Phrase { "at ", "16:51", "" } },
        { TimeView::Phrase { "in ", "10 min", "" }, TimeView::Phrase { "at ", "16:56", "" } },
        { std::nullopt, TimeView::Phrase { "at ", "16:56", "" } },
        { TimeView::Phrase { "in ", "1 hr", "" }, TimeView::Phrase { "tomorrow at ", "9:00", "" } },
        { TimeView::Phrase { "in ", "5 min", "" }, TimeView::Phrase { "at ", "16:51", "" } },
    };
    const auto drawn = [](const TimeLinesLayout& layout, double ratio) {
        QImage image(int(120 * ratio), int(60 * ratio), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        layout.paint(painter, QPointF(2.5, 1), QPalette(), 1);
        return image;
    };
    QFont font = timeFont(QApplication::font());
    TimeLinesShapes shapes;
    int keptAfterFirstPass = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (const TimeLinesText& text : texts) {
            SCOPED_TRACE(text.absolute.text() + " pass " + std::to_string(pass));
            const TimeLinesLayout kept(text, font, spacing, &shapes);
            const TimeLinesLayout fresh(text, font, spacing);
            EXPECT_EQ(kept.size(), fresh.size());
            for (const double ratio : { 1.0, 2.0 })
                EXPECT_EQ(drawn(kept, ratio), drawn(fresh, ratio)) << "at ratio " << ratio;
        }
        if (pass == 0)
            keptAfterFirstPass = shapes.size();
    }
    EXPECT_EQ(shapes.size(), keptAfterFirstPass) << "the same texts again are shaped once";

    const QSizeF before = TimeLinesLayout(texts[0], font, spacing, &shapes).size();
    if (font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() * 2);
    else
        font.setPointSizeF(font.pointSizeF() * 2);
    const TimeLinesLayout kept(texts[0], font, spacing, &shapes);
    const TimeLinesLayout fresh(texts[0], font, spacing);
    EXPECT_EQ(kept.size(), fresh.size()) << "runs shaped in the old font are not taken";
    EXPECT_GT(kept.size().width(), before.width());
    EXPECT_EQ(drawn(kept, 2.0), drawn(fresh, 2.0));
}

// Every time of day the program shows is written alike, in the short time style of the
// user's locale (the C locale's is a 24-hour one): the label beside the pulled blob, the card
// the pull leaves, the scroll card, a popover row and the settings' removal time.
TEST_F(DragRoad, EveryPlaceWritesTheTimeOfDayInTheStyleOfTheUsersLocale)
{
    const struct {
        const char* lang;
        const char* shape;
    } cases[] = {
        { "en_US.UTF-8", "^(1[0-2]|[1-9]):[0-5][0-9]\u202f(AM|PM)$" },
        { "en_GB.UTF-8", "^([01][0-9]|2[0-3]):[0-5][0-9]$" },
        { "de_DE.UTF-8", "^([01][0-9]|2[0-3]):[0-5][0-9]$" },
        { "C", "^([01][0-9]|2[0-3]):[0-5][0-9]$" },
    };
    auto formatter = std::make_shared<DateComponentsFormatter>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        setTimeOfDayLocale(timeOfDayLocaleOf(nullptr, nullptr, c.lang));

        // The label while pulling, and the card once released, for the same due time.
        pullOnScreen(100);
        ASSERT_TRUE(back()->labelText());
        const std::string label = back()->labelText()->absolute.value;
        release();
        settle();
        ASSERT_TRUE(state().dataEntry.editing);
        const AnyReminder entered = *state().dataEntry.editing;
        const Date due = *dueDate(entered);
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(c.shape))
                        .match(QString::fromStdString(timeOfDayText(due)))
                        .hasMatch())
            << timeOfDayText(due);
        // The views read the system's clock, which the store's manual one need not agree with:
        // a due time on another day than the clock's names that day, in every place alike.
        const std::string expected
            = dayAndTimeOfDayText(due, SystemClock {}.now()).value_or(timeOfDayText(due));
        EXPECT_EQ(label, expected) << "the pull's label";
        const auto card = front()->card()->card()->timeView()->shownLines();
        ASSERT_TRUE(card);
        EXPECT_EQ(card->absolute.value, expected) << "the card";
        front()->card()->secondaryAction();
        settle();

        ScrollDataEntryWidget scroll;
        scroll.setFormatter(formatter);
        scroll.setTimes(*startDate(entered), *duration(entered));
        const auto scrolled = scroll.timeView()->shownLines();
        ASSERT_TRUE(scrolled);
        EXPECT_EQ(scrolled->absolute.value, expected) << "the scroll card";

        PopoverListView list;
        const auto row = list.rowDelegate()->absoluteLine(entered, list.rowDelegate()->now());
        ASSERT_TRUE(row);
        EXPECT_EQ(row->value, expected) << "a popover row";

        AppState withRemoval = state();
        withRemoval.reminders.automaticRemoval.date = due;
        auto fixed = AppStore::constant(withRemoval);
        GeneralSettingsView settings(fixed->connect(Connectors::GeneralSettingsConnector {}),
            std::nullopt, Calendar::autoupdatingCurrent());
        EXPECT_EQ(settings.removalTimeEdit()->text().toStdString(), timeOfDayText(due))
            << "the settings' removal time";
    }
    setTimeOfDayLocale(std::nullopt);
}

// The pull's frames on a real X server, at the device pixel ratio the case names, sent
// straight to the window or (switched off) through Qt.
using OverlayScreen = test::FramesOnScreen;

class DragOverlayX11 : public DragRoad, public testing::WithParamInterface<OverlayScreen> {
protected:
    int ratio() const { return GetParam().ratio; }
    bool runsHere() const { return test::runsOnX11Here(GetParam()); }

    void SetUp() override
    {
        if (!runsHere())
            return;
        m_runs = true;
        m_before = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
            QImage::Format_RGB32);
        DragRoad::SetUp();
    }

    void TearDown() override
    {
        if (m_runs)
            DragRoad::TearDown();
    }

    // Whether the screen shows the back view as it draws itself now over `rect` (its
    // coordinates), within a level or two, waiting a generous while for the server. Without a
    // compositing manager the window's premultiplied pixels stand on the black root as they
    // are, within its shape (the painted region); pixels where the screen showed something
    // before the pull (the strip) are left out. Compared in device pixels.
    testing::AssertionResult screenShowsTheView(const QRect& rect)
    {
        const QImage drawn
            = back()->grab(rect).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        int opaque = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x)
                opaque += qAlpha(drawn.pixel(x, y)) >= 128 ? 1 : 0;
        }
        if (opaque < 100) {
            return testing::AssertionFailure() << "the view covers only " << opaque << " pixels of "
                                               << drawn.width() << " x " << drawn.height();
        }
        const QPoint global = back()->mapToGlobal(rect.topLeft());
        const QRegion shape = back()->paintedRegion();
        return test::screenMatches(
            drawn, QRect(global, rect.size()), ratio(), [&](QPoint inDrawn, QPoint onScreen) {
                if (!m_before.valid(onScreen) || m_before.pixel(onScreen) != qRgb(0, 0, 0))
                    return false;
                // The window shows only within its shape; the root is black elsewhere.
                return shape.contains(
                    rect.topLeft() + QPoint(inDrawn.x() / ratio(), inDrawn.y() / ratio()));
            });
    }

    bool m_runs = false;
    QImage m_before;
};

TEST_P(DragOverlayX11, EachFrameOfAPullReachesTheScreenAsTheViewDrawsIt)
{
    if (!runsHere())
        return;
    pullOnScreen(40);
    QWidget* window = back()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settle();
    ASSERT_EQ(window->devicePixelRatioF(), double(ratio()));
    const int presentedBefore = back()->presentedFrames();
    for (double height = 50; height <= 200; height += 10) {
        moveTo(height);
        settle();
        if (height == 60 || height == 130 || height == 200) {
            // The blob and the time label beside its end.
            EXPECT_TRUE(screenShowsTheView(back()->paintedRegion().boundingRect()))
                << "pulled to " << height;
        }
    }
    if (GetParam().directFrames)
        EXPECT_GT(back()->presentedFrames(), presentedBefore) << "straight to the window";
    else
        EXPECT_EQ(back()->presentedFrames(), 0) << "through Qt";

#ifdef TIDEMARK_HAVE_XCB
    // What the server loses (in device pixels) comes back as the view draws it.
    const QRect painted = back()->paintedRegion().boundingRect();
    const QRect inWindow = painted.translated(back()->mapTo(window, QPoint(0, 0)));
    test::sendExpose(*window, QRect(inWindow.topLeft() * ratio(), inWindow.size() * ratio()));
    settle();
    EXPECT_TRUE(screenShowsTheView(painted));
#endif
    release();
    settle();
}

INSTANTIATE_TEST_SUITE_P(Screens, DragOverlayX11,
    testing::Values(OverlayScreen { 1, true, "Ratio1" }, OverlayScreen { 2, true, "Ratio2" },
        OverlayScreen { 2, false, "Ratio2DirectFramesSwitchedOff" }),
    [](const testing::TestParamInfo<OverlayScreen>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tidemark

/*
 * Tests two paging views: PageControllerView, which pages through a list of widgets, and PageView,
 * which pages through values mapped to widgets. Both are bound to a selection through a Binding
 * over the fixture's index or a local value. The fixture installs a ManualFrameClock, so slide
 * animations advance only when a test runs frames, and each test drains the main queue to let
 * deferred work run: a step to a newly bound index, or the write-back of a swiped page. Swipes are
 * simulated by sending wheel events straight to the view, and the swipe pause is ended by firing
 * its timer by hand.
 */
#include "toolkit/PageView.hpp"
#include "platform/ui/ManualFrameClock.hpp"
#include "support/TestMainQueue.hpp"
#include "toolkit/PageControllerView.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTimerEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tidemark {
namespace {

// Keys whose hashes collide in pairs: 1 and 3 share one.
struct Step {
    int value;
    // The defaulted comparison looks at value alone, so 1 and 3 stay different keys even though
    // their hashes are equal.
    bool operator==(const Step&) const = default;
};

} // namespace
} // namespace tidemark

// Only the parity of value reaches the hash, so every odd Step hashes alike and so does every even
// one.
template <> struct std::hash<tidemark::Step> {
    std::size_t operator()(const tidemark::Step& s) const { return std::size_t(s.value % 2); }
};

namespace tidemark {
namespace {

// The widgets come back without a parent, for the view they are handed to.
std::vector<QWidget*> makePages(int count)
{
    std::vector<QWidget*> pages;
    for (int i = 0; i < count; ++i) {
        pages.push_back(new QWidget);
        // The Tab test reuses this name as the label of the button it puts on each page.
        pages.back()->setObjectName(QStringLiteral("page %1").arg(i));
    }
    return pages;
}

// A wheel or touchpad event over the view; true when the view took it.
bool wheel(QWidget* view, QPoint pixels, Qt::ScrollPhase phase, QPoint angle = {})
{
    // The event lands at (10, 10) inside the view, and its global position is mapped from that
    // same point so the two agree.
    const QPointF at(10, 10);
    // With no angle given, the angle delta repeats the pixel delta, so touchpad-style calls pass
    // only pixels. Tilt-wheel calls pass a zero pixel delta and an angle. The final false means
    // the deltas are not inverted.
    QWheelEvent event(at, view->mapToGlobal(at), pixels, angle.isNull() ? pixels : angle,
        Qt::NoButton, Qt::NoModifier, phase, false);
    QCoreApplication::sendEvent(view, &event);
    // Acceptance after delivery tells a swipe the view took from a scroll it let pass to its
    // parent.
    return event.isAccepted();
}

// The pause that ends a swipe without a scroll end, as the timer's event delivers it.
void pauseElapses(QWidget* view)
{
    // The timer is found by its object name. The two asserts stop the test if the view has not
    // armed it.
    auto* timer = view->findChild<QTimer*>(QStringLiteral("swipePause"));
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(timer->isActive());
    // A QTimer given a timer event carrying its own id emits timeout at once, so the test skips
    // the real interval.
    QTimerEvent event(timer->timerId());
    QCoreApplication::sendEvent(timer, &event);
}

int stripX(QWidget* view)
{
    // The strip moves left as later pages come into view. With 300-wide pages, page 2 puts it at x
    // = -600.
    return view->findChild<QWidget*>(QStringLiteral("pageStrip"))->x();
}

class PageViews : public testing::Test {
protected:
    void SetUp() override
    {
        // Installing the manual clock means animations advance only in runFrames or runUntilIdle.
        // Draining the queue here keeps work left over from another test out of this one.
        setFrameClock(&clock);
        test::drainMainQueue();
    }
    void TearDown() override
    {
        // Draining before the clock is removed lets queued work still find it. The deferred
        // deletes are then flushed so that widgets scheduled for deletion go before the next test
        // starts.
        test::drainMainQueue();
        setFrameClock(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void show(QWidget& view)
    {
        // A width of 300 sets the page width that the -600 and 0.2-per-60-px expectations rest on.
        view.resize(300, 200);
        view.show();
        // Waiting for exposure puts the view on screen. The last-but-three test shows that a view
        // never shown jumps to its page without animating.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    ManualFrameClock clock;
    // index is the selection both views read and write through binding. Tests set it directly and
    // then call update.
    int index = 0;
    Binding<int> binding { [this] { return index; }, [this](const int& i) { index = i; } };
};

TEST_F(PageViews, ANewIndexSlidesOnTheNextTurnAndOneThatNamesNoPageIsIgnored)
{
    PageControllerView view(binding, makePages(3));
    show(view);
    test::drainMainQueue();
    EXPECT_EQ(view.selectedIndex(), 0);
    EXPECT_FALSE(clock.isRunning());

    index = 2;
    // update reads index at once, but the step to page 2 is queued for the next turn.
    view.update();
    EXPECT_EQ(view.selectedIndex(), 0) << "the step waits for the next turn";
    test::drainMainQueue();
    EXPECT_EQ(view.selectedIndex(), 2);
    EXPECT_TRUE(clock.isRunning());
    // After three frames the strip lies between 0 and -600, partway through the slide.
    clock.runFrames(3);
    EXPECT_LT(stripX(&view), 0);
    EXPECT_GT(stripX(&view), -600);
    clock.runUntilIdle();
    EXPECT_EQ(view.position().value(), 2.0);
    EXPECT_EQ(stripX(&view), -600);
    // Page 2 sits at x 600 on the strip, so the strip at -600 puts it at 0 in the view.
    EXPECT_EQ(view.page(2)->geometry(), QRect(600, 0, 300, 200));

    struct Case {
        const char* name;
        int index;
    };
    const Case cases[] = {
        { "the page already shown", 2 },
        { "a selection among no pages", -1 },
        { "one past the last page", 3 },
        { "far outside", 1000 },
    };
    // Each case either repeats the shown page or names no page: negative, equal to the count of 3,
    // or far past it. None of them may move the strip or start an animation.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        index = c.index;
        view.update();
        test::drainMainQueue();
        EXPECT_EQ(view.selectedIndex(), 2);
        EXPECT_FALSE(clock.isRunning()) << "no animation runs";
        EXPECT_EQ(stripX(&view), -600);
    }
}

TEST_F(PageViews, ASwipeDragsTheStripAndWritesItsPageBackOnTheNextTurn)
{
    PageControllerView view(binding, makePages(3));
    show(view);
    test::drainMainQueue();

    // Two swipes to the left: the third page.
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        // A begin with no delta carries no direction, so the view leaves it unaccepted.
        EXPECT_FALSE(wheel(&view, {}, Qt::ScrollBegin)) << "no direction yet";
        // Each -60 px update is 60 / 300 = 0.2 of a page, so two of them reach 0.4 past the page
        // the swipe started on.
        EXPECT_TRUE(wheel(&view, { -60, 0 }, Qt::ScrollUpdate));
        EXPECT_TRUE(view.isLiveTransitioning());
        EXPECT_TRUE(wheel(&view, { -60, 0 }, Qt::ScrollUpdate));
        EXPECT_NEAR(view.position().value(), page - 1 + 0.4, 1e-9) << "the strip follows";
        EXPECT_TRUE(wheel(&view, {}, Qt::ScrollEnd));
        EXPECT_EQ(view.selectedIndex(), page);
        // At the end of the swipe the view has already chosen its page, but the binding still
        // holds the old one until the queue drains.
        EXPECT_EQ(index, page - 1);
        test::drainMainQueue();
        EXPECT_EQ(index, page) << "written back on the next turn";
        EXPECT_TRUE(view.isLiveTransitioning()) << "until the page has landed";
        clock.runUntilIdle();
        EXPECT_FALSE(view.isLiveTransitioning());
        EXPECT_EQ(view.position().value(), double(page));
        // The view's update that follows the write finds the controller already there.
        view.update();
        test::drainMainQueue();
        // The index written back already matches the view, so no second slide starts.
        EXPECT_FALSE(clock.isRunning());
    }

    // A short swipe to the right lands back where it started.
    wheel(&view, { 30, 0 }, Qt::ScrollUpdate);
    wheel(&view, {}, Qt::ScrollEnd);
    test::drainMainQueue();
    clock.runUntilIdle();
    EXPECT_EQ(index, 2);
    EXPECT_EQ(view.position().value(), 2.0);

    // No page beyond the last: the strip stops at it.
    wheel(&view, { -250, 0 }, Qt::ScrollUpdate);
    EXPECT_EQ(view.position().value(), 2.0);
    wheel(&view, {}, Qt::ScrollEnd);
    test::drainMainQueue();
    EXPECT_EQ(index, 2);
}

TEST_F(PageViews, AWheelSwipeEndsAfterItsPauseAndVerticalScrollsPassBy)
{
    PageControllerView view(binding, makePages(3));
    show(view);
    test::drainMainQueue();

    // A purely vertical wheel notch is not a swipe, so the view does not accept it.
    EXPECT_FALSE(wheel(&view, {}, Qt::NoScrollPhase, { 0, -120 })) << "vertical: not a swipe";
    EXPECT_FALSE(view.isLiveTransitioning());

    // A tilt wheel: three notches to the right, and then nothing.
    for (int notch = 0; notch < 3; ++notch)
        EXPECT_TRUE(wheel(&view, {}, Qt::NoScrollPhase, { -120, 0 }));
    // Three notches bring the position to 0.4, yet the swipe still lands on page 1 once the pause
    // ends.
    EXPECT_NEAR(view.position().value(), 0.4, 1e-9);
    // Wheel events in NoScrollPhase never bring a ScrollEnd, so only the pause timer ends this
    // swipe.
    pauseElapses(&view);
    test::drainMainQueue();
    EXPECT_EQ(index, 1);
    clock.runUntilIdle();
    EXPECT_FALSE(view.isLiveTransitioning());
    // A momentum event arriving after the swipe has ended is left for others.
    EXPECT_FALSE(wheel(&view, {}, Qt::ScrollMomentum, { 0, -30 })) << "a glide after the end";
}

TEST_F(PageViews, ASelectionSetDuringASwipeIsIgnoredAndTheSwipeWins)
{
    PageControllerView view(binding, makePages(3));
    show(view);
    test::drainMainQueue();

    // -90 px is 0.3 of a page, leaving the swipe open with no end.
    wheel(&view, { -90, 0 }, Qt::ScrollUpdate);
    index = 2;
    view.update();
    test::drainMainQueue();
    // The index of 2 set mid-swipe neither moves the selection nor disturbs the position.
    EXPECT_EQ(view.selectedIndex(), 0);
    EXPECT_NEAR(view.position().value(), 0.3, 1e-9);
    wheel(&view, {}, Qt::ScrollEnd);
    test::drainMainQueue();
    // At its end the swipe writes its own page, 1, over the 2 that was set during it.
    EXPECT_EQ(index, 1);
    clock.runUntilIdle();
    EXPECT_EQ(view.position().value(), 1.0);
}

TEST_F(PageViews, RefusedSwipesAreDroppedWhileNewIndicesStillSlide)
{
    // The third argument, false, is the refusal of swipes this test exercises.
    PageControllerView view(binding, makePages(3), false);
    show(view);
    test::drainMainQueue();

    // The event is still accepted, so it goes no further, but the position stays at 0.
    EXPECT_TRUE(wheel(&view, { -200, 0 }, Qt::ScrollUpdate)) << "taken and dropped";
    wheel(&view, {}, Qt::ScrollEnd);
    test::drainMainQueue();
    EXPECT_FALSE(view.isLiveTransitioning());
    EXPECT_EQ(view.position().value(), 0.0);
    EXPECT_EQ(index, 0);

    index = 1;
    // Passing the binding and the same false again keeps swipes refused while a new index still
    // animates.
    view.update(binding, false);
    test::drainMainQueue();
    EXPECT_TRUE(clock.isRunning());
    clock.runUntilIdle();
    EXPECT_EQ(view.position().value(), 1.0);
}

TEST_F(PageViews, AViewNotOnScreenTurnsAtOnce)
{
    // The index is set before construction, and the view is never shown.
    index = 2;
    PageControllerView view(binding, makePages(3));
    test::drainMainQueue();
    EXPECT_EQ(view.selectedIndex(), 2);
    EXPECT_EQ(view.position().value(), 2.0);
    EXPECT_FALSE(clock.isRunning());
}

TEST_F(PageViews, PageViewPagesByValueAndIgnoresASelectionNotAmongItsPages)
{
    std::string selection = "welcome";
    Binding<std::string> bound { [&] { return selection; },
        [&](const std::string& s) { selection = s; } };
    const std::vector<QWidget*> content = makePages(2);
    // Three arranged values but only two views, so "done" must get a page of its own.
    PageView<std::string> view(bound, true, { "welcome", "drag", "done" },
        { { "welcome", content[0] }, { "drag", content[1] } });
    show(view);
    test::drainMainQueue();
    EXPECT_EQ(view.page(0), content[0]);
    EXPECT_EQ(view.page(1), content[1]);
    ASSERT_NE(view.page(2), nullptr) << "a value without a view shows an empty page";
    EXPECT_NE(view.page(2), content[0]);

    selection = "done";
    view.update(bound, true, view.arrangedObjects());
    test::drainMainQueue();
    clock.runUntilIdle();
    EXPECT_EQ(view.selectedIndex(), 2);

    selection = "elsewhere";
    // A value that is not among the arranged values leaves the selection where it was.
    view.update(bound, true, view.arrangedObjects());
    test::drainMainQueue();
    EXPECT_EQ(view.selectedIndex(), 2) << "not among the pages: ignored";
    EXPECT_FALSE(clock.isRunning());

    // +100 px is a third of a page to the right of page 2, enough to land on page 1, whose value
    // is "drag".
    wheel(&view, { 100, 0 }, Qt::ScrollUpdate);
    wheel(&view, {}, Qt::ScrollEnd);
    test::drainMainQueue();
    EXPECT_EQ(selection, "drag") << "a swipe writes its page's value back";
    clock.runUntilIdle();

    // New arranged values reorder the pages; the views stay those given at first.
    view.update(bound, true, { "drag", "welcome" });
    EXPECT_EQ(view.page(0), content[1]);
    EXPECT_EQ(view.page(1), content[0]);
    test::drainMainQueue();
    clock.runUntilIdle();
    EXPECT_EQ(view.selectedIndex(), 0);
}

TEST_F(PageViews, ValuesWithTheSameHashShareTheViewThatCameLater)
{
    Step selection { 1 };
    Binding<Step> bound { [&] { return selection; }, [&](const Step& s) { selection = s; } };
    const std::vector<QWidget*> content = makePages(3);
    PageView<Step> view(bound, false, { Step { 1 }, Step { 2 }, Step { 3 } },
        { { Step { 1 }, content[0] }, { Step { 2 }, content[1] }, { Step { 3 }, content[2] } });
    // Steps 1 and 3 are both odd and so hash alike, and both pages show content[2], the view given
    // later. content[0] appears on no page.
    EXPECT_EQ(view.page(0), content[2]);
    EXPECT_EQ(view.page(2), content[2]);
    EXPECT_EQ(view.page(1), content[1]);
}

// A window of a pager and a button beside it, whose Tab keeps to what is in view.
class PagerWithAButton final : public QWidget {
public:
    // The pager is given the top 150 px and the button the band below it. The false argument
    // refuses swipes, so Tab alone changes focus here.
    PagerWithAButton(Binding<int> selection, std::vector<QWidget*> pages)
        : m_pager(new PageControllerView(selection, std::move(pages), false, this))
        , m_beside(new QPushButton(QStringLiteral("Beside"), this))
    {
        m_pager->setGeometry(0, 0, 300, 150);
        m_beside->setGeometry(0, 160, 100, 30);
        // TabFocus lets Tab reach the button without a click taking focus.
        m_beside->setFocusPolicy(Qt::TabFocus);
    }
    PageControllerView* pager() const { return m_pager; }
    QPushButton* beside() const { return m_beside; }

protected:
    // Tab order is handed to focusNextPrevChildInView, which this test expects to skip controls
    // out of view.
    bool focusNextPrevChild(bool next) override { return focusNextPrevChildInView(this, next); }

private:
    PageControllerView* m_pager;
    QPushButton* m_beside;
};

// Tab goes round what a person sees: the button beside the pager and the one on the page in
// view, and again after the pager has turned; never to the buttons of the pages beside it,
// which are shown on the strip but out of view. A button the shown page has scrolled out of
// sight stays within reach, as Qt leaves it.
TEST_F(PageViews, TabPassesOverTheControlsOfThePagesOutOfView)
{
    std::vector<QWidget*> pages = makePages(3);
    std::vector<QPushButton*> buttons;
    for (QWidget* page : pages) {
        // Every page gets a button at the same place, so only the page in view differs.
        auto* button = new QPushButton(page->objectName(), page);
        button->setGeometry(10, 10, 100, 30);
        buttons.push_back(button);
    }
    // On the last page, below what it shows.
    auto* scrolledAway = new QPushButton(QStringLiteral("far below"), pages[2]);
    // y = 400 lies well below the pager's 150 px, inside page 2 but out of sight.
    scrolledAway->setGeometry(10, 400, 100, 30);

    PagerWithAButton window(binding, pages);
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    test::drainMainQueue();

    const auto tabRound = [&] {
        std::vector<QWidget*> visited;
        // Eight presses go more than twice round the at most three stops, so the set holds every
        // stop the cycle reaches.
        for (int press = 0; press < 8; ++press) {
            QWidget* focus = QApplication::focusWidget();
            // Before anything has focus, the key goes to the window.
            QTest::keyClick(focus ? focus : &window, Qt::Key_Tab);
            visited.push_back(QApplication::focusWidget());
        }
        // A set ignores order and repeats and keeps only which widgets were reached.
        return std::set<QWidget*>(visited.begin(), visited.end());
    };
    EXPECT_EQ(tabRound(), (std::set<QWidget*> { window.beside(), buttons[0] }));

    // Turning to page 2 changes which page's buttons lie in view, and with it the Tab round.
    index = 2;
    window.pager()->update();
    test::drainMainQueue();
    clock.runUntilIdle();
    ASSERT_EQ(window.pager()->selectedIndex(), 2);
    EXPECT_EQ(tabRound(), (std::set<QWidget*> { window.beside(), buttons[2], scrolledAway }));
}

} // namespace
} // namespace tidemark

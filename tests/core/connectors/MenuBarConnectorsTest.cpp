/*
 * Tests the menu bar connectors, each of which narrows the root AppState to one view's state
 * through mapState and turns that view's actions into a root AppAction through mapAction. Most
 * tests set the slice under test on an initialState, then compare what mapState returns. Others
 * dispatch mapped actions into a store over the real root reducer and read the state back. The
 * failure tests run through AppTestStore with a middleware that refuses every write, so each send
 * and receive spells out the exact state change it causes. Dates are taken relative to the
 * fixture's manual clock.
 */
#include "ConnectorsTestSupport.hpp"

#include "core/connectors/MenuBarConnectors.hpp"
#include "core/connectors/RootActions.hpp"
#include "menubar/BackgroundProgressBar.hpp"
#include "platform/foundation/DateComponentsFormatter.hpp"
#include "platform/reactive/Publisher.hpp"
#include "support/AppTestStore.hpp"
#include "support/ScopedTimeZone.hpp"
#include "support/WallClock.hpp"

#include <gmock/gmock.h>

#include <cmath>

using namespace tidemark;
using namespace tidemark::Connectors;
using test::ConnectorsTest;
using test::reminder;
using test::utc;

namespace {

// Reuses the ConnectorsTest fixture (clock, UTC calendar, store helpers) under this suite's name.
class MenuBarConnectors : public ConnectorsTest { };

// Checks whether an action is a reminders-store items update carrying a submit. If so, it copies
// that submit's input into submitted and returns the action; otherwise it returns nullptr and
// leaves submitted as it was.
const AppAction* submittedUpdate(const AppAction& action, ReminderSet& submitted)
{
    const auto* items = caseAt<AppAction::RemindersStore, RemindersStoreAction::Items>(action);
    // Each accessor is tested before the next one is followed, because a non-update items action,
    // or an update that is not a submit, gives an empty result there.
    if (!items || !items->action.asUpdate() || !items->action.asUpdate()->asSubmit())
        return nullptr;
    submitted = items->action.asUpdate()->asSubmit()->input;
    return &action;
}

} // namespace

// countdownProgress gives the share of the run still left, clamped to 0..1. A quarter of an hour
// into a ten-to-eleven run leaves (60 - 15) / 60 = 0.75; before the start it stays 1, and from the
// end on it is 0.
TEST(CountdownProgress, FallsFromFullAtTheStartToEmptyAtTheDueDateAndIsNeverNaN)
{
    struct Case {
        const char* name;
        Date start;
        Date end;
        Date now;
        double expected;
    };
    const Date ten = utc(2024, 6, 10, 10, 0);
    const Date eleven = utc(2024, 6, 10, 11, 0);
    // The last six cases cover runs of no length or running backwards. With start equal to end,
    // the 0/0 at the end must come out as 0 rather than NaN. Once now reaches the end the run
    // counts as over, even if now is still before the start.
    const Case cases[] = {
        { "a quarter in", ten, eleven, utc(2024, 6, 10, 10, 15), 0.75 },
        { "half way", ten, eleven, utc(2024, 6, 10, 10, 30), 0.5 },
        { "at the start", ten, eleven, ten, 1.0 },
        { "before the start", ten, eleven, utc(2024, 6, 10, 9, 0), 1.0 },
        { "at the end", ten, eleven, eleven, 0.0 },
        { "after the end", ten, eleven, utc(2024, 6, 10, 12, 0), 0.0 },
        { "no run, before its end", ten, ten, utc(2024, 6, 10, 9, 59), 1.0 },
        { "no run, at its end (0/0)", ten, ten, ten, 0.0 },
        { "no run, after its end", ten, ten, utc(2024, 6, 10, 10, 1), 0.0 },
        { "ends before it starts, before the end", eleven, ten, utc(2024, 6, 10, 9, 0), 1.0 },
        { "ends before it starts, between", eleven, ten, utc(2024, 6, 10, 10, 30), 0.0 },
        { "ends before it starts, after both", eleven, ten, utc(2024, 6, 10, 12, 0), 0.0 },
    };
    for (const auto& c : cases) {
        const double progress = countdownProgress(c.start, c.end, c.now);
        // NaN is checked separately because EXPECT_DOUBLE_EQ would fail on it without saying that
        // the value is NaN.
        EXPECT_FALSE(std::isnan(progress)) << c.name;
        EXPECT_DOUBLE_EQ(progress, c.expected) << c.name;
    }
    // The progress bar's own entry takes optional dates. Lacking either the start or the end it
    // shows 0, even where now precedes the end; with both it matches countdownProgress, half way
    // giving 0.5.
    EXPECT_EQ(BackgroundProgressBar::progress(std::nullopt, eleven, ten), 0.0);
    EXPECT_EQ(BackgroundProgressBar::progress(ten, std::nullopt, ten), 0.0);
    EXPECT_EQ(BackgroundProgressBar::progress(ten, eleven, utc(2024, 6, 10, 10, 30)), 0.5);
}

// The followed reminder is the pinned one whenever its id is still stored, even if past or
// undated; otherwise it is the one with the soonest due date strictly after now. In these cases
// the countdown is presented only when it is enabled, the status item has room and the followed
// reminder has a due date.
TEST_F(MenuBarConnectors, TheCountdownFollowsThePinnedReminderElseTheSoonestFutureOne)
{
    struct Case {
        const char* name;
        std::vector<AnyReminder> items;
        std::optional<std::string> pinned;
        bool isEnabled;
        bool roomInTheStatusItem;
        std::optional<std::string> followed;
        bool presented;
    };
    // Due dates are offsets in seconds from the clock's now. "now" falls due at exactly now, so it
    // does not count as a future reminder.
    const auto in10 = reminder("in10", in(600));
    const auto in5 = reminder("in5", in(300));
    const auto past = reminder("past", in(-300));
    const auto dueNow = reminder("now", in(0));
    const auto undated = reminder("undated", std::nullopt);
    const Case cases[] = {
        { "nothing in the future", { past, dueNow, undated }, std::nullopt, true, true,
            std::nullopt, false },
        { "the sooner of two", { in10, in5, past }, std::nullopt, true, true, "in5", true },
        { "pinned, even when past", { in10, in5, past }, "past", true, true, "past", true },
        { "pinned but gone: the soonest", { in10, in5 }, "gone", true, true, "in5", true },
        { "pinned without a due date", { in10, undated }, "undated", true, true, "undated", false },
        { "countdown switched off", { in5 }, "in5", false, true, "in5", false },
        { "no room in the status item", { in5 }, std::nullopt, true, false, "in5", false },
    };
    for (const auto& c : cases) {
        AppState state = initialState();
        state.remindersStore.items.value = { c.items.begin(), c.items.end() };
        // A pinned id that matches no stored reminder, such as "gone", is passed over for the
        // soonest future one rather than leaving the countdown without a reminder.
        state.countdown.reminderID = c.pinned;
        state.countdown.isEnabled = c.isEnabled;
        state.view.statusItem.countdownIsPresented = c.roomInTheStatusItem;
        // The connector is given the clock, so "future" is judged against the clock's now at the
        // time of mapping.
        const auto countdown = CountdownConnector { clock }.mapState(state);
        // Only the id of the followed reminder is compared, so an absent reminder maps to nullopt
        // on both sides.
        EXPECT_EQ(countdown.reminder ? std::optional((*countdown.reminder)->id) : std::nullopt,
            c.followed)
            << c.name;
        EXPECT_EQ(countdown.isPresented, c.presented) << c.name;
        // The formatter and the timer are handed through from the state as they are, whichever
        // reminder is followed.
        EXPECT_EQ(countdown.formatter, state.countdown.formatter) << c.name;
        EXPECT_EQ(countdown.timer, state.timer) << c.name;
    }
}

// Titles count seconds up to and including a minute, then hours and minutes with zero leading
// units left out. 61 seconds shows as 1m, and 9000 = 2 × 3600 + 30 × 60 shows as 2h 30m. A past or
// undated reminder gets no title.
TEST_F(MenuBarConnectors, TheCountdownCountsSecondsUpToAMinuteAndHoursAndMinutesBeyond)
{
    struct Case {
        const char* name;
        std::optional<TimeInterval> dueIn;
        std::optional<std::string> title;
        bool secondsOnly;
    };
    const Case cases[] = {
        { "45 seconds", 45, "45s", true },
        { "exactly a minute", 60, "60s", true },
        { "61 seconds: minutes, leading zero hours dropped", 61, "1m", false },
        { "two and a half hours", 9000, "2h 30m", false },
        { "due now", 0, "0s", true },
        { "past", -1, std::nullopt, true },
        { "no due date", std::nullopt, std::nullopt, true },
    };
    const AppState initial = initialState();
    for (const auto& c : cases) {
        CountdownView::State state;
        state.formatter = initial.countdown.formatter;
        state.reminder = reminder("r", c.dueIn ? std::optional(in(*c.dueIn)) : std::nullopt);
        // All cases copy the formatter from one initial state, and title() sets its allowed units
        // as it formats. Each case therefore first puts it back to seconds alone; otherwise the
        // units left by the previous case would decide the check below.
        state.formatter->setAllowedUnits(DateComponentsFormatter::Unit::second);
        // Recorded so that a case with no title can show the units were left alone.
        const auto before = state.formatter->allowedUnits();
        EXPECT_EQ(state.title(now()), c.title) << c.name;
        if (c.title) {
            // After a title, the formatter keeps the units that title used: seconds alone up to a
            // minute, other units beyond it.
            const bool secondsOnly = state.formatter->allowedUnits()
                == DateComponentsFormatter::Units(DateComponentsFormatter::Unit::second);
            EXPECT_EQ(secondsOnly, c.secondsOnly)
                << c.name << ": the shared formatter keeps the units of the last title";
        } else {
            EXPECT_EQ(state.formatter->allowedUnits(), before) << c.name;
        }
    }
    // A default state, with no reminder, has no title.
    CountdownView::State none;
    EXPECT_EQ(none.title(now()), std::nullopt);
}

// A task due on a day without a time is due all that day: the countdown counts down to the
// day's end, and has nothing to show once it has passed.
TEST_F(MenuBarConnectors, TheCountdownOfATaskDueOnADayRunsToTheDaysEnd)
{
    // Berlin is put in force for this test's scope, so the date-only due day is read as a Berlin
    // day; wallClock turns Berlin wall-clock times into dates.
    const test::ScopedTimeZone zone("Europe/Berlin");
    const Calendar berlin("Europe/Berlin");
    auto local = [&berlin](int day, int hour, int minute) {
        return test::wallClock(berlin, 2026, 12, day, hour, minute);
    };
    // The start keeps a full time on the 1st. The due components are a copy stripped of hour,
    // minute, second and time zone and moved to the 14th, which makes the reminder due on that day
    // with no time.
    AnyReminder bins;
    bins.id = "bins";
    bins.startDateComponents = reminderComponents(local(1, 10, 0));
    bins.dueDateComponents = bins.startDateComponents;
    bins.dueDateComponents->hour.reset();
    bins.dueDateComponents->minute.reset();
    bins.dueDateComponents->second.reset();
    bins.dueDateComponents->timeZone.reset();
    bins.dueDateComponents->day = 14;
    CountdownView::State state;
    state.formatter = initialState().countdown.formatter;
    state.reminder = bins;
    // Due all of the 14th, the countdown runs to midnight: from 16:54 that is 7h 6m, and from
    // 17:07 it is 6h 53m. On the morning of the 15th the day is over, so there is no title.
    EXPECT_EQ(state.title(local(14, 16, 54)), "7h 6m");
    EXPECT_EQ(state.title(local(14, 17, 7)), "6h 53m");
    EXPECT_EQ(state.title(local(15, 8, 0)), std::nullopt);
}

// The mapped countdown state holds no reading of the clock, so a second passing leaves it equal. A
// started timer changes state.timer, and with it the mapped state, so the view sees a new stream
// to follow.
TEST_F(MenuBarConnectors, ATimerTickAloneIsNoNewCountdownState)
{
    AppState state = initialState();
    state.remindersStore.items.value = { reminder("r", in(600)) };
    const CountdownConnector countdown { clock };
    const auto first = countdown.mapState(state);
    clock->advance(1);
    EXPECT_EQ(countdown.mapState(state), first) << "the same reminder a second later";
    timerReducer(state.timer, TimerAction::start);
    EXPECT_NE(countdown.mapState(state), first) << "a started timer is a new stream to follow";
    timerReducer(state.timer, TimerAction::stop);
}

// The automatic removal is due at 04:00 today, so yesterday's 15:00 reminder is due for it and
// this morning's 05:00 one is not. Only a selected icon removes anything, and only when removal is
// on and something is due. Selection opens the popover, idle and dragging close it, and hovering
// or a long hold leave it alone.
TEST_F(MenuBarConnectors, SelectingTheIconRemovesOnlyWhatTheAutomaticRemovalHasDue)
{
    using A = StatusItemConnectingView::Action;
    using S = ZevovozoStatus;
    const Date fourToday = utc(2024, 6, 10, 4, 0);
    const auto dueYesterday = reminder("yesterday", utc(2024, 6, 9, 15, 0));
    const auto dueThisMorning = reminder("morning", utc(2024, 6, 10, 5, 0));
    struct Case {
        const char* name;
        bool isEnabled;
        std::vector<AnyReminder> items;
        ZevovozoStatus status;
        bool removes;
        std::optional<bool> popover; // none: the popover is left alone
    };
    const Case cases[] = {
        { "selected, removal on, something due", true, { dueYesterday, dueThisMorning },
            S::selected, true, true },
        { "selected, removal on, nothing due", true, { dueThisMorning }, S::selected, false, true },
        { "selected, removal on, no reminders", true, {}, S::selected, false, true },
        { "selected, removal off", false, { dueYesterday }, S::selected, false, true },
        { "idle closes", true, { dueYesterday }, S::idle, false, false },
        { "dragging closes", true, { dueYesterday }, S::dragging, false, false },
        { "hovering leaves the popover", true, { dueYesterday }, S::hovering, false, std::nullopt },
        { "a long hold leaves the popover", true, { dueYesterday }, S::longHold, false,
            std::nullopt },
    };
    const StatusItemConnector icon { clock, calendar };
    for (const auto& c : cases) {
        AppState state = initialState();
        state.reminders.automaticRemoval.isEnabled = c.isEnabled;
        state.reminders.automaticRemoval.date = fourToday;
        state.remindersStore.items.value = { c.items.begin(), c.items.end() };
        // The view carries the removal settings together with every stored reminder, due or not;
        // whether anything is due is decided from these when the status changes.
        const auto view = icon.mapState(state);
        EXPECT_EQ(view.automaticRemindersRemoval,
            (AutomaticRemindersRemovalState {
                c.isEnabled, fourToday, state.remindersStore.items.value }))
            << c.name;

        // Expected actions come in a fixed order: the removal first, then the popover change if
        // any, and the new status last in every case.
        std::vector<A> expected;
        if (c.removes)
            expected.push_back(
                A::AutomaticRemindersRemoval { AutomaticRemindersRemovalAction::Remove {
                    state.remindersStore.items.value, fourToday } });
        if (c.popover)
            expected.push_back(A::PopoverIsPresented { *c.popover });
        expected.push_back(A::ZevovozoStatus { c.status });
        // The actions depend on the time and calendar passed here as well as on the view.
        EXPECT_EQ(statusItemStatusActions(view, c.status, now(), calendar), expected) << c.name;
    }
}

// Runs the icon's selected status through a store over the root reducer. The due reminder is
// completed and submitted as an update before the popover is shown, and a second opening with
// nothing due submits nothing further.
TEST_F(MenuBarConnectors, OpeningFromTheIconCompletesTheDueRemindersBeforeThePopoverShows)
{
    auto store = makeStore();
    const auto dueYesterday = reminder("yesterday", utc(2024, 6, 9, 15, 0));
    const auto dueThisMorning = reminder("morning", utc(2024, 6, 10, 5, 0));
    // The read stores both reminders as a data source would have returned them; the removal date
    // is left as initialState made it.
    store->dispatch(readItems({ dueYesterday, dueThisMorning }));
    store->dispatch(AppAction::Reminders {
        RemindersAction::AutomaticRemoval { AutomaticRemovalAction::IsEnabled { true } } });
    store->dispatch(AppAction::Reminders { RemindersAction::Selection { { "morning" } } });

    const StatusItemConnector icon { clock, calendar };
    // Each mapped action is dispatched in the order statusItemStatusActions gives, the removal
    // ahead of the popover.
    for (const auto& action : statusItemStatusActions(
             icon.mapState(store->state()), ZevovozoStatus::selected, now(), calendar))
        store->dispatch(icon.mapAction(action));

    // The due reminder is completed at the clock's now, not deleted: the same reminder with a
    // completion date is what goes out as an update.
    AnyReminder completed = dueYesterday;
    completed.completionDate = now();
    const auto& items = store->state().remindersStore.items;
    EXPECT_EQ(items.submittedValues.update, std::set<AnyReminder> { completed });
    // While the update is pending, the completed reminder is out of the stored value and held in
    // submittedValues.update.
    EXPECT_EQ(items.value, std::set<AnyReminder> { dueThisMorning });
    EXPECT_TRUE(store->state().view.popover.isPresented);
    EXPECT_EQ(store->state().view.statusItem.zevovozo.status, ZevovozoStatus::selected);

    // A second opening finds nothing due: the selection made since survives, and no empty
    // update is submitted.
    store->dispatch(AppAction::Reminders { RemindersAction::Selection { { "morning" } } });
    // With nothing due, the actions carry only the popover and the status, so the update submitted
    // earlier stays the only one.
    for (const auto& action : statusItemStatusActions(
             icon.mapState(store->state()), ZevovozoStatus::selected, now(), calendar))
        store->dispatch(icon.mapAction(action));
    EXPECT_EQ(store->state().reminders.selection, std::set<std::string> { "morning" });
    EXPECT_EQ(store->state().remindersStore.items.submittedValues.update,
        std::set<AnyReminder> { completed });

    // Should a remove with nothing due reach the connector anyway, it changes nothing.
    const AppState before = store->state();
    // A Remove dated June 1 finds nothing due, since its only reminder falls due on June 10.
    // mapAction then yields a countdown ReadDueDate, which leaves the whole state as it was.
    const AppAction stray
        = icon.mapAction(StatusItemConnectingView::Action::AutomaticRemindersRemoval {
            AutomaticRemindersRemovalAction::Remove {
                { dueThisMorning }, utc(2024, 6, 1, 4, 0) } });
    EXPECT_EQ(stray, AppAction(AppAction::Countdown { CountdownAction::ReadDueDate {} }));
    store->dispatch(stray);
    EXPECT_EQ(store->state(), before);
}

// The icon's frame, status, pressed state and drag gesture each land in their own slice, and
// mapState reads them back from there. The countdown it maps is exactly what CountdownConnector
// maps.
TEST_F(MenuBarConnectors, TheIconsOtherActionsReachTheirSlices)
{
    auto store = makeStore();
    const StatusItemConnector icon { clock, calendar };
    using A = StatusItemConnectingView::Action;
    store->dispatch(icon.mapAction(A::IconFrame { Rect(10, 0, 22, 22) }));
    store->dispatch(icon.mapAction(A::ZevovozoStatus { ZevovozoStatus::hovering }));
    store->dispatch(icon.mapAction(A::PopoverIsPresented { true }));
    EXPECT_EQ(store->state().view.statusItem.zevovozo,
        (ZevovozoState { Rect(10, 0, 22, 22), ZevovozoStatus::hovering }));
    EXPECT_TRUE(store->state().view.popover.isPresented);
    store->dispatch(icon.mapAction(A::IsPressed { true }));
    EXPECT_TRUE(store->state().view.statusItem.isPressed);
    store->dispatch(icon.mapAction(A::IsPressed { false }));
    EXPECT_FALSE(store->state().view.statusItem.isPressed);

    AnyDragGestureValue value;
    value.translation = { 0, 40 };
    store->dispatch(icon.mapAction(A::DragGestureValue { value }));
    store->dispatch(icon.mapAction(A::DragGestureStatus { DragGesturePhase::changed }));
    const auto view = icon.mapState(store->state());
    EXPECT_EQ(view.dragGestureValue, value);
    EXPECT_EQ(view.dragGestureStatus, DragGesturePhase::changed);
    // pointPerInterval is not set through the icon; it is read straight from the drag gesture
    // slice.
    EXPECT_EQ(view.pointPerInterval, store->state().dragGesture.pointPerInterval);
    EXPECT_EQ(view.zevovozoStatus, ZevovozoStatus::hovering);
    EXPECT_EQ(view.countdown, CountdownConnector { clock }.mapState(store->state()));
}

// The popover is empty when no reminder would be listed: undated ones are hidden by default, while
// a past one is listed. emptyStateIsPlaying is false before the popover is presented, and true
// once it is presented showing the review notification, even with a reminder listed.
TEST_F(MenuBarConnectors, ThePopoverIsEmptyWithoutListedRemindersAndReplacesAndAcceptsItsBanners)
{
    AppState state = initialState();
    const PopoverViewConnector popover {};
    EXPECT_TRUE(popover.mapState(state).isEmpty);
    state.remindersStore.items.value = { reminder("undated", std::nullopt) };
    EXPECT_TRUE(popover.mapState(state).isEmpty) << "undated reminders are hidden by default";
    state.remindersStore.items.value = { reminder("past", in(-60)) };
    EXPECT_FALSE(popover.mapState(state).isEmpty);
    EXPECT_FALSE(popover.mapState(state).emptyStateIsPlaying);
    state.view.popover.isPresented = true;
    state.view.popover.presentedNotification = { PopoverNotification::review };
    EXPECT_TRUE(popover.mapState(state).emptyStateIsPlaying);
    EXPECT_EQ(popover.mapState(state).notifications.notifications,
        std::set { PopoverNotification::review });

    // Replacing the notifications with an empty set, through the mapped action, clears what the
    // popover presents.
    auto store = makeStore(state);
    store->dispatch(popover.mapAction(PopoverViewActionCases::Notifications {
        PopoverNotificationsViewActionCases::Notifications { {} } }));
    EXPECT_TRUE(store->state().view.popover.presentedNotification.empty());

    // An accepted banner asks for its page, saying where from: the banner goes only once
    // the page has opened, which is not the view's to know.
    EXPECT_EQ(popover.mapAction(PopoverViewActionCases::Notifications {
                  PopoverNotificationsViewActionCases::Accept { PopoverNotification::review } }),
        actions::viewAction(ViewAction::OpenReviewPage { ReviewPageOrigin::popoverBanner }));
}

// What an undo or redo left as another device has it is told at the top of the popover, where
// Undo was pressed: what was not undone (or redone), by its title, and why; the first few, and
// how many more. It goes when the person closes it or the popover closes.
TEST_F(MenuBarConnectors, WhatAnUndoLeftAsItIsIsToldAtTheTopOfThePopoverUntilLetGo)
{
    // Only the error's second text reaches the banner, after the title in curly quotes and "not
    // undone" or "not redone". An empty title gives "Not undone." alone. Past three refused tasks
    // the rest are counted, so four give three lines and "and 1 more".
    const Error changed("the repeating task walk has gone on elsewhere",
        "It was changed on another device since, and stays as it is there.");
    struct Case {
        const char* name;
        // The flag picks redo over undo; the list pairs each task title with the error that kept
        // it as it is.
        UndoRefusal refusal;
        std::string text;
    };
    const Case cases[] = {
        { "an undo", { false, { { "Walk", changed } } },
            "“Walk” not undone. It was changed on another device since, and stays as it is "
            "there." },
        { "a redo", { true, { { "Walk", changed } } },
            "“Walk” not redone. It was changed on another device since, and stays as it is "
            "there." },
        { "a whole undo, of no one task", { false, { { "", Error("disk", "The disk is full.") } } },
            "Not undone. The disk is full." },
        { "many",
            { false, { { "A", changed }, { "B", changed }, { "C", changed }, { "D", changed } } },
            "“A” not undone. It was changed on another device since, and stays as it is there.\n"
            "“B” not undone. It was changed on another device since, and stays as it is there.\n"
            "“C” not undone. It was changed on another device since, and stays as it is there.\n"
            "and 1 more" },
    };
    const PopoverNotificationsConnector notifications {};
    for (const Case& c : cases) {
        // Names the case in every failure below, since one loop body checks them all.
        SCOPED_TRACE(c.name);
        AppState state = initialState();
        // The popover starts presented, as where Undo was pressed, so that closing it below is a
        // change of state.
        state.view.popover.isPresented = true;
        auto store = makeStore(state);
        store->dispatch(actions::viewAction(ViewAction::UndoRefused { c.refusal }));
        EXPECT_EQ(notifications.mapState(store->state()).failure, c.text);

        // Closed by the person: gone.
        store->dispatch(PopoverViewConnector {}.mapAction(PopoverViewActionCases::Notifications {
            PopoverNotificationsViewActionCases::DismissFailure {} }));
        EXPECT_EQ(notifications.mapState(store->state()).failure, std::nullopt);

        // The popover closed: gone too.
        store->dispatch(actions::viewAction(ViewAction::UndoRefused { c.refusal }));
        store->dispatch(actions::popoverIsPresented(false));
        EXPECT_EQ(notifications.mapState(store->state()).failure, std::nullopt);
    }
}

// The toolbar maps sources, the selection and the undo manager from the store, and turns each of
// its commands into exactly one root action.
TEST_F(MenuBarConnectors, TheToolbarSeesTheStoreAndSendsOneRootActionPerCommand)
{
    AppState state = initialState();
    const PopoverToolbarConnector toolbar { clock };
    // Sources not yet read map to nullopt and a read with no accounts maps to an empty list, so
    // the two can be told apart.
    EXPECT_EQ(toolbar.mapState(state).sources, std::nullopt) << "not read yet";
    state.remindersStore.sources.value = std::set<AnySource> {};
    EXPECT_EQ(toolbar.mapState(state).sources, std::vector<AnySource> {}) << "read, no accounts";
    state.reminders.selection = { "a", "gone" };
    state.remindersStore.items.value = { reminder("a", in(60)), reminder("b", in(120)) };
    // selectionCount counts selected ids, including "gone", which matches nothing stored.
    // selectedItems holds only the stored reminders whose ids are selected: here a alone, since b
    // is not selected.
    EXPECT_EQ(toolbar.mapState(state).selectionCount, 2) << "ids count whether or not they match";
    EXPECT_EQ(toolbar.mapState(state).itemCount, 2);
    EXPECT_EQ(toolbar.mapState(state).selectedItems, std::set { reminder("a", in(60)) })
        << "the stored reminders of the selected ids, no other";

    const auto before = toolbar.mapState(state);
    // A fresh undo manager object makes the mapped state unequal even though nothing else changed,
    // so the toolbar is handed the new one.
    state.undoManager.undoManager = std::make_shared<UndoManager>();
    EXPECT_NE(toolbar.mapState(state), before) << "a new undo manager reaches the toolbar";

    using A = PopoverToolbar::Action;
    struct Case {
        const char* name;
        A action;
        AppAction expected;
    };
    // With nothing passed, Delete still maps to a delete request with no ids, and Archive to an
    // update with no reminders, since archiving is sent as an update.
    const Case cases[] = {
        { "delete nothing", A::Delete {}, test::deleteRequest({}) },
        { "archive nothing", A::Archive {}, test::updateRequest({}) },
        { "list", A::SelectedList { AnyList { "l", "L" } },
            AppAction::Reminders { RemindersAction::SelectedList { AnyList { "l", "L" } } } },
        { "select all", A::SelectAll {}, AppAction::Reminders { RemindersAction::SelectAll {} } },
        { "help", A::OpenHelp {}, actions::viewAction(ViewAction::HelpIsPresented { true }) },
        { "settings", A::OpenSettings {},
            AppAction::Settings { SettingsAction::IsPresented { true } } },
        { "what's new", A::OpenWhatsNew {},
            actions::viewAction(ViewAction::WhatsNew { WhatsNewAction { true } }) },
        { "undo", A::Undo {}, AppAction::UndoManager { UndoManagerAction::Undo {} } },
        { "redo", A::Redo {}, AppAction::UndoManager { UndoManagerAction::Redo {} } },
        { "quit", A::Quit {}, actions::viewAction(ViewAction::Quit {}) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(toolbar.mapAction(c.action), c.expected) << c.name;
}

// Both the toolbar and the remove command archive by submitting an update in which each reminder,
// dated or not, gets the clock's now as its completion date and is otherwise unchanged.
TEST_F(MenuBarConnectors, ArchivingCompletesEachReminderAtTheClocksNowAndKeepsEverythingElse)
{
    const auto a = reminder("a", in(60), "first");
    const auto b = reminder("b", std::nullopt, "second");
    for (const bool fromToolbar : { true, false }) {
        const AppAction action = fromToolbar
            ? PopoverToolbarConnector { clock }.mapAction(
                PopoverToolbar::Action::Archive { { a, b } })
            : RemoveSelectedCommandConnector { clock }.mapAction(
                RemoveSelectedCommandView::Action::Archive { { a, b } });
        ReminderSet submitted;
        ASSERT_TRUE(submittedUpdate(action, submitted));
        ASSERT_EQ(submitted.size(), 2u);
        for (const auto& copy : submitted) {
            // The copy is matched to its original by id. Giving the original the same completion
            // date lets one equality check cover every other field.
            AnyReminder original = copy.id == "a" ? a : b;
            EXPECT_EQ(copy.completionDate, now());
            original.completionDate = copy.completionDate;
            EXPECT_EQ(copy, original) << "only the completion date changes";
        }
    }
}

// The command reads the stored items and the selection. In the mode the initial state gives, it
// archives the stored reminders of the selected ids. In delete mode it sends the selected ids as
// they are, "gone" included. With no selection it is disabled.
TEST_F(MenuBarConnectors, TheRemoveCommandArchivesTheStoredSelectionOrDeletesTheIds)
{
    const auto a = reminder("a", in(60));
    const auto b = reminder("b", in(120));
    AppState state = initialState();
    state.remindersStore.items.value = { a, b };
    state.reminders.selection = { "a", "gone" };
    const RemoveSelectedCommandConnector command { clock };
    auto view = command.mapState(state);
    EXPECT_EQ(view.items, state.remindersStore.items.value);
    EXPECT_FALSE(view.isDisabled());
    EXPECT_EQ(RemoveSelectedCommandView::action(view),
        RemoveSelectedCommandView::Action(RemoveSelectedCommandView::Action::Archive { { a } }))
        << "an id no longer stored is skipped";
    view.removalMode = ReminderRemovalMode::delete_;
    EXPECT_EQ(RemoveSelectedCommandView::action(view),
        RemoveSelectedCommandView::Action(
            RemoveSelectedCommandView::Action::Delete { { "a", "gone" } }));
    // The ids pass through mapAction unchanged into the delete request, stored or not.
    EXPECT_EQ(command.mapAction(RemoveSelectedCommandView::Action::Delete { { "a", "gone" } }),
        test::deleteRequest({ "a", "gone" }));
    state.reminders.selection.clear();
    EXPECT_TRUE(command.mapState(state).isDisabled());
}

namespace {

// A data source whose folder cannot be written: every change is answered with this error,
// a read with what it holds.
const Error unwritable("the folder of the list \"Work\" cannot be written");

// Answers each submitted create, update or delete with a single failure carrying unwritable, and a
// submitted read with a success holding what held contains at that moment. Every other action,
// including these answers themselves, gets an empty publisher, so no answer is answered again.
// held is shared with the test, which decides through it what a read returns.
test::AppStore::Middleware refusingSource(std::shared_ptr<std::set<AnyReminder>> held)
{
    return [held](const AppState&,
               const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
        const auto* items = caseAt<AppAction::RemindersStore, RemindersStoreAction::Items>(action);
        if (!items)
            return rx::Empty<AppAction>();
        using Items = RemindersItemsAction;
        const Items& request = items->action;
        auto answer = [](Items a) { return rx::Just(actions::itemsAction(std::move(a))); };
        if (request.asCreate() && request.asCreate()->asSubmit())
            return answer(Items::create(Items::CreateAction::failure(unwritable)));
        if (request.asUpdate() && request.asUpdate()->asSubmit())
            return answer(Items::update(Items::UpdateAction::failure(unwritable)));
        if (request.asDelete() && request.asDelete()->asSubmit())
            return answer(Items::delete_(Items::DeleteAction::failure(unwritable)));
        if (request.asRead() && request.asRead()->asSubmit())
            return answer(Items::read(Items::ReadAction::success(*held)));
        return rx::Empty<AppAction>();
    };
}

// Every reminder the list shows is either stored as it is shown, or carries its failure.
void expectNothingLooksSavedThatIsNot(
    const PopoverListContainerView::State& list, const AppState& state, const char* step)
{
    for (const auto* section : { &list.currentItems, &list.pastItems }) {
        for (const auto& shown : *section) {
            // "Stored" means an equal reminder in the stored value, not merely the same id, so a
            // typed version differing from the stored one counts as unsaved and must carry a
            // failure.
            const bool stored = state.remindersStore.items.value.contains(shown);
            EXPECT_TRUE(stored || list.failures.contains(shown.id))
                << step << ": \"" << shown.title << "\" is listed as if saved";
        }
    }
}

} // namespace

// Through the root reducer and a data source that refuses every write, as a full popover
// would see it: a failed creation is listed once, with its error, never as saved; trying
// again submits the same creation; a read does not drop it; discarding it lets it go.
TEST_F(MenuBarConnectors, AFailedCreationIsListedAsNotSavedUntilItIsTriedAgainOrDiscarded)
{
    using Operation = FailedReminderChange::Operation;
    // held stays empty, so the data source has nothing to return on a read.
    auto held = std::make_shared<std::set<AnyReminder>>();
    // Each send states the change its action makes to the state; each receive names the
    // middleware's answer and the change that answer makes.
    test::AppTestStore store(initialState(), test::rootReducer(clock), { refusingSource(held) });
    const PopoverListConnector list {};
    const AnyReminder typed = reminder("new", in(600), "Call the plumber");
    const FailedReminderChange failed { Operation::create, typed, unwritable };

    // Retrying a failed creation submits it again: the store goes loading with the typed reminder
    // pending as a creation.
    store.send(
        list.mapAction(PopoverListContainerView::Action::Retry { failed }), [&](AppState& s) {
            s.remindersStore.items.status = Status::loading;
            s.remindersStore.items.submittedValues.create = std::set { typed };
        });
    // The refusal ends the load with the error, clears the pending creation and records the
    // failure under the reminder's id.
    store.receive(actions::itemsAction(RemindersItemsAction::create(
                      RemindersItemsAction::CreateAction::failure(unwritable))),
        [&](AppState& s) {
            s.remindersStore.items.status = Status::completed;
            s.remindersStore.items.error = unwritable;
            s.remindersStore.items.submittedValues.create.reset();
            s.remindersStore.failedItems["new"] = failed;
        });
    auto shown = list.mapState(store.state());
    // The typed reminder is listed from its failure record, though it is not in the stored value.
    EXPECT_EQ(shown.currentItems, std::vector { typed }) << "the title typed is still there";
    EXPECT_EQ(shown.failures.at("new"), failed);
    expectNothingLooksSavedThatIsNot(shown, store.state(), "after the failure");
    // The popover is not empty, since the failed reminder is listed.
    EXPECT_FALSE(PopoverViewConnector {}.mapState(store.state()).isEmpty);

    // A read of the data source, which never got it, neither shows it saved nor drops it.
    store.send(actions::itemsAction(RemindersItemsAction::read(
                   RemindersItemsAction::ReadAction::submit(EquatableVoid {}))),
        [](AppState& s) { s.remindersStore.items.status = Status::loading; });
    // The read answers with nothing stored, and failedItems is not touched, so the reminder is
    // still listed.
    store.receive(actions::itemsAction(
                      RemindersItemsAction::read(RemindersItemsAction::ReadAction::success({}))),
        [](AppState& s) { s.remindersStore.items.status = Status::completed; });
    shown = list.mapState(store.state());
    EXPECT_EQ(shown.currentItems, std::vector { typed });
    expectNothingLooksSavedThatIsNot(shown, store.state(), "after a read");

    // Tried again: the same creation, pending (no failure) until answered, and failed again.
    store.send(
        list.mapAction(PopoverListContainerView::Action::Retry { failed }), [&](AppState& s) {
            s.remindersStore.items.status = Status::loading;
            s.remindersStore.items.submittedValues.create = std::set { typed };
            // While the retry is pending the failure record is cleared, so the row shows no error.
            s.remindersStore.failedItems.clear();
        });
    store.receive(actions::itemsAction(RemindersItemsAction::create(
                      RemindersItemsAction::CreateAction::failure(unwritable))),
        [&](AppState& s) {
            // The error is not set again here; it still holds unwritable from the first failure.
            s.remindersStore.items.status = Status::completed;
            s.remindersStore.items.submittedValues.create.reset();
            s.remindersStore.failedItems["new"] = failed;
        });

    // Discarded: gone from the list, and nothing is asked of the data source.
    store.send(list.mapAction(PopoverListContainerView::Action::Discard { { "new" } }),
        [](AppState& s) { s.remindersStore.failedItems.clear(); });
    EXPECT_TRUE(list.mapState(store.state()).currentItems.empty());
    EXPECT_TRUE(PopoverViewConnector {}.mapState(store.state()).isEmpty);
}

// A failed update lists the stored version again with the failure (naming what was typed);
// trying again submits the typed version, made from the stored one; a failed removal keeps the
// row.
TEST_F(MenuBarConnectors, AFailedUpdateOrRemovalLeavesTheStoredReminderListedWithItsFailure)
{
    using Operation = FailedReminderChange::Operation;
    // stored and typed share the id a and differ only in title; other is a second reminder, due
    // later.
    const AnyReminder stored = reminder("a", in(600), "Tea");
    const AnyReminder typed = reminder("a", in(600), "Green tea");
    const AnyReminder other = reminder("b", in(1200), "Bread");
    auto held = std::make_shared<std::set<AnyReminder>>(std::set { stored, other });
    AppState state = initialState();
    state.remindersStore.items.value = *held;
    // The middleware holds the same two reminders as the state.
    test::AppTestStore store(state, test::rootReducer(clock), { refusingSource(held) });
    const PopoverListConnector list {};

    // The update is applied ahead of the answer: a leaves the stored value, the typed version is
    // pending, and the stored one is kept in replacedItems.
    store.send(
        list.mapAction(PopoverListContainerView::Action::Update { { typed } }), [&](AppState& s) {
            s.remindersStore.items.status = Status::loading;
            s.remindersStore.items.value = { other };
            s.remindersStore.items.submittedValues.update = std::set { typed };
            s.remindersStore.replacedItems = { stored };
        });
    // While the update is pending, the list shows the typed version in a's place.
    EXPECT_EQ(list.mapState(store.state()).currentItems, (std::vector { typed, other }))
        << "pending, the typed version is shown";
    // The failure puts the replaced stored reminder back and clears the pending update. It records
    // a failure naming the typed version along with the stored one.
    store.receive(actions::itemsAction(RemindersItemsAction::update(
                      RemindersItemsAction::UpdateAction::failure(unwritable))),
        [&](AppState& s) {
            s.remindersStore.items.status = Status::completed;
            s.remindersStore.items.error = unwritable;
            s.remindersStore.items.value = { stored, other };
            s.remindersStore.items.submittedValues.update.reset();
            s.remindersStore.replacedItems.clear();
            s.remindersStore.failedItems["a"]
                = { Operation::update, typed, unwritable, std::nullopt, stored };
        });
    auto shown = list.mapState(store.state());
    // The list shows the stored version again; the typed one lives only in the failure record.
    EXPECT_EQ(shown.currentItems, (std::vector { stored, other }));
    expectNothingLooksSavedThatIsNot(shown, store.state(), "after the failed update");
    // Made from the stored version: trying it again writes what was typed over that, and only
    // that.
    EXPECT_EQ(list.mapAction(PopoverListContainerView::Action::Retry { shown.failures.at("a") }),
        root::updateItems({ typed }, std::nullopt, { stored }));

    // Deleting b keeps it in the stored value while pending; its id is resolved to the stored
    // reminder submitted for deletion.
    store.send(
        list.mapAction(PopoverListContainerView::Action::Delete { { "b" } }), [&](AppState& s) {
            s.remindersStore.items.status = Status::loading;
            s.remindersStore.items.submittedValues.delete_ = std::set { other };
        });
    // The refused deletion records a failure for b holding the stored reminder; the error is
    // already unwritable.
    store.receive(actions::itemsAction(RemindersItemsAction::delete_(
                      RemindersItemsAction::DeleteAction::failure(unwritable))),
        [&](AppState& s) {
            s.remindersStore.items.status = Status::completed;
            s.remindersStore.items.submittedValues.delete_.reset();
            s.remindersStore.failedItems["b"] = { Operation::delete_, other, unwritable };
        });
    shown = list.mapState(store.state());
    EXPECT_EQ(shown.currentItems, (std::vector { stored, other })) << "the removal was not made";
    // Each id keeps its own failure, so a and b now have one each.
    EXPECT_EQ(shown.failures.size(), 2u);
    // A failed deletion, when retried, submits a delete of its id alone.
    EXPECT_EQ(list.mapAction(PopoverListContainerView::Action::Retry { shown.failures.at("b") }),
        test::deleteRequest({ "b" }));
}

#include "ConnectorsTestSupport.hpp"

#include "support/AppTestStore.hpp"

#include "core/connectors/MenuBarConnectors.hpp"
#include "core/state/ViewMiddleware.hpp"

#include <gmock/gmock.h>

using namespace tidemark;
using test::ConnectorsTest;
using test::reminder;
using testing::ElementsAre;

namespace {

class ViewMiddleware : public ConnectorsTest {
protected:
    static std::vector<std::string> ids(const ReminderList& reminders)
    {
        std::vector<std::string> result;
        for (const auto& r : reminders)
            result.push_back(r.id);
        return result;
    }

    // Every action the middleware's answer delivers.
    std::vector<AppAction> answer(const AppState& state, const AppAction& action)
    {
        auto publisher = makeViewMiddleware(clock)(state, action);
        EXPECT_TRUE(publisher) << "the middleware always answers with a publisher";
        std::vector<AppAction> received;
        if (!publisher)
            return received;
        auto token = publisher->sink([&received](const AppAction& a) { received.push_back(a); });
        return received;
    }
};

const AppAction start = AppAction::Timer { TimerAction::start };
const AppAction stop = AppAction::Timer { TimerAction::stop };
const AppAction anyAction = AppAction::Countdown { CountdownAction::ReadDueDate {} };

} // namespace

TEST_F(ViewMiddleware, RunsTheTimerWhileTheBlobThePopoverOrADatedCountdownIsShown)
{
    struct Case {
        const char* name;
        bool blob;
        bool popover;
        bool countdown;
        std::vector<AnyReminder> items;
        std::optional<std::string> pinned;
        AppAction expected;
    };
    const auto future = reminder("future", dateByAdding(test::utc(2024, 6, 10, 10, 0), 600));
    const auto past = reminder("past", dateByAdding(test::utc(2024, 6, 10, 10, 0), -600));
    const auto undated = reminder("undated", std::nullopt);
    const Case cases[] = {
        { "the blob is shown", true, false, false, {}, std::nullopt, start },
        { "the popover is open, countdown off", false, true, false, {}, std::nullopt, start },
        { "nothing shown, countdown off", false, false, false, { future }, std::nullopt, stop },
        { "countdown on, nothing to count down to", false, false, true, { past, undated },
            std::nullopt, stop },
        { "countdown on, a future reminder", false, false, true, { future, past }, std::nullopt,
            start },
        { "countdown pinned to a reminder already past", false, false, true, { past }, "past",
            start },
        { "countdown pinned to an undated reminder", false, false, true, { undated, future },
            "undated", stop },
    };
    for (const auto& c : cases) {
        AppState state = initialState();
        state.view.yoyo.drag.isPresented = c.blob;
        state.view.popover.isPresented = c.popover;
        state.countdown.isEnabled = c.countdown;
        state.countdown.reminderID = c.pinned;
        state.remindersStore.items.value = { c.items.begin(), c.items.end() };
        EXPECT_THAT(answer(state, anyAction), testing::ElementsAre(c.expected)) << c.name;

        // The rule agrees with the countdown connector's own choice of reminder.
        if (!c.blob && !c.popover && c.countdown) {
            const auto countdown = Connectors::CountdownConnector { clock }.mapState(state);
            EXPECT_EQ(
                c.expected == start, countdown.reminder && dueDate(*countdown.reminder).has_value())
                << c.name;
        }
    }
}

TEST_F(ViewMiddleware, ATimerActionGetsNoAnswer)
{
    AppState state = initialState();
    state.view.popover.isPresented = true;
    EXPECT_TRUE(answer(state, start).empty());
    EXPECT_TRUE(answer(state, stop).empty());
}

TEST_F(ViewMiddleware, KeepsTheTimerOfARealStoreRunningExactlyWhileThePopoverIsOpen)
{
    AppState state = initialState();
    state.countdown.isEnabled = false;
    test::AppTestStore store(state, test::rootReducer(clock), { makeViewMiddleware(clock) });
    // Each start and stop gives the timer a fresh identifier.
    const auto freshTimer
        = [](AppState& s, const AppState& actual) { s.timer.id = actual.timer.id; };

    store.send(actions::popoverIsPresented(true), [](AppState& s) {
        s.view.popover.isPresented = true;
        s.view.popover.wasPresentedSinceAppLaunch = true;
        s.view.statusItem.zevovozo.status = ZevovozoStatus::selected;
    });
    EXPECT_FALSE(store.state().timer.isRunning()) << "the answer comes a main-queue turn later";
    store.receive(start, freshTimer);
    EXPECT_TRUE(store.state().timer.isRunning());
    EXPECT_EQ(store.runningFollowUps(), 0u) << "no listed reminder falls due: nothing waits";

    store.send(AppAction::Reminders { RemindersAction::Selection { { "x" } } },
        [](AppState& s) { s.reminders.selection = { "x" }; });
    store.receive(start); // a repeated start keeps the running timer and its identifier

    store.send(actions::popoverIsPresented(false), [](AppState& s) {
        s.view.popover.isPresented = false;
        s.view.statusItem.zevovozo.status = ZevovozoStatus::idle;
        s.reminders.selection.clear();
    });
    store.receive(stop, freshTimer);
    EXPECT_FALSE(store.state().timer.isRunning());
    EXPECT_EQ(store.runningFollowUps(), 0u) << "the ticks' answer ends with the timer";
}

// The popover's lists are the store's at every instant: a listed reminder that falls due moves
// to the past in the first millisecond past its due time, never before and without waiting
// for a tick of the store's timer. Each action that may change the lists replaces the wait
// for the instant worked out before, and closing the popover ends it.
TEST_F(ViewMiddleware, AListedReminderFallingDueMovesToThePastJustPastItsDueTime)
{
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    const Date t0 = now();
    const auto at = [t0](TimeInterval s) { return dateByAdding(t0, s); };
    const auto justPast = [&](TimeInterval s) { return at(s) + milliseconds(1); };
    const auto pass = [&](milliseconds elapsed) { test::passTime(*clock, elapsed); };
    AppState state = initialState();
    state.countdown.isEnabled = false;
    const RemindersStore::Items stored
        = { reminder("soon", at(30)), reminder("later", at(600)), reminder("old", at(-60)) };
    state.remindersStore.items.value = stored;
    test::AppTestStore store(state, test::rootReducer(clock), { makeViewMiddleware(clock) });
    const Connectors::PopoverListConnector connector {};
    const auto current = [&] { return ids(connector.mapState(store.state()).currentItems); };
    const auto past = [&] { return ids(connector.mapState(store.state()).pastItems); };
    const auto freshTimer
        = [](AppState& s, const AppState& actual) { s.timer.id = actual.timer.id; };
    const auto fellDue = [&](Date date) {
        return actions::viewAction(
            ViewAction::Popover { PopoverAction::RemindersFellDue { date } });
    };
    const auto nothingArrives = [&](const char* when) {
        EXPECT_EQ(test::mainQueue().pending(), 0u) << "something arrived " << when;
    };

    // Closed, nothing is waited for.
    pass(seconds(5));
    store.send(
        readItems(stored), [&](AppState& s) { s.remindersStore.items.status = Status::completed; });
    store.receive(stop);
    EXPECT_EQ(store.runningFollowUps(), 0u);

    // Presenting takes the lists at the clock's now and waits for "soon".
    store.send(actions::popoverIsPresented(true), [&](AppState& s) {
        s.view.popover.isPresented = true;
        s.view.popover.wasPresentedSinceAppLaunch = true;
        s.view.statusItem.zevovozo.status = ZevovozoStatus::selected;
        s.view.popover.listedAt = at(5);
    });
    store.receive(start, freshTimer);
    EXPECT_EQ(store.runningFollowUps(), 1u) << "the wait for the soonest due time";

    // Up to the due time exactly (25 of the store's ticks on the way): nothing.
    pass(seconds(25));
    nothingArrives("at the due time or before");
    EXPECT_THAT(current(), ElementsAre("soon", "later"));

    // The first millisecond past it: moved, not a tick later.
    pass(milliseconds(1));
    store.receive(
        fellDue(justPast(30)), [&](AppState& s) { s.view.popover.listedAt = justPast(30); });
    store.receive(start);
    EXPECT_THAT(current(), ElementsAre("later"));
    EXPECT_THAT(past(), ElementsAre("soon", "old"));

    // A reminder read while open, due before the one waited for, replaces the wait: it moves
    // at its own due time.
    RemindersStore::Items read = stored;
    read.insert(reminder("new", at(40)));
    store.send(readItems(read), [&](AppState& s) { s.remindersStore.items.value = read; });
    store.receive(start);
    EXPECT_EQ(store.runningFollowUps(), 1u) << "the wait before ended with the new one";
    pass(seconds(10) - milliseconds(1)); // at 40: due exactly now
    nothingArrives("at the new reminder's due time");
    pass(milliseconds(1));
    store.receive(
        fellDue(justPast(40)), [&](AppState& s) { s.view.popover.listedAt = justPast(40); });
    store.receive(start);
    EXPECT_THAT(past(), ElementsAre("new", "soon", "old"));

    // One due sooner is read and then taken away again before its time: its wait is replaced
    // by the wait for "later", so nothing arrives at its time.
    RemindersStore::Items withBrief = stored;
    withBrief.insert(reminder("new", at(40)));
    withBrief.insert(reminder("brief", at(50)));
    store.send(
        readItems(withBrief), [&](AppState& s) { s.remindersStore.items.value = withBrief; });
    store.receive(start);
    store.send(readItems(read), [&](AppState& s) { s.remindersStore.items.value = read; });
    store.receive(start);
    pass(seconds(20));
    nothingArrives("at the time of a reminder taken away");
    EXPECT_EQ(store.runningFollowUps(), 1u) << "only the wait for \"later\" is left";

    // Closed, the lists stay as they were taken, though "later" falls due; the wait ends.
    store.send(actions::popoverIsPresented(false), [](AppState& s) {
        s.view.popover.isPresented = false;
        s.view.statusItem.zevovozo.status = ZevovozoStatus::idle;
    });
    store.receive(stop, freshTimer);
    EXPECT_EQ(store.runningFollowUps(), 0u);
    pass(seconds(600));
    nothingArrives("after the popover closed");
    EXPECT_THAT(current(), ElementsAre("later"));
}

// The reminders a change of data source left wait until their due dates pass, shown or not:
// just past the soonest the count drops, past the last nothing is left; another change of
// source ends the wait for what it no longer leaves.
TEST_F(ViewMiddleware, TheRemindersLeftBehindGoOneByOneJustPastTheirDueTimes)
{
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    const Date t0 = now();
    const auto at = [t0](TimeInterval s) { return dateByAdding(t0, s); };
    const auto pass = [&](milliseconds elapsed) { test::passTime(*clock, elapsed); };
    AppState state = initialState();
    state.countdown.isEnabled = false;
    state.remindersStore.items.value
        = { reminder("soon", at(30)), reminder("later", at(90)), reminder("old", at(-60)) };
    test::AppTestStore store(state, test::rootReducer(clock), { makeViewMiddleware(clock) });
    const auto choose = [](RemindersDataSource source) {
        return AppAction::Reminders { RemindersAction::Services {
            RemindersServicesAction::DataSource { source } } };
    };
    const AppAction fellDue = AppAction::Reminders { RemindersAction::Services {
        RemindersServicesAction::LeftBehindFellDue {} } };
    const auto nothingArrives = [&](const char* when) {
        EXPECT_EQ(test::mainQueue().pending(), 0u) << "something arrived " << when;
    };

    store.send(choose(RemindersDataSource::appleReminders), [&](AppState& s) {
        s.reminders.services.dataSource = RemindersDataSource::appleReminders;
        s.reminders.services.leftBehind
            = RemindersLeftBehind { RemindersDataSource::local, { at(30), at(90) } };
        s.remindersStore.items.value.clear();
    });
    store.receive(stop);
    EXPECT_EQ(store.runningFollowUps(), 1u) << "the wait for the soonest";

    pass(seconds(30));
    nothingArrives("at the due time");
    pass(milliseconds(1));
    store.receive(fellDue, [&](AppState& s) {
        s.reminders.services.leftBehind
            = RemindersLeftBehind { RemindersDataSource::local, { at(90) } };
    });
    store.receive(stop);
    EXPECT_EQ(store.runningFollowUps(), 1u) << "the wait for the next";

    pass(seconds(60) - milliseconds(1)); // at 90: due exactly now
    nothingArrives("at the last due time");
    pass(milliseconds(1));
    store.receive(fellDue, [](AppState& s) { s.reminders.services.leftBehind.reset(); });
    store.receive(stop);
    EXPECT_EQ(store.runningFollowUps(), 0u) << "nothing left to wait for";

    // Left with one again, then chosen back before it passes: nothing is waited for.
    store.send(choose(RemindersDataSource::local),
        [](AppState& s) { s.reminders.services.dataSource = RemindersDataSource::local; });
    store.receive(stop);
    store.send(readItems({ reminder("next", at(200)) }), [&](AppState& s) {
        s.remindersStore.items.value = { reminder("next", at(200)) };
        s.remindersStore.items.status = Status::completed;
    });
    store.receive(stop);
    store.send(choose(RemindersDataSource::appleReminders), [&](AppState& s) {
        s.reminders.services.dataSource = RemindersDataSource::appleReminders;
        s.reminders.services.leftBehind
            = RemindersLeftBehind { RemindersDataSource::local, { at(200) } };
        s.remindersStore.items.value.clear();
        s.remindersStore.items.status = Status::completed;
    });
    store.receive(stop);
    EXPECT_EQ(store.runningFollowUps(), 1u);
    store.send(choose(RemindersDataSource::local), [](AppState& s) {
        s.reminders.services.dataSource = RemindersDataSource::local;
        s.reminders.services.leftBehind.reset();
    });
    store.receive(stop);
    EXPECT_EQ(store.runningFollowUps(), 0u) << "the wait ended with what it was for";
    pass(seconds(200));
    nothingArrives("after the source was chosen back");
}

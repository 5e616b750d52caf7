/*
 * Checks the automatic removal rule and its settings against Berlin's calendar. isDue,
 * latestRemovalPassing and remindersToRemove must all agree that a reminder goes only when its due
 * lies strictly before the latest passing of the removal time's hour and minute. The cases include
 * both summer-time change days and due dates that name only a day. automaticRemovalRequest must
 * wrap the completed copies in one submit update, or give nothing when none is due. The settings
 * cases feed actions one by one to automaticRemovalReducer from a default state and check that
 * interval, unit and value text stay consistent.
 */
#include "reminders/AutomaticRemoval.hpp"
#include "platform/foundation/TestDates.hpp"
#include "support/ScopedTimeZone.hpp"
#include "support/WallClock.hpp"

#include <gtest/gtest.h>

using namespace tidemark;
using test::iso;
using test::utc;

namespace {

// The one calendar for every wall-clock time built here and every rule call, so a case's times and
// the rule's day boundaries are read in the same zone.
const Calendar berlin("Europe/Berlin");

// A moment given by Berlin's wall clock (the first passing of a repeated time).
Date local(int y, int mo, int d, int h, int mi, int s = 0)
{
    return test::wallClock(berlin, y, mo, d, h, mi, s);
}

// Without a due the reminder has neither start nor due, which the undated case needs. With one,
// the start is set just before the due (dateByAdding with -600) and the due components are read in
// Berlin, so the rule sees a timed due.
AnyReminder dueAt(std::string id, std::optional<Date> due)
{
    AnyReminder r { std::move(id), std::nullopt, std::nullopt, "title", "list", std::nullopt };
    if (due) {
        setStartDate(r, dateByAdding(*due, -600));
        r.dueDateComponents = reminderComponents(*due, berlin);
    }
    return r;
}

} // namespace

TEST(AutomaticRemovalRule, TheRemovalTimeMustHaveComeRoundSinceTheDueDate)
{
    struct Case {
        const char* name;
        Date due;
        Date removalTime; // only hour and minute count
        Date now;
        bool expected;
    };
    // Only 04:00 of this value counts, so one removal time serves every due day; the 1999 case
    // below shows the date part is ignored.
    const Date four = local(2024, 6, 1, 4, 0);
    // Both ends are strict. At exactly 04:00 the passing has not gone by, and a due of exactly
    // 04:00 is not before it, so a 10 June 04:00 due stays until after 11 June 04:00:00. The utc()
    // times follow Berlin's offset: on 31 March 01:00 UTC is 03:00 and 02:00 UTC is 04:00; on 27
    // October the first 02:30 is 00:30 UTC and 04:00 is 03:00 UTC.
    const Case cases[] = {
        { "due at 03:00, just after 04:00", local(2024, 6, 10, 3, 0), four,
            local(2024, 6, 10, 4, 0, 1), true },
        { "due at 03:00, exactly 04:00 is not yet", local(2024, 6, 10, 3, 0), four,
            local(2024, 6, 10, 4, 0), false },
        { "due at 03:00, before 04:00", local(2024, 6, 10, 3, 0), four, local(2024, 6, 10, 3, 59),
            false },
        { "due exactly at 04:00 waits a day", local(2024, 6, 10, 4, 0), four,
            local(2024, 6, 10, 10, 0), false },
        { "due exactly at 04:00, next day", local(2024, 6, 10, 4, 0), four,
            local(2024, 6, 11, 4, 0, 1), true },
        { "due at 05:00, same morning", local(2024, 6, 10, 5, 0), four, local(2024, 6, 10, 23, 59),
            false },
        { "due yesterday 15:00, today 10:00", local(2024, 6, 9, 15, 0), four,
            local(2024, 6, 10, 10, 0), true },
        { "removal time of another day, same hour", local(2024, 6, 9, 15, 0),
            local(1999, 12, 31, 4, 0), local(2024, 6, 10, 10, 0), true },
        { "removal time minutes count", local(2024, 6, 10, 4, 10), local(2024, 6, 1, 4, 30),
            local(2024, 6, 10, 4, 31), true },
        { "due in the future", local(2024, 6, 12, 3, 0), four, local(2024, 6, 10, 10, 0), false },
        // Summer time begins on 31 March 2024: 02:00 jumps to 03:00, so 02:30 never shows.
        { "skipped 02:30 counts from 03:00", local(2024, 3, 30, 23, 0), local(2024, 6, 1, 2, 30),
            utc(2024, 3, 31, 1, 0, 1), true },
        { "skipped 02:30, at 03:00 exactly", local(2024, 3, 30, 23, 0), local(2024, 6, 1, 2, 30),
            utc(2024, 3, 31, 1, 0, 0), false },
        { "04:00 on the short day", local(2024, 3, 31, 1, 30), four, utc(2024, 3, 31, 2, 0, 1),
            true },
        { "04:00 on the short day, one second early", local(2024, 3, 31, 1, 30), four,
            utc(2024, 3, 31, 1, 59, 59), false },
        // Summer time ends on 27 October 2024: 03:00 goes back to 02:00, 02:30 shows twice.
        { "repeated 02:30 counts at its first passing", local(2024, 10, 26, 22, 0),
            local(2024, 6, 1, 2, 30), utc(2024, 10, 27, 0, 30, 1), true },
        { "before the first passing of 02:30", local(2024, 10, 26, 22, 0), local(2024, 6, 1, 2, 30),
            utc(2024, 10, 27, 0, 29, 59), false },
        { "04:00 on the long day", local(2024, 10, 27, 1, 0), four, utc(2024, 10, 27, 3, 0, 1),
            true },
        { "04:00 on the long day, one second early", local(2024, 10, 27, 1, 0), four,
            utc(2024, 10, 27, 2, 59, 59), false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isDue(c.due, c.removalTime, c.now, berlin), c.expected)
            << c.name << " (now " << iso(c.now) << ")";
        // The set rule compares with the latest passing instead; both must agree.
        const auto latest = latestRemovalPassing(c.removalTime, c.now, berlin);
        // ASSERT stops the whole test at the first case with no passing, because *latest below
        // would have nothing to read.
        ASSERT_TRUE(latest.has_value()) << c.name;
        EXPECT_EQ(c.due < *latest, c.expected)
            << c.name << " (latest passing " << iso(*latest) << ")";
        // The same case through the reminder path: a one-item set yields one copy exactly when the
        // rule says due, which also shows that dueAt's Berlin components read back as c.due.
        const auto reminder = dueAt("r", c.due);
        EXPECT_EQ(remindersToRemove({ reminder }, c.removalTime, c.now, berlin).size(),
            c.expected ? 1u : 0u)
            << c.name;
    }
}

TEST(AutomaticRemovalRule, CompletesDueRemindersAndSendsNothingWhenNoneIsDue)
{
    // At 10 June 10:00 the latest 04:00 passing is that morning. So 03:00 today and last week go,
    // and 05:00 today stays.
    const Date now = local(2024, 6, 10, 10, 0);
    const Date four = local(2024, 1, 1, 4, 0);
    const auto overdue = dueAt("overdue", local(2024, 6, 10, 3, 0));
    const auto lastWeek = dueAt("last week", local(2024, 6, 3, 12, 0));
    const auto laterToday = dueAt("later today", local(2024, 6, 10, 5, 0));
    const auto undated = dueAt("undated", std::nullopt);
    // It is dated long ago, but with its components' calendar cleared the due can't be read, and
    // it must stay.
    auto unreadable = dueAt("unreadable", local(2024, 6, 1, 0, 0));
    unreadable.dueDateComponents->calendar.reset();
    // An occurrence of a series is completed like any task (the data source goes on to the
    // next one); a series the data source leaves as it is stays.
    auto series = dueAt("series", local(2024, 6, 9, 8, 0));
    series.repetition = ReminderRepetition::series;
    auto keptSeries = dueAt("kept series", local(2024, 6, 9, 8, 0));
    keptSeries.repetition = ReminderRepetition::keptSeries;

    // The expected copies differ from the items only by completionDate set to now.
    auto completed = [&now](AnyReminder r) {
        r.completionDate = now;
        return r;
    };
    const std::set<AnyReminder> items { overdue, lastWeek, laterToday, undated, unreadable, series,
        keptSeries };
    const std::set<AnyReminder> expected { completed(overdue), completed(lastWeek),
        completed(series) };
    EXPECT_EQ(remindersToRemove(items, four, now, berlin), expected)
        << "copies keep id, title, list and dates and carry now as completion date";

    // The completed copies must reach the store as a single update submit, not one action per
    // reminder.
    const auto request = automaticRemovalRequest(
        AutomaticRemindersRemovalAction::Remove { items, four }, now, berlin);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(*request,
        RemindersStoreAction(RemindersStoreAction::Items {
            RemindersItemsAction::update(RemindersItemsAction::UpdateAction::submit(expected)) }));

    // Nothing due, or nothing at all: no request, so a click on the icon neither clears
    // the selection nor leaves an empty undo step.
    const std::set<AnyReminder> nothingDue { laterToday, undated, unreadable, keptSeries };
    EXPECT_EQ(automaticRemovalRequest(
                  AutomaticRemindersRemovalAction::Remove { nothingDue, four }, now, berlin),
        std::nullopt);
    EXPECT_EQ(
        automaticRemovalRequest(AutomaticRemindersRemovalAction::Remove { {}, four }, now, berlin),
        std::nullopt);
}

// A task due on a day, with no time of day (`DUE;VALUE=DATE:20261214`, as tasks.org writes it
// through DAVx5 and as iOS writes an all-day reminder), is due all that day in the local zone:
// a removal time passing on that day leaves it; the first passing after the day takes it.
TEST(AutomaticRemovalRule, ATaskDueOnADayStandsUntilThatDayEnds)
{
    // Day-only components carry no zone, so they are read in the process's zone; this pins it to
    // Berlin for the test so that a day's end matches berlin's.
    const test::ScopedTimeZone zone("Europe/Berlin");
    // Only calendar, year, month and day are set: no hour, so the due covers all of 14 December.
    DateComponents day;
    day.calendar = CalendarIdentifier::gregorian;
    day.year = 2026;
    day.month = 12;
    day.day = 14;
    // tasks.org: a due date alone, the start read from when the task was made.
    AnyReminder android { "android", std::nullopt, day, "Water the plants", "list", std::nullopt };
    setStartDate(android, local(2026, 12, 1, 10, 0));
    // iOS: a start and a due on the same day, both dates.
    AnyReminder ios { "ios", day, day, "Put the bins out", "list", std::nullopt };
    // A timed due at 09:00 on the same day, as a control: it goes at the first passing after
    // 09:00.
    const auto timed = dueAt("timed", local(2026, 12, 14, 9, 0));

    struct Case {
        const char* name;
        Date removalTime;
        Date now;
        bool dayRemoved;
        bool timedRemoved;
    };
    // Holds 17:00 despite its name.
    const Date five = local(2026, 1, 1, 17, 0);
    const Date four = local(2026, 1, 1, 4, 0);
    // With 17:00 the passing at 14 Dec 17:00 falls inside the day, so day tasks stand until 15 Dec
    // 17:00, while the 09:00 task goes at 14 Dec 17:07. With 04:00 the latest passing at 15 Dec
    // 03:00 is 14 Dec 04:00, still inside the day. At 15 Dec 08:00 it is 15 Dec 04:00, after the
    // day, so all go.
    const Case cases[] = {
        { "16:54 on the day, removal at 17:00", five, local(2026, 12, 14, 16, 54), false, false },
        { "17:07 on the day, removal at 17:00", five, local(2026, 12, 14, 17, 7), false, true },
        { "08:00 the next morning, removal at 17:00", five, local(2026, 12, 15, 8, 0), false,
            true },
        { "17:07 the next day, removal at 17:00", five, local(2026, 12, 15, 17, 7), true, true },
        { "16:54 on the day, removal at 04:00", four, local(2026, 12, 14, 16, 54), false, false },
        { "03:00 the next morning, removal at 04:00", four, local(2026, 12, 15, 3, 0), false,
            false },
        { "08:00 the next morning, removal at 04:00", four, local(2026, 12, 15, 8, 0), true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto removed
            = remindersToRemove(ReminderSet({ android, ios, timed }), c.removalTime, c.now, berlin);
        EXPECT_EQ(findReminder(removed, "android") != nullptr, c.dayRemoved);
        EXPECT_EQ(findReminder(removed, "ios") != nullptr, c.dayRemoved);
        EXPECT_EQ(findReminder(removed, "timed") != nullptr, c.timedRemoved);
    }
}

TEST(AutomaticRemovalSettings, StartsOffAtFourInTheMorningOfLaunchDay)
{
    const Date launch = local(2024, 3, 31, 18, 45);
    // Built from an interval of 480 and the launch moment. The date is 04:00 of the launch day in
    // berlin (31 March, the short day), and removal starts disabled.
    const AutomaticRemovalState state(480, launch, berlin);
    EXPECT_FALSE(state.isEnabled);
    EXPECT_EQ(state.date, local(2024, 3, 31, 4, 0)) << iso(state.date);
    EXPECT_EQ(state.timeInterval, 480);
    EXPECT_EQ(state.unit, AutomaticRemovalState::TimeUnit::hours);
    EXPECT_EQ(state.value, "0") << "480 s is 0.13 h, written without decimals";
}

TEST(AutomaticRemovalSettings, IntervalValueAndUnitStayInStep)
{
    using A = AutomaticRemovalAction;
    using U = AutomaticRemovalState::TimeUnit;
    struct Case {
        const char* name;
        std::vector<AutomaticRemovalAction> actions;
        TimeInterval timeInterval;
        U unit;
        std::string value;
    };
    // TimeInterval rewrites the value in the current unit, rounded (5400 s is 1.5 h, so "2"). Unit
    // reads the value text in the new unit ("90" minutes is 5400 s). Value alone changes only the
    // text. FilterValue keeps digits and sets the interval in hours ("1a2" gives 12 h). The split
    // literal stops \xff from taking the 5 into its hex escape.
    const Case cases[] = {
        { "5400 s in hours rounds to 2", { A::TimeInterval { 5400 } }, 5400, U::hours, "2" },
        { "5400 s in minutes", { A::Unit { U::minutes }, A::TimeInterval { 5400 } }, 5400,
            U::minutes, "90" },
        { "minutes after 90", { A::Value { "90" }, A::Unit { U::minutes } }, 5400, U::minutes,
            "90" },
        { "hours after 2", { A::Value { "2" }, A::Unit { U::hours } }, 7200, U::hours, "2" },
        { "value alone leaves the interval", { A::TimeInterval { 60 }, A::Value { "3" } }, 60,
            U::hours, "3" },
        { "filter keeps digits", { A::FilterValue { "1a2" } }, 12 * 3600, U::hours, "12" },
        { "filter of no digits", { A::TimeInterval { 60 }, A::FilterValue { "abc" } }, 0, U::hours,
            "" },
        { "digits of other scripts are kept but read as 0", { A::FilterValue { "\u0663\u0664" } },
            0, U::hours, "\u0663\u0664" },
        { "broken UTF-8 is dropped",
            { A::FilterValue { std::string("4\xff"
                                           "5") } },
            45 * 3600, U::hours, "45" },
        { "text that is not a number counts as 0", { A::Value { "1.5x" }, A::Unit { U::minutes } },
            0, U::minutes, "1.5x" },
        { "decimal text", { A::Value { "1.5" }, A::Unit { U::minutes } }, 90, U::minutes, "1.5" },
    };
    for (const auto& c : cases) {
        // A fresh state per case, so no case inherits another's unit or text; the default unit is
        // hours.
        AutomaticRemovalState state;
        for (const auto& action : c.actions)
            automaticRemovalReducer(state, action);
        EXPECT_EQ(state.timeInterval, c.timeInterval) << c.name;
        EXPECT_EQ(state.unit, c.unit) << c.name;
        EXPECT_EQ(state.value, c.value) << c.name;
    }

    AutomaticRemovalState state;
    automaticRemovalReducer(state, A::IsEnabled { true });
    // The date is kept as the exact moment given, 03:15 UTC, not moved to another time of day.
    automaticRemovalReducer(state, A::Date { utc(2024, 1, 1, 3, 15) });
    EXPECT_TRUE(state.isEnabled);
    EXPECT_EQ(state.date, utc(2024, 1, 1, 3, 15));
}

#include "NotificationFixture.hpp"

#include "notifications/DayNotification.hpp"
#include "notifications/NotificationsSlice.hpp"
#include "notifications/ReminderDateResolver.hpp"
#include "notifications/SnoozedOccurrence.hpp"
#include "platform/foundation/DateComponentsFormatter.hpp"
#include "support/ScopedTimeZone.hpp"
#include "support/WallClock.hpp"

#include <gmock/gmock.h>

#include <map>

// Tasks due on a day alone (all-day tasks, `DUE;VALUE=DATE`) as phones write them, through the
// notification service and the real centre on a manual wall clock, in a zone with daylight
// saving time: notified once on their day, at 09:00 or at a start later that day, never at
// midnight, and not again after a restart that day.

namespace tidemark {
namespace {

using test::NotificationFixture;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

DateComponents day(int year, int month, int dayOfMonth)
{
    DateComponents c;
    c.calendar = CalendarIdentifier::gregorian;
    c.year = year;
    c.month = month;
    c.day = dayOfMonth;
    return c;
}

class DayNotificationTest : public NotificationFixture {
protected:
    // Set before anything reads the zone.
    test::ScopedTimeZone m_zone { "Europe/Berlin" };
    Calendar m_berlin { "Europe/Berlin" };
    std::shared_ptr<const DateComponentsFormatter> m_formatter
        = NotificationsState().defaultTitleFormatter;

    Date local(int year, int month, int dayOfMonth, int hour, int minute = 0, int second = 0) const
    {
        return test::wallClock(m_berlin, year, month, dayOfMonth, hour, minute, second);
    }

    // As tasks.org writes one through DAVx5: a due date alone; the start is read from when the
    // task was made (here a week before, at 06:00 UTC).
    AnyReminder tasksOrg(std::string id, DateComponents due, std::string title) const
    {
        AnyReminder r { std::move(id), std::nullopt, due, std::move(title), "list", std::nullopt };
        const auto made = test::wallClock(Calendar("UTC"), *due.year, *due.month, *due.day, 6, 0);
        setStartDate(r, dateByAdding(made, -7 * 86400));
        return r;
    }
    // As iOS writes an all-day reminder: a start and a due on the same date.
    AnyReminder ios(std::string id, DateComponents due, std::string title) const
    {
        return AnyReminder { std::move(id), due, due, std::move(title), "list", std::nullopt };
    }

    NotificationSyncReport sync(std::set<AnyReminder> reminders)
    {
        std::optional<NotificationSyncReport> report;
        m_service->syncNotifications(
            std::move(reminders), m_formatter, [&](NotificationSyncReport r) { report = r; });
        EXPECT_TRUE(pumpUntil([&] { return report.has_value(); }));
        return report.value_or(NotificationSyncReport {});
    }

    // The pending requests, each with when it falls due.
    std::map<std::string, Date> pendingDue()
    {
        std::map<std::string, Date> due;
        m_center->getPendingNotificationRequestsWithDueDates(
            [&](std::vector<std::pair<UNNotificationRequest, Date>> requests) {
                for (const auto& [request, date] : requests)
                    due.emplace(request.identifier, date);
            });
        return due;
    }

    // The bodies of every notification the server was asked to show, in order.
    std::vector<std::string> shown() const
    {
        std::vector<std::string> bodies;
        for (const auto& call : m_server->notifyCalls())
            bodies.push_back(call.body.toStdString());
        return bodies;
    }

    // Lets whatever is due show, and waits until `count` notifications were asked for.
    void waitUntilShown(std::size_t count)
    {
        EXPECT_TRUE(pumpUntil([&] { return m_server->notifyCalls().size() >= count; }))
            << testing::PrintToString(shown());
    }

    // The program quits and starts again at `at`: a new centre over the same state folder.
    void restartAt(Date at)
    {
        m_service.reset();
        m_center.reset();
        m_clock->setNow(at);
        makeService(false);
    }
};

std::string dayRequest(const char* date, const char* id)
{
    return std::string("occurrence:") + date + ":" + id;
}

// Started at different hours on a day and on the next, with four all-day tasks: today's as
// tasks.org and as iOS write them, tomorrow's and yesterday's. Whatever is past 09:00 on its
// day shows at once; what is still to come waits for 09:00 of its day; a day that is over
// shows nothing; and a restart later the same day shows nothing again.
TEST_F(DayNotificationTest, StartsInTheMorningAfternoonEveningAndTheDayAfter)
{
    const std::set<AnyReminder> tasks {
        tasksOrg("bins", day(2026, 12, 14), "Put the bins out"),
        ios("plants", day(2026, 12, 14), "Water the plants"),
        tasksOrg("rent", day(2026, 12, 15), "Pay the rent"),
        ios("books", day(2026, 12, 13), "Return the books"),
    };
    const Date nineToday = local(2026, 12, 14, 9, 0);
    const Date nineTomorrow = local(2026, 12, 15, 9, 0);
    struct Case {
        const char* name;
        Date start;
        std::vector<std::string> shownAtStart;
        std::map<std::string, Date> pending;
    };
    const Case cases[] = {
        { "07:00 on the day", local(2026, 12, 14, 7, 0), {},
            { { dayRequest("2026-12-14", "bins"), nineToday },
                { dayRequest("2026-12-14", "plants"), nineToday },
                { dayRequest("2026-12-15", "rent"), nineTomorrow } } },
        { "13:00 on the day", local(2026, 12, 14, 13, 0),
            { "Put the bins out", "Water the plants" },
            { { dayRequest("2026-12-15", "rent"), nineTomorrow } } },
        { "21:00 on the day", local(2026, 12, 14, 21, 0),
            { "Put the bins out", "Water the plants" },
            { { dayRequest("2026-12-15", "rent"), nineTomorrow } } },
        { "23:00 on the day", local(2026, 12, 14, 23, 0),
            { "Put the bins out", "Water the plants" },
            { { dayRequest("2026-12-15", "rent"), nineTomorrow } } },
        { "08:00 the day after", local(2026, 12, 15, 8, 0), {},
            { { dayRequest("2026-12-15", "rent"), nineTomorrow } } },
        { "13:00 the day after", local(2026, 12, 15, 13, 0), { "Pay the rent" }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        m_stateDirectory = folder.path();
        startServer();
        m_clock->setNow(c.start);
        makeService();
        const auto report = sync(tasks);
        EXPECT_EQ(report.scheduled, c.shownAtStart.size() + c.pending.size());
        waitUntilShown(c.shownAtStart.size());
        EXPECT_THAT(shown(), testing::UnorderedElementsAreArray(c.shownAtStart));
        EXPECT_EQ(pendingDue(), c.pending);

        // Half an hour later the program starts again: nothing is shown twice.
        restartAt(dateByAdding(c.start, 1800));
        const auto again = sync(tasks);
        EXPECT_EQ(again.notifiedBefore, c.shownAtStart.size());
        EXPECT_EQ(again.scheduled, c.pending.size());
        pump();
        EXPECT_THAT(shown(), testing::UnorderedElementsAreArray(c.shownAtStart));
        EXPECT_EQ(pendingDue(), c.pending);

        m_service.reset();
        m_center.reset();
        m_server.reset();
    }
}

// Running through the night into the tasks' day: nothing at midnight, both at 09:00; a restart
// after them, or a sync of the same tasks, shows them no more; tomorrow's comes at its own 09:00.
TEST_F(DayNotificationTest, ARunIntoTheDayShowsThemAtNineNotAtMidnightAndOnce)
{
    startServer();
    m_clock->setNow(local(2026, 12, 13, 22, 0));
    makeService();
    const std::set<AnyReminder> tasks {
        tasksOrg("bins", day(2026, 12, 14), "Put the bins out"),
        ios("plants", day(2026, 12, 14), "Water the plants"),
        tasksOrg("rent", day(2026, 12, 15), "Pay the rent"),
    };
    sync(tasks);
    advance(timeIntervalBetween(now(), local(2026, 12, 14, 0, 0)));
    advance(timeIntervalBetween(now(), local(2026, 12, 14, 8, 59, 59)));
    pump();
    EXPECT_THAT(shown(), IsEmpty()) << "nothing at midnight, nor before 09:00";
    advance(1);
    waitUntilShown(2);
    EXPECT_THAT(shown(), UnorderedElementsAre("Put the bins out", "Water the plants"));

    EXPECT_EQ(sync(tasks).notifiedBefore, 2u);
    restartAt(local(2026, 12, 14, 18, 0));
    EXPECT_EQ(sync(tasks).notifiedBefore, 2u);
    EXPECT_THAT(pendingDue(),
        ElementsAre(std::pair { dayRequest("2026-12-15", "rent"), local(2026, 12, 15, 9, 0) }));
    advance(timeIntervalBetween(now(), local(2026, 12, 15, 9, 0)));
    waitUntilShown(3);
    EXPECT_EQ(shown().size(), 3u);
    EXPECT_EQ(shown().back(), "Pay the rent");
}

// A task written today after 09:00 (synced in from a phone) shows at once, and once: the syncs
// that follow its file's changes show it no more.
TEST_F(DayNotificationTest, ATaskForTodayMadeAfterNineShowsAtOnceAndOnce)
{
    startServer();
    m_clock->setNow(local(2026, 12, 14, 8, 0));
    makeService();
    sync({});
    advance(6 * 3600);
    const auto bins = tasksOrg("bins", day(2026, 12, 14), "Put the bins out");
    EXPECT_EQ(sync({ bins }).scheduled, 1u);
    waitUntilShown(1);
    EXPECT_THAT(shown(), ElementsAre("Put the bins out"));
    advance(300);
    auto renamed = bins;
    renamed.title = "Put the bins out tonight";
    EXPECT_EQ(sync({ renamed }).notifiedBefore, 1u);
    pump();
    EXPECT_EQ(shown().size(), 1u);
}

// A snooze puts the day's notification off like any other, after a restart too; a sync leaves
// it pending and makes nothing of its own, and once it has rung nothing more comes that day.
TEST_F(DayNotificationTest, ASnoozeOfTheDaysNotificationOutlastsARestart)
{
    startServer();
    m_clock->setNow(local(2026, 12, 14, 9, 0));
    makeService();
    const auto bins = tasksOrg("bins", day(2026, 12, 14), "Put the bins out");
    sync({ bins });
    waitUntilShown(1);
    const std::string identifier = *snoozedOccurrenceIdentifier(bins);
    // As the notifications middleware answers "Snooze 1 Hour".
    m_service->addNotification(
        identifier, "Put the bins out", 3601, UNNotificationSound::defaultSound());
    pump();

    restartAt(local(2026, 12, 14, 9, 30));
    EXPECT_EQ(sync({ bins }).notifiedBefore, 1u);
    EXPECT_THAT(pendingDue(), ElementsAre(std::pair { identifier, local(2026, 12, 14, 10, 0, 1) }));
    advance(timeIntervalBetween(now(), local(2026, 12, 14, 10, 0, 1)));
    waitUntilShown(2);
    EXPECT_THAT(shown(), ElementsAre("Put the bins out", "Put the bins out"));
    EXPECT_EQ(sync({ bins }).notifiedBefore, 1u);
    EXPECT_THAT(pendingDue(), IsEmpty());
}

// The days the clocks change in Berlin: 09:00 is 09:00 on the wall clock, the day of 25 hours
// lasts until its own midnight, and the record of what was shown holds across both.
TEST_F(DayNotificationTest, DaysTheClocksChangeKeepNineOClockAndTheirOwnMidnight)
{
    startServer();
    m_clock->setNow(local(2026, 3, 29, 1, 30)); // before the clocks go forward at 02:00
    makeService();
    const auto spring = ios("spring", day(2026, 3, 29), "Change the smoke alarm battery");
    const auto autumn = tasksOrg("autumn", day(2026, 10, 25), "Check the heating");
    sync({ spring });
    EXPECT_EQ(pendingDue().at(*snoozedOccurrenceIdentifier(spring)),
        dateFromTimeIntervalSince1970(1'774'767'600)) // 2026-03-29 07:00 UTC, 09:00 CEST
        << "09:00 on the wall clock, summer time";
    advance(timeIntervalBetween(now(), local(2026, 3, 29, 9, 0)));
    waitUntilShown(1);
    restartAt(local(2026, 3, 29, 23, 30));
    EXPECT_EQ(sync({ spring }).notifiedBefore, 1u);

    // 23:30 on the day the clocks go back, a task written that day: the day is an hour
    // longer, and not over yet.
    restartAt(local(2026, 10, 25, 23, 30));
    EXPECT_EQ(sync({ spring, autumn }).scheduled, 1u);
    waitUntilShown(2);
    EXPECT_EQ(shown().back(), "Check the heating");
    restartAt(local(2026, 10, 25, 23, 45));
    EXPECT_EQ(sync({ spring, autumn }).notifiedBefore, 1u);
    pump();
    EXPECT_EQ(shown().size(), 2u);
}

// In a zone whose day begins on the UTC day before (Auckland, UTC+13 in December): the day is
// the task's date on the local clock, and 09:00 is local.
TEST_F(DayNotificationTest, TheDayIsTheLocalOneInAZoneAheadOfUtc)
{
    m_zone.set("Pacific/Auckland");
    const Calendar auckland("Pacific/Auckland");
    startServer();
    m_clock->setNow(test::wallClock(auckland, 2026, 12, 14, 7, 0)); // 2026-12-13 18:00 UTC
    makeService();
    const auto bins = tasksOrg("bins", day(2026, 12, 14), "Put the bins out");
    sync({ bins });
    EXPECT_THAT(pendingDue(),
        ElementsAre(std::pair { dayRequest("2026-12-14", "bins"),
            dateFromTimeIntervalSince1970(1'797'192'000) })); // 2026-12-13 20:00 UTC
    restartAt(test::wallClock(auckland, 2026, 12, 14, 23, 0));
    sync({ bins });
    waitUntilShown(1);
    restartAt(test::wallClock(auckland, 2026, 12, 14, 23, 30));
    EXPECT_EQ(sync({ bins }).notifiedBefore, 1u);
}

// A series standing at an all-day occurrence is notified on that day, and once it has gone on
// (the occurrence completed) on the day of the next one; the request of the occurrence left
// goes with it.
TEST_F(DayNotificationTest, ASeriesIsNotifiedOnTheDayOfTheOccurrenceItStandsAt)
{
    startServer();
    m_clock->setNow(local(2026, 12, 14, 7, 0));
    makeService();
    auto weekly = ios("recycling", day(2026, 12, 14), "Take the recycling out");
    weekly.repetition = ReminderRepetition::series;
    sync({ weekly });
    EXPECT_THAT(pendingDue(),
        ElementsAre(
            std::pair { dayRequest("2026-12-14", "recycling"), local(2026, 12, 14, 9, 0) }));

    auto next = weekly;
    next.startDateComponents = next.dueDateComponents = day(2026, 12, 21);
    EXPECT_EQ(sync({ next }).removed, 1u);
    EXPECT_THAT(pendingDue(),
        ElementsAre(
            std::pair { dayRequest("2026-12-21", "recycling"), local(2026, 12, 21, 9, 0) }));
}

// An earlier version queued an all-day task's notification under its own id for the day's first
// moment: the sync withdraws it, and a timed task due at midnight keeps its midnight.
TEST_F(DayNotificationTest, ARequestForTheDaysFirstMomentIsWithdrawnAndATimedMidnightStays)
{
    m_clock->setNow(local(2026, 12, 13, 20, 0));
    makeService();
    const auto bins = tasksOrg("bins", day(2026, 12, 14), "Put the bins out");
    m_service->addNotification(
        "bins", "Put the bins out", 4 * 3600, UNNotificationSound::defaultSound());
    AnyReminder timed { "timed", std::nullopt, std::nullopt, "Midnight call", "list",
        std::nullopt };
    setDueDate(timed, local(2026, 12, 14, 0, 0));
    ASSERT_TRUE(timed.dueDateComponents->hour.has_value());
    pump();

    sync({ bins, timed });
    EXPECT_EQ(pendingDue(),
        (std::map<std::string, Date> {
            { dayRequest("2026-12-14", "bins"), local(2026, 12, 14, 9, 0) },
            { "timed", local(2026, 12, 14, 0, 0) } }));
}

// The notification of an all-day task says its title, or for an untitled one nothing: a span
// to the day's first moment would say an hour the task never had.
TEST_F(DayNotificationTest, TheNotificationSaysTheTitleAndNoTime)
{
    startServer();
    m_clock->setNow(local(2026, 12, 14, 12, 0));
    makeService();
    sync({ tasksOrg("titled", day(2026, 12, 14), "Put the bins out"),
        tasksOrg("untitled", day(2026, 12, 14), ""), ios("untitled-ios", day(2026, 12, 14), "") });
    waitUntilShown(3);
    EXPECT_THAT(shown(), UnorderedElementsAre("Put the bins out", "", ""));
    for (const auto& call : m_server->notifyCalls())
        EXPECT_EQ(call.summary, "Reminder");
    EXPECT_EQ(notificationBody(tasksOrg("untitled", day(2026, 12, 14), ""), m_formatter.get()), "");
}

TEST_F(DayNotificationTest, TimesAreNineAndTheNextMidnightOnTheLocalClock)
{
    ReminderDateResolver dates;
    struct Case {
        const char* name;
        DateComponents due;
        std::optional<DayNotificationTimes> expected;
    };
    DateComponents timed = day(2026, 12, 14);
    timed.hour = 0;
    timed.minute = 0;
    timed.second = 0;
    const Case cases[] = {
        { "a winter day", day(2026, 12, 14),
            DayNotificationTimes { local(2026, 12, 14, 9, 0), local(2026, 12, 15, 0, 0) } },
        { "the last of a month", day(2026, 1, 31),
            DayNotificationTimes { local(2026, 1, 31, 9, 0), local(2026, 2, 1, 0, 0) } },
        { "New Year's Eve", day(2026, 12, 31),
            DayNotificationTimes { local(2026, 12, 31, 9, 0), local(2027, 1, 1, 0, 0) } },
        { "a day of 23 hours", day(2026, 3, 29),
            DayNotificationTimes { local(2026, 3, 29, 9, 0), local(2026, 3, 30, 0, 0) } },
        { "a day of 25 hours", day(2026, 10, 25),
            DayNotificationTimes { local(2026, 10, 25, 9, 0), local(2026, 10, 26, 0, 0) } },
        { "a time of day at midnight", timed, std::nullopt },
        { "a day past the month's end, carried over as the calendar reads it", day(2026, 2, 31),
            DayNotificationTimes { local(2026, 3, 3, 9, 0), local(2026, 3, 4, 0, 0) } },
        { "a month out of range", day(2026, 13, 1), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dayNotificationTimes(c.due, dates), c.expected);
    }
    EXPECT_EQ(timeIntervalBetween(local(2026, 3, 29, 0, 0), local(2026, 3, 30, 0, 0)), 23 * 3600);
    EXPECT_EQ(timeIntervalBetween(local(2026, 10, 25, 0, 0), local(2026, 10, 26, 0, 0)), 25 * 3600);
}

} // namespace
} // namespace tidemark

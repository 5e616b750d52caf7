#include "VdirFixture.hpp"

#include "platform/eventstore/ComponentsDate.hpp"
#include "platform/eventstore/IcsTodo.hpp"
#include "platform/eventstore/SeriesStanding.hpp"
#include "support/ScopedTimeZone.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace tidemark::test {
namespace {

// Repeating tasks as phones and other clients write them, completed one occurrence at a time.

// A daily task as tasks.org writes it through DAVx5: start and due in the phone's zone, an
// alarm relative to the due time.
std::string tasksOrgDaily(
    const std::string& day, const std::string& rule = "FREQ=DAILY", const std::string& extra = "")
{
    return crlf({ "BEGIN:VCALENDAR", "VERSION:2.0",
               "PRODID:+//IDN bitfire.at//ical4android (org.tasks)" })
        + berlinZone
        + crlf({ "BEGIN:VTODO", "DTSTAMP:20270301T070000Z", "UID:4711-pills",
            "CREATED:20270301T070000Z", "LAST-MODIFIED:20270301T070000Z", "SUMMARY:Take the pills",
            "DESCRIPTION:Two with water", "PRIORITY:9", "STATUS:NEEDS-ACTION",
            "DTSTART;TZID=Europe/Berlin:" + day + "T080000",
            "DUE;TZID=Europe/Berlin:" + day + "T080000", "RRULE:" + rule })
        + extra
        + crlf({ "BEGIN:VALARM", "TRIGGER;RELATED=END:PT0S", "ACTION:DISPLAY",
            "DESCRIPTION:Take the pills", "END:VALARM", "END:VTODO", "END:VCALENDAR" });
}

// A weekly all-day task as iOS writes it: dates alone, no zone.
std::string iosWeekly()
{
    return crlf({ "BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Apple Inc.//iOS 17.4//EN",
        "CALSCALE:GREGORIAN", "BEGIN:VTODO", "CREATED:20270101T090000Z", "DTSTAMP:20270101T090000Z",
        "DTSTART;VALUE=DATE:20270104", "DUE;VALUE=DATE:20270104", "LAST-MODIFIED:20270101T090000Z",
        "RRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=MO", "SEQUENCE:0", "STATUS:NEEDS-ACTION",
        "SUMMARY:Put the bins out", "UID:F1A2B3C4-0000-4000-8000-000000000001",
        "X-APPLE-SORT-ORDER:712345678", "END:VTODO", "END:VCALENDAR" });
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A weekly task as iOS writes it with an alarm at a fixed time, 15 minutes before the due
// time, and one an hour before; between them an alarm some other program wrote, which
// carries a property of its own.
std::string iosWithAlarms(const std::string& rule = "RRULE:FREQ=WEEKLY;BYDAY=FR")
{
    return crlf({ "BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Apple Inc.//iOS 18.1//EN",
               "CALSCALE:GREGORIAN", "BEGIN:VTODO", "CREATED:20261201T090000Z",
               "DTSTAMP:20261201T090000Z", "DTSTART:20261211T090000Z", "DUE:20261211T090000Z",
               "LAST-MODIFIED:20261201T090000Z" })
        + (rule.empty() ? std::string() : rule + "\r\n")
        + crlf({ "SEQUENCE:0", "STATUS:NEEDS-ACTION", "SUMMARY:Team call",
            "UID:7C1A0000-0000-4000-8000-0000000000AA", "BEGIN:VALARM",
            "UID:7C1A0000-0000-4000-8000-0000000000A1",
            "X-WR-ALARMUID:7C1A0000-0000-4000-8000-0000000000A1", "ACTION:DISPLAY",
            "DESCRIPTION:Reminder", "TRIGGER;VALUE=DATE-TIME:20261211T084500Z", "END:VALARM",
            "BEGIN:VALARM", "ACTION:AUDIO", "TRIGGER:-PT1H", "X-APPLE-DEFAULT-ALARM:TRUE",
            "END:VALARM", "BEGIN:VALARM", "ACTION:DISPLAY", "DESCRIPTION:Reminder",
            "TRIGGER;VALUE=DATE-TIME:20261211T080000Z", "X-OTHER-CLIENT:1", "END:VALARM",
            "END:VTODO", "END:VCALENDAR" });
}

// The content lines of a text (its lines end in CR LF and are not folded here).
std::vector<std::string> contentLinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find("\r\n", start);
        end = end == std::string::npos ? text.size() : end;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The alarms of a file, each as its lines.
std::vector<std::string> alarmsOf(const std::string& file)
{
    std::vector<std::string> alarms;
    for (std::size_t at = file.find("BEGIN:VALARM"); at != std::string::npos;
         at = file.find("BEGIN:VALARM", at + 1))
        alarms.push_back(file.substr(at, file.find("END:VALARM", at) - at));
    return alarms;
}

std::string outlookWeekly();

Date at(int year, int month, int day, int hour, int minute, const char* zone)
{
    return *eventstore::dateFromComponents(components(year, month, day, hour, minute, zone));
}

// The task's part of a file (its zones hold RRULE and DTSTART lines of their own).
std::string taskOf(const std::string& text)
{
    return text.substr(text.find("BEGIN:VTODO"));
}

std::string lineOf(const std::string& file, const std::string& name)
{
    const std::string text = taskOf(file);
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find("\r\n", start);
        const std::string line = text.substr(start, end - start);
        if (line.rfind(name, 0) == 0 && (line[name.size()] == ':' || line[name.size()] == ';'))
            return line;
        start = end + 2;
    }
    return {};
}

const Date now = at(2027, 6, 1, 12, 0, "UTC");

struct Step {
    const char* name;
    std::string file;
    std::string uid;
    Date completion;
    // What the series holds afterwards: its start, due and rule lines ("" where it has
    // none, or where the series ended with this occurrence).
    std::string start;
    std::string due;
    std::string rule;
    std::optional<Date> nextDue; // none: the series ended
};

TEST(SeriesTest, anOccurrenceDoneGoesOnToTheNextOne)
{
    const std::vector<Step> steps {
        { "daily in Berlin into summer time", tasksOrgDaily("20270327"), "4711-pills",
            at(2027, 3, 27, 9, 0, "Europe/Berlin"), "DTSTART;TZID=Europe/Berlin:20270328T080000",
            "DUE;TZID=Europe/Berlin:20270328T080000", "RRULE:FREQ=DAILY",
            at(2027, 3, 28, 6, 0, "UTC") },
        { "daily in Berlin into winter time", tasksOrgDaily("20271030"), "4711-pills",
            at(2027, 10, 30, 9, 0, "Europe/Berlin"), "DTSTART;TZID=Europe/Berlin:20271031T080000",
            "DUE;TZID=Europe/Berlin:20271031T080000", "RRULE:FREQ=DAILY",
            at(2027, 10, 31, 7, 0, "UTC") },
        { "weekly all-day", iosWeekly(), "F1A2B3C4-0000-4000-8000-000000000001",
            at(2027, 1, 4, 10, 0, "UTC"), "DTSTART;VALUE=DATE:20270111", "DUE;VALUE=DATE:20270111",
            "RRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=MO", std::nullopt },
        { "COUNT counts the occurrence done", tasksOrgDaily("20270301", "FREQ=DAILY;COUNT=3"),
            "4711-pills", at(2027, 3, 1, 9, 0, "UTC"), "DTSTART;TZID=Europe/Berlin:20270302T080000",
            "DUE;TZID=Europe/Berlin:20270302T080000", "RRULE:FREQ=DAILY;COUNT=2",
            at(2027, 3, 2, 7, 0, "UTC") },
        { "the last of COUNT ends it", tasksOrgDaily("20270301", "FREQ=DAILY;COUNT=1"),
            "4711-pills", at(2027, 3, 1, 9, 0, "UTC"), "", "", "", std::nullopt },
        { "UNTIL ends it", tasksOrgDaily("20270301", "FREQ=DAILY;UNTIL=20270301T235959Z"),
            "4711-pills", at(2027, 3, 1, 9, 0, "UTC"), "", "", "", std::nullopt },
        { "UNTIL lets the last one come",
            tasksOrgDaily("20270301", "FREQ=DAILY;UNTIL=20270302T070000Z"), "4711-pills",
            at(2027, 3, 1, 9, 0, "UTC"), "DTSTART;TZID=Europe/Berlin:20270302T080000",
            "DUE;TZID=Europe/Berlin:20270302T080000", "RRULE:FREQ=DAILY;UNTIL=20270302T070000Z",
            at(2027, 3, 2, 7, 0, "UTC") },
        { "EXDATE is passed over",
            tasksOrgDaily("20270301", "FREQ=DAILY",
                "EXDATE;TZID=Europe/Berlin:20270302T080000,20270303T080000\r\n"),
            "4711-pills", at(2027, 3, 1, 9, 0, "UTC"), "DTSTART;TZID=Europe/Berlin:20270304T080000",
            "DUE;TZID=Europe/Berlin:20270304T080000", "RRULE:FREQ=DAILY",
            at(2027, 3, 4, 7, 0, "UTC") },
        // Start in the phone's zone, due in UTC two hours later: across the clock change the
        // due keeps its distance from the start.
        { "start in Berlin, due in UTC",
            replaced(tasksOrgDaily("20270327"), "DUE;TZID=Europe/Berlin:20270327T080000",
                "DUE:20270327T090000Z"),
            "4711-pills", at(2027, 3, 27, 9, 0, "Europe/Berlin"),
            "DTSTART;TZID=Europe/Berlin:20270328T080000", "DUE:20270328T080000Z",
            "RRULE:FREQ=DAILY", at(2027, 3, 28, 8, 0, "UTC") },
        // Five days overdue: one occurrence is done, the series goes on at the first one not
        // yet past, and COUNT still ends it where it would have.
        { "several overdue", tasksOrgDaily("20270301", "FREQ=DAILY;COUNT=10"), "4711-pills",
            at(2027, 3, 6, 9, 0, "UTC"), "DTSTART;TZID=Europe/Berlin:20270307T080000",
            "DUE;TZID=Europe/Berlin:20270307T080000", "RRULE:FREQ=DAILY;COUNT=4",
            at(2027, 3, 7, 7, 0, "UTC") },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const auto done
            = ics::completeOccurrence(step.file, step.uid, false, step.completion, "DONE-1", now);
        ASSERT_TRUE(done);
        const ics::File series = ics::parse(done->series);
        ASSERT_EQ(series.todos.size(), 1u);
        const ics::Todo& task = series.todos.front();
        EXPECT_EQ(task.uid, step.uid);
        if (step.start.empty()) {
            // The last occurrence done completes the task; nothing else is written.
            EXPECT_TRUE(task.completed);
            EXPECT_FALSE(done->done);
            continue;
        }
        EXPECT_FALSE(task.completed);
        EXPECT_EQ(task.repetition, TaskRepetition::series);
        EXPECT_EQ(lineOf(done->series, "DTSTART"), step.start);
        EXPECT_EQ(lineOf(done->series, "DUE"), step.due);
        EXPECT_EQ(lineOf(done->series, "RRULE"), step.rule);
        if (step.nextDue)
            EXPECT_EQ(eventstore::dateFromComponents(*task.due), *step.nextDue);
        // No alarm is added to a series; its own relative one stays.
        EXPECT_TRUE(task.alarms.empty());
        EXPECT_EQ(done->series.find("TRIGGER;VALUE=DATE-TIME"), std::string::npos);

        // The occurrence done is a task of its own, as the series stood, without its rule.
        ASSERT_TRUE(done->done);
        const ics::File kept = ics::parse(*done->done);
        ASSERT_EQ(kept.todos.size(), 1u);
        const ics::Todo& occurrence = kept.todos.front();
        const ics::Todo before = ics::parse(step.file).todos.front();
        EXPECT_EQ(occurrence.uid, "DONE-1");
        EXPECT_TRUE(occurrence.completed);
        EXPECT_EQ(occurrence.completionDate, step.completion);
        EXPECT_EQ(occurrence.repetition, TaskRepetition::none);
        EXPECT_EQ(occurrence.title, before.title);
        EXPECT_EQ(occurrence.start, before.start);
        EXPECT_EQ(occurrence.due, before.due);
        EXPECT_EQ(lineOf(*done->done, "DESCRIPTION"), lineOf(step.file, "DESCRIPTION"));
        for (const char* gone : { "RRULE", "EXDATE", "BEGIN:VALARM" })
            EXPECT_EQ(taskOf(*done->done).find(gone), std::string::npos) << gone;
    }
}

// An all-day series stands on a day until that day ends, in the local zone: completing an
// earlier occurrence that is overdue goes on to today's occurrence, not past it. As tasks.org
// writes one through DAVx5 (a due date alone) and as iOS does (a start and a due date).
TEST(SeriesTest, anAllDayOccurrenceOfTodayIsNotPassedUntilTheDayEnds)
{
    const test::ScopedTimeZone zone("Europe/Berlin");
    auto android = [](const std::string& day, const std::string& rule) {
        return crlf({ "BEGIN:VCALENDAR", "VERSION:2.0",
            "PRODID:+//IDN bitfire.at//ical4android (org.tasks)", "BEGIN:VTODO",
            "DTSTAMP:20261201T090000Z", "UID:plants", "CREATED:20261201T090000Z",
            "LAST-MODIFIED:20261201T090000Z", "SUMMARY:Water the plants", "STATUS:NEEDS-ACTION",
            "DUE;VALUE=DATE:" + day, "RRULE:" + rule, "END:VTODO", "END:VCALENDAR" });
    };
    const std::string ios
        = crlf({ "BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Apple Inc.//iOS 17.4//EN",
            "CALSCALE:GREGORIAN", "BEGIN:VTODO", "CREATED:20261130T090000Z",
            "DTSTAMP:20261130T090000Z", "DTSTART;VALUE=DATE:20261207", "DUE;VALUE=DATE:20261207",
            "RRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=MO", "SEQUENCE:0", "STATUS:NEEDS-ACTION",
            "SUMMARY:Put the bins out", "UID:bins", "END:VTODO", "END:VCALENDAR" });
    struct Case {
        const char* name;
        std::string file;
        std::string uid;
        Date completion;
        std::string due; // the series' due afterwards
    };
    // Monday 7 December is overdue; Monday the 14th is today.
    const Case cases[] = {
        { "iOS weekly, Monday 16:54", ios, "bins", at(2026, 12, 14, 16, 54, "Europe/Berlin"),
            "DUE;VALUE=DATE:20261214" },
        { "iOS weekly, Monday 17:07", ios, "bins", at(2026, 12, 14, 17, 7, "Europe/Berlin"),
            "DUE;VALUE=DATE:20261214" },
        { "iOS weekly, Tuesday 08:00", ios, "bins", at(2026, 12, 15, 8, 0, "Europe/Berlin"),
            "DUE;VALUE=DATE:20261221" },
        { "tasks.org weekly, Monday 16:54", android("20261207", "FREQ=WEEKLY"), "plants",
            at(2026, 12, 14, 16, 54, "Europe/Berlin"), "DUE;VALUE=DATE:20261214" },
        { "tasks.org daily, the next morning", android("20261214", "FREQ=DAILY"), "plants",
            at(2026, 12, 15, 8, 0, "Europe/Berlin"), "DUE;VALUE=DATE:20261215" },
        { "tasks.org daily, late at night", android("20261214", "FREQ=DAILY"), "plants",
            at(2026, 12, 15, 23, 59, "Europe/Berlin"), "DUE;VALUE=DATE:20261215" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto done = ics::completeOccurrence(c.file, c.uid, false, c.completion, "DONE", now);
        ASSERT_TRUE(done);
        EXPECT_EQ(lineOf(done->series, "DUE"), c.due);
        if (c.uid == "bins")
            EXPECT_EQ(lineOf(done->series, "DTSTART"), "DTSTART;VALUE=DATE:" + c.due.substr(15));
    }
}

// Another device moved the occurrence a series stands at (a VTODO with its RECURRENCE-ID in
// the same file): the task shows that occurrence at its own time, so it is listed and notified
// then. The series is still not completed here, and its dates are not written over with the
// occurrence's; a title still is.
TEST(SeriesTest, aChangedOccurrenceTheSeriesStandsAtIsShownAtItsOwnTime)
{
    const std::string master = crlf({ "BEGIN:VCALENDAR", "VERSION:2.0",
                                   "PRODID:+//IDN bitfire.at//ical4android (org.tasks)" })
        + berlinZone
        + crlf({ "BEGIN:VTODO", "DTSTAMP:20261201T070000Z", "UID:call", "SUMMARY:Team call",
            "STATUS:NEEDS-ACTION", "DTSTART;TZID=Europe/Berlin:20261213T090000",
            "DUE;TZID=Europe/Berlin:20261213T093000", "RRULE:FREQ=WEEKLY", "BEGIN:VALARM",
            "ACTION:DISPLAY", "DESCRIPTION:Reminder", "TRIGGER;VALUE=DATE-TIME:20261213T081500Z",
            "END:VALARM", "END:VTODO" });
    auto changed = [](const std::string& recurrence, const std::string& extra) {
        return crlf({ "BEGIN:VTODO", "DTSTAMP:20261210T070000Z", "UID:call",
            "RECURRENCE-ID;TZID=Europe/Berlin:" + recurrence, "SUMMARY:Team call",
            "DTSTART;TZID=Europe/Berlin:20261213T150000",
            "DUE;TZID=Europe/Berlin:20261213T153000" + extra, "END:VTODO" });
    };
    struct Case {
        const char* name;
        std::string file;
        Date due;
    };
    const Case cases[] = {
        { "the occurrence it stands at, moved to 15:00",
            master + changed("20261213T090000", "") + "END:VCALENDAR\r\n",
            at(2026, 12, 13, 15, 30, "Europe/Berlin") },
        { "a later occurrence moved", master + changed("20261220T090000", "") + "END:VCALENDAR\r\n",
            at(2026, 12, 13, 9, 30, "Europe/Berlin") },
        { "the occurrence it stands at, completed elsewhere",
            master + changed("20261213T090000", "\r\nSTATUS:COMPLETED") + "END:VCALENDAR\r\n",
            at(2026, 12, 13, 9, 30, "Europe/Berlin") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ics::File read = ics::parse(c.file);
        ASSERT_EQ(read.todos.size(), 1u);
        const ics::Todo& task = read.todos.front();
        EXPECT_EQ(task.repetition, TaskRepetition::keptSeries);
        ASSERT_TRUE(task.due);
        EXPECT_EQ(eventstore::dateFromComponents(*task.due), c.due);
        ASSERT_TRUE(task.start);
        EXPECT_EQ(eventstore::dateFromComponents(*task.start), dateByAdding(c.due, -1800));
        try {
            ics::completeOccurrence(c.file, "call", false, c.due, "DONE", now);
            ADD_FAILURE() << "completed";
        } catch (const ics::WriteError& error) {
            EXPECT_EQ(error.series(), ics::WriteError::Series::changedElsewhere) << error.what();
        }
    }

    const std::string& moved = cases[0].file;
    ics::TodoChanges title;
    title.uid = "call";
    title.title = std::optional<std::string>("Team call (video)");
    title.now = now;
    const auto retitled = ics::write(moved, title);
    ASSERT_TRUE(retitled);
    EXPECT_EQ(ics::parse(*retitled).todos.front().due, ics::parse(moved).todos.front().due);
    EXPECT_EQ(lineOf(*retitled, "DUE"), "DUE;TZID=Europe/Berlin:20261213T093000")
        << "the series keeps its own due";
    EXPECT_NE(
        retitled->find("RECURRENCE-ID;TZID=Europe/Berlin:20261213T090000"), std::string::npos);
    EXPECT_NE(retitled->find("BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\n"
                             "TRIGGER;VALUE=DATE-TIME:20261213T081500Z\r\nEND:VALARM"),
        std::string::npos)
        << "the series' alarm is not moved to the occurrence's time";

    ics::TodoChanges due;
    due.uid = "call";
    due.due = std::optional<DateComponents>(components(2026, 12, 13, 16, 0, "Europe/Berlin"));
    due.now = now;
    EXPECT_THROW(ics::write(moved, due), ics::WriteError)
        << "the occurrence's time written to the series would move every occurrence";
}

TEST(SeriesTest, anOccurrenceDoneTwiceGoesOnTwice)
{
    // COUNT=3: three occurrences, the last one ends the series.
    std::string file = tasksOrgDaily("20270301", "FREQ=DAILY;COUNT=3");
    for (int day = 1; day <= 2; ++day) {
        const auto done = ics::completeOccurrence(
            file, "4711-pills", false, at(2027, 3, day, 9, 0, "UTC"), "DONE", now);
        ASSERT_TRUE(done && done->done);
        file = done->series;
    }
    EXPECT_EQ(lineOf(file, "RRULE"), "RRULE:FREQ=DAILY;COUNT=1");
    EXPECT_EQ(lineOf(file, "DUE"), "DUE;TZID=Europe/Berlin:20270303T080000");
    const auto last = ics::completeOccurrence(
        file, "4711-pills", false, at(2027, 3, 3, 9, 0, "UTC"), "DONE", now);
    ASSERT_TRUE(last);
    EXPECT_FALSE(last->done);
    EXPECT_TRUE(ics::parse(last->series).todos.front().completed);
}

// An alarm a phone or another program wrote is the person's: it stays whole (its UID and
// X-WR-ALARMUID, its text, its other properties, as many alarms as there are), and one at a
// fixed time moves with the occurrence, so that its lead stays. An alarm this program wrote
// at the due date follows the due date.
TEST(SeriesTest, aPersonsAlarmsStayWholeAndKeepTheirLeadAsTheSeriesGoesOn)
{
    struct Case {
        const char* name;
        std::string file;
        std::string uid;
        Date completion;
        // The alarms afterwards: the original ones with these trigger lines replaced.
        std::vector<std::pair<std::string, std::string>> triggers;
    };
    const std::string tasksOrgAlarm
        = crlf({ "BEGIN:VALARM", "TRIGGER;VALUE=DATE-TIME:20270327T064500Z", "ACTION:DISPLAY",
            "DESCRIPTION:Take the pills", "END:VALARM" });
    const std::string ownAlarm = crlf({ "BEGIN:VALARM", "ACTION:DISPLAY",
        "DESCRIPTION:Take the pills", "TRIGGER;VALUE=DATE-TIME:20270327T070000Z", "END:VALARM" });
    const std::vector<Case> cases {
        { "iOS, a week on", iosWithAlarms(), "7C1A0000-0000-4000-8000-0000000000AA",
            at(2026, 12, 11, 10, 0, "UTC"),
            { { "TRIGGER;VALUE=DATE-TIME:20261211T084500Z",
                  "TRIGGER;VALUE=DATE-TIME:20261218T084500Z" },
                { "TRIGGER;VALUE=DATE-TIME:20261211T080000Z",
                    "TRIGGER;VALUE=DATE-TIME:20261218T080000Z" } } },
        // 08:00 in Berlin is 07:00 UTC before the clock change and 06:00 after: the alarm
        // 15 minutes before moves by the 23 hours the due date moves.
        { "tasks.org across the clock change",
            tasksOrgDaily("20270327", "FREQ=DAILY", tasksOrgAlarm), "4711-pills",
            at(2027, 3, 27, 9, 0, "Europe/Berlin"),
            { { "TRIGGER;VALUE=DATE-TIME:20270327T064500Z",
                "TRIGGER;VALUE=DATE-TIME:20270328T054500Z" } } },
        { "this program's own alarm", tasksOrgDaily("20270327", "FREQ=DAILY", ownAlarm),
            "4711-pills", at(2027, 3, 27, 9, 0, "Europe/Berlin"),
            { { "TRIGGER;VALUE=DATE-TIME:20270327T070000Z",
                "TRIGGER;VALUE=DATE-TIME:20270328T060000Z" } } },
        // Some clients write the alarm's time in a zone, or floating: its wall time moves with
        // the occurrence's, across the clock change too.
        { "a trigger in the series' zone",
            tasksOrgDaily("20270327", "FREQ=DAILY",
                crlf({ "BEGIN:VALARM", "TRIGGER;VALUE=DATE-TIME;TZID=Europe/Berlin:20270327T074500",
                    "ACTION:DISPLAY", "DESCRIPTION:Take the pills", "END:VALARM" })),
            "4711-pills", at(2027, 3, 27, 9, 0, "Europe/Berlin"),
            { { "TZID=Europe/Berlin:20270327T074500", "TZID=Europe/Berlin:20270328T074500" } } },
        { "a floating trigger",
            tasksOrgDaily("20270327", "FREQ=DAILY",
                crlf({ "BEGIN:VALARM", "TRIGGER;VALUE=DATE-TIME:20270327T074500", "ACTION:DISPLAY",
                    "DESCRIPTION:Take the pills", "END:VALARM" })),
            "4711-pills", at(2027, 3, 27, 9, 0, "Europe/Berlin"),
            { { "TRIGGER;VALUE=DATE-TIME:20270327T074500",
                "TRIGGER;VALUE=DATE-TIME:20270328T074500" } } },
        { "a trigger in the file's own zone",
            replaced(outlookWeekly(), "BEGIN:VALARM\r\nTRIGGER:-PT15M",
                "BEGIN:VALARM\r\nTRIGGER;VALUE=DATE-TIME;TZID=\"Customized Time Zone\":"
                "20270301T074500"),
            "040000008200E00074C5B7101A82E0080000000010", at(2027, 3, 1, 9, 0, "UTC"),
            { { "Zone\":20270301T074500", "Zone\":20270308T074500" } } },
    };
    const test::ScopedTimeZone zone("Europe/Berlin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto done = ics::completeOccurrence(c.file, c.uid, false, c.completion, "DONE", now);
        ASSERT_TRUE(done && done->done);
        std::vector<std::string> expected = alarmsOf(c.file);
        for (std::string& alarm : expected) {
            for (const auto& [from, to] : c.triggers) {
                if (alarm.find(from) != std::string::npos)
                    alarm = replaced(alarm, from, to);
            }
        }
        EXPECT_EQ(alarmsOf(done->series), expected);
        EXPECT_EQ(ics::parse(done->series).todos.front().alarms.size(),
            ics::parse(c.file).todos.front().alarms.size());
    }
}

// A title or due date edited here: the person's alarms stay whole, and those at a fixed time
// move with the due date; only an alarm this program wrote follows the title and due date.
TEST(SeriesTest, aTitleOrDueEditKeepsThePersonsAlarms)
{
    const std::string uid = "7C1A0000-0000-4000-8000-0000000000AA";
    for (const std::string& rule : { std::string(), std::string("RRULE:FREQ=WEEKLY;BYDAY=FR") }) {
        SCOPED_TRACE(rule.empty() ? "a single task" : "a series");
        const std::string file = iosWithAlarms(rule);
        ics::TodoChanges title;
        title.uid = uid;
        title.title = std::optional<std::string>("Team call, room 2");
        title.now = now;
        const auto retitled = ics::write(file, title);
        ASSERT_TRUE(retitled);
        EXPECT_EQ(alarmsOf(*retitled), alarmsOf(file));

        ics::TodoChanges due;
        due.uid = uid;
        due.start = components(2026, 12, 12, 9, 0, "UTC");
        due.due = components(2026, 12, 12, 9, 0, "UTC");
        due.now = now;
        const auto moved = ics::write(file, due);
        ASSERT_TRUE(moved);
        std::vector<std::string> expected = alarmsOf(file);
        expected[0] = replaced(expected[0], "20261211T084500Z", "20261212T084500Z");
        expected[2] = replaced(expected[2], "20261211T080000Z", "20261212T080000Z");
        EXPECT_EQ(alarmsOf(*moved), expected);
    }

    // This program's own alarm, at the due date, follows the title and the due date.
    ics::TodoChanges made;
    made.uid = "mine";
    made.title = std::optional<std::string>("Call Anna");
    made.due = components(2026, 12, 11, 9, 0, "UTC");
    made.now = now;
    const auto mine = ics::write({}, made);
    ASSERT_TRUE(mine);
    made.title = std::optional<std::string>("Call Anna back");
    made.due = components(2026, 12, 11, 10, 0, "UTC");
    const auto changed = ics::write(*mine, made);
    ASSERT_TRUE(changed);
    const auto alarms = alarmsOf(*changed);
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_NE(alarms[0].find("DESCRIPTION:Call Anna back"), std::string::npos) << alarms[0];
    EXPECT_NE(alarms[0].find("TRIGGER;VALUE=DATE-TIME:20261211T100000Z"), std::string::npos)
        << alarms[0];
}

// A task another program wrote keeps exactly the alarms it has: a rename adds none and removes
// none (an alarm at a fixed time beside one relative to the due date would ring twice, one at
// an all-day task's date at midnight), and a new due date moves the fixed-time ones alone. A
// task of this program's own file without any alarm gets one at its due date, as a new one
// does, so that the person's other devices ring for it.
TEST(SeriesTest, aRenameAddsNoAlarmAndATimeEditMovesOnlyFixedOnes)
{
    const std::string relativeAlarm = crlf({ "BEGIN:VALARM", "TRIGGER:-PT15M", "ACTION:DISPLAY",
        "DESCRIPTION:Default", "END:VALARM" });
    struct Case {
        const char* name;
        std::string file;
        std::string uid;
        DateComponents due; // a new due date
        // The alarms after the due date moved: the original ones with these lines replaced.
        std::vector<std::pair<std::string, std::string>> moved;
        std::size_t alarmsAdded = 0; // by the due date's edit
    };
    const std::vector<Case> cases {
        { "tasks.org, all day",
            crlf({ "BEGIN:VCALENDAR", "VERSION:2.0",
                "PRODID:+//IDN bitfire.at//ical4android (org.tasks)", "BEGIN:VTODO",
                "DTSTAMP:20270301T070000Z", "UID:tasks-org-1", "CREATED:20270301T070000Z",
                "LAST-MODIFIED:20270301T070000Z", "SUMMARY:Call the bank", "STATUS:NEEDS-ACTION",
                "DUE;VALUE=DATE:20270305" })
                + relativeAlarm + crlf({ "END:VTODO", "END:VCALENDAR" }),
            "tasks-org-1", components(2027, 3, 6, std::nullopt, std::nullopt, std::nullopt), {} },
        { "timed, alarm relative to its end",
            crlf({ "BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Nextcloud Tasks v0.16//EN",
                "BEGIN:VTODO", "UID:nc-1", "DTSTAMP:20270301T070000Z", "SUMMARY:Call the bank",
                "DUE:20270305T140000Z", "BEGIN:VALARM", "TRIGGER;RELATED=END:-PT15M",
                "ACTION:DISPLAY", "DESCRIPTION:Call the bank", "END:VALARM", "END:VTODO",
                "END:VCALENDAR" }),
            "nc-1", components(2027, 3, 5, 15, 0, "UTC"), {} },
        { "Outlook, its own zone",
            replaced(replaced(outlookWeekly(), "RRULE:FREQ=WEEKLY;BYDAY=MO\r\n", ""),
                "UID:040000008200E00074C5B7101A82E0080000000010", "UID:outlook-1"),
            "outlook-1", components(2027, 3, 2, 8, 0, "Europe/Berlin"), {} },
        { "iOS, an alarm at a fixed time", iosWithAlarms(""),
            "7C1A0000-0000-4000-8000-0000000000AA", components(2026, 12, 12, 9, 0, "UTC"),
            { { "20261211T084500Z", "20261212T084500Z" },
                { "20261211T080000Z", "20261212T080000Z" } } },
        { "an alarm at a fixed time in a zone, and a floating one",
            crlf({ "BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Example Corp.//Tasks//EN",
                "BEGIN:VTODO", "UID:zoned-1", "DTSTAMP:20270301T070000Z", "SUMMARY:Call the bank",
                "DUE;TZID=Europe/Berlin:20270305T140000", "BEGIN:VALARM",
                "TRIGGER;VALUE=DATE-TIME;TZID=Europe/Berlin:20270305T134500", "ACTION:DISPLAY",
                "DESCRIPTION:Call the bank", "END:VALARM", "BEGIN:VALARM",
                "TRIGGER;VALUE=DATE-TIME:20270305T130000", "ACTION:DISPLAY",
                "DESCRIPTION:Call the bank", "END:VALARM", "END:VTODO", "END:VCALENDAR" }),
            "zoned-1", components(2027, 3, 6, 14, 0, "Europe/Berlin"),
            { { "Berlin:20270305T134500", "Berlin:20270306T134500" },
                { "DATE-TIME:20270305T130000", "DATE-TIME:20270306T130000" } } },
        { "todoman, no alarm",
            crlf({ "BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//pimutils.org//todoman//EN",
                "BEGIN:VTODO", "UID:todoman-1", "DTSTAMP:20270301T070000Z", "SUMMARY:Call the bank",
                "DUE;VALUE=DATE-TIME:20270305T140000Z", "SEQUENCE:1", "END:VTODO",
                "END:VCALENDAR" }),
            "todoman-1", components(2027, 3, 5, 15, 0, "UTC"), {} },
        { "this program's own, without an alarm",
            crlf({ "BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Tidemark//Tidemark//EN",
                "BEGIN:VTODO", "UID:own-1", "CREATED:20270301T070000Z", "SUMMARY:Call the bank",
                "END:VTODO", "END:VCALENDAR" }),
            "own-1", components(2027, 3, 5, 15, 0, "UTC"), {}, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ics::TodoChanges title;
        title.uid = c.uid;
        title.title = std::optional<std::string>("Call the bank about the card");
        title.timeZone = "Europe/Berlin";
        title.now = now;
        const auto renamed = ics::write(c.file, title);
        ASSERT_TRUE(renamed);
        EXPECT_EQ(alarmsOf(*renamed), alarmsOf(c.file));
        EXPECT_EQ(ics::parse(*renamed).todos.front().title, "Call the bank about the card");

        ics::TodoChanges due;
        due.uid = c.uid;
        due.due = c.due;
        due.timeZone = "Europe/Berlin";
        due.now = now;
        const auto moved = ics::write(c.file, due);
        ASSERT_TRUE(moved);
        std::vector<std::string> expected = alarmsOf(c.file);
        for (std::string& alarm : expected) {
            for (const auto& [from, to] : c.moved) {
                if (alarm.find(from) != std::string::npos)
                    alarm = replaced(alarm, from, to);
            }
        }
        const std::vector<std::string> alarms = alarmsOf(*moved);
        ASSERT_EQ(alarms.size(), expected.size() + c.alarmsAdded) << *moved;
        EXPECT_EQ(std::vector(alarms.begin(), alarms.begin() + std::ptrdiff_t(expected.size())),
            expected);
    }
}

// A calendar can hold several zones, in any order beside its task (the parser puts them first,
// the last met first): Outlook's own zone beside the one a write in the local zone adds, which
// has more observances than it, or a zone written after the task.
TEST(SeriesTest, aCalendarWithZonesInAnyOrderIsReadAndWritten)
{
    const std::string berlin = crlf({ "BEGIN:VTIMEZONE", "TZID:Europe/Berlin", "BEGIN:DAYLIGHT",
        "TZNAME:CEST", "TZOFFSETFROM:+0100", "TZOFFSETTO:+0200", "DTSTART:19810329T020000",
        "RRULE:FREQ=YEARLY;UNTIL=20370329T010000Z;BYDAY=-1SU;BYMONTH=3", "END:DAYLIGHT",
        "BEGIN:STANDARD", "TZNAME:CET", "TZOFFSETFROM:+0200", "TZOFFSETTO:+0100",
        "DTSTART:19961027T030000", "RRULE:FREQ=YEARLY;UNTIL=20361026T010000Z;BYDAY=-1SU;BYMONTH=10",
        "END:STANDARD", "BEGIN:STANDARD", "TZNAME:CET", "TZOFFSETFROM:+0200", "TZOFFSETTO:+0100",
        "DTSTART:20371025T030000", "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10", "END:STANDARD",
        "END:VTIMEZONE" });
    const std::string outlook = outlookWeekly();
    const std::string cases[] = {
        replaced(outlook, "BEGIN:VTIMEZONE", berlin + "BEGIN:VTIMEZONE"),
        replaced(outlook, "END:VCALENDAR", berlin + "END:VCALENDAR"),
        replaced(replaced(outlook, "DUE;TZID=\"Customized Time Zone\"", "DUE;TZID=Europe/Berlin"),
            "BEGIN:VTODO", berlin + "BEGIN:VTODO"),
    };
    for (const std::string& file : cases) {
        const ics::File read = ics::parse(file);
        ASSERT_TRUE(read.readable) << (read.problems.empty() ? "" : read.problems.front());
        ASSERT_EQ(read.todos.size(), 1u);
        EXPECT_EQ(eventstore::dateFromComponents(*read.todos.front().due),
            at(2027, 3, 1, 8, 0, "Europe/Berlin"));
        ics::TodoChanges title;
        title.uid = read.todos.front().uid;
        title.title = std::optional<std::string>("Monthly report");
        title.now = now;
        EXPECT_NO_THROW(ics::write(file, title));
    }
}

// What was done of an occurrence stays with the occurrence done; the next one starts open.
TEST(SeriesTest, theNextOccurrenceStartsAfreshAndTheOneDoneKeepsWhatWasDone)
{
    const std::string file = replaced(tasksOrgDaily("20270301"), "STATUS:NEEDS-ACTION",
        "STATUS:IN-PROCESS\r\nPERCENT-COMPLETE:40");
    const auto done = ics::completeOccurrence(
        file, "4711-pills", false, at(2027, 3, 1, 9, 0, "UTC"), "DONE", now);
    ASSERT_TRUE(done && done->done);
    EXPECT_EQ(lineOf(done->series, "STATUS"), "STATUS:NEEDS-ACTION");
    EXPECT_EQ(lineOf(done->series, "PERCENT-COMPLETE"), "");
    EXPECT_EQ(lineOf(done->series, "COMPLETED"), "");
    EXPECT_FALSE(ics::parse(done->series).todos.front().completed);
    EXPECT_EQ(lineOf(*done->done, "STATUS"), "STATUS:COMPLETED");
    EXPECT_EQ(lineOf(*done->done, "PERCENT-COMPLETE"), "PERCENT-COMPLETE:100");
    EXPECT_NE(lineOf(*done->done, "COMPLETED"), "");
}

struct Kept {
    const char* name;
    std::string file;
    ics::WriteError::Series why;
};

TEST(SeriesTest, aSeriesThatCannotBeFollowedIsLeftAsItIs)
{
    const std::string overridden = tasksOrgDaily("20270301");
    const std::string override = crlf({ "BEGIN:VTODO", "UID:4711-pills",
        "RECURRENCE-ID;TZID=Europe/Berlin:20270302T080000", "SUMMARY:Take the pills later",
        "DTSTART;TZID=Europe/Berlin:20270302T100000", "END:VTODO" });
    const std::vector<Kept> cases {
        { "a changed occurrence",
            overridden.substr(0, overridden.size() - 15) + override + "END:VCALENDAR\r\n",
            ics::WriteError::Series::changedElsewhere },
        { "a rule libical cannot read", tasksOrgDaily("20270301", "FREQ=SOMETIMES"),
            ics::WriteError::Series::ruleKept },
        { "a rule with a part libical does not know",
            tasksOrgDaily("20270301", "FREQ=DAILY;X-NAME=1"), ics::WriteError::Series::ruleKept },
        { "extra dates", tasksOrgDaily("20270301", "FREQ=DAILY", "RDATE:20270315T100000Z\r\n"),
            ics::WriteError::Series::ruleKept },
        { "a start that is no occurrence of its rule",
            tasksOrgDaily("20270301", "FREQ=WEEKLY;BYDAY=TU"), ics::WriteError::Series::ruleKept },
    };
    for (const Kept& c : cases) {
        SCOPED_TRACE(c.name);
        const ics::File read = ics::parse(c.file);
        ASSERT_FALSE(read.todos.empty());
        EXPECT_EQ(read.todos.front().repetition, TaskRepetition::keptSeries);
        try {
            ics::completeOccurrence(c.file, "4711-pills", false, now, "DONE", now);
            ADD_FAILURE() << "completed";
        } catch (const ics::WriteError& error) {
            EXPECT_EQ(error.series(), c.why) << error.what();
        }
        // Nor can a plain write end it.
        ics::TodoChanges changes;
        changes.uid = "4711-pills";
        changes.completion = std::make_pair(true, now);
        changes.now = now;
        EXPECT_THROW(ics::write(c.file, changes), ics::WriteError);
    }
}

TEST(SeriesTest, aSeriesIsNeverCompletedByAPlainWrite)
{
    ics::TodoChanges changes;
    changes.uid = "4711-pills";
    changes.completion = std::make_pair(true, now);
    changes.now = now;
    EXPECT_THROW(ics::write(tasksOrgDaily("20270301"), changes), ics::WriteError);

    // Its due date changed, it gets no alarm it did not have.
    changes.completion.reset();
    changes.due = components(2027, 3, 1, 9, 0, "Europe/Berlin");
    const auto written = ics::write(tasksOrgDaily("20270301"), changes);
    ASSERT_TRUE(written);
    EXPECT_TRUE(ics::parse(*written).todos.front().alarms.empty());
}

// Through the store: the occurrence done lands beside the series in a file of its own, with
// the series file's mode (the person's choice for their task), and reads back as completed.
class SeriesStoreTest : public VdirFixture { };

TEST_F(SeriesStoreTest, theOccurrenceDoneIsAFileBesideTheSeriesWithItsMode)
{
    makeUsualTree();
    writeFile("personal/work/pills.ics", QByteArray::fromStdString(tasksOrgDaily("20270301")));
    const QByteArray path = QFile::encodeName(pathOf("personal/work/pills.ics"));
    ASSERT_EQ(::chmod(path.constData(), 0640), 0);
    auto store = makeStore();
    const auto series = store->calendarItemWithIdentifier("4711-pills");
    ASSERT_TRUE(series);
    EXPECT_EQ(series->repetition(), TaskRepetition::series);
    const std::string done = store->completeOccurrence(*series, at(2027, 3, 1, 9, 0, "UTC"), true);

    ASSERT_EQ(icsFiles("personal/work").size(), 2);
    const auto occurrence = store->calendarItemWithIdentifier(done);
    ASSERT_TRUE(occurrence);
    EXPECT_TRUE(occurrence->isCompleted());
    EXPECT_EQ(occurrence->repetition(), TaskRepetition::none);
    EXPECT_EQ(occurrence->dueDateComponents(), series->dueDateComponents());
    struct stat st { };
    ASSERT_EQ(
        ::stat(QFile::encodeName(pathOf("personal/work/" + QString::fromStdString(done) + ".ics"))
                   .constData(),
            &st),
        0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(store->calendarItemWithIdentifier("4711-pills")->dueDateComponents(),
        components(2027, 3, 2, 8, 0, "Europe/Berlin"));
}

// A weekly task as Outlook writes it: in a zone the file defines itself.
std::string outlookWeekly()
{
    return crlf({ "BEGIN:VCALENDAR", "PRODID:-//Microsoft Corporation//Outlook 16.0 MIMEDIR//EN",
        "VERSION:2.0", "METHOD:PUBLISH", "BEGIN:VTIMEZONE", "TZID:Customized Time Zone",
        "BEGIN:STANDARD", "DTSTART:16011028T030000", "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10",
        "TZOFFSETFROM:+0200", "TZOFFSETTO:+0100", "END:STANDARD", "BEGIN:DAYLIGHT",
        "DTSTART:16010325T020000", "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3", "TZOFFSETFROM:+0100",
        "TZOFFSETTO:+0200", "END:DAYLIGHT", "END:VTIMEZONE", "BEGIN:VTODO", "CLASS:PUBLIC",
        "CREATED:20270301T070000Z", "DTSTAMP:20270301T070000Z",
        "DTSTART;TZID=\"Customized Time Zone\":20270301T080000",
        "DUE;TZID=\"Customized Time Zone\":20270301T080000", "PRIORITY:5",
        "RRULE:FREQ=WEEKLY;BYDAY=MO", "SEQUENCE:0", "STATUS:IN-PROCESS", "PERCENT-COMPLETE:40",
        "SUMMARY:Weekly report", "UID:040000008200E00074C5B7101A82E0080000000010",
        "X-MICROSOFT-CDO-BUSYSTATUS:FREE", "BEGIN:VALARM", "TRIGGER:-PT15M", "ACTION:DISPLAY",
        "DESCRIPTION:Reminder", "END:VALARM", "END:VTODO", "END:VCALENDAR" });
}

// The lines of a text but the stamps every revision renews (DTSTAMP, LAST-MODIFIED, SEQUENCE).
std::vector<std::string> withoutStamps(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find("\r\n", start);
        end = end == std::string::npos ? text.size() : end;
        const std::string line = text.substr(start, end - start);
        if (line.rfind("DTSTAMP:", 0) != 0 && line.rfind("LAST-MODIFIED:", 0) != 0
            && line.rfind("SEQUENCE:", 0) != 0)
            lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

// Outlook's own zone is no zone the zone database knows: the file defines it, the task is read
// through that definition, and the log says so as news, not as an error of the file.
TEST_F(SeriesStoreTest, anOutlookZoneReadThroughTheFilesOwnDefinitionIsNoError)
{
    makeUsualTree();
    writeFile("personal/work/report.ics", QByteArray::fromStdString(outlookWeekly()));
    LogCapture log;
    ASSERT_TRUE(log.isCapturing());
    auto store = makeStore();
    const auto task
        = store->calendarItemWithIdentifier("040000008200E00074C5B7101A82E0080000000010");
    ASSERT_TRUE(task);
    EXPECT_EQ(eventstore::dateFromComponents(*task->dueDateComponents()),
        at(2027, 3, 1, 8, 0, "Europe/Berlin"));
    EXPECT_EQ(log.lines(LogLevel::error), std::vector<std::string> {});
    std::size_t told = 0;
    for (const std::string& line : log.lines(LogLevel::info))
        told += line.find("report.ics") != std::string::npos
            && line.find("Customized Time Zone") != std::string::npos;
    EXPECT_EQ(told, 1u);
}

// Undo puts the series file back as it was, byte for byte (its own zone, its alarms, its
// progress), as a new revision: other devices saw the completion's, so SEQUENCE goes on up from
// it, and DTSTAMP and LAST-MODIFIED are the undo's.
TEST_F(SeriesStoreTest, undoPutsTheSeriesFileBackByteForByte)
{
    struct Case {
        const char* name;
        std::string file;
        std::string uid;
        Date completion;
    };
    const std::vector<Case> cases {
        { "Outlook, its own zone", outlookWeekly(), "040000008200E00074C5B7101A82E0080000000010",
            at(2027, 3, 1, 9, 0, "UTC") },
        { "iOS, its alarms", iosWithAlarms(), "7C1A0000-0000-4000-8000-0000000000AA",
            at(2026, 12, 11, 10, 0, "UTC") },
    };
    makeUsualTree();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("personal/work/series.ics", QByteArray::fromStdString(c.file));
        auto store = makeStore();
        const auto series = store->calendarItemWithIdentifier(c.uid);
        ASSERT_TRUE(series);
        ASSERT_EQ(series->repetition(), TaskRepetition::series);
        const std::string done = store->completeOccurrence(*series, c.completion, true);
        const std::string completed = readFile("personal/work/series.ics").toStdString();
        ASSERT_NE(completed, c.file);
        ASSERT_EQ(lineOf(completed, "SEQUENCE"), "SEQUENCE:1");

        Reminder back = *store->calendarItemWithIdentifier(c.uid);
        back.setStartDateComponents(series->startDateComponents());
        back.setDueDateComponents(series->dueDateComponents());
        const Date undone = std::chrono::floor<std::chrono::seconds>(Date::clock::now());
        store->restoreOccurrence(back, done, true);
        const std::string restored = readFile("personal/work/series.ics").toStdString();
        EXPECT_EQ(withoutStamps(restored), withoutStamps(c.file));
        EXPECT_EQ(lineOf(restored, "SEQUENCE"), "SEQUENCE:2");
        const auto modified = ics::parse(restored).todos.front().stamp;
        ASSERT_TRUE(modified);
        EXPECT_GE(*modified, undone);
        EXPECT_NE(restored.find("LAST-MODIFIED:"), std::string::npos);
        EXPECT_EQ(icsFiles("personal/work"), QStringList { "series.ics" });
        QFile::remove(pathOf("personal/work/series.ics"));
    }
}

// Changed elsewhere after the completion (another device renamed it), the series still goes
// back to the occurrence as its lines were written: its own zone, progress and alarms; the
// change stays.
TEST_F(SeriesStoreTest, undoAfterAChangeElsewhereWritesTheLinesBackAsTheyWere)
{
    makeUsualTree();
    const std::string uid = "040000008200E00074C5B7101A82E0080000000010";
    const std::string original = replaced(outlookWeekly(), "BEGIN:VALARM\r\nTRIGGER:-PT15M",
        "BEGIN:VALARM\r\nUID:A1\r\nTRIGGER;VALUE=DATE-TIME:20270301T064500Z");
    writeFile("personal/work/series.ics", QByteArray::fromStdString(original));
    auto store = makeStore();
    const auto series = store->calendarItemWithIdentifier(uid);
    ASSERT_TRUE(series);
    const std::string done = store->completeOccurrence(*series, at(2027, 3, 1, 9, 0, "UTC"), true);
    writeFile("personal/work/series.ics",
        QByteArray::fromStdString(replaced(readFile("personal/work/series.ics").toStdString(),
            "SUMMARY:Weekly report", "SUMMARY:Weekly report, short")));

    Reminder back = *store->calendarItemWithIdentifier(uid);
    back.setStartDateComponents(series->startDateComponents());
    back.setDueDateComponents(series->dueDateComponents());
    store->restoreOccurrence(back, done, true);
    const std::string written = readFile("personal/work/series.ics").toStdString();
    for (const char* line : { "DTSTART;TZID=\"Customized Time Zone\":20270301T080000",
             "DUE;TZID=\"Customized Time Zone\":20270301T080000", "STATUS:IN-PROCESS",
             "PERCENT-COMPLETE:40", "SUMMARY:Weekly report, short", "RRULE:FREQ=WEEKLY;BYDAY=MO" })
        EXPECT_NE(written.find(std::string(line) + "\r\n"), std::string::npos) << line << "\n"
                                                                               << written;
    EXPECT_EQ(alarmsOf(written), alarmsOf(original));
    EXPECT_EQ(
        store->calendarItemWithIdentifier(uid)->dueDateComponents(), series->dueDateComponents());
}

// An undo is a change of the series file as it stands: what the completion changed goes back,
// and what another device did since stays, whatever order its writer (or the server between)
// put the lines in. Where that device moved the series on, completed or ended it, or made
// progress on the occurrence it stands at, the undo would write over it: it is refused, and
// nothing is written.
TEST(SeriesTest, anUndoPutsBackWhatTheCompletionChangedOntoTheFileAsItStands)
{
    const std::string uid = "7C1A0000-0000-4000-8000-0000000000AA";
    const std::string before = iosWithAlarms();
    const auto completion
        = ics::completeOccurrence(before, uid, false, at(2026, 12, 11, 10, 0, "UTC"), "DONE", now);
    ASSERT_TRUE(completion && completion->done);
    const std::string after = completion->series;
    ASSERT_EQ(lineOf(after, "DUE"), "DUE:20261218T090000Z");
    ASSERT_EQ(lineOf(after, "SEQUENCE"), "SEQUENCE:1");
    // As the phone writes a second alarm into it: a UID of its own, a new revision.
    const std::string phoneAlarm
        = crlf({ "BEGIN:VALARM", "UID:7C1A0000-0000-4000-8000-0000000000A2",
            "X-WR-ALARMUID:7C1A0000-0000-4000-8000-0000000000A2", "ACTION:DISPLAY",
            "DESCRIPTION:Reminder", "TRIGGER:-PT1H", "END:VALARM" });
    const std::string withPhoneAlarm = replaced(
        replaced(after, "END:VTODO", phoneAlarm + "END:VTODO"), "SEQUENCE:1", "SEQUENCE:2");
    // The task's properties in another order, as a server may write them.
    std::string reordered = after;
    {
        const std::size_t from = reordered.find("CREATED:");
        const std::size_t to = reordered.find("BEGIN:VALARM");
        std::vector<std::string> lines;
        for (std::size_t at = from; at < to;) {
            const std::size_t end = reordered.find("\r\n", at);
            lines.push_back(reordered.substr(at, end - at));
            at = end + 2;
        }
        std::reverse(lines.begin(), lines.end());
        reordered = reordered.substr(0, from) + crlf(lines) + reordered.substr(to);
    }
    const std::string completedElsewhere = ics::completeOccurrence(
        after, uid, false, at(2026, 12, 18, 10, 0, "UTC"), "PHONE-DONE", now)
                                               ->series;
    // As todoman's `done` leaves a series: completed, its rule gone (it starts a new one).
    const std::string endedByTodoman
        = replaced(replaced(after, "RRULE:FREQ=WEEKLY;BYDAY=FR\r\n", ""), "STATUS:NEEDS-ACTION",
            "STATUS:COMPLETED\r\nPERCENT-COMPLETE:100\r\nCOMPLETED:20261212T080000Z");
    const std::string trigger = "TRIGGER;VALUE=DATE-TIME:";

    struct Case {
        const char* name;
        std::string current;
        bool refused;
        // Lines the series holds afterwards, and lines it holds no more.
        std::vector<std::string> holds;
        std::vector<std::string> lacks;
    };
    const std::vector<Case> cases {
        { "nothing changed since", after, false,
            { "DUE:20261211T090000Z", "DTSTART:20261211T090000Z", trigger + "20261211T084500Z",
                trigger + "20261211T080000Z", "SEQUENCE:2", "LAST-MODIFIED:20270601T120000Z" },
            { "20261218" } },
        { "the phone added an alarm", withPhoneAlarm, false,
            { "DUE:20261211T090000Z", "UID:7C1A0000-0000-4000-8000-0000000000A2",
                "X-WR-ALARMUID:7C1A0000-0000-4000-8000-0000000000A2", "TRIGGER:-PT1H",
                trigger + "20261211T084500Z", trigger + "20261211T080000Z", "SEQUENCE:3",
                "LAST-MODIFIED:20270601T120000Z" },
            { "20261218" } },
        { "the server wrote it in its own order", reordered, false,
            { "DUE:20261211T090000Z", "DTSTART:20261211T090000Z", trigger + "20261211T084500Z",
                trigger + "20261211T080000Z" },
            { "20261218" } },
        { "renamed on the phone", replaced(after, "SUMMARY:Team call", "SUMMARY:Team call, room 2"),
            false, { "SUMMARY:Team call, room 2", "DUE:20261211T090000Z" }, { "20261218" } },
        { "one alarm moved on the phone",
            replaced(after, trigger + "20261218T084500Z", trigger + "20261218T083000Z"), false,
            { "DUE:20261211T090000Z", trigger + "20261218T083000Z", trigger + "20261211T080000Z" },
            { trigger + "20261211T084500Z" } },
        { "one alarm removed on the phone",
            replaced(after,
                crlf({ "BEGIN:VALARM", "ACTION:DISPLAY", "DESCRIPTION:Reminder",
                    trigger + "20261218T080000Z", "X-OTHER-CLIENT:1", "END:VALARM" }),
                ""),
            false, { "DUE:20261211T090000Z", trigger + "20261211T084500Z" },
            { "X-OTHER-CLIENT", "20261218" } },
        { "completed again on the phone", completedElsewhere, true, {}, {} },
        { "completed with todoman", endedByTodoman, true, {}, {} },
        { "ended on the phone, its alarm added too",
            replaced(endedByTodoman, "END:VTODO", phoneAlarm + "END:VTODO"), true, {}, {} },
        { "progress made on the next occurrence",
            replaced(after, "STATUS:NEEDS-ACTION", "STATUS:IN-PROCESS\r\nPERCENT-COMPLETE:20"),
            true, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refused) {
            try {
                ics::restoreSeries(c.current, before, after, uid, false, now);
                ADD_FAILURE() << "restored";
            } catch (const ics::WriteError& error) {
                EXPECT_EQ(error.series(), ics::WriteError::Series::movedOn) << error.what();
            }
            continue;
        }
        const auto restored = ics::restoreSeries(c.current, before, after, uid, false, now);
        ASSERT_TRUE(restored);
        const std::vector<std::string> lines = contentLinesOf(*restored);
        for (const std::string& line : c.holds)
            EXPECT_TRUE(std::find(lines.begin(), lines.end(), line) != lines.end()) << line << "\n"
                                                                                    << *restored;
        for (const std::string& part : c.lacks)
            EXPECT_EQ(restored->find(part), std::string::npos) << part << "\n" << *restored;
        const ics::Todo task = ics::parse(*restored).todos.front();
        EXPECT_EQ(task.rule, "FREQ=WEEKLY;BYDAY=FR");
        EXPECT_FALSE(task.completed);
        // Every line the undo does not put back stays as the file has it now.
        for (const std::string& line : contentLinesOf(c.current)) {
            if (line.find("20261218") != std::string::npos || line.rfind("DTSTAMP", 0) == 0
                || line.rfind("LAST-MODIFIED", 0) == 0 || line.rfind("SEQUENCE", 0) == 0)
                continue;
            EXPECT_TRUE(std::find(lines.begin(), lines.end(), line) != lines.end()) << line;
        }
    }
}

// The one rule of whether a repeating task went on elsewhere from where it was seen: the same
// moment written in another zone is the same occurrence, a day is never a time, a start names
// the occurrence only where neither has a due date.
TEST(SeriesTest, aSeriesHasMovedOnWhereItStandsAtAnotherOccurrenceOrNoLongerRepeats)
{
    const DateComponents nine = components(2027, 3, 5, 9, 0, "UTC");
    const SeriesStanding seen { nine, nine, false, true };
    struct Case {
        const char* name;
        SeriesStanding now;
        bool movedOn;
    };
    const Case cases[] = {
        { "as it was", seen, false },
        { "the same moment in another zone",
            { nine, components(2027, 3, 5, 10, 0, "Europe/Berlin"), false, true }, false },
        { "another start, the same due", { components(2027, 3, 4, 9, 0, "UTC"), nine, false, true },
            false },
        { "the next occurrence", { nine, components(2027, 3, 12, 9, 0, "UTC"), false, true },
            true },
        { "the same day, all day",
            { nine, components(2027, 3, 5, std::nullopt, std::nullopt, std::nullopt), false, true },
            true },
        { "completed", { nine, nine, true, true }, true },
        { "its rule gone", { nine, nine, false, false }, true },
        { "its due date gone", { nine, std::nullopt, false, true }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(seriesMovedOn(c.now, seen), c.movedOn);
    }
    // Without a due date, the start tells.
    const SeriesStanding startOnly { nine, std::nullopt, false, true };
    EXPECT_FALSE(seriesMovedOn(startOnly, startOnly));
    EXPECT_TRUE(seriesMovedOn(
        { components(2027, 3, 6, 9, 0, "UTC"), std::nullopt, false, true }, startOnly));
}

// Through the store: a series deleted, moved on or completed elsewhere since is left as it is
// there, with the occurrence done; an occurrence done that someone reopened since stays while
// the series goes back.
TEST_F(SeriesStoreTest, anUndoLeavesWhatAnotherDeviceChangedSince)
{
    makeUsualTree();
    const Date completion = at(2027, 3, 1, 9, 0, "UTC");
    struct Case {
        const char* name;
        // What the other device does after the completion, to the series and the occurrence
        // done (their texts in, the texts it leaves out; empty: the file removed).
        std::function<std::pair<std::string, std::string>(const std::string&, const std::string&)>
            elsewhere;
        std::optional<EventStoreError::Code> refused;
        bool doneStays;
    };
    const std::vector<Case> cases {
        { "the series deleted",
            [](const std::string&, const std::string& done) {
                return std::pair { std::string(), done };
            },
            EventStoreError::Code::changedElsewhere, true },
        { "the series completed on the phone",
            [&](const std::string& series, const std::string& done) {
                return std::pair { ics::completeOccurrence(series, "4711-pills", false,
                                       at(2027, 3, 2, 9, 0, "UTC"), "PHONE-DONE", now)
                                       ->series,
                    done };
            },
            EventStoreError::Code::seriesMovedOn, true },
        { "the occurrence done reopened",
            [](const std::string& series, const std::string& done) {
                return std::pair { series,
                    replaced(replaced(done, "STATUS:COMPLETED", "STATUS:NEEDS-ACTION"),
                        "PERCENT-COMPLETE:100", "PERCENT-COMPLETE:0") };
            },
            std::nullopt, true },
        { "the occurrence done written anew by the server",
            [](const std::string& series, const std::string& done) {
                std::string moved = replaced(done, "PRIORITY:9\r\n", "");
                return std::pair { series,
                    replaced(moved, "END:VTODO", "PRIORITY:9\r\nEND:VTODO") };
            },
            std::nullopt, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& file : icsFiles("personal/work"))
            QFile::remove(pathOf("personal/work/" + file));
        writeFile("personal/work/pills.ics", QByteArray::fromStdString(tasksOrgDaily("20270301")));
        auto store = makeStore();
        const auto series = store->calendarItemWithIdentifier("4711-pills");
        ASSERT_TRUE(series);
        const std::string done = store->completeOccurrence(*series, completion, true);
        const QString doneFile = "personal/work/" + QString::fromStdString(done) + ".ics";
        const std::string doneText = readFile(doneFile).toStdString();
        Reminder back = *store->calendarItemWithIdentifier("4711-pills");
        back.setStartDateComponents(series->startDateComponents());
        back.setDueDateComponents(series->dueDateComponents());

        const auto [seriesNow, doneNow]
            = c.elsewhere(readFile("personal/work/pills.ics").toStdString(), doneText);
        if (seriesNow.empty())
            QFile::remove(pathOf("personal/work/pills.ics"));
        else
            writeFile("personal/work/pills.ics", QByteArray::fromStdString(seriesNow));
        writeFile(doneFile, QByteArray::fromStdString(doneNow));

        if (c.refused) {
            try {
                store->restoreOccurrence(back, done, true);
                ADD_FAILURE() << "restored";
            } catch (const EventStoreError& error) {
                EXPECT_EQ(error.code(), *c.refused) << error.what();
            }
            if (!seriesNow.empty())
                EXPECT_EQ(readFile("personal/work/pills.ics").toStdString(), seriesNow);
        } else {
            store->restoreOccurrence(back, done, true);
            EXPECT_EQ(store->calendarItemWithIdentifier("4711-pills")->dueDateComponents(),
                series->dueDateComponents());
        }
        EXPECT_EQ(exists(doneFile), c.doneStays);
        if (c.doneStays)
            EXPECT_EQ(readFile(doneFile).toStdString(), doneNow);
    }
}

// Another device completed the occurrence meanwhile: the one read here is not done again,
// nor the next one, which nobody chose.
TEST_F(SeriesStoreTest, aCompletionActsOnTheOccurrenceItWasReadAt)
{
    makeUsualTree();
    writeFile("personal/work/pills.ics", QByteArray::fromStdString(tasksOrgDaily("20270301")));
    auto store = makeStore();
    const auto seen = store->calendarItemWithIdentifier("4711-pills");
    ASSERT_TRUE(seen);

    const auto elsewhere = ics::completeOccurrence(tasksOrgDaily("20270301"), "4711-pills", false,
        at(2027, 3, 1, 8, 30, "UTC"), "PHONE-DONE", now);
    ASSERT_TRUE(elsewhere);
    writeFile("personal/work/pills.ics", QByteArray::fromStdString(elsewhere->series));
    try {
        store->completeOccurrence(*seen, at(2027, 3, 1, 9, 0, "UTC"), true);
        ADD_FAILURE() << "completed";
    } catch (const EventStoreError& error) {
        EXPECT_EQ(error.code(), EventStoreError::Code::seriesMovedOn) << error.what();
    }
    EXPECT_EQ(readFile("personal/work/pills.ics").toStdString(), elsewhere->series);
    EXPECT_EQ(icsFiles("personal/work"), QStringList { "pills.ics" });
}

} // namespace
} // namespace tidemark::test

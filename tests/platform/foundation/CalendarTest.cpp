/*
 * Tests how Calendar converts between moments and local clock fields, mostly around the 2024
 * daylight-saving changes in Berlin and New York. The tests cover searches for the next matching
 * time, setting the time of day, reading fields and building a moment from them, day starts and
 * differences, the range a Date can hold, following the system zone, and use on several threads.
 * Most cases are tables of zone, start moment, fields and policies, each checked against expected
 * UTC text. isoOrNone turns an empty result into "none" so that each check is a string comparison.
 * The last test reads fixed-offset zones both with and without ICU and compares every answer.
 */
#include "platform/foundation/Calendar.hpp"
#include "TestDates.hpp"
#include "platform/foundation/Clock.hpp"
#include "support/ScopedTimeZone.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace tidemark {
namespace {

using test::iso;
using test::ScopedTimeZone;
using test::utc;

DateComponents hourMinute(int hour, int minute)
{
    // Every other field stays empty, so a search matches on the hour and minute alone.
    DateComponents c;
    c.hour = hour;
    c.minute = minute;
    return c;
}

std::string isoOrNone(const std::optional<Date>& date)
{
    // "none" stands for an empty optional, so a missing result shows up in a failure as text.
    return date ? iso(*date) : "none";
}

// Berlin 2024: 02:00 CET jumps to 03:00 CEST on 31 March (01:00Z); 03:00 CEST falls back
// to 02:00 CET on 27 October (01:00Z). New York 2024: 02:00 EST jumps to 03:00 EDT on
// 10 March (07:00Z); 02:00 EDT falls back to 01:00 EST on 3 November (06:00Z).
struct NextDateCase {
    const char* name;
    const char* zone;
    // The moment the search starts from; a match exactly at it does not count, as the exact-match
    // case shows.
    Date after;
    int hour;
    int minute;
    MatchingPolicy matching;
    RepeatedTimePolicy repeated;
    SearchDirection direction;
    std::string expected;
};

// Berlin's 02:30 on 31 March does not exist. nextTime gives the gap's end, 03:00 CEST = 01:00Z.
// Preserving keeps the :30, giving 03:30 CEST = 01:30Z. Previous-preserving gives 01:30 CET =
// 00:30Z. Strict skips to 02:30 CEST on 1 April, which is 00:30Z.
TEST(CalendarTest, NextDateAcrossDaylightSavingChanges)
{
    using M = MatchingPolicy;
    using R = RepeatedTimePolicy;
    using D = SearchDirection;
    // On 27 October, Berlin's 02:30 happens twice: at 00:30Z (CEST, +2) and at 01:30Z (CET, +1).
    // first and last pick between them. Starting at 00:45Z, the first one has passed, so first
    // moves on to 02:30 CET on the 28th (01:30Z), while last still finds 01:30Z on the 27th. For
    // the exact-match case, 04:00 CEST on 1 June is 02:00Z, the start itself, so the answer is the
    // next day.
    const NextDateCase cases[] = {
        { "Berlin gap, next time: end of gap", "Europe/Berlin", utc(2024, 3, 30, 12), 2, 30,
            M::nextTime, R::first, D::forward, "2024-03-31T01:00:00Z" },
        { "Berlin gap, preserving: 03:30", "Europe/Berlin", utc(2024, 3, 30, 12), 2, 30,
            M::nextTimePreservingSmallerComponents, R::first, D::forward, "2024-03-31T01:30:00Z" },
        { "Berlin gap, previous preserving: 01:30", "Europe/Berlin", utc(2024, 3, 30, 12), 2, 30,
            M::previousTimePreservingSmallerComponents, R::first, D::forward,
            "2024-03-31T00:30:00Z" },
        { "Berlin gap, strict: next day", "Europe/Berlin", utc(2024, 3, 30, 12), 2, 30, M::strict,
            R::first, D::forward, "2024-04-01T00:30:00Z" },
        { "Berlin gap day, 04:00 after the gap", "Europe/Berlin", utc(2024, 3, 31, 0), 4, 0,
            M::nextTime, R::first, D::forward, "2024-03-31T02:00:00Z" },
        { "Berlin gap, backward: end of gap", "Europe/Berlin", utc(2024, 3, 31, 12), 2, 30,
            M::nextTime, R::first, D::backward, "2024-03-31T01:00:00Z" },
        { "Berlin overlap, first", "Europe/Berlin", utc(2024, 10, 26, 12), 2, 30, M::nextTime,
            R::first, D::forward, "2024-10-27T00:30:00Z" },
        { "Berlin overlap, last", "Europe/Berlin", utc(2024, 10, 26, 12), 2, 30, M::nextTime,
            R::last, D::forward, "2024-10-27T01:30:00Z" },
        { "Berlin overlap, first already passed", "Europe/Berlin", utc(2024, 10, 27, 0, 45), 2, 30,
            M::nextTime, R::first, D::forward, "2024-10-28T01:30:00Z" },
        { "Berlin overlap, last still ahead", "Europe/Berlin", utc(2024, 10, 27, 0, 45), 2, 30,
            M::nextTime, R::last, D::forward, "2024-10-27T01:30:00Z" },
        { "Berlin exact match is not after", "Europe/Berlin", utc(2024, 6, 1, 2), 4, 0, M::nextTime,
            R::first, D::forward, "2024-06-02T02:00:00Z" },
        { "New York gap, next time", "America/New_York", utc(2024, 3, 9, 17), 2, 30, M::nextTime,
            R::first, D::forward, "2024-03-10T07:00:00Z" },
        { "New York gap, preserving", "America/New_York", utc(2024, 3, 9, 17), 2, 30,
            M::nextTimePreservingSmallerComponents, R::first, D::forward, "2024-03-10T07:30:00Z" },
        { "New York gap, previous preserving", "America/New_York", utc(2024, 3, 9, 17), 2, 30,
            M::previousTimePreservingSmallerComponents, R::first, D::forward,
            "2024-03-10T06:30:00Z" },
        { "New York gap, strict", "America/New_York", utc(2024, 3, 9, 17), 2, 30, M::strict,
            R::first, D::forward, "2024-03-11T06:30:00Z" },
        { "New York overlap, first", "America/New_York", utc(2024, 11, 2, 12), 1, 30, M::nextTime,
            R::first, D::forward, "2024-11-03T05:30:00Z" },
        { "New York overlap, last", "America/New_York", utc(2024, 11, 2, 12), 1, 30, M::nextTime,
            R::last, D::forward, "2024-11-03T06:30:00Z" },
        { "New York overlap, backward first", "America/New_York", utc(2024, 11, 3, 12), 1, 30,
            M::nextTime, R::first, D::backward, "2024-11-03T05:30:00Z" },
    };
    for (const auto& c : cases) {
        // Each case builds its own calendar because the zones differ; the name is streamed so a
        // failure shows which row broke.
        const Calendar calendar(c.zone);
        EXPECT_EQ(isoOrNone(calendar.nextDate(
                      c.after, hourMinute(c.hour, c.minute), c.matching, c.repeated, c.direction)),
            c.expected)
            << c.name;
    }
}

TEST(CalendarTest, NextDateOfOtherFieldsAndBadInput)
{
    const Calendar calendar("UTC");
    DateComponents minuteOnly;
    // From 10:20 the next :15 is 11:15 the same day; no other field is matched.
    minuteOnly.minute = 15;
    EXPECT_EQ(
        isoOrNone(calendar.nextDate(utc(2024, 1, 1, 10, 20), minuteOnly, MatchingPolicy::nextTime)),
        "2024-01-01T11:15:00Z");
    DateComponents leapDay;
    leapDay.month = 2;
    leapDay.day = 29;
    // Strict needs a real 29 February, and 2025 to 2027 have none, so the next one after March
    // 2024 is in 2028.
    EXPECT_EQ(isoOrNone(calendar.nextDate(utc(2024, 3, 1), leapDay, MatchingPolicy::strict)),
        "2028-02-29T00:00:00Z");
    // Hour 24 is out of range, so no date matches.
    EXPECT_EQ(
        isoOrNone(calendar.nextDate(utc(2024, 3, 1), hourMinute(24, 0), MatchingPolicy::nextTime)),
        "none");
    EXPECT_EQ(
        isoOrNone(calendar.nextDate(utc(2024, 3, 1), DateComponents {}, MatchingPolicy::nextTime)),
        "none");
    DateComponents pastYear;
    pastYear.year = 2020;
    // A year before the search start can never come after it.
    EXPECT_EQ(
        isoOrNone(calendar.nextDate(utc(2024, 3, 1), pastYear, MatchingPolicy::nextTime)), "none");
}

// Components from outside, a far search or a large addition can name a moment a `Date`
// cannot hold (before 1678 or after 2261): the answer is none, never an overflow.
TEST(CalendarTest, MomentsADateCannotHoldAreNone)
{
    const Calendar calendar("UTC");
    DateComponents c;
    c.calendar = CalendarIdentifier::gregorian;
    c.month = 5;
    c.day = 1;
    // The limits sit right between 1677 and 1678 and between 2261 and 2262. Each year is checked
    // both through the calendar and through the free function.
    for (const int year : { 1, 1500, 1677, 2262, 2500, 99999 }) {
        c.year = year;
        EXPECT_EQ(isoOrNone(calendar.date(c)), "none") << year;
        EXPECT_EQ(isoOrNone(dateFromComponents(c)), "none") << year;
    }
    // Years just inside the range still give exact midnights.
    c.year = 1700;
    EXPECT_EQ(isoOrNone(calendar.date(c)), "1700-05-01T00:00:00Z");
    c.year = 2260;
    EXPECT_EQ(isoOrNone(calendar.date(c)), "2260-05-01T00:00:00Z");

    // 2024 + 300 years is 2324, and 200000 days back is over 500 years earlier; both fall outside
    // the range.
    EXPECT_EQ(
        isoOrNone(calendar.dateByAdding(CalendarComponent::year, 300, utc(2024, 1, 1))), "none");
    EXPECT_EQ(
        isoOrNone(calendar.dateByAdding(CalendarComponent::day, -200000, utc(2024, 1, 1))), "none");
    DateComponents farYear;
    farYear.year = 2300;
    EXPECT_EQ(
        isoOrNone(calendar.nextDate(utc(2024, 3, 1), farYear, MatchingPolicy::nextTime)), "none");
}

struct SettingCase {
    const char* name;
    const char* zone;
    // Any moment of the local day whose time is set; the result stays on that local day.
    Date of;
    int hour;
    int minute;
    MatchingPolicy matching;
    RepeatedTimePolicy repeated;
    std::string expected;
};

// At 20:00Z on 1 June Berlin reads 22:00 CEST, and 04:00 CEST that day is 02:00Z, earlier than the
// given moment. On 27 October after 01:00Z the offset is +1, so 04:00 is 03:00Z. At 02:00Z on 10
// March New York is still at 21:00 EST on 9 March, so 04:00 EST that day is 09:00Z.
TEST(CalendarTest, SettingTheTimeOfDay)
{
    using M = MatchingPolicy;
    using R = RepeatedTimePolicy;
    const SettingCase cases[] = {
        { "04:00 stays on the day, even when earlier", "Europe/Berlin", utc(2024, 6, 1, 20), 4, 0,
            M::nextTime, R::first, "2024-06-01T02:00:00Z" },
        { "04:00 on the fall-back day", "Europe/Berlin", utc(2024, 10, 27, 10), 4, 0, M::nextTime,
            R::first, "2024-10-27T03:00:00Z" },
        { "skipped time gives the end of the gap", "Europe/Berlin", utc(2024, 3, 31, 10), 2, 30,
            M::nextTime, R::first, "2024-03-31T01:00:00Z" },
        { "skipped time, strict: next day", "Europe/Berlin", utc(2024, 3, 31, 10), 2, 30, M::strict,
            R::first, "2024-04-01T00:30:00Z" },
        { "repeated time, first", "Europe/Berlin", utc(2024, 10, 27, 10), 2, 30, M::nextTime,
            R::first, "2024-10-27T00:30:00Z" },
        { "repeated time, last", "Europe/Berlin", utc(2024, 10, 27, 10), 2, 30, M::nextTime,
            R::last, "2024-10-27T01:30:00Z" },
        { "the local day, not the UTC day", "America/New_York", utc(2024, 3, 10, 2), 4, 0,
            M::nextTime, R::first, "2024-03-09T09:00:00Z" },
        { "New York skipped time", "America/New_York", utc(2024, 3, 10, 12), 2, 30, M::nextTime,
            R::first, "2024-03-10T07:00:00Z" },
        { "New York repeated time, last", "America/New_York", utc(2024, 11, 3, 12), 1, 30,
            M::nextTime, R::last, "2024-11-03T06:30:00Z" },
    };
    for (const auto& c : cases) {
        const Calendar calendar(c.zone);
        EXPECT_EQ(isoOrNone(calendar.dateBySettingHour(
                      c.hour, c.minute, 0, c.of, c.matching, c.repeated)),
            c.expected)
            << c.name;
    }
    // Hour 25 is out of range and gives none rather than rolling into the next day.
    EXPECT_EQ(isoOrNone(Calendar("UTC").dateBySettingHour(25, 0, 0, utc(2024, 1, 1))), "none");
}

TEST(CalendarTest, ComponentsAndBackAroundChanges)
{
    const Calendar berlin("Europe/Berlin");
    const CalendarComponents all { CalendarComponent::calendar, CalendarComponent::timeZone,
        CalendarComponent::year, CalendarComponent::month, CalendarComponent::day,
        CalendarComponent::hour, CalendarComponent::minute, CalendarComponent::second };

    // 00:30Z plus 900 ms on 27 October is 02:30:00.9 CEST in Berlin.
    const auto first
        = berlin.dateComponents(all, utc(2024, 10, 27, 0, 30) + std::chrono::milliseconds(900));
    DateComponents expected;
    expected.calendar = CalendarIdentifier::gregorian;
    expected.timeZone = "Europe/Berlin";
    expected.year = 2024;
    expected.month = 10;
    expected.day = 27;
    expected.hour = 2;
    expected.minute = 30;
    expected.second = 0;
    EXPECT_EQ(first, expected); // sub-second parts are dropped
    // The repeated half hour reads the same in both of its moments; back, it is the first.
    EXPECT_EQ(berlin.dateComponents(all, utc(2024, 10, 27, 1, 30)), expected);
    EXPECT_EQ(isoOrNone(berlin.date(expected)), "2024-10-27T00:30:00Z");

    // A skipped time is read with the offset before the change.
    DateComponents skipped = expected;
    skipped.month = 3;
    skipped.day = 31;
    // 02:30 read at the CET offset of +1 is 01:30Z.
    EXPECT_EQ(isoOrNone(berlin.date(skipped)), "2024-03-31T01:30:00Z");

    // Components carry their zone: read back by a calendar in another zone, same moment.
    const Date moment = utc(2024, 7, 14, 16, 5, 9);
    // 16:05:09Z is 18:05:09 CEST; the stored fields name Berlin, so a New York calendar resolves
    // them in Berlin.
    const auto stored = berlin.dateComponents(all, moment);
    EXPECT_EQ(isoOrNone(Calendar("America/New_York").date(stored)), iso(moment));
    EXPECT_EQ(isoOrNone(dateFromComponents(stored)), iso(moment));

    // In a zone named explicitly.
    const auto inNewYork = berlin.dateComponents(
        { CalendarComponent::hour, CalendarComponent::day }, moment, "America/New_York");
    EXPECT_EQ(inNewYork.hour, 12);
    EXPECT_EQ(inNewYork.day, 14);
    EXPECT_FALSE(inNewYork.timeZone.has_value());

    // Components without a calendar form no date on their own; an unknown zone neither.
    DateComponents noCalendar = stored;
    // Without a calendar identifier the free function forms no date.
    noCalendar.calendar.reset();
    EXPECT_FALSE(dateFromComponents(noCalendar).has_value());
    DateComponents unknownZone = stored;
    unknownZone.timeZone = "Mars/Olympus_Mons";
    // Unlike a calendar's own zone name, an unknown zone in the fields does not fall back: the
    // answer is none.
    EXPECT_FALSE(berlin.date(unknownZone).has_value());
}

TEST(CalendarTest, DaysAndDifferences)
{
    const Calendar berlin("Europe/Berlin");
    const Calendar newYork("America/New_York");
    // 10:00Z on 31 March lies in Berlin's 31 March, whose midnight is still CET: 23:00Z on the
    // 30th.
    EXPECT_EQ(iso(berlin.startOfDay(utc(2024, 3, 31, 10))), "2024-03-30T23:00:00Z");
    // 12:00Z on 3 November is 07:00 EST, but that day's midnight was still EDT (−4), which is
    // 04:00Z.
    EXPECT_EQ(iso(newYork.startOfDay(utc(2024, 11, 3, 12))), "2024-11-03T04:00:00Z");
    // Santiago's clocks jump from 00:00 to 01:00: the day starts at 01:00.
    EXPECT_EQ(
        iso(Calendar("America/Santiago").startOfDay(utc(2024, 9, 8, 15))), "2024-09-08T04:00:00Z");

    // 22:59Z is 23:59 CET on the 30th, and 23:00Z is midnight on the 31st, so they are different
    // days. In New York both are about 19:00 EDT on the 30th.
    EXPECT_FALSE(berlin.isDate(utc(2024, 3, 30, 22, 59), utc(2024, 3, 30, 23, 0)));
    EXPECT_TRUE(newYork.isDate(utc(2024, 3, 30, 22, 59), utc(2024, 3, 30, 23, 0)));

    // The day of the change is 23 hours long: one day is not 24 hours there.
    const auto d = berlin.dateComponents({ CalendarComponent::day, CalendarComponent::hour },
        utc(2024, 3, 30, 12), utc(2024, 3, 31, 12));
    EXPECT_EQ(d.day, 1);
    EXPECT_EQ(d.hour, 1);
    // With the later moment first the parts are negative: 25.5 hours back gives −25 hours and −30
    // minutes.
    const auto h = berlin.dateComponents({ CalendarComponent::hour, CalendarComponent::minute },
        utc(2024, 3, 31, 12), utc(2024, 3, 30, 10, 30));
    EXPECT_EQ(h.hour, -25);
    EXPECT_EQ(h.minute, -30);
    // Adding one day keeps 13:00 local: 13:00 CEST on the 31st is 11:00Z, only 23 hours later.
    EXPECT_EQ(isoOrNone(berlin.dateByAdding(CalendarComponent::day, 1, utc(2024, 3, 30, 12))),
        "2024-03-31T11:00:00Z");
}

TEST(CalendarTest, CurrentFollowsTheSystemZone)
{
    // TZ is saved and restored at the end so that later tests see the zone they started with.
    const char* saved = std::getenv("TZ");
    const std::string previous = saved ? saved : "";
    ::setenv("TZ", "America/New_York", 1);
    // current() keeps the zone it read at creation; autoupdatingCurrent() reads the system zone
    // again on each use.
    const Calendar fixed = Calendar::current();
    const Calendar following = Calendar::autoupdatingCurrent();
    EXPECT_EQ(fixed.timeZone(), "America/New_York");
    ::setenv("TZ", "Europe/Berlin", 1);
    EXPECT_EQ(Calendar::current().timeZone(), "Europe/Berlin");
    EXPECT_EQ(following.timeZone(), "Europe/Berlin");
    EXPECT_EQ(fixed.timeZone(), "America/New_York");
    if (saved)
        ::setenv("TZ", previous.c_str(), 1);
    else
        ::unsetenv("TZ");

    // An unknown name falls back to UTC.
    EXPECT_EQ(Calendar("No/Such_Zone").timeZone(), "UTC");
    EXPECT_FALSE(Calendar::isKnownTimeZone("No/Such_Zone"));
}

TEST(CalendarTest, AutoupdatingCalendarWorksInTheNewZoneAfterAChange)
{
    ScopedTimeZone tz("America/New_York");
    const Calendar following = Calendar::autoupdatingCurrent();
    const Date moment = utc(2024, 7, 14, 16);
    // Used in one zone first, so whatever it keeps for that zone is warm.
    EXPECT_EQ(following.component(CalendarComponent::hour, moment), 12);
    EXPECT_EQ(isoOrNone(following.dateBySettingHour(9, 0, 0, moment)), "2024-07-14T13:00:00Z");
    EXPECT_EQ(iso(following.startOfDay(moment)), "2024-07-14T04:00:00Z");

    tz.set("Europe/Berlin");
    // After the switch, the same calendar reads 18:00 CEST; 09:00 CEST is 07:00Z, and midnight of
    // 14 July is 22:00Z on the 13th.
    EXPECT_EQ(following.component(CalendarComponent::hour, moment), 18);
    EXPECT_EQ(isoOrNone(following.dateBySettingHour(9, 0, 0, moment)), "2024-07-14T07:00:00Z");
    EXPECT_EQ(iso(following.startOfDay(moment)), "2024-07-13T22:00:00Z");
    EXPECT_EQ(
        following.dateComponents(CalendarComponent::timeZone, moment).timeZone, "Europe/Berlin");
    DateComponents noZone;
    noZone.calendar = CalendarIdentifier::gregorian;
    noZone.year = 2024;
    noZone.month = 7;
    noZone.day = 14;
    noZone.hour = 9;
    // Fields without a zone are read in the current system zone, now Berlin: 09:00 CEST is 07:00Z.
    EXPECT_EQ(isoOrNone(dateFromComponents(noZone)), "2024-07-14T07:00:00Z");
}

TEST(CalendarTest, OneOperationLeavesNothingBehindForTheNext)
{
    const Calendar berlin("Europe/Berlin");
    // Adding a day onto a time the next day skips: 02:30 on 30 March is 03:30 the next day.
    const Date beforeGap = utc(2024, 3, 30, 1, 30);
    const std::string expected = "2024-03-31T01:30:00Z";
    // 01:30Z on 30 March is 02:30 CET; 02:30 the next day is skipped, and the result is 03:30 CEST
    // = 01:30Z.
    EXPECT_EQ(isoOrNone(berlin.dateByAdding(CalendarComponent::day, 1, beforeGap)), expected);
    // Searches that read skipped and repeated times under every policy come in between.
    const MatchingPolicy policies[]
        = { MatchingPolicy::previousTimePreservingSmallerComponents, MatchingPolicy::nextTime,
              MatchingPolicy::strict, MatchingPolicy::nextTimePreservingSmallerComponents };
    for (const auto policy : policies) {
        for (const auto repeated : { RepeatedTimePolicy::first, RepeatedTimePolicy::last }) {
            // These results are thrown away; only whatever the calls leave behind could change the
            // next addition.
            berlin.nextDate(utc(2024, 3, 30), hourMinute(2, 30), policy, repeated);
            berlin.dateBySettingHour(2, 30, 0, utc(2024, 10, 27, 12), policy, repeated);
            EXPECT_EQ(
                isoOrNone(berlin.dateByAdding(CalendarComponent::day, 1, beforeGap)), expected)
                << int(policy) << " " << int(repeated);
        }
    }
    // Many zones nobody knows, read from stored data, leave the known ones working.
    for (int i = 0; i < 600; ++i)
        EXPECT_FALSE(Calendar::isKnownTimeZone("No/Such_Zone_" + std::to_string(i)));
    EXPECT_EQ(isoOrNone(berlin.dateByAdding(CalendarComponent::day, 1, beforeGap)), expected);
    EXPECT_EQ(Calendar("No/Such_Zone_1").timeZone(), "UTC");
}

TEST(CalendarTest, CalendarsOnSeveralThreadsAtOnce)
{
    // 01:00Z on 31 March is 03:00 in Berlin, 21:00 EDT on the 30th in New York, and 10:00 in
    // Tokyo, so 03:00 that local day is 01:00Z, 07:00Z and 18:00Z on the 30th. Berlin appears
    // twice so that two threads share a zone.
    const std::pair<const char*, std::string> zones[] = {
        { "Europe/Berlin", "2024-03-31T01:00:00Z" },
        { "America/New_York", "2024-03-30T07:00:00Z" },
        { "Asia/Tokyo", "2024-03-30T18:00:00Z" },
        { "Europe/Berlin", "2024-03-31T01:00:00Z" },
    };
    std::vector<int> mismatches(std::size(zones), 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < std::size(zones); ++t) {
        // Each thread writes only its own slot of mismatches, and the counts are read only after
        // every thread is joined.
        threads.emplace_back([&, t] {
            const Calendar calendar(zones[t].first);
            for (int i = 0; i < 200; ++i) {
                const auto at = calendar.dateBySettingHour(3, 0, 0, utc(2024, 3, 31, 1));
                if (isoOrNone(at) != zones[t].second)
                    ++mismatches[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (std::size_t t = 0; t < std::size(zones); ++t)
        EXPECT_EQ(mismatches[t], 0) << zones[t].first;
}

TEST(CalendarTest, ManualClockMovesOnlyWhenTold)
{
    ManualClock clock(utc(2024, 1, 1));
    EXPECT_EQ(iso(clock.now()), "2024-01-01T00:00:00Z");
    // advance takes seconds here: 90 moves the clock to 00:01:30.
    clock.advance(90);
    EXPECT_EQ(iso(clock.now()), "2024-01-01T00:01:30Z");
    clock.set(utc(2030, 5, 6));
    EXPECT_EQ(iso(clock.now()), "2030-05-06T00:00:00Z");
}

} // namespace
} // namespace tidemark

namespace tidemark {
namespace {

// Reads every zone with ICU's calendar for the life of the object.
class IcuForEveryZone {
public:
    // While the object lives, plain zones are read with ICU; the destructor sets the reading back
    // to without ICU.
    IcuForEveryZone() { detail::setPlainZonesReadWithoutIcu(false); }
    ~IcuForEveryZone() { detail::setPlainZonesReadWithoutIcu(true); }
};

// Everything a calendar answers about a zone, as text, so that two ways of reading the zone
// can be compared whole.
std::vector<std::string> answersOf(const std::string& zone)
{
    using M = MatchingPolicy;
    using R = RepeatedTimePolicy;
    using D = SearchDirection;
    std::vector<std::string> answers;
    // Whether the name is known comes first, then the zone the calendar actually uses, which is
    // UTC for an unknown name.
    answers.push_back(Calendar::isKnownTimeZone(zone) ? "known" : "unknown");
    const Calendar calendar(zone);
    answers.push_back(calendar.timeZone());
    const CalendarComponents all { CalendarComponent::calendar, CalendarComponent::timeZone,
        CalendarComponent::year, CalendarComponent::month, CalendarComponent::day,
        CalendarComponent::hour, CalendarComponent::minute, CalendarComponent::second };
    // The moments include one near the lower limit, the epoch, the Berlin gap and overlap, 2100,
    // which is not a leap year, and sub-second moments on both sides of the epoch.
    const Date dates[] = { utc(1700, 3, 1, 0, 0, 1), utc(1970, 1, 1), utc(1999, 12, 31, 23, 59, 59),
        utc(2000, 2, 29, 12, 30, 15), utc(2024, 3, 31, 1, 30), utc(2024, 10, 27, 0, 45),
        utc(2100, 2, 28, 22), utc(2250, 7, 4, 3, 2, 1),
        utc(2024, 6, 1, 12) + std::chrono::milliseconds(999),
        utc(1969, 12, 31, 23, 59, 59) + std::chrono::milliseconds(500) };
    for (const Date date : dates) {
        const auto c = calendar.dateComponents(all, date);
        char text[96];
        // A missing field prints as -1, or "-" for the zone; the 96-byte buffer holds the longest
        // line these fields give.
        std::snprintf(text, sizeof text, "%s %d-%d-%d %d:%d:%d", c.timeZone.value_or("-").c_str(),
            c.year.value_or(-1), c.month.value_or(-1), c.day.value_or(-1), c.hour.value_or(-1),
            c.minute.value_or(-1), c.second.value_or(-1));
        answers.emplace_back(text);
        answers.push_back(iso(calendar.startOfDay(date)));
        answers.push_back(calendar.isDate(date, date + std::chrono::hours(5)) ? "same" : "other");
        // The hours cover the day's ends and the invalid 25:00, each under both matching policies.
        for (const auto& [hour, minute] : { std::pair { 4, 0 }, { 0, 0 }, { 23, 59 }, { 25, 0 } }) {
            for (const M matching : { M::nextTime, M::strict }) {
                answers.push_back(isoOrNone(calendar.dateBySettingHour(
                    hour, minute, 0, date, matching, R::first, D::forward)));
            }
        }
        for (const D direction : { D::forward, D::backward }) {
            answers.push_back(isoOrNone(
                calendar.nextDate(date, hourMinute(4, 0), M::nextTime, R::last, direction)));
            DateComponents day;
            day.day = 31;
            answers.push_back(
                isoOrNone(calendar.nextDate(date, day, M::strict, R::first, direction)));
        }
    }
    // Fields out of range carry over; a year a date cannot hold gives none.
    const int fields[][6] = { { 2024, 13, 1, 0, 0, 0 }, { 2024, 3, 0, 0, 0, 0 },
        { 2024, 1, 1, 25, 0, 0 }, { 2024, 1, 1, 0, -1, 0 }, { 2024, -1, 40, 0, 0, 70 },
        { 2023, 2, 29, 12, 0, 0 }, { 1, 1, 1, 0, 0, 0 }, { 3000, 1, 1, 0, 0, 0 } };
    for (const auto& f : fields) {
        DateComponents c;
        c.year = f[0];
        c.month = f[1];
        c.day = f[2];
        c.hour = f[3];
        c.minute = f[4];
        c.second = f[5];
        answers.push_back(isoOrNone(calendar.date(c)));
        c.timeZone = zone;
        c.calendar = CalendarIdentifier::gregorian;
        answers.push_back(isoOrNone(dateFromComponents(c)));
    }
    return answers;
}

TEST(CalendarTest, ZonesOfAFixedOffsetReadAsIcuReadsThem)
{
    // The plain names cover the UTC and GMT aliases plus Etc/GMT+1 to +12 and Etc/GMT-1 to -14.
    std::vector<std::string> plain = { "UTC", "Etc/UTC", "Etc/UCT", "UCT", "Universal",
        "Etc/Universal", "Zulu", "Etc/Zulu", "GMT", "Etc/GMT", "Etc/GMT0", "Etc/GMT+0", "Etc/GMT-0",
        "GMT0", "Greenwich", "Etc/Greenwich" };
    for (int hours = 1; hours <= 12; ++hours)
        plain.push_back("Etc/GMT+" + std::to_string(hours));
    for (int hours = 1; hours <= 14; ++hours)
        plain.push_back("Etc/GMT-" + std::to_string(hours));
    // Names close to those that ICU reads otherwise or not at all.
    const std::vector<std::string> notPlain = { "Etc/GMT+13", "Etc/GMT-15", "Etc/GMT+01",
        "Etc/GMT+", "GMT+5", "GMT-03:00", "utc", "UTC ", "Europe/London", "No/Such_Zone", "" };
    for (const auto& zone : plain) {
        EXPECT_TRUE(detail::plainTimeZoneOffset(zone)) << zone;
        // The first reading is taken before the switch exists; the ICU reading runs inside it, and
        // the switch is undone at the end of each pass.
        const auto withoutIcu = answersOf(zone);
        const IcuForEveryZone icu;
        EXPECT_EQ(withoutIcu, answersOf(zone)) << zone;
    }
    for (const auto& zone : notPlain) {
        // These names must not be taken as plain offsets, yet both ways of reading them must still
        // agree.
        EXPECT_FALSE(detail::plainTimeZoneOffset(zone)) << zone;
        const auto withoutIcu = answersOf(zone);
        const IcuForEveryZone icu;
        EXPECT_EQ(withoutIcu, answersOf(zone)) << zone;
    }
    // The offsets themselves, against known moments: POSIX's sign, behind UTC for "+".
    EXPECT_EQ(iso(*Calendar("Etc/GMT+5").dateBySettingHour(4, 0, 0, utc(2024, 6, 1, 12))),
        "2024-06-01T09:00:00Z");
    EXPECT_EQ(iso(*Calendar("Etc/GMT-14").dateBySettingHour(4, 0, 0, utc(2024, 6, 1, 12))),
        "2024-06-01T14:00:00Z");
}

} // namespace
} // namespace tidemark

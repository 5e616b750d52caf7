#include "entry/TimeView.hpp"
#include "platform/foundation/TestDates.hpp"

#include "core/RelativeTimeFormatter.hpp"
#include "platform/foundation/DateComponentsFormatter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

using namespace tidemark;

namespace {

const Date start = dateFromTimeIntervalSince1970(1'800'000'000); // 2027-01-15 08:00 UTC

TEST(TimeView, PresentationFollowsProgress)
{
    struct Case {
        double progress;
        double opacity;
        bool collapsed;
    };
    for (const Case c : { Case { 0, 0, true }, Case { 0.5, 0, false }, Case { 0.75, 0.5, false },
             Case { 1, 1, false }, Case { 1.2, 1, false } }) {
        SCOPED_TRACE(c.progress);
        EXPECT_DOUBLE_EQ(TimeView::labelsOpacity(c.progress), c.opacity);
        EXPECT_EQ(TimeView::labelsCollapse(c.progress), c.collapsed);
    }
    EXPECT_DOUBLE_EQ(TimeView::stackSpacing(1), 8.5);
    EXPECT_DOUBLE_EQ(TimeView::lineSpacing(true), 4);
    EXPECT_DOUBLE_EQ(TimeView::lineSpacing(false), 2);

    EXPECT_TRUE(TimeView::takesFocus(0.9, 1.0));
    EXPECT_FALSE(TimeView::takesFocus(1.0, 1.0)) << "once per arrival";
    EXPECT_FALSE(TimeView::takesFocus(1.0, 0.5)) << "leaving 1 takes nothing away";
    EXPECT_FALSE(TimeView::takesFocus(0.5, 0.999));
}

TEST(TimeView, WhatShows)
{
    EXPECT_FALSE(TimeView::showsLabels(std::nullopt, 60.0));
    EXPECT_FALSE(TimeView::showsLabels(start, std::nullopt));
    EXPECT_TRUE(TimeView::showsLabels(start, 60.0));

    EXPECT_TRUE(TimeView::showsTitleRow(true, ""));
    EXPECT_FALSE(TimeView::showsTitleRow(false, ""));
    EXPECT_TRUE(TimeView::showsTitleRow(false, "Tea"));
    EXPECT_TRUE(TimeView::titleIsPrimary("Tea"));
    EXPECT_FALSE(TimeView::titleIsPrimary(""));
    EXPECT_EQ(TimeView::titlePlaceholder(), "Description");

    const TimeView::Focusable a { "r1", TimeView::Field::title };
    const TimeView::Focusable sameIdOtherField { "r1", TimeView::Field::relativeTime };
    const TimeView::Focusable otherIdSameField { "r2", TimeView::Field::title };
    EXPECT_NE(a, sameIdOtherField);
    EXPECT_NE(a, otherIdSameField);
    std::unordered_set<TimeView::Focusable> set { a, sameIdOtherField, otherIdSameField, a };
    EXPECT_EQ(set.size(), 3u);
}

TEST(TimeView, RelativeLineCountsDownAndThenUp)
{
    auto formatter = sharedRelativeTimeFormatter();
    struct Case {
        const char* name;
        TimeInterval interval;
        TimeInterval elapsed; // since the start
        std::optional<std::string> tick;
        const char* expected;
    };
    const Case cases[] = {
        { "seconds alone up to a minute", 45, 0, std::nullopt, "in 45 sec" },
        { "hours and minutes beyond", 3900, 0, std::nullopt, "in 1 hr, 5 min" },
        { "before a tick, the chosen interval", 600, 300, std::nullopt, "in 10 min" },
        { "a tick's text", 600, 300, std::string("5 min"), "in 5 min" },
        { "due now is the future", 600, 600, std::string("0 sec"), "in 0 sec" },
        { "past the due time", 600, 900, std::string("5 min"), "5 min ago" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Date now = dateByAdding(start, c.elapsed);
        const auto line = TimeView::relativeLine(start, c.interval, now, c.tick, *formatter);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text(), c.expected);
        EXPECT_FALSE(line->value.empty());
        EXPECT_NE(line->text().find(line->value), std::string::npos);
    }

    // A tick writes the magnitude of the time left, and of the time passed.
    EXPECT_EQ(
        TimeView::relativeTimeOnTick(start, 600, dateByAdding(start, 540), *formatter), "60 sec");
    EXPECT_EQ(
        TimeView::relativeTimeOnTick(start, 600, dateByAdding(start, 630), *formatter), "30 sec");
}

TEST(TimeView, AbsoluteLineIsTheDueTimeOfDay)
{
    const auto line = TimeView::absoluteLine(start, 5400, start, "de_DE", "Europe/Berlin");
    EXPECT_EQ(line.value, "10:30") << "08:00 UTC + 1:30, Berlin winter time";
    EXPECT_EQ(line.before, "at ");
    EXPECT_EQ(
        TimeView::absoluteLine(start, 0, start, "en_US", "UTC").text().substr(0, 7), "at 8:00");
    EXPECT_EQ(TimeView::absoluteLine(start, 0, start, "en_US", "No/Such_Zone").value,
        TimeView::absoluteLine(start, 0, start, "en_US", "UTC").value)
        << "an unknown zone reads as UTC";
}

// A due time on another day than the one the line is read on names that day: the time of day
// alone would read as today's. Whether it does is the day of the moment of reading, not of the
// start (a task made days ago and due today says "at").
TEST(TimeView, AbsoluteLineNamesTheDueDayWhenItIsNotToday)
{
    const TimeInterval day = 86400;
    struct Case {
        const char* name;
        TimeInterval interval; // from the start, Friday 15 January 2027 08:00 UTC
        TimeInterval read; // when the line is read, from the start
        TimeView::Phrase expected;
    };
    const Case cases[] = {
        { "due today", 5400, 0, { "at ", "09:30", "" } },
        { "due in three days", 3 * day + 2820, 0, { "on ", "Mo., 08:47", "" } },
        { "made days ago, due today", 3 * day, 3 * day - 60, { "at ", "08:00", "" } },
        { "overdue since yesterday", 3600, day + 60, { "on ", "15. Jan., 09:00", "" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            TimeView::absoluteLine(start, c.interval, dateByAdding(start, c.read), "de_DE", "UTC"),
            c.expected);
    }
}

// A due that names a day alone (an all-day task) has no time of day: the line names the day,
// by its name next to today, by its weekday in the coming week, else by its date.
TEST(TimeView, AbsoluteDayLineNamesTheDayWithoutATime)
{
    const TimeInterval day = 86400;
    const Date monday = test::utc(2026, 12, 14, 0, 0); // the day's start
    const Date now = test::utc(2026, 12, 14, 16, 54);
    struct Case {
        const char* name;
        TimeInterval from; // the day, from Monday 14 December 2026
        TimeView::Phrase english;
        TimeView::Phrase german;
    };
    const Case cases[] = {
        { "today", 0, { "", "today", "" }, { "", "heute", "" } },
        { "tomorrow", day, { "", "tomorrow", "" }, { "", "morgen", "" } },
        { "yesterday", -day, { "", "yesterday", "" }, { "", "gestern", "" } },
        { "this week", 3 * day, { "on ", "Thu", "" }, { "on ", "Do", "" } },
        { "a week ago", -7 * day, { "on ", "Dec 7", "" }, { "on ", "7. Dez.", "" } },
        { "next year", 21 * day, { "on ", "1/4/27", "" }, { "on ", "4.1.27", "" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Date due = dateByAdding(monday, c.from);
        EXPECT_EQ(TimeView::absoluteDayLine(due, now, "en_US", "UTC"), c.english);
        EXPECT_EQ(TimeView::absoluteDayLine(due, now, "de_DE", "UTC"), c.german);
    }
    // Read late on the day, the day is still today; the next morning it is yesterday.
    EXPECT_EQ(
        TimeView::absoluteDayLine(monday, dateByAdding(monday, day - 1), "en_US", "UTC").value,
        "today");
    EXPECT_EQ(
        TimeView::absoluteDayLine(monday, dateByAdding(monday, day + 8 * 3600), "en_US", "UTC")
            .value,
        "yesterday");
}

TEST(TimeView, APhraseIsWrittenAsItsValueInThePrimaryColourAndTheRestInTheSecondary)
{
    using Run = TimeView::Phrase::Run;
    struct Case {
        const char* name;
        TimeView::Phrase phrase;
        std::vector<Run> expected;
    };
    const Case cases[] = {
        { "value last", { "in ", "10 min", "" }, { { "in ", false }, { "10 min", true } } },
        { "value first", { "", "5 min", " ago" }, { { "5 min", true }, { " ago", false } } },
        { "value in the middle", { "um ", "9:41", " Uhr" },
            { { "um ", false }, { "9:41", true }, { " Uhr", false } } },
        { "a translation that lost the value", { "soon", "", "" }, { { "soon", false } } },
        { "nothing", { "", "", "" }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Run> runs = c.phrase.runs();
        EXPECT_EQ(runs, c.expected);
        std::string written;
        for (const Run& run : runs)
            written += run.text;
        EXPECT_EQ(written, c.phrase.text()) << "the pieces are the whole phrase, in order";
    }

    // The lines the views draw split so as well: the value alone in the primary colour.
    auto formatter = sharedRelativeTimeFormatter();
    const auto past = TimeView::relativeLine(
        start, 600, dateByAdding(start, 900), std::string("5 min"), *formatter);
    ASSERT_TRUE(past);
    EXPECT_EQ(past->runs(), (std::vector<Run> { { "5 min", true }, { " ago", false } }));
    const auto at = TimeView::absoluteLine(start, 5400, start, "de_DE", "Europe/Berlin");
    EXPECT_EQ(at.runs(), (std::vector<Run> { { "at ", false }, { "10:30", true } }));
}

} // namespace

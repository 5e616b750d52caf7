/*
 * Checks the usage record that counts reminder creations and distinct calendar days.
 * recordingCreation folds each creation into a UsageStatistics value by way of a Berlin calendar,
 * and shouldPromptForReview decides from the two counts and the version last prompted.
 * UsageStatisticsService reads and writes the record through a UserDefaults suite in a temporary
 * folder: the persistence tests store a record, open a fresh service over it, count one creation,
 * save, then reopen to see the saved value come back equal. writeReviewUrl is checked to accept a
 * well-formed page and to refuse other text.
 */
#include "SettingsTestSupport.hpp"

#include "platform/foundation/AppInfo.hpp"
#include "settings/UsageStatistics.hpp"

#include <nlohmann/json.hpp>

#include <limits>

namespace tidemark {
namespace {

// Every date in this file is built and compared in this one zone, so the day boundaries and
// daylight-saving changes below are Berlin's.
const Calendar berlinCalendar("Europe/Berlin");

// A wall-clock time in Berlin; minutes past the hour may be given beyond 59 to step over
// a skipped hour.
Date at(int year, int month, int day, int hour, int minute)
{
    // Seconds are always zero, so two calls with the same components give equal dates.
    DateComponents c;
    c.year = year;
    c.month = month;
    c.day = day;
    c.hour = hour;
    c.minute = minute;
    c.second = 0;
    return *berlinCalendar.date(c);
}

TEST(UsageStatisticsTest, countsDifferentDaysByTheCalendar)
{
    struct Case {
        const char* name;
        std::vector<Date> creations;
        std::int64_t days;
    };
    // 00:30 before the jump: three hours later reads 04:30 the same day, while 23 hours later
    // reads 00:30 of the next day, because that day has only 23 hours.
    const Date springStart = at(2024, 3, 31, 0, 30); // clocks jump from 02:00 to 03:00
    // One hour later the clock reads 02:30 again, now in winter time, so both creations fall on
    // the same calendar day.
    const Date autumnFirst = at(2024, 10, 27, 2, 30); // 02:30 summer time, shown twice
    // Days are counted by a change of calendar date, not by time elapsed: a week's gap adds only
    // one day, a creation dated before the last use also counts as a new day, and 00:30 plus 24
    // hours on the 25-hour day is 23:30 of that same day.
    const Case cases[] = {
        { "one creation", { at(2024, 5, 1, 12, 0) }, 1 },
        { "several within one day",
            { at(2024, 5, 1, 0, 0), at(2024, 5, 1, 12, 0), at(2024, 5, 1, 23, 59) }, 1 },
        { "just before and after midnight", { at(2024, 5, 1, 23, 59), at(2024, 5, 2, 0, 1) }, 2 },
        { "the same hour on consecutive days",
            { at(2024, 5, 1, 9, 0), at(2024, 5, 2, 9, 0), at(2024, 5, 3, 9, 0) }, 3 },
        { "across the skipped hour: one day", { springStart, dateByAdding(springStart, 3 * 3600) },
            1 },
        { "a day of 23 hours then the next", { springStart, dateByAdding(springStart, 23 * 3600) },
            2 },
        { "the repeated hour: one day", { autumnFirst, dateByAdding(autumnFirst, 3600) }, 1 },
        { "a day of 25 hours: 24 hours later is the same day",
            { at(2024, 10, 27, 0, 30), dateByAdding(at(2024, 10, 27, 0, 30), 24 * 3600) }, 1 },
        { "a week later", { at(2024, 5, 1, 9, 0), at(2024, 5, 8, 9, 0) }, 2 },
        { "back in time (clock set back a day)", { at(2024, 5, 2, 9, 0), at(2024, 5, 1, 9, 0) },
            2 },
    };
    // Each case starts from an empty record, so the first creation always counts one day and the
    // created count equals the number of creations.
    for (const auto& c : cases) {
        UsageStatistics statistics;
        for (auto when : c.creations)
            statistics = recordingCreation(statistics, when, berlinCalendar);
        EXPECT_EQ(statistics.date.differentDaysCount, c.days) << c.name;
        EXPECT_EQ(statistics.reminders.createdCount, std::int64_t(c.creations.size())) << c.name;
        // The last use must fall on the calendar day of the latest creation, even when that
        // creation is earlier in time than the one before it.
        EXPECT_TRUE(berlinCalendar.isDate(*statistics.date.lastUsed, c.creations.back())) << c.name;
    }
}

TEST(UsageStatisticsTest, theReviewRuleNeedsFortyCreationsOnSevenDaysOnce)
{
    struct Case {
        std::int64_t created;
        std::int64_t days;
        std::optional<std::string> prompted;
        bool prompts;
    };
    // Both thresholds must be met together: 40 and 7 prompt, one fewer of either does not, and any
    // version already prompted blocks it, whatever its number. Zero counts never prompt.
    const Case cases[] = {
        { 40, 7, std::nullopt, true },
        { 39, 7, std::nullopt, false },
        { 40, 6, std::nullopt, false },
        { 1000, 365, std::nullopt, true },
        { 40, 7, "1.2.5", false },
        { 40, 7, "0.9", false },
        { 0, 0, std::nullopt, false },
    };
    for (const auto& c : cases) {
        // Brace order follows the record's layout: the date group with its day count and no last
        // use, then the reminders group with the created count.
        UsageStatistics statistics { { c.days, std::nullopt }, { c.created } };
        EXPECT_EQ(shouldPromptForReview(statistics, c.prompted), c.prompts)
            << c.created << " created, " << c.days << " days, prompted "
            << c.prompted.value_or("never");
    }
}

TEST(UsageStatisticsTest, theRecordIsKeptAcrossLaunches)
{
    test::TemporaryFolder folder;
    // A record saved by one service must be read back equal by a later service over the same
    // folder.
    UsageStatistics counted { { 3, at(2024, 5, 1, 9, 0) }, { 12 } };
    {
        UsageStatisticsService service(UserDefaults::suite("stats", folder.path()));
        // A suite with nothing stored yields the default, empty record.
        EXPECT_EQ(service.data(), UsageStatistics {});
        ASSERT_TRUE(service.save(counted).isSuccess());
    }
    UsageStatisticsService service(UserDefaults::suite("stats", folder.path()));
    EXPECT_EQ(service.data(), counted);
    // A separate suite handle reads the stored object directly, so the group and field names are
    // checked without the service's own decoding.
    auto stored = UserDefaults::suite("stats", folder.path())->object(usageStatisticsKey());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->at("date").at("differentDaysCount"), 3);
    EXPECT_EQ(stored->at("reminders").at("createdCount"), 12);
}

// Stored records at the edges of what they can hold: counts saturate instead of wrapping
// round, and a last-use date no date can hold is refused (the next creation counts a day).
TEST(UsageStatisticsTest, recordsAtTheEdgesAreReadAndCountedWithoutOverflow)
{
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    const std::string lastUsedYesterday = "757382400"; // 2025-01-01 00:00 UTC
    const struct {
        const char* name;
        std::string record;
        std::int64_t daysAfter;
        std::int64_t createdAfter;
    } cases[] {
        { "both counts at the largest",
            "{\"date\": {\"differentDaysCount\": 9223372036854775807, \"lastUsed\": "
                + lastUsedYesterday + "}, \"reminders\": {\"createdCount\": 9223372036854775807}}",
            largest, largest },
        { "counts past the largest",
            "{\"date\": {\"differentDaysCount\": 18446744073709551615}, "
            "\"reminders\": {\"createdCount\": 9223372036854775808}}",
            largest, largest },
        { "a last use of 1e300",
            "{\"date\": {\"differentDaysCount\": 5, \"lastUsed\": 1e300}, "
            "\"reminders\": {\"createdCount\": 7}}",
            6, 8 },
        { "a last use of -1e300",
            "{\"date\": {\"differentDaysCount\": 5, \"lastUsed\": -1e300}, "
            "\"reminders\": {\"createdCount\": 7}}",
            6, 8 },
    };
    // Tracing the cases: counts already at the int64 maximum, or above it (the uint64 maximum, or
    // one past the int64 maximum), stay at the maximum after one more creation; with a last use
    // out of range the record reads as having none, so 5 days become 6 and 7 created become 8.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder folder;
        // The record is written raw under the statistics key in stats.json, the file the suite
        // named "stats" in this folder reads.
        test::writeFile(
            folder / "stats.json", "{\"" + usageStatisticsKey() + "\": " + c.record + "}");
        // Whatever the service writes to standard error while reading and saving these records is
        // captured and then discarded.
        testing::internal::CaptureStderr();
        UsageStatisticsService service(UserDefaults::suite("stats", folder.path()));
        const auto counted
            = recordingCreation(service.data(), at(2025, 6, 1, 12, 0), berlinCalendar);
        ASSERT_TRUE(service.save(counted).isSuccess());
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(counted.date.differentDaysCount, c.daysAfter);
        EXPECT_EQ(counted.reminders.createdCount, c.createdAfter);
        // Reopening shows the saturated or corrected record is stored in a form that reads back
        // equal.
        UsageStatisticsService again(UserDefaults::suite("stats", folder.path()));
        EXPECT_EQ(again.data(), counted);
    }
}

TEST(UsageStatisticsTest, theReviewAddressIsCheckedBeforeUse)
{
    EXPECT_EQ(writeReviewUrl("https://tidemark.example.org/review?action=write-review"),
        std::optional<std::string>("https://tidemark.example.org/review?action=write-review"));
    // Text that is no address, an address with a script scheme, and empty text are all refused.
    EXPECT_EQ(writeReviewUrl("not an address"), std::nullopt);
    EXPECT_EQ(writeReviewUrl("javascript:alert(1)"), std::nullopt);
    EXPECT_EQ(writeReviewUrl(""), std::nullopt) << "built without a review page";
    // The built-in page, when the program was built with one, is a valid address.
    EXPECT_EQ(writeReviewUrl().has_value(), !AppInfo::reviewUrl().empty());
}

} // namespace
} // namespace tidemark

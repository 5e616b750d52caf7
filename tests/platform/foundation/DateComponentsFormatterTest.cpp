/*
 * Tests DateComponentsFormatter by building a formatter, setting its units, style, zero behaviour,
 * locale or calendar, and comparing what string() returns with a fixed text or with what ICU
 * writes. A table covers the styles and zero rules. Separate tests cover fractions, collapsing,
 * phrases and capitals, months and time-zone changes between two dates, and agreement with ICU
 * MeasureFormat across locales and on reuse. Others run formatters on several threads at once and
 * check that a plain English writer in the detail namespace matches ICU exactly wherever it does
 * not decline.
 */
#include "platform/foundation/DateComponentsFormatter.hpp"
#include "TestDates.hpp"

#include <gtest/gtest.h>

#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>

#include <cmath>
#include <thread>
#include <vector>

namespace tidemark {
namespace {

using F = DateComponentsFormatter;
using U = DateComponentsFormatter::Unit;
using S = DateComponentsFormatter::UnitsStyle;
using Z = DateComponentsFormatter::ZeroFormattingBehavior;

// One row of the Outputs table; expected is nullopt where string() must give no text, as for a NaN
// interval.
struct FormatCase {
    const char* name;
    F::Units units;
    S style;
    Z zeros;
    int maximumUnitCount;
    TimeInterval interval;
    std::optional<std::string> expected;
};

// Most rows use two intervals. 3725 seconds is 1 hour, 2 minutes and 5 seconds, so with hours and
// minutes alone the 5 seconds are cut. 3610 is 1 hour, 0 minutes and 10 seconds, which shows what
// each zero behaviour does with a middle zero. In these rows a maximumUnitCount of 0 limits
// nothing.
TEST(DateComponentsFormatterTest, Outputs)
{
    const F::Units hm { U::hour, U::minute };
    const F::Units hms { U::hour, U::minute, U::second };
    // 7199 seconds is 1 hour, 59 minutes and 59 seconds; with one unit it gives 1 hour, so the
    // rest is cut, not rounded up. Likewise 119 seconds gives 1 min. 8 × 86400 + 3600 is eight
    // days and an hour, split into 1 week, 1 day, 1 hour. A negative interval puts its sign only
    // before the first amount.
    const FormatCase cases[] = {
        { "short hours and minutes", hm, S::short_, Z::default_, 0, 3725, "1 hr, 2 min" },
        { "abbreviated", hm, S::abbreviated, Z::default_, 0, 3725, "1h 2m" },
        { "full, plural", hm, S::full, Z::default_, 0, 7380, "2 hours, 3 minutes" },
        { "full, singular", hm, S::full, Z::default_, 0, 3660, "1 hour, 1 minute" },
        { "spelled out", hm, S::spellOut, Z::default_, 0, 3725, "one hour, two minutes" },
        { "brief", hm, S::brief, Z::default_, 0, 3725, "1 hr 2 min" },
        { "positional", hms, S::positional, Z::default_, 0, 3725, "1:02:05" },
        { "positional drops leading hours", hms, S::positional, Z::default_, 0, 65, "1:05" },
        { "positional keeps two places", hms, S::positional, Z::default_, 0, 5, "0:05" },
        { "positional pads middle zeros", hms, S::positional, Z::default_, 0, 3610, "1:00:10" },
        { "positional padded", hms, S::positional, Z::pad, 0, 3610, "01:00:10" },
        { "default drops every zero", hms, S::abbreviated, Z::default_, 0, 3610, "1h 10s" },
        { "none keeps zeros", hms, S::abbreviated, Z::none, 0, 3610, "1h 0m 10s" },
        { "drop leading keeps the middle", hms, S::abbreviated, Z::dropLeading, 0, 10, "10s" },
        { "drop leading, zero middle", hms, S::abbreviated, Z::dropLeading, 0, 3610, "1h 0m 10s" },
        { "drop middle", hms, S::abbreviated, Z::dropMiddle, 0, 3610, "1h 10s" },
        { "drop trailing", hms, S::abbreviated, Z::dropTrailing, 0, 3600, "1h" },
        { "all zero shows the smallest unit", hms, S::abbreviated, Z::dropAll, 0, 0, "0s" },
        { "seconds are cut, not rounded", hm, S::short_, Z::dropLeading, 2, 119, "1 min" },
        { "under a minute in hours and minutes", hm, S::short_, Z::dropLeading, 2, 59, "0 min" },
        { "maximum unit count cuts", hms, S::short_, Z::default_, 2, 3725, "1 hr, 2 min" },
        { "maximum one unit", hms, S::full, Z::default_, 1, 7199, "1 hour" },
        { "days and weeks", F::Units { U::weekOfMonth, U::day, U::hour }, S::full, Z::default_, 0,
            8 * 86400 + 3600, "1 week, 1 day, 1 hour" },
        { "seconds only, short", U::second, S::short_, Z::dropLeading, 2, 45, "45 sec" },
        { "negative interval", hm, S::short_, Z::dropLeading, 2, -3725, "-1 hr, 2 min" },
        { "negative, abbreviated", U::second, S::abbreviated, Z::dropLeading, 2, -60, "-60s" },
        { "not finite", hm, S::short_, Z::default_, 0, NAN, std::nullopt },
    };
    for (const auto& c : cases) {
        // A fresh formatter per row, so no setting from an earlier row carries over; the row's
        // name goes into any failure message.
        F formatter;
        formatter.setAllowedUnits(c.units);
        formatter.setUnitsStyle(c.style);
        formatter.setZeroFormattingBehavior(c.zeros);
        formatter.setMaximumUnitCount(c.maximumUnitCount);
        EXPECT_EQ(formatter.string(c.interval), c.expected) << c.name;
    }
}

// Where one formatter is changed between calls, the change must take effect on the very next
// string().
TEST(DateComponentsFormatterTest, FractionsCollapsingPhrasesAndContext)
{
    F formatter;
    formatter.setAllowedUnits(U::minute);
    formatter.setUnitsStyle(S::short_);
    EXPECT_EQ(formatter.string(90), "1 min");
    // 90 seconds in minutes alone gives 1 without fractions, since the 30 seconds are cut, and 1.5
    // with them.
    formatter.setAllowsFractionalUnits(true);
    EXPECT_EQ(formatter.string(90), "1.5 min");

    F collapsing;
    collapsing.setAllowedUnits(F::Units { U::minute, U::second });
    collapsing.setUnitsStyle(S::abbreviated);
    // 70 seconds comes out as 70s rather than 1m 10s, while 130 seconds still splits into 2m 10s.
    collapsing.setCollapsesLargestUnit(true);
    EXPECT_EQ(collapsing.string(70), "70s");
    EXPECT_EQ(collapsing.string(130), "2m 10s");

    F phrases;
    phrases.setAllowedUnits(U::minute);
    phrases.setUnitsStyle(S::full);
    // 300 seconds is 5 minutes; the two phrases wrap the amount, and turning the approximation off
    // drops only its part.
    phrases.setIncludesApproximationPhrase(true);
    phrases.setIncludesTimeRemainingPhrase(true);
    EXPECT_EQ(phrases.string(300), "About 5 minutes remaining");
    phrases.setIncludesApproximationPhrase(false);
    EXPECT_EQ(phrases.string(300), "5 minutes remaining");

    F sentence;
    sentence.setAllowedUnits(U::hour);
    sentence.setUnitsStyle(S::spellOut);
    // beginningOfSentence capitalises the spelled-out text; switching back to standalone below
    // gives lower case again.
    sentence.setFormattingContext(F::FormattingContext::beginningOfSentence);
    EXPECT_EQ(sentence.string(7200), "Two hours");
    sentence.setAllowedUnits(F::Units { U::hour, U::minute });
    sentence.setFormattingContext(F::FormattingContext::standalone);
    EXPECT_EQ(sentence.string(3780), "one hour, three minutes");
    sentence.setAllowsFractionalUnits(true);
    sentence.setAllowedUnits(U::hour);
    // 5400 seconds in hours with fractions is 1.5, spelled out as one point five.
    EXPECT_EQ(sentence.string(5400), "one point five hours");
}

TEST(DateComponentsFormatterTest, LocaleAndCalendarDates)
{
    // The same 3725-second interval as the English rows, with German unit words and plurals.
    F german;
    german.setLocale("de");
    german.setAllowedUnits(F::Units { U::hour, U::minute });
    german.setUnitsStyle(S::full);
    EXPECT_EQ(german.string(3725), "1 Stunde, 2 Minuten");

    // Between dates, months follow the calendar: a month from 31 January ends on the last
    // day of February, and what is left counts in days.
    F months;
    // The two-date form of string() measures through the formatter's calendar, so its time zone
    // decides where days and months begin.
    months.setCalendar(Calendar("UTC"));
    months.setAllowedUnits(F::Units { U::month, U::day });
    months.setUnitsStyle(S::full);
    EXPECT_EQ(months.string(test::utc(2024, 1, 31), test::utc(2024, 2, 29)), "1 month");
    // 2024 is a leap year, so a month from 31 January ends on 29 February, and 1 March is one day
    // past it.
    EXPECT_EQ(months.string(test::utc(2024, 1, 31), test::utc(2024, 3, 1)), "1 month, 1 day");
    // Across the spring change in Berlin 24 elapsed hours are 24 hours.
    F hours;
    hours.setCalendar(Calendar("Europe/Berlin"));
    hours.setAllowedUnits(F::Units { U::hour, U::minute });
    hours.setUnitsStyle(S::abbreviated);
    // The expected 24h shows that hours between two instants count elapsed time, whatever the
    // local clocks did in between.
    EXPECT_EQ(hours.string(test::utc(2024, 3, 30, 12), test::utc(2024, 3, 31, 12)), "24h");
}

// ICU's own MeasureFormat writing hours, minutes and seconds as a list: what the reused
// formatters must write in every locale, also where numbers are written by rules.
std::string measureFormatText(
    const char* locale, UMeasureFormatWidth width, double hours, double minutes, double seconds)
{
    // Every ICU call here shares one status. A failure at any step makes the calls after it do
    // nothing, and it is caught by the check after formatting.
    UErrorCode status = U_ZERO_ERROR;
    const icu::MeasureFormat format(icu::Locale(locale), width, status);
    icu::Measure measures[] = {
        { icu::Formattable(hours), icu::MeasureUnit::createHour(status), status },
        { icu::Formattable(minutes), icu::MeasureUnit::createMinute(status), status },
        { icu::Formattable(seconds), icu::MeasureUnit::createSecond(status), status },
    };
    // Only the hour measure is passed when minutes and seconds are both zero, matching the test
    // below, which then allows hours alone. Otherwise all three are passed, zeros included, as
    // Z::none writes them.
    const int32_t count = minutes == 0 && seconds == 0 ? 1 : 3;
    icu::UnicodeString text;
    icu::FieldPosition position;
    // formatMeasures joins the measures with the locale's list pattern at the given width; the
    // field position is required by the call and not read afterwards.
    format.formatMeasures(measures, count, text, position, status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    std::string result;
    text.toUTF8String(result);
    return result;
}

TEST(DateComponentsFormatterTest, WritesWhatIcuMeasureFormatWrites)
{
    // The locales differ in script, plural rules and digits; "he@numbers=hebr" selects Hebrew
    // numbering, which ICU writes by rules rather than with digits.
    const char* locales[] = { "en", "de", "fr", "ar_EG", "ru", "ja", "he@numbers=hebr", "xx_YY" };
    // Each units style is paired with the ICU width it must match: abbreviated with narrow, short
    // with short, full with wide.
    const std::pair<S, UMeasureFormatWidth> styles[] = { { S::abbreviated, UMEASFMT_WIDTH_NARROW },
        { S::short_, UMEASFMT_WIDTH_SHORT }, { S::full, UMEASFMT_WIDTH_WIDE } };
    const struct {
        double hours, minutes, seconds;
    } amounts[] = { { 1, 2, 5 }, { 0, 0, 1 }, { 2, 1, 0 }, { 1234567, 59, 59 }, { 21, 0, 0 } };
    for (const char* locale : locales) {
        for (const auto& [style, width] : styles) {
            for (const auto& a : amounts) {
                F formatter;
                formatter.setLocale(locale);
                formatter.setUnitsStyle(style);
                const bool single = a.minutes == 0 && a.seconds == 0;
                formatter.setAllowedUnits(
                    single ? F::Units { U::hour } : F::Units { U::hour, U::minute, U::second });
                formatter.setZeroFormattingBehavior(Z::none);
                // For example { 1, 2, 5 } gives 3725 seconds, and { 21, 0, 0 } gives 75600,
                // formatted in hours alone.
                const double interval = a.hours * 3600 + a.minutes * 60 + a.seconds;
                // Twice: the second use runs on the kept formatters.
                for (int use = 0; use < 2; ++use) {
                    EXPECT_EQ(formatter.string(interval),
                        measureFormatText(locale, width, a.hours, a.minutes, a.seconds))
                        << locale << " " << int(style) << " " << interval;
                }
            }
        }
    }
    // A fraction on the last unit, and a negative first one.
    F fractional;
    fractional.setLocale("de");
    fractional.setUnitsStyle(S::short_);
    fractional.setAllowedUnits(F::Units { U::hour, U::minute });
    fractional.setAllowsFractionalUnits(true);
    // -3690 is minus 1 hour and 1.5 minutes: the sign goes only on the hour, and the fraction uses
    // the German decimal comma.
    EXPECT_EQ(fractional.string(-3690), "-1 Std., 1,5 Min.");
}

TEST(DateComponentsFormatterTest, FormattersOnSeveralThreadsAtOnce)
{
    // Each thread has its own formatter, as the type asks; what ICU keeps behind them must
    // not be shared between threads.
    const std::pair<const char*, std::string> expected[] = {
        { "en", "1 hour, 2 minutes" },
        { "de", "1 Stunde, 2 Minuten" },
        { "fr", "1\xC2\xA0heure et 2 minutes" }, // a no-break space
        { "en", "1 hour, 2 minutes" },
    };
    // One counter per thread, written only by its own thread and read only after every join, so no
    // lock is needed.
    std::vector<int> mismatches(std::size(expected), 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < std::size(expected); ++t) {
        // t is captured by value so each thread keeps its own index; the arrays are captured by
        // reference and outlive the threads, which are joined below.
        threads.emplace_back([&, t] {
            F formatter;
            formatter.setLocale(expected[t].first);
            formatter.setUnitsStyle(S::full);
            formatter.setAllowedUnits(F::Units { U::hour, U::minute });
            for (int i = 0; i < 300; ++i) {
                // Each thread repeats the call many times while the others run, so text from
                // another thread's locale would show up as a mismatch.
                if (formatter.string(3725) != expected[t].second)
                    ++mismatches[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (std::size_t t = 0; t < std::size(expected); ++t)
        EXPECT_EQ(mismatches[t], 0) << expected[t].first;
}

TEST(DateComponentsFormatterTest, PlainEnglishAmountsReadAsIcuWritesThem)
{
    const U units[] = { U::year, U::month, U::weekOfMonth, U::day, U::hour, U::minute, U::second };
    const double values[] = { 0, 1, -1, 2, -2, 5, 12, 59, 100, 999, 1000, -1000, 1234, 99999,
        123456, 1234567, -7654321, 1e14 + 7 };
    // Each style, unit and value is tried alone and in three list positions: 3 × 7 × 18 × 4 = 1512
    // comparisons, which the check at the end requires to exceed 1000.
    int compared = 0;
    for (const S style : { S::full, S::short_, S::abbreviated }) {
        for (const U unit : units) {
            for (const double value : values) {
                // Alone, and first, middle and last of a list of amounts.
                const std::vector<std::vector<std::pair<U, double>>> lists = {
                    { { unit, value } },
                    { { unit, value }, { U::second, 3 } },
                    { { U::hour, 1 }, { unit, value } },
                    { { U::day, 2 }, { unit, value }, { U::minute, 1 } },
                };
                for (const auto& amounts : lists) {
                    // formatPlainMeasures returns an empty optional where it declines; the assert
                    // requires it to take every whole English amount here, zero and negative ones
                    // included.
                    const auto plain = detail::formatPlainMeasures(amounts, style, "en");
                    ASSERT_TRUE(plain) << "whole English amounts are written without ICU";
                    // The plain text must equal, byte for byte, what formatMeasuresWithIcu writes
                    // for the same list, style and locale.
                    EXPECT_EQ(*plain, detail::formatMeasuresWithIcu(amounts, style, "en"))
                        << "style " << int(style) << ", unit " << unsigned(unit) << ", " << value;
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 1000);
    // What the plain writer leaves to ICU.
    EXPECT_FALSE(detail::formatPlainMeasures({ { U::hour, 1.5 } }, S::short_, "en"));
    EXPECT_FALSE(detail::formatPlainMeasures({ { U::hour, 1e15 } }, S::short_, "en"));
    EXPECT_FALSE(detail::formatPlainMeasures({ { U::hour, 2 } }, S::short_, "de"));
    EXPECT_FALSE(detail::formatPlainMeasures({ { U::hour, 2 } }, S::short_, "en_GB"));
    for (const S style : { S::positional, S::spellOut, S::brief })
        EXPECT_FALSE(detail::formatPlainMeasures({ { U::hour, 2 } }, style, "en"));
    EXPECT_FALSE(detail::formatPlainMeasures({}, S::short_, "en"));
}

} // namespace
} // namespace tidemark

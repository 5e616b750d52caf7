#include "platform/foundation/TimeOfDayText.hpp"
#include "platform/foundation/LocaleDateText.hpp"

#include "TestDates.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace tidemark {
namespace {

// ICU writes a narrow no-break space before the day period.
const std::string nnbsp = "\u202f";

TEST(TimeOfDayText, TheLocaleComesFromLcAllThenLcTimeThenLang)
{
    const struct {
        const char* lcAll;
        const char* lcTime;
        const char* lang;
        std::string locale;
    } cases[] = {
        { nullptr, nullptr, "en_US.UTF-8", "en_US" },
        { nullptr, "de_DE.UTF-8", "en_US.UTF-8", "de_DE" }, // the time category over LANG
        { "en_GB.UTF-8", "de_DE.UTF-8", "en_US.UTF-8", "en_GB" }, // LC_ALL over everything
        { "", "", "de_DE.UTF-8", "de_DE" }, // set but empty counts as not set
        { nullptr, nullptr, "de_DE.UTF-8@euro", "de_DE" },
        { nullptr, nullptr, "fi_FI@euro", "fi_FI" },
        { nullptr, nullptr, "de", "de" },
        { "C", nullptr, "de_DE.UTF-8", "root" }, // C, even over a LANG
        { nullptr, "C.UTF-8", "en_US.UTF-8", "root" },
        { nullptr, nullptr, "POSIX", "root" },
        { nullptr, nullptr, nullptr, "root" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(timeOfDayLocaleOf(c.lcAll, c.lcTime, c.lang), c.locale)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcTime ? c.lcTime : "-") << " "
            << (c.lang ? c.lang : "-");
}

TEST(TimeOfDayText, EachLocaleWritesItsShortTimeStyleAndTheCLocaleA24HourOne)
{
    const Date morning = test::utc(2024, 6, 10, 7, 21);
    const Date evening = test::utc(2024, 6, 10, 19, 5);
    const struct {
        const char* locale;
        std::string morning;
        std::string evening;
        std::string pattern;
        std::string editFormat;
    } cases[] = {
        { "en_US", "7:21" + nnbsp + "AM", "7:05" + nnbsp + "PM", "h:mm" + nnbsp + "a",
            "h:mm'" + nnbsp + "'AP" },
        { "en_GB", "07:21", "19:05", "HH:mm", "HH:mm" },
        { "de_DE", "07:21", "19:05", "HH:mm", "HH:mm" },
        { "root", "07:21", "19:05", "HH:mm", "HH:mm" }, // C and POSIX
        { "fi_FI", "7.21", "19.05", "H.mm", "H.mm" },
    };
    for (const auto& c : cases) {
        setTimeOfDayLocale(std::string(c.locale));
        EXPECT_EQ(timeOfDayLocale(), c.locale);
        EXPECT_EQ(shortTimeText(morning, timeOfDayLocale(), "UTC"), c.morning) << c.locale;
        EXPECT_EQ(shortTimeText(evening, timeOfDayLocale(), "UTC"), c.evening) << c.locale;
        EXPECT_EQ(timeOfDayText(morning), shortTimeText(morning, c.locale)) << c.locale;
        EXPECT_EQ(timeOfDayPattern(), c.pattern) << c.locale;
        EXPECT_EQ(qtTimeEditFormat(timeOfDayPattern()), c.editFormat) << c.locale;
    }
    setTimeOfDayLocale(std::nullopt);
    EXPECT_EQ(timeOfDayLocale(),
        timeOfDayLocaleOf(std::getenv("LC_ALL"), std::getenv("LC_TIME"), std::getenv("LANG")))
        << "none: the environment's again";
}

// A moment on another day than today names its day the way the locale writes a day with a
// time: an abbreviated weekday for the six days to come, else the date, in numbers with its
// year when that is not this year's. Today's need no day. Seen from Monday 30 December 2024,
// 10:00 UTC.
TEST(TimeOfDayText, AMomentOnAnotherDayNamesItsDayInTheLocalesStyle)
{
    const Date now = test::utc(2024, 12, 30, 10);
    const struct {
        const char* name;
        Date date;
        std::optional<std::string> english; // en_US
        std::optional<std::string> german; // de_DE
    } cases[] = {
        { "later today", test::utc(2024, 12, 30, 21, 15), std::nullopt, std::nullopt },
        { "earlier today", test::utc(2024, 12, 30, 0, 5), std::nullopt, std::nullopt },
        { "tomorrow", test::utc(2024, 12, 31, 9, 5), "Tue 9:05" + nnbsp + "AM", "Di., 09:05" },
        { "in the coming week, past the year end", test::utc(2025, 1, 2, 0, 47),
            "Thu 12:47" + nnbsp + "AM", "Do., 00:47" },
        { "the last day of the coming week", test::utc(2025, 1, 5, 18), "Sun 6:00" + nnbsp + "PM",
            "So., 18:00" },
        // Its weekday is today's: written alone it would read as today's.
        { "a week ahead, in the next year", test::utc(2025, 1, 6, 9), "1/6/25, 9:00" + nnbsp + "AM",
            "6.1.25, 09:00" },
        { "further, in the next year", test::utc(2025, 3, 14, 16, 30),
            "3/14/25, 4:30" + nnbsp + "PM", "14.3.25, 16:30" },
        // A weekday would read as the coming one: an overdue task names its date.
        { "yesterday", test::utc(2024, 12, 29, 23), "Dec 29, 11:00" + nnbsp + "PM",
            "29. Dez., 23:00" },
        { "earlier this year", test::utc(2024, 2, 29, 7, 30), "Feb 29, 7:30" + nnbsp + "AM",
            "29. Feb., 07:30" },
        { "last year", test::utc(2023, 12, 31, 12), "12/31/23, 12:00" + nnbsp + "PM",
            "31.12.23, 12:00" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dayAndTimeText(c.date, now, "en_US", "UTC"), c.english);
        EXPECT_EQ(dayAndTimeText(c.date, now, "de_DE", "UTC"), c.german);
    }

    // The day is the zone's: past midnight in UTC is still the same evening in New York.
    const Date lateEvening = test::utc(2024, 12, 30, 23, 30);
    const Date pastMidnight = test::utc(2024, 12, 31, 0, 30);
    EXPECT_EQ(dayAndTimeText(pastMidnight, lateEvening, "en_US", "America/New_York"), std::nullopt);
    EXPECT_EQ(
        dayAndTimeText(pastMidnight, lateEvening, "en_US", "UTC"), "Tue 12:30" + nnbsp + "AM");
    EXPECT_EQ(dayAndTimeText(pastMidnight, lateEvening, "en_US", "No/Such_Zone"),
        dayAndTimeText(pastMidnight, lateEvening, "en_US", "UTC"))
        << "an unknown zone reads as UTC";

    // The C locale's clock is a 24-hour one, and its dates are numbers, as in its time style.
    EXPECT_EQ(dayAndTimeText(test::utc(2025, 1, 6, 9), now, "root", "UTC"), "2025-01-06 09:00");
    EXPECT_EQ(dayAndTimeText(test::utc(2024, 12, 20, 9), now, "root", "UTC"), "12-20 09:00");

    setTimeOfDayLocale(std::string("de_DE"));
    EXPECT_EQ(dayAndTimeOfDayText(now, now), std::nullopt);
    EXPECT_EQ(dayAndTimeOfDayText(now + std::chrono::hours(24), now),
        dayAndTimeText(now + std::chrono::hours(24), now, "de_DE"));
    setTimeOfDayLocale(std::nullopt);
}

TEST(TimeOfDayText, PatternsBecomeQtEditFormatsWithTheirLiteralsQuoted)
{
    const struct {
        std::string icu;
        std::string qt;
    } cases[] = {
        { "HH:mm", "HH:mm" },
        { "H:mm", "H:mm" },
        { "a h:mm", "AP' 'h:mm" }, // the day period first (Korean)
        { "Bh:mm", "APh:mm" }, // "in the evening": AM or PM is the nearest Qt has
        { "HH 'h' mm", "HH' h 'mm" }, // quoted letters stay text
        { "h 'o''clock' a", "h' o''clock 'AP" }, // a quote inside quotes
        { "HH:mm:ss zzzz", "HH:mm:ss" }, // no zone in an editor
        { "K:mm a", "h:mm' 'AP" },
        { "kk:mm", "HH:mm" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(qtTimeEditFormat(c.icu), c.qt) << c.icu;
}

TEST(TimeOfDayText, PlainClocksInZonesOfAFixedOffsetReadAsIcuWritesThem)
{
    const char* locales[] = { "root", "en_GB", "en_IE", "de", "de_DE", "de_AT", "de_CH", "fr",
        "fr_FR", "it", "it_IT", "nl", "nl_NL", "pt", "pt_BR", "sv", "sv_SE", "pl", "pl_PL", "ru",
        "ru_RU", "en", "en_US", "en_PH" };
    const char* zones[]
        = { "UTC", "Etc/UTC", "GMT", "Etc/GMT+5", "Etc/GMT-14", "Etc/GMT+12", "No/Such_Zone" };
    std::vector<Date> dates;
    for (int minutes = 0; minutes < 24 * 60; minutes += 7)
        dates.push_back(test::utc(2024, 3, 31) + std::chrono::minutes(minutes));
    dates.push_back(test::utc(1969, 12, 31, 23, 59, 59));
    dates.push_back(test::utc(2250, 1, 1, 12) - std::chrono::milliseconds(1));
    for (const char* locale : locales) {
        for (const char* zone : zones) {
            for (const Date date : dates) {
                const auto plain = detail::plainShortTimeText(date, locale, zone);
                ASSERT_TRUE(plain) << locale << " in " << zone;
                ASSERT_EQ(*plain, detail::shortTimeTextWithIcu(date, locale, zone))
                    << locale << " in " << zone << " at " << test::iso(date);
            }
        }
    }
    // Left to ICU: zones that change their offset, and locales of other clocks.
    EXPECT_FALSE(detail::plainShortTimeText(test::utc(2024, 1, 1), "root", "Europe/Berlin"));
    EXPECT_FALSE(detail::plainShortTimeText(test::utc(2024, 1, 1), "ja_JP", "UTC"));
    EXPECT_FALSE(detail::plainShortTimeText(test::utc(2024, 1, 1), "en_AU", "UTC"));
}

} // namespace
} // namespace tidemark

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

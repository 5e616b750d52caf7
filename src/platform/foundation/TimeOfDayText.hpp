#pragma once

#include "platform/foundation/Date.hpp"

#include <optional>
#include <string>

namespace tidemark {

namespace detail {
// `shortTimeText` without ICU: nothing unless the locale's short style is a plain clock it
// knows and the zone has a fixed offset (ICU then writes it). Both give the same text.
std::optional<std::string> plainShortTimeText(
    Date date, const std::string& locale, const std::string& timeZone);
// The same with ICU's date format.
std::string shortTimeTextWithIcu(Date date, const std::string& locale, const std::string& zone);
} // namespace detail

// The time of day of `date` in the short time style of a locale ("9:41 AM" in "en_US",
// "09:41" in "de_DE"), in the given zone ("" for the system's zone as it is now). Formatters
// are built once per thread, locale and zone; an unknown zone is read as UTC.
std::string shortTimeText(
    Date date, const std::string& locale = "en_US", const std::string& timeZone = std::string());

// The locale the program writes times of day in, as ICU names it: the user's `LC_ALL`, else
// `LC_TIME`, else `LANG` (the first set and not empty), without its encoding and modifier
// ("de_DE.UTF-8@euro" gives "de_DE"). "C", "POSIX" or nothing set give "root", whose style is
// the 24-hour "07:21" the C locale writes times in. What `setTimeOfDayLocale` set, instead,
// when it set something.
std::string timeOfDayLocale();
// The same from given values of `LC_ALL`, `LC_TIME` and `LANG` (null for one not set).
std::string timeOfDayLocaleOf(const char* lcAll, const char* lcTime, const char* lang);
// Sets the locale of every time of day the program writes, over the environment's (tests and
// previews); none goes back to the environment's.
void setTimeOfDayLocale(std::optional<std::string> locale);

// The time of day of `date` in the system's zone, in the short time style of
// `timeOfDayLocale()`. Every time of day the program shows is written by this.
std::string timeOfDayText(Date date);

// The time of day of `date` with its day, for a moment that does not fall on the day of `now`
// (none when it does: the time of day alone says it), written as the locale writes the two
// together ("Fri 9:41 AM", "Fr., 09:41", "Jan 10, 9:41 AM"): the abbreviated weekday for one
// of the six days after today, else the date, in numbers with its year when that is not the
// year of `now` ("1/10/25, 9:41 AM"). A moment before today is named by its date, since a weekday
// reads as the coming one. The time of day is the short time style's. In the given zone ("" for the
// system's zone as it is now; an unknown zone is read as UTC).
std::optional<std::string> dayAndTimeText(
    Date date, Date now, const std::string& locale, const std::string& timeZone = std::string());
// The same in `timeOfDayLocale()` and the system's zone.
std::optional<std::string> dayAndTimeOfDayText(Date date, Date now);

// A day without its time of day, as the locale writes it: the day before, of and after `now`
// by their names ("yesterday", "today", "tomorrow"; `relative` says so), one of the five
// days after those by its abbreviated weekday ("Fri"), any other by its date in the forms of
// `dayAndTimeText` ("Jan 10", "1/10/25"). In the given zone ("" for the system's zone as it
// is now); an empty text when the locale has no such format.
struct DayText {
    std::string text;
    bool relative = false;
    bool operator==(const DayText&) const = default;
};
DayText dayText(
    Date date, Date now, const std::string& locale, const std::string& timeZone = std::string());
// That style's pattern in ICU's symbols ("h:mm a" in "en_US", "HH:mm" in "de_DE"), for an
// editor of a time of day to show the same.
std::string timeOfDayPattern();
// The pattern of a locale's short time style.
std::string shortTimePattern(const std::string& locale);

} // namespace tidemark

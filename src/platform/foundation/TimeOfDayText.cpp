#include "platform/foundation/TimeOfDayText.hpp"

#include "platform/foundation/Calendar.hpp"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <utility>

namespace tidemark {

namespace {

// What a format writes: the time of day alone, or with its day in one of three forms; or a
// day alone in one of the same three forms.
enum class Written {
    timeOfDay,
    weekdayAndTime,
    dateAndTime,
    dateWithYearAndTime,
    weekday,
    date,
    dateWithYear,
};

bool writesTime(Written form)
{
    return form == Written::timeOfDay || form == Written::weekdayAndTime
        || form == Written::dateAndTime || form == Written::dateWithYearAndTime;
}

// The pattern of a day in `form` together with the locale's short time of day, as the locale
// joins the two. The time's skeleton is taken from the short time style, so that the time
// reads as it does alone (its hour cycle, its day period).
std::unique_ptr<icu::DateFormat> makeDayAndTimeFormat(const std::string& locale, Written form)
{
    const icu::Locale where(locale.c_str());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(where, status));
    if (U_FAILURE(status) || !generator)
        return nullptr;
    const icu::UnicodeString time = writesTime(form)
        ? icu::DateTimePatternGenerator::staticGetSkeleton(
            icu::UnicodeString::fromUTF8(shortTimePattern(locale)), status)
        : icu::UnicodeString();
    // The root locale (the C locale's) names its months "M01" to "M12": its dates are numbers.
    const bool numeric = locale == "root";
    // Short forms: the line must fit the fixed width of a card and of a row, and a date with
    // its year is written in numbers, as the locale writes a short date.
    const bool weekday = form == Written::weekdayAndTime || form == Written::weekday;
    const bool date = form == Written::dateAndTime || form == Written::date;
    const char* day = weekday ? "EEE"
        : date                ? (numeric ? "MMdd" : "MMMd")
                              : (numeric ? "yMMdd" : "yyMd");
    const icu::UnicodeString pattern
        = generator->getBestPattern(icu::UnicodeString(day, -1, US_INV) + time, status);
    if (U_FAILURE(status))
        return nullptr;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, where, status);
    if (U_FAILURE(status))
        return nullptr;
    return format;
}

// Building an ICU date format loads locale data (tens of microseconds, a pattern generator
// far more); formatting with a built one costs about a microsecond. A list row repaints
// every second, so keep them.
class TimeFormats {
public:
    static TimeFormats& forThisThread()
    {
        thread_local TimeFormats formats;
        return formats;
    }

    icu::DateFormat* find(
        const std::string& locale, const std::string& zone, Written form = Written::timeOfDay)
    {
        auto key = std::make_tuple(locale, zone, form);
        if (auto it = m_formats.find(key); it != m_formats.end())
            return it->second.get();
        if (m_formats.size() >= maximumSize)
            m_formats.clear();
        std::unique_ptr<icu::DateFormat> format(form == Written::timeOfDay
                ? icu::DateFormat::createTimeInstance(
                    icu::DateFormat::kShort, icu::Locale(locale.c_str()))
                : makeDayAndTimeFormat(locale, form).release());
        if (!format)
            return nullptr;
        std::unique_ptr<icu::TimeZone> timeZone(
            icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
        if (!timeZone || *timeZone == icu::TimeZone::getUnknown())
            timeZone.reset(icu::TimeZone::getGMT()->clone());
        format->adoptTimeZone(timeZone.release());
        return m_formats.emplace(std::move(key), std::move(format)).first->second.get();
    }

private:
    static constexpr std::size_t maximumSize = 16;
    std::map<std::tuple<std::string, std::string, Written>, std::unique_ptr<icu::DateFormat>>
        m_formats;
};

// The locale's name of yesterday (-1), today (0) or tomorrow (1); none when it has none.
// Formatters are kept per thread and locale, as the date formats are.
std::optional<std::string> relativeDayName(const std::string& locale, int ahead)
{
    thread_local std::map<std::string, std::unique_ptr<icu::RelativeDateTimeFormatter>> formatters;
    auto found = formatters.find(locale);
    if (found == formatters.end()) {
        if (formatters.size() >= 16)
            formatters.clear();
        UErrorCode status = U_ZERO_ERROR;
        auto formatter
            = std::make_unique<icu::RelativeDateTimeFormatter>(icu::Locale(locale.c_str()), status);
        if (U_FAILURE(status))
            formatter.reset();
        found = formatters.emplace(locale, std::move(formatter)).first;
    }
    if (!found->second)
        return std::nullopt;
    const UDateDirection direction = ahead < 0 ? UDAT_DIRECTION_LAST
        : ahead > 0                            ? UDAT_DIRECTION_NEXT
                                               : UDAT_DIRECTION_THIS;
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text;
    found->second->format(direction, UDAT_ABSOLUTE_DAY, text, status);
    if (U_FAILURE(status) || text.isEmpty())
        return std::nullopt;
    std::string result;
    text.toUTF8String(result);
    return result;
}

std::string formatted(icu::DateFormat& format, Date date)
{
    const UDate milliseconds
        = std::chrono::duration<double, std::milli>(date.time_since_epoch()).count();
    icu::UnicodeString text;
    format.format(milliseconds, text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

// The day of `date` on the zone's wall clock.
std::chrono::year_month_day dayOf(Date date, const Calendar& calendar)
{
    const DateComponents c = calendar.dateComponents(
        { CalendarComponent::year, CalendarComponent::month, CalendarComponent::day }, date);
    return std::chrono::year_month_day(std::chrono::year(c.year.value_or(1970)),
        std::chrono::month(unsigned(c.month.value_or(1))),
        std::chrono::day(unsigned(c.day.value_or(1))));
}

std::mutex& overrideMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::optional<std::string>& localeOverride()
{
    static std::optional<std::string> locale;
    return locale;
}

} // namespace

std::string timeOfDayLocaleOf(const char* lcAll, const char* lcTime, const char* lang)
{
    std::string name;
    for (const char* value : { lcAll, lcTime, lang }) {
        if (value && *value) {
            name = value;
            break;
        }
    }
    // "language_TERRITORY.codeset@modifier": the codeset and the modifier are not ICU's.
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return "root";
    return name;
}

std::string timeOfDayLocale()
{
    {
        std::lock_guard lock(overrideMutex());
        if (localeOverride())
            return *localeOverride();
    }
    return timeOfDayLocaleOf(std::getenv("LC_ALL"), std::getenv("LC_TIME"), std::getenv("LANG"));
}

void setTimeOfDayLocale(std::optional<std::string> locale)
{
    std::lock_guard lock(overrideMutex());
    localeOverride() = std::move(locale);
}

std::string timeOfDayText(Date date)
{
    return shortTimeText(date, timeOfDayLocale());
}

std::string timeOfDayPattern()
{
    return shortTimePattern(timeOfDayLocale());
}

std::string shortTimePattern(const std::string& locale)
{
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icu::Locale(locale.c_str())));
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
    if (!simple)
        return "HH:mm";
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    std::string result;
    pattern.toUTF8String(result);
    return result;
}

namespace detail {

std::optional<std::string> plainShortTimeText(
    Date date, const std::string& locale, const std::string& timeZone)
{
    // Locales whose short time style is one of the two plain clocks, as ICU has them.
    static constexpr const char* twentyFourHours[]
        = { "root", "en_GB", "en_IE", "de", "de_DE", "de_AT", "de_CH", "fr", "fr_FR", "it", "it_IT",
              "nl", "nl_NL", "pt", "pt_BR", "sv", "sv_SE", "pl", "pl_PL", "ru", "ru_RU" };
    static constexpr const char* twelveHours[] = { "en", "en_US", "en_PH" };
    const auto known = [&locale](const auto& list) {
        return std::any_of(std::begin(list), std::end(list),
            [&locale](const char* name) { return locale == name; });
    };
    const bool h24 = known(twentyFourHours);
    if (!h24 && !known(twelveHours))
        return std::nullopt;
    // An unknown zone is read as UTC, as ICU's formats read it.
    const auto offset = detail::plainTimeZoneOffset(
        Calendar::isKnownTimeZone(timeZone) ? timeZone : std::string("UTC"));
    if (!offset)
        return std::nullopt;
    using namespace std::chrono;
    const auto seconds = floor<std::chrono::seconds>(date.time_since_epoch()).count() + *offset;
    const long long inDay = ((seconds % 86400) + 86400) % 86400;
    const int hour = int(inDay / 3600);
    const int minute = int(inDay / 60 % 60);
    char text[32];
    if (h24)
        std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    else // "h:mm a", a narrow no-break space before the day period
        std::snprintf(text, sizeof text, "%d:%02d\u202F%s", hour % 12 == 0 ? 12 : hour % 12, minute,
            hour < 12 ? "AM" : "PM");
    return std::string(text);
}

std::string shortTimeTextWithIcu(Date date, const std::string& locale, const std::string& zone)
{
    icu::DateFormat* format = TimeFormats::forThisThread().find(locale, zone);
    return format ? formatted(*format, date) : std::string();
}

} // namespace detail

std::string shortTimeText(Date date, const std::string& locale, const std::string& timeZone)
{
    const std::string zone = timeZone.empty() ? Calendar::systemTimeZone() : timeZone;
    // The plain clocks of a zone of a fixed offset need none of ICU's locale and zone data.
    if (auto text = detail::plainShortTimeText(date, locale, zone))
        return *text;
    return detail::shortTimeTextWithIcu(date, locale, zone);
}

std::optional<std::string> dayAndTimeText(
    Date date, Date now, const std::string& locale, const std::string& timeZone)
{
    const std::string zone = timeZone.empty() ? Calendar::systemTimeZone() : timeZone;
    // Unknown zones are read as UTC, by the calendar as by the formats.
    const Calendar calendar(zone);
    const auto day = dayOf(date, calendar);
    const auto today = dayOf(now, calendar);
    const auto ahead = (std::chrono::sys_days(day) - std::chrono::sys_days(today)).count();
    if (ahead == 0)
        return std::nullopt;
    const Written form = ahead > 0 && ahead < 7 ? Written::weekdayAndTime
        : day.year() == today.year()            ? Written::dateAndTime
                                                : Written::dateWithYearAndTime;
    icu::DateFormat* format = TimeFormats::forThisThread().find(locale, zone, form);
    if (!format)
        return shortTimeText(date, locale, zone);
    return formatted(*format, date);
}

std::optional<std::string> dayAndTimeOfDayText(Date date, Date now)
{
    return dayAndTimeText(date, now, timeOfDayLocale());
}

DayText dayText(Date date, Date now, const std::string& locale, const std::string& timeZone)
{
    const std::string zone = timeZone.empty() ? Calendar::systemTimeZone() : timeZone;
    const Calendar calendar(zone);
    const auto day = dayOf(date, calendar);
    const auto today = dayOf(now, calendar);
    const auto ahead = (std::chrono::sys_days(day) - std::chrono::sys_days(today)).count();
    if (ahead >= -1 && ahead <= 1) {
        // The day's name from the locale's relative names, which (unlike a relative date
        // format) reckon from the given day, not from the computer's clock.
        if (auto text = relativeDayName(locale, int(ahead)))
            return { std::move(*text), true };
    }
    const Written form = ahead > 0 && ahead < 7 ? Written::weekday
        : day.year() == today.year()            ? Written::date
                                                : Written::dateWithYear;
    icu::DateFormat* format = TimeFormats::forThisThread().find(locale, zone, form);
    if (!format)
        return { {}, false };
    return { formatted(*format, date), false };
}

} // namespace tidemark

#include "platform/foundation/TimeOfDayText.hpp"

#include "platform/foundation/Calendar.hpp"

#include <unicode/datefmt.h>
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
#include <utility>

namespace tidemark {

namespace {

// Building an ICU date format loads locale data (tens of microseconds); formatting with a
// built one costs about a microsecond. A list row repaints every second, so keep them.
class TimeFormats {
public:
    static TimeFormats& forThisThread()
    {
        thread_local TimeFormats formats;
        return formats;
    }

    icu::DateFormat* find(const std::string& locale, const std::string& zone)
    {
        auto key = std::make_pair(locale, zone);
        if (auto it = m_formats.find(key); it != m_formats.end())
            return it->second.get();
        if (m_formats.size() >= maximumSize)
            m_formats.clear();
        std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createTimeInstance(
            icu::DateFormat::kShort, icu::Locale(locale.c_str())));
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
    std::map<std::pair<std::string, std::string>, std::unique_ptr<icu::DateFormat>> m_formats;
};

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
    if (!format)
        return std::string();
    const UDate milliseconds
        = std::chrono::duration<double, std::milli>(date.time_since_epoch()).count();
    icu::UnicodeString text;
    format->format(milliseconds, text);
    std::string result;
    text.toUTF8String(result);
    return result;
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

} // namespace tidemark

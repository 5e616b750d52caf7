#include "platform/foundation/TimeOfDayText.hpp"

#include "platform/foundation/Calendar.hpp"

#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <chrono>
#include <cstdlib>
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

std::string shortTimeText(Date date, const std::string& locale, const std::string& timeZone)
{
    const std::string zone = timeZone.empty() ? Calendar::systemTimeZone() : timeZone;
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

} // namespace tidemark

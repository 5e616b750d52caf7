/*
 * Builds the localised lines of a reminder's time view. Each line formats one value (a relative
 * duration, a time of day or a day), sets it into a phrase from the Time table and splits the
 * result around the value, so runs can colour the value apart. The relative line prefers the text
 * the last tick wrote. The overloads without a locale use timeOfDayLocale and the system zone.
 */
#include "entry/TimeView.hpp"

#include "core/RelativeTimeFormatter.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/foundation/TimeOfDayText.hpp"

#include <algorithm>
#include <cmath>

namespace tidemark {

namespace {

constexpr std::string_view timeTable = "Time";

// The phrase of `key` around `value`, split where the value stands (the whole text as
// `before` when a translation lost the value).
TimeView::Phrase phrase(std::string_view key, const std::string& value)
{
    const std::string text = localized(timeTable, key, value);
    // find takes the value's first occurrence in the text. An empty value is not searched, since
    // find would match it at 0; it goes to the whole-text case.
    const auto at = value.empty() ? std::string::npos : text.find(value);
    if (at == std::string::npos)
        return { text, {}, {} };
    // Example: the text "in 10 min" with the value "10 min" splits as "in ", "10 min" and "".
    return { text.substr(0, at), value, text.substr(at + value.size()) };
}

} // namespace

std::vector<TimeView::Phrase::Run> TimeView::Phrase::runs() const
{
    std::vector<Run> runs;
    runs.reserve(3);
    // Empty pieces are dropped, so a phrase that ends with its value gives two runs, and one that
    // lost its value gives a single secondary run.
    for (const Run run : { Run { before, false }, Run { value, true }, Run { after, false } }) {
        if (!run.text.empty())
            runs.push_back(run);
    }
    return runs;
}

double TimeView::labelsOpacity(double progress)
{
    // Example: progress 0.5 gives 0, 0.75 gives 0.5 and 1 gives 1; values outside that range are
    // clamped.
    return std::clamp(2.0 * (progress - 0.5), 0.0, 1.0);
}

std::optional<std::string> TimeView::relativeTimeOnTick(
    Date startDate, TimeInterval timeInterval, Date now, DateComponentsFormatter& formatter)
{
    const Date due = dateByAdding(startDate, timeInterval);
    // Only the magnitude is formatted; relativeLine decides whether it reads as past or future.
    return relativeTimeString(formatter, std::abs(timeIntervalBetween(now, due)));
}

std::optional<TimeView::Phrase> TimeView::relativeLine(Date startDate, TimeInterval timeInterval,
    Date now, const std::optional<std::string>& timerRelativeTime,
    DateComponentsFormatter& formatter)
{
    std::optional<std::string> value = timerRelativeTime;
    if (!value)
        value = relativeTimeString(formatter, std::abs(timeInterval));
    if (!value)
        return std::nullopt;
    const TimeInterval remaining = timeIntervalBetween(now, dateByAdding(startDate, timeInterval));
    // The key depends on now and the due date, not on the interval's sign, so the line reads as
    // past once the due date has gone by.
    const bool isPast = remaining < 0;
    return phrase(
        isPast ? "past_relative_time_phrase %@" : "future_relative_time_phrase %@", *value);
}

TimeView::Phrase TimeView::absoluteLine(Date startDate, TimeInterval timeInterval, Date now)
{
    return absoluteLine(startDate, timeInterval, now, timeOfDayLocale());
}

TimeView::Phrase TimeView::absoluteLine(Date startDate, TimeInterval timeInterval, Date now,
    const std::string& locale, const std::string& timeZone)
{
    const Date due = dateByAdding(startDate, timeInterval);
    // dayAndTimeText gives text only when the day must be named, and then the on-day phrase takes
    // it; otherwise only the short time is written.
    if (auto withDay = dayAndTimeText(due, now, locale, timeZone))
        return phrase("on_day_phrase %@", *withDay);
    return phrase("at_time_phrase %@", shortTimeText(due, locale, timeZone));
}

TimeView::Phrase TimeView::absoluteDayLine(Date day, Date now)
{
    return absoluteDayLine(day, now, timeOfDayLocale());
}

TimeView::Phrase TimeView::absoluteDayLine(
    Date day, Date now, const std::string& locale, const std::string& timeZone)
{
    const DayText text = dayText(day, now, locale, timeZone);
    // A relative day takes its own phrase; any other day takes the on-day phrase.
    return phrase(text.relative ? "relative_day_phrase %@" : "on_day_phrase %@", text.text);
}

std::string TimeView::titlePlaceholder()
{
    return localized("Reminders", "description_field_placeholder");
}

} // namespace tidemark

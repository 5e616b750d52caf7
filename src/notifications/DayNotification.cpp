#include "notifications/DayNotification.hpp"

#include "notifications/ReminderDateResolver.hpp"

#include <chrono>

namespace tidemark {

std::optional<DayNotificationTimes> dayNotificationTimes(
    const std::optional<DateComponents>& due, ReminderDateResolver& dates)
{
    if (!isDayOnly(due) || !due->year || !due->month)
        return std::nullopt;
    // The day after by the calendar's arithmetic, so that the end is a day of its own (the
    // last of a month goes on to the first of the next) and converts like any other. A day
    // past the month's end carries over, as the calendar reads it.
    const std::chrono::year_month month { std::chrono::year(*due->year),
        std::chrono::month(unsigned(*due->month)) };
    if (!month.ok() || *due->day < 1 || *due->day > 31)
        return std::nullopt;
    const std::chrono::year_month_day next { std::chrono::sys_days(month / 1)
        + std::chrono::days(*due->day) };

    DateComponents at = *due;
    at.hour = dayNotificationHour;
    at.minute = 0;
    at.second = 0;
    DateComponents end = *due;
    end.year = int(next.year());
    end.month = int(unsigned(next.month()));
    end.day = int(unsigned(next.day()));
    end.hour = 0;
    end.minute = 0;
    end.second = 0;
    const auto notifyAt = dates.date(at);
    const auto dayEnd = dates.date(end);
    if (!notifyAt || !dayEnd)
        return std::nullopt;
    return DayNotificationTimes { *notifyAt, *dayEnd };
}

std::string notificationBody(
    const AnyReminder& reminder, const DateComponentsFormatter* titleFormatter)
{
    if (!reminder.title.empty())
        return reminder.title;
    if (!titleFormatter || hasDayOnlyDue(reminder))
        return {};
    return durationString(reminder, *titleFormatter);
}

} // namespace tidemark

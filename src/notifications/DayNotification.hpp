#pragma once

#include "platform/foundation/Date.hpp"
#include "reminders/Reminder.hpp"

#include <optional>
#include <string>

namespace tidemark {

class DateComponentsFormatter;
class ReminderDateResolver;

// A task due on a day alone (an all-day task, `DUE;VALUE=DATE`, as phones write one) is
// notified once on its day: at this hour on the local clock where the program runs then, or,
// where it starts (or hears of the task) later that day, at once. Never at midnight, the
// start of the day its due converts to: that finds the person asleep, and a start later that
// day would find it past. Once shown, the day's
// notification is not made again that day (the centre's record of what it showed, under the
// request's identifier, `snoozedOccurrenceIdentifier`, which names the day), so a restart
// does not repeat it; a snooze puts it off like any other.
inline constexpr int dayNotificationHour = 9;

// When the notification of a due on a day alone falls, and when that day ends (the start of
// the next day), both on the local wall clock as the resolver reads it; none for any other
// due, or one whose day can't be converted.
struct DayNotificationTimes {
    Date notifyAt;
    Date dayEnd;

    bool operator==(const DayNotificationTimes&) const = default;
};
std::optional<DayNotificationTimes> dayNotificationTimes(
    const std::optional<DateComponents>& due, ReminderDateResolver& dates);

// What a reminder's notification says: its title; for an untitled reminder the formatter's
// words for its span from start to due (none without a formatter), but nothing for a task due
// on a day alone, whose span would end at the day's first moment.
std::string notificationBody(
    const AnyReminder& reminder, const DateComponentsFormatter* titleFormatter);

} // namespace tidemark

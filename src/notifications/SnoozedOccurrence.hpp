#pragma once

#include "reminders/Reminder.hpp"

#include <optional>
#include <string>

namespace tidemark {

// A snoozed occurrence of a repeating reminder. The series' file is the same task for every
// program and device that reads it, so a snooze of one occurrence is the notification centre's
// alone: a request of its own, kept with the centre's other requests across restarts, which
// every sync keeps while the reminder stands at that occurrence (its due date unchanged) and
// drops once it has gone on to another one or is gone.
//
// The request's identifier names the reminder and the occurrence: "occurrence:<due, in seconds
// since 1970>:<reminder id>". None for a reminder without a due date a sync can place.
//
// A task due on a day alone (repeating or not) stands at the occurrence of that day: its
// identifier names the day as its due writes it, "occurrence:<YYYY-MM-DD>:<reminder id>", the
// same day in every zone. It is the identifier of that task's own notification on its day too
// (DayNotification.hpp), and a snooze of it puts that request off, the task's file left as it
// is: a due moved to a time of day would make it a timed task on every device.
std::optional<std::string> snoozedOccurrenceIdentifier(const AnyReminder& reminder);
// The id of the reminder whose occurrence the request is; none for any other request.
std::optional<std::string> reminderOfSnoozedOccurrence(const std::string& requestIdentifier);

} // namespace tidemark

/*
 * Converts between the event store's stored tasks and the shared reminder model. anyReminder reads
 * a task and fills a missing start from impliedStartDateComponents. updateReminder writes a model
 * back, and skips a start equal to that implied one, so a task read and written again unchanged
 * keeps no start it never had. anySource gathers one account's lists through anyList. defaultTitle
 * gives the span text that anyReminder's second overload uses to recognise an untitled reminder.
 */
#include "reminders/applereminders/EventStoreAdapters.hpp"

#include "platform/foundation/DateComponentsFormatter.hpp"

#include <algorithm>

namespace tidemark {

AnyReminder anyReminder(const Reminder& reminder)
{
    AnyReminder result;
    result.id = reminder.calendarItemIdentifier();
    // The task's own start wins; otherwise the implied start is used, which is none when the task
    // lacks a due date or a creation date.
    result.startDateComponents = reminder.startDateComponents()
        ? reminder.startDateComponents()
        : impliedStartDateComponents(reminder);
    result.dueDateComponents = reminder.dueDateComponents();
    result.title = reminder.title().value_or(std::string());
    if (reminder.calendar())
        result.listID = reminder.calendar()->calendarIdentifier;
    result.completionDate = reminder.completionDate();
    // TaskRepetition::none leaves result.repetition as AnyReminder default-constructs it.
    switch (reminder.repetition()) {
    case TaskRepetition::none:
        break;
    case TaskRepetition::series:
        result.repetition = ReminderRepetition::series;
        break;
    case TaskRepetition::keptSeries:
        result.repetition = ReminderRepetition::keptSeries;
        break;
    }
    return result;
}

AnyReminder anyReminder(const Reminder& reminder, const DateComponentsFormatter* formatter)
{
    AnyReminder result = anyReminder(reminder);
    // With a null formatter every stored title is kept as it is.
    if (formatter && result.title == defaultTitle(result, *formatter))
        result.title.clear();
    return result;
}

std::optional<DateComponents> impliedStartDateComponents(const Reminder& reminder)
{
    // Because a task with its own start gets none here, updateReminder always writes the start of
    // such a task.
    if (reminder.startDateComponents() || !reminder.creationDate())
        return std::nullopt;
    const auto due = reminderDate(reminder.dueDateComponents());
    if (!due)
        return std::nullopt;
    // The earlier of the two wins: made at 09:00 and due at 17:00 gives a start of 09:00, while
    // made at 09:00 and due at 08:00 gives 08:00.
    return reminderComponents(std::min(*reminder.creationDate(), *due));
}

AnyList anyList(const EventCalendar& calendar)
{
    return AnyList { calendar.calendarIdentifier, calendar.title };
}

AnySource anySource(const EventStore& store, const Source& source)
{
    AnySource result { source.sourceIdentifier, source.title, {} };
    for (const EventCalendar& calendar : store.calendars(source, EntityType::reminder)) {
        // The store may hand back calendars whose source differs or is absent, so only those
        // matching this source's identifier become lists.
        if (calendar.source && calendar.source->sourceIdentifier == source.sourceIdentifier)
            result.lists.insert(anyList(calendar));
    }
    return result;
}

std::string defaultTitle(const AnyReminder& reminder, const DateComponentsFormatter& formatter)
{
    return durationString(reminder, formatter);
}

void updateReminder(Reminder& reminder, const AnyReminder& from, const EventStore& store)
{
    reminder.setTitle(from.optionalTitle());
    // Taken before the due date changes, which the implied start depends on.
    const bool startIsImplied = from.startDateComponents
        && from.startDateComponents == impliedStartDateComponents(reminder);
    if (!startIsImplied)
        reminder.setStartDateComponents(from.startDateComponents);
    reminder.setDueDateComponents(from.dueDateComponents);
    // Every write sets the system time zone, whatever zone the task had before.
    reminder.setTimeZone(Calendar::systemTimeZone());
    reminder.setCompletionDate(from.completionDate);
    if (from.listID) {
        if (auto calendar = store.calendarWithIdentifier(*from.listID))
            reminder.setCalendar(std::move(calendar));
    }
}

} // namespace tidemark

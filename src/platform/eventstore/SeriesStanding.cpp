#include "platform/eventstore/SeriesStanding.hpp"

#include "platform/eventstore/ComponentsDate.hpp"
#include "platform/eventstore/IcsTodo.hpp"
#include "platform/eventstore/Reminder.hpp"

namespace tidemark {

namespace {

// The same date: the same components, or the same moment written in another zone (a device
// that writes a task anew may name the zone otherwise); a day is never the same as a time.
bool sameDate(const std::optional<DateComponents>& one, const std::optional<DateComponents>& other)
{
    if (one == other)
        return true;
    if (!one || !other || one->hour.has_value() != other->hour.has_value())
        return false;
    const auto first = eventstore::dateFromComponents(*one);
    return first && first == eventstore::dateFromComponents(*other);
}

} // namespace

SeriesStanding standingOf(const Reminder& reminder)
{
    return SeriesStanding { reminder.startDateComponents(), reminder.dueDateComponents(),
        reminder.isCompleted(), reminder.repetition() != TaskRepetition::none };
}

SeriesStanding standingOf(const ics::Todo& todo)
{
    return SeriesStanding { todo.start, todo.due, todo.completed || todo.cancelled,
        todo.repetition != TaskRepetition::none };
}

bool seriesMovedOn(const SeriesStanding& now, const SeriesStanding& seen)
{
    if (now.completed != seen.completed || now.repeats != seen.repeats)
        return true;
    if (now.due || seen.due)
        return !sameDate(now.due, seen.due);
    return !sameDate(now.start, seen.start);
}

} // namespace tidemark

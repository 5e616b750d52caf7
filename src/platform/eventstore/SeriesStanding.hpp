#pragma once

#include "platform/foundation/Date.hpp"

#include <optional>

namespace tidemark {

class Reminder;
namespace ics {
struct Todo;
}

// Where a repeating task stands: the dates of the occurrence it stands at, whether it is
// completed (its last occurrence done, or the whole series ended), and whether it repeats still.
struct SeriesStanding {
    std::optional<DateComponents> start;
    std::optional<DateComponents> due;
    bool completed = false;
    bool repeats = true;

    bool operator==(const SeriesStanding&) const = default;
};

SeriesStanding standingOf(const Reminder& reminder);
// A task as its file reads (a cancelled one counts as ended).
SeriesStanding standingOf(const ics::Todo& todo);

// Whether a repeating task, standing as `now`, has moved on from where it stood when it was
// seen (`seen`): another device completed or ended it (it is completed, or repeats no more,
// where it was not), took it back, or stands it at another occurrence. Occurrences are told
// apart by their due dates, by their starts where neither has a due date: a start of a task
// without one of its own is implied by its creation and names no occurrence.
//
// The one rule for every write that acts on the occurrence someone saw: a completion (from the
// popover, the automatic removal), its undo and redo, and the commit that writes each of them.
bool seriesMovedOn(const SeriesStanding& now, const SeriesStanding& seen);

} // namespace tidemark

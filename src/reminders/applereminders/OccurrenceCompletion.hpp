#pragma once

#include "core/Error.hpp"
#include "platform/eventstore/Reminder.hpp"
#include "platform/eventstore/SeriesStanding.hpp"
#include "reminders/applereminders/AppleReminders.hpp"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tidemark {

// The road of a repeating task through the task lists when the occurrence it stands at is
// completed, and back when that is undone and redone. Completing goes on to the next
// occurrence not yet past and keeps the occurrence done as a completed task of its own
// (`EventStore::completeOccurrence`); undoing puts back what the completion changed and
// removes the occurrence done (`EventStore::restoreOccurrence`); redoing completes it again.
// Undo and redo are changes of the series as it stands then: where another device has moved
// it on, completed, ended or deleted it since (`seriesMovedOn`), they leave it as it is and
// say so.
//
// Each occurrence is completed, put back and completed again in a commit of its own: a series
// the store leaves as it is (a rule or dates it cannot follow, single occurrences changed
// elsewhere, changed elsewhere since) is refused alone, with what that means to a person, and
// the other series, and whatever else the same request writes, are written all the same. The
// service registers the undo and redo steps (`AppleRemindersService`); this class does the
// writing.
class OccurrenceCompletion {
public:
    // An occurrence completed: the series as it stood before, where the completion left it
    // (`after`), and the task that keeps the occurrence done (none written where the series
    // ended with it).
    struct Step {
        std::string id;
        std::optional<std::string> title;
        std::optional<DateComponents> start;
        std::optional<DateComponents> due;
        std::optional<std::string> rule;
        Date completion;
        std::string doneID;
        SeriesStanding after;
    };
    // What a run of completions did: the occurrences completed, and why each series that
    // was not completed was refused, by its identifier.
    struct Outcome {
        std::vector<Step> steps;
        std::map<std::string, Error> refused;
    };
    // A series to complete again: the occurrence undone (its identifier, the dates it stood
    // at, and when it was completed).
    using Again = std::vector<Step>;

    explicit OccurrenceCompletion(AppleReminders& reminders);

    // Completes the occurrence each series stands at (as read just now), at its date.
    Outcome complete(const std::vector<std::pair<Reminder, Date>>& occurrences);
    // The same for series named by identifier, read again first (a redo); one no longer
    // stored is passed over, and one gone on to another occurrence elsewhere since is
    // refused: done again is the occurrence undone, never a later one.
    Outcome completeAgain(const Again& occurrences);
    // Puts each series back at the occurrence it stood at, open, and removes the occurrence
    // done, each in a commit of its own: the series file becomes what it was (as a new
    // revision) where nothing changed it since. Answers what completes them again, and why
    // each series that was left as it is was refused.
    struct Reverted {
        Again again;
        std::map<std::string, Error> refused;
    };
    Reverted revert(const std::vector<Step>& steps);

private:
    Outcome complete(const std::vector<std::pair<Reminder, Date>>& occurrences,
        Error (*explained)(const EventStoreError&));

    AppleReminders& m_reminders;
};

} // namespace tidemark

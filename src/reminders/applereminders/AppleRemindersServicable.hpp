#pragma once

#include "core/Error.hpp"
#include "core/Submittable.hpp"
#include "platform/foundation/DateComponentsFormatter.hpp"
#include "platform/foundation/UndoManager.hpp"
#include "platform/reactive/Publisher.hpp"
#include "reminders/Reminder.hpp"
#include "reminders/ReminderMerge.hpp"
#include "reminders/RemindersSlice.hpp"
#include "reminders/UndoRefusal.hpp"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tidemark {

// The calendar task lists as the storage middleware sees them. The reminder operations
// block and throw (std::exception) on failure: callers run them off the main thread, one
// at a time. `undoManager`, `changes` and `stopObserving` belong to the main thread.
//
// The formatter writes an untitled reminder's span as its stored title, and a title read
// back that equals that span reads as empty; none leaves titles as they are.
class AppleRemindersServicable {
public:
    using Formatter = std::shared_ptr<const DateComponentsFormatter>;
    // Reminders a write left as they were, each with why, by identifier.
    using Refusals = std::map<std::string, Error>;

    virtual ~AppleRemindersServicable() = default;

    virtual std::shared_ptr<UndoManager> undoManager() const = 0;
    virtual void setUndoManager(const std::shared_ptr<UndoManager>& manager) = 0;
    // The target under which the undo steps of this service are registered.
    virtual UndoManager::Target undoTarget() const { return this; }

    // One value per change of the lists while access is granted; the newest stream only.
    virtual rx::Publisher<rx::Unit> changes() = 0;
    // One value per undo or redo of this service's changes that left reminders as another
    // device or program has them (or could not write them), on the main thread; the newest
    // stream only (asking for another ends the one before). None where undo and redo write
    // whatever they are asked. Main thread only.
    virtual rx::Publisher<UndoRefusal> undoRefusals() { return rx::Empty<UndoRefusal>(); }
    // Ends the stream of `changes` at its next value, and that of `undoRefusals` now.
    virtual void stopObserving() = 0;

    virtual std::set<AnySource> sources() = 0;
    // The stored reminders, with the identifiers the store gave them.
    virtual std::set<AnyReminder> create(
        const std::set<AnyReminder>& reminders, const Formatter& formatter)
        = 0;
    // The incomplete reminders of the lists named; of the default list when none matches.
    virtual std::set<AnyReminder> fetchReminders(
        const std::vector<std::string>& listIDs, const Formatter& formatter)
        = 0;
    // Writes what the user changed in each reminder: the fields that differ from its
    // version in `read` (every field of one without a read version), onto the reminder as
    // it is stored now, so that a change another device synced meanwhile stays
    // (`mergedChange`). Answers the reminders it could not write, each with why, by id: a
    // refusal of one (a repeating task whose occurrence cannot be completed) leaves the
    // others written.
    virtual Refusals update(const std::set<AnyReminder>& reminders, const ReadReminders& read,
        const Formatter& formatter)
        = 0;
    // The same for changes tried again (after a failure, or brought back from the last run):
    // each was made from its version in `from`, maybe long ago. Where another device has changed
    // since one of the fields the change changes, the reminder is refused (the failure
    // `reminderFailure::changedOnAnotherDevice`) instead of written over, and one that is gone
    // is refused as gone; a reminder without a version in `from` is written as `update` writes
    // it.
    virtual Refusals updateTriedAgain(const std::set<AnyReminder>& reminders,
        const ReadReminders& from, const Formatter& formatter)
    {
        return update(reminders, from, formatter);
    }
    virtual void delete_(const std::set<std::string>& identifiers, const Formatter& formatter) = 0;
    // Where the folder holds no list at all, makes one, directly in the folder (as todoman
    // keeps its own lists), and answers with it; none when a list is there already, and
    // nothing is made then: two requests, or one and a list another program brought
    // meanwhile, leave one list. Its failure says why in a person's words.
    virtual std::optional<AnyList> makeFirstList() = 0;

    // Finishes with one value once access is granted; fails when the user refused it or it
    // could not be asked for. Never blocks: the question goes to the main thread.
    virtual rx::Publisher<EquatableVoid, Error> requestAccess() = 0;
    // The answer kept now, and the folder the lists are read from.
    virtual AppleRemindersAction::Authorization authorization() const = 0;
    // Forgets a kept refusal: the next request asks the user again. A grant is kept.
    virtual void forgetRefusal() = 0;
};

} // namespace tidemark

#pragma once

#include "core/Action.hpp"
#include "core/Submittable.hpp"
#include "reminders/Reminder.hpp"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace tidemark {

// The reminders and the accounts with their lists as last read from the data source in
// use, with the progress of every request on them. The sources stay none until a first
// read succeeds, so a view can tell "never read" from "no accounts".
// What the person did that a change of the reminders carries out, so that its failure can
// name what did not happen: a snooze and an edit are both updates, and so is a removal that
// archives.
enum class ReminderChangeAct {
    save, // a new reminder entered
    edit, // its title or times changed
    removal, // deleted, or archived as completed
    snooze, // put off from its notification
};

// A change of a reminder that the data source answered with an error. It is kept, with the
// reminder and the error, until the user submits it again or discards it, or a read shows it
// made after all: a reminder typed in is never dropped without a word.
struct FailedReminderChange {
    enum class Operation {
        create,
        update,
        delete_,
    };
    Operation operation = Operation::create;
    // A creation or an update: the reminder as submitted; a deletion: as it stood.
    AnyReminder reminder;
    Error error;
    // What the person did, where the operation alone does not say it (see `actOf`).
    std::optional<ReminderChangeAct> act = std::nullopt;
    // An update: the reminder as it stood when the person changed it, so that trying the
    // change again writes the fields they changed and nothing else, and sees where another
    // device changed one of those since. None where it is not known (a change kept by an
    // earlier version of the program).
    std::optional<AnyReminder> changedFrom = std::nullopt;

    bool operator==(const FailedReminderChange&) const = default;
};

// What the failed change was to the person: its act where it is known, else what its operation
// is (a creation saves, an update edits, a deletion removes).
ReminderChangeAct actOf(const FailedReminderChange& change);

struct RemindersStore {
    using Items = ReminderSet;
    using Sources = std::optional<std::set<AnySource>>;

    SubmittableValueState<Items> items;
    SubmittableValueState<Sources> sources;
    // The versions that pending updates took out of the reminders' value: an update that
    // fails puts its reminder's version back. Forgotten with the submitted values.
    Items replacedItems;
    // The changes that failed, by reminder id (one per reminder: the latest).
    std::map<std::string, FailedReminderChange> failedItems;
    // The acts of the pending changes that were submitted with one, by reminder id; forgotten
    // with the submitted values.
    std::map<std::string, ReminderChangeAct> submittedActs;
    // The versions pending updates tried again were made from, by reminder id: should one fail
    // again, its failure keeps that version. Forgotten with the submitted values.
    std::map<std::string, AnyReminder> submittedFrom;
    // The submitted creations and updates the data source answered as made, by reminder id:
    // they stay among the submitted values (and listed so) until a read shows them, and are
    // saved. Forgotten with the submitted values.
    std::set<std::string> answeredChanges;
    // Where the bytes are of what the last run kept and this one could not read back (as a
    // person types the path): the popover says so until the person lets it go.
    std::optional<std::string> keptUnreadable;

    bool operator==(const RemindersStore&) const = default;
};

// A model operation on the reminders (identified by their `id`) or on the sources.
using RemindersItemsAction
    = ModelOperationAction<RemindersStore::Items, EquatableVoid, std::string>;
using RemindersSourcesAction
    = ModelOperationAction<RemindersStore::Sources, EquatableVoid, std::string>;

struct RemindersStoreActionCases {
    struct Items {
        RemindersItemsAction action;
        // What the person did that a submitted change carries out, where the change alone
        // does not say it (a snooze is an update like any edit); kept for its failure.
        std::optional<ReminderChangeAct> act = std::nullopt;
        // A submitted update tried again: the versions the changes were made from (their
        // `changedFrom`), by reminder id. It writes what the person changed from that version
        // and nothing else, and where another device changed one of those fields since, the
        // reminder is refused instead of written over.
        ReminderSet changedFrom = {};
        bool operator==(const Items&) const = default;
    };
    struct Sources {
        RemindersSourcesAction action;
        bool operator==(const Sources&) const = default;
    };
    // Forget the failed changes of these reminders (the user let them go).
    struct DiscardFailed {
        std::set<std::string> ids;
        bool operator==(const DiscardFailed&) const = default;
    };
    // Read what the last run kept of what was typed and never saved (at start).
    struct ReadKept {
        bool operator==(const ReadKept&) const = default;
    };
    // What the last run kept, back as failed changes: the popover lists them with Try Again
    // and Discard. And where the bytes are of what could not be read back, if anything.
    struct Restore {
        std::vector<FailedReminderChange> changes;
        std::optional<std::string> unreadableAt = std::nullopt;
        bool operator==(const Restore&) const = default;
    };
    // The person let go of the popover's word that something kept could not be read back.
    struct DismissKeptUnreadable {
        bool operator==(const DismissKeptUnreadable&) const = default;
    };
    // What is being typed (a card's title, an edit in a row) is kept now: a second after the
    // first change not kept yet.
    struct KeepTyped {
        bool operator==(const KeepTyped&) const = default;
    };
    // The program ends: what was typed and never saved is kept for the next start, unless the
    // person chose to quit without it.
    struct KeepUnsaved {
        bool operator==(const KeepUnsaved&) const = default;
    };
    using Variant = std::variant<Items, Sources, DiscardFailed, ReadKept, Restore,
        DismissKeptUnreadable, KeepTyped, KeepUnsaved>;
};

struct RemindersStoreAction : ActionOf<RemindersStoreActionCases> {
    using ActionOf::ActionOf;
};

// Folds a request step into the slice. Reminders: status, then the submitted sets, then
// the removal of the old versions of updated reminders, then a read's new value. Sources:
// status, then a read's new value (submitted sources are not recorded).
//
// A failed creation, update or deletion is never left among the submitted values, where it
// would look done: what the operation had pending becomes failed changes (the data sources
// answer each operation's requests in the order they were submitted, so whatever is still
// pending when one fails was part of it or is answered later, and a later read settles the
// latter); a creation's or an update's answer that names its submission fails those reminders
// alone (a data source that refuses one reminder of a request writes the others), and the
// others stay pending for their own answers. A failed update puts back the version it replaced.
// Submitting a change of a reminder again forgets its failure. A failed change keeps the act it was
// submitted with; an update that failed to complete a reminder the store holds as open was a
// removal (archived). A failed update keeps the version it was made from: the one it was tried
// again from, or else the version it replaced; one refused because another device changed the
// same fields keeps the version it replaced, which the person now sees, so that trying it again
// writes over that knowingly. A successful read forgets a failed creation whose reminder it holds,
// a failed update whose change it holds (every field the person changed as they left it) and a
// failed deletion whose reminder it no longer holds; the others stay until the user decides.
// Changes brought back from the last run join the failed ones, except where this run failed the
// same reminder already or the store holds the change.
void remindersStoreReducer(RemindersStore& state, const RemindersStoreAction& action);

// Whether `stored` holds what the failed creation or update made: the created reminder, or every
// field the update changed as the person left it (the whole reminder where the version it was
// made from is not known).
bool failedChangeIsMade(const FailedReminderChange& change, const AnyReminder& stored);

// The failed creations: the reminders the data source never made.
RemindersStore::Items failedCreations(const RemindersStore& state);

// What the person typed that no data source holds: the failed creations and edits, which the
// popover's list keeps.
RemindersStore::Items unsavedEntries(const RemindersStore& state);

// What the person typed that no data source holds yet: the unsaved entries and, while a request
// is under way, the creations still waiting for the data source's answer (a slow first list),
// each once. A creation answered as made is saved, though it is among the submitted values
// until the next read.
RemindersStore::Items entriesNotYetSaved(const RemindersStore& state);

} // namespace tidemark

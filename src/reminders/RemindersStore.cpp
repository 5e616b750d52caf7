/*
 * Reduces the reminders store: the listed reminders' set operations, the data sources, and the
 * bookkeeping that turns failed requests into failed changes a person can see and try again. On
 * submission reduceItems records each reminder's act, the version it was changed from and the
 * stored version it replaces. A failed answer moves the submitted reminders into failedItems
 * through fail, listing the replaced version again, while a successful one marks their ids as
 * answered. A successful read clears all per-submission records and drops failures the data source
 * now shows as made; the queries at the end read failedItems and pending creations.
 */
#include "reminders/RemindersStore.hpp"

#include "core/Overloaded.hpp"
#include "reminders/ReminderFailures.hpp"
#include "reminders/ReminderMerge.hpp"

#include <algorithm>
#include <iterator>

namespace tidemark {

namespace {

using Operation = FailedReminderChange::Operation;

// What `submitted` held for the failed operation becomes failed changes: all of it, or where
// the answer names its submission (`only`), those members alone; the others still wait for
// answers of their own.
void fail(RemindersStore& state, std::optional<RemindersStore::Items>& submitted,
    Operation operation, const Error& error, const std::set<std::string>* only = nullptr)
{
    // No submission of this operation is pending, so there is nothing to fail.
    if (!submitted)
        return;
    // Submitted {a, b} with an answer naming {a} fails only a and leaves b waiting.
    RemindersStore::Items failing = only ? membersWithIdentifiers(*submitted, *only) : *submitted;
    for (const AnyReminder& reminder : failing) {
        FailedReminderChange change { operation, reminder, error, std::nullopt };
        // The act is taken out, so a later submission of the same id does not inherit it.
        if (const auto act = state.submittedActs.find(reminder.id);
            act != state.submittedActs.end()) {
            change.act = act->second;
            state.submittedActs.erase(act);
        }
        if (operation == Operation::update) {
            // The first entry of the id's range, checked to carry that id, is the stored version
            // this update replaced.
            const auto replaced = remindersWithID(state.replacedItems, reminder.id).first;
            const bool replacedHeld
                = replaced != state.replacedItems.end() && replaced->id == reminder.id;
            // The version it was tried again from stays what it was made from, unless another
            // device's change of the same fields refused it: then it is made from the version
            // listed now, the person's fields over it, which is what the row shows and what
            // trying it again writes.
            if (const auto from = state.submittedFrom.find(reminder.id);
                from != state.submittedFrom.end()) {
                // In the conflict case changedFrom stays empty here and becomes the replaced
                // version below, so a retry is measured against what is listed now.
                if (!reminderFailure::isChangedOnAnotherDevice(error))
                    change.changedFrom = from->second;
                else if (replacedHeld)
                    change.reminder = mergedChange(*replaced, reminder, &from->second);
                state.submittedFrom.erase(from);
            }
            // The stored version is listed again, as it still is in the data source.
            if (replacedHeld) {
                // Completing an open reminder is how a removal archives it.
                if (!change.act && reminder.completionDate && !replaced->completionDate)
                    change.act = ReminderChangeAct::removal;
                // With no recorded from-version, the replaced version stands as the one the change
                // was made from.
                if (!change.changedFrom)
                    change.changedFrom = *replaced;
                // The update did not reach the data source, so its replaced version goes back into
                // the listing and leaves replacedItems.
                state.items.value.insert(replaced.element());
                state.replacedItems.erase(replaced);
            }
        }
        // A later failure of the same id replaces the earlier one.
        state.failedItems.insert_or_assign(reminder.id, std::move(change));
    }
    // Where the answer named its submission only those members leave the pending value; it is
    // dropped whole when the answer named none or nothing is left in it.
    if (only)
        eraseMembersWithIdentifiers(*submitted, *only);
    if (!only || submitted->empty())
        submitted.reset();
}

// Each reminder of a submitted change keeps the act it came with, or none.
void noteActs(RemindersStore& state, const std::set<std::string>& ids,
    const std::optional<ReminderChangeAct>& act)
{
    // Erasing where no act is given keeps an act noted for an earlier submission of the id from
    // being credited to this one.
    for (const std::string& id : ids) {
        if (act)
            state.submittedActs.insert_or_assign(id, *act);
        else
            state.submittedActs.erase(id);
    }
}

std::set<std::string> idsOf(const RemindersStore::Items& reminders)
{
    std::set<std::string> ids;
    for (const AnyReminder& reminder : reminders)
        ids.insert(ids.end(), reminder.id);
    return ids;
}

// A read shows what the data source holds: failures it shows made are forgotten.
void settleFailures(RemindersStore& state)
{
    const auto& read = state.items.value;
    for (auto it = state.failedItems.begin(); it != state.failedItems.end();) {
        FailedReminderChange& change = it->second;
        const AnyReminder* stored = findReminder(read, it->first);
        bool made = false;
        switch (change.operation) {
        case Operation::create:
        case Operation::update:
            // A creation or update is made once the read lists the reminder holding it, as
            // failedChangeIsMade decides.
            made = stored && failedChangeIsMade(change, *stored);
            break;
        case Operation::delete_:
            // A deletion is made once the id is gone; while it is still listed, the failure shows
            // the version listed now.
            made = stored == nullptr;
            if (stored)
                change.reminder = *stored;
            break;
        }
        it = made ? state.failedItems.erase(it) : std::next(it);
    }
}

void reduceItems(RemindersStore& state, const RemindersItemsAction& action,
    const std::optional<ReminderChangeAct>& act, const ReminderSet& changedFrom)
{
    // Submitted again: pending, no longer failed.
    if (auto create = action.asCreate(); create && create->asSubmit()) {
        // Submitting again drops the id's earlier failure and answer, so it counts as pending once
        // more.
        noteActs(state, idsOf(create->asSubmit()->input), act);
        for (const AnyReminder& reminder : create->asSubmit()->input) {
            state.failedItems.erase(reminder.id);
            state.answeredChanges.erase(reminder.id);
        }
    } else if (auto update = action.asUpdate(); update && update->asSubmit()) {
        noteActs(state, idsOf(update->asSubmit()->input), act);
        for (const AnyReminder& reminder : update->asSubmit()->input) {
            state.failedItems.erase(reminder.id);
            state.answeredChanges.erase(reminder.id);
            // Without a from-version for the id, fail has only the replaced version to measure the
            // change against.
            if (const AnyReminder* from = findReminder(changedFrom, reminder.id))
                state.submittedFrom.insert_or_assign(reminder.id, *from);
            else
                state.submittedFrom.erase(reminder.id);
            // Recorded before reduceSetOperation applies the action, so this is the version listed
            // before this submission; an earlier record for the id is erased first, leaving only
            // the latest.
            if (const auto stored = remindersWithID(state.items.value, reminder.id).first;
                stored != state.items.value.end() && stored->id == reminder.id) {
                eraseMembersWithIdentifiers(state.replacedItems, { reminder.id });
                state.replacedItems.insert(stored.element());
            }
        }
    } else if (auto remove = action.asDelete(); remove && remove->asSubmit()) {
        noteActs(state, remove->asSubmit()->input, act);
        // Deletions are not recorded among answered changes, so only their failure is cleared.
        for (const std::string& id : remove->asSubmit()->input)
            state.failedItems.erase(id);
    }

    // Runs after the submission records above and before the answers below, which read the pending
    // values it leaves.
    reduceSetOperation(state.items, action);

    auto& submitted = state.items.submittedValues;
    // The error of a step that carries a result that is not a success, else null.
    auto failure = [](const auto* step) -> const Error* {
        auto result = step ? step->asResult() : nullptr;
        return result && !result->result.isSuccess() ? &result->result.error() : nullptr;
    };
    // A failed creation or update fails only the reminders its answer names, or every pending one
    // when it names none; a failed deletion always fails every pending deletion.
    if (auto error = failure(action.asCreate())) {
        const auto& named = action.asCreate()->asResult()->submission;
        const std::set<std::string> ids = named ? idsOf(*named) : std::set<std::string> {};
        fail(state, submitted.create, Operation::create, *error, named ? &ids : nullptr);
    } else if (auto error = failure(action.asUpdate())) {
        const auto& named = action.asUpdate()->asResult()->submission;
        const std::set<std::string> ids = named ? idsOf(*named) : std::set<std::string> {};
        fail(state, submitted.update, Operation::update, *error, named ? &ids : nullptr);
    } else if (auto error = failure(action.asDelete())) {
        fail(state, submitted.delete_, Operation::delete_, *error);
    } else if (auto read = action.asRead(); read && read->successValue()) {
        // Every per-submission record is dropped and failures are settled against the listing just
        // read.
        state.replacedItems.clear();
        state.submittedActs.clear();
        state.submittedFrom.clear();
        state.answeredChanges.clear();
        settleFailures(state);
    } else {
        // Made: those the answer names, or, where it names none, every one still pending.
        auto made = [&state](const auto* step, const std::optional<ReminderSet>& pending) {
            const auto* result = step ? step->asResult() : nullptr;
            if (!result || !result->result.isSuccess())
                return;
            // Pending {a, b} with an answer naming {a} marks only a as answered; an answer naming
            // nothing marks both.
            const auto& named = result->submission ? result->submission : pending;
            if (named) {
                for (const AnyReminder& reminder : *named)
                    state.answeredChanges.insert(reminder.id);
            }
        };
        made(action.asCreate(), submitted.create);
        made(action.asUpdate(), submitted.update);
    }
}

} // namespace

void remindersStoreReducer(RemindersStore& state, const RemindersStoreAction& action)
{
    std::visit(overloaded {
                   [&state](const RemindersStoreAction::Items& items) -> void {
                       reduceItems(state, items.action, items.act, items.changedFrom);
                   },
                   [&state](const RemindersStoreAction::Sources& sources) -> void {
                       reduceValueOperation(state.sources, sources.action);
                   },
                   [&state](const RemindersStoreAction::DiscardFailed& discard) -> void {
                       // Ids without a failure are ignored.
                       for (const auto& id : discard.ids)
                           state.failedItems.erase(id);
                   },
                   [](const RemindersStoreAction::ReadKept&) -> void {},
                   [&state](const RemindersStoreAction::Restore& restore) -> void {
                       // Only a present location is taken; an absent one leaves any location
                       // already noted.
                       if (restore.unreadableAt)
                           state.keptUnreadable = restore.unreadableAt;
                       // What this run holds already (failed again, or read as made) stays
                       // as it is.
                       for (const FailedReminderChange& change : restore.changes) {
                           const std::string& id = change.reminder.id;
                           if (state.failedItems.contains(id))
                               continue;
                           // A restored creation or update the listing already holds is dropped; a
                           // restored deletion is skipped only when the id already failed in this
                           // run.
                           if (const AnyReminder* stored = findReminder(state.items.value, id);
                               stored && change.operation != Operation::delete_
                               && failedChangeIsMade(change, *stored))
                               continue;
                           state.failedItems.emplace(id, change);
                       }
                   },
                   [&state](const RemindersStoreAction::DismissKeptUnreadable&) -> void {
                       state.keptUnreadable.reset();
                   },
                   [](const RemindersStoreAction::KeepTyped&) -> void {},
                   [](const RemindersStoreAction::KeepUnsaved&) -> void {},
               },
        asVariant(action));
}

bool failedChangeIsMade(const FailedReminderChange& change, const AnyReminder& stored)
{
    switch (change.operation) {
    case Operation::create:
        // A creation counts as made by being listed at all; callers look the reminder up before
        // asking.
        return true;
    case Operation::update:
        // With a from-version only the fields the person changed must match, so another device's
        // change of other fields does not keep the failure; without one the stored reminder must
        // equal it whole.
        return change.changedFrom ? holdsChange(stored, change.reminder, *change.changedFrom)
                                  : stored == change.reminder;
    case Operation::delete_:
        // A stored version never makes a deletion; callers decide deletions by the id's absence.
        break;
    }
    return false;
}

ReminderChangeAct actOf(const FailedReminderChange& change)
{
    // An act noted at submission, such as a removal that archived by completing, wins over the
    // operation's default.
    if (change.act)
        return *change.act;
    switch (change.operation) {
    case Operation::create:
        return ReminderChangeAct::save;
    case Operation::update:
        return ReminderChangeAct::edit;
    case Operation::delete_:
        break;
    }
    return ReminderChangeAct::removal;
}

RemindersStore::Items failedCreations(const RemindersStore& state)
{
    RemindersStore::Items reminders;
    for (const auto& [id, change] : state.failedItems) {
        if (change.operation == Operation::create)
            reminders.insert(change.reminder);
    }
    return reminders;
}

RemindersStore::Items unsavedEntries(const RemindersStore& state)
{
    RemindersStore::Items reminders;
    for (const auto& [id, change] : state.failedItems) {
        // Only saves and edits are entries: a failed removal, including an update that completed
        // an open reminder, is left out.
        if (const ReminderChangeAct act = actOf(change);
            act == ReminderChangeAct::save || act == ReminderChangeAct::edit)
            reminders.insert(change.reminder);
    }
    return reminders;
}

RemindersStore::Items entriesNotYetSaved(const RemindersStore& state)
{
    RemindersStore::Items reminders = unsavedEntries(state);
    // Submitted creations stay among the submitted values until a read shows them; while no
    // request is under way, each was answered, and a failure would be among the failed ones.
    if (state.items.status != Status::loading)
        return reminders;
    if (const auto& pending = state.items.submittedValues.create) {
        for (const AnyReminder& reminder : *pending) {
            // Skips creations already among the failed ones and those an answer has marked as
            // made.
            if (!findReminder(reminders, reminder.id)
                && !state.answeredChanges.contains(reminder.id))
                reminders.insert(reminder);
        }
    }
    return reminders;
}

} // namespace tidemark

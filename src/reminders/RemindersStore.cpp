#include "reminders/RemindersStore.hpp"

#include "core/Overloaded.hpp"

#include <algorithm>
#include <iterator>

namespace tidemark {

namespace {

using Operation = FailedReminderChange::Operation;

// What `submitted` held for the failed operation becomes failed changes.
void fail(RemindersStore& state, std::optional<RemindersStore::Items>& submitted,
    Operation operation, const Error& error)
{
    if (!submitted)
        return;
    for (const AnyReminder& reminder : *submitted) {
        state.failedItems.insert_or_assign(
            reminder.id, FailedReminderChange { operation, reminder, error });
        if (operation != Operation::update)
            continue;
        // The stored version is listed again, as it still is in the data source.
        const auto replaced = remindersWithID(state.replacedItems, reminder.id).first;
        if (replaced != state.replacedItems.end() && replaced->id == reminder.id) {
            state.items.value.insert(replaced.element());
            state.replacedItems.erase(replaced);
        }
    }
    submitted.reset();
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
            made = stored != nullptr;
            break;
        case Operation::update:
            made = stored && *stored == change.reminder;
            break;
        case Operation::delete_:
            made = stored == nullptr;
            if (stored)
                change.reminder = *stored;
            break;
        }
        it = made ? state.failedItems.erase(it) : std::next(it);
    }
}

void reduceItems(RemindersStore& state, const RemindersItemsAction& action)
{
    // Submitted again: pending, no longer failed.
    if (auto create = action.asCreate(); create && create->asSubmit()) {
        for (const AnyReminder& reminder : create->asSubmit()->input)
            state.failedItems.erase(reminder.id);
    } else if (auto update = action.asUpdate(); update && update->asSubmit()) {
        for (const AnyReminder& reminder : update->asSubmit()->input) {
            state.failedItems.erase(reminder.id);
            if (const auto stored = remindersWithID(state.items.value, reminder.id).first;
                stored != state.items.value.end() && stored->id == reminder.id) {
                eraseMembersWithIdentifiers(state.replacedItems, { reminder.id });
                state.replacedItems.insert(stored.element());
            }
        }
    } else if (auto remove = action.asDelete(); remove && remove->asSubmit()) {
        for (const std::string& id : remove->asSubmit()->input)
            state.failedItems.erase(id);
    }

    reduceSetOperation(state.items, action);

    auto& submitted = state.items.submittedValues;
    auto failure = [](const auto* step) -> const Error* {
        auto result = step ? step->asResult() : nullptr;
        return result && !result->result.isSuccess() ? &result->result.error() : nullptr;
    };
    if (auto error = failure(action.asCreate())) {
        fail(state, submitted.create, Operation::create, *error);
    } else if (auto error = failure(action.asUpdate())) {
        fail(state, submitted.update, Operation::update, *error);
    } else if (auto error = failure(action.asDelete())) {
        fail(state, submitted.delete_, Operation::delete_, *error);
    } else if (auto read = action.asRead(); read && read->successValue()) {
        state.replacedItems.clear();
        settleFailures(state);
    }
}

} // namespace

void remindersStoreReducer(RemindersStore& state, const RemindersStoreAction& action)
{
    std::visit(overloaded {
                   [&state](const RemindersStoreAction::Items& items) -> void {
                       reduceItems(state, items.action);
                   },
                   [&state](const RemindersStoreAction::Sources& sources) -> void {
                       reduceValueOperation(state.sources, sources.action);
                   },
                   [&state](const RemindersStoreAction::DiscardFailed& discard) -> void {
                       for (const auto& id : discard.ids)
                           state.failedItems.erase(id);
                   },
               },
        asVariant(action));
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

} // namespace tidemark

#include "reminders/middleware/KeptEntriesMiddleware.hpp"

#include "entry/DataEntrySlice.hpp"
#include "platform/logging/LogCategories.hpp"
#include "reminders/ReminderFailures.hpp"

#include <algorithm>
#include <cctype>

namespace tidemark {

namespace {

using Operation = FailedReminderChange::Operation;

Error endedUnsavedError()
{
    return Error(
        "The program ended before the reminder was saved.", reminderFailure::endedUnsaved());
}

bool isBlank(const std::string& text)
{
    return std::all_of(
        text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

bool holds(const std::vector<FailedReminderChange>& changes, const std::string& id)
{
    return std::any_of(changes.begin(), changes.end(),
        [&id](const FailedReminderChange& change) { return change.reminder.id == id; });
}

} // namespace

std::vector<FailedReminderChange> entriesToKeep(const AppState& state)
{
    const RemindersStore& store = state.remindersStore;
    std::vector<FailedReminderChange> kept;
    for (const AnyReminder& reminder : entriesNotYetSaved(store)) {
        const auto failed = store.failedItems.find(reminder.id);
        kept.push_back(failed != store.failedItems.end()
                ? failed->second
                : FailedReminderChange {
                    Operation::create, reminder, endedUnsavedError(), ReminderChangeAct::save });
    }
    // A card's entry with a title typed, neither saved nor let go.
    const DataEntryState& entry = state.dataEntry;
    if (entryMayBeSaved(entry) && !isBlank(entry.editing->title) && !holds(kept, entry.editing->id))
        kept.push_back(
            { Operation::create, *entry.editing, endedUnsavedError(), ReminderChangeAct::save });
    return kept;
}

Store<AppState, AppAction>::Middleware keptEntriesMiddleware(
    std::shared_ptr<KeptEntriesStorable> storage)
{
    // What the start read and the state does not hold yet: an end that comes before it is
    // back keeps it again.
    struct Reading {
        bool read = false;
        std::vector<FailedReminderChange> unrestored;
    };
    auto reading = std::make_shared<Reading>();
    return [storage, reading](const AppState& state,
               const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
        const auto none = rx::Empty<AppAction>();
        if (!storage)
            return none;
        const Logger log = appLogger(logcategory::reminders);
        if (caseAt<AppAction::RemindersStore, RemindersStoreAction::ReadKept>(action)) {
            reading->read = true;
            reading->unrestored = storage->load();
            if (reading->unrestored.empty())
                return none;
            log.notice("Brought back " + std::to_string(reading->unrestored.size())
                + " reminders typed and never saved before the last run ended.");
            return rx::Just<AppAction>(AppAction::RemindersStore {
                RemindersStoreAction::Restore { reading->unrestored } });
        }
        if (caseAt<AppAction::RemindersStore, RemindersStoreAction::Restore>(action)) {
            reading->unrestored.clear();
            if (auto problem = storage->keep({}))
                log.error("The reminders brought back from the last run stay kept: " + *problem);
            return none;
        }
        if (caseAt<AppAction::RemindersStore, RemindersStoreAction::KeepUnsaved>(action)) {
            // Quit Anyway lets go of what the question named, which is what the state holds.
            std::vector<FailedReminderChange> changes = state.view.unsavedLetGo
                ? std::vector<FailedReminderChange> {}
                : entriesToKeep(state);
            const std::vector<FailedReminderChange> earlier
                = reading->read ? reading->unrestored : storage->load();
            for (const FailedReminderChange& change : earlier) {
                if (!holds(changes, change.reminder.id))
                    changes.push_back(change);
            }
            if (auto problem = storage->keep(changes))
                log.error("The reminders typed and never saved could not be kept for the next "
                          "start: "
                    + *problem);
            else if (!changes.empty())
                log.notice("Kept " + std::to_string(changes.size())
                    + " reminders typed and never saved for the next start.");
            return none;
        }
        return none;
    };
}

} // namespace tidemark

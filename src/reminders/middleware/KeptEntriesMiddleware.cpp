#include "reminders/middleware/KeptEntriesMiddleware.hpp"

#include "entry/DataEntrySlice.hpp"
#include "platform/foundation/XdgPlaces.hpp"
#include "platform/logging/LogCategories.hpp"
#include "platform/reactive/Timer.hpp"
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

// "1 reminder", "2 reminders".
std::string reminderCount(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " reminder" : " reminders");
}

// The entry an open card holds with a title typed, neither saved nor let go.
const AnyReminder* cardEntry(const DataEntryState& entry)
{
    return entryMayBeSaved(entry) && !isBlank(entry.editing->title) ? &*entry.editing : nullptr;
}

// Whether a pending update carries out an edit (not a snooze, nor a removal that archives).
bool isPendingEdit(const RemindersStore& store, const AnyReminder& reminder)
{
    if (const auto act = store.submittedActs.find(reminder.id); act != store.submittedActs.end())
        return act->second == ReminderChangeAct::edit;
    const AnyReminder* replaced = findReminder(store.replacedItems, reminder.id);
    return !(reminder.completionDate && replaced && !replaced->completionDate);
}

// What of the state decides what is kept and is written at once when it changes: what the data
// source refused or has not answered, and whether the person let it all go. Held by the
// middleware as last seen, compared at every action and copied only when it changed.
struct Held {
    std::map<std::string, FailedReminderChange> failedItems;
    bool loading = false;
    std::optional<ReminderSet> pendingCreations;
    std::optional<ReminderSet> pendingUpdates;
    std::set<std::string> answered;
    bool letGo = false;

    static Held of(const AppState& state)
    {
        const RemindersStore& store = state.remindersStore;
        const bool loading = store.items.status == Status::loading;
        return { store.failedItems, loading,
            loading ? store.items.submittedValues.create : std::nullopt,
            loading ? store.items.submittedValues.update : std::nullopt,
            loading ? store.answeredChanges : std::set<std::string> {}, state.view.unsavedLetGo };
    }
    bool isSeenIn(const AppState& state) const
    {
        const RemindersStore& store = state.remindersStore;
        const bool nowLoading = store.items.status == Status::loading;
        return loading == nowLoading && letGo == state.view.unsavedLetGo
            && (!loading
                || (pendingCreations == store.items.submittedValues.create
                    && pendingUpdates == store.items.submittedValues.update
                    && answered == store.answeredChanges))
            && failedItems == store.failedItems;
    }
};

// What is being typed, kept a little later when it changes: a card's entry, a row's edits.
struct Typed {
    std::optional<AnyReminder> card;
    std::optional<ReminderSet> rowEdits;

    static Typed of(const AppState& state)
    {
        const AnyReminder* card = cardEntry(state.dataEntry);
        return { card ? std::optional(*card) : std::nullopt, state.reminders.editing };
    }
    bool isSeenIn(const AppState& state) const
    {
        const AnyReminder* now = cardEntry(state.dataEntry);
        return (now ? card && *card == *now : !card) && rowEdits == state.reminders.editing;
    }
};

} // namespace

std::vector<FailedReminderChange> entriesToKeep(const AppState& state)
{
    // Quit Anyway lets go of what the question named, which is what the state holds.
    if (state.view.unsavedLetGo)
        return {};
    const RemindersStore& store = state.remindersStore;
    std::vector<FailedReminderChange> kept;
    for (const AnyReminder& reminder : entriesNotYetSaved(store)) {
        const auto failed = store.failedItems.find(reminder.id);
        kept.push_back(failed != store.failedItems.end()
                ? failed->second
                : FailedReminderChange {
                    Operation::create, reminder, endedUnsavedError(), ReminderChangeAct::save });
    }
    // An edit the data source has not answered yet, with the version it was made from.
    if (const auto& pending = store.items.submittedValues.update;
        pending && store.items.status == Status::loading) {
        for (const AnyReminder& reminder : *pending) {
            if (holds(kept, reminder.id) || store.answeredChanges.contains(reminder.id)
                || !isPendingEdit(store, reminder))
                continue;
            std::optional<AnyReminder> from;
            if (const auto tried = store.submittedFrom.find(reminder.id);
                tried != store.submittedFrom.end())
                from = tried->second;
            else if (const AnyReminder* replaced = findReminder(store.replacedItems, reminder.id))
                from = *replaced;
            kept.push_back({ Operation::update, reminder, endedUnsavedError(),
                ReminderChangeAct::edit, std::move(from) });
        }
    }
    if (const AnyReminder* card = cardEntry(state.dataEntry); card && !holds(kept, card->id))
        kept.push_back({ Operation::create, *card, endedUnsavedError(), ReminderChangeAct::save });
    // An edit typed into a row and not submitted, made from the reminder as it is listed.
    if (const auto& edits = state.reminders.editing) {
        for (const AnyReminder& edit : *edits) {
            const AnyReminder* listed = findReminder(store.items.value, edit.id);
            if (!listed || holds(kept, edit.id))
                continue;
            kept.push_back(
                { Operation::update, edit, endedUnsavedError(), ReminderChangeAct::edit, *listed });
        }
    }
    return kept;
}

Store<AppState, AppAction>::Middleware keptEntriesMiddleware(
    std::shared_ptr<KeptEntriesStorable> storage, std::shared_ptr<const Clock> clock)
{
    struct Keeping {
        // The start has read what the last run kept: from then on the file is this run's.
        bool read = false;
        // The program ended: nothing is written after its last keep.
        bool ended = false;
        // What the start read and the state does not hold yet: kept on until it is back.
        std::vector<FailedReminderChange> unrestored;
        // What the file holds, as far as this run knows.
        std::vector<FailedReminderChange> onDisk;
        // A keep of what is being typed is on its way.
        bool typingAwaited = false;
        Held held;
        Typed typed;
    };
    auto keeping = std::make_shared<Keeping>();
    // What there is to keep now: the state's, and what was read and is not back yet.
    auto wanted = [keeping](const AppState& state) {
        std::vector<FailedReminderChange> changes = entriesToKeep(state);
        for (const FailedReminderChange& change : keeping->unrestored) {
            if (!holds(changes, change.reminder.id))
                changes.push_back(change);
        }
        return changes;
    };
    auto keepSoon = [storage, keeping, wanted](const AppState& state) {
        std::vector<FailedReminderChange> changes = wanted(state);
        if (changes == keeping->onDisk)
            return;
        storage->keepSoon(changes);
        keeping->onDisk = std::move(changes);
    };
    return [storage, clock, keeping, wanted, keepSoon](const AppState& state,
               const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
        const auto none = rx::Empty<AppAction>();
        if (!storage || keeping->ended)
            return none;
        const Logger log = appLogger(logcategory::reminders);
        if (caseAt<AppAction::RemindersStore, RemindersStoreAction::KeepUnsaved>(action)) {
            // An end before the start read the file keeps what the file holds too.
            if (!keeping->read)
                keeping->unrestored = storage->load().changes;
            keeping->ended = true;
            const std::vector<FailedReminderChange> changes = wanted(state);
            if (auto problem = storage->keep(changes))
                log.error("The reminders typed and never saved could not be kept for the next "
                          "start: "
                    + *problem);
            else if (!changes.empty())
                log.notice("Kept " + reminderCount(changes.size())
                    + " typed and never saved for the next start.");
            return none;
        }
        std::optional<rx::Publisher<AppAction>> answer;
        if (caseAt<AppAction::RemindersStore, RemindersStoreAction::ReadKept>(action)) {
            if (keeping->read)
                return none;
            KeptEntriesRead kept = storage->load();
            keeping->read = true;
            keeping->unrestored = kept.changes;
            // A file set aside holds nothing of this run's; one left in place is never written.
            keeping->onDisk = std::move(kept.changes);
            if (!keeping->unrestored.empty())
                log.notice("Brought back " + reminderCount(keeping->unrestored.size())
                    + " typed and never saved before the last run ended.");
            if (!keeping->unrestored.empty() || kept.unreadableAt) {
                std::optional<std::string> shown;
                if (kept.unreadableAt)
                    shown = XdgPlaces().shown(*kept.unreadableAt);
                answer = rx::Just<AppAction>(AppAction::RemindersStore {
                    RemindersStoreAction::Restore { keeping->unrestored, shown } });
            }
        } else if (caseAt<AppAction::RemindersStore, RemindersStoreAction::Restore>(action)) {
            // The state holds them now, or holds them made: those go from the file.
            keeping->unrestored.clear();
            if (keeping->read) {
                keeping->held = Held::of(state);
                keeping->typed = Typed::of(state);
                keepSoon(state);
            }
            return none;
        } else if (caseAt<AppAction::RemindersStore, RemindersStoreAction::KeepTyped>(action)) {
            keeping->typingAwaited = false;
            keeping->typed = Typed::of(state);
            if (keeping->read)
                keepSoon(state);
            return none;
        }
        if (!keeping->read)
            return answer ? *answer : none;
        // What the data source refused or answered, Try Again, Discard, Quit Anyway: at once.
        if (!keeping->held.isSeenIn(state)) {
            keeping->held = Held::of(state);
            keeping->typed = Typed::of(state);
            keepSoon(state);
        } else if (!keeping->typed.isSeenIn(state)) {
            // What is typed: with what follows it within the next moment.
            keeping->typed = Typed::of(state);
            if (!keeping->typingAwaited) {
                keeping->typingAwaited = true;
                const auto keptAt = clock->now() + typingKeptAfter;
                auto later = rx::timerPast([clock] { return clock->now(); }, keptAt)
                                 .map([](const rx::Unit&) -> AppAction {
                                     return AppAction::RemindersStore {
                                         RemindersStoreAction::KeepTyped {}
                                     };
                                 });
                return answer ? rx::merge(*answer, later) : later;
            }
        }
        return answer ? *answer : none;
    };
}

} // namespace tidemark

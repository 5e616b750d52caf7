/*
 * Serves the storage middleware's requests on the calendar task lists through one AppleReminders,
 * wrapping each public request in explainingTaskListFailures. Creations, updates and deletions go
 * through private helpers that take a Registration: posted ones come from worker threads and
 * register their undo step on the main queue, while immediate ones are undo or redo steps that
 * register their own inverse at once, which the undo manager then keeps as the redo. Each
 * registered step first checks m_lifetime and the undo manager, and whatever an undo leaves
 * unwritten is logged and sent to the newest undoRefusals subject. Completing a repeating task
 * goes through m_occurrences, not through a plain save.
 */
#include "reminders/applereminders/AppleRemindersService.hpp"

#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/foundation/Uuid.hpp"
#include "platform/logging/LogCategories.hpp"
#include "reminders/ReminderFailures.hpp"
#include "reminders/ReminderMerge.hpp"
#include "reminders/applereminders/AppleRemindersError.hpp"
#include "reminders/applereminders/EventStoreAdapters.hpp"
#include "reminders/applereminders/TaskListFailures.hpp"

#include <atomic>
#include <chrono>
#include <map>

namespace tidemark {

namespace {

// Where a repeating task stood when the person saw it, open.
SeriesStanding seenStanding(const AnyReminder& seen)
{
    // Built from the version the person saw: its start and due, `false` for the open standing the
    // comment above names, and whether it repeats at all, to be compared with the task's standing
    // on disk.
    return SeriesStanding { seen.startDateComponents, seen.dueDateComponents, false,
        seen.repetition != ReminderRepetition::none };
}

// The title an untitled reminder is stored with; none when its span gives no text.
std::optional<std::string> storedDefaultTitle(
    const AnyReminder& reminder, const DateComponentsFormatter& formatter)
{
    // An empty span gives none, so the caller sets no title instead of storing an empty string.
    std::string title = defaultTitle(reminder, formatter);
    if (title.empty())
        return std::nullopt;
    return title;
}

// The title the person knows a reminder by: an untitled one's is its span.
std::string shownTitle(
    const AnyReminder& reminder, const AppleRemindersServicable::Formatter& formatter)
{
    // Without a formatter, an untitled reminder answers its empty title as it is.
    if (reminder.title.empty() && formatter)
        return defaultTitle(reminder, *formatter);
    return reminder.title;
}

// Why an undo or redo left a reminder as another device or program has it now.
Error changedSinceError(const std::string& what)
{
    return Error(what, reminderFailure::changedSince());
}

// Why a whole undo or redo failed, as a person is told it.
Error explainedUndoFailure(const std::exception& error)
{
    // Tried in order: an ErrorException already carries the person's error, an EventStoreError is
    // explained by undoError, and anything else keeps its what() text marked as unexpected.
    if (const auto* explained = dynamic_cast<const ErrorException*>(&error))
        return explained->error();
    if (const auto* store = dynamic_cast<const EventStoreError*>(&error))
        return undoError(*store);
    return Error(error.what(), reminderFailure::unexpected());
}

// What an undo or redo could not write goes to the log, and to the person.
void logRefusals(const AppleRemindersServicable::Refusals& refused)
{
    // One info line per refused reminder; the person hears of them only through the UndoRefusal
    // the caller builds.
    for (const auto& [id, error] : refused)
        appLogger(logcategory::reminders)
            .info("undoing or redoing a change of the task " + id
                + " left it as it is: " + error.description);
}

} // namespace

// m_occurrences is built from *m_appleReminders, so m_appleReminders has to be declared before it
// in the class: members are initialized in declaration order, whatever order this list gives.
AppleRemindersService::AppleRemindersService(
    EventStoreOptions options, const std::shared_ptr<UndoManager>& undoManager)
    : m_undoManager(undoManager)
    , m_appleReminders(std::make_unique<AppleReminders>(std::move(options)))
    , m_occurrences(*m_appleReminders)
{
}

AppleRemindersService::~AppleRemindersService() = default;

std::shared_ptr<UndoManager> AppleRemindersService::undoManager() const
{
    std::lock_guard lock(m_mutex);
    // The manager is held weakly: once its owner lets it go, this answers null and registerUndo
    // registers nothing.
    return m_undoManager.lock();
}

void AppleRemindersService::setUndoManager(const std::shared_ptr<UndoManager>& manager)
{
    std::lock_guard lock(m_mutex);
    m_undoManager = manager;
}

bool AppleRemindersService::hasFullAccess() const
{
    return m_appleReminders->eventStore().authorizationStatus(EntityType::reminder)
        == AuthorizationStatus::fullAccess;
}

rx::Publisher<rx::Unit> AppleRemindersService::changes()
{
    EventStore* store = &m_appleReminders->eventStore();
    // Once the service is destroyed, m_lifetime is gone, `alive` locks to null, and the filter
    // lets no change through.
    std::weak_ptr<int> alive = m_lifetime;
    // The access is read when the change arrives: it may have been refused since.
    auto changes = store->changes().filter([store, alive](const rx::Unit&) {
        return alive.lock()
            && store->authorizationStatus(EntityType::reminder) == AuthorizationStatus::fullAccess;
    });
    // Shared through m_unsubscriber so that stopObserving can end this stream.
    return m_unsubscriber.share(changes);
}

void AppleRemindersService::stopObserving()
{
    m_unsubscriber.unsubscribe();
    endUndoRefusals();
}

// The requests of the store's middleware fail with what their failure means to a person.
std::set<AnySource> AppleRemindersService::sources()
{
    return explainingTaskListFailures([&] {
        const EventStore& store = m_appleReminders->eventStore();
        std::set<AnySource> result;
        for (const Source& source : store.sources())
            result.insert(anySource(store, source));
        return result;
    });
}

std::set<AnyReminder> AppleRemindersService::create(
    const std::set<AnyReminder>& reminders, const Formatter& formatter)
{
    // Posted: these calls run off the main thread, and the undo manager belongs to the main
    // thread.
    return explainingTaskListFailures(
        [&] { return createReminders(reminders, formatter, Registration::posted); });
}

AppleRemindersServicable::Refusals AppleRemindersService::update(
    const std::set<AnyReminder>& reminders, const ReadReminders& read, const Formatter& formatter)
{
    return explainingTaskListFailures(
        [&] { return updateReminders(reminders, read, formatter, Registration::posted); });
}

AppleRemindersServicable::Refusals AppleRemindersService::updateTriedAgain(
    const std::set<AnyReminder>& reminders, const ReadReminders& from, const Formatter& formatter)
{
    return explainingTaskListFailures([&] {
        EventStore& store = m_appleReminders->eventStore();
        Refusals refused;
        std::set<AnyReminder> written;
        for (const AnyReminder& reminder : reminders) {
            // A reminder with no version in `from` skips both checks and is written the way
            // `update` writes it.
            const auto version = from.find(reminder.id);
            if (version != from.end()) {
                // Read from disk now, since the version in `from` may be long out of date.
                const auto current = store.calendarItemWithIdentifier(reminder.id);
                if (!current) {
                    refused.insert_or_assign(reminder.id,
                        Error("the task " + reminder.id + " is gone; nothing was written",
                            reminderFailure::gone()));
                    continue;
                }
                // Compares the task as stored now (its span title read as empty) with the change
                // and the version it was made from; any field changed in both places refuses the
                // whole reminder.
                if (changedElsewhereToo(
                        anyReminder(*current, formatter.get()), reminder, version->second)) {
                    refused.insert_or_assign(reminder.id,
                        Error("the task " + reminder.id
                                + " was changed elsewhere since the change tried again was made, "
                                  "in a field it changes too; nothing was written",
                            reminderFailure::changedOnAnotherDevice()));
                    continue;
                }
            }
            // Only reminders that passed both checks are written.
            written.insert(reminder);
        }
        // updateReminders gets the whole `from` as its read versions, so each written reminder
        // writes only the fields that differ from the version it was made from; its refusals join
        // those found above, and since refused ids never reach `written`, the two maps do not
        // share a key.
        refused.merge(updateReminders(written, from, formatter, Registration::posted));
        return refused;
    });
}

void AppleRemindersService::delete_(
    const std::set<std::string>& identifiers, const Formatter& formatter)
{
    explainingTaskListFailures(
        [&] { deleteReminders(identifiers, formatter, Registration::posted, nullptr); });
}

rx::Publisher<UndoRefusal> AppleRemindersService::undoRefusals()
{
    // The newest stream only: an older one ends now.
    endUndoRefusals();
    // A fresh subject each time; subscribers to the one before have just received finished.
    m_undoRefusals = std::make_shared<rx::PassthroughSubject<UndoRefusal>>();
    return m_undoRefusals->publisher();
}

void AppleRemindersService::endUndoRefusals()
{
    // A finished completion goes out before the reset, so subscribers see the stream end instead
    // of silence.
    if (m_undoRefusals)
        m_undoRefusals->send(rx::Completion<rx::Never>::finished());
    m_undoRefusals.reset();
}

std::optional<AnyList> AppleRemindersService::makeFirstList()
{
    EventStore& store = m_appleReminders->eventStore();
    std::optional<AnyList> made;
    try {
        // Looked for and made in one batch: another batch cannot make one in between.
        m_appleReminders->batch([&] {
            // A list already there stages nothing, so nothing is committed and `made` stays none.
            if (!store.calendars(EntityType::reminder).empty())
                return false;
            EventCalendar list = EventCalendar::forEntityType(EntityType::reminder);
            list.title = localized("TaskLists", "first_list_title %@", AppInfo::name());
            list.source = Source { ".", {} };
            store.saveCalendar(list, firstListFolder, false);
            // Set while staging; if the commit throws, `batch` resets the store and rethrows, and
            // `made` is never returned.
            made = anyList(list);
            return true;
        });
    } catch (const EventStoreError& error) {
        // Only store errors are turned into a person's words; any other exception passes through
        // unchanged.
        throw ErrorException(listMakingError(error));
    }
    if (made)
        appLogger(logcategory::reminders)
            .info("made the task list " + made->id + " in " + store.rootPath().toStdString()
                + ", where there was none");
    return made;
}

std::set<AnyReminder> AppleRemindersService::createReminders(
    const std::set<AnyReminder>& reminders, const Formatter& formatter, Registration registration)
{
    // Nothing to create: no save and no undo step.
    if (reminders.empty())
        return {};
    const EventStore& store = m_appleReminders->eventStore();
    std::vector<Reminder> fresh;
    fresh.reserve(reminders.size());
    std::set<AnyReminder> result;
    for (const AnyReminder& reminder : reminders) {
        // A task takes the entry's own identifier as its UID, so that a creation written all
        // the same after its answer was lost (the program ended while this queue still had
        // it) is found again rather than made twice: trying it again answers the task there.
        // An identifier that is no UUID of the program's making gets a fresh one.
        const bool keepsIdentifier = Uuid::isValid(reminder.id);
        if (keepsIdentifier) {
            // A task already stored under this identifier is answered as it is stored and kept out
            // of `fresh`, so it gets no undo step of its own.
            if (const auto written = store.calendarItemWithIdentifier(reminder.id)) {
                result.insert(anyReminder(*written));
                continue;
            }
        }
        Reminder created = keepsIdentifier ? Reminder::create(reminder.id) : Reminder::create();
        updateReminder(created, reminder, store);
        // An untitled reminder is stored with its span as its title, which a later read turns back
        // into an empty title.
        if (reminder.title.empty() && formatter)
            created.setTitle(storedDefaultTitle(reminder, *formatter));
        fresh.push_back(std::move(created));
    }
    // saveNewReminders gives each task its list and the system time zone and answers them as
    // saved.
    const std::vector<Reminder> saved = m_appleReminders->saveNewReminders(std::move(fresh));

    // Those written now; one found there already was made before, and its undo is not this.
    std::set<AnyReminder> written;
    for (const Reminder& reminder : saved)
        written.insert(anyReminder(reminder));
    // Every entry was found already: no undo step, and only the found ones are answered.
    if (written.empty())
        return result;
    result.insert(written.begin(), written.end());
    // Undo removes them while they are as they were made.
    const ReadReminders made = readBack(written, formatter);
    std::set<std::string> identifiers;
    for (const AnyReminder& reminder : written)
        identifiers.insert(reminder.id);
    // The undo deletes them with `made` as the versions they must still match, so a task changed
    // since is left as it is; the lambda captures `made` by value and passes a pointer to that
    // copy.
    registerUndo(
        registration,
        [identifiers, made, formatter](AppleRemindersService& service) {
            return service.deleteReminders(identifiers, formatter, Registration::immediate, &made);
        },
        "new_reminder_label");
    return result;
}

AppleRemindersServicable::Refusals AppleRemindersService::updateReminders(
    const std::set<AnyReminder>& reminders, const ReadReminders& read, const Formatter& formatter,
    Registration registration)
{
    // An undo or redo (an inverse run at once) leaves a reminder another device changed since.
    const bool undoing = registration == Registration::immediate;
    EventStore& store = m_appleReminders->eventStore();
    std::set<AnyReminder> before;
    std::vector<Reminder> changed;
    std::vector<std::pair<Reminder, Date>> occurrences;
    Refusals refused;
    for (const AnyReminder& reminder : reminders) {
        // A task gone from disk is skipped in silence for a person's update, but an undo refuses
        // it so the person is told.
        auto current = store.calendarItemWithIdentifier(reminder.id);
        if (!current) {
            if (undoing)
                refused.insert_or_assign(reminder.id,
                    changedSinceError("the task " + reminder.id + " is gone; nothing was written"));
            continue;
        }
        // The task as it is on disk now, its stored span title read as none, as the
        // application reads it; the user's changes go onto that.
        const AnyReminder stored = anyReminder(*current, formatter.get());
        auto version = read.find(reminder.id);
        const AnyReminder* seenVersion = version == read.end() ? nullptr : &version->second;
        AnyReminder target;
        // An undo with a known version refuses a reminder when any field it would write back was
        // changed since; every other update merges the fields that differ from the seen version
        // onto the stored task (all fields when no version is known).
        if (undoing && seenVersion) {
            ChangeOntoStored change = changeOntoStored(stored, reminder, *seenVersion);
            if (!change.changedElsewhere.empty()) {
                refused.insert_or_assign(reminder.id,
                    changedSinceError("the task " + reminder.id
                        + " was changed elsewhere since in what the undo would write back; "
                          "nothing was written"));
                continue;
            }
            target = std::move(change.result);
        } else {
            target = mergedChange(stored, reminder, seenVersion);
        }
        // Completing a repeating task completes the occurrence it stands at: the one the
        // person saw, not a later one it has gone on to elsewhere since, nor one completed
        // or ended there.
        const AnyReminder& seen = seenVersion ? *seenVersion : reminder;
        // Whether this write completes the task: the target has a completion date and the version
        // it is judged by has none, that is the seen version when known, else the stored one.
        // Example: seen open, target completed, gives true.
        const bool completes
            = target.completionDate && !(seenVersion ? seen.completionDate : stored.completionDate);
        // Counted as repeating when either the task on disk or the version seen repeats.
        if (completes
            && (current->repetition() != TaskRepetition::none
                || seen.repetition != ReminderRepetition::none)) {
            // When the series stands somewhere other than where the person saw it, completing now
            // would complete another occurrence, so nothing is written.
            if (seriesMovedOn(standingOf(*current), seenStanding(seen))) {
                refused.insert_or_assign(reminder.id,
                    taskListsError(EventStoreError(EventStoreError::Code::seriesMovedOn,
                        "the repeating task " + reminder.id
                            + " has gone on to another occurrence elsewhere; nothing was "
                              "written")));
                continue;
            }
            // Handed to m_occurrences with the target's completion date instead of joining the
            // plain save.
            occurrences.emplace_back(std::move(*current), *target.completionDate);
            continue;
        }
        // A copy of the task on disk with the target's fields applied; `current` stays as the
        // comparison base.
        Reminder next = *current;
        updateReminder(next, target, store);
        if (target.title.empty() && formatter)
            next.setTitle(storedDefaultTitle(target, *formatter));
        // Writing what is stored already would only wake every reader of the lists.
        if (anyReminder(next) == anyReminder(*current))
            continue;
        // `before` gets the stored version only of tasks that really change, and it becomes the
        // target of their undo.
        before.insert(stored);
        changed.push_back(std::move(next));
    }
    // The plain changes are one commit, and each occurrence completed is one of its own
    // (OccurrenceCompletion): a refusal fails its own reminders, and the others stand.
    ReadReminders written;
    // All plain changes go in one batch; if it throws, every reminder of that batch is refused
    // with the same error, worded for an undo when undoing.
    if (!changed.empty()) {
        try {
            m_appleReminders->save(changed);
            std::set<AnyReminder> saved;
            for (const Reminder& reminder : changed)
                saved.insert(anyReminder(reminder));
            // What the undo expects to find is what a read gives now.
            written = readBack(saved, formatter);
        } catch (const EventStoreError& error) {
            for (const Reminder& reminder : changed)
                refused.insert_or_assign(reminder.calendarItemIdentifier(),
                    undoing ? undoError(error) : taskListsError(error));
            // A failed save leaves no undo step for the plain changes.
            before.clear();
        }
    }
    // Occurrences are completed whether or not the plain save worked, each with its own refusals
    // merged in.
    OccurrenceCompletion::Outcome completed = m_occurrences.complete(occurrences);
    refused.merge(completed.refused);
    // Nothing changed and no occurrence completed: no undo step.
    if (before.empty() && completed.steps.empty())
        return refused;
    // Undo takes back what this update changed, and only that, as one step: a change of the
    // tasks as they stand then, which leaves a task another device changed since.
    registerUndo(
        registration,
        [before, written, steps = std::move(completed.steps), formatter](
            AppleRemindersService& service) {
            std::vector<UndoRefusal::Reminder> told;
            if (!before.empty()) {
                // The undo writes the earlier stored versions back, with the versions just read
                // back as what it expects to find, as an immediate registration so that its own
                // inverse becomes the redo.
                const Refusals refused
                    = service.updateReminders(before, written, formatter, Registration::immediate);
                for (const auto& [id, error] : refused) {
                    // Titled from the written version; a reminder missing from it gets an empty
                    // title.
                    const auto found = written.find(id);
                    told.push_back({ found == written.end() ? std::string()
                                                            : shownTitle(found->second, formatter),
                        error });
                }
                logRefusals(refused);
            }
            if (!steps.empty()) {
                // Occurrence completions are reverted after the plain changes, and their refusals
                // are added after them.
                auto more = service.revertOccurrences(steps, Registration::immediate);
                told.insert(told.end(), more.begin(), more.end());
            }
            return told;
        },
        "update_reminder_label");
    return refused;
}

// The reminders as a read gives them now, by identifier; one no longer stored is left out.
ReadReminders AppleRemindersService::readBack(
    const std::set<AnyReminder>& reminders, const Formatter& formatter) const
{
    const EventStore& store = m_appleReminders->eventStore();
    ReadReminders read;
    for (const AnyReminder& reminder : reminders) {
        // A task no longer stored is left out, so deleteReminders removes it without checking it
        // against a version.
        if (auto stored = store.calendarItemWithIdentifier(reminder.id))
            read.insert_or_assign(reminder.id, anyReminder(*stored, formatter.get()));
    }
    return read;
}

std::vector<UndoRefusal::Reminder> AppleRemindersService::completeOccurrences(
    const OccurrenceCompletion::Again& occurrences, Registration registration)
{
    // Completes again what a revert took back, and registers a revert as its own inverse, so undo
    // and redo keep alternating between these two methods.
    OccurrenceCompletion::Outcome completed = m_occurrences.completeAgain(occurrences);
    std::vector<UndoRefusal::Reminder> told = toldRefusals(occurrences, completed.refused);
    if (!completed.steps.empty()) {
        registerUndo(
            registration,
            [steps = std::move(completed.steps)](AppleRemindersService& service) {
                return service.revertOccurrences(steps, Registration::immediate);
            },
            "update_reminder_label");
    }
    return told;
}

std::vector<UndoRefusal::Reminder> AppleRemindersService::revertOccurrences(
    const std::vector<OccurrenceCompletion::Step>& steps, Registration registration)
{
    // Its `again` is what a redo needs; when nothing was reverted, no inverse is registered.
    OccurrenceCompletion::Reverted reverted = m_occurrences.revert(steps);
    std::vector<UndoRefusal::Reminder> told = toldRefusals(steps, reverted.refused);
    if (!reverted.again.empty()) {
        registerUndo(
            registration,
            [again = std::move(reverted.again)](AppleRemindersService& service) {
                return service.completeOccurrences(again, Registration::immediate);
            },
            "update_reminder_label");
    }
    return told;
}

std::vector<UndoRefusal::Reminder> AppleRemindersService::toldRefusals(
    const std::vector<OccurrenceCompletion::Step>& steps, const Refusals& refused)
{
    logRefusals(refused);
    std::vector<UndoRefusal::Reminder> told;
    // Follows the order of the steps and keeps only refused ids; a step without a title is told
    // with an empty one.
    for (const OccurrenceCompletion::Step& step : steps) {
        if (const auto found = refused.find(step.id); found != refused.end())
            told.push_back({ step.title.value_or(std::string()), found->second });
    }
    return told;
}

std::vector<UndoRefusal::Reminder> AppleRemindersService::deleteReminders(
    const std::set<std::string>& identifiers, const Formatter& formatter, Registration registration,
    const ReadReminders* unchangedFrom)
{
    // Identifiers with no stored task are dropped here.
    std::vector<Reminder> found = lookUp({ identifiers.begin(), identifiers.end() });
    // An undo or redo removes a task only while it is as it was made: one changed elsewhere
    // since is someone's now.
    std::vector<UndoRefusal::Reminder> told;
    if (unchangedFrom) {
        // A task is kept for removal when unchangedFrom has no entry for it or no field differs
        // from that entry; otherwise it is taken out and told to the person under the title it was
        // written with.
        std::erase_if(found, [&](const Reminder& reminder) {
            const auto expected = unchangedFrom->find(reminder.calendarItemIdentifier());
            if (expected == unchangedFrom->end()
                || differingFields(anyReminder(reminder, formatter.get()), expected->second)
                       .empty())
                return false;
            appLogger(logcategory::reminders)
                .info("undoing or redoing left the task " + reminder.calendarItemIdentifier()
                    + " as it is: it was changed elsewhere since");
            told.push_back({ shownTitle(expected->second, formatter),
                changedSinceError("the task " + reminder.calendarItemIdentifier()
                    + " was changed elsewhere since it was written here; it was not removed") });
            return true;
        });
    }
    // Nothing left to remove: no write and no undo step.
    if (found.empty())
        return told;
    // A failing removal throws through `batch`, and the list of tasks left as they are is not
    // returned then.
    m_appleReminders->remove(found);
    std::set<AnyReminder> removed;
    for (const Reminder& reminder : found)
        removed.insert(anyReminder(reminder));
    // Undo makes them anew, under new identifiers.
    registerUndo(
        registration,
        [removed, formatter](AppleRemindersService& service) {
            service.createReminders(removed, formatter, Registration::immediate);
            // No refusals are answered; if the recreation throws, the step in registerUndo turns
            // the exception into a refusal without a title.
            return std::vector<UndoRefusal::Reminder> {};
        },
        "delete_reminder_label");
    return told;
}

void AppleRemindersService::registerUndo(
    Registration registration, Inverse inverse, const char* actionNameKey)
{
    std::weak_ptr<int> alive = m_lifetime;
    auto step = [this, alive, inverse = std::move(inverse), actionNameKey] {
        // The service is gone: nothing is registered.
        if (!alive.lock())
            return;
        auto manager = undoManager();
        if (!manager)
            return;
        // Weak, so that the closure the manager keeps does not keep the manager alive itself.
        std::weak_ptr<UndoManager> weakManager = manager;
        manager->registerUndo(this, [this, alive, inverse, weakManager] {
            if (!alive.lock())
                return;
            const auto running = weakManager.lock();
            UndoRefusal refusal;
            // Read when the step runs: the manager tells whether this step runs as an undo or as a
            // redo.
            refusal.redo = running && running->isRedoing();
            try {
                // The inverse registers its own inverse immediately, while the manager is still
                // running this step, and that registration becomes the step's redo or undo.
                refusal.reminders = inverse(*this);
            } catch (const std::exception& error) {
                appLogger(logcategory::reminders)
                    .error(std::string("undoing a change of the calendar task lists failed: ")
                        + error.what());
                // A failure of the whole step becomes one entry with an empty title, which
                // UndoRefusal reads as a change not told by a reminder.
                refusal.reminders.push_back({ std::string(), explainedUndoFailure(error) });
            }
            // Told where the person asked for it: the popover shows it.
            if (!refusal.reminders.empty() && m_undoRefusals)
                m_undoRefusals->send(refusal);
        });
        // The name is set only when this registration is not made from inside an undo.
        if (!manager->isUndoing())
            manager->setActionName(localized("Undo", actionNameKey));
    };
    // Immediate steps already run on the main thread inside an undo or redo; posted ones move to
    // the main queue because the manager belongs to that thread.
    if (registration == Registration::immediate)
        step();
    else
        rx::mainQueue().post(std::move(step));
}

std::vector<Reminder> AppleRemindersService::lookUp(
    const std::vector<std::string>& identifiers) const
{
    const EventStore& store = m_appleReminders->eventStore();
    std::vector<Reminder> found;
    // Answers in the order of the identifiers, and drops those with no stored task.
    for (const std::string& identifier : identifiers) {
        if (auto reminder = store.calendarItemWithIdentifier(identifier))
            found.push_back(std::move(*reminder));
    }
    return found;
}

std::set<AnyReminder> AppleRemindersService::fetchReminders(
    const std::vector<std::string>& listIDs, const Formatter& formatter)
{
    return explainingTaskListFailures([&] {
        const EventStore& store = m_appleReminders->eventStore();
        std::vector<EventCalendar> calendars;
        for (const std::string& identifier : listIDs) {
            // Unknown list ids are dropped; when none match, fetchIncompleteReminders falls back
            // to the default list.
            if (auto calendar = store.calendarWithIdentifier(identifier))
                calendars.push_back(std::move(*calendar));
        }
        return fetchIncompleteReminders(std::move(calendars), formatter);
    });
}

std::set<AnyReminder> AppleRemindersService::fetchIncompleteReminders(
    std::optional<std::vector<EventCalendar>> lists, const Formatter& formatter)
{
    std::vector<EventCalendar> calendars;
    // No lists, or an empty list, means the default list for new reminders.
    if (!lists || lists->empty()) {
        if (auto fallback = m_appleReminders->eventStore().defaultCalendarForNewReminders())
            calendars.push_back(std::move(*fallback));
    } else {
        calendars = std::move(*lists);
    }
    std::set<AnyReminder> result;
    // Writing a span costs far more than reading a task, and many tasks share theirs.
    std::map<std::pair<std::optional<DateComponents>, std::optional<DateComponents>>, std::string>
        spans;
    for (const Reminder& reminder : m_appleReminders->incompleteReminders(std::move(calendars))) {
        AnyReminder converted = anyReminder(reminder);
        // Only titled tasks are compared; an untitled one stays empty.
        if (formatter && !converted.title.empty()) {
            auto key = std::make_pair(converted.startDateComponents, converted.dueDateComponents);
            auto span = spans.find(key);
            if (span == spans.end())
                span = spans.emplace(std::move(key), defaultTitle(converted, *formatter)).first;
            // A title equal to its own span was stored as a span title, so it reads as empty.
            if (converted.title == span->second)
                converted.title.clear();
        }
        result.insert(std::move(converted));
    }
    return result;
}

AppleRemindersServicable::Refusals AppleRemindersService::complete(
    const std::set<AnyReminder>& reminders)
{
    std::vector<std::string> identifiers;
    for (const AnyReminder& reminder : reminders)
        identifiers.push_back(reminder.id);
    // Now, cut to the precision of Date; every task of this call gets the same instant.
    const Date now = std::chrono::time_point_cast<Date::duration>(std::chrono::system_clock::now());
    std::vector<Reminder> plain;
    std::vector<std::pair<Reminder, Date>> occurrences;
    for (Reminder& reminder : lookUp(identifiers)) {
        // A repeating task has its current occurrence completed by m_occurrences instead of being
        // marked completed itself.
        if (reminder.repetition() != TaskRepetition::none) {
            occurrences.emplace_back(std::move(reminder), now);
            continue;
        }
        reminder.setCompleted(true);
        reminder.setCompletionDate(now);
        plain.push_back(std::move(reminder));
    }
    // One batch for the plain tasks; when there are none, nothing is committed. This path
    // registers no undo step.
    m_appleReminders->save(plain);
    return m_occurrences.complete(occurrences).refused;
}

std::vector<AnyList> AppleRemindersService::createLists(
    const std::vector<AnyList>& lists, const AnySource& source)
{
    EventStore& store = m_appleReminders->eventStore();
    std::optional<Source> target;
    for (const Source& known : store.sources()) {
        // Matched by the source's identifier; with no match, the new lists get no source.
        if (known.sourceIdentifier == source.id) {
            target = known;
            break;
        }
    }
    std::vector<AnyList> created;
    m_appleReminders->batch([&] {
        for (const AnyList& list : lists) {
            EventCalendar calendar = EventCalendar::forEntityType(EntityType::reminder);
            calendar.title = list.title;
            calendar.source = target;
            try {
                // A list that cannot be staged is logged and skipped inside the stage, so `batch`
                // never sees its exception and the others still commit.
                store.saveCalendar(calendar, false);
                created.push_back(anyList(calendar));
            } catch (const EventStoreError& error) {
                appLogger(logcategory::reminders)
                    .error("cannot make the list \"" + list.title + "\": " + error.what());
            }
        }
        // Committed only when at least one list was staged.
        return !created.empty();
    });
    return created;
}

void AppleRemindersService::removeLists(const std::vector<std::string>& identifiers)
{
    EventStore& store = m_appleReminders->eventStore();
    m_appleReminders->batch([&] {
        bool any = false;
        for (const std::string& identifier : identifiers) {
            // Unknown identifiers are skipped; a commit happens only if some list was staged for
            // removal.
            if (auto calendar = store.calendarWithIdentifier(identifier)) {
                store.removeCalendar(*calendar, false);
                any = true;
            }
        }
        return any;
    });
}

rx::Publisher<EquatableVoid, Error> AppleRemindersService::requestAccess()
{
    EventStore* store = &m_appleReminders->eventStore();
    std::weak_ptr<int> alive = m_lifetime;
    return rx::Publisher<EquatableVoid, Error>(
        [store, alive](rx::Subscriber<EquatableVoid, Error> subscriber) {
            // Shared, so that the store's callback can outlive this call and still reach the
            // subscriber.
            auto shared
                = std::make_shared<rx::Subscriber<EquatableVoid, Error>>(std::move(subscriber));
            // The service is gone: the request fails at once, without asking.
            if (!alive.lock()) {
                shared->complete(
                    rx::Completion<Error>::failed(Error("the calendar task lists are closed")));
                return rx::Cancellable();
            }
            auto cancelled = std::make_shared<std::atomic<bool>>(false);
            // Answers at once when the user answered before; else after the prompt, on the
            // main thread. A refusal is a failed request, not a completed one.
            store->requestFullAccessToReminders(
                [shared, cancelled](bool granted, std::optional<EventStoreError> error) {
                    // After a cancel, a late answer reaches no subscriber.
                    if (cancelled->load())
                        return;
                    if (error) {
                        shared->complete(rx::Completion<Error>::failed(taskListsError(*error)));
                    } else if (!granted) {
                        shared->complete(rx::Completion<Error>::failed(
                            toError(AppleRemindersError::requestFailedInsufficientPermission)));
                    } else {
                        shared->receive(EquatableVoid {});
                        shared->complete(rx::Completion<Error>::finished());
                    }
                });
            // A cancel only sets the flag; the question put to the user stays.
            return rx::Cancellable([cancelled] { cancelled->store(true); });
        });
}

AppleRemindersAction::Authorization AppleRemindersService::authorization() const
{
    const EventStore& store = m_appleReminders->eventStore();
    AppleRemindersAction::Authorization answer;
    switch (store.authorizationStatus(EntityType::reminder)) {
    case AuthorizationStatus::fullAccess:
        answer.status = AppleRemindersAuthorization::fullAccess;
        break;
    case AuthorizationStatus::denied:
    case AuthorizationStatus::restricted:
    case AuthorizationStatus::writeOnly:
        // Write-only access reads no list: to the user it is as good as none.
        answer.status = AppleRemindersAuthorization::denied;
        break;
    case AuthorizationStatus::notDetermined:
        answer.status = AppleRemindersAuthorization::notDetermined;
        break;
    }
    // Answered whatever the status, so a view can name the folder even while access is refused.
    answer.folder = store.rootPath().toStdString();
    return answer;
}

void AppleRemindersService::forgetRefusal()
{
    m_appleReminders->eventStore().forgetRefusal(EntityType::reminder);
}

} // namespace tidemark

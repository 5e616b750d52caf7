/*
 * Keeps unsaved reminder changes in front of an SQLite store: inserts, updates and deletions wait
 * in three maps keyed by object ID, with the stored value of each changed or deleted object held
 * in `m_committed`, until `save` writes them all in one transaction or `rollback` drops them. Each
 * change registers its inverse with the undo manager, and a completed undo step saves once.
 * Changes are not sent to observers as they happen; they collect in the unannounced maps and go
 * out together in one posted main-queue task. `attach` must come before any change or fetch, or
 * `store()` throws.
 */
#include "platform/persistence/ManagedObjectContext.hpp"

#include "platform/persistence/SQLiteStore.hpp"

#include <SQLiteCpp/Transaction.h>

#include <algorithm>

namespace tidemark {

namespace {

// The maps are keyed by ID, so the values come out in ascending ID order.
std::vector<CDReminder> valuesOf(const std::map<ManagedObjectID, CDReminder>& objects)
{
    std::vector<CDReminder> values;
    values.reserve(objects.size());
    for (const auto& entry : objects)
        values.push_back(entry.second);
    return values;
}

// Applied to every object entering `insert` and `update`, so the equality checks there compare
// dates at the same precision on both sides.
CDReminder normalized(CDReminder object)
{
    auto truncate = [](std::optional<Date>& date) {
        if (date)
            date = truncatedToMicroseconds(*date);
    };
    truncate(object.completionDate);
    truncate(object.dueDate);
    truncate(object.startDate);
    return object;
}

PersistenceError notFound(ManagedObjectID id, const char* reason)
{
    return PersistenceError(PersistenceError::Code::objectNotFound,
        "The reminder " + std::to_string(id.value) + " " + reason + ".",
        { { "objectID", std::to_string(id.value) } });
}

// Orders objects by the sort descriptors, then by identity; values without a value come
// first in ascending order, as in SQLite.
bool ordered(
    const CDReminder& a, const CDReminder& b, const std::vector<SortDescriptor>& descriptors)
{
    // The first key on which the two differ decides; when every key ties, the object ID makes the
    // order total, so the in-memory sort in `fetch` is stable from run to run.
    for (const auto& descriptor : descriptors) {
        const auto left = attributeValue(a, descriptor.key);
        const auto right = attributeValue(b, descriptor.key);
        if (left == right)
            continue;
        return descriptor.ascending ? left < right : right < left;
    }
    return a.objectID < b.objectID;
}

} // namespace

ManagedObjectContext::ManagedObjectContext() = default;

ManagedObjectContext::~ManagedObjectContext()
{
    // The subscription is cancelled first, so the sink, which captures `this`, cannot run during
    // or after destruction.
    m_undoManagerChanges.cancel();
    if (m_undoManager)
        m_undoManager->removeAllActions(undoTarget());
}

void ManagedObjectContext::attach(
    std::shared_ptr<SQLiteStore> store, ManagedObjectID largestObjectID)
{
    m_store = std::move(store);
    // Never hands out an ID the store already uses, nor goes back below IDs this context has
    // already given out: largest 41 gives next 42, but a context already at 50 stays at 50.
    m_nextObjectID = std::max(m_nextObjectID, largestObjectID.value + 1);
}

void ManagedObjectContext::detach()
{
    // Pending changes are discarded, and observers told of the way back, while the store is still
    // there.
    discardPendingChanges();
    m_store.reset();
}

SQLiteStore& ManagedObjectContext::store()
{
    if (!m_store) {
        throw PersistenceError(
            PersistenceError::Code::storeNotLoaded, "The reminder store has not been loaded.");
    }
    return *m_store;
}

void ManagedObjectContext::setUndoManager(std::shared_ptr<UndoManager> undoManager)
{
    m_undoManagerChanges.cancel();
    m_undoManager = std::move(undoManager);
    // A null manager just leaves undo registration switched off.
    if (!m_undoManager)
        return;
    // The manager reports a change once a whole step has been undone or redone.
    m_undoManagerChanges = m_undoManager->changes().sink([this](const rx::Unit&) {
        // Saves only once the manager has finished the step and only when an undo inverse set
        // `m_saveAfterUndo`.
        if (m_saveAfterUndo && m_undoManager && !m_undoManager->isUndoing()
            && !m_undoManager->isRedoing())
            saveAfterUndo();
    });
}

// ----- changes -------------------------------------------------------------------------

CDReminder ManagedObjectContext::insert(CDReminder object)
{
    // Called only for its check: inserting before the store is loaded throws `storeNotLoaded`.
    store();
    object = normalized(std::move(object));
    // A fresh ID overrides whatever the caller set, and the returned copy carries it.
    object.objectID = ManagedObjectID { m_nextObjectID++ };
    m_inserted[object.objectID] = object;
    noteInserted(object);
    registerUndo([this, id = object.objectID] { deleteObject(id); });
    return object;
}

void ManagedObjectContext::reinsert(const CDReminder& object)
{
    const auto id = object.objectID;
    if (auto deleted = m_deleted.find(id); deleted != m_deleted.end()) {
        // The deletion was not saved yet: take it back.
        const CDReminder stored = deleted->second;
        m_deleted.erase(deleted);
        // Restoring the exact stored value leaves nothing pending for this ID; a different value
        // (it had been edited before deletion) becomes a pending update against the stored value
        // kept in `m_committed`.
        if (object == stored)
            m_committed.erase(id);
        else
            m_updated[id] = object;
    } else {
        // Not a pending deletion: the object was a pending insert or its deletion was already
        // saved, so it is written again under the same ID.
        m_inserted[id] = object;
    }
    noteInserted(object);
    registerUndo([this, id] { deleteObject(id); });
}

void ManagedObjectContext::update(const CDReminder& given)
{
    const CDReminder object = normalized(given);
    const auto id = object.objectID;
    // A pending insert is just replaced; there is no stored value to compare with.
    if (auto inserted = m_inserted.find(id); inserted != m_inserted.end()) {
        if (inserted->second == object)
            return;
        // `previous` is captured so the undo restores exactly the value being replaced.
        const CDReminder previous = std::exchange(inserted->second, object);
        noteUpdated(object);
        registerUndo([this, previous] { update(previous); });
        return;
    }
    if (m_deleted.contains(id))
        throw notFound(id, "was deleted");
    const CDReminder stored = committedObject(id);
    auto updated = m_updated.find(id);
    const CDReminder previous = updated != m_updated.end() ? updated->second : stored;
    // An update that changes nothing registers no undo step and announces nothing.
    if (previous == object)
        return;
    // Going back to the stored value cancels the pending update: stored title "A", update to "B"
    // records B with A in `m_committed`; updating back to "A" erases both and leaves `hasChanges`
    // false.
    if (object == stored) {
        m_updated.erase(id);
        m_committed.erase(id);
    } else {
        m_updated[id] = object;
        // The stored value is what `save` diffs against, so only fields changed since reading are
        // written.
        m_committed[id] = stored;
    }
    noteUpdated(object);
    registerUndo([this, previous] { update(previous); });
}

void ManagedObjectContext::deleteObject(ManagedObjectID id)
{
    // Deleting a pending insert leaves nothing to write; the undo puts it back as an insert.
    if (auto inserted = m_inserted.find(id); inserted != m_inserted.end()) {
        const CDReminder previous = inserted->second;
        m_inserted.erase(inserted);
        noteDeleted(previous);
        registerUndo([this, previous] { reinsert(previous); });
        return;
    }
    if (m_deleted.contains(id))
        return;
    const CDReminder stored = committedObject(id);
    auto updated = m_updated.find(id);
    // Observers and the undo see the latest value, while `m_deleted` and `m_committed` keep the
    // stored one.
    const CDReminder previous = updated != m_updated.end() ? updated->second : stored;
    if (updated != m_updated.end())
        m_updated.erase(updated);
    m_deleted[id] = stored;
    m_committed[id] = stored;
    noteDeleted(previous);
    registerUndo([this, previous] { reinsert(previous); });
}

CDReminder ManagedObjectContext::committedObject(ManagedObjectID id)
{
    // A snapshot taken for a pending update or deletion is used instead of a fresh read; a fresh
    // read is not cached here.
    if (auto known = m_committed.find(id); known != m_committed.end())
        return known->second;
    std::optional<CDReminder> stored;
    try {
        stored = store().selectObject(id);
    } catch (const SQLite::Exception& error) {
        throw persistenceError(PersistenceError::Code::fetchFailed,
            "The reminder " + std::to_string(id.value) + " could not be read.", error);
    }
    if (!stored)
        throw notFound(id, "is not in the store");
    return *stored;
}

bool ManagedObjectContext::hasChanges() const
{
    return !m_inserted.empty() || !m_updated.empty() || !m_deleted.empty();
}

std::vector<CDReminder> ManagedObjectContext::insertedObjects() const
{
    return valuesOf(m_inserted);
}

std::vector<CDReminder> ManagedObjectContext::updatedObjects() const
{
    return valuesOf(m_updated);
}

std::vector<CDReminder> ManagedObjectContext::deletedObjects() const
{
    return valuesOf(m_deleted);
}

std::optional<CDReminder> ManagedObjectContext::existingObject(ManagedObjectID id)
{
    // The order matters: a pending insert wins, a pending deletion hides the object, then a
    // pending update, and only then the store.
    if (auto inserted = m_inserted.find(id); inserted != m_inserted.end())
        return inserted->second;
    if (m_deleted.contains(id))
        return std::nullopt;
    if (auto updated = m_updated.find(id); updated != m_updated.end())
        return updated->second;
    try {
        return committedObject(id);
    } catch (const PersistenceError& error) {
        // Only a missing object becomes nullopt; read failures still propagate.
        if (error.code() == PersistenceError::Code::objectNotFound)
            return std::nullopt;
        throw;
    }
}

// ----- fetching ------------------------------------------------------------------------

std::vector<CDReminder> ManagedObjectContext::fetch(const FetchRequest& request)
{
    if (request.entityName != CDReminder::entityName) {
        throw PersistenceError(PersistenceError::Code::unknownEntity,
            "The reminder store has no entity named \"" + request.entityName + "\".",
            { { "entityName", request.entityName } });
    }
    // Only when there are pending changes to merge is the limit applied after merging, since
    // removing deleted or changed rows could bring in rows the SQL limit would have cut.
    const bool overlay = request.includesPendingChanges && hasChanges();
    std::vector<CDReminder> objects;
    try {
        objects = store().select(request.predicate, request.sortDescriptors,
            overlay ? std::nullopt : request.fetchLimit);
    } catch (const SQLite::Exception& error) {
        throw persistenceError(PersistenceError::Code::fetchFailed,
            "The reminders could not be read.", error,
            { { "predicate",
                request.predicate ? request.predicate->description() : "TRUEPREDICATE" } });
    }
    // Without the overlay, the store's own order is returned as is.
    if (!overlay)
        return objects;

    // Show the unsaved changes: drop deleted objects, replace changed ones with their new
    // values (which may or may not match), add new ones.
    auto matches = [&](const CDReminder& object) {
        return !request.predicate || request.predicate->evaluate(object);
    };
    std::vector<CDReminder> result;
    result.reserve(objects.size() + m_inserted.size());
    for (auto& object : objects) {
        // Stored rows with a pending update are dropped and come back below only if the new value
        // still matches the predicate.
        if (m_deleted.contains(object.objectID) || m_updated.contains(object.objectID))
            continue;
        result.push_back(std::move(object));
    }
    for (const auto& [id, object] : m_updated) {
        if (matches(object))
            result.push_back(object);
    }
    for (const auto& [id, object] : m_inserted) {
        if (matches(object))
            result.push_back(object);
    }
    // Merged objects arrive in no useful order, so everything is sorted again in memory by the
    // same descriptors.
    std::sort(result.begin(), result.end(), [&](const CDReminder& a, const CDReminder& b) {
        return ordered(a, b, request.sortDescriptors);
    });
    if (request.fetchLimit && result.size() > *request.fetchLimit)
        result.resize(*request.fetchLimit);
    return result;
}

BatchDeleteResult ManagedObjectContext::execute(const BatchDeleteRequest& request)
{
    const auto& fetchRequest = request.fetchRequest;
    if (fetchRequest.entityName != CDReminder::entityName) {
        throw PersistenceError(PersistenceError::Code::unknownEntity,
            "The reminder store has no entity named \"" + fetchRequest.entityName + "\".",
            { { "entityName", fetchRequest.entityName } });
    }
    auto& sqlite = store();
    int systemError = 0;
    try {
        SQLite::Transaction transaction(sqlite.database(), SQLite::TransactionBehavior::IMMEDIATE);
        try {
            // Rows go directly from the store; the pending maps and the change announcements are
            // left as they are.
            BatchDeleteResult result { sqlite.removeWhere(fetchRequest.predicate) };
            transaction.commit();
            return result;
        } catch (const SQLite::Exception& error) {
            // Read before the rethrow lets the transaction roll back, as in `save`.
            systemError = systemErrnoOf(sqlite.database(), error);
            throw;
        }
    } catch (const SQLite::Exception& error) {
        throw persistenceError(PersistenceError::Code::batchDeleteFailed,
            "The reminders could not be deleted.", error, {}, systemError);
    }
}

void ManagedObjectContext::mergeChanges(const ChangeSet& remoteChanges)
{
    for (const auto& object : remoteChanges.deleted) {
        const auto id = object.objectID;
        // A deletion made elsewhere overrides any local pending update or deletion of that ID and
        // its snapshot.
        m_updated.erase(id);
        m_deleted.erase(id);
        m_committed.erase(id);
        noteDeleted(object);
    }
    for (const auto& object : remoteChanges.inserted)
        noteInserted(object);
    for (const auto& object : remoteChanges.updated) {
        // An object with a local pending change keeps its local value in observers' eyes.
        if (!m_updated.contains(object.objectID) && !m_deleted.contains(object.objectID))
            noteUpdated(object);
    }
}

// ----- saving --------------------------------------------------------------------------

void ManagedObjectContext::save()
{
    // Called before the `hasChanges` check, so saving an unloaded context throws even with nothing
    // to write.
    auto& sqlite = store();
    if (!hasChanges())
        return;
    // The system's error behind a failed write, taken before the rollback touches the files.
    int systemError = 0;
    try {
        SQLite::Transaction transaction(sqlite.database(), SQLite::TransactionBehavior::IMMEDIATE);
        try {
            // Deletions first, then updates, then inserts, all inside one immediate transaction.
            for (const auto& entry : m_deleted)
                sqlite.remove(entry.first);
            for (const auto& [id, object] : m_updated) {
                // Only what changed since the object was read is written over the row.
                if (!sqlite.update(object, m_committed.at(id))) {
                    // Not caught by the inner handler, so the uncommitted transaction rolls back
                    // on unwinding and the outer `PersistenceError` handler discards the changes.
                    throw PersistenceError(PersistenceError::Code::saveFailed,
                        "The reminders could not be saved (the reminder " + std::to_string(id.value)
                            + " is no longer in the store).",
                        { { "objectID", std::to_string(id.value) } });
                }
            }
            for (const auto& entry : m_inserted)
                sqlite.insert(entry.second);
            transaction.commit();
        } catch (const SQLite::Exception& error) {
            systemError = systemErrnoOf(sqlite.database(), error);
            throw;
        }
    } catch (const SQLite::Exception& error) {
        // The error is built before `rollback`, which clears and announces pending state.
        const auto failure = persistenceError(PersistenceError::Code::saveFailed,
            "The reminders could not be saved.", error, {}, systemError);
        rollback();
        throw failure;
    } catch (const PersistenceError&) {
        rollback();
        throw;
    }
    // Taken before the maps are cleared, and posted, so observers of `m_didSave` run on a later
    // main-queue turn.
    ChangeSet saved { valuesOf(m_inserted), valuesOf(m_updated), valuesOf(m_deleted) };
    m_inserted.clear();
    m_updated.clear();
    m_deleted.clear();
    m_committed.clear();
    rx::mainQueue().post([subject = m_didSave, saved = std::move(saved)] { subject.send(saved); });
}

void ManagedObjectContext::rollback()
{
    discardPendingChanges();
    // Undo steps refer to pending states that no longer exist, so this context's steps are
    // removed.
    if (m_undoManager)
        m_undoManager->removeAllActions(undoTarget());
}

void ManagedObjectContext::discardPendingChanges()
{
    if (!hasChanges())
        return;
    // Announce the way back to the stored state: new objects go, changed and deleted ones
    // return to their stored values.
    const auto inserted = std::exchange(m_inserted, {});
    const auto updated = std::exchange(m_updated, {});
    const auto deleted = std::exchange(m_deleted, {});
    for (const auto& [id, object] : inserted)
        noteDeleted(object);
    for (const auto& [id, object] : updated)
        noteUpdated(m_committed.at(id));
    // `m_deleted` holds stored values, so each deleted object reappears as it is in the store.
    for (const auto& [id, object] : deleted)
        noteInserted(object);
    m_committed.clear();
}

// ----- undo ----------------------------------------------------------------------------

void ManagedObjectContext::registerUndo(std::function<void()> inverse)
{
    if (!m_undoManager)
        return;
    m_undoManager->registerUndo(
        undoTarget(), [this, alive = std::weak_ptr<int>(m_lifetime), inverse = std::move(inverse)] {
            // An undo run after the context is gone does nothing.
            if (!alive.lock())
                return;
            try {
                inverse();
            } catch (const PersistenceError& error) {
                // A failing inverse, such as updating an object deleted meanwhile, is reported
                // through `m_undoSaveFailures` rather than thrown into the undo manager.
                rx::mainQueue().post(
                    [subject = m_undoSaveFailures, error] { subject.send(error); });
            }
            // Only the first inverse of a step posts the fallback save; the sink in
            // `setUndoManager` and this task both check the flag, and `saveAfterUndo` clears it,
            // so a step saves once.
            if (!std::exchange(m_saveAfterUndo, true)) {
                // In case the step ends without the manager saying so.
                rx::mainQueue().post([this, alive = std::weak_ptr<int>(m_lifetime)] {
                    if (alive.lock() && m_saveAfterUndo)
                        saveAfterUndo();
                });
            }
        });
}

void ManagedObjectContext::saveAfterUndo()
{
    // Cleared first, so whichever of the two triggers runs second finds nothing to do.
    m_saveAfterUndo = false;
    try {
        save();
    } catch (const PersistenceError& error) {
        rx::mainQueue().post([subject = m_undoSaveFailures, error] { subject.send(error); });
    }
}

// ----- notifications -------------------------------------------------------------------

void ManagedObjectContext::noteInserted(const CDReminder& object)
{
    const auto id = object.objectID;
    // A deletion and re-insertion within one turn reaches observers as one update: delete then
    // undo before the post runs shows the restored value as changed.
    if (m_unannouncedDeleted.erase(id) > 0)
        m_unannouncedUpdated[id] = object;
    else
        m_unannouncedInserted[id] = object;
    scheduleChangeNotification();
}

void ManagedObjectContext::noteUpdated(const CDReminder& object)
{
    const auto id = object.objectID;
    // An insertion not yet announced absorbs later updates, so observers see one insertion with
    // the latest value.
    if (auto inserted = m_unannouncedInserted.find(id); inserted != m_unannouncedInserted.end())
        inserted->second = object;
    else
        m_unannouncedUpdated[id] = object;
    scheduleChangeNotification();
}

void ManagedObjectContext::noteDeleted(const CDReminder& object)
{
    const auto id = object.objectID;
    // An object made and removed again within one turn was never announced.
    if (m_unannouncedInserted.erase(id) == 0) {
        // An update not yet announced is superseded by the deletion.
        m_unannouncedUpdated.erase(id);
        m_unannouncedDeleted[id] = object;
    }
    scheduleChangeNotification();
}

void ManagedObjectContext::scheduleChangeNotification()
{
    // At most one announcement is posted per turn; later notes join it.
    if (m_announcementPosted)
        return;
    m_announcementPosted = true;
    rx::mainQueue().post([this, alive = std::weak_ptr<int>(m_lifetime)] {
        if (!alive.lock())
            return;
        // Reset before the maps are taken, so a change made by an observer during `send` schedules
        // a new announcement.
        m_announcementPosted = false;
        ChangeSet changes { valuesOf(std::exchange(m_unannouncedInserted, {})),
            valuesOf(std::exchange(m_unannouncedUpdated, {})),
            valuesOf(std::exchange(m_unannouncedDeleted, {})) };
        if (!changes.empty())
            m_objectsDidChange.send(changes);
    });
}

} // namespace tidemark

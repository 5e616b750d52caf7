#pragma once

#include "core/Error.hpp"
#include "platform/eventstore/EventStoreTypes.hpp"

namespace tidemark {

// A failure of the task lists' files as a request's error: the event store's description for
// the log (paths, the file system's reason), and what it means to a person.
Error taskListsError(const EventStoreError& error);

// The same for what an undo or redo could not write: a task another device or program changed
// since (moved on, completed, ended, deleted, or changed in what the undo would write back) is
// said to have been changed there (`reminderFailure::changedSince`); other failures as above.
Error undoError(const EventStoreError& error);

// A failure to make a task list where there was none: why, in a person's words (the folder
// read-only, not permitted, the disk full); the event store's description for the log.
Error listMakingError(const EventStoreError& error);

// Runs `work`, turning a failure of the event store into an ErrorException that carries its
// meaning; other exceptions pass unchanged.
template <class Work> decltype(auto) explainingTaskListFailures(Work&& work)
{
    try {
        return work();
    } catch (const EventStoreError& error) {
        throw ErrorException(taskListsError(error));
    }
}

} // namespace tidemark

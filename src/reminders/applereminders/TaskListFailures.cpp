/*
 * Turns event store failures into Error values that carry the store's own description alongside a
 * message for a person. message maps each code to such a message, and fileSystemMessage refines a
 * write failure by its errno. listMakingMessage uses its own narrower mapping when making a list
 * and falls back to unexpected. undoError reports a task changed elsewhere, or a series moved on,
 * as changed since; everything else goes through taskListsError.
 */
#include "reminders/applereminders/TaskListFailures.hpp"

#include "reminders/ReminderFailures.hpp"

#include <cerrno>

namespace tidemark {

namespace {

std::string fileSystemMessage(const EventStoreError& error)
{
    // Only a full disk or an exhausted quota is named; any other errno blames the folder.
    switch (error.systemError()) {
    case ENOSPC:
    case EDQUOT:
        return reminderFailure::diskFull();
    default:
        // The folder the file (or a list's folder) was to be written in.
        return reminderFailure::taskFileNotWritable(error.path().parent_path());
    }
}

std::string message(const EventStoreError& error)
{
    using Code = EventStoreError::Code;
    switch (error.code()) {
    case Code::accessDenied:
    case Code::noAccessPrompt:
        return reminderFailure::accessRefused();
    case Code::noCalendar:
        return reminderFailure::noList();
    case Code::calendarNotFound:
    case Code::sourceNotFound:
        return reminderFailure::listGone();
    case Code::changedElsewhere:
        return reminderFailure::taskChanged();
    case Code::notWritable:
        return reminderFailure::taskKept();
    case Code::moduleMissing:
        return reminderFailure::taskListsNotInstalled();
    case Code::seriesChangedElsewhere:
        return reminderFailure::seriesChangedElsewhere();
    case Code::seriesRuleKept:
        return reminderFailure::seriesRuleKept();
    case Code::seriesMovedOn:
        return reminderFailure::seriesMovedOn();
    case Code::writeFailed:
        return fileSystemMessage(error);
    // invalidEntityType, like any code this switch does not list, ends with an empty message.
    case Code::invalidEntityType:
        break;
    }
    return {};
}

std::string listMakingMessage(const EventStoreError& error)
{
    using Code = EventStoreError::Code;
    switch (error.code()) {
    case Code::accessDenied:
    case Code::noAccessPrompt:
        return reminderFailure::accessRefused();
    case Code::writeFailed:
        // For example, EROFS reads as a read-only folder; any other errno, and any other code,
        // falls through to unexpected.
        switch (error.systemError()) {
        case EROFS:
            return reminderFailure::listFolderReadOnly();
        case EACCES:
        case EPERM:
            return reminderFailure::listFolderNotPermitted();
        case ENOSPC:
        case EDQUOT:
            return reminderFailure::diskFull();
        default:
            break;
        }
        break;
    default:
        break;
    }
    return reminderFailure::unexpected();
}

} // namespace

Error listMakingError(const EventStoreError& error)
{
    return Error(error.what(), listMakingMessage(error));
}

Error taskListsError(const EventStoreError& error)
{
    return Error(error.what(), message(error));
}

Error undoError(const EventStoreError& error)
{
    // Of all codes, only these two read differently after an undo or redo than in taskListsError.
    switch (error.code()) {
    case EventStoreError::Code::changedElsewhere:
    case EventStoreError::Code::seriesMovedOn:
        return Error(error.what(), reminderFailure::changedSince());
    default:
        return taskListsError(error);
    }
}

} // namespace tidemark

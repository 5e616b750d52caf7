#include "reminders/applereminders/TaskListFailures.hpp"

#include "reminders/ReminderFailures.hpp"

#include <cerrno>

namespace tidemark {

namespace {

std::string fileSystemMessage(int systemError)
{
    switch (systemError) {
    case ENOSPC:
    case EDQUOT:
        return reminderFailure::diskFull();
    default:
        return reminderFailure::taskFileNotWritable();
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
    case Code::writeFailed:
        return fileSystemMessage(error.systemError());
    case Code::invalidEntityType:
        break;
    }
    return {};
}

} // namespace

Error taskListsError(const EventStoreError& error)
{
    return Error(error.what(), message(error));
}

} // namespace tidemark

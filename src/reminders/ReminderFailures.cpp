#include "reminders/ReminderFailures.hpp"

#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/persistence/PersistenceError.hpp"

#include <sqlite3.h>

namespace tidemark {

namespace reminderFailure {

namespace {

std::string text(const char* key)
{
    return localized("Reminders", key);
}

} // namespace

std::string busy()
{
    return text("failure_busy_label");
}

std::string diskFull()
{
    return text("failure_disk_full_label");
}

std::string storeNotWritable()
{
    return localized("Reminders", "failure_store_not_writable_label %@", AppInfo::name());
}

std::string gone()
{
    return text("failure_gone_label");
}

std::string unexpected()
{
    return localized("Localizable", "failure_unexpected_label");
}

std::string accessRefused()
{
    return text("failure_access_refused_label");
}

std::string noList()
{
    return text("failure_no_list_label");
}

std::string listGone()
{
    return text("failure_list_gone_label");
}

std::string taskChanged()
{
    return text("failure_task_changed_label");
}

std::string taskKept()
{
    return localized("Reminders", "failure_task_kept_label %@", AppInfo::name());
}

std::string taskFileNotWritable()
{
    return text("failure_task_file_not_writable_label");
}

std::string taskListsNotInstalled()
{
    return localized("Reminders", "failure_task_lists_not_installed_label %@", AppInfo::name());
}

std::string listFolderReadOnly()
{
    return text("failure_list_folder_read_only_label");
}

std::string listFolderNotPermitted()
{
    return text("failure_list_folder_not_permitted_label");
}

std::string listNotMade(const std::string& reason)
{
    return localized("Reminders", "failure_list_not_made_label %@", reason);
}

} // namespace reminderFailure

namespace {

std::string localStoreMessage(const PersistenceError& error)
{
    using Code = PersistenceError::Code;
    switch (error.sqliteCode() & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return reminderFailure::busy();
    case SQLITE_FULL:
        return reminderFailure::diskFull();
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return reminderFailure::storeNotWritable();
    default:
        break;
    }
    // A save that found a changed row gone names it; nothing else of the store does.
    const bool rowGone = error.code() == Code::saveFailed && error.sqliteCode() == 0
        && error.userInfo().contains("objectID");
    if (error.code() == Code::objectNotFound || rowGone)
        return reminderFailure::gone();
    return {};
}

} // namespace

Error localStoreError(const PersistenceError& error)
{
    std::string detail = error.description();
    if (!error.userInfo().empty())
        detail += " " + error.userInfoDescription();
    return Error(std::move(detail), localStoreMessage(error));
}

Error localStoreError(const std::exception& error)
{
    if (const auto* persistence = dynamic_cast<const PersistenceError*>(&error))
        return localStoreError(*persistence);
    if (const auto* carried = dynamic_cast<const ErrorException*>(&error))
        return carried->error();
    return Error(error.what());
}

} // namespace tidemark

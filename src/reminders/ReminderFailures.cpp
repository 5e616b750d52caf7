/*
 * Turns failures of the local reminder store, its lock and its folders, and of task lists, into
 * the localized texts shown to the person. A `PersistenceError` is sorted into a kind of disk
 * problem by `localStoreProblem`, first by the system error and then by SQLite's primary code.
 * `localStoreError` pairs the technical detail with the message that `localStoreMessage` picks.
 * The multi-line texts for a store that cannot be used suggest shell commands, with paths made
 * into single shell words by `shellWord` and `ownCommand`.
 */
#include "reminders/ReminderFailures.hpp"

#include "core/PlaceProblems.hpp"

#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/foundation/XdgPlaces.hpp"
#include "platform/persistence/PersistenceError.hpp"
#include "reminders/PersistenceController.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <string_view>

namespace tidemark {

namespace reminderFailure {

namespace {

// Looks up a key with no arguments in the "Reminders" string table.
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

std::string storeReadOnly()
{
    return localized("Reminders", "failure_store_read_only_label %@", AppInfo::name());
}

std::string gone()
{
    return text("failure_gone_label");
}

std::string unexpected()
{
    // This text comes from the "Localizable" table, not from "Reminders".
    return localized("Localizable", "failure_unexpected_label");
}

std::string endedUnsaved()
{
    return localized("Reminders", "failure_ended_unsaved_label %@", AppInfo::name());
}

std::string changedOnAnotherDevice()
{
    return text("failure_changed_on_another_device_label");
}

bool isChangedOnAnotherDevice(const Error& error)
{
    // The check compares the message with the text as it is localized now, so it only matches a
    // message made by `changedOnAnotherDevice` under the same language.
    return error.message == changedOnAnotherDevice();
}

std::string keptNotBroughtBack(const std::string& shownPath)
{
    return localized("Reminders", "kept_unreadable_label %@ %@", AppInfo::name(), shownPath);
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

std::string taskFileNotWritable(const std::filesystem::path& folder)
{
    // Without a folder, the general text is used and no path is shown.
    if (folder.empty())
        return taskFileNotWritable();
    return localized("Reminders", "failure_task_file_in_folder_not_writable_label %@",
        XdgPlaces().shown(folder));
}

std::string taskListsNotInstalled()
{
    return localized("Reminders", "failure_task_lists_not_installed_label %@", AppInfo::name());
}

std::string seriesChangedElsewhere()
{
    return localized("Reminders", "failure_series_changed_elsewhere_label %@", AppInfo::name());
}

std::string seriesMovedOn()
{
    return text("failure_series_moved_on_label");
}

std::string changedSince()
{
    return text("failure_changed_since_label");
}

std::string seriesRuleKept()
{
    return localized("Reminders", "failure_series_rule_kept_label %@", AppInfo::name());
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

// Returns the empty string when no known case applies, so the resulting error then carries no
// message for the person.
std::string localStoreMessage(const PersistenceError& error)
{
    using Code = PersistenceError::Code;
    // Masking the extended result code down to its low byte gives SQLite's primary code, so
    // extended variants of busy and locked match too.
    switch (error.sqliteCode() & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return reminderFailure::busy();
    default:
        break;
    }
    // What the disk said, where it is known, is more particular than SQLite's kind of failure
    // (a read-only file system fails a write as an input/output error).
    switch (localStoreProblem(error)) {
    case LocalStoreProblem::readOnly:
        return reminderFailure::storeReadOnly();
    case LocalStoreProblem::diskFull:
        return reminderFailure::diskFull();
    case LocalStoreProblem::notPermitted:
        return reminderFailure::storeNotWritable();
    case LocalStoreProblem::other:
        break;
    }
    // This check comes after the disk check, so an open that failed with a known system error gets
    // the more particular text.
    if ((error.sqliteCode() & 0xff) == SQLITE_CANTOPEN)
        return reminderFailure::storeNotWritable();
    // A save that found a changed row gone names it; nothing else of the store does.
    const bool rowGone = error.code() == Code::saveFailed && error.sqliteCode() == 0
        && error.userInfo().contains("objectID");
    // A failed save counts as a vanished row only when it has no SQLite code and its user info
    // names an object.
    if (error.code() == Code::objectNotFound || rowGone)
        return reminderFailure::gone();
    return {};
}

} // namespace

LocalStoreProblem localStoreProblem(const PersistenceError& error)
{
    // The system error is checked first because it says more; SQLite's code is the fallback, and
    // `other` is returned when neither is known.
    switch (error.systemErrno()) {
    case EROFS:
        return LocalStoreProblem::readOnly;
    case ENOSPC:
    case EDQUOT:
        return LocalStoreProblem::diskFull;
    case EACCES:
    case EPERM:
        return LocalStoreProblem::notPermitted;
    default:
        break;
    }
    switch (error.sqliteCode() & 0xff) {
    case SQLITE_FULL:
        return LocalStoreProblem::diskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return LocalStoreProblem::notPermitted;
    default:
        return LocalStoreProblem::other;
    }
}

std::string shellWord(const std::string& word)
{
    const auto plain = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c))
            || std::string_view("/._-+,:@%=").find(c) != std::string_view::npos;
    };
    std::string_view rest = word;
    // A leading "~" is left out only for the check, so "~/notes" stays unquoted and the shell
    // still expands it.
    if (rest.starts_with("~/") || rest == "~")
        rest.remove_prefix(1);
    // An empty word always takes the quoted path and becomes ''.
    if (!word.empty() && std::all_of(rest.begin(), rest.end(), plain))
        return word;
    // Quoted, the "~" is the shell's no more: the home folder is written out.
    std::string quoted = "'";
    // Each single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s', and "a b" becomes 'a b'.
    for (const char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

namespace {

// `command` followed by `path` as one word of the shell's: as the person would type it, the
// home folder as "~", where that needs no quoting.
std::string ownCommand(
    const std::string& command, const std::filesystem::path& path, const XdgPlaces& places)
{
    const std::string shown = places.shown(path);
    // A shown path that starts with "~" but would need quoting falls back to the full path, since
    // a quoted "~" would not be expanded.
    const std::string word
        = shown.starts_with("~") && shellWord(shown) != shown ? path.string() : shown;
    return command + " " + shellWord(word);
}

} // namespace

LocalStoreUnavailableText localStoreUnavailableText(
    const LocalStoreUnavailable& failure, const XdgPlaces& places)
{
    const std::string name = AppInfo::name();
    LocalStoreUnavailableText text;
    text.title = localized("Reminders", "store_load_failed_title %@", name);
    text.folderLabel = localized("Reminders", "store_folder_label %@", name);
    text.folder = places.shown(failure.folder());
    // An obstacle found on the path outweighs the error itself, so its text is returned before the
    // error is looked at.
    if (const auto& obstacle = failure.obstacle()) {
        const std::string path = places.shown(obstacle->path);
        switch (obstacle->kind) {
        case LocalStoreObstacle::Kind::fileInTheWay:
            text.explanation = localized(
                "Reminders", "store_load_failed_file_in_the_way_label %@ %@", name, path);
            break;
        case LocalStoreObstacle::Kind::ownedByAnother: {
            // The colon after the user, with no group after it, makes chown also set that user's
            // login group; "-R" hands over everything below the obstacle as well.
            const std::string command
                = ownCommand("sudo chown -R " + obstacle->user + ":", obstacle->path, places);
            text.explanation
                = localized("Reminders", "store_load_failed_owned_by_another_label %@ %@ %@ %@",
                    name, path, obstacle->owner, command);
            break;
        }
        }
        return text;
    }
    // A store written by a newer version gets its own text, checked before the disk problems.
    if (failure.error().code() == PersistenceError::Code::newerStore) {
        text.explanation = localized("Reminders", "store_load_failed_newer_label %@", name);
        return text;
    }
    switch (localStoreProblem(failure.error())) {
    case LocalStoreProblem::readOnly:
        text.explanation = localized("Reminders", "store_load_failed_read_only_label %@", name);
        break;
    case LocalStoreProblem::notPermitted:
        text.explanation = localized("Reminders", "store_load_failed_not_permitted_label %@", name);
        break;
    case LocalStoreProblem::diskFull:
        text.explanation = localized("Reminders", "store_load_failed_disk_full_label %@", name);
        break;
    case LocalStoreProblem::other:
        text.explanation = localized("Reminders", "store_load_failed_other_label %@", name);
        // Only an unclassified failure gets the error's description as a detail.
        text.detail = failure.error().description();
        break;
    }
    return text;
}

LocalStoreUnavailableText localStoreInUseText(const std::filesystem::path& folder,
    const std::optional<std::string>& otherHost, const XdgPlaces& places)
{
    const std::string name = AppInfo::name();
    LocalStoreUnavailableText text;
    text.title = localized("Reminders", "store_in_use_title %@", name);
    text.folderLabel = localized("Reminders", "store_folder_label %@", name);
    text.folder = places.shown(folder);
    // The host is named only when it is known.
    text.explanation = otherHost
        ? localized("Reminders", "store_in_use_on_host_label %@ %@", name, *otherHost)
        : localized("Reminders", "store_in_use_label %@", name);
    return text;
}

LocalStoreUnavailableText ownFolderOfAnotherText(
    const OwnFolderOfAnother& found, const OwnFolders& folders, const XdgPlaces& places)
{
    const std::string name = AppInfo::name();
    LocalStoreUnavailableText text;
    // The data folder gets the same title and label as a store that failed to load; any other
    // folder is named as the settings folder or, failing that, the state folder.
    if (found.folder == folders.data) {
        text.title = localized("Reminders", "store_load_failed_title %@", name);
        text.folderLabel = localized("Reminders", "store_folder_label %@", name);
    } else {
        text.title = localized("Reminders", "own_folder_refused_title %@", name);
        text.folderLabel = found.folder == folders.settings
            ? localized("Reminders", "settings_folder_label %@", name)
            : localized("Reminders", "state_folder_label %@", name);
    }
    text.folder = places.shown(found.folder);
    const auto& obstacle = found.obstacle;
    text.explanation = localized("Reminders", "own_folder_owned_by_another_label %@ %@ %@ %@", name,
        places.shown(obstacle.path), obstacle.owner,
        ownCommand("sudo chown -R " + obstacle.user + ":", obstacle.path, places));
    return text;
}

LocalStoreUnavailableText lockNotTakenText(const LockNotTaken& lock, const XdgPlaces& places)
{
    const std::string name = AppInfo::name();
    LocalStoreUnavailableText text;
    text.title = localized("Reminders", "store_load_failed_title %@", name);
    text.folderLabel = localized("Reminders", "store_folder_label %@", name);
    // The folder shown is the one that holds the lock file.
    text.folder = places.shown(lock.file.parent_path());
    const std::string reason = std::strerror(lock.systemErrno);
    const std::string shown = places.shown(lock.file);
    // The file was opened but the lock was not taken, so no change of rights is suggested.
    if (lock.opened) {
        text.explanation
            = localized("Reminders", "store_lock_not_locked_label %@ %@ %@", name, shown, reason);
        return text;
    }
    // Where the rights are not what is in the way (a link, a folder, a full disk), no
    // chmod helps: the place's own problem says what does.
    if (lock.systemErrno != EACCES && lock.systemErrno != EPERM) {
        text.explanation = localized("Reminders", "store_lock_not_usable_label %@ %@ %@", name,
            shown, placeProblemText(lock.obstacle, lock.systemErrno));
        return text;
    }
    // What makes it the person's own and usable: another user's is given to them (with the
    // rights they need on it), their own that they may not use is opened to them.
    const bool folder = lock.obstacle != lock.file;
    const char* rights = folder ? "u+rwx" : "u+rw";
    // When someone else owns it, chown comes first and the chmod is joined with "&&", so the chmod
    // runs only if the chown succeeded; for the person's own file, chmod without sudo is enough.
    const std::string command = lock.owner != lock.user
        ? ownCommand("sudo chown " + lock.user + ":", lock.obstacle, places) + " && "
            + ownCommand(std::string("sudo chmod ") + rights, lock.obstacle, places)
        : ownCommand(std::string("chmod ") + rights, lock.obstacle, places);
    text.explanation = localized(
        "Reminders", "store_lock_not_opened_label %@ %@ %@ %@", name, shown, reason, command);
    return text;
}

std::string LocalStoreUnavailableText::plainText() const
{
    // The text is the title, then the label followed by the folder, then the explanation, each on
    // its own line, with the detail added as a fourth line only when it is present.
    std::string lines = title + "\n" + folderLabel + " " + folder + "\n" + explanation + "\n";
    if (!detail.empty())
        lines += detail + "\n";
    return lines;
}

Error localStoreError(const PersistenceError& error)
{
    std::string detail = error.description();
    // The user info is appended only when there is any.
    if (!error.userInfo().empty())
        detail += " " + error.userInfoDescription();
    return Error(std::move(detail), localStoreMessage(error));
}

Error localStoreError(const std::exception& error)
{
    // A persistence error is classified as above, an `ErrorException` hands back its error
    // unchanged, and any other exception gives its `what()` text with no message for the person.
    if (const auto* persistence = dynamic_cast<const PersistenceError*>(&error))
        return localStoreError(*persistence);
    if (const auto* carried = dynamic_cast<const ErrorException*>(&error))
        return carried->error();
    return Error(error.what());
}

} // namespace tidemark

// What a failed request of the local store tells a person, and what it keeps for the log: the
// store's own words (row numbers, table and column names, SQLite's text) never reach the
// screen, and each kind of failure says what can be done about it.
#include "LocalStoreFixture.hpp"

#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/foundation/XdgPlaces.hpp"
#include "platform/persistence/PersistenceError.hpp"
#include "reminders/PersistenceController.hpp"
#include "reminders/ReminderFailures.hpp"

#include "core/PlaceProblems.hpp"
#include "support/OrdinaryUser.hpp"

#include <gmock/gmock.h>

#include <sqlite3.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>

namespace tidemark::test {
namespace {

using Code = PersistenceError::Code;

std::string userNameOf(uid_t uid)
{
    const passwd* entry = ::getpwuid(uid);
    return entry ? entry->pw_name : std::to_string(uid);
}

TEST(ReminderFailuresTest, EachKindOfLocalStoreFailureSaysWhatCanBeDone)
{
    struct Case {
        const char* name;
        PersistenceError error;
        std::string message;
    };
    const Case cases[] = {
        { "held by another program",
            PersistenceError(Code::saveFailed,
                "The reminders could not be saved. (database is locked)", {}, SQLITE_BUSY),
            reminderFailure::busy() },
        { "a table locked",
            PersistenceError(Code::fetchFailed, "The reminders could not be read.", {},
                SQLITE_LOCKED_SHAREDCACHE),
            reminderFailure::busy() },
        { "a full disk",
            PersistenceError(
                Code::saveFailed, "The reminders could not be saved.", {}, SQLITE_FULL),
            reminderFailure::diskFull() },
        { "a file it can't write",
            PersistenceError(Code::saveFailed, "The reminders could not be saved.", {},
                SQLITE_READONLY_DIRECTORY),
            reminderFailure::storeNotWritable() },
        // SQLite reports a write the file system refused as an input/output error; the
        // system's error says which refusal it was.
        { "a write on a file system mounted read-only",
            PersistenceError(Code::saveFailed, "The reminders could not be saved.", {},
                SQLITE_IOERR_WRITE, EROFS),
            reminderFailure::storeReadOnly() },
        { "a write on a full disk",
            PersistenceError(Code::saveFailed, "The reminders could not be saved.", {},
                SQLITE_IOERR_WRITE, ENOSPC),
            reminderFailure::diskFull() },
        { "a write over the user's quota",
            PersistenceError(Code::saveFailed, "The reminders could not be saved.", {},
                SQLITE_IOERR_FSYNC, EDQUOT),
            reminderFailure::diskFull() },
        { "a row read no more",
            PersistenceError(Code::objectNotFound, "The reminder 42 is not in the store.",
                { { "objectID", "42" } }),
            reminderFailure::gone() },
        { "a changed row gone at the save",
            PersistenceError(Code::saveFailed,
                "The reminders could not be saved (the reminder 42 is no longer in the store).",
                { { "objectID", "42" } }),
            reminderFailure::gone() },
        // Nothing more is known: the view says that it failed, and what to do, itself.
        { "an entity of another program",
            PersistenceError(Code::unknownEntity,
                "The reminder store has no entity named \"CDReminder\".",
                { { "entityName", "CDReminder" } }),
            "" },
        { "a trigger's refusal",
            PersistenceError(Code::saveFailed, "The reminders could not be saved. (refused)", {},
                SQLITE_CONSTRAINT_TRIGGER),
            "" },
    };
    for (const Case& c : cases) {
        const Error error = localStoreError(c.error);
        EXPECT_EQ(error.message, c.message) << c.name;
        // The log keeps everything the store said.
        EXPECT_THAT(error.description, testing::HasSubstr(c.error.description())) << c.name;
        for (const auto& [key, value] : c.error.userInfo())
            EXPECT_THAT(error.description, testing::HasSubstr(value)) << c.name;
        // Through a thrown exception, as the storage middleware catches it.
        const std::exception& thrown = c.error;
        EXPECT_EQ(localStoreError(thrown), error) << c.name;
    }

    // What is not the store's: its own text for the log, nothing particular for the person.
    const Error outOfMemory = localStoreError(std::bad_alloc());
    EXPECT_EQ(outOfMemory.description, std::bad_alloc().what());
    EXPECT_TRUE(outOfMemory.message.empty());
    // An error that knows its meaning keeps it.
    const Error carried("the detail", "What it means.");
    EXPECT_EQ(localStoreError(ErrorException(carried)), carried);
}

// Every text of a failure is a pair of whole sentences: what happened, then what to do.
TEST(ReminderFailuresTest, TheTextsNameTheProgramAndNoInternalName)
{
    const std::string texts[] = { reminderFailure::busy(), reminderFailure::diskFull(),
        reminderFailure::storeNotWritable(), reminderFailure::storeReadOnly(),
        reminderFailure::gone(), reminderFailure::unexpected(), reminderFailure::accessRefused(),
        reminderFailure::noList(), reminderFailure::listGone(), reminderFailure::taskChanged(),
        reminderFailure::taskKept(), reminderFailure::taskFileNotWritable(),
        reminderFailure::taskListsNotInstalled(), reminderFailure::listFolderReadOnly(),
        reminderFailure::listFolderNotPermitted(),
        reminderFailure::listNotMade(reminderFailure::diskFull()) };
    for (const std::string& text : texts) {
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find("_label"), std::string::npos) << text << ": a key, not its text";
        EXPECT_EQ(text.find("{0}"), std::string::npos) << text;
        EXPECT_EQ(text.find("CDReminder"), std::string::npos) << text;
    }
    EXPECT_THAT(reminderFailure::storeNotWritable(), testing::HasSubstr(AppInfo::name()));
}

// Paths shown as for a person whose home folder is /home/ada.
XdgPlaces adasPlaces()
{
    return XdgPlaces([](std::string_view variable) {
        return variable == "HOME" ? std::optional<std::string>("/home/ada") : std::nullopt;
    });
}

std::string said(const char* key)
{
    return localized("Reminders", key, AppInfo::name());
}

// A start whose store cannot be used says which folder, what is in the way in plain words and
// what to do; the store's own words only where no plain kind fits. What stands in the way is
// named where it was found: a file in a folder's place, a folder of another user's (with the
// command that makes it the person's own). A newer version's store is said to be left as it
// is. The lines for the standard error hold the same.
TEST(ReminderFailuresTest, AStoreThatCannotBeOpenedSaysWhichFolderWhyAndWhatToDo)
{
    using Obstacle = LocalStoreObstacle;
    struct Case {
        const char* name;
        int sqliteCode;
        int systemErrno;
        LocalStoreProblem problem;
        std::string explanation;
        std::optional<Obstacle> obstacle = std::nullopt;
        Code code = Code::cannotOpenStore;
    };
    const std::string name = AppInfo::name();
    const Case cases[] = {
        { "a folder on a read-only file system", 0, EROFS, LocalStoreProblem::readOnly,
            said("store_load_failed_read_only_label %@") },
        { "a file SQLite could not open there", SQLITE_CANTOPEN, EROFS, LocalStoreProblem::readOnly,
            said("store_load_failed_read_only_label %@") },
        { "a folder the user may not write", SQLITE_CANTOPEN, EACCES,
            LocalStoreProblem::notPermitted, said("store_load_failed_not_permitted_label %@") },
        { "an operation not permitted", 0, EPERM, LocalStoreProblem::notPermitted,
            said("store_load_failed_not_permitted_label %@") },
        { "a file opened for reading only", SQLITE_READONLY, 0, LocalStoreProblem::notPermitted,
            said("store_load_failed_not_permitted_label %@") },
        { "a full disk at the schema's making", SQLITE_FULL, 0, LocalStoreProblem::diskFull,
            said("store_load_failed_disk_full_label %@") },
        { "no room left for the folder", 0, ENOSPC, LocalStoreProblem::diskFull,
            said("store_load_failed_disk_full_label %@") },
        { "a quota used up", SQLITE_IOERR_WRITE, EDQUOT, LocalStoreProblem::diskFull,
            said("store_load_failed_disk_full_label %@") },
        { "a lock held elsewhere", SQLITE_BUSY, 0, LocalStoreProblem::other,
            said("store_load_failed_other_label %@") },
        { "a folder that is no folder, nothing found in its way", 0, ENOTDIR,
            LocalStoreProblem::other, said("store_load_failed_other_label %@") },
        { "a file in the folder's place", 0, ENOTDIR, LocalStoreProblem::other,
            localized("Reminders", "store_load_failed_file_in_the_way_label %@ %@", name,
                "~/.local/share/tidemark"),
            Obstacle { Obstacle::Kind::fileInTheWay, "/home/ada/.local/share/tidemark", {}, {} } },
        { "a file in the place of a folder above it", 0, ENOTDIR, LocalStoreProblem::other,
            localized(
                "Reminders", "store_load_failed_file_in_the_way_label %@ %@", name, "~/.local"),
            Obstacle { Obstacle::Kind::fileInTheWay, "/home/ada/.local", {}, {} } },
        { "a folder of root's", SQLITE_CANTOPEN, EACCES, LocalStoreProblem::notPermitted,
            localized("Reminders", "store_load_failed_owned_by_another_label %@ %@ %@ %@", name,
                "~/.local/share/tidemark", "root", "sudo chown -R ada: ~/.local/share/tidemark"),
            Obstacle { Obstacle::Kind::ownedByAnother, "/home/ada/.local/share/tidemark", "root",
                "ada" } },
        { "a store file of another user's, in a folder with a space", SQLITE_READONLY, 0,
            LocalStoreProblem::notPermitted,
            localized("Reminders", "store_load_failed_owned_by_another_label %@ %@ %@ %@", name,
                "~/My Data/tidemark/Tidemark.sqlite", "1001",
                "sudo chown -R ada: '/home/ada/My Data/tidemark/Tidemark.sqlite'"),
            Obstacle { Obstacle::Kind::ownedByAnother, "/home/ada/My Data/tidemark/Tidemark.sqlite",
                "1001", "ada" } },
        { "a newer version's store", 0, 0, LocalStoreProblem::other,
            said("store_load_failed_newer_label %@"), std::nullopt, Code::newerStore },
    };
    const std::filesystem::path folder = "/home/ada/.local/share/tidemark";
    for (const Case& c : cases) {
        const PersistenceError error(c.code,
            "The reminder store could not be opened (" + std::string(c.name) + ")",
            { { "path", folder.string() } }, c.sqliteCode, c.systemErrno);
        EXPECT_EQ(localStoreProblem(error), c.problem) << c.name;
        const LocalStoreUnavailable failure(folder, error, c.obstacle);
        EXPECT_EQ(failure.folder(), folder) << c.name;
        // The log's line keeps the store's own words.
        EXPECT_THAT(failure.what(), testing::HasSubstr(error.description())) << c.name;

        const auto text = localStoreUnavailableText(failure, adasPlaces());
        EXPECT_EQ(text.title, localized("Reminders", "store_load_failed_title %@", name)) << c.name;
        EXPECT_EQ(text.folder, "~/.local/share/tidemark") << c.name;
        EXPECT_EQ(text.explanation, c.explanation) << c.name;
        const bool plainKind
            = c.problem != LocalStoreProblem::other || c.obstacle || c.code == Code::newerStore;
        EXPECT_EQ(text.detail.empty(), plainKind) << c.name;
        if (!plainKind) {
            EXPECT_EQ(text.detail, error.description()) << c.name;
        }

        const std::string lines = text.plainText();
        for (const std::string& part :
            { text.title, text.folderLabel + " " + text.folder, text.explanation })
            EXPECT_THAT(lines, testing::HasSubstr(part + "\n")) << c.name;
        if (!plainKind) {
            EXPECT_THAT(lines, testing::HasSubstr(text.detail + "\n")) << c.name;
        }
        EXPECT_EQ(lines.find("_label"), std::string::npos) << lines << ": a key, not its text";
        EXPECT_EQ(lines.find("{"), std::string::npos) << lines;
    }
}

// What stands in the store's way is found on a real disk: a file where the folder, or one
// above it, must be; a folder of root's that an ordinary user meets. A newer version's store is
// found as what it is. Where nothing particular is in the way, nothing is named.
TEST(ReminderFailuresTest, WhatStandsInTheStoresWayIsFoundOnTheDisk)
{
    char pattern[] = "/tmp/tidemark-obstacle-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path home = pattern;
    const auto fail = [](const PersistenceControllerOptions& base) {
        std::optional<LocalStoreUnavailable> failure;
        auto options = base;
        options.loadFailed = [&failure](const LocalStoreUnavailable& met) { failure = met; };
        PersistenceController controller(false, false, options);
        return failure;
    };
    const auto at = [](const std::filesystem::path& folder) {
        PersistenceControllerOptions options;
        options.directory = folder;
        return options;
    };

    // The folder is a file, and then a folder above it is.
    std::filesystem::create_directories(home / "share");
    std::ofstream(home / "share" / "tidemark") << "not a folder\n";
    auto failure = fail(at(home / "share" / "tidemark"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->obstacle(),
        (LocalStoreObstacle {
            LocalStoreObstacle::Kind::fileInTheWay, home / "share" / "tidemark", {}, {} }));
    failure = fail(at(home / "share" / "tidemark" / "deeper"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->obstacle()->path, home / "share" / "tidemark");
    std::filesystem::remove(home / "share" / "tidemark");

    // A store of a newer version: left as it is, said as what it is.
    std::filesystem::create_directories(home / "newer");
    {
        SQLite::Database database((home / "newer" / "Tidemark.sqlite").string(),
            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        database.exec("PRAGMA user_version = 99");
    }
    failure = fail(at(home / "newer"));
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->obstacle());
    const auto newer = localStoreUnavailableText(*failure, XdgPlaces());
    EXPECT_EQ(newer.explanation, said("store_load_failed_newer_label %@"));
    EXPECT_TRUE(newer.detail.empty());

    if (runsAsRoot()) {
        // A home of the ordinary user's, with a data folder root made in it.
        const OrdinaryUser user = ordinaryUser();
        ASSERT_EQ(::chmod(home.c_str(), 0755), 0);
        ASSERT_EQ(::chown(home.c_str(), user.uid, user.gid), 0);
        std::filesystem::create_directories(home / "rooted" / "tidemark");
        ::chmod((home / "rooted").c_str(), 0755);
        ::chown((home / "rooted").c_str(), user.uid, user.gid);
        ::chmod((home / "rooted" / "tidemark").c_str(), 0755);
        // And one the user owns but made unwritable: no other user's, so none is named.
        std::filesystem::create_directories(home / "own" / "tidemark");
        ::chown((home / "own").c_str(), user.uid, user.gid);
        ::chown((home / "own" / "tidemark").c_str(), user.uid, user.gid);
        ::chmod((home / "own" / "tidemark").c_str(), 0500);
        EXPECT_EQ(runAsOrdinaryUser([&]() -> std::string {
            ::setenv("HOME", home.c_str(), 1);
            auto met = fail(at(home / "rooted" / "tidemark"));
            if (!met)
                return "a folder of root's was taken";
            const LocalStoreObstacle expected { LocalStoreObstacle::Kind::ownedByAnother,
                home / "rooted" / "tidemark", "root", userNameOf(::getuid()) };
            if (met->obstacle() != expected)
                return "not named as root's: "
                    + (met->obstacle()
                            ? met->obstacle()->path.string() + " of " + met->obstacle()->owner
                            : std::string("nothing"));
            const auto text = localStoreUnavailableText(*met, XdgPlaces());
            const std::string command = "sudo chown -R " + expected.user + ": ~/rooted/tidemark";
            if (text.explanation.find(command) == std::string::npos)
                return "no command in: " + text.explanation;
            met = fail(at(home / "own" / "tidemark"));
            if (!met || met->obstacle())
                return "the user's own folder was named as another's, or taken";
            if (localStoreUnavailableText(*met, XdgPlaces()).explanation
                != said("store_load_failed_not_permitted_label %@"))
                return "the user's own unwritable folder is not said as such";
            return {};
        }),
            "");
    }
    ::chmod((home / "own" / "tidemark").c_str(), 0700);
    std::filesystem::remove_all(home);
}

// A start that finds something of another user's among its own folders says so in the start's
// window, writable or not, as it says a folder of another user's the store can't write: which
// folder (labelled by what is kept there), whose the path is, and the command that makes it
// the person's own. Found on a real disk with real owners: a data folder of another user's
// open to everyone with a store planted in it, a store link that leads to another's file
// (named where it leads), and a settings file of another's in the person's own folder.
TEST(ReminderFailuresTest, WhatAnotherUserHoldsOfItsOwnFoldersIsRefusedWithTheCommand)
{
    const std::string name = AppInfo::name();
    const OwnFolders adas { adasPlaces() };
    struct Case {
        std::filesystem::path folder;
        std::filesystem::path path;
        const char* title;
        const char* label;
        std::string command;
    };
    const Case cases[] = {
        { adas.data, adas.data, "store_load_failed_title %@", "store_folder_label %@",
            "sudo chown -R ada: ~/.local/share/tidemark" },
        { adas.settings, adas.settings / "com.tidemark.Tidemark.settings.json",
            "own_folder_refused_title %@", "settings_folder_label %@",
            "sudo chown -R ada: ~/.config/tidemark/com.tidemark.Tidemark.settings.json" },
        { adas.state, "/home/ada/My Sync/Tidemark.log", "own_folder_refused_title %@",
            "state_folder_label %@", "sudo chown -R ada: '/home/ada/My Sync/Tidemark.log'" },
    };
    for (const Case& c : cases) {
        const OwnFolderOfAnother found { c.folder,
            LocalStoreObstacle { LocalStoreObstacle::Kind::ownedByAnother, c.path, "bob", "ada" } };
        const auto text = ownFolderOfAnotherText(found, adas, adasPlaces());
        EXPECT_EQ(text.title, said(c.title)) << c.folder;
        EXPECT_EQ(text.folderLabel, said(c.label)) << c.folder;
        EXPECT_EQ(text.folder, adasPlaces().shown(c.folder));
        EXPECT_EQ(text.explanation,
            localized("Reminders", "own_folder_owned_by_another_label %@ %@ %@ %@", name,
                adasPlaces().shown(c.path), "bob", c.command));
        EXPECT_TRUE(text.detail.empty());
        EXPECT_EQ(text.plainText().find("{"), std::string::npos) << text.plainText();
    }

    const auto second = secondOrdinaryUser();
    if (!second)
        GTEST_SKIP() << "files of another user's can be made only by a test run as root";
    char pattern[] = "/tmp/tidemark-own-folders-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path home = pattern;
    const OrdinaryUser user = ordinaryUser();
    const auto own = [](const std::filesystem::path& path, const OrdinaryUser& owner, mode_t mode) {
        ::chown(path.c_str(), owner.uid, owner.gid);
        ::chmod(path.c_str(), mode);
    };
    const XdgPlaces places([&](std::string_view variable) {
        return variable == "HOME" ? std::optional<std::string>(home.string()) : std::nullopt;
    });
    const OwnFolders folders { places };
    for (const auto& folder : folders.all()) {
        std::filesystem::create_directories(folder);
        for (auto at = folder; at != home.parent_path(); at = at.parent_path())
            own(at, user, 0755);
    }
    std::ofstream(folders.settings / "com.tidemark.Tidemark.settings.json") << "{}\n";
    own(folders.settings / "com.tidemark.Tidemark.settings.json", user, 0600);
    // Another user's data folder, open to everyone, with a store of theirs in it.
    own(folders.data, *second, 0777);
    std::ofstream(folders.data / "Tidemark.sqlite") << "";
    own(folders.data / "Tidemark.sqlite", *second, 0666);

    const auto expectFound = [&](const std::filesystem::path& folder,
                                 const std::filesystem::path& path, const std::string& command) {
        return runAsOrdinaryUser([&]() -> std::string {
            const auto found = findOwnFolderOfAnother(folders);
            if (!found)
                return "nothing found of another's";
            const OwnFolderOfAnother expected { folder,
                LocalStoreObstacle { LocalStoreObstacle::Kind::ownedByAnother, path,
                    std::to_string(second->uid), userNameOf(::geteuid()) } };
            if (*found != expected)
                return "found " + found->obstacle.path.string() + " of " + found->obstacle.owner
                    + " in " + found->folder.string();
            const auto text = ownFolderOfAnotherText(*found, folders, places);
            if (text.explanation.find("“" + command + "”") == std::string::npos)
                return "no “" + command + "” in: " + text.explanation;
            return {};
        });
    };
    EXPECT_EQ(expectFound(folders.data, folders.data,
                  "sudo chown -R " + userNameOf(user.uid) + ": ~/.local/share/tidemark"),
        "");

    // The person's own data folder whose store leads to a file of another user's.
    std::filesystem::remove(folders.data / "Tidemark.sqlite");
    own(folders.data, user, 0700);
    std::ofstream(home / "elsewhere.sqlite") << "";
    own(home / "elsewhere.sqlite", *second, 0644);
    std::filesystem::create_symlink(home / "elsewhere.sqlite", folders.data / "Tidemark.sqlite");
    ::lchown((folders.data / "Tidemark.sqlite").c_str(), user.uid, user.gid);
    EXPECT_EQ(expectFound(folders.data, home / "elsewhere.sqlite",
                  "sudo chown -R " + userNameOf(user.uid) + ": ~/elsewhere.sqlite"),
        "");

    // All the person's own but the settings file, which is not even theirs to write.
    std::filesystem::remove(folders.data / "Tidemark.sqlite");
    own(folders.settings / "com.tidemark.Tidemark.settings.json", *second, 0600);
    EXPECT_EQ(
        expectFound(folders.settings, folders.settings / "com.tidemark.Tidemark.settings.json",
            "sudo chown -R " + userNameOf(user.uid)
                + ": ~/.config/tidemark/com.tidemark.Tidemark.settings.json"),
        "");
    own(folders.settings / "com.tidemark.Tidemark.settings.json", user, 0600);
    EXPECT_EQ(runAsOrdinaryUser([&]() -> std::string {
        const auto found = findOwnFolderOfAnother(folders);
        return found ? "found " + found->obstacle.path.string() : std::string();
    }),
        "");
    std::filesystem::remove_all(home);
}

// A lock file that can't be opened is named in the start's window with the command that makes
// it the person's own and usable: another user's (as a start under sudo leaves root's) is
// given to them, their own that they closed to themselves is opened. One that can be opened
// but not locked says why the program won't start without it.
TEST(ReminderFailuresTest, ALockFileThatCantBeTakenIsSaidWithWhatToDo)
{
    const std::string name = AppInfo::name();
    char pattern[] = "/tmp/tidemark-lock-text-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path home = pattern;
    const OrdinaryUser user = ordinaryUser();
    const auto data = home / ".local" / "share" / "tidemark";
    std::filesystem::create_directories(data);
    for (auto at = data; at != home.parent_path(); at = at.parent_path()) {
        ::chown(at.c_str(), user.uid, user.gid);
        ::chmod(at.c_str(), 0700);
    }
    const auto lock = data / "Tidemark.lock";
    std::ofstream(lock) << "";
    const auto second = secondOrdinaryUser();
    const XdgPlaces places([&](std::string_view variable) {
        return variable == "HOME" ? std::optional<std::string>(home.string()) : std::nullopt;
    });
    const auto explained = [&](const OrdinaryUser& owner, bool opened) {
        ::chown(lock.c_str(), owner.uid, owner.gid);
        ::chmod(lock.c_str(), 0);
        return runAsOrdinaryUser([&]() -> std::string {
            const auto text = lockNotTakenText(findLockObstacle(lock, opened, EACCES), places);
            if (text.title != said("store_load_failed_title %@")
                || text.folder != "~/.local/share/tidemark")
                return "not the store's window: " + text.title + " " + text.folder;
            return text.explanation;
        });
    };
    const std::string shown = "~/.local/share/tidemark/Tidemark.lock";
    const std::string reason = std::strerror(EACCES);
    EXPECT_EQ(explained(user, false),
        localized("Reminders", "store_lock_not_opened_label %@ %@ %@ %@", name, shown, reason,
            "chmod u+rw " + shown));
    EXPECT_EQ(explained(user, true),
        localized("Reminders", "store_lock_not_locked_label %@ %@ %@", name, shown, reason));
    if (second) {
        const std::string me = userNameOf(user.uid);
        EXPECT_EQ(explained(*second, false),
            localized("Reminders", "store_lock_not_opened_label %@ %@ %@ %@", name, shown, reason,
                "sudo chown " + me + ": " + shown + " && sudo chmod u+rw " + shown));
    }
    // A loop of links where the lock must be: no chmod helps, the link is what is in the way.
    std::filesystem::remove(lock);
    std::filesystem::create_symlink("Tidemark.lock.1", lock);
    std::filesystem::create_symlink("Tidemark.lock", data / "Tidemark.lock.1");
    EXPECT_EQ(lockNotTakenText(findLockObstacle(lock, false, ELOOP), places).explanation,
        localized("Reminders", "store_lock_not_usable_label %@ %@ %@", name, shown,
            placeProblemText(lock, ELOOP)));
    std::filesystem::remove_all(home);
}

class LocalStoreFailureTest : public LocalStoreTest {
protected:
    void openWaitingAtMost(int milliseconds)
    {
        auto opening = options();
        opening.busyTimeoutMilliseconds = milliseconds;
        m_service.reset();
        m_service = std::make_shared<PersistentRemindersService>(
            PersistenceController(false, false, opening));
    }
};

// Another program holds the file's write lock for as long as the save waits: the save fails,
// and the person is asked to try again; SQLite's own words go to the log only.
TEST_F(LocalStoreFailureTest, AFileHeldByAnotherProgramAsksToTryAgainInAMoment)
{
    openWaitingAtMost(50);
    SQLite::Database other(storeFile().string(), SQLite::OPEN_READWRITE);
    other.exec("BEGIN EXCLUSIVE");
    std::optional<Error> failure;
    try {
        service().create({ localReminder("A", "Tea") });
    } catch (const std::exception& error) {
        failure = localStoreError(error);
    }
    ASSERT_TRUE(failure) << "saved past another program's lock";
    EXPECT_EQ(failure->message, reminderFailure::busy());
    EXPECT_THAT(failure->description, testing::HasSubstr("locked"));

    // Let go, the same reminder saves.
    other.exec("ROLLBACK");
    service().create({ localReminder("A", "Tea") });
    EXPECT_EQ(storedRows().size(), 1u);
}

} // namespace
} // namespace tidemark::test

// What a failed request of the local store tells a person, and what it keeps for the log: the
// store's own words (row numbers, table and column names, SQLite's text) never reach the
// screen, and each kind of failure says what can be done about it.
#include "LocalStoreFixture.hpp"

#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/persistence/PersistenceError.hpp"
#include "reminders/PersistenceController.hpp"
#include "reminders/ReminderFailures.hpp"

#include <gmock/gmock.h>

#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <new>

namespace tidemark::test {
namespace {

using Code = PersistenceError::Code;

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

// A start whose store cannot be used says which folder, what is in the way in plain words and
// what to do; the store's own words only where no plain kind fits. The lines for the standard
// error hold the same.
TEST(ReminderFailuresTest, AStoreThatCannotBeOpenedSaysWhichFolderWhyAndWhatToDo)
{
    struct Case {
        const char* name;
        int sqliteCode;
        int systemErrno;
        LocalStoreProblem problem;
        const char* explanationKey;
    };
    const Case cases[] = {
        { "a folder on a read-only file system", 0, EROFS, LocalStoreProblem::readOnly,
            "store_load_failed_read_only_label %@" },
        { "a file SQLite could not open there", SQLITE_CANTOPEN, EROFS, LocalStoreProblem::readOnly,
            "store_load_failed_read_only_label %@" },
        { "a folder the user may not write", SQLITE_CANTOPEN, EACCES,
            LocalStoreProblem::notPermitted, "store_load_failed_not_permitted_label %@" },
        { "an operation not permitted", 0, EPERM, LocalStoreProblem::notPermitted,
            "store_load_failed_not_permitted_label %@" },
        { "a file opened for reading only", SQLITE_READONLY, 0, LocalStoreProblem::notPermitted,
            "store_load_failed_not_permitted_label %@" },
        { "a full disk at the schema's making", SQLITE_FULL, 0, LocalStoreProblem::diskFull,
            "store_load_failed_disk_full_label %@" },
        { "no room left for the folder", 0, ENOSPC, LocalStoreProblem::diskFull,
            "store_load_failed_disk_full_label %@" },
        { "a quota used up", SQLITE_IOERR_WRITE, EDQUOT, LocalStoreProblem::diskFull,
            "store_load_failed_disk_full_label %@" },
        { "a lock held elsewhere", SQLITE_BUSY, 0, LocalStoreProblem::other,
            "store_load_failed_other_label %@" },
        { "a newer version's store", 0, 0, LocalStoreProblem::other,
            "store_load_failed_other_label %@" },
    };
    const std::filesystem::path folder = "/home/ada/.local/share/tidemark";
    for (const Case& c : cases) {
        const PersistenceError error(Code::cannotOpenStore,
            "The reminder store could not be opened (" + std::string(c.name) + ")",
            { { "path", folder.string() } }, c.sqliteCode, c.systemErrno);
        EXPECT_EQ(localStoreProblem(error), c.problem) << c.name;
        const LocalStoreUnavailable failure(folder, error);
        EXPECT_EQ(failure.folder(), folder) << c.name;
        // The log's line keeps the store's own words.
        EXPECT_THAT(failure.what(), testing::HasSubstr(error.description())) << c.name;

        const auto text = localStoreUnavailableText(failure, "~/.local/share/tidemark");
        EXPECT_EQ(text.title, localized("Reminders", "store_load_failed_title %@", AppInfo::name()))
            << c.name;
        EXPECT_EQ(text.folder, "~/.local/share/tidemark") << c.name;
        EXPECT_EQ(text.explanation, localized("Reminders", c.explanationKey, AppInfo::name()))
            << c.name;
        const bool plainKind = c.problem != LocalStoreProblem::other;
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
        EXPECT_EQ(lines.find("{0}"), std::string::npos) << lines;
    }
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

// What a failed request of the local store tells a person, and what it keeps for the log: the
// store's own words (row numbers, table and column names, SQLite's text) never reach the
// screen, and each kind of failure says what can be done about it.
#include "LocalStoreFixture.hpp"

#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/persistence/PersistenceError.hpp"
#include "reminders/ReminderFailures.hpp"

#include <gmock/gmock.h>

#include <sqlite3.h>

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
        reminderFailure::storeNotWritable(), reminderFailure::gone(), reminderFailure::unexpected(),
        reminderFailure::accessRefused(), reminderFailure::noList(), reminderFailure::listGone(),
        reminderFailure::taskChanged(), reminderFailure::taskKept(),
        reminderFailure::taskFileNotWritable(), reminderFailure::taskListsNotInstalled(),
        reminderFailure::listFolderReadOnly(), reminderFailure::listFolderNotPermitted(),
        reminderFailure::listNotMade(reminderFailure::diskFull()) };
    for (const std::string& text : texts) {
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find("_label"), std::string::npos) << text << ": a key, not its text";
        EXPECT_EQ(text.find("{0}"), std::string::npos) << text;
        EXPECT_EQ(text.find("CDReminder"), std::string::npos) << text;
    }
    EXPECT_THAT(reminderFailure::storeNotWritable(), testing::HasSubstr(AppInfo::name()));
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

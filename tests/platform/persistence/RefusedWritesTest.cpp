// A disk that refuses writes under an open store, through a layer under SQLite that fails them
// as a full disk (SQLITE_FULL) and a read-only file system (EROFS) do: a refused save changes
// nothing in the file, says what refused it, and the store goes on once the disk writes again.
#include "PersistenceFixture.hpp"

#include "support/InjectedDiskFailures.hpp"

#include <sqlite3.h>

#include <cerrno>

using namespace tidemark;
using namespace tidemark::test;

namespace {

using Failure = InjectedDiskFailures::Failure;

struct RefusalCase {
    const char* name;
    Failure failure;
    int primaryCode; // SQLite's kind of failure
    int systemErrno; // the system's error, where SQLite keeps it
};

const RefusalCase refusals[] = {
    { "a full disk", Failure::diskFull, SQLITE_FULL, 0 },
    { "a read-only file system", Failure::readOnly, SQLITE_IOERR, EROFS },
};

class RefusedWritesTest : public PersistenceTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_disk = std::make_unique<InjectedDiskFailures>(folder());
        PersistenceTest::SetUp();
    }

    void TearDown() override
    {
        PersistenceTest::TearDown();
        m_disk.reset();
    }

    std::string integrity() const
    {
        SQLite::Database database(storeFile().string(), SQLite::OPEN_READONLY);
        return database.execAndGet("PRAGMA integrity_check").getString();
    }

    std::unique_ptr<InjectedDiskFailures> m_disk;
};

} // namespace

TEST_F(RefusedWritesTest, ARefusedSaveChangesNothingSaysWhyAndTheStoreGoesOnAfter)
{
    const auto tea = context().insert(reminder("A", "Tea"));
    context().save();

    for (const RefusalCase& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        m_disk->inject(refusal.failure);
        auto changed = tea;
        changed.title = "Green tea";
        context().update(changed);
        context().insert(reminder("B", "Bread"));
        try {
            context().save();
            ADD_FAILURE() << "saved on a disk that refuses writes";
        } catch (const PersistenceError& error) {
            EXPECT_EQ(error.code(), PersistenceError::Code::saveFailed);
            EXPECT_EQ(error.sqliteCode() & 0xff, refusal.primaryCode) << error.what();
            EXPECT_EQ(error.systemErrno(), refusal.systemErrno) << error.what();
        }
        EXPECT_GT(m_disk->refused(), 0);
        EXPECT_FALSE(context().hasChanges()) << "a refused save's changes are gone";
        EXPECT_EQ(identifiers(
                      fetchAll(Predicate::equal(ReminderAttribute::identifier, std::string("B")))),
            std::set<std::string> {});
        EXPECT_EQ(fetchAll(Predicate::equal(ReminderAttribute::identifier, std::string("A")))
                      .front()
                      .title,
            "Tea");

        // The disk writes again: the store took no harm, and the next save is whole.
        m_disk->inject(Failure::none);
        EXPECT_EQ(storedTitles().at("A"), "Tea");
        EXPECT_FALSE(storedTitles().contains("B"));
        EXPECT_EQ(integrity(), "ok");
        context().insert(reminder(refusal.name, "after"));
        context().save();
        EXPECT_EQ(storedTitles().at(refusal.name), "after");
    }
    EXPECT_EQ(storedTitles().size(), 1 + std::size(refusals));
}

// At start: a store on a disk that cannot be written is refused with the reason, and the file
// is left as it was.
TEST_F(RefusedWritesTest, AStoreThatCanOnlyBeReadOrNotBeMadeIsRefused)
{
    context().insert(reminder("A", "Tea"));
    context().save();
    m_container.reset();

    m_disk->inject(Failure::readOnly);
    PersistentContainer readOnly("Tidemark", StoreDescription { folder() });
    const auto refused = readOnly.loadPersistentStores();
    ASSERT_TRUE(refused) << "loaded a store it cannot write";
    EXPECT_EQ(refused->code(), PersistenceError::Code::cannotOpenStore) << refused->what();
    EXPECT_FALSE(readOnly.isLoaded());

    PersistentContainer notMade("Tidemark", StoreDescription { folder() / "new" });
    std::filesystem::create_directory(folder() / "new");
    const auto unmade = notMade.loadPersistentStores();
    ASSERT_TRUE(unmade);
    EXPECT_EQ(unmade->code(), PersistenceError::Code::cannotOpenStore) << unmade->what();

    m_disk->inject(Failure::diskFull);
    PersistentContainer full("Tidemark", StoreDescription { folder() / "full" });
    const auto noRoom = full.loadPersistentStores();
    ASSERT_TRUE(noRoom) << "made a store on a full disk";
    EXPECT_EQ(noRoom->sqliteCode() & 0xff, SQLITE_FULL) << noRoom->what();

    m_disk->inject(Failure::none);
    EXPECT_EQ(storedTitles(), (std::map<std::string, std::string> { { "A", "Tea" } }));
    EXPECT_EQ(integrity(), "ok");
}

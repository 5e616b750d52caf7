/*
 * Tests PersistentContainer, which opens or makes a SQLite store for a named model and brings it
 * to the schema version through ordered migration steps. It also refuses, or reports, files it
 * cannot use. The fixture from PersistenceFixture.hpp supplies a container already made over its
 * folder, plus the store file path and helpers such as context(), open(), fetchAll() and
 * reminder(). The subclass here adds raw file reads and writes, a load() that rebuilds the
 * container with chosen migrations, and a direct read of user_version. Most tests reset the
 * container before changing the store by hand, then check the returned error and that the bytes on
 * disk did not change.
 */
#include "PersistenceFixture.hpp"
#include "support/FileModes.hpp"
#include "support/OrdinaryUser.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

using namespace tidemark;
using namespace tidemark::test;

namespace {

class PersistentContainerTest : public PersistenceTest {
protected:
    // Binary mode, so test bytes, including the NUL in one case, reach the file exactly.
    void writeFile(const std::filesystem::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string readFile(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }
    // The old container is dropped first, so its connection is closed before the new one opens the
    // same file. Returns the load error, or nullopt on success.
    std::optional<PersistenceError> load(
        std::vector<MigrationStep> migrations = reminderSchemaMigrations())
    {
        m_container.reset();
        m_container = std::make_unique<PersistentContainer>(
            "Tidemark", StoreDescription { folder(), false, 5000 }, std::move(migrations));
        return m_container->loadPersistentStores();
    }
    // Opens the file read-only, apart from the container, so the version seen is the one stored on
    // disk.
    int storedUserVersion()
    {
        SQLite::Database database(storeFile().string(), SQLite::OPEN_READONLY);
        return database.execAndGet("PRAGMA user_version").getInt();
    }
};

} // namespace

// The fixture's container has already loaded: the file exists, journals in WAL mode and holds
// user_version 1, which equals the model version.
TEST_F(PersistentContainerTest, MakesTheStoreFileInWalModeAtSchemaVersionOne)
{
    EXPECT_EQ(m_container->name(), "Tidemark");
    EXPECT_EQ(m_container->storeURL(), storeFile());
    EXPECT_TRUE(std::filesystem::exists(storeFile()));
    SQLite::Database database(storeFile().string(), SQLite::OPEN_READONLY);
    EXPECT_EQ(database.execAndGet("PRAGMA journal_mode").getString(), "wal");
    EXPECT_EQ(database.execAndGet("PRAGMA user_version").getInt(), 1);
    EXPECT_EQ(m_container->modelVersion(), 1);
}

// A missing folder two levels deep is made on load. loadPersistentStores returns an empty optional
// on success, hence ASSERT_FALSE.
TEST_F(PersistentContainerTest, MakesAMissingFolderAndReportsOneThatCannotBeMade)
{
    m_container.reset();
    PersistentContainer nested("Tidemark", StoreDescription { folder() / "data" / "tidemark" });
    ASSERT_FALSE(nested.loadPersistentStores());
    EXPECT_TRUE(std::filesystem::exists(folder() / "data" / "tidemark" / "Tidemark.sqlite"));

    writeFile(folder() / "plain-file", "x");
    PersistentContainer blocked(
        "Tidemark", StoreDescription { folder() / "plain-file" / "tidemark" });
    auto error = blocked.loadPersistentStores();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), PersistenceError::Code::cannotOpenStore);
    // The description names the part of the path that blocked it. A container that failed to load
    // throws on both reads and inserts.
    EXPECT_NE(error->description().find("plain-file"), std::string::npos) << error->what();
    EXPECT_FALSE(blocked.isLoaded());
    EXPECT_THROW(blocked.viewContext().fetch({}), PersistenceError);
    EXPECT_THROW(blocked.viewContext().insert(reminder("A", "a")), PersistenceError);
}

// The due date carries a fractional second, 1'700'000'060.123456, so the equality after reopening
// shows the six decimals are kept in storage.
TEST_F(PersistentContainerTest, KeepsSavedDataAcrossReopeningButNotInMemory)
{
    auto completed = reminder("B", "done", at(1'700'000'100));
    completed.dueDate = at(1'700'000'060.123456);
    context().insert(reminder("A", "open"));
    const auto saved = context().insert(completed);
    context().save();

    open();
    auto objects = fetchAll();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[1], saved);
    EXPECT_EQ(objects[0].identifierString(), "A");
    // New objects after reopening get identities of their own.
    const auto next = context().insert(reminder("C", "c"));
    // objectID values keep growing after reopening, so an ID of a saved object is not handed out
    // again.
    EXPECT_GT(next.objectID, saved.objectID);

    // An in-memory description has an empty store URL, and a second in-memory container does not
    // see what the first one saved.
    PersistentContainer memory("Tidemark", StoreDescription { {}, true });
    ASSERT_FALSE(memory.loadPersistentStores());
    EXPECT_TRUE(memory.storeURL().empty());
    memory.viewContext().insert(reminder("M", "m"));
    memory.viewContext().save();
    EXPECT_EQ(memory.viewContext().fetch({}).size(), 1u);
    PersistentContainer memoryAgain("Tidemark", StoreDescription { {}, true });
    ASSERT_FALSE(memoryAgain.loadPersistentStores());
    EXPECT_TRUE(memoryAgain.viewContext().fetch({}).empty());
}

// A step for version 2 is appended to the stock steps. It runs once on the first load, raising
// user_version to 2, and is skipped on the next load because the stored version already matches.
TEST_F(PersistentContainerTest, RunsLaterMigrationStepsOnceAndKeepsTheData)
{
    context().insert(reminder("A", "kept"));
    context().save();

    int runs = 0;
    auto migrations = reminderSchemaMigrations();
    // Each step pairs the version it brings the store to, a name used in errors, and a function
    // given the open database.
    migrations.push_back({ 2, "add notes", [&](SQLite::Database& database) {
                              ++runs;
                              database.exec("ALTER TABLE CDReminder ADD COLUMN note TEXT");
                          } });
    ASSERT_FALSE(load(migrations));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(storedUserVersion(), 2);
    EXPECT_EQ(identifiers(fetchAll()), std::set<std::string> { "A" });
    context().insert(reminder("B", "after migration"));
    context().save();

    ASSERT_FALSE(load(migrations));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(storedTitles().size(), 2u);
}

// The step's first statement succeeds and its second fails, so the whole step must run in one
// transaction. The error names the step, the version stays 1, and the added column is gone.
TEST_F(PersistentContainerTest, AFailedMigrationLeavesTheStoreAtItsVersion)
{
    context().insert(reminder("A", "kept"));
    context().save();

    auto migrations = reminderSchemaMigrations();
    migrations.push_back({ 2, "half a change", [](SQLite::Database& database) {
                              database.exec("ALTER TABLE CDReminder ADD COLUMN note TEXT");
                              database.exec("THIS IS NOT SQL");
                          } });
    auto error = load(migrations);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), PersistenceError::Code::migrationFailed);
    EXPECT_NE(error->description().find("half a change"), std::string::npos);
    EXPECT_EQ(storedUserVersion(), 1);
    // The first statement of the step was taken back with the rest.
    ASSERT_FALSE(load());
    SQLite::Database database(storeFile().string(), SQLite::OPEN_READONLY);
    SQLite::Statement columns(
        database, "SELECT COUNT(*) FROM pragma_table_info('CDReminder') WHERE name = 'note'");
    ASSERT_TRUE(columns.executeStep());
    EXPECT_EQ(columns.getColumn(0).getInt(), 0);
    EXPECT_EQ(storedTitles(), (std::map<std::string, std::string> { { "A", "kept" } }));
}

// user_version is set by hand to 7, above any step here. The load fails with newerStore and
// reports "7". The file is not marked unusable and stays at 7.
TEST_F(PersistentContainerTest, RefusesAStoreOfANewerVersionWithoutTouchingIt)
{
    m_container.reset();
    {
        SQLite::Database database(storeFile().string(), SQLite::OPEN_READWRITE);
        database.exec("PRAGMA user_version = 7");
    }
    auto error = load();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), PersistenceError::Code::newerStore);
    EXPECT_EQ(error->userInfo().at("storeVersion"), "7");
    EXPECT_FALSE(error->storeFileIsUnusable());
    EXPECT_EQ(storedUserVersion(), 7);
}

// A valid SQLite file without the CDReminder table is notAStore, and loading must not create that
// table in it.
TEST_F(PersistentContainerTest, RefusesADatabaseOfAnotherProgram)
{
    m_container.reset();
    std::filesystem::remove(storeFile());
    {
        SQLite::Database database(
            storeFile().string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        database.exec("CREATE TABLE photos (id INTEGER PRIMARY KEY)");
    }
    auto error = load();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), PersistenceError::Code::notAStore);
    SQLite::Database database(storeFile().string(), SQLite::OPEN_READONLY);
    EXPECT_FALSE(database.tableExists("CDReminder"));
}

// Three files SQLite cannot read: 4096 copies of one byte, the header string followed by the same
// byte, and a file shorter than the header. Each must give notAStore with storeFileIsUnusable set
// and the path plus "not a database" in the description. The file and the -wal beside it must stay
// byte for byte as written.
TEST_F(PersistentContainerTest, ReportsABrokenFileWithoutTouchingItOrItsLog)
{
    const std::vector<std::pair<const char*, std::string>> cases {
        { "garbage", std::string(4096, '\x5a') },
        { "header, then garbage",
            std::string("SQLite format 3") + '\0' + std::string(4080, '\x5a') },
        { "too short", "SQLite" },
    };
    m_container.reset();
    // Each load() replaces m_container, so isLoaded is checked on the container that just failed.
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        writeFile(storeFile(), bytes);
        writeFile(storeFile().string() + "-wal", "wal bytes");
        auto error = load();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), PersistenceError::Code::notAStore);
        EXPECT_TRUE(error->storeFileIsUnusable());
        EXPECT_NE(error->description().find(storeFile().string()), std::string::npos)
            << error->what();
        EXPECT_NE(error->description().find("not a database"), std::string::npos) << error->what();
        EXPECT_EQ(error->userInfo().at("path"), storeFile().string());
        EXPECT_FALSE(m_container->isLoaded());
        EXPECT_EQ(readFile(storeFile()), bytes);
        EXPECT_EQ(readFile(storeFile().string() + "-wal"), "wal bytes");
    }
}

// moveStoreAside renames the store and its -wal and -shm into the same folder. The new name starts
// with Tidemark.broken- and ends in .sqlite, and each companion keeps its suffix on that name.
TEST_F(PersistentContainerTest, MovesABrokenFileAsideWithItsCompanionsUnderAFreeName)
{
    m_container.reset();
    // Companions left by the fixture's store are removed, so only the ones written below are there
    // to move.
    for (const char* suffix : { "", "-wal", "-shm" })
        std::filesystem::remove(storeFile().string() + suffix);
    const std::string garbage(4096, '\x5a');
    writeFile(storeFile(), garbage);
    writeFile(storeFile().string() + "-wal", "wal bytes");
    writeFile(storeFile().string() + "-shm", "shm bytes");
    // Here the load must fail; the container is kept for the reload further down.
    ASSERT_TRUE(load());

    const auto moved = moveStoreAside(storeFile());
    EXPECT_EQ(moved.parent_path(), folder());
    EXPECT_EQ(moved.extension(), ".sqlite");
    EXPECT_EQ(moved.filename().string().rfind("Tidemark.broken-", 0), 0u) << moved;
    EXPECT_FALSE(std::filesystem::exists(storeFile()));
    EXPECT_FALSE(std::filesystem::exists(storeFile().string() + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(storeFile().string() + "-shm"));
    EXPECT_EQ(readFile(moved), garbage);
    EXPECT_EQ(readFile(moved.string() + "-wal"), "wal bytes");
    EXPECT_EQ(readFile(moved.string() + "-shm"), "shm bytes");

    // A second broken file in the same second goes to another name; nothing is replaced.
    writeFile(storeFile(), "second");
    const auto movedAgain = moveStoreAside(storeFile());
    EXPECT_NE(movedAgain, moved);
    EXPECT_EQ(readFile(moved), garbage);
    EXPECT_EQ(readFile(movedAgain), "second");

    // Loading again starts a new, empty store.
    ASSERT_FALSE(m_container->loadPersistentStores());
    EXPECT_TRUE(context().fetch({}).empty());

    // A missing file cannot be moved, and moveStoreAside throws a PersistenceError rather than
    // returning a path.
    try {
        moveStoreAside(folder() / "missing.sqlite");
        FAIL() << "moving a missing file must fail";
    } catch (const PersistenceError& error) {
        EXPECT_EQ(error.code(), PersistenceError::Code::moveAsideFailed);
    }
}

// userInfoDescription shows the user info between braces, entries separated by "; ", with the
// SQLite code added under the sqliteCode key.
TEST_F(PersistentContainerTest, ErrorsDescribeThemselvesOnOneLine)
{
    PersistenceError error(
        PersistenceError::Code::saveFailed, "Could not save", { { "path", "/x" } }, 19);
    EXPECT_EQ(error.description(), "Could not save");
    EXPECT_EQ(error.sqliteCode(), 19);
    EXPECT_EQ(error.userInfoDescription(), "{path = /x; sqliteCode = 19}");
}

// 200 rows of about 100 bytes give a file of more than three 4096-byte blocks, so the second block
// can be overwritten while the header block stays valid. The load must still report notAStore and
// leave the file unchanged.
TEST_F(PersistentContainerTest, ReportsADamagedStoreBeforeWritingToIt)
{
    for (int i = 0; i < 200; ++i)
        context().insert(reminder("R" + std::to_string(i), std::string(100, 'x')));
    context().save();
    m_container.reset(); // the last connection folds the log into the file
    ASSERT_FALSE(std::filesystem::exists(storeFile().string() + "-wal"));
    std::string bytes = readFile(storeFile());
    ASSERT_GT(bytes.size(), 3u * 4096);
    // Bytes 4096 to 8191 are replaced; the first block and everything after stay as they were.
    std::fill(bytes.begin() + 4096, bytes.begin() + 2 * 4096, '\x5a');
    writeFile(storeFile(), bytes);

    auto error = load();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), PersistenceError::Code::notAStore) << error->what();
    EXPECT_EQ(readFile(storeFile()), bytes);
}

namespace {

// Every file in the folder with its bytes.
std::map<std::string, std::string> folderContents(const std::filesystem::path& folder)
{
    // Keyed by file name, so two snapshots are equal only when the same files with the same bytes
    // are present.
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        contents[entry.path().filename().string()]
            = { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }
    return contents;
}

} // namespace

// Each case builds one database by hand in the chosen journal mode. Loading must fail with the
// expected code and leave the folder exactly as before, with no file added or changed.
TEST_F(PersistentContainerTest, RefusedDatabasesKeepEveryByteAndGetNoCompanionFiles)
{
    const struct {
        const char* name;
        const char* journalMode;
        std::vector<std::string> statements;
        PersistenceError::Code code;
    } cases[] {
        { "another program's database", "DELETE", { "CREATE TABLE photos (id INTEGER)" },
            PersistenceError::Code::notAStore },
        { "another program's database in WAL mode", "WAL", { "CREATE TABLE photos (id INTEGER)" },
            PersistenceError::Code::notAStore },
        { "a table of our name without our columns", "DELETE",
            { "CREATE TABLE CDReminder (pk INTEGER PRIMARY KEY)", "PRAGMA user_version = 1" },
            PersistenceError::Code::notAStore },
        { "a newer version's store", "DELETE",
            { "CREATE TABLE CDReminder (pk INTEGER PRIMARY KEY, future BLOB)",
                "PRAGMA user_version = 7" },
            PersistenceError::Code::newerStore },
        { "a newer version's store in WAL mode", "WAL",
            { "CREATE TABLE CDReminder (pk INTEGER PRIMARY KEY, future BLOB)",
                "PRAGMA user_version = 7" },
            PersistenceError::Code::newerStore },
    };
    m_container.reset();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied, so the snapshot holds only this case's file.
        for (const auto& entry : std::filesystem::directory_iterator(folder()))
            std::filesystem::remove(entry.path());
        {
            SQLite::Database database(
                storeFile().string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            database.exec(std::string("PRAGMA journal_mode = ") + c.journalMode);
            for (const auto& statement : c.statements)
                database.exec(statement);
        }
        const auto before = folderContents(folder());
        // Closing the last connection to a WAL database removes its -wal and -shm, so the starting
        // state is a single file in both journal modes.
        ASSERT_EQ(before.size(), 1u);

        auto error = load();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), c.code) << error->what();
        EXPECT_FALSE(m_container->isLoaded());
        // The container is released before the second snapshot, so anything it would leave on
        // closing is included.
        m_container.reset();
        EXPECT_EQ(folderContents(folder()), before);
    }
}

// SQLite makes a store 0644 and its `-wal` and `-shm` files with the store's mode, whatever
// the umask lets through; it leaves the modes of files that are there as they are.
TEST_F(PersistentContainerTest, TheStoreItsCompanionsAndItsFolderAreTheOwnersAlone)
{
    const PermissiveUmask umask;
    m_container.reset();
    // Two levels of folders that do not exist yet; both the data folder and its parent must come
    // out 0700.
    const auto data = folder() / "share" / "tidemark";
    const auto store = data / "Tidemark.sqlite";
    const std::filesystem::path files[]
        = { store, store.string() + "-wal", store.string() + "-shm" };
    auto open = [&] {
        m_container = std::make_unique<PersistentContainer>(
            "Tidemark", StoreDescription { data, false, 5000 }, reminderSchemaMigrations());
        return m_container->loadPersistentStores();
    };
    ASSERT_FALSE(open());
    for (const auto& file : files)
        EXPECT_EQ(fileMode(file), 0600) << file;
    EXPECT_EQ(fileMode(data), 0700);
    EXPECT_EQ(fileMode(data.parent_path()), 0700);

    // As an earlier version left them, the store open elsewhere (its companions stay).
    SQLite::Database other(store.string(), SQLite::OPEN_READWRITE);
    other.execAndGet("PRAGMA user_version");
    m_container.reset();
    for (const auto& file : files)
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0) << file;
    ::chmod(data.c_str(), 0755);
    // Reopening narrows the existing store, its companions and the data folder back to the owner
    // alone.
    ASSERT_FALSE(open());
    for (const auto& file : files)
        EXPECT_EQ(fileMode(file), 0600) << file;
    EXPECT_EQ(fileMode(data), 0700);
}

// A store reached through a link (a restore from a backup, a store kept in a synchronised
// folder) is the person's alone where it really is: the person's own file the link leads to,
// left 0644, is narrowed, a missing one is made 0600, and the `-wal` and `-shm` SQLite makes
// beside it are 0600, whatever the umask. The link stays a link.
TEST_F(PersistentContainerTest, AStoreReachedThroughALinkIsPrivateWhereItIs)
{
    // The home is a fresh folder under /tmp, handed to the ordinary user, so the files behind the
    // links belong to that user.
    m_container.reset();
    char pattern[] = "/tmp/tidemark-linked-store-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path home = pattern;
    const OrdinaryUser user = ordinaryUser();
    ::chmod(home.c_str(), 0755);
    ASSERT_EQ(::chown(home.c_str(), user.uid, user.gid), 0);
    // For each umask, a store made by a container in Sync has its companions removed and is opened
    // to 0644. Links from other data folders then reach it and a second store that does not exist
    // yet.
    for (const mode_t mask : { mode_t(022), mode_t(0) }) {
        EXPECT_EQ(runAsOrdinaryUser([&]() -> std::string {
            ::umask(mask);
            const auto base = home / (mask ? "umask-022" : "umask-000");
            const auto sync = base / "Sync";
            std::filesystem::create_directories(sync);
            // A store restored from a backup, open to everyone, and a link to one not there.
            const auto restored = sync / "Tidemark.sqlite";
            {
                PersistentContainer made(
                    "Tidemark", StoreDescription { sync, false, 5000 }, reminderSchemaMigrations());
                if (auto error = made.loadPersistentStores())
                    return std::string("no store to restore: ") + error->what();
            }
            for (const char* suffix : { "-wal", "-shm" })
                std::filesystem::remove(restored.string() + suffix);
            ::chmod(restored.c_str(), 0644);
            std::string problems;
            for (const auto& [name, target] :
                { std::pair { "restored", restored }, std::pair { "new", sync / "New.sqlite" } }) {
                const auto data = base / name / "tidemark";
                std::filesystem::create_directories(data);
                std::filesystem::create_symlink(target, data / "Tidemark.sqlite");
                PersistentContainer container(
                    "Tidemark", StoreDescription { data, false, 5000 }, reminderSchemaMigrations());
                if (auto error = container.loadPersistentStores()) {
                    problems += std::string(name) + " not loaded: " + error->what() + "; ";
                    continue;
                }
                for (const std::string suffix : { "", "-wal", "-shm" }) {
                    const int mode = fileMode(target.string() + suffix);
                    // The mode is printed as three octal digits, one per group of permission bits.
                    if (mode != 0600)
                        problems += target.string() + suffix + " is " + std::to_string(mode >> 6)
                            + std::to_string((mode >> 3) & 7) + std::to_string(mode & 7) + "; ";
                }
                // Narrowing must act on the file the link leads to; if the link had been replaced
                // by a regular file, this fails.
                if (!std::filesystem::is_symlink(data / "Tidemark.sqlite"))
                    problems += std::string(name) + ": the link was replaced; ";
            }
            return problems;
        }),
            "")
            << "umask " << std::oct << mask;
    }
    // Removed at the end, since the folder lies outside the fixture's own folder.
    std::filesystem::remove_all(home);
}

// Processes that open one new store at the same moment: each waits for the others at a
// gate, then loads; every one must load, and the store must come out whole.
TEST_F(PersistentContainerTest, ProcessesLoadingOneNewStoreAtOnceAllSucceed)
{
    m_container.reset();
    // Eight rounds of four processes each; every round uses its own folder, so each one starts
    // with no store.
    constexpr int rounds = 8;
    constexpr int processes = 4;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto directory = folder() / ("round" + std::to_string(round));
        // Every child blocks reading from the pipe. When the parent closes both ends, all the
        // children see end of file at the same moment.
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < processes; ++i) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(gate[1]);
                char byte;
                [[maybe_unused]] auto ignored = ::read(gate[0], &byte, 1); // ends at the close
                PersistentContainer container("Tidemark", StoreDescription { directory });
                auto error = container.loadPersistentStores();
                if (error)
                    std::fprintf(stderr, "process %d: %s\n", i, error->what());
                std::fflush(stderr);
                ::_exit(error ? 1 : 0);
            }
            children.push_back(child);
        }
        ::close(gate[0]);
        ::close(gate[1]); // opens the gate for every process at once
        // Every child must exit with 0. Afterwards the store must pass integrity_check, be at
        // version 1 and hold the CDReminder table.
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        }
        SQLite::Database database((directory / "Tidemark.sqlite").string(), SQLite::OPEN_READONLY);
        EXPECT_EQ(database.execAndGet("PRAGMA integrity_check").getString(), "ok");
        EXPECT_EQ(database.execAndGet("PRAGMA user_version").getInt(), 1);
        EXPECT_TRUE(database.tableExists("CDReminder"));
    }
}

#include "platform/instance/DataFolderLock.hpp"

#include "support/OrdinaryUser.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tidemark {
namespace {

using State = DataFolderLock::State;
namespace fs = std::filesystem;

fs::perms modeOf(const fs::path& path)
{
    return fs::status(path).permissions() & fs::perms::all;
}

// A data folder in a fresh temporary folder that everyone may pass through, so that an
// ordinary user reaches what is made in it.
class DataFolderLockTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tidemark-folder-lock-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
        ::chmod(m_root.c_str(), 0755);
    }
    void TearDown() override
    {
        for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
            if (entry.is_directory())
                ::chmod(entry.path().c_str(), 0700);
        }
        fs::remove_all(m_root);
    }

    fs::path m_root;
};

// Another process that holds the folder's lock until it is killed.
class Holder {
public:
    explicit Holder(const fs::path& folder)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            DataFolderLock lock(folder);
            const char state = lock.state() == State::held ? 'y' : 'n';
            [[maybe_unused]] const ssize_t written = ::write(ready[1], &state, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char state = 0;
        m_held = ::read(ready[0], &state, 1) == 1 && state == 'y';
        ::close(ready[0]);
    }
    ~Holder() { end(); }

    pid_t pid() const { return m_pid; }
    bool held() const { return m_held; }
    // Ends as a crash would: nothing of the program's own lets go of the lock.
    void end()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_held = false;
};

// Two processes on one data folder, as two sessions of one person start them: the first holds
// the lock for as long as it runs, a later one is turned away and told who holds it, and the
// lock ends with its holder however the holder ends.
TEST_F(DataFolderLockTest, OneProcessHoldsTheFolderUntilItEnds)
{
    const fs::path folder = m_root / "share" / "tidemark";
    Holder first(folder);
    ASSERT_GT(first.pid(), 0);
    ASSERT_TRUE(first.held());

    for (int start = 0; start < 2; ++start) {
        DataFolderLock later(folder);
        EXPECT_EQ(later.state(), State::heldElsewhere);
        ASSERT_TRUE(later.holder());
        EXPECT_EQ(later.holder()->pid, first.pid());
        EXPECT_EQ(later.holder()->host, DataFolderLock::hostName());
        EXPECT_EQ(later.file(), folder / DataFolderLock::fileName);
    }

    first.end();
    DataFolderLock next(folder);
    EXPECT_EQ(next.state(), State::held) << next.problem();
    std::ifstream file(next.file());
    std::string line;
    std::getline(file, line);
    EXPECT_EQ(line, std::to_string(::getpid()) + " " + DataFolderLock::hostName());
}

// The folder it makes is the person's alone, and so is the file, whatever the umask; a file
// left wider by an earlier start is narrowed.
TEST_F(DataFolderLockTest, TheFolderAndTheFileAreThePersonsAlone)
{
    const mode_t umask = ::umask(0);
    const fs::path folder = m_root / "share" / "tidemark";
    {
        DataFolderLock lock(folder);
        EXPECT_EQ(lock.state(), State::held) << lock.problem();
        EXPECT_EQ(modeOf(folder), fs::perms::owner_all);
        EXPECT_EQ(modeOf(lock.file()), fs::perms::owner_read | fs::perms::owner_write);
        ::chmod(lock.file().c_str(), 0644);
    }
    DataFolderLock again(folder);
    ::umask(umask);
    EXPECT_EQ(again.state(), State::held);
    EXPECT_EQ(modeOf(again.file()), fs::perms::owner_read | fs::perms::owner_write);
}

// What stands in the data folder's way leaves the lock unavailable and the disk as it was, for
// the store to say what is wrong, as it did before there was a lock: a folder that can't be
// made, one that can't be written, a file in its place. A folder that can't be written but
// holds the file from an earlier start is still locked: a lock needs no writing.
TEST_F(DataFolderLockTest, AFolderThatCantBeWrittenOrMadeLeavesTheLockUnavailable)
{
    const tidemark::test::OrdinaryUser user = tidemark::test::ordinaryUser();
    fs::create_directories(m_root / "locked");
    fs::create_directories(m_root / "read-only" / "tidemark");
    fs::create_directories(m_root / "kept" / "tidemark");
    std::ofstream(m_root / "kept" / "tidemark" / DataFolderLock::fileName) << "";
    std::ofstream(m_root / "file") << "not a folder\n";
    for (const fs::path& path : { m_root / "locked", m_root / "read-only",
             m_root / "read-only" / "tidemark", m_root / "kept", m_root / "kept" / "tidemark",
             m_root / "kept" / "tidemark" / DataFolderLock::fileName })
        ASSERT_EQ(::chown(path.c_str(), user.uid, user.gid), 0) << path;
    ::chmod((m_root / "locked").c_str(), 0500);
    ::chmod((m_root / "read-only" / "tidemark").c_str(), 0500);
    ::chmod((m_root / "kept" / "tidemark").c_str(), 0500);

    EXPECT_EQ(tidemark::test::runAsOrdinaryUser([&]() -> std::string {
        std::string problems;
        for (const fs::path& folder :
            { m_root / "locked" / "tidemark", m_root / "read-only" / "tidemark",
                m_root / "file" / "tidemark", m_root / "file" }) {
            DataFolderLock lock(folder);
            if (lock.state() != State::unavailable)
                problems += folder.string() + " not unavailable; ";
            else if (lock.problem().find(folder.string()) == std::string::npos)
                problems += folder.string() + " not named in: " + lock.problem() + "; ";
        }
        if (fs::exists(m_root / "locked" / "tidemark"))
            problems += "a folder was made; ";
        if (fs::exists(m_root / "read-only" / "tidemark" / DataFolderLock::fileName))
            problems += "a file was made; ";
        DataFolderLock kept(m_root / "kept" / "tidemark");
        if (kept.state() != State::held)
            problems += "the kept file was not locked: " + kept.problem();
        return problems;
    }),
        "");
}

// The folders it makes on the way to the data folder are the person's alone, as the XDG rules
// ask, also where the umask is 000; a folder that is there (the home, 0755) keeps its mode.
TEST_F(DataFolderLockTest, TheFoldersMadeOnTheWayArePrivateAndTheHomeKeepsItsMode)
{
    const tidemark::test::OrdinaryUser user = tidemark::test::ordinaryUser();
    ASSERT_EQ(::chown(m_root.c_str(), user.uid, user.gid), 0);
    for (const mode_t mask : { mode_t(022), mode_t(0) }) {
        EXPECT_EQ(tidemark::test::runAsOrdinaryUser([&]() -> std::string {
            ::umask(mask);
            const fs::path home = m_root / (mask ? "umask-022" : "umask-000");
            ::mkdir(home.c_str(), 0755);
            ::chmod(home.c_str(), 0755);
            const fs::path folder = home / ".local" / "share" / "tidemark";
            DataFolderLock lock(folder);
            if (lock.state() != State::held)
                return "not held: " + lock.problem();
            std::string problems;
            for (const fs::path& made : { home / ".local", home / ".local" / "share", folder }) {
                if (modeOf(made) != fs::perms::owner_all)
                    problems += made.string() + " is not 0700; ";
            }
            if (modeOf(home) != fs::perms(0755))
                problems += "the home's mode changed; ";
            return problems;
        }),
            "")
            << "umask " << std::oct << mask;
    }
}

// A lock file that can't be opened, as a start under sudo leaves one of root's (0600), or one
// of the person's own that they closed to themselves, leaves the lock unavailable as a file
// that can't be opened, named; the start then ends rather than run beside another program. A
// folder where no file can be made is the store's to say.
TEST_F(DataFolderLockTest, ALockFileThatCantBeOpenedIsSaidAsSuch)
{
    using Failure = DataFolderLock::Failure;
    const tidemark::test::OrdinaryUser user = tidemark::test::ordinaryUser();
    const auto root = tidemark::test::secondOrdinaryUser();
    struct Case {
        const char* name;
        bool anothers;
        mode_t fileMode;
        mode_t folderMode;
        Failure failure;
    };
    std::vector<Case> cases { { "own-closed", false, 0, 0700, Failure::open },
        { "unwritable-no-file", false, 0600, 0500, Failure::folder } };
    if (root)
        cases.push_back({ "sudo-start", true, 0600, 0700, Failure::open });
    for (const Case& c : cases) {
        const fs::path folder = m_root / c.name;
        fs::create_directories(folder);
        if (std::string(c.name) != "unwritable-no-file") {
            std::ofstream(folder / DataFolderLock::fileName) << "";
            const auto owner = c.anothers ? *root : user;
            ASSERT_EQ(
                ::chown((folder / DataFolderLock::fileName).c_str(), owner.uid, owner.gid), 0);
            ::chmod((folder / DataFolderLock::fileName).c_str(), c.fileMode);
        }
        ASSERT_EQ(::chown(folder.c_str(), user.uid, user.gid), 0);
        ::chmod(folder.c_str(), c.folderMode);
    }
    EXPECT_EQ(tidemark::test::runAsOrdinaryUser([&]() -> std::string {
        std::string problems;
        for (const Case& c : cases) {
            DataFolderLock lock(m_root / c.name);
            if (lock.state() != State::unavailable || lock.failure() != c.failure)
                problems += std::string(c.name) + ": not unavailable as expected; ";
            else if (lock.problem().find(lock.file().string()) == std::string::npos)
                problems += std::string(c.name) + ": the file not named in " + lock.problem();
            else if (lock.failureErrno() != EACCES)
                problems += std::string(c.name) + ": " + std::strerror(lock.failureErrno());
        }
        return problems;
    }),
        "");
}

} // namespace
} // namespace tidemark

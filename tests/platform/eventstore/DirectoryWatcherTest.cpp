#include "platform/eventstore/DirectoryWatcher.hpp"

#include "support/SettleUntil.hpp"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace tidemark::test {
namespace {

namespace fs = std::filesystem;

// The inotify descriptors the process holds.
int inotifyDescriptors()
{
    int count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
        std::error_code linkError;
        if (fs::read_symlink(entry.path(), linkError).string() == "anon_inode:inotify")
            ++count;
    }
    return count;
}

bool touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x", 1) == 1;
}

// Writes more at the end of a file that is there already, as a program that writes its file in
// place (a shell's `>>`, an editor that saves in place) does after its first bytes.
bool append(const QString& path)
{
    QFile file(path);
    return file.exists() && file.open(QIODevice::Append) && file.write("y", 1) == 1;
}

class DirectoryWatcherTest : public ::testing::Test {
public:
    QString path(const QString& relative) const { return m_root.filePath(relative); }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkpath("watched/inner"));
        ASSERT_TRUE(QDir(m_root.path()).mkpath("other"));
    }

    QTemporaryDir m_root;
};

// Each change QFileSystemWatcher reports for a folder is reported, naming the folder, and so is
// the end of a write to a file there (a file read while another program was still writing it
// in place is read again once that program is done); nothing is reported for a folder not
// watched (its change comes first: the watched one's report shows the queue was read past it).
TEST_F(DirectoryWatcherTest, reportsWhatChangesInAWatchedFolderAndNothingElse)
{
    struct Case {
        const char* what;
        std::function<bool(const DirectoryWatcherTest&)> change;
    };
    const std::vector<Case> cases {
        { "a file made",
            [](const DirectoryWatcherTest& t) { return touch(t.path("watched/a.ics")); } },
        { "a file written on in place",
            [](const DirectoryWatcherTest& t) { return append(t.path("watched/a.ics")); } },
        { "a file renamed",
            [](const DirectoryWatcherTest& t) {
                return QFile::rename(t.path("watched/a.ics"), t.path("watched/b.ics"));
            } },
        { "a file moved in",
            [](const DirectoryWatcherTest& t) {
                return touch(t.path("other/c.ics"))
                    && QFile::rename(t.path("other/c.ics"), t.path("watched/c.ics"));
            } },
        { "a file removed",
            [](const DirectoryWatcherTest& t) { return QFile::remove(t.path("watched/b.ics")); } },
        { "a folder made",
            [](const DirectoryWatcherTest& t) { return QDir(t.path("watched")).mkdir("list"); } },
        { "a folder removed",
            [](const DirectoryWatcherTest& t) { return QDir(t.path("watched")).rmdir("list"); } },
    };
    DirectoryWatcher watcher;
    watcher.addPaths({ path("watched"), path("watched"), path("missing") });
    EXPECT_EQ(watcher.directories(), QStringList { path("watched") })
        << "a folder twice or a missing one was listed";
    QSignalSpy reports(&watcher, &DirectoryWatcher::directoryChanged);
    for (const Case& c : cases) {
        reports.clear();
        ASSERT_TRUE(touch(path("other/unwatched.ics"))) << c.what;
        ASSERT_TRUE(c.change(*this)) << c.what;
        ASSERT_TRUE(settleUntil([&] { return !reports.isEmpty(); }, c.what)) << c.what;
        for (const auto& report : reports)
            EXPECT_EQ(report.at(0).toString(), path("watched")) << c.what;
    }
}

// A folder no longer watched reports nothing; a watched folder that goes is reported and
// forgotten.
TEST_F(DirectoryWatcherTest, forgetsARemovedPathAndAFolderThatWent)
{
    DirectoryWatcher watcher;
    watcher.addPaths({ path("watched/inner"), path("other") });
    QSignalSpy reports(&watcher, &DirectoryWatcher::directoryChanged);

    watcher.removePaths({ path("other") });
    EXPECT_EQ(watcher.directories(), QStringList { path("watched/inner") });
    ASSERT_TRUE(touch(path("other/after.ics")));
    ASSERT_TRUE(QDir(path("watched")).rmdir("inner"));
    ASSERT_TRUE(settleUntil(
        [&] { return watcher.directories().isEmpty(); }, "the removed folder was not forgotten"));
    ASSERT_FALSE(reports.isEmpty());
    for (const auto& report : reports)
        EXPECT_EQ(report.at(0).toString(), path("watched/inner"));
}

// A watcher let go with its folders still watched closes its descriptor on a thread of its
// own: every descriptor is closed in the end, several watchers let go at once included.
TEST_F(DirectoryWatcherTest, closesItsDescriptorOnceLetGo)
{
    const int before = inotifyDescriptors();
    std::vector<std::unique_ptr<DirectoryWatcher>> watchers;
    for (int i = 0; i < 4; ++i) {
        watchers.push_back(std::make_unique<DirectoryWatcher>());
        watchers.back()->addPaths({ path("watched"), path("other") });
    }
    watchers.push_back(std::make_unique<DirectoryWatcher>()); // watches nothing
    EXPECT_EQ(inotifyDescriptors(), before + 5);
    watchers.clear();
    EXPECT_TRUE(settleUntil([&] { return inotifyDescriptors() == before; },
        "the watchers' descriptors were not closed"));
}

} // namespace
} // namespace tidemark::test

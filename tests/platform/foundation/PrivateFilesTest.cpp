#include "platform/foundation/PrivateFiles.hpp"
#include "platform/foundation/UserDefaults.hpp"
#include "support/FileModes.hpp"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

#include <fcntl.h>
#include <unistd.h>

namespace tidemark {
namespace {

namespace fs = std::filesystem;
using test::fileMode;
using test::PermissiveUmask;

class PrivateFilesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    fs::path folder() const { return fs::path(m_dir.path().toStdString()); }
    // A file of `mode` with a line in it, as an earlier version or another program left it.
    fs::path fileOf(const std::string& name, mode_t mode) const
    {
        const auto path = folder() / name;
        std::ofstream(path) << "there before\n";
        ::chmod(path.c_str(), mode);
        return path;
    }

    QTemporaryDir m_dir;
    PermissiveUmask umask;
};

TEST_F(PrivateFilesTest, foldersAreMadeForTheirOwnerAloneAndWideOnesNarrowed)
{
    const auto made = folder() / "home" / ".local" / "state" / "tidemark";
    ASSERT_FALSE(makePrivateFolder(made));
    for (auto at = made; at != folder(); at = at.parent_path())
        EXPECT_EQ(fileMode(at), 0700) << at;
    ASSERT_FALSE(makePrivateFolder(made)); // there already: nothing to do

    struct Case {
        mode_t before;
        int after;
    };
    // The owner's own rights stay: a folder made read-only by its owner stays so.
    for (const Case c : { Case { 0755, 0700 }, Case { 0777, 0700 }, Case { 02775, 0700 },
             Case { 0500, 0500 }, Case { 0700, 0700 } }) {
        const auto there = folder() / ("mode" + std::to_string(c.before));
        fs::create_directory(there);
        ::chmod(there.c_str(), c.before);
        EXPECT_FALSE(makePrivateFolder(there));
        EXPECT_EQ(fileMode(there), c.after) << std::oct << c.before;
    }

    const auto file = fileOf("a file", 0600);
    EXPECT_EQ(makePrivateFolder(file / "below"), std::errc::not_a_directory);
    EXPECT_EQ(makePrivateFolder(file), std::errc::not_a_directory);
}

TEST_F(PrivateFilesTest, filesAreOpenedPrivateNewOrThere)
{
    const auto fresh = folder() / "fresh";
    int fd = openPrivateFile(fresh, O_EXCL);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(fileMode(fresh), 0600);
    EXPECT_LT(openPrivateFile(fresh, O_EXCL), 0);
    EXPECT_EQ(errno, EEXIST);

    const auto wide = fileOf("wide", 0666);
    fd = openPrivateFile(wide, O_APPEND);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(fileMode(wide), 0600);
    std::ifstream kept(wide);
    std::string line;
    std::getline(kept, line);
    EXPECT_EQ(line, "there before"); // opened, not emptied

    EXPECT_FALSE(narrowToOwner(folder() / "missing"));
}

// Settings, usage statistics, the notification state and the access answer are all written
// through one atomic write.
TEST_F(PrivateFilesTest, anAtomicWriteLeavesAPrivateFileAlsoInPlaceOfAWideOne)
{
    const auto fresh = folder() / "config" / "tidemark" / "settings.json";
    ASSERT_EQ(writeFileAtomically(fresh, "{}\n"), std::nullopt);
    EXPECT_EQ(fileMode(fresh), 0600);
    EXPECT_EQ(fileMode(fresh.parent_path()), 0700);
    EXPECT_EQ(fileMode(fresh.parent_path().parent_path()), 0700);

    const auto wide = fileOf("wide.json", 0644);
    ASSERT_EQ(writeFileAtomically(wide, "{}\n"), std::nullopt);
    EXPECT_EQ(fileMode(wide), 0600);
}

TEST_F(PrivateFilesTest, aSettingsFilesCopyKeptAsideIsPrivate)
{
    const auto file = fileOf("com.example.kept.json", 0644);
    std::ofstream(file) << R"({"a": 1})";
    const auto defaults = UserDefaults::suite("com.example.kept", folder());
    const auto copy = defaults->keepVerbatimCopy("is rewritten");
    ASSERT_TRUE(copy);
    EXPECT_EQ(fileMode(*copy), 0600);
}

} // namespace
} // namespace tidemark

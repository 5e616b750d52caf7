#include "platform/foundation/PrivateFiles.hpp"
#include "platform/foundation/UserDefaults.hpp"
#include "platform/foundation/XdgPlaces.hpp"
#include "support/FileModes.hpp"
#include "support/OrdinaryUser.hpp"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidemark {
namespace {

namespace fs = std::filesystem;
using test::fileMode;
using test::OrdinaryUser;
using test::PermissiveUmask;

// A folder of the ordinary user's that everyone may pass through, as a home is on many
// systems, for the parts of a test that run as that user. Removed with everything in it.
class OrdinaryUsersFolder {
public:
    OrdinaryUsersFolder()
    {
        char pattern[] = "/tmp/tidemark-private-files-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            return;
        m_path = pattern;
        const OrdinaryUser user = test::ordinaryUser();
        ::chmod(m_path.c_str(), 0755);
        if (::chown(m_path.c_str(), user.uid, user.gid) != 0)
            m_path.clear();
    }
    ~OrdinaryUsersFolder()
    {
        if (m_path.empty())
            return;
        std::error_code ignored;
        for (auto entry = fs::recursive_directory_iterator(m_path, ignored);
             entry != fs::recursive_directory_iterator(); entry.increment(ignored)) {
            if (entry->is_directory(ignored) && !entry->is_symlink(ignored))
                ::chmod(entry->path().c_str(), 0700);
        }
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// `what`'s mode compared with `mode`, in words where it differs.
std::string modeIs(const fs::path& what, int mode)
{
    const int found = fileMode(what);
    if (found == mode)
        return {};
    char text[64];
    std::snprintf(text, sizeof text, " is %o, not %o; ", found, mode);
    return what.string() + text;
}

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

// One atomic writer serves the program's own files and the autostart entry, a file of a place
// it shares with the session's other programs. Its own are private whatever the umask and the
// mode of the file replaced, in a folder made or narrowed to 0700; a shared one is readable by
// all when new, keeps the mode the person gave one that is there, and leaves the mode of a
// folder that is there as it is. Either way what was there is replaced whole and no temporary
// file stays behind.
TEST_F(PrivateFilesTest, TheOneAtomicWriterGivesEachPlaceTheModesItNeeds)
{
    struct Case {
        const char* name;
        AtomicWrite how;
        mode_t umask;
        std::optional<mode_t> fileBefore; // none: no file there yet
        std::optional<mode_t> folderBefore; // none: the folder is missing
        int file;
        int folder;
    };
    const Case cases[] = {
        { "own, new, in a folder made", AtomicWrite::own(), 0, {}, {}, 0600, 0700 },
        { "own, new, under umask 077", AtomicWrite::own(), 077, {}, {}, 0600, 0700 },
        { "own, over a wide file in a wide folder", AtomicWrite::own(), 022, 0666, 0755, 0600,
            0700 },
        { "shared, new, in a folder made", AtomicWrite::shared(), 0, {}, {}, 0644, 0700 },
        { "shared, new, under umask 077", AtomicWrite::shared(), 077, {}, {}, 0644, 0700 },
        { "shared, new, in a folder of the person's", AtomicWrite::shared(), 022, {}, 0755, 0644,
            0755 },
        { "shared, over an entry the person made private", AtomicWrite::shared(), 022, 0600, 0700,
            0600, 0700 },
        { "shared, over one readable by all", AtomicWrite::shared(), 077, 0644, 0755, 0644, 0755 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto place = folder() / "places" / c.name;
        const auto file = place / "entry.desktop";
        if (c.folderBefore) {
            fs::create_directories(place);
            ::chmod(place.c_str(), *c.folderBefore);
        }
        if (c.fileBefore) {
            std::ofstream(file) << "there before, and longer than what replaces it\n";
            ::chmod(file.c_str(), *c.fileBefore);
        }
        const mode_t saved = ::umask(c.umask);
        const auto problem = writeFileAtomically(file, "[Desktop Entry]\n", c.how);
        ::umask(saved);
        ASSERT_EQ(problem, std::nullopt);
        EXPECT_EQ(modeIs(file, c.file) + modeIs(place, c.folder), "");
        std::ifstream in(file);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[Desktop Entry]\n");
        int entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(place))
            ++entries;
        EXPECT_EQ(entries, 1) << "a temporary file left beside it";
    }

    // A folder that can't be made: the reason and the system's error, and nothing written.
    const auto blocker = fileOf("a file", 0600);
    int error = 0;
    const auto refused
        = writeFileAtomically(blocker / "tidemark" / "x.json", "{}", AtomicWrite::own(), &error);
    ASSERT_TRUE(refused);
    EXPECT_EQ(error, ENOTDIR);
    EXPECT_NE(refused->find((blocker / "tidemark").string()), std::string::npos) << *refused;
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

// Only the program's own folders are narrowed. A fresh account's home (0755, left so for a
// public_html or a folder shared with a group) and an existing ~/.config keep their modes when
// the program makes its folders in them; every folder it makes on the way, its own or the
// person's (autostart, documents), is made 0700, also where the umask is 000. A file of the
// person's where a folder must be keeps its mode too.
TEST_F(PrivateFilesTest, onlyItsOwnFoldersAreNarrowedAndWhatItMakesIsPrivateWhateverTheUmask)
{
    const OrdinaryUsersFolder homes;
    ASSERT_FALSE(homes.path().empty());
    for (const mode_t mask : { mode_t(022), mode_t(0) }) {
        EXPECT_EQ(test::runAsOrdinaryUser([&]() -> std::string {
            ::umask(mask);
            const fs::path home = homes.path() / (mask ? "umask-022" : "umask-000");
            ::mkdir(home.c_str(), 0755);
            ::chmod(home.c_str(), 0755);
            ::mkdir((home / ".config").c_str(), 0755);
            ::chmod((home / ".config").c_str(), 0755);
            const OwnFolders own { XdgPlaces([&](std::string_view name) {
                return name == "HOME" ? std::optional<std::string>(home.string()) : std::nullopt;
            }) };
            std::string problems;
            for (const auto& folder : own.all()) {
                if (auto error = makePrivateFolder(folder))
                    problems += folder.string() + " not made: " + error.message() + "; ";
                narrowOwnFolder(folder);
            }
            for (const auto& folder : { home / ".config" / "autostart", home / "Documents" }) {
                if (auto error = makeFolders(folder))
                    problems += folder.string() + " not made: " + error.message() + "; ";
            }
            for (const auto& kept : { home, home / ".config" })
                problems += modeIs(kept, 0755);
            for (const auto& made :
                { home / ".local", home / ".local" / "share", home / ".local" / "state", own.data,
                    own.settings, own.state, home / ".config" / "autostart", home / "Documents" })
                problems += modeIs(made, 0700);

            // A file of the person's standing where the data folder must be.
            const fs::path other = home / "other";
            ::mkdir(other.c_str(), 0755);
            ::chmod(other.c_str(), 0755);
            std::ofstream(other / "tidemark") << "the person's notes\n";
            ::chmod((other / "tidemark").c_str(), 0644);
            if (makePrivateFolder(other / "tidemark") != std::errc::not_a_directory)
                problems += "a file in a folder's place was not said; ";
            narrowOwnFolder(other / "tidemark");
            problems += modeIs(other / "tidemark", 0644) + modeIs(other, 0755);
            return problems;
        }),
            "")
            << "umask " << std::oct << mask;
    }
}

// An own folder left open by an earlier version is narrowed with every file in it, also
// where it is reached through a link to the person's own folder; a link in it is left as it
// is, and so is what it leads to.
TEST_F(PrivateFilesTest, anOwnFolderIsNarrowedWithItsFilesAlsoThroughALink)
{
    const OrdinaryUsersFolder homes;
    ASSERT_FALSE(homes.path().empty());
    EXPECT_EQ(test::runAsOrdinaryUser([&]() -> std::string {
        const fs::path elsewhere = homes.path() / "Sync" / "tidemark";
        fs::create_directories(elsewhere);
        ::chmod(elsewhere.c_str(), 0755);
        std::ofstream(elsewhere / "com.tidemark.Tidemark.settings.json") << "{}\n";
        ::chmod((elsewhere / "com.tidemark.Tidemark.settings.json").c_str(), 0644);
        const fs::path outside = homes.path() / "notes.txt";
        std::ofstream(outside) << "the person's notes\n";
        ::chmod(outside.c_str(), 0644);
        fs::create_symlink(outside, elsewhere / "notes");
        const fs::path linked = homes.path() / "tidemark";
        fs::create_directory_symlink(elsewhere, linked);
        narrowOwnFolder(linked);
        return modeIs(elsewhere, 0700)
            + modeIs(elsewhere / "com.tidemark.Tidemark.settings.json", 0600)
            + modeIs(outside, 0644) + modeIs(homes.path(), 0755);
    }),
        "");
}

// What belongs to another user among the program's own folders and their files is found,
// whether the person may write it or not, also behind a link: a folder of theirs open to all
// with a store they planted in it, a file of theirs in the person's own folder, a store
// that leads to a file of theirs. A link that leads nowhere is no one's.
TEST_F(PrivateFilesTest, whatAnotherUserHoldsOfItsOwnIsFound)
{
    const auto second = test::secondOrdinaryUser();
    if (!second)
        GTEST_SKIP() << "files of another user's can be made only by a test run as root";
    const OrdinaryUsersFolder homes;
    ASSERT_FALSE(homes.path().empty());
    const OrdinaryUser user = test::ordinaryUser();
    const fs::path root = homes.path();
    const auto make = [](const fs::path& path, const OrdinaryUser& owner, mode_t mode) {
        if (!fs::exists(path))
            std::ofstream(path) << "";
        ::chown(path.c_str(), owner.uid, owner.gid);
        ::chmod(path.c_str(), mode);
    };
    for (const char* name : { "theirs", "planted", "linked", "own" })
        fs::create_directory(root / name);
    make(root / "theirs", *second, 0777);
    make(root / "theirs" / "Tidemark.sqlite", *second, 0666);
    make(root / "planted", user, 0700);
    make(root / "planted" / "Tidemark.sqlite", user, 0600);
    make(root / "planted" / "Tidemark.lock", *second, 0600);
    make(root / "linked", user, 0700);
    make(root / "elsewhere.sqlite", *second, 0644);
    fs::create_symlink(root / "elsewhere.sqlite", root / "linked" / "Tidemark.sqlite");
    make(root / "own", user, 0700);
    make(root / "own" / "Tidemark.sqlite", user, 0600);
    fs::create_symlink(root / "gone", root / "own" / "dangling");
    ::lchown((root / "own" / "dangling").c_str(), user.uid, user.gid);
    ::lchown((root / "linked" / "Tidemark.sqlite").c_str(), user.uid, user.gid);

    EXPECT_EQ(test::runAsOrdinaryUser([&]() -> std::string {
        struct Case {
            fs::path folder;
            std::optional<OwnedByAnother> found;
        };
        const Case cases[] = {
            { root / "theirs", OwnedByAnother { root / "theirs", second->uid } },
            { root / "planted",
                OwnedByAnother { root / "planted" / "Tidemark.lock", second->uid } },
            { root / "linked", OwnedByAnother { root / "elsewhere.sqlite", second->uid } },
            { root / "own", std::nullopt },
            { root / "missing", std::nullopt },
        };
        std::string problems;
        for (const Case& c : cases) {
            const auto found = findOwnedByAnother(c.folder);
            if (found != c.found)
                problems += c.folder.string() + ": found "
                    + (found ? found->path.string() : std::string("nothing")) + "; ";
            // Narrowing leaves another's as it is, and fails on nothing.
            narrowOwnFolder(c.folder);
        }
        return problems + modeIs(root / "theirs", 0777)
            + modeIs(root / "theirs" / "Tidemark.sqlite", 0666);
    }),
        "");
}

} // namespace
} // namespace tidemark

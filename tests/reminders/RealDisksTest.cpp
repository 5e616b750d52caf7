// The local store on disks that really refuse it: a small tmpfs that fills while the store is
// open (its WAL and the mapped shared-memory index on it too), and one mounted read-only, at
// start and while the store is open. Each case runs in a copy of this program in a private
// mount namespace (`unshare -m`), where it may mount what it needs without touching the
// machine's mounts; where no such namespace can be made (not root, or no unshare), it is
// skipped and says so.
#include "LocalStoreFixture.hpp"

#include "platform/foundation/XdgPlaces.hpp"
#include "platform/persistence/PersistenceError.hpp"
#include "reminders/ReminderFailures.hpp"
#include "support/ChildProcess.hpp"

#include <gmock/gmock.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/mount.h>
#include <unistd.h>

extern char** environ;

namespace tidemark::test {
namespace {

constexpr const char* insideVariable = "TIDEMARK_TEST_PRIVATE_MOUNTS";

bool insidePrivateMounts()
{
    return std::getenv(insideVariable) != nullptr;
}

std::string onPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string folder = rest.substr(0, colon);
        rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
        const std::string candidate = folder + "/" + program;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

std::string readAll(const std::string& file)
{
    std::ifstream in(file);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

std::string thisProgram()
{
    char path[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, std::size_t(length)) : std::string();
}

// Runs the current test again in a copy of this program inside a private mount namespace, and
// fails here with the copy's output when it fails there. True when the copy ran it (or it was
// skipped): the caller returns. False inside the copy, where the caller goes on with the test.
bool ranInPrivateMounts()
{
    if (insidePrivateMounts())
        return false;
    const std::string unshare = onPath("unshare");
    if (unshare.empty()) {
        [] {
            GTEST_SKIP() << "unshare (util-linux) is missing: the test mounts a small disk in "
                            "a private mount namespace";
        }();
        return true;
    }
    ChildProcess probe(unshare, { "--mount", "--propagation", "private", "true" }, {});
    if (!probe.started() || !probe.waitForEnd(std::chrono::seconds(60)) || probe.exitCode() != 0) {
        [] {
            GTEST_SKIP() << "no private mount namespace can be made here (unshare -m takes "
                            "root): the test mounts a small disk in one";
        }();
        return true;
    }
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter
        = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    QTemporaryDir logs;
    const std::string output = logs.path().toStdString() + "/output";
    ChildProcess::Options options;
    for (char** entry = environ; *entry; ++entry)
        options.environment.emplace_back(*entry);
    options.environment.push_back(std::string(insideVariable) + "=1");
    options.output = output;
    options.errors = output;
    ChildProcess copy(unshare,
        { "--mount", "--propagation", "private", thisProgram(), filter, "--gtest_color=no" },
        options);
    EXPECT_TRUE(copy.started()) << copy.error();
    EXPECT_TRUE(copy.waitForEnd(std::chrono::seconds(100))) << "the copy did not end";
    const std::string printed = readAll(output);
    // A crash (SIGBUS from a mapped file on a full disk, say) has no exit code.
    EXPECT_EQ(copy.exitCode(), std::optional<int>(0)) << printed;
    EXPECT_THAT(printed, testing::HasSubstr("[  PASSED  ] 1 test")) << printed;
    return true;
}

// A small tmpfs of its own, mounted in a fresh folder (inside the private namespace).
class SmallDisk {
public:
    explicit SmallDisk(const char* size)
    {
        EXPECT_TRUE(m_folder.isValid());
        m_path = m_folder.path().toStdString();
        const std::string options = std::string("size=") + size + ",mode=0700";
        m_mounted = ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, options.c_str()) == 0;
        EXPECT_TRUE(m_mounted) << "mount: " << std::strerror(errno);
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
    }

    const std::filesystem::path& path() const { return m_path; }

    void remount(bool readOnly)
    {
        const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
        ASSERT_EQ(::mount("tmpfs", m_path.c_str(), "tmpfs", flags, nullptr), 0)
            << "remount: " << std::strerror(errno);
    }

    // Writes a filler file until the disk refuses another byte; returns its path.
    std::filesystem::path fill()
    {
        const auto filler = m_path / "filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        EXPECT_GE(fd, 0);
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) { }
        const std::string byte(1, 'x');
        while (::write(fd, byte.data(), 1) > 0) { }
        EXPECT_EQ(errno, ENOSPC);
        ::close(fd);
        return filler;
    }

private:
    QTemporaryDir m_folder;
    std::filesystem::path m_path;
    bool m_mounted = false;
};

PersistenceControllerOptions storeIn(
    const std::filesystem::path& folder, std::vector<LocalStoreUnavailable>& failures)
{
    PersistenceControllerOptions options;
    options.directory = folder;
    options.loadFailed
        = [&failures](const LocalStoreUnavailable& failure) { failures.push_back(failure); };
    return options;
}

std::string integrityOf(const std::filesystem::path& file)
{
    SQLite::Database database(file.string(), SQLite::OPEN_READONLY);
    return database.execAndGet("PRAGMA integrity_check").getString();
}

std::set<std::string> titlesIn(PersistentRemindersService& service)
{
    std::set<std::string> titles;
    for (const AnyReminder& reminder : service.read())
        titles.insert(reminder.title);
    return titles;
}

// What a request to the store failed with, as the person is told it.
template <class Request> std::optional<Error> failureOf(Request request)
{
    try {
        request();
    } catch (const std::exception& error) {
        return localStoreError(error);
    }
    return std::nullopt;
}

// The store fills its disk while it is open: every save is refused as a full disk, nothing saved
// before is lost, the file stays sound, and once there is room again it saves as before. The
// shared-memory index is mapped; a page of it the disk could not give would end the process
// with SIGBUS, which the outer run sees as a crash.
TEST(RealDisksTest, AStoreWhoseDiskFillsRefusesSavesAndLosesNothing)
{
    if (ranInPrivateMounts())
        return;
    drainMainQueue();
    SmallDisk disk("512k");
    const auto folder = disk.path() / "tidemark";
    const auto file = folder / "Tidemark.sqlite";
    std::vector<LocalStoreUnavailable> failures;
    {
        PersistentRemindersService service(
            PersistenceController(false, false, storeIn(folder, failures)));
        ASSERT_TRUE(failures.empty()) << failures.front().what();
        service.create({ localReminder("a", "Tea"), localReminder("b", "Bread") });
        const auto filler = disk.fill();

        // Enough to need new pages of the WAL and of its index.
        std::set<AnyReminder> many;
        for (int i = 0; i < 400; ++i)
            many.insert(localReminder("n" + std::to_string(i), std::string(200, 'n')));
        const auto full = failureOf([&] { service.create(many); });
        ASSERT_TRUE(full) << "saved on a full disk";
        EXPECT_EQ(full->message, reminderFailure::diskFull()) << full->description;
        auto tea = localReminder("a", "Green tea");
        const auto edit = failureOf([&] { service.update({ tea }, {}); });
        ASSERT_TRUE(edit) << "changed on a full disk";
        EXPECT_EQ(edit->message, reminderFailure::diskFull()) << edit->description;

        EXPECT_EQ(titlesIn(service), (std::set<std::string> { "Tea", "Bread" }));
        EXPECT_EQ(integrityOf(file), "ok");

        std::filesystem::remove(filler);
        service.create({ localReminder("c", "Cheese") });
        EXPECT_EQ(titlesIn(service), (std::set<std::string> { "Tea", "Bread", "Cheese" }));
    }
    // Started again on the full disk: the store is sound, but there may be no room for its
    // index. Either way nothing is moved aside or lost.
    const auto filler = disk.fill();
    {
        PersistentRemindersService again(
            PersistenceController(false, false, storeIn(folder, failures)));
        if (!failures.empty()) {
            EXPECT_EQ(localStoreProblem(failures.front().error()), LocalStoreProblem::diskFull)
                << failures.front().what();
        }
    }
    std::filesystem::remove(filler);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find("broken"), std::string::npos)
            << entry.path() << ": a sound store moved aside";
    std::vector<LocalStoreUnavailable> none;
    PersistentRemindersService after(PersistenceController(false, false, storeIn(folder, none)));
    ASSERT_TRUE(none.empty()) << none.front().what();
    EXPECT_EQ(titlesIn(after), (std::set<std::string> { "Tea", "Bread", "Cheese" }));
    EXPECT_EQ(integrityOf(file), "ok");
}

// A store on a file system mounted read-only is reported at start as such (the folder, the
// kind, what to do), with the store left in place, also where its folder cannot even be made.
// (The kernel refuses to remount a file system read-only under a file open for writing: a
// store that is open meets a read-only disk only through the injected failures elsewhere.)
TEST(RealDisksTest, AStartOnAReadOnlyDiskSaysWhyAndLeavesTheStoreAsItIs)
{
    if (ranInPrivateMounts())
        return;
    drainMainQueue();
    SmallDisk disk("512k");
    const auto folder = disk.path() / "tidemark";
    const auto file = folder / "Tidemark.sqlite";
    std::vector<LocalStoreUnavailable> failures;
    {
        PersistentRemindersService service(
            PersistenceController(false, false, storeIn(folder, failures)));
        service.create({ localReminder("a", "Tea") });
    }
    disk.remount(true);

    // At start, with the store there and with no folder for it yet.
    for (const auto& place : { folder, disk.path() / "elsewhere" / "tidemark" }) {
        SCOPED_TRACE(place.string());
        failures.clear();
        PersistentRemindersService service(
            PersistenceController(false, false, storeIn(place, failures)));
        ASSERT_EQ(failures.size(), 1u) << "loaded a store it cannot write";
        EXPECT_EQ(failures[0].folder(), place);
        EXPECT_EQ(localStoreProblem(failures[0].error()), LocalStoreProblem::readOnly)
            << failures[0].what();
        // Shown whole: no home folder to write as "~".
        const XdgPlaces places([](std::string_view variable) {
            return variable == "HOME" ? std::optional<std::string>("/") : std::nullopt;
        });
        const auto text = localStoreUnavailableText(failures[0], places);
        EXPECT_EQ(text.folder, place.string());
        EXPECT_THAT(text.explanation, testing::HasSubstr("read-only"));
        EXPECT_TRUE(text.detail.empty()) << "a known kind needs none of the store's words";
    }

    disk.remount(false);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find("broken"), std::string::npos)
            << entry.path() << ": a sound store moved aside";
    std::vector<LocalStoreUnavailable> none;
    PersistentRemindersService after(PersistenceController(false, false, storeIn(folder, none)));
    ASSERT_TRUE(none.empty()) << none.front().what();
    EXPECT_EQ(titlesIn(after), (std::set<std::string> { "Tea" }));
    EXPECT_EQ(integrityOf(file), "ok");
}

} // namespace
} // namespace tidemark::test

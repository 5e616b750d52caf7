/*
 * Lets a test mount small tmpfs disks by running that one test again in a copy of this program
 * inside a private mount namespace made by unshare. An environment variable marks the copy. There
 * ranInPrivateMounts returns false and the test body runs. Outside, it first checks that unshare
 * works, then starts the copy filtered to the current test, with all output sent to a temporary
 * file, and checks the copy's exit code and GoogleTest summary. SmallDisk mounts in whatever
 * namespace it runs in, which is why it belongs after that call has returned false.
 */
#include "support/PrivateMounts.hpp"

#include "support/ChildProcess.hpp"

#include <gmock/gmock.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// The copy gets this whole environment plus the marker variable.
extern char** environ;

namespace tidemark::test {
namespace {

constexpr const char* insideVariable = "TIDEMARK_TEST_PRIVATE_MOUNTS";

// Only the variable's presence counts, whatever its value.
bool insidePrivateMounts()
{
    return std::getenv(insideVariable) != nullptr;
}

// Splits PATH at colons, falling back to "/usr/bin:/bin" when it is unset, and skips empty
// entries: "/opt/bin::/usr/bin" tries /opt/bin/unshare and then /usr/bin/unshare. Empty when no
// folder holds an executable of that name.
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

std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// /proc/self/exe links to the running program; readlink writes no terminator, so the returned
// length bounds the string, which is empty on failure.
std::string thisProgram()
{
    char path[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, std::size_t(length)) : std::string();
}

// A fresh folder in the temporary folder, removed with what it holds.
class FreshFolder {
public:
    FreshFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tidemark-disk-XXXXXX");
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~FreshFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    FreshFolder(const FreshFolder&) = delete;
    FreshFolder& operator=(const FreshFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace

bool ranInPrivateMounts()
{
    if (insidePrivateMounts())
        return false;
    const std::string unshare = onPath("unshare");
    if (unshare.empty()) {
        // GTEST_SKIP returns from the function it sits in, so the lambda lets it return from the
        // lambda only, and ranInPrivateMounts can still return true itself.
        [] {
            GTEST_SKIP() << "unshare (util-linux) is missing: the test mounts a small disk in "
                            "a private mount namespace";
        }();
        return true;
    }
    // A trial namespace running only `true`: where it cannot be made or does not succeed within a
    // minute, the test is skipped instead of failing in the copy.
    ChildProcess probe(unshare, { "--mount", "--propagation", "private", "true" }, {});
    if (!probe.started() || !probe.waitForEnd(std::chrono::seconds(60)) || probe.exitCode() != 0) {
        [] {
            GTEST_SKIP() << "no private mount namespace can be made here (unshare -m takes "
                            "root): the test mounts a small disk in one";
        }();
        return true;
    }
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    // Narrows the copy to exactly the current test, which the "1 test" check below relies on.
    const std::string filter
        = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    const FreshFolder logs;
    const auto output = logs.path() / "output";
    ChildProcess::Options options;
    for (char** entry = environ; *entry; ++entry)
        options.environment.emplace_back(*entry);
    options.environment.push_back(std::string(insideVariable) + "=1");
    options.output = output;
    // Output and errors share one file, so a failure shows both in the order they were written.
    options.errors = output;
    ChildProcess copy(unshare,
        { "--mount", "--propagation", "private", thisProgram(), filter, "--gtest_color=no" },
        options);
    EXPECT_TRUE(copy.started()) << copy.error();
    EXPECT_TRUE(copy.waitForEnd(std::chrono::seconds(100))) << "the copy did not end";
    const std::string printed = readAll(output);
    // A crash (SIGBUS from a mapped file on a full disk, say) has no exit code.
    EXPECT_EQ(copy.exitCode(), std::optional<int>(0)) << printed;
    // Exit code 0 alone also follows when the copy skipped the test or matched none; the summary
    // line requires the one test to have passed.
    EXPECT_THAT(printed, testing::HasSubstr("[  PASSED  ] 1 test")) << printed;
    return true;
}

SmallDisk::SmallDisk(const char* size)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tidemark-disk-XXXXXX");
    // The folder becomes the mount point; mode=0700 sets the new tmpfs root's permissions.
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr) << "mkdtemp: " << std::strerror(errno);
    m_path = pattern;
    const std::string options = std::string("size=") + size + ",mode=0700";
    m_mounted = ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, options.c_str()) == 0;
    EXPECT_TRUE(m_mounted) << "mount: " << std::strerror(errno);
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH unmounts even while files on the disk are still open; the mount point is then an
    // empty folder that rmdir can remove.
    if (m_mounted)
        ::umount2(m_path.c_str(), MNT_DETACH);
    ::rmdir(m_path.c_str());
}

void SmallDisk::remount(bool readOnly)
{
    // MS_REMOUNT changes only the flags of the existing mount, so the same call without MS_RDONLY
    // makes the disk writable again.
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    ASSERT_EQ(::mount("tmpfs", m_path.c_str(), "tmpfs", flags, nullptr), 0)
        << "remount: " << std::strerror(errno);
}

std::filesystem::path SmallDisk::fill()
{
    const auto filler = m_path / "filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    EXPECT_GE(fd, 0);
    const std::string block(4096, 'x');
    // Whole blocks fill most of the disk quickly; the byte loop then takes whatever room a refused
    // or partial block write left.
    while (::write(fd, block.data(), block.size()) > 0) { }
    const std::string byte(1, 'x');
    while (::write(fd, byte.data(), 1) > 0) { }
    // Only out-of-space is expected to end the writing, not any other error.
    EXPECT_EQ(errno, ENOSPC);
    ::close(fd);
    return filler;
}

} // namespace tidemark::test

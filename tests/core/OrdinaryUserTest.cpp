/*
 * Checks the test support that runs a function in a child process under an ordinary user's
 * identity, or as root under a second one, and returns the function's string, empty when it
 * succeeded. Each test makes its own folder under /tmp, sets its owner and mode, runs a check in
 * the child and removes the folder; a child that dies on a signal must say so in its answer.
 */
#include "support/OrdinaryUser.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace tidemark::test;

// The tests of file modes rest on this: the part that runs as an ordinary user is refused what
// the modes refuse, even where the test itself runs as root.
TEST(OrdinaryUser, IsRefusedWhatTheModesRefuse)
{
    // mkdtemp writes the folder's name over the XXXXXX, so pattern then names the folder made.
    char pattern[] = "/tmp/tidemark-ordinary-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const OrdinaryUser user = ordinaryUser();
    ASSERT_EQ(::chown(folder.c_str(), user.uid, user.gid), 0) << std::strerror(errno);
    // Mode 0500: its owner may list the folder but not write into it.
    ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);

    const std::string answer = runAsOrdinaryUser([&]() -> std::string {
        // Checked first: a child still running as root would be let write despite the mode.
        if (::getuid() != user.uid || ::geteuid() != user.uid)
            return "runs as " + std::to_string(::geteuid());
        const int fd = ::open((folder / "file").c_str(), O_CREAT | O_WRONLY, 0600);
        if (fd >= 0) {
            ::close(fd);
            return "wrote into a folder of mode 0500";
        }
        // Refused for another reason than permission is a different fault from the one tested.
        if (errno != EACCES)
            return std::string("refused otherwise: ") + std::strerror(errno);
        return {};
    });
    EXPECT_EQ(answer, "");

    ::chmod(folder.c_str(), 0700);
    std::filesystem::remove_all(folder);
}

TEST(OrdinaryUser, ASecondUserCantReadTheFirstsPrivateFile)
{
    const auto second = secondOrdinaryUser();
    if (!second)
        GTEST_SKIP() << "a second user's identity can be taken only by a test run as root";
    char pattern[] = "/tmp/tidemark-ordinary-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    // Open to all, so the first user can make the file inside.
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    const std::filesystem::path file = folder / "private";

    EXPECT_EQ(runAsOrdinaryUser([&]() -> std::string {
        // O_EXCL makes sure the file is new, and so owned by this user with mode 0600.
        const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0600);
        if (fd < 0)
            return std::string("not made: ") + std::strerror(errno);
        ::close(fd);
        return {};
    }),
        "");
    EXPECT_EQ(runAs(*second,
                  [&]() -> std::string {
                      const int fd = ::open(file.c_str(), O_RDONLY);
                      if (fd >= 0) {
                          ::close(fd);
                          return "read another user's file of mode 0600";
                      }
                      return {};
                  }),
        "");
    std::filesystem::remove_all(folder);
}

TEST(OrdinaryUser, AChildThatCrashesSaysSo)
{
    // abort raises SIGABRT, so the child returns nothing and the answer must name the signal.
    const std::string answer = runAsOrdinaryUser([]() -> std::string { std::abort(); });
    EXPECT_NE(answer.find("signal"), std::string::npos) << answer;
}

} // namespace

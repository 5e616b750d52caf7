/*
 * Runs parts of a test in a forked child that holds an ordinary user's identity, and brings back
 * the child's answer through a pipe. ordinaryUser and secondOrdinaryUser choose identities by
 * whether the effective user is root. In runAs, the child drops its groups, sets its group id and
 * then its user id, runs the body, and writes the answer behind a "." marker. The parent reads
 * until end of file and reaps the child. It uses the marker to tell an answer, even an empty one,
 * from a child that gave none.
 */
#include "support/OrdinaryUser.hpp"

#include <cerrno>
#include <cstring>
#include <exception>

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tidemark::test {

namespace {

constexpr uid_t nobody = 65534;
constexpr uid_t nobodyGroup = 65534;
constexpr uid_t accountless = 65532;

// A write may take only part of the text, so this loops until all of it is written; EINTR is
// retried, and a zero or failing write gives false.
bool writeAll(int fd, const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += std::size_t(n);
    }
    return true;
}

} // namespace

// The effective identity is the one file-mode checks use.
bool runsAsRoot()
{
    return ::geteuid() == 0;
}

OrdinaryUser ordinaryUser()
{
    if (runsAsRoot())
        return { nobody, nobodyGroup };
    return { ::getuid(), ::getgid() };
}

std::optional<OrdinaryUser> secondOrdinaryUser()
{
    if (!runsAsRoot())
        return std::nullopt;
    return OrdinaryUser { accountless, accountless };
}

std::string runAs(const OrdinaryUser& user, const std::function<std::string()>& body)
{
    int pipeEnds[2];
    // O_CLOEXEC keeps the pipe ends out of any program the body executes, so end of file comes
    // when this child's end closes.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return std::string("no pipe to the child: ") + std::strerror(errno);
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return std::string("no child process: ") + std::strerror(error);
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string answer;
        // The order matters: groups and group id must change while the process is still root,
        // because after setresuid it can no longer change them.
        if (runsAsRoot()
            && (::setgroups(0, nullptr) != 0 || ::setresgid(user.gid, user.gid, user.gid) != 0
                || ::setresuid(user.uid, user.uid, user.uid) != 0)) {
            answer = std::string("could not become user ") + std::to_string(user.uid) + ": "
                + std::strerror(errno);
        } else {
            try {
                answer = body();
            } catch (const std::exception& e) {
                answer = std::string("threw: ") + e.what();
            } catch (...) {
                answer = "threw something that is no exception";
            }
        }
        // "." marks an answer given: a child that ended without one sends nothing.
        writeAll(pipeEnds[1], "." + answer);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    // Reads until end of file, which comes once the child's write end closes as it exits; EINTR is
    // retried.
    std::string received;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        received.append(buffer, std::size_t(n));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    // Retried on EINTR so the child is always reaped and status is filled before it is read.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    // No marker arrived, so the child ended before writing; its status shows whether a signal or
    // an exit code ended it.
    if (received.empty()) {
        if (WIFSIGNALED(status))
            return "the child ended on signal " + std::to_string(WTERMSIG(status));
        return "the child ended with status " + std::to_string(WEXITSTATUS(status))
            + " and no answer";
    }
    // Drops the marker: a body that returned "" arrives as "." and comes back empty, meaning
    // success.
    return received.substr(1);
}

} // namespace tidemark::test

/*
 * Runs a test's child program through posix_spawn, with its input from /dev/null and its output
 * going to the files asked for, then follows it by pid until it is reaped. The constructor leaves
 * either a pid (plus a pidfd when the kernel gives one) or an error text. reap stores the wait
 * status once, and the later calls check that stored status, so a reaped child is never waited for
 * or signalled again. The destructor kills and reaps a child that was never reaped, then closes
 * the pidfd.
 */
#include "support/ChildProcess.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tidemark::test {

namespace {

// The pointers borrow the strings' buffers, so `strings` must outlive them and must not be
// resized. The trailing null ends the list, as argv and envp require.
std::vector<char*> pointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The file actions that give the child /dev/null for input and the files asked for.
bool addStreams(posix_spawn_file_actions_t& actions, const ChildProcess::Options& options)
{
    // Both streams share this mode: with append the old contents stay, otherwise the file is
    // emptied. New files get 0644, less the umask.
    const int mode = O_WRONLY | O_CREAT | (options.append ? O_APPEND : O_TRUNC);
    bool ok = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0;
    const std::string output = options.output.empty() ? "/dev/null" : options.output;
    ok = ok && posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), mode, 0644) == 0;
    // When both name one file, descriptor 2 duplicates 1 and shares its offset, so two opens don't
    // overwrite each other.
    if (!options.errors.empty() && options.errors == options.output)
        return ok && posix_spawn_file_actions_adddup2(&actions, 1, 2) == 0;
    const std::string errors = options.errors.empty() ? "/dev/null" : options.errors;
    return ok && posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), mode, 0644) == 0;
}

} // namespace

ChildProcess::ChildProcess(
    const std::string& program, const std::vector<std::string>& arguments, Options options)
{
    std::vector<std::string> argv { program };
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto argvPointers = pointersTo(argv);
    // An empty environment still yields a list holding only the null, so the child starts with no
    // variables at all.
    auto envPointers = pointersTo(options.environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!addStreams(actions, options)) {
        posix_spawn_file_actions_destroy(&actions);
        m_error = "cannot set up the streams of " + program;
        return;
    }
    pid_t pid = -1;
    const int failed = ::posix_spawn(
        &pid, program.c_str(), &actions, nullptr, argvPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        m_error = "cannot start " + program + ": " + std::strerror(failed);
        return;
    }
    m_pid = pid;
    // Waited for with a limit through a descriptor that becomes readable as the child ends.
    m_pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

ChildProcess::~ChildProcess()
{
    if (m_pid > 0 && !m_status) {
        kill();
        // Blocking here is bounded, because SIGKILL was just sent, and it leaves no zombie behind.
        reap(true);
    }
    if (m_pidfd >= 0)
        ::close(m_pidfd);
}

// A non-blocking waitpid returns 0 while the child runs, which gives false. EINTR is retried.
bool ChildProcess::reap(bool block)
{
    if (m_status)
        return true;
    if (m_pid <= 0)
        return false;
    int status = 0;
    pid_t reaped = 0;
    do {
        reaped = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    if (reaped != m_pid)
        return false;
    m_status = status;
    return true;
}

bool ChildProcess::running()
{
    return started() && !reap(false);
}

bool ChildProcess::waitForEnd(std::chrono::milliseconds limit)
{
    if (!started())
        return false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!reap(false)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // With a limit of 0 there is one reap attempt, then false.
        if (left.count() <= 0)
            return false;
        if (m_pidfd >= 0) {
            pollfd end { m_pidfd, POLLIN, 0 };
            ::poll(&end, 1, static_cast<int>(left.count()));
        } else {
            // Without a process descriptor (an old kernel): look again a little later.
            ::poll(nullptr, 0, static_cast<int>(std::min<long long>(left.count(), 10)));
        }
    }
    return true;
}

std::optional<int> ChildProcess::exitCode() const
{
    // nullopt both before reaping and after an end by signal.
    if (!m_status || !WIFEXITED(*m_status))
        return std::nullopt;
    return WEXITSTATUS(*m_status);
}

void ChildProcess::terminate()
{
    if (m_pid > 0 && !m_status)
        ::kill(m_pid, SIGTERM);
}

void ChildProcess::kill()
{
    if (m_pid > 0 && !m_status)
        ::kill(m_pid, SIGKILL);
}

} // namespace tidemark::test

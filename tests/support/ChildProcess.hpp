#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace tidemark::test {

// A program the test runs as a child process, started with posix_spawn.
//
// Not QProcess: Qt 6.4 starts a child through the C library's clone() sharing the parent's
// memory until the child execs (vfork's way), and ThreadSanitizer's interception of clone()
// takes every child for a fork. It runs its after-fork steps in the child, on the parent's
// memory: a parent with more than one thread is then left ignoring everything its calling
// thread does, and ends at its next new thread ("starting new threads after multi-threaded
// fork is not supported"). posix_spawn starts the child without passing there.
class ChildProcess {
public:
    struct Options {
        // The child's whole environment, "NAME=value" each.
        std::vector<std::string> environment;
        // Files its standard output and standard error go to (one file may take both);
        // empty: /dev/null. Its standard input is /dev/null.
        std::string output;
        std::string errors;
        // Added to the end of the files instead of replacing what they hold.
        bool append = false;
    };

    // Starts `program` (a path) with `arguments`; started() says whether it did.
    ChildProcess(
        const std::string& program, const std::vector<std::string>& arguments, Options options);
    // A child still running is killed, and every child is waited for.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_pid > 0; }
    // Why it did not start.
    const std::string& error() const { return m_error; }

    // Whether it has not ended yet.
    bool running();
    // Waits at most `limit` for it to end; true once it has.
    bool waitForEnd(std::chrono::milliseconds limit);
    // Its exit status, once it has ended by exiting (not by a signal).
    std::optional<int> exitCode() const;

    void terminate(); // SIGTERM
    void kill(); // SIGKILL

private:
    bool reap(bool block);

    pid_t m_pid = -1;
    int m_pidfd = -1;
    std::optional<int> m_status;
    std::string m_error;
};

} // namespace tidemark::test

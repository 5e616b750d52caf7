#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <sys/types.h>

namespace tidemark {

// One running program per person and data folder, whichever session (or computer, where the
// home folder is on the network) started it. The session bus keeps one instance per session
// only: the same person logged in twice has two buses, and two programs on one store notify
// each other's reminders and refuse each other's saves.
//
// An exclusive flock(2) on a file in the data folder, held for the life of the process: the
// kernel lets go of it as the process ends, however it ends, so no lock outlives its holder.
// The holder writes its process id and computer's name into the file, for a later start to
// say where it runs. Where the lock can't be had for another reason (a lock file that can't be
// opened, as a start under sudo leaves one of root's; a file system that takes no locks), the
// start does not go on: nothing would keep a second program off the store. Only a folder that
// can't be made or written is left to the store, which says what stands in its way.
class DataFolderLock {
public:
    enum class State {
        // This process holds the lock until it ends.
        held,
        // Another process holds it.
        heldElsewhere,
        // Neither: `problem()` says why.
        unavailable,
    };

    // For `unavailable`: which step failed.
    enum class Failure {
        none,
        // The data folder could not be made, or the file not made in it: what stands in the
        // way of writing there is the store's to say, which can't be made there either.
        folder,
        // The lock file could be neither made nor opened.
        open,
        // The file was opened, but the system would not lock it.
        lock,
    };

    // What the holder wrote of itself.
    struct Holder {
        pid_t pid = 0;
        std::string host;
        bool operator==(const Holder&) const = default;
    };

    // The file's name in the data folder.
    static constexpr const char* fileName = "Tidemark.lock";

    // Takes the lock on `folder`/`fileName`, making the folder (as the program's own, mode
    // 0700) where it is missing; the file is made with mode 0600.
    explicit DataFolderLock(std::filesystem::path folder);
    ~DataFolderLock();

    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    State state() const { return m_state; }
    const std::filesystem::path& file() const { return m_file; }
    // Why the lock is unavailable; empty otherwise.
    const std::string& problem() const { return m_problem; }
    // For `unavailable`: the step that failed, and the system's error number it met.
    Failure failure() const { return m_failure; }
    int failureErrno() const { return m_errno; }
    // For `heldElsewhere`: the holder, as far as it wrote itself into the file.
    const std::optional<Holder>& holder() const { return m_holder; }

    // This computer's name, as the holder writes it.
    static std::string hostName();

private:
    std::filesystem::path m_file;
    int m_descriptor = -1;
    State m_state = State::unavailable;
    std::string m_problem;
    Failure m_failure = Failure::none;
    int m_errno = 0;
    std::optional<Holder> m_holder;
};

} // namespace tidemark

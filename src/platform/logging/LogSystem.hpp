#pragma once

#include "platform/logging/LogEntry.hpp"
#include "platform/reactive/Publisher.hpp" // rx::Unit
#include "platform/reactive/Result.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog {
class logger;
namespace sinks {
class sink;
}
} // namespace spdlog

namespace tidemark {

class LogStore;

struct LogError {
    std::string message;
    // Where the log file could not be opened or written: its folder and the system's error
    // (0 where none is known).
    std::filesystem::path folder = {};
    int systemErrno = 0;
    // What is in the way: the folder where it could not be made or nothing could be made in
    // it, else the file itself (a link, a file of another owner, a full disk as it was written).
    std::filesystem::path place = {};

    const std::string& localizedDescription() const { return message; }
    bool operator==(const LogError&) const = default;
};

struct LoggingConfiguration {
    // The folder of the log file; empty writes no file.
    std::filesystem::path stateDirectory;
    std::string fileName = "Tidemark.log";
    // Entries go to the standard error too, all but the debug ones (the file has those).
    bool writesToStandardError = true;
    // The file is renamed aside when it grows beyond this; that many older files stay.
    std::size_t maximumFileSize = 5 * 1024 * 1024;
    std::size_t maximumOlderFiles = 2;
    // The file is opened only once `LogSystem::setWritesFile` says whether the person wants
    // a log: entries logged before then are held, and written to it or dropped then.
    bool fileAwaitsChoice = false;
    // A file that could not be opened or written is tried again with the first line logged
    // this long after the last try (and whenever `LogSystem::retryFile` asks): no timer wakes
    // the program for it.
    std::chrono::milliseconds fileRetryInterval = std::chrono::minutes(1);

    // $XDG_STATE_HOME/tidemark (~/.local/state/tidemark), to standard error too.
    static LoggingConfiguration standard();
};

// Applied to every message before it is written, and again when it is exported (so lines
// written before it was set are covered too): it must leave redacted text as it is.
using LogRedaction = std::function<std::string(std::string_view message)>;

// Where the entries of every logger of this process go: standard error and the per-user
// log file, one line per entry. Safe to use from any thread. Until it is configured it
// writes to standard error only, so what is logged before the log file is opened is
// still seen.
class LogSystem : public std::enable_shared_from_this<LogSystem> {
public:
    LogSystem();
    ~LogSystem();
    LogSystem(const LogSystem&) = delete;
    LogSystem& operator=(const LogSystem&) = delete;

    // The system the application's loggers write to unless given another one. Until it
    // is configured it writes to standard error only. From its making on, the reports of
    // the foundation layer are written to it too.
    static std::shared_ptr<LogSystem> shared();

    // Opens the log file (creating its folder, private), unless the configuration has it
    // await the person's choice. When that fails, entries still go to standard error and the
    // error tells why the file could not be opened.
    rx::Result<rx::Unit, LogError> configure(const LoggingConfiguration& configuration);
    // Whether entries go to the log file from now on: on opens it (writing the entries held
    // until this first choice), off closes it (dropping them). Failing to open it is told as
    // `configure` tells it; a later call tries again.
    rx::Result<rx::Unit, LogError> setWritesFile(bool writes);
    // Why the file wanted can't be had: it could not be opened, or a line could not be written
    // to it (a full disk), since the last try. Lines go to the standard error meanwhile. None
    // while it is written, or no file is wanted.
    std::optional<LogError> fileFailure() const;
    // Tries a file that failed again now, without waiting for the retry interval: it counts as
    // written again once a line reached it. What `fileFailure` says after.
    std::optional<LogError> retryFile();
    // The file entries are written to, or empty when there is none.
    std::filesystem::path logFilePath() const;

    void setRedaction(LogRedaction redaction);
    std::string redacted(std::string_view message) const;

    void write(LogLevel level, std::string_view subsystem, std::string_view category,
        std::string_view message);

    // This process's entries in the log file.
    LogStore store() const;

    // Entries held while the file awaits the choice, at most; later ones are counted.
    static constexpr std::size_t maximumHeldEntries = 2000;

private:
    // The logger of the sinks configured, with the standard error's also where the file
    // failed; and the file opened, with the entries held written to it first.
    std::shared_ptr<spdlog::logger> loggerLocked(bool failedFile) const;
    rx::Result<rx::Unit, LogError> openFileLocked(std::vector<LogEntry> held);
    // The file sink refused a line: the file is let go until the next try.
    void fileWriteFailedLocked(int systemErrno);
    void retryFileLocked();

    class CheckedFileSink;

    mutable std::mutex m_mutex;
    std::shared_ptr<spdlog::logger> m_logger;
    std::shared_ptr<CheckedFileSink> m_fileSink;
    LoggingConfiguration m_configuration;
    std::filesystem::path m_logFilePath;
    std::shared_ptr<const LogRedaction> m_redaction;
    bool m_holding = false;
    std::vector<LogEntry> m_held;
    std::size_t m_droppedHeld = 0;
    // Whether the person wants the file, whether it is had or not; why it isn't, and when it
    // was last tried.
    bool m_wantsFile = false;
    std::optional<LogError> m_fileFailure;
    std::chrono::steady_clock::time_point m_lastFileTry;
    std::optional<Date> m_failedSince;
};

// The moment this process's logging began: no entry of this process is older.
Date loggingStartDate();

} // namespace tidemark

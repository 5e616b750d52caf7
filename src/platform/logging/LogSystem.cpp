#include "platform/logging/LogSystem.hpp"

#include "platform/foundation/PrivateFiles.hpp"
#include "platform/foundation/XdgPlaces.hpp"
#include "platform/logging/LogCategories.hpp"
#include "platform/logging/LogStore.hpp"

#include <spdlog/logger.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidemark {

namespace {

spdlog::level::level_enum spdlogLevel(LogLevel level)
{
    switch (level) {
    case LogLevel::debug:
        return spdlog::level::debug;
    case LogLevel::info:
        return spdlog::level::info;
    case LogLevel::notice:
        return spdlog::level::info;
    case LogLevel::error:
        return spdlog::level::err;
    case LogLevel::fault:
        return spdlog::level::critical;
    }
    return spdlog::level::info;
}

// The terminal shows what a user may need to act on; debug entries go to the file only.
spdlog::sink_ptr standardErrorSink()
{
    auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    sink->set_level(spdlog::level::info);
    return sink;
}

std::shared_ptr<spdlog::logger> makeLogger(std::vector<spdlog::sink_ptr> sinks)
{
    auto logger = std::make_shared<spdlog::logger>("tidemark", sinks.begin(), sinks.end());
    // The line is complete when it reaches the sinks.
    logger->set_pattern("%v");
    logger->set_level(spdlog::level::trace);
    // Every entry reaches the file at once: an export, or a crash, sees all of them.
    logger->flush_on(spdlog::level::trace);
    return logger;
}

// The folder could not be made: it is what is in the way, not the file.
struct FolderError : std::system_error {
    using std::system_error::system_error;
};

// Ends the last line of the file open for appending at `fd` where it is cut short, as a disk
// that filled in the middle of a line (or a process killed while writing one) leaves it: the
// next line written then starts a line of its own instead of running on after the cut one. 0,
// or the system's error of the write that ends it.
int endCutLine(const std::filesystem::path& path, int fd)
{
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0)
        return 0;
    const int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (reader < 0)
        return 0;
    char last = '\n';
    const bool read = ::pread(reader, &last, 1, info.st_size - 1) == 1;
    ::close(reader);
    if (!read || last == '\n')
        return 0;
    while (::write(fd, "\n", 1) != 1) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// The log holds what the person typed: the file, each one rotation makes and the older ones
// beside it are readable by their owner alone, whatever the umask, and so is the folder.
spdlog::sink_ptr privateFileSink(const LoggingConfiguration& configuration)
{
    const auto file = configuration.stateDirectory / configuration.fileName;
    if (auto error = makePrivateFolder(configuration.stateDirectory))
        throw FolderError(error, "cannot make " + configuration.stateDirectory.string());
    spdlog::file_event_handlers events;
    // spdlog opens the file with fopen, whose mode is the umask's: the file is made first.
    events.before_open = [](const spdlog::filename_t& path) {
        const int fd = openPrivateFile(path, O_APPEND | O_NOFOLLOW);
        if (fd < 0)
            throw std::system_error(errno, std::generic_category(), "cannot open " + path);
        const int error = endCutLine(path, fd);
        ::close(fd);
        // The disk that cut the line is full still: the file is not had yet.
        if (error != 0)
            throw std::system_error(error, std::generic_category(), "cannot write " + path);
    };
    return std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file.string(),
        configuration.maximumFileSize, configuration.maximumOlderFiles, false, events);
}

// The system's error number a failure to open the file carries, or 0.
int errnoOf(const std::exception& error)
{
    if (const auto* system = dynamic_cast<const std::system_error*>(&error))
        return system->code().value();
    return 0;
}

// What is in the way where the file could not be opened: the folder where the file isn't
// there (nothing could be made in it), else the file (a link, a folder, another's file).
std::filesystem::path placeOfOpenFailure(
    const std::exception& error, const std::filesystem::path& file)
{
    if (dynamic_cast<const FolderError*>(&error))
        return file.parent_path();
    struct stat status { };
    return ::lstat(file.c_str(), &status) == 0 ? file : file.parent_path();
}

} // namespace

// The file's sink as spdlog makes it, which throws where a line can't be written (spdlog's
// logger would print that to the standard error and go on): a refusal is kept, with the
// system's error, for the log system to act on, and nothing more is written to that file.
class LogSystem::CheckedFileSink final : public spdlog::sinks::sink {
public:
    explicit CheckedFileSink(spdlog::sink_ptr file)
        : m_file(std::move(file))
    {
    }

    void log(const spdlog::details::log_msg& message) override
    {
        guarded([&] { m_file->log(message); });
    }
    void flush() override
    {
        guarded([&] { m_file->flush(); });
    }
    void set_pattern(const std::string& pattern) override { m_file->set_pattern(pattern); }
    void set_formatter(std::unique_ptr<spdlog::formatter> formatter) override
    {
        m_file->set_formatter(std::move(formatter));
    }

    // The system's error of the first line refused, or 0.
    int error() const { return m_error.load(); }

private:
    template <class F> void guarded(F&& write)
    {
        if (m_error.load() != 0)
            return;
        errno = 0;
        try {
            write();
        } catch (const std::exception&) {
            // spdlog's file helper throws right after the call that failed (fwrite, fflush),
            // with that call's error still in errno.
            const int error = errno;
            int none = 0;
            m_error.compare_exchange_strong(none, error != 0 ? error : EIO);
        }
    }

    spdlog::sink_ptr m_file;
    std::atomic<int> m_error { 0 };
};

LoggingConfiguration LoggingConfiguration::standard()
{
    LoggingConfiguration configuration;
    configuration.stateDirectory = XdgPlaces().stateHome() / "tidemark";
    return configuration;
}

Date loggingStartDate()
{
    static const Date start
        = std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
    return start;
}

LogSystem::LogSystem()
{
    loggingStartDate();
    m_logger = makeLogger({ standardErrorSink() });
}

LogSystem::~LogSystem() = default;

std::shared_ptr<LogSystem> LogSystem::shared()
{
    static const auto system = [] {
        auto made = std::make_shared<LogSystem>();
        // From here on the foundation layer's reports are entries of this log too.
        setDiagnosticsHandler(&logDiagnostic);
        return made;
    }();
    // Made after the system, so gone before it: later reports go to the standard error.
    static const struct Detach {
        ~Detach() { setDiagnosticsHandler(nullptr); }
    } detach;
    return system;
}

rx::Result<rx::Unit, LogError> LogSystem::configure(const LoggingConfiguration& configuration)
{
    // A log an earlier version left readable by everyone is the person's alone from now on,
    // written to or not.
    narrowOwnFolder(configuration.stateDirectory);
    std::lock_guard lock(m_mutex);
    m_configuration = configuration;
    m_fileSink.reset();
    m_logFilePath.clear();
    m_held.clear();
    m_droppedHeld = 0;
    m_fileFailure.reset();
    m_failedSince.reset();
    m_holding = configuration.fileAwaitsChoice && !configuration.stateDirectory.empty();
    m_wantsFile = !m_holding && !configuration.stateDirectory.empty();
    if (!m_wantsFile) {
        m_logger = loggerLocked(false);
        return rx::Result<rx::Unit, LogError>::success({});
    }
    return openFileLocked({});
}

rx::Result<rx::Unit, LogError> LogSystem::setWritesFile(bool writes)
{
    std::lock_guard lock(m_mutex);
    std::vector<LogEntry> held = std::move(m_held);
    const std::size_t dropped = m_droppedHeld;
    m_held.clear();
    m_droppedHeld = 0;
    m_holding = false;
    m_wantsFile = writes && !m_configuration.stateDirectory.empty();
    if (!m_wantsFile) {
        m_fileSink.reset();
        m_logFilePath.clear();
        m_fileFailure.reset();
        m_failedSince.reset();
        m_logger = loggerLocked(false);
        return rx::Result<rx::Unit, LogError>::success({});
    }
    if (m_fileSink)
        return rx::Result<rx::Unit, LogError>::success({});
    if (dropped > 0) {
        held.push_back({ std::chrono::system_clock::now(), static_cast<int>(::getpid()),
            LogLevel::notice, "log", "log",
            std::to_string(dropped)
                + " later lines logged before logging was chosen are left out" });
    }
    return openFileLocked(held);
}

std::shared_ptr<spdlog::logger> LogSystem::loggerLocked(bool failedFile) const
{
    std::vector<spdlog::sink_ptr> sinks;
    // Where the file was wanted and cannot be had, what it would have held goes to the
    // standard error at least.
    if (m_configuration.writesToStandardError || failedFile)
        sinks.push_back(standardErrorSink());
    if (m_fileSink)
        sinks.push_back(m_fileSink);
    return makeLogger(std::move(sinks));
}

rx::Result<rx::Unit, LogError> LogSystem::openFileLocked(std::vector<LogEntry> held)
{
    using Outcome = rx::Result<rx::Unit, LogError>;
    const auto file = m_configuration.stateDirectory / m_configuration.fileName;
    m_lastFileTry = std::chrono::steady_clock::now();
    try {
        m_fileSink = std::make_shared<CheckedFileSink>(privateFileSink(m_configuration));
    } catch (const std::exception& error) {
        m_fileSink.reset();
        m_logFilePath.clear();
        m_logger = loggerLocked(true);
        if (!m_failedSince)
            m_failedSince = std::chrono::system_clock::now();
        m_fileFailure
            = LogError { "Could not open the log file " + file.string() + ": " + error.what(),
                  m_configuration.stateDirectory, errnoOf(error), placeOfOpenFailure(error, file) };
        return Outcome::failure(*m_fileFailure);
    }
    m_logFilePath = file;
    if (m_failedSince) {
        // The file is had again after it failed: it says what it lacks, which also shows
        // that a line can be written to it.
        held.insert(held.begin(),
            { std::chrono::system_clock::now(), static_cast<int>(::getpid()), LogLevel::notice,
                "log", "log",
                "The log is written again; what was logged since " + iso8601String(*m_failedSince)
                    + " is missing from it ("
                    + (m_fileFailure ? m_fileFailure->message : std::string("unknown")) + ")" });
    }
    // What was held goes to the file alone: the standard error had it as it came.
    if (!held.empty()) {
        auto fileOnly = makeLogger({ m_fileSink });
        for (auto& entry : held) {
            if (m_redaction)
                entry.message = (*m_redaction)(entry.message);
            const auto line = formatLogLine(entry);
            fileOnly->log(
                spdlogLevel(entry.level), spdlog::string_view_t(line.data(), line.size()));
        }
        if (const int error = m_fileSink->error()) {
            fileWriteFailedLocked(error);
            return Outcome::failure(*m_fileFailure);
        }
    }
    m_fileFailure.reset();
    m_failedSince.reset();
    m_logger = loggerLocked(false);
    return Outcome::success({});
}

void LogSystem::fileWriteFailedLocked(int systemErrno)
{
    const auto file = m_configuration.stateDirectory / m_configuration.fileName;
    m_fileSink.reset();
    m_logFilePath.clear();
    m_logger = loggerLocked(true);
    // A refused line counts as a try: the next is made after the usual wait, not at once.
    m_lastFileTry = std::chrono::steady_clock::now();
    if (!m_failedSince)
        m_failedSince = std::chrono::system_clock::now();
    m_fileFailure = LogError { "Could not write the log file " + file.string() + ": "
            + std::strerror(systemErrno),
        m_configuration.stateDirectory, systemErrno, file };
}

void LogSystem::retryFileLocked()
{
    if (m_wantsFile && !m_fileSink && !m_holding)
        (void)openFileLocked({});
}

std::optional<LogError> LogSystem::fileFailure() const
{
    std::lock_guard lock(m_mutex);
    return m_fileFailure;
}

std::optional<LogError> LogSystem::retryFile()
{
    std::lock_guard lock(m_mutex);
    if (m_fileFailure)
        retryFileLocked();
    return m_fileFailure;
}

std::filesystem::path LogSystem::logFilePath() const
{
    std::lock_guard lock(m_mutex);
    return m_logFilePath;
}

void LogSystem::setRedaction(LogRedaction redaction)
{
    auto shared = redaction ? std::make_shared<const LogRedaction>(std::move(redaction)) : nullptr;
    std::lock_guard lock(m_mutex);
    m_redaction = std::move(shared);
}

std::string LogSystem::redacted(std::string_view message) const
{
    std::shared_ptr<const LogRedaction> redaction;
    {
        std::lock_guard lock(m_mutex);
        redaction = m_redaction;
    }
    return redaction ? (*redaction)(message) : std::string(message);
}

void LogSystem::write(
    LogLevel level, std::string_view subsystem, std::string_view category, std::string_view message)
{
    LogEntry entry { std::chrono::system_clock::now(), static_cast<int>(::getpid()), level,
        std::string(subsystem), std::string(category), std::string(message) };
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<CheckedFileSink> file;
    {
        std::lock_guard lock(m_mutex);
        if (m_fileFailure
            && std::chrono::steady_clock::now() - m_lastFileTry
                >= m_configuration.fileRetryInterval)
            retryFileLocked();
        logger = m_logger;
        file = m_fileSink;
        // Held as it came: the redaction is applied as it is when the line is written.
        if (m_holding) {
            if (m_held.size() < maximumHeldEntries)
                m_held.push_back(entry);
            else
                ++m_droppedHeld;
        }
    }
    entry.message = redacted(message);
    const auto line = formatLogLine(entry);
    logger->log(spdlogLevel(level), spdlog::string_view_t(line.data(), line.size()));
    if (const int error = file ? file->error() : 0) {
        std::lock_guard lock(m_mutex);
        // Another thread may have let it go, or opened another, meanwhile.
        if (m_fileSink == file) {
            fileWriteFailedLocked(error);
            // The line the file refused goes where the rest goes now.
            if (!m_configuration.writesToStandardError)
                m_logger->log(spdlogLevel(level), spdlog::string_view_t(line.data(), line.size()));
        }
    }
}

LogStore LogSystem::store() const
{
    auto self = weak_from_this();
    return LogStore(logFilePath(), static_cast<int>(::getpid()), loggingStartDate(),
        [self](std::string_view message) {
            auto system = self.lock();
            return system ? system->redacted(message) : std::string(message);
        });
}

} // namespace tidemark

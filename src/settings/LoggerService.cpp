#include "settings/LoggerService.hpp"

#include "core/PlaceProblems.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/LocaleDateText.hpp"
#include "platform/foundation/PrivateFiles.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/foundation/XdgPlaces.hpp"
#include "platform/logging/LogStore.hpp"
#include "settings/Description.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

namespace tidemark {

LoggerService::LoggerService(std::string category, std::shared_ptr<LogSystem> system,
    std::filesystem::path documentsDirectory, std::shared_ptr<const Clock> clock)
    : m_system(std::move(system))
    , m_subsystem(AppInfo::bundleIdentifier())
    , m_logger(m_subsystem, std::move(category), m_system)
    , m_documentsDirectory(
          documentsDirectory.empty() ? XdgPlaces().documentsDir() : std::move(documentsDirectory))
    , m_clock(std::move(clock))
{
}

namespace {

// The candidates for a new file named `name`: the name itself, then "<stem> (2)<extension>",
// "(3)", … ("a.txt": "a (2).txt"; "logs": "logs (2)").
std::string numberedName(const std::string& name, int number)
{
    if (number <= 1)
        return name;
    const std::filesystem::path path(name);
    const std::string extension = path.has_stem() ? path.extension().string() : std::string();
    const std::string stem = name.substr(0, name.size() - extension.size());
    return stem + " (" + std::to_string(number) + ")" + extension;
}

std::string errnoText(const std::string& what, int error)
{
    return what + ": " + std::strerror(error);
}

// Writes `text` to a file made now under `path`, readable and writable by its owner alone
// (the text may hold reminder titles); fails, with `taken` set, when anything is there
// already, a file, a folder or a link.
std::optional<std::string> writeNewFile(
    const std::filesystem::path& path, const std::string& text, bool& taken)
{
    const int fd = openPrivateFile(path, O_EXCL | O_NOFOLLOW);
    taken = fd < 0 && errno == EEXIST;
    if (fd < 0)
        return errnoText("cannot create " + path.string(), errno);
    // The file is this program's own from here on: one it could not finish goes again.
    auto fail = [&](const std::string& what) {
        const int error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        return std::optional<std::string>(errnoText(what + " " + path.string(), error));
    };
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail("cannot write");
        }
        written += std::size_t(n);
    }
    if (::fsync(fd) != 0)
        return fail("cannot flush");
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(path.c_str());
        return errnoText("cannot close " + path.string(), error);
    }
    return std::nullopt;
}

} // namespace

std::string bugReportFileName(const std::string& what, Date time)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local {};
    ::localtime_r(&seconds, &local);
    // No colons: they are not allowed in names on every file system a Documents folder may
    // be on, and some mail programs cut an attachment's name at one.
    char stamp[32] = "";
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &local);
    const std::string key = what == "log" ? "log_file_name %@ %@" : "settings_file_name %@ %@";
    return localized("Support", key, AppInfo::name(), std::string(stamp)) + ".txt";
}

std::string exportLine(const LogEntry& entry)
{
    return "[" + shortLocaleDateTimeText(entry.date) + "] [" + entry.category + "] "
        + entry.message;
}

rx::Result<std::vector<std::string>, Error> LoggerService::logEntries() const
{
    using Outcome = rx::Result<std::vector<std::string>, Error>;
    const auto since = dateByAdding(m_clock->now(), -exportedInterval);
    auto entries = m_system->store().entries(since);
    if (!entries.isSuccess())
        return Outcome::failure(Error(entries.error().message));
    std::vector<std::string> lines;
    for (const auto& entry : entries.value()) {
        if (entry.subsystem == m_subsystem)
            lines.push_back(exportLine(entry));
    }
    return Outcome::success(std::move(lines));
}

rx::Result<std::string, Error> LoggerService::logText() const
{
    using Outcome = rx::Result<std::string, Error>;
    auto entries = logEntries();
    if (!entries.isSuccess())
        return Outcome::failure(entries.error());
    std::string text;
    const auto& lines = entries.value();
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\n" : "") + lines[i];
    return Outcome::success(std::move(text));
}

rx::Result<std::filesystem::path, Error> LoggerService::exportLogs(
    const std::string& text, const std::string& fileName) const
{
    using Outcome = rx::Result<std::filesystem::path, Error>;
    const std::filesystem::path name(fileName);
    if (fileName.empty() || name.has_parent_path() || fileName == "." || fileName == "..")
        return Outcome::failure(
            Error("Unable to export logs: \"" + fileName + "\" is not a file name."));
    if (m_documentsDirectory.empty())
        return Outcome::failure(Error("Unable to export logs: there is no documents folder."));
    // The documents folder is the person's: made new, it is theirs alone whatever the umask;
    // one that is there keeps its mode.
    if (const std::error_code folderError = makeFolders(m_documentsDirectory))
        return Outcome::failure(Error("Unable to export logs: cannot create "
            + m_documentsDirectory.string() + ": " + folderError.message()));
    // A file that is there is the user's, or an earlier report's: it stays as it is.
    for (int number = 1; number <= 1000; ++number) {
        const auto path = m_documentsDirectory / numberedName(fileName, number);
        bool taken = false;
        auto problem = writeNewFile(path, text, taken);
        if (!problem)
            return Outcome::success(path);
        if (!taken)
            return Outcome::failure(Error("Unable to export logs: " + *problem));
    }
    return Outcome::failure(Error("Unable to export logs: every name like " + fileName + " in "
        + m_documentsDirectory.string() + " is taken."));
}

namespace {

// What is in the way is named: the folder, or the file itself where it is the link, the
// other's file or the one the full disk refused.
Error logFileError(const LogError& failure)
{
    return placeError(failure.message, "log_not_written_failure_phrase %@",
        failure.place.empty() ? failure.folder : failure.place, failure.systemErrno);
}

} // namespace

std::optional<std::optional<Error>> LoggerService::chooseLogFile(bool writes)
{
    if (m_writesLogFile == writes)
        return std::nullopt;
    m_writesLogFile = writes;
    auto outcome = m_system->setWritesFile(writes);
    if (outcome.isSuccess())
        return std::optional<Error>();
    return std::optional<Error>(logFileError(outcome.error()));
}

std::optional<Error> LoggerService::logFileFailure(bool retry) const
{
    if (!m_writesLogFile.value_or(false))
        return std::nullopt;
    const auto failure = retry ? m_system->retryFile() : m_system->fileFailure();
    if (!failure)
        return std::nullopt;
    return logFileError(*failure);
}

void LoggerService::setHidesReminderTitles(bool hides)
{
    if (hides == m_hidesReminderTitles)
        return;
    m_hidesReminderTitles = hides;
    if (hides)
        m_system->setRedaction(
            [](std::string_view message) { return redactReminderTitles(message); });
    else
        m_system->setRedaction(nullptr);
}

} // namespace tidemark

#pragma once

#include "core/Error.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/logging/Logger.hpp"
#include "platform/reactive/Result.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tidemark {

// The application's one logger, under its bundle identifier as subsystem, and the export
// of this process's own lines of that subsystem into the user's documents folder.
class LoggerService {
public:
    // How far back an export reaches.
    static constexpr TimeInterval exportedInterval = 24 * 60 * 60;

    explicit LoggerService(std::string category,
        std::shared_ptr<LogSystem> system = LogSystem::shared(),
        std::filesystem::path documentsDirectory = {},
        std::shared_ptr<const Clock> clock = Clock::system());

    const Logger& logger() const { return m_logger; }
    const std::string& subsystem() const { return m_subsystem; }
    const std::filesystem::path& documentsDirectory() const { return m_documentsDirectory; }
    // The moment of its clock: the time an export's file names carry.
    Date now() const { return m_clock->now(); }

    // This process's entries of the subsystem from the last day, each as
    // "[<date>] [<category>] <message>", oldest first.
    rx::Result<std::vector<std::string>, Error> logEntries() const;
    // The entries joined with line feeds, none after the last.
    rx::Result<std::string, Error> logText() const;
    // Writes the text as UTF-8 to a new file of that name in the documents folder and gives
    // its path. A file of that name is never replaced, whoever wrote it: the text then goes
    // to "<name> (2)<extension>", "(3)", … The name must be one plain file name.
    rx::Result<std::filesystem::path, Error> exportLogs(
        const std::string& text, const std::string& fileName) const;

    // While on, reminder titles are replaced in every line written and exported, also in
    // lines written before it was turned on.
    void setHidesReminderTitles(bool hides);
    bool hidesReminderTitles() const { return m_hidesReminderTitles; }

    // Whether lines go to the log file, as the person chose (`LogSystem::setWritesFile`: the
    // first choice also writes or drops what was logged before it). None when the choice is
    // the one in force; else its outcome: none, or why the file can't be written, its folder
    // named in the message.
    std::optional<std::optional<Error>> chooseLogFile(bool writes);
    // Why the log the person chose can't be written, in the same words: it could not be
    // opened, or a line could not be written to it since. None while it is written or not
    // wanted. `retry` tries it again first (it is also tried with a line logged a while after
    // the last try).
    std::optional<Error> logFileFailure(bool retry) const;
    // Whether the person's choice has the log written (as last given to `chooseLogFile`).
    bool wantsLogFile() const { return m_writesLogFile.value_or(false); }
    // Whether the log file wanted can't be written now; safe on any thread.
    bool logFileFails() const { return m_system->fileFailure().has_value(); }

private:
    std::shared_ptr<LogSystem> m_system;
    std::string m_subsystem;
    Logger m_logger;
    std::filesystem::path m_documentsDirectory;
    std::shared_ptr<const Clock> m_clock;
    bool m_hidesReminderTitles = false;
    std::optional<bool> m_writesLogFile;
};

// The name of a bug report's file: the program's name, what it holds (`what`: "log" or
// "settings", as the "Support" table words it) and the local time `time`, as
// "Tidemark log 2025-03-14 09.26.53.txt".
std::string bugReportFileName(const std::string& what, Date time);

// The export line of one entry: "[" date "] [" category "] " message; the date in the
// user's locale, numeric date and short time.
std::string exportLine(const LogEntry& entry);

} // namespace tidemark

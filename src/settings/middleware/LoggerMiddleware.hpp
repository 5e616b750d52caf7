#pragma once

#include "platform/reactive/Executor.hpp"
#include "platform/workspace/Workspace.hpp"
#include "settings/LoggerService.hpp"
#include "settings/middleware/UserSettingsMiddleware.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tidemark {

struct LoggerMiddlewareEnvironment {
    std::shared_ptr<LoggerService> logger;
    std::shared_ptr<UserSettingsServicable> settings;
    std::shared_ptr<Workspace> workspace = std::make_shared<Workspace>();
    // The user's calendar as the settings file names it.
    std::function<std::string()> calendarDescription;
    // Also told when the feedback message could not be opened, beside the log and the
    // logger state; none: nobody else.
    std::function<void(const Error&)> reportFeedbackFailure;
    // Where the bug report gathers its files.
    rx::Scheduler* queue = &rx::backgroundQueue();
};

// Logs every action while logging is on, and has the log file written only then: from the
// settings read on, the file follows the choice (what was logged before is written or
// dropped then), and a file that can't be opened or written (a full disk) is answered as
// `LoggerAction::LogFile`, as is its coming back: it is tried again as Settings is shown or
// its Other pane picked, as a bug report is made, and with a line logged a while after the
// last try.
// Hides reminder titles in the log while asked to,
// prepares a bug report (log and settings files) and opens it as an e-mail, and opens the
// feedback e-mail; each request is answered once the mail program has the message or the
// opener failed, and a request of either kind made while one of its kind awaits that answer
// opens nothing. An opener's end is followed to its end: one that fails after the message
// counted as opened answers with that failure then. A failed report takes its files away from
// the documents folder where no mail program had them, else its failure says where they are. A
// failure of either message is logged as an error, always; an opened message, with the way it went,
// while logging is on. A late answer of a request made again since is only logged.
AppMiddleware loggerMiddleware(LoggerMiddlewareEnvironment environment);

// Writes the bug report's files into the documents folder and gives them in order: the
// log lines (only while logging is on), then the stored settings; each a new file named by
// `bugReportFileName` at the logger's time, next to whatever is there.
std::vector<std::filesystem::path> makeBugReportAttachments(const AppState& state,
    const LoggerService& logger, UserSettingsServicable& settings,
    const std::string& calendarDescription);

// What a bug report's message says before its body: that the log is missing, and why, where
// logging is on and the log can't be written; else nothing.
std::string bugReportNote(const LoggerState& logger);

// "  " and the description, padded with blanks to at least 10 characters.
std::string actionLogLine(const std::string& description);

} // namespace tidemark

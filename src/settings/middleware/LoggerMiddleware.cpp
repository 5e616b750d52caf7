#include "settings/middleware/LoggerMiddleware.hpp"

#include "core/AsyncPublisher.hpp"
#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/foundation/XdgPlaces.hpp"
#include "settings/Description.hpp"
#include "settings/SettingsSlice.hpp"
#include "settings/SupportEmail.hpp"
#include "settings/middleware/AppDescription.hpp"

#include <cstdint>

namespace tidemark {

namespace {

std::string currentCalendarDescription()
{
    auto calendar = Calendar::autoupdatingCurrent();
    return "Calendar(identifier: gregorian, timeZone: " + calendar.timeZone()
        + ", autoupdating: true)";
}

// The publisher `next` makes of the one value `first` delivers, once it has: its values and
// its end are passed on; a failure of `first` ends the stream with that failure, and a
// `first` that ends without a value ends it too.
template <class T, class U, class E, class F>
rx::Publisher<U, E> andThen(const rx::Publisher<T, E>& first, F next)
{
    return rx::Publisher<U, E>([first, next](rx::Subscriber<U, E> subscriber) {
        struct Chain {
            rx::Subscriber<U, E> downstream;
            rx::Cancellable first;
            rx::Cancellable second;
            bool started = false; // the second publisher was made
            bool ended = false;

            void end(const rx::Completion<E>& completion)
            {
                if (ended)
                    return;
                ended = true;
                auto complete = std::move(downstream.complete);
                downstream = {};
                complete(completion);
            }
        };
        auto chain = std::make_shared<Chain>();
        chain->downstream = std::move(subscriber);
        std::weak_ptr<Chain> weak = chain;
        auto token = first.subscribe({ [weak, next](const T& value) {
                                          auto self = weak.lock();
                                          if (!self || self->ended || self->started)
                                              return;
                                          self->started = true;
                                          self->second = next(value).subscribe(
                                              { [weak](const U& result) {
                                                   auto self = weak.lock();
                                                   if (self && !self->ended)
                                                       self->downstream.receive(result);
                                               },
                                                  [weak](const rx::Completion<E>& completion) {
                                                      if (auto self = weak.lock())
                                                          self->end(completion);
                                                  } });
                                      },
            [weak](const rx::Completion<E>& completion) {
                auto self = weak.lock();
                if (self && (completion.failure || !self->started))
                    self->end(completion);
            } });
        if (!chain->ended)
            chain->first = std::move(token);
        return rx::Cancellable([chain] {
            chain->ended = true;
            chain->downstream = {};
            chain->first.cancel();
            chain->second.cancel();
        });
    });
}

// How a message was opened, for the log: "Opened the <what> e-mail " and this.
std::string openedText(const MailOpened& opened)
{
    std::string text = opened.composition == MailComposition::withAttachments
        ? "with xdg-email"
        : "with xdg-open, as a mailto: address that carries no attachments";
    if (opened.openerStillRuns)
        text += "; it still runs (a mail program it started keeps it), and a failure at its end "
                "is still told";
    return text;
}

// The latest request of each kind, so that a late answer of one the user has since made
// again is logged but no longer shown: the pane shows the answer of the latest. And whether
// it still awaits its first answer: a request made again meanwhile (a second click before the
// button showed it busy) would open a second message, and is let go.
struct MailRequests {
    struct Kind {
        std::uint64_t latest = 0;
        bool awaited = false;
    };
    Kind feedback;
    Kind bugReport;
};

// Where the person looks for the log's state: Settings shown or its Other pane picked, and
// a bug report made. A log that failed is tried again then, besides with a line logged a while
// after the last try: nothing wakes the program for it.
bool looksForTheLog(const AppAction& action)
{
    if (const auto* presented = caseAt<AppAction::Settings, SettingsAction::IsPresented>(action))
        return presented->value;
    if (const auto* tab = caseAt<AppAction::Settings, SettingsAction::SelectedTab>(action))
        return tab->tab == SettingsTabs::other;
    const auto* report = caseAt<AppAction::Logger, LoggerAction::SubmitBugReport>(action);
    return report && report->action.asSubmit();
}

// A bug report's files, and whether the mail program has had them.
struct BugReportFiles {
    std::vector<std::filesystem::path> files;
    bool mailProgramHasThem = false;
};

// The error a failed report answers with, its files settled: taken away where no mail
// program had them, else kept and named.
Error settleBugReportFiles(
    const BugReportFiles& report, const Error& failure, const LoggerService& logger)
{
    if (report.files.empty())
        return failure;
    // Nobody has had them: they are taken away, and the next try makes them anew.
    if (!report.mailProgramHasThem) {
        for (const auto& file : report.files) {
            std::error_code error;
            if (!std::filesystem::remove(file, error) && error)
                logger.logger().error("Unable to remove the bug report's file " + file.string()
                    + ": " + error.message());
        }
        return failure;
    }
    // The mail program may still have them open: they stay, and the person learns where.
    const auto folder = report.files.front().parent_path();
    std::string names;
    for (const auto& file : report.files)
        names += (names.empty() ? "" : ", ") + ("“" + file.filename().string() + "”");
    return Error(failure.description,
        localized("Support", "bug_report_files_kept_phrase %@ %@ %@",
            failure.messageOr(failure.description), XdgPlaces().shown(folder), names));
}

} // namespace

std::string bugReportNote(const LoggerState& logger)
{
    if (!logger.isEnabled || !logger.logFileFailure)
        return {};
    return localized("Support", "bug_report_log_missing_failure_phrase %@",
        logger.logFileFailure->messageOr(logger.logFileFailure->description));
}

std::string actionLogLine(const std::string& description)
{
    std::string line = "  " + description;
    if (description.size() < 10)
        line.append(10 - description.size(), ' ');
    return line;
}

std::vector<std::filesystem::path> makeBugReportAttachments(const AppState& state,
    const LoggerService& logger, UserSettingsServicable& settings,
    const std::string& calendarDescription)
{
    std::vector<std::filesystem::path> attachments;
    // Both files carry the report's time: each report has files of its own, and none takes
    // the place of a file that is there.
    const Date time = logger.now();
    // The state holds reminder titles: it goes into the log only when the user turned
    // logging on. A log that can't be written is not attached empty or cut short: the message
    // says so. The state's line is the last test of that.
    if (state.logger.isEnabled && !state.logger.logFileFailure)
        logger.logger().log("State: " + describe(state));
    if (state.logger.isEnabled && !state.logger.logFileFailure && !logger.logFileFails()) {
        auto text = logger.logText();
        if (!text.isSuccess()) {
            logger.logger().fault("Unable to log.");
        } else if (auto exported = logger.exportLogs(text.value(), bugReportFileName("log", time));
                   exported.isSuccess()) {
            attachments.push_back(exported.value());
        } else {
            logger.logger().fault("Unable to log.");
        }
    }
    auto stored = settings.load();
    if (!stored.isSuccess()) {
        logger.logger().fault("Unable to log user settings.");
        return attachments;
    }
    auto text
        = "Settings: " + describeValue(stored.value()) + "\n\nCalendar: " + calendarDescription;
    if (auto exported = logger.exportLogs(text, bugReportFileName("settings", time));
        exported.isSuccess())
        attachments.push_back(exported.value());
    else
        logger.logger().fault("Unable to log user settings.");
    return attachments;
}

AppMiddleware loggerMiddleware(LoggerMiddlewareEnvironment environment)
{
    if (!environment.calendarDescription)
        environment.calendarDescription = &currentCalendarDescription;
    auto env = std::make_shared<const LoggerMiddlewareEnvironment>(std::move(environment));
    // Only touched on the main thread: in the dispatch and in the answers it delivers.
    auto requests = std::make_shared<MailRequests>();

    auto handle =
        [env, requests](const AppState& state, const AppAction& action,
            const std::optional<Error>& logFileFailure) -> std::optional<rx::Publisher<AppAction>> {
        auto logger = caseOf<AppAction::Logger>(action);
        if (!logger)
            return rx::Empty<AppAction>();
        if (auto feedback = caseOf<LoggerAction::SubmitFeedback>(logger->action)) {
            if (!feedback->action.asSubmit() || requests->feedback.awaited)
                return rx::Empty<AppAction>();
            // Answered once the mail program has the message or the opener has failed, also
            // after its patience ran out: until then the button shows it busy, and a button
            // that silently does nothing looks broken, so the pane says when it failed.
            const std::uint64_t request = ++requests->feedback.latest;
            requests->feedback.awaited = true;
            return rx::mapResult(composeFeedbackEmail(*env->workspace),
                [env, requests, request, logging = state.logger.isEnabled](
                    const rx::Result<MailOpened, Error>& sent) -> std::optional<AppAction> {
                    if (request == requests->feedback.latest)
                        requests->feedback.awaited = false;
                    if (sent.isSuccess()) {
                        if (logging)
                            env->logger->logger().notice(
                                "Opened the feedback e-mail " + openedText(sent.value()) + ".");
                    } else {
                        env->logger->logger().error(
                            "Unable to open the feedback e-mail: " + sent.error().description);
                        if (env->reportFeedbackFailure)
                            env->reportFeedbackFailure(sent.error());
                    }
                    if (request != requests->feedback.latest)
                        return std::nullopt;
                    return AppAction::Logger { LoggerAction::SubmitFeedback { sent.isSuccess()
                            ? FeedbackAction::success(EquatableVoid {})
                            : FeedbackAction::failure(sent.error()) } };
                })
                .filter([](const std::optional<AppAction>& action) { return action.has_value(); })
                .map([](const std::optional<AppAction>& action) { return *action; });
        }
        auto report = caseOf<LoggerAction::SubmitBugReport>(logger->action);
        if (!report || !report->action.asSubmit() || requests->bugReport.awaited)
            return rx::Empty<AppAction>();

        const std::uint64_t request = ++requests->bugReport.latest;
        requests->bugReport.awaited = true;
        // The log as it is now, tried again just before: the state learns of it only later.
        AppState copy = state;
        copy.logger.logFileFailure = logFileFailure;
        auto attachments = makeAsyncPublisher<std::vector<std::filesystem::path>>(
            [env, copy](std::stop_token) {
                return makeBugReportAttachments(
                    copy, *env->logger, *env->settings, env->calendarDescription());
            },
            *env->queue);
        // The message is opened on the main thread; the report is answered once the mail
        // program has it, and a message that could not be opened is the report's failure,
        // also when the opener fails after it counted as opened. The note is made once the
        // files are: the log may have failed as the state was written to it.
        auto files = std::make_shared<BugReportFiles>();
        auto sent = andThen<std::vector<std::filesystem::path>, MailOpened, Error>(
            attachments.receiveOnMain(),
            [env, files, logger = copy.logger](const std::vector<std::filesystem::path>& made) {
                files->files = made;
                LoggerState now = logger;
                if (env->logger->wantsLogFile())
                    now.logFileFailure = env->logger->logFileFailure(false);
                return composeSupportEmail(*env->workspace, made, bugReportNote(now));
            });
        return rx::mapResult(sent,
            [env, requests, request, files, logging = state.logger.isEnabled](
                const rx::Result<MailOpened, Error>& result) -> std::optional<AppAction> {
                if (request == requests->bugReport.latest)
                    requests->bugReport.awaited = false;
                auto answer = [&](BugReportAction step) -> std::optional<AppAction> {
                    if (request != requests->bugReport.latest)
                        return std::nullopt;
                    return AppAction::Logger { LoggerAction::SubmitBugReport { std::move(step) } };
                };
                if (!result.isSuccess()) {
                    env->logger->logger().error(
                        "Unable to open the bug report e-mail: " + result.error().description);
                    return answer(BugReportAction::failure(
                        settleBugReportFiles(*files, result.error(), *env->logger)));
                }
                files->mailProgramHasThem = true;
                if (logging)
                    env->logger->logger().notice(
                        "Opened the bug report e-mail " + openedText(result.value()) + ".");
                return answer(BugReportAction::success(EquatableVoid {}));
            })
            .filter([](const std::optional<AppAction>& action) { return action.has_value(); })
            .map([](const std::optional<AppAction>& action) { return *action; });
    };

    return [env, handle](const AppState& state,
               const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
        // Before the action is written, so the action that turns hiding on is hidden too.
        env->logger->setHidesReminderTitles(state.logger.hideReminderDescriptions);
        if (state.logger.isEnabled)
            env->logger->logger().log(actionLogLine(describe(action)));
        // The file follows the person's choice from the settings read on: what was logged
        // before it is held until then, and written or dropped as the settings say. A file
        // that failed then or since (the line above may have found a full disk) is told, and
        // tried again where the person looks for it; once it is written again that goes too.
        std::optional<AppAction> fileAnswer;
        std::optional<Error> logFileFailure = state.logger.logFileFailure;
        if (state.settings.submit.status == Status::completed) {
            if (auto outcome = env->logger->chooseLogFile(state.logger.isEnabled))
                logFileFailure = *outcome;
            else if (state.logger.isEnabled)
                logFileFailure = env->logger->logFileFailure(looksForTheLog(action));
            if (logFileFailure != state.logger.logFileFailure)
                fileAnswer = AppAction::Logger { LoggerAction::LogFile { logFileFailure } };
        }
        auto answer = handle(state, action, logFileFailure);
        if (!fileAnswer)
            return answer;
        return rx::merge(
            rx::Just<AppAction>(AppAction(*fileAnswer)), answer.value_or(rx::Empty<AppAction>()));
    };
}

} // namespace tidemark

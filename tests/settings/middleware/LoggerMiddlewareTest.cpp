#include "MiddlewareTestSupport.hpp"

#include "core/connectors/SettingsConnectors.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/XdgPlaces.hpp"
#include "platform/logging/LogStore.hpp"
#include "settings/SupportEmail.hpp"
#include "settings/middleware/LoggerMiddleware.hpp"

#include <chrono>
#include <thread>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace tidemark {
namespace {

using namespace test;

const AnyReminder secret { "R1", std::nullopt, std::nullopt, "Surprise party for Ann", std::nullopt,
    std::nullopt };

AppAction createSecret()
{
    return actions::itemsAction(
        RemindersItemsAction::create(RemindersItemsAction::CreateAction::submit({ secret })));
}
AppAction bugReport(BugReportAction step)
{
    return loggerAction(LoggerAction::SubmitBugReport { std::move(step) });
}
AppAction submitBugReport()
{
    return bugReport(BugReportAction::submit(EquatableVoid {}));
}
AppAction feedback(FeedbackAction step)
{
    return loggerAction(LoggerAction::SubmitFeedback { std::move(step) });
}
AppAction sendFeedback()
{
    return feedback(FeedbackAction::submit(EquatableVoid {}));
}
// The state as a request of `request` is sent: under way, without the error of the last one.
void sending(SubmittableState& request)
{
    request = { std::nullopt, Status::loading };
}
bool isFailedBugReport(const AppAction& action)
{
    const auto* logger = caseOf<AppAction::Logger>(action);
    const auto* report
        = logger ? std::get_if<LoggerAction::SubmitBugReport>(&asVariant(logger->action)) : nullptr;
    const auto* result = report ? report->action.asResult() : nullptr;
    return result && !result->result.isSuccess();
}
bool isFailedFeedback(const AppAction& action)
{
    const auto* logger = caseOf<AppAction::Logger>(action);
    const auto* sent
        = logger ? std::get_if<LoggerAction::SubmitFeedback>(&asVariant(logger->action)) : nullptr;
    const auto* result = sent ? sent->action.asResult() : nullptr;
    return result && !result->result.isSuccess();
}
void loading(AppState& s)
{
    s.logger.submit.status = Status::loading;
}

struct LoggerMiddlewareFixture : testing::Test {
    StoredSettings settings;
    std::shared_ptr<LogSystem> system = logSystemIn(settings.folder / "state");
    fs::path documents = settings.folder / "Documents";
    // The time the report's files are named by: now, to the second (the export reaches back
    // a day from it).
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(
        std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
    std::shared_ptr<LoggerService> logger
        = std::make_shared<LoggerService>("AppState", system, documents, clock);
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    std::vector<Error> feedbackFailures;
    std::optional<AppTestStore> store;

    void SetUp() override { makeStore(std::make_shared<Workspace>(launcher)); }
    void makeStore(std::shared_ptr<Workspace> workspace)
    {
        store.reset();
        LoggerMiddlewareEnvironment environment;
        environment.logger = logger;
        environment.settings = settings.service;
        environment.workspace = std::move(workspace);
        environment.calendarDescription = [] { return std::string("Calendar(Europe/Berlin)"); };
        environment.reportFeedbackFailure
            = [this](const Error& error) { feedbackFailures.push_back(error); };
        environment.queue = &mainQueue();
        store.emplace(AppState::initial(testStart(), testCalendar()),
            rootReducer(std::make_shared<ManualClock>(testStart())),
            std::vector<AppMiddleware> {
                loggerMiddleware(environment), userSettingsMiddleware(settings.service) });
    }
    void TearDown() override { store.reset(); }

    std::string logged() const { return logger->logText().value(); }
    bool hasLogged(const std::string& text) const
    {
        return logged().find(text) != std::string::npos;
    }
    // The levels of the lines that hold `text`, in order.
    std::vector<LogLevel> levelsOf(const std::string& text) const
    {
        std::vector<LogLevel> levels;
        const auto entries = system->store().entries(dateByAdding(clock->now(), -60));
        EXPECT_TRUE(entries.isSuccess());
        for (const auto& entry : entries.value())
            if (entry.message.find(text) != std::string::npos)
                levels.push_back(entry.level);
        return levels;
    }
    // The log system as the program configures it, its file in `folder` awaiting the choice,
    // and a store over it.
    LoggingConfiguration awaitChoice(const fs::path& folder,
        std::chrono::milliseconds retryInterval = LoggingConfiguration {}.fileRetryInterval)
    {
        LoggingConfiguration awaiting;
        awaiting.fileRetryInterval = retryInterval;
        awaiting.stateDirectory = folder;
        awaiting.writesToStandardError = false;
        awaiting.fileAwaitsChoice = true;
        EXPECT_TRUE(system->configure(awaiting).isSuccess());
        logger = std::make_shared<LoggerService>("AppState", system, documents, clock);
        makeStore(std::make_shared<Workspace>(launcher));
        return awaiting;
    }
    // The stored settings with logging on or off, as the launch read finds them.
    UserSettings storedLogging(bool enabled)
    {
        auto stored = settings.service->data();
        stored.logging.isEnabled = enabled;
        EXPECT_TRUE(settings.service->save(stored).isSuccess());
        return stored;
    }
    // The launch read with logging stored on, and the failure the log file answers it with
    // (none where it answers with none).
    std::optional<Error> readSettingsWithLoggingOnAwaitingTheLogsFailure()
    {
        const auto stored = storedLogging(true);
        store->send(
            readSettings(), [](AppState& s) { s.settings.submit.status = Status::loading; });
        store->receive(actions::settingsRead(SettingsReadAction::success(stored)), [](AppState& s) {
            s.settings.submit.status = Status::completed;
            s.reminders.automaticRemoval.isEnabled = true;
            s.logger.isEnabled = true;
        });
        std::optional<Error> failure;
        store->receiveMatching(
            "the log file's failure",
            [&](const AppAction& action) {
                const auto* logFile = caseAt<AppAction::Logger, LoggerAction::LogFile>(action);
                if (logFile)
                    failure = logFile->failure;
                return failure.has_value();
            },
            [&](AppState& s) { s.logger.logFileFailure = failure; });
        return failure;
    }
    // The name of the report's file that holds `what` ("log", "settings").
    std::string reportFile(const std::string& what) const
    {
        return bugReportFileName(what, clock->now());
    }
    // Runs the main queue until the middlewares' follow-ups have ended: a real mail opener
    // answers from a thread of its own, when its process has ended.
    bool settleFollowUps()
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < limit) {
            drainMainQueue();
            if (store->runningFollowUps() == 0)
                return true;
            std::this_thread::yield();
        }
        return false;
    }
    // The attachments of the last message the mail program was asked to open.
    std::vector<std::string> attachments() const
    {
        std::vector<std::string> files;
        const auto& arguments = launcher->starts.back().arguments;
        for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
            if (arguments[i] == "--attach")
                files.push_back(fs::path(arguments[i + 1]).filename().string());
        return files;
    }
};

TEST_F(LoggerMiddlewareFixture, logsActionsOnlyWhileLoggingIsOn)
{
    store->send(AppAction::Countdown { CountdownAction::IsEnabled { false } },
        [](AppState& s) { s.countdown.isEnabled = false; });
    store->send(loggerAction(LoggerAction::IsEnabled { true }),
        [](AppState& s) { s.logger.isEnabled = true; });
    store->send(AppAction::Countdown { CountdownAction::ReadDueDate {} });
    store->send(loggerAction(LoggerAction::IsEnabled { false }),
        [](AppState& s) { s.logger.isEnabled = false; });
    store->send(AppAction::Countdown { CountdownAction::IsEnabled { true } },
        [](AppState& s) { s.countdown.isEnabled = true; });
    auto lines = test::lines(logged());
    ASSERT_EQ(lines.size(), 2u) << logged();
    EXPECT_TRUE(lines[0].ends_with("] [AppState]   logger(isEnabled(true))")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with("] [AppState]   countdown(readDueDate)")) << lines[1];
    EXPECT_EQ(actionLogLine("quit"), "  quit      ") << "padded to ten";
}

// "Enable logging" off means nothing reaches the log file: not what the program logs of its
// own (a save), and not what was logged before the settings said so, which waits for them.
TEST_F(LoggerMiddlewareFixture, theFileGetsLinesOnlyWhileLoggingIsOnAlsoThoseBeforeTheSettings)
{
    for (const bool enabled : { false, true }) {
        SCOPED_TRACE(enabled);
        const auto awaiting = awaitChoice(settings.folder / (enabled ? "on" : "off"));
        const auto stored = storedLogging(enabled);
        const Logger reminders(AppInfo::bundleIdentifier(), "PersistentReminders", system);
        const auto file = awaiting.stateDirectory / awaiting.fileName;

        reminders.notice("Saved the reminder store: inserted R1");
        store->send(
            readSettings(), [](AppState& s) { s.settings.submit.status = Status::loading; });
        EXPECT_FALSE(fs::exists(file)) << "nothing is written before the settings say so";
        store->receive(
            actions::settingsRead(SettingsReadAction::success(stored)), [enabled](AppState& s) {
                s.settings.submit.status = Status::completed;
                s.reminders.automaticRemoval.isEnabled = true;
                s.logger.isEnabled = enabled;
            });
        reminders.notice("Saved the reminder store: updated R1");
        if (!enabled) {
            EXPECT_FALSE(fs::exists(file)) << readFile(file);
            continue;
        }
        auto text = readFile(file);
        EXPECT_NE(text.find("inserted R1"), std::string::npos) << text;
        EXPECT_NE(text.find("updated R1"), std::string::npos) << text;

        // Turned off: nothing more reaches the file.
        store->send(loggerAction(LoggerAction::IsEnabled { false }),
            [](AppState& s) { s.logger.isEnabled = false; });
        reminders.notice("Saved the reminder store: deleted R1");
        text = readFile(file);
        EXPECT_EQ(text.find("deleted R1"), std::string::npos) << text;
    }
}

// A log that can't be written is state, for Settings › Other to tell: with its place, until
// logging is turned off.
TEST_F(LoggerMiddlewareFixture, aLogFileThatCantBeOpenedIsAnsweredWithItsPlace)
{
    const auto blocker = settings.folder / "state-file";
    writeFile(blocker, "a file where the folder must be");
    const auto awaiting = awaitChoice(blocker / "tidemark");

    const std::optional<Error> failure = readSettingsWithLoggingOnAwaitingTheLogsFailure();
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->message.starts_with("The log can't be written, so nothing is logged. "
                                             "A file stands where the folder “"))
        << failure->message;
    EXPECT_NE(failure->message.find(XdgPlaces().shown(awaiting.stateDirectory)), std::string::npos)
        << failure->message;
    EXPECT_NE(failure->description.find(awaiting.stateDirectory.string()), std::string::npos);

    store->send(loggerAction(LoggerAction::IsEnabled { false }),
        [](AppState& s) { s.logger.isEnabled = false; });
    store->receive(loggerAction(LoggerAction::LogFile {}),
        [](AppState& s) { s.logger.logFileFailure.reset(); });
}

// A log that opens but can't be written (a full disk, here a device that refuses every write
// for want of room, as /dev/full does) is told as its lines are refused, naming the real
// cause; a bug report then attaches no log and says why. It is tried again where the person
// looks (Settings shown), not with every action, and once it is written the message goes.
TEST_F(LoggerMiddlewareFixture, aLogTheDiskRefusesIsToldUntilItIsWrittenAgain)
{
    const auto folder = settings.folder / "state" / "tidemark";
    const auto file = folder / "Tidemark.log";
    fs::create_directories(folder);
    if (::mknod(file.c_str(), S_IFCHR | 0600, ::makedev(1, 7)) != 0)
        GTEST_SKIP() << "a full disk is made here as a device like /dev/full where the log is, "
                        "which only root may make: "
                     << std::strerror(errno);
    awaitChoice(folder, std::chrono::hours(1));
    const std::optional<Error> failure = readSettingsWithLoggingOnAwaitingTheLogsFailure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message,
        "The log can't be written, so nothing is logged. The disk that holds “"
            + XdgPlaces().shown(file) + "” is full. Make room on it.");
    EXPECT_EQ(
        Connectors::LoggingConnector {}.mapState(store->state()).logFileFailure, failure->message);

    launcher->installed = { "xdg-email" };
    store->send(submitBugReport(), loading);
    store->receive(bugReport(BugReportAction::success(EquatableVoid {})),
        [](AppState& s) { s.logger.submit.status = Status::completed; });
    EXPECT_EQ(attachments(), std::vector<std::string> { reportFile("settings") }) << "no empty log";
    const auto& arguments = launcher->starts.back().arguments;
    EXPECT_TRUE(std::any_of(arguments.begin(), arguments.end(), [&](const std::string& argument) {
        return argument.find("No log is attached. " + failure->message) != std::string::npos;
    })) << "the message says why";

    // Room is made. Actions alone don't try the file again before a while has passed.
    ASSERT_TRUE(fs::remove(file));
    store->send(AppAction::Countdown { CountdownAction::ReadDueDate {} });
    EXPECT_FALSE(fs::exists(file));
    store->send(AppAction::Settings { SettingsAction::IsPresented { true } },
        [](AppState& s) { s.settings.isPresented = true; });
    store->receive(loggerAction(LoggerAction::LogFile {}),
        [](AppState& s) { s.logger.logFileFailure.reset(); });
    EXPECT_EQ(
        Connectors::LoggingConnector {}.mapState(store->state()).logFileFailure, std::nullopt);
    const auto text = readFile(file);
    EXPECT_NE(text.find("The log is written again"), std::string::npos) << text;
    store->send(AppAction::Countdown { CountdownAction::ReadDueDate {} });
    EXPECT_NE(readFile(file).find("countdown(readDueDate)"), std::string::npos);
}

// A link where the log must be (two that point at each other) is named as what is in the
// way, not its folder, which can be written.
TEST_F(LoggerMiddlewareFixture, aLoopOfLinksWhereTheLogMustBeIsNamedAsTheCause)
{
    const auto folder = settings.folder / "state" / "tidemark";
    const auto file = folder / "Tidemark.log";
    fs::create_directories(folder);
    fs::create_symlink("Tidemark.log.1", file);
    fs::create_symlink("Tidemark.log", folder / "Tidemark.log.1");
    awaitChoice(folder);
    const std::optional<Error> failure = readSettingsWithLoggingOnAwaitingTheLogsFailure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message,
        "The log can't be written, so nothing is logged. “" + XdgPlaces().shown(file)
            + "” is a symbolic link that isn't followed: a loop of links, or a link where a "
              "plain file must be. Remove the link.");

    // Removed: the Other pane picked tries it again, and the message goes.
    fs::remove(file);
    store->send(AppAction::Settings { SettingsAction::SelectedTab { SettingsTabs::other } },
        [](AppState& s) { s.settings.selectedTab = SettingsTabs::other; });
    store->receive(loggerAction(LoggerAction::LogFile {}),
        [](AppState& s) { s.logger.logFileFailure.reset(); });
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
}

TEST_F(LoggerMiddlewareFixture, hidingReplacesReminderTitlesInTheLogAndTheExport)
{
    const auto hiding = [](bool value) {
        return [value](AppState& s) { s.logger.hideReminderDescriptions = value; };
    };
    store->send(loggerAction(LoggerAction::IsEnabled { true }),
        [](AppState& s) { s.logger.isEnabled = true; });
    store->send(createSecret(), [](AppState& s) {
        s.remindersStore.items.status = Status::loading;
        s.remindersStore.items.submittedValues.create = std::set { secret };
    });
    EXPECT_NE(logged().find("Surprise party"), std::string::npos)
        << "shown in full while not hidden";

    store->send(loggerAction(LoggerAction::HideReminderDescriptions { true }), hiding(true));
    store->send(createSecret()); // the same request again
    EXPECT_EQ(logged().find("Surprise party"), std::string::npos) << logged();
    EXPECT_NE(logged().find("title: <hidden>"), std::string::npos);

    launcher->installed = { "xdg-email" };
    store->send(submitBugReport(), loading);
    store->receive(bugReport(BugReportAction::success(EquatableVoid {})),
        [](AppState& s) { s.logger.submit.status = Status::completed; });
    ASSERT_EQ(
        attachments(), (std::vector<std::string> { reportFile("log"), reportFile("settings") }));
    auto exported = readFile(documents / reportFile("log"));
    EXPECT_NE(exported.find("State: AppState("), std::string::npos);
    EXPECT_EQ(exported.find("Surprise party"), std::string::npos) << exported;
    EXPECT_EQ(settings.stored()["logging"]["isRedacted"], true);

    store->send(loggerAction(LoggerAction::HideReminderDescriptions { false }), hiding(false));
    EXPECT_NE(logged().find("Surprise party"), std::string::npos) << "hiding ends with the setting";
}

TEST_F(LoggerMiddlewareFixture, aBugReportWithLoggingOffAttachesTheSettingsOnlyAndLogsNoState)
{
    launcher->installed = { "xdg-email" };
    store->send(createSecret(), [](AppState& s) {
        s.remindersStore.items.status = Status::loading;
        s.remindersStore.items.submittedValues.create = std::set { secret };
    });
    store->send(submitBugReport(), loading);
    store->receive(bugReport(BugReportAction::success(EquatableVoid {})),
        [](AppState& s) { s.logger.submit.status = Status::completed; });
    EXPECT_EQ(attachments(), std::vector<std::string> { reportFile("settings") });
    EXPECT_EQ(logged(), "") << "nothing of the state is written while logging is off";
    auto text = readFile(documents / reportFile("settings"));
    EXPECT_TRUE(text.starts_with("Settings: UserSettings(")) << text;
    EXPECT_TRUE(text.ends_with("\n\nCalendar: Calendar(Europe/Berlin)")) << text;
}

TEST_F(LoggerMiddlewareFixture, aMessageThatCouldNotBeOpenedIsReportedNotSent)
{
    store->send(submitBugReport(), loading);
    store->receiveMatching(
        "the bug report's failure", isFailedBugReport, [](AppState& s, const AppState& actual) {
            s.logger.submit = { actual.logger.submit.error, Status::completed };
        });
    const auto& submit = store->state().logger.submit;
    ASSERT_TRUE(submit.error);
    EXPECT_NE(submit.error->description.find("No mail program"), std::string::npos)
        << submit.error->description;
    EXPECT_FALSE(fs::exists(documents / reportFile("settings")))
        << "no mail program had the report's file: it is taken away";

    // The failed feedback message is told to the pane through the state as well.
    store->send(sendFeedback(), [](AppState& s) { sending(s.logger.feedback); });
    ASSERT_EQ(feedbackFailures.size(), 1u);
    store->receive(feedback(FeedbackAction::failure(feedbackFailures[0])), [&](AppState& s) {
        s.logger.feedback = { feedbackFailures[0], Status::completed };
    });

    launcher->installed = { "xdg-email" };
    store->send(sendFeedback(), [](AppState& s) { sending(s.logger.feedback); });
    store->receive(feedback(FeedbackAction::success(EquatableVoid {})),
        [](AppState& s) { s.logger.feedback.status = Status::completed; });
    EXPECT_EQ(store->runningFollowUps(), 0u);
    EXPECT_EQ(feedbackFailures.size(), 1u);
    ASSERT_EQ(launcher->starts.size(), 1u);
    EXPECT_EQ(launcher->starts.back().arguments.back(),
        AppInfo::feedbackEmail().empty() ? "\n\n" + Email::systemInfo() : AppInfo::feedbackEmail())
        << "the body last when the program has no feedback mailbox";

    // A new report starts without the earlier one's error, so its success shows no failure.
    store->send(submitBugReport(), [](AppState& s) {
        s.logger.submit.error.reset();
        s.logger.submit.status = Status::loading;
    });
    store->receive(bugReport(BugReportAction::success(EquatableVoid {})),
        [](AppState& s) { s.logger.submit.status = Status::completed; });
    EXPECT_FALSE(store->state().logger.submit.error);
}

// Each request is answered by what the mail opener says, and logged as it went: a failure as
// a failure, never as a message sent.
TEST_F(LoggerMiddlewareFixture, theMailOpenersAnswerIsEachRequestsAnswer)
{
    struct Case {
        const char* name;
        std::optional<ProcessEnd> end; // none: still running, until the patience runs out
        bool opened;
    };
    const Case cases[] = {
        { "opened", ProcessEnd { 0, std::nullopt }, true },
        { "no mail program set up", ProcessEnd { 3, std::nullopt }, false },
        { "ended by a signal", ProcessEnd { std::nullopt, 9 }, false },
        { "still running after the patience", std::nullopt, true },
    };
    launcher->installed = { "xdg-email", "xdg-open" };
    store->send(loggerAction(LoggerAction::IsEnabled { true }),
        [](AppState& s) { s.logger.isEnabled = true; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        launcher->ends.clear();
        launcher->keepsRunning.clear();
        if (c.end)
            launcher->ends = { { "xdg-email", *c.end } };
        else
            launcher->keepsRunning = { "xdg-email" };
        // The opener's words for the log, what to do about it for the pane.
        const Error failure = c.end
            ? mailError({ mailOpenerFailure("xdg-email", *c.end), mailOpenerFailureKind(*c.end) })
            : Error();
        const auto patience = [&] {
            if (c.end)
                return;
            drainMainQueue();
            EXPECT_EQ(timers().running(), 1u) << "no answer while the opener runs its patience";
            timers().fire();
        };

        // Feedback: a failure goes to the pane and the reporter; an opened message ends the
        // request as well.
        feedbackFailures.clear();
        store->send(sendFeedback(), [](AppState& s) { sending(s.logger.feedback); });
        ASSERT_EQ(launcher->starts.size() > 0, true);
        const auto& message = launcher->starts.back().arguments;
        ASSERT_GE(message.size(), 3u);
        EXPECT_EQ(message[1], "--subject");
        EXPECT_EQ(message[2], Email::feedbackSubject());
        patience();
        if (c.opened) {
            store->receive(feedback(FeedbackAction::success(EquatableVoid {})),
                [](AppState& s) { s.logger.feedback.status = Status::completed; });
            EXPECT_TRUE(feedbackFailures.empty());
            EXPECT_TRUE(hasLogged(c.end ? "Opened the feedback e-mail with xdg-email."
                                        : "Opened the feedback e-mail with xdg-email; it still "
                                          "runs"))
                << logged();
        } else {
            store->receive(feedback(FeedbackAction::failure(failure)), [&](AppState& s) {
                s.logger.feedback = { failure, Status::completed };
            });
            EXPECT_EQ(feedbackFailures, std::vector<Error> { failure });
        }

        // The bug report: its status ends in the opener's answer, not before.
        store->send(submitBugReport(), [](AppState& s) {
            s.logger.submit.error.reset();
            s.logger.submit.status = Status::loading;
        });
        patience();
        if (c.opened) {
            store->receive(bugReport(BugReportAction::success(EquatableVoid {})),
                [](AppState& s) { s.logger.submit.status = Status::completed; });
            EXPECT_TRUE(hasLogged(c.end ? "Opened the bug report e-mail with xdg-email."
                                        : "Opened the bug report e-mail with xdg-email; it "
                                          "still runs"))
                << logged();
        } else {
            store->receive(bugReport(BugReportAction::failure(failure)), [&](AppState& s) {
                s.logger.submit = { failure, Status::completed };
            });
            EXPECT_TRUE(hasLogged("Unable to open the bug report e-mail: " + failure.description))
                << logged();
        }
        const auto& report = launcher->starts.back().arguments;
        ASSERT_GE(report.size(), 3u);
        EXPECT_EQ(report[2], Email::bugReportSubject());
        if (!c.end) {
            // Both still run: their end is awaited, and a good one adds nothing.
            EXPECT_EQ(store->runningFollowUps(), 2u);
            launcher->endRunning("xdg-email", { 0, std::nullopt });
            drainMainQueue();
        }
        EXPECT_EQ(store->runningFollowUps(), 0u);
        EXPECT_EQ(timers().running(), 0u);
    }
}

// An opener that fails after its patience ran out (the desktop's error dialog closed late)
// fails the request then: what the pane shows is replaced by the failure, and the failure is
// logged, as an error for both requests. A late answer of a request made again since is
// logged, but the pane keeps showing the latest request's.
TEST_F(LoggerMiddlewareFixture, aFailureAfterThePatienceStillReplacesWhatIsShownAndIsLogged)
{
    launcher->installed = { "xdg-email" };
    launcher->keepsRunning = { "xdg-email" };
    // The opener's words for the log, what to do about it for the pane.
    const ProcessEnd ended { 4, std::nullopt };
    const Error failure
        = mailError({ mailOpenerFailure("xdg-email", ended), mailOpenerFailureKind(ended) });

    store->send(sendFeedback(), [](AppState& s) { sending(s.logger.feedback); });
    store->send(submitBugReport(), loading);
    drainMainQueue();
    timers().fire(); // both still run after their patience: counted as opened
    store->receive(feedback(FeedbackAction::success(EquatableVoid {})),
        [](AppState& s) { s.logger.feedback.status = Status::completed; });
    store->receive(bugReport(BugReportAction::success(EquatableVoid {})),
        [](AppState& s) { s.logger.submit.status = Status::completed; });
    EXPECT_FALSE(Connectors::LoggingConnector {}.mapState(store->state()).bugReportFailure);
    EXPECT_EQ(store->runningFollowUps(), 2u) << "both openers' ends are awaited";

    launcher->endRunning("xdg-email", ended);
    store->receive(feedback(FeedbackAction::failure(failure)),
        [&](AppState& s) { s.logger.feedback.error = failure; });
    // The mail program may have the report's files open: they stay, and the failure says where.
    const Error reportFailure(failure.description,
        failure.message + " The report's files stay in “" + XdgPlaces().shown(documents) + "”: “"
            + reportFile("settings") + "”.");
    store->receive(bugReport(BugReportAction::failure(reportFailure)),
        [&](AppState& s) { s.logger.submit.error = reportFailure; });
    EXPECT_TRUE(fs::exists(documents / reportFile("settings")));
    const auto pane = Connectors::LoggingConnector {}.mapState(store->state());
    EXPECT_EQ(pane.feedbackFailure, failure.message);
    EXPECT_EQ(pane.bugReportFailure, reportFailure.message);
    EXPECT_EQ(failure.message,
        "The mail program couldn't open the message. Try again, or choose another default mail "
        "application in your desktop's settings.");
    EXPECT_EQ(feedbackFailures, std::vector<Error> { failure });
    EXPECT_EQ(levelsOf("Unable to open the feedback e-mail: " + failure.description),
        std::vector<LogLevel> { LogLevel::error });
    EXPECT_EQ(levelsOf("Unable to open the bug report e-mail: " + failure.description),
        std::vector<LogLevel> { LogLevel::error });

    // Asked again while the first still runs: the first's late failure is only logged.
    store->send(sendFeedback(), [](AppState& s) { sending(s.logger.feedback); });
    drainMainQueue();
    timers().fire();
    store->receive(feedback(FeedbackAction::success(EquatableVoid {})),
        [](AppState& s) { s.logger.feedback.status = Status::completed; });
    launcher->keepsRunning.clear(); // the second one opens the message at once
    store->send(sendFeedback(), [](AppState& s) { sending(s.logger.feedback); });
    store->receive(feedback(FeedbackAction::success(EquatableVoid {})),
        [](AppState& s) { s.logger.feedback.status = Status::completed; });
    launcher->endRunning("xdg-email", ended);
    drainMainQueue();
    EXPECT_EQ(store->runningFollowUps(), 0u);
    EXPECT_FALSE(store->state().logger.feedback.error) << "the latest request opened its message";
    EXPECT_EQ(levelsOf("Unable to open the feedback e-mail: " + failure.description).size(), 2u);
}

// A message asked for again while the first is still awaited (a second click before the
// button showed it busy, or a slow mail program) opens no second one; once the first is
// answered, the next request opens its own. For feedback and the bug report alike.
TEST_F(LoggerMiddlewareFixture, aRequestMadeAgainWhileItsMessageIsAwaitedOpensNothing)
{
    launcher->installed = { "xdg-email" };
    launcher->keepsRunning = { "xdg-email" };
    struct Case {
        const char* name;
        AppAction request;
        AppAction opened;
        SubmittableState LoggerState::*state;
    };
    const Case cases[] = {
        { "feedback", sendFeedback(), feedback(FeedbackAction::success(EquatableVoid {})),
            &LoggerState::feedback },
        { "bug report", submitBugReport(), bugReport(BugReportAction::success(EquatableVoid {})),
            &LoggerState::submit },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto under = [&c](AppState& s) { sending(s.logger.*c.state); };
        const auto answered = [&c](AppState& s) { (s.logger.*c.state).status = Status::completed; };
        const std::size_t before = launcher->starts.size();
        store->send(c.request, under);
        drainMainQueue();
        ASSERT_EQ(launcher->starts.size(), before + 1);

        store->send(c.request); // still under way: the state as it was
        drainMainQueue();
        EXPECT_EQ(launcher->starts.size(), before + 1) << "no second message";
        EXPECT_EQ(store->runningFollowUps(), 1u);

        // The opener still runs after its patience: the message counts as opened.
        timers().fire();
        store->receive(c.opened, answered);
        store->send(c.request, under);
        drainMainQueue();
        EXPECT_EQ(launcher->starts.size(), before + 2) << "a new request once answered";
        timers().fire();
        store->receive(c.opened, answered);
        launcher->endRunning("xdg-email", { 0, std::nullopt });
        drainMainQueue();
        EXPECT_EQ(store->runningFollowUps(), 0u);
    }
}

// A bug report writes files of its own beside those of the same names a person keeps in
// Documents, which stay as they were; a second report in the same second does the same
// beside the first's.
TEST_F(LoggerMiddlewareFixture, aBugReportOverwritesNoFile)
{
    launcher->installed = { "xdg-email" };
    store->send(loggerAction(LoggerAction::IsEnabled { true }),
        [](AppState& s) { s.logger.isEnabled = true; });
    writeFile(documents / "settings", "my own settings");
    writeFile(documents / "logs", "my own logs");
    for (const auto& suffix : { std::string(), std::string(" (2)") }) {
        SCOPED_TRACE(suffix);
        store->send(submitBugReport(), loading);
        store->receive(bugReport(BugReportAction::success(EquatableVoid {})),
            [](AppState& s) { s.logger.submit.status = Status::completed; });
        auto numbered = [&](std::string name) { return name.insert(name.size() - 4, suffix); };
        ASSERT_EQ(attachments(),
            (std::vector<std::string> {
                numbered(reportFile("log")), numbered(reportFile("settings")) }));
        EXPECT_NE(readFile(documents / numbered(reportFile("log"))).find("State: AppState("),
            std::string::npos);
        EXPECT_TRUE(
            readFile(documents / numbered(reportFile("settings"))).starts_with("Settings: "));
    }
    EXPECT_EQ(readFile(documents / "settings"), "my own settings");
    EXPECT_EQ(readFile(documents / "logs"), "my own logs");
    EXPECT_TRUE(
        readFile(documents / reportFile("log")).find("State: AppState(") != std::string::npos)
        << "the first report's file is left as it was written";
}

// The same roads with real programs in place of xdg-utils: an xdg-email that exits with
// status 3 (no mail program set up) and none at all. The failure reaches the state, and the
// pane's state says it under each button.
TEST_F(LoggerMiddlewareFixture, aRealOpenerThatFailsOrIsMissingFailsBothRequests)
{
    TemporaryFolder bin;
    makeStore(std::make_shared<Workspace>(
        std::make_shared<SystemProcessLauncher>(std::vector<fs::path> { bin.path() })));
    struct Case {
        const char* name;
        const char* xdgEmail; // the script, or none
        std::string saying;
    };
    const Case cases[] = {
        { "exits with status 3", "echo 'xdg-email: no method available' >&2\nexit 3",
            "No mail program is set up" },
        { "missing", nullptr, "Install xdg-utils" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(bin / "xdg-email");
        if (c.xdgEmail) {
            writeFile(bin / "xdg-email", std::string("#!/bin/sh\n") + c.xdgEmail + "\n");
            fs::permissions(bin / "xdg-email", fs::perms::owner_all);
        }
        feedbackFailures.clear();
        store->send(sendFeedback(), [](AppState& s) { sending(s.logger.feedback); });
        ASSERT_TRUE(settleFollowUps());
        store->receiveMatching(
            "the feedback's failure", isFailedFeedback, [](AppState& s, const AppState& actual) {
                s.logger.feedback = { actual.logger.feedback.error, Status::completed };
            });
        const auto& error = store->state().logger.feedback.error;
        ASSERT_TRUE(error);
        EXPECT_NE(error->description.find(c.saying), std::string::npos) << error->description;
        EXPECT_EQ(feedbackFailures.size(), 1u) << "reported as a failure";

        store->send(submitBugReport(), [](AppState& s) {
            s.logger.submit.error.reset();
            s.logger.submit.status = Status::loading;
        });
        ASSERT_TRUE(settleFollowUps());
        store->receiveMatching(
            "the bug report's failure", isFailedBugReport, [](AppState& s, const AppState& actual) {
                s.logger.submit = { actual.logger.submit.error, Status::completed };
            });

        const auto pane = Connectors::LoggingConnector {}.mapState(store->state());
        ASSERT_TRUE(pane.feedbackFailure && pane.bugReportFailure);
        EXPECT_NE(pane.feedbackFailure->find(c.saying), std::string::npos) << *pane.feedbackFailure;
        EXPECT_NE(pane.bugReportFailure->find(c.saying), std::string::npos)
            << *pane.bugReportFailure;
        EXPECT_TRUE(hasLogged("Unable to open the bug report e-mail: ")) << logged();
        EXPECT_FALSE(hasLogged("Opened the")) << logged();
        std::error_code ignored;
        EXPECT_EQ(
            std::distance(fs::directory_iterator(documents, ignored), fs::directory_iterator()), 0)
            << "each failed report takes its files away";
    }
}

} // namespace
} // namespace tidemark

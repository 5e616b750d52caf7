/*
 * Tests a logging service that gathers this process's recent log lines for this program's
 * subsystem and hides reminder titles on request. It also covers exporting text into a documents
 * folder under a fresh name readable by the owner alone, and composing support and feedback mail
 * through a recording launcher. Each fixture test gets a temporary folder that holds both the log
 * system's state and the documents folder, so every write stays inside it. The mail helpers
 * subscribe and then drain the main queue before reading an outcome. The permission tests run
 * their checks as an ordinary user, so mode bits are enforced there.
 */
#include "SettingsTestSupport.hpp"

#include "platform/foundation/AppInfo.hpp"
#include "platform/logging/LogEntry.hpp"
#include "settings/Description.hpp"
#include "settings/LoggerService.hpp"
#include "settings/SupportEmail.hpp"
#include "support/OrdinaryUser.hpp"
#include "support/TestMainQueue.hpp"

#include <ctime>

#include <sys/stat.h>
#include <unistd.h>

namespace tidemark {
namespace {

using test::TemporaryFolder;

// Members initialise in declaration order: the folder must exist before the log system is placed
// in its state subfolder, and the system before the service that shares it.
struct LoggerFixture : testing::Test {
    TemporaryFolder folder;
    std::shared_ptr<LogSystem> system = test::logSystemIn(folder / "state");
    LoggerService service { "AppState", system, folder / "Documents" };
};

// Seven lines are written, and only three come back. Those are the lines whose process is this one
// and whose subsystem is this program's, whatever their category. The other subsystem's line, the
// other process's line, the earlier process's line and the unparseable line are all left out.
TEST_F(LoggerFixture, exportsThisProcessesLinesOfItsSubsystemOnly)
{
    service.logger().log("first");
    Logger(AppInfo::bundleIdentifier(), "Other", system).error("second, other category");
    Logger("org.freedesktop.Something", "Framework", system).log("not ours");
    // A line of another process, and one of an earlier process with this identifier.
    LogEntry foreign { std::chrono::system_clock::now(), ::getpid() + 1, LogLevel::notice,
        AppInfo::bundleIdentifier(), "AppState", "another process" };
    // The earlier line is copied from the foreign one and then given this process's id. It differs
    // from ours only in being dated 60 seconds before logging started, so it must be excluded by
    // its date, not by its process.
    LogEntry earlier = foreign;
    earlier.processIdentifier = ::getpid();
    earlier.date = dateByAdding(loggingStartDate(), -60);
    earlier.message = "an earlier process";
    {
        // The inner scope closes the stream before the service reads the file, so the appended
        // lines are flushed by then.
        std::ofstream file(system->logFilePath(), std::ios::app);
        file << formatLogLine(foreign) << "\n" << formatLogLine(earlier) << "\nnot a log line\n";
    }
    // A message with an embedded newline must come back as one entry, so the reader must not split
    // entries at line breaks.
    service.logger().log("line one\nline two");

    auto entries = service.logEntries();
    ASSERT_TRUE(entries.isSuccess()) << entries.error().description;
    ASSERT_EQ(entries.value().size(), 3u);
    EXPECT_TRUE(entries.value()[0].starts_with("["));
    // Each entry is a bracketed prefix followed by the category in brackets and the message.
    EXPECT_TRUE(entries.value()[0].ends_with("] [AppState] first"));
    EXPECT_TRUE(entries.value()[1].ends_with("] [Other] second, other category"));
    EXPECT_TRUE(entries.value()[2].ends_with("] [AppState] line one\nline two"))
        << "a message of many lines";

    auto text = service.logText();
    ASSERT_TRUE(text.isSuccess());
    // The text joins the three entries with newlines and adds none at the end; the two-line
    // message makes it four lines in all.
    EXPECT_EQ(test::lines(text.value()).size(), 4u);
    EXPECT_FALSE(text.value().ends_with("\n"));

    auto exported = service.exportLogs(text.value(), "logs");
    ASSERT_TRUE(exported.isSuccess()) << exported.error().description;
    // The export lands under the given name in the documents folder and holds exactly the text
    // passed in.
    EXPECT_EQ(exported.value(), folder / "Documents" / "logs");
    EXPECT_EQ(test::readFile(exported.value()), text.value());
}

TEST_F(LoggerFixture, theExportReachesBackOneDayOfTheClock)
{
    service.logger().log("recent");
    auto later
        = std::make_shared<ManualClock>(dateByAdding(std::chrono::system_clock::now(), 2 * 86400));
    LoggerService tomorrow("AppState", system, folder / "Documents", later);
    EXPECT_EQ(service.logEntries().value().size(), 1u);
    EXPECT_TRUE(tomorrow.logEntries().value().empty()) << "lines older than a day are left out";
}

// An export makes a new file and never takes the place of one that is there: a person's own
// file of that name, an earlier export, a folder or a link all stay as they were, and the
// text goes to the next free name beside them.
TEST_F(LoggerFixture, exportingNeverReplacesWhatIsThereAndTakesOnlyPlainNames)
{
    const auto documents = folder / "Documents";
    // Obstacles are set up first: a directory named like the third numbered export, a person's
    // file named settings, and a link named settings (2).
    test::fs::create_directories(documents / "Tidemark log 2030-01-02 10.00.00 (3).txt");
    test::writeFile(documents / "settings", "a person's own notes");
    test::writeFile(documents / "elsewhere", "the target of a link");
    test::fs::create_symlink(documents / "elsewhere", documents / "settings (2)");
    struct Case {
        const char* name;
        const char* expected;
    };
    // The cases run in order, and each export's file stays. So settings, already taken and with
    // (2) a link, goes to (3) and then (4). The log name is free the first time, then gets (2),
    // and because (3) is the directory the third export gets (4); the number goes before the
    // extension.
    const Case cases[] = {
        { "settings", "settings (3)" },
        { "settings", "settings (4)" },
        { "Tidemark log 2030-01-02 10.00.00.txt", "Tidemark log 2030-01-02 10.00.00.txt" },
        { "Tidemark log 2030-01-02 10.00.00.txt", "Tidemark log 2030-01-02 10.00.00 (2).txt" },
        { "Tidemark log 2030-01-02 10.00.00.txt", "Tidemark log 2030-01-02 10.00.00 (4).txt" },
    };
    for (const auto& c : cases) {
        auto result = service.exportLogs(std::string("text for ") + c.expected, c.name);
        ASSERT_TRUE(result.isSuccess()) << c.name << ": " << result.error().description;
        EXPECT_EQ(result.value(), documents / c.expected);
        EXPECT_EQ(test::readFile(result.value()), std::string("text for ") + c.expected);
        // Masked to the permission bits, the mode must be exactly owner read and write, 0600.
        EXPECT_EQ(test::fs::status(result.value()).permissions() & test::fs::perms::all,
            test::fs::perms::owner_read | test::fs::perms::owner_write)
            << "the text may hold reminder titles: the owner's alone";
    }
    EXPECT_EQ(test::readFile(documents / "settings"), "a person's own notes");
    EXPECT_EQ(test::readFile(documents / "elsewhere"), "the target of a link");
    EXPECT_TRUE(test::fs::is_symlink(documents / "settings (2)"));
    EXPECT_TRUE(test::fs::is_directory(documents / "Tidemark log 2030-01-02 10.00.00 (3).txt"));

    // An empty name, a dot-dot, and any name with a slash are refused, and the ../escape attempt
    // leaves nothing in the folder above.
    for (const char* name : { "", "..", "../escape", "a/b" }) {
        auto result = service.exportLogs("x", name);
        EXPECT_FALSE(result.isSuccess()) << name;
    }
    EXPECT_FALSE(test::fs::exists(folder / "escape"));

    // A documents folder that cannot be made is an error, not a silent loss.
    test::writeFile(folder / "blocked", "a file");
    // A regular file stands where a parent folder should be, so the documents folder cannot be
    // made; the error description must carry the export's own wording.
    LoggerService blocked("AppState", system, folder / "blocked" / "Documents");
    auto result = blocked.exportLogs("x", "logs");
    ASSERT_FALSE(result.isSuccess());
    EXPECT_NE(result.error().description.find("Unable to export logs"), std::string::npos);
}

// A bug report's attachments hold what the person typed: the documents folder made for them
// is the person's alone, also where the umask is 000; one that is there keeps its mode.
TEST_F(LoggerFixture, aDocumentsFolderItMakesIsThePersonsAloneWhateverTheUmask)
{
    // The temporary folder is handed to an ordinary user and the checks run as that user, because
    // the mode bits are enforced for such a user.
    const auto user = test::ordinaryUser();
    ::chmod(folder.path().c_str(), 0755);
    ASSERT_EQ(::chown(folder.path().c_str(), user.uid, user.gid), 0);
    // With umask 000 the 0700 mode cannot come from the umask, so the service itself must set it;
    // 022 is the common case.
    for (const mode_t mask : { mode_t(022), mode_t(0) }) {
        EXPECT_EQ(test::runAsOrdinaryUser([&]() -> std::string {
            ::umask(mask);
            const auto home = folder / (mask ? "umask-022" : "umask-000");
            ::mkdir(home.c_str(), 0755);
            ::chmod(home.c_str(), 0755);
            const auto mode = [](const test::fs::path& path) {
                struct stat info { };
                // Only the permission and special bits are kept, or -1 if stat fails, so a missing
                // folder also counts as a mismatch.
                return ::stat(path.c_str(), &info) == 0 ? int(info.st_mode & 07777) : -1;
            };
            std::string problems;
            // First a documents folder the service must create, expected at 0700, then one already
            // there at 0775 that must keep that mode. The home must stay 0755 in both cases.
            for (const bool there : { false, true }) {
                const auto documents = home / (there ? "Shared" : "Documents");
                if (there) {
                    ::mkdir(documents.c_str(), 0775);
                    ::chmod(documents.c_str(), 0775);
                }
                LoggerService exporting("AppState", system, documents);
                // An export failure returns at once with the folder's path, so the outer
                // comparison with an empty string fails and names the place.
                if (!exporting.exportLogs("a private errand", "logs").isSuccess())
                    return "not exported into " + documents.string();
                if (mode(documents) != (there ? 0775 : 0700))
                    problems
                        += documents.string() + " is " + std::to_string(mode(documents)) + "; ";
            }
            if (mode(home) != 0755)
                problems += "the home's mode changed";
            return problems;
        }),
            "")
            << "umask " << std::oct << mask;
    }
}

// A bug report's files say what they are: the program, what each holds, and when.
TEST(BugReportFileNameTest, namesTheProgramWhatItHoldsAndTheLocalTime)
{
    std::tm local {};
    local.tm_year = 2030 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 2;
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 7;
    // mktime reads the fields as local time, and isdst -1 lets the library decide daylight saving,
    // so the name shows 09.05.07 in any time zone; dots separate the time parts.
    local.tm_isdst = -1;
    const Date time = std::chrono::system_clock::from_time_t(std::mktime(&local));
    EXPECT_EQ(bugReportFileName("log", time), AppInfo::name() + " log 2030-01-02 09.05.07.txt");
    EXPECT_EQ(
        bugReportFileName("settings", time), AppInfo::name() + " settings 2030-01-02 09.05.07.txt");
}

TEST_F(LoggerFixture, hidingReplacesReminderTitlesInEveryLineAlsoEarlierOnes)
{
    // The title holds escaped quotes and even the text title: x, and hiding must still replace the
    // whole quoted title.
    AnyReminder reminder { "R1", std::nullopt, std::nullopt, "Call \"Dr. Who\" about title: x",
        std::nullopt, std::nullopt };
    service.logger().log("before: " + describe(reminder));
    // Turning hiding on must also hide the line logged before, as read through logText. The stored
    // file still holds Dr. Who at most once, because only lines logged while hiding are written
    // hidden.
    service.setHidesReminderTitles(true);
    service.logger().log("while: " + describe(reminder));
    auto text = service.logText().value();
    EXPECT_EQ(text.find("Dr. Who"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(before: AnyReminder(id: "R1", title: <hidden>, start: nil)"),
        std::string::npos)
        << text;
    EXPECT_NE(
        text.find(R"(while: AnyReminder(id: "R1", title: <hidden>, start: nil)"), std::string::npos)
        << text;
    auto file = test::readFile(system->logFilePath());
    EXPECT_EQ(file.find("Dr. Who"), file.rfind("Dr. Who"))
        << "only the line from before is stored in full";

    // With hiding off again, a new line comes back with its escaped title intact.
    service.setHidesReminderTitles(false);
    service.logger().log("after: " + describe(reminder));
    EXPECT_NE(service.logText().value().find(
                  "after: AnyReminder(id: \"R1\", title: \"Call \\\"Dr. Who\\\""),
        std::string::npos);
}

TEST(RedactionTest, hidesTitlesOnlyAndOnlyOnce)
{
    struct Case {
        const char* text;
        const char* redacted;
    };
    // An escaped quote does not end a title, and two titles are both hidden. A title already
    // hidden is left as is, a name field is not touched, and an unterminated title is hidden to
    // the end.
    const Case cases[] = {
        { R"(AnyReminder(id: "1", title: "Buy milk", due: nil))",
            R"(AnyReminder(id: "1", title: <hidden>, due: nil))" },
        { R"(title: "a \"quoted\" one", title: "two")", R"(title: <hidden>, title: <hidden>)" },
        { R"(title: <hidden>)", R"(title: <hidden>)" },
        { R"(AnyList(id: "L", name: "Work"))", R"(AnyList(id: "L", name: "Work"))" },
        { R"(title: "unterminated)", R"(title: <hidden>)" },
        { "", "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(redactReminderTitles(c.text), c.redacted) << c.text;
        // A second pass must change nothing, so hiding can be applied to text that is already
        // hidden.
        EXPECT_EQ(redactReminderTitles(redactReminderTitles(c.text)), c.redacted) << c.text;
    }
}

// Whether a message was opened, once the main queue has run dry; none while it is awaited.
std::optional<bool> opened(const rx::Publisher<MailOpened, Error>& message)
{
    // The shared optional is held by both closures. It stays empty until a value sets true or a
    // failure sets false, and a completion without failure leaves it as it was.
    auto result = std::make_shared<std::optional<bool>>();
    auto token = message.sink([result](const MailOpened&) { *result = true; },
        [result](const rx::Completion<Error>& completion) {
            if (completion.failure)
                *result = false;
        });
    // The token stays alive until the function returns, so the subscription is in place while the
    // queued work runs.
    test::drainMainQueue();
    return *result;
}

std::optional<Error> failureOf(const rx::Publisher<MailOpened, Error>& message)
{
    std::optional<Error> failure;
    // The closure writes through a reference to the local failure, which is read only after the
    // drain, while the local is still alive.
    auto token = message.sink([](const MailOpened&) {},
        [&failure](const rx::Completion<Error>& completion) {
            if (completion.failure)
                failure = completion.failure;
        });
    test::drainMainQueue();
    return failure;
}

TEST(SupportEmailTest, composesBothMessagesAndFailsClearlyWithoutAMailProgram)
{
    // The system info is a separator, a blank line, the name and version joined by a space, and
    // then the system; an empty name and version leave a single space.
    EXPECT_EQ(Email::systemInfo("Tidemark", "1.2.5 (125)", "Debian GNU/Linux 12"),
        "---\n\nTidemark 1.2.5 (125)\nDebian GNU/Linux 12");
    EXPECT_EQ(Email::systemInfo("", "", "Linux"), "---\n\n \nLinux");
    EXPECT_EQ(Email::body(), Email::bodyText() + "\n\n" + Email::systemInfo());
    EXPECT_EQ(
        applicationVersionText(), *AppInfo::shortVersion() + " (" + AppInfo::buildVersion() + ")");
    EXPECT_EQ(Email::bugReportSubject(), AppInfo::name() + " Bug Report");
    EXPECT_EQ(Email::feedbackSubject(), AppInfo::name() + " Feedback");

    TemporaryFolder folder;
    test::writeFile(folder / "logs", "l");
    test::writeFile(folder / "settings", "s");
    auto launcher = std::make_shared<test::RecordingLauncher>();
    Workspace workspace(launcher);

    // The launcher has no program listed as installed yet, so both compose calls fail; the
    // description and the shown message are both pinned.
    auto none = failureOf(composeSupportEmail(workspace, { folder / "logs" }));
    ASSERT_TRUE(none) << "no mail program is not a sent message";
    EXPECT_EQ(none->description, noMailOpenerFailure());
    EXPECT_EQ(none->message,
        "No mail program could be opened. Install xdg-utils, then choose a default mail "
        "application in your desktop's settings.");
    EXPECT_EQ(opened(composeFeedbackEmail(workspace)), false);

    launcher->installed = { "xdg-email" };
    ASSERT_EQ(
        opened(composeSupportEmail(workspace, { folder / "logs", folder / "settings" })), true);
    // Each check reads the arguments of the launcher's latest start, so each one follows the
    // compose call just before it.
    const auto& arguments = launcher->starts.back().arguments;
    auto logs = std::find(arguments.begin(), arguments.end(), (folder / "logs").string());
    auto settings = std::find(arguments.begin(), arguments.end(), (folder / "settings").string());
    EXPECT_LT(logs, settings) << "the log file first";
    // Whatever follows the settings attachment must be exactly the recipients made from the
    // bug-report mailbox.
    EXPECT_EQ(std::vector<std::string>(settings + 1, arguments.end()),
        supportRecipients(AppInfo::bugReportEmail()))
        << "the built-in bug-report mailbox, if any, after the attachments";
    EXPECT_NE(std::find(arguments.begin(), arguments.end(), Email::body()), arguments.end());

    ASSERT_EQ(opened(composeFeedbackEmail(workspace)), true);
    const auto& feedback = launcher->starts.back().arguments;
    // The feedback body is an empty line followed by the system info, and its recipients follow
    // it.
    auto feedbackBody = std::find(feedback.begin(), feedback.end(), "\n\n" + Email::systemInfo());
    ASSERT_NE(feedbackBody, feedback.end());
    EXPECT_EQ(std::vector<std::string>(feedbackBody + 1, feedback.end()),
        supportRecipients(AppInfo::feedbackEmail()));

    // With a mailbox the message goes to it; without one it goes to nobody yet, with the same
    // subject, body and attachments, for the user to address.
    for (const std::string mailbox : { "bugs@tidemark.test", "" }) {
        ASSERT_EQ(opened(composeSupportEmail(workspace, { folder / "logs" }, mailbox, {})), true);
        const auto& report = launcher->starts.back().arguments;
        // The exact argument vector: UTF-8 flag, subject, body, attachment, and the mailbox last
        // only when it is not empty.
        std::vector<std::string> expected { "--utf8", "--subject", Email::bugReportSubject(),
            "--body", Email::body(), "--attach", (folder / "logs").string() };
        if (!mailbox.empty())
            expected.push_back(mailbox);
        EXPECT_EQ(report, expected) << "mailbox \"" << mailbox << "\"";

        ASSERT_EQ(opened(composeFeedbackEmail(workspace, mailbox)), true);
        std::vector<std::string> note { "--utf8", "--subject", Email::feedbackSubject(), "--body",
            "\n\n" + Email::systemInfo() };
        if (!mailbox.empty())
            note.push_back(mailbox);
        EXPECT_EQ(launcher->starts.back().arguments, note) << "mailbox \"" << mailbox << "\"";
    }
    // An empty mailbox gives no recipients, and any other gives itself alone.
    EXPECT_EQ(supportRecipients(""), std::vector<std::string> {});
    EXPECT_EQ(supportRecipients("a@b.test"), std::vector<std::string> { "a@b.test" });

    // The mail opener's own failure is the message's: in its words for the log, and what a
    // person can do about it for the pane.
    const struct {
        // An exit status of 3 gets the no-setup wording. Status 4, and an end with no status and
        // 15 in its second part, both get the couldn't-open wording.
        ProcessEnd end;
        const char* shown;
    } ends[] = {
        { { 3, std::nullopt },
            "No mail program is set up. Choose a default mail application in your desktop's "
            "settings, then try again." },
        { { 4, std::nullopt },
            "The mail program couldn't open the message. Try again, or choose another default "
            "mail application in your desktop's settings." },
        { { std::nullopt, 15 },
            "The mail program couldn't open the message. Try again, or choose another default "
            "mail application in your desktop's settings." },
    };
    for (const auto& e : ends) {
        // xdg-email is made to end each way; the description must match mailOpenerFailure for that
        // end.
        launcher->ends = { { "xdg-email", e.end } };
        auto refused = failureOf(composeFeedbackEmail(workspace));
        ASSERT_TRUE(refused) << "an opener that failed opened nothing";
        EXPECT_EQ(refused->description, mailOpenerFailure("xdg-email", e.end));
        EXPECT_EQ(refused->message, e.shown);
    }
}

} // namespace
} // namespace tidemark

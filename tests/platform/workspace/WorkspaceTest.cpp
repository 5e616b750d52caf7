#include "platform/workspace/Workspace.hpp"
#include "platform/workspace/LaunchEnvironment.hpp"
#include "platform/workspace/RunningApplications.hpp"
#include "platform/workspace/SystemInformation.hpp"
#include "support/TestMainQueue.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace tidemark {
namespace {

namespace fs = std::filesystem;

// Knows the programs it is told of, records every start and starts nothing. A program run
// for its answer ends as `ends` says (by its name; exit status 0 when it says nothing), on
// the next main-queue turn; one in `keepsRunning` runs until `endRunning` ends it.
class RecordingLauncher : public ProcessLauncher {
public:
    struct Start {
        fs::path program;
        std::vector<std::string> arguments;
        bool operator==(const Start&) const = default;
    };

    std::set<std::string> installed;
    std::set<std::string> failing;
    std::map<std::string, ProcessEnd> ends;
    std::set<std::string> keepsRunning;
    // The desktop's programs for each MIME type; none told: not known.
    std::optional<std::map<std::string, std::vector<std::string>>> programs;
    std::vector<Start> starts;

    // Ends the runs of a program in `keepsRunning` that are under way.
    void endRunning(const std::string& name, const ProcessEnd& end)
    {
        auto running = std::exchange(m_running[name], {});
        running.send(end);
        running.send(rx::Completion<WorkspaceError>::finished());
    }

    std::optional<fs::path> findExecutable(const std::string& name) const override
    {
        if (!installed.count(name))
            return std::nullopt;
        return fs::path("/usr/bin") / name;
    }
    rx::Result<int, WorkspaceError> startDetached(
        const fs::path& program, const std::vector<std::string>& arguments) override
    {
        if (failing.count(program.filename().string()))
            return rx::Result<int, WorkspaceError>::failure(
                { "Could not start " + program.string() });
        starts.push_back({ program, arguments });
        return rx::Result<int, WorkspaceError>::success(4242);
    }
    rx::Publisher<ProcessEnd, WorkspaceError> run(
        const fs::path& program, const std::vector<std::string>& arguments) override
    {
        const std::string name = program.filename().string();
        if (failing.count(name))
            return rx::Fail<ProcessEnd, WorkspaceError>({ "Could not start " + program.string() });
        starts.push_back({ program, arguments });
        if (keepsRunning.count(name))
            return m_running[name].publisher();
        const auto told = ends.find(name);
        ProcessEnd end = told == ends.end() ? ProcessEnd { 0, std::nullopt } : told->second;
        return rx::Just<ProcessEnd, WorkspaceError>(std::move(end)).receiveOnMain();
    }

    std::optional<std::vector<std::string>> programsForType(const std::string& type) const override
    {
        if (!programs)
            return std::nullopt;
        const auto found = programs->find(type);
        return found == programs->end() ? std::vector<std::string> {} : found->second;
    }

private:
    std::map<std::string, rx::PassthroughSubject<ProcessEnd, WorkspaceError>> m_running;
};

// The answer of something being opened, as it stands: none while it is awaited, then that it
// opened, and a failure from whenever the opener fails, also after it was opened.
template <class Opened> class OpenerAnswer {
public:
    using Result = rx::Result<Opened, WorkspaceError>;

    explicit OpenerAnswer(const rx::Publisher<Opened, WorkspaceError>& publisher)
        : m_state(std::make_shared<State>())
    {
        auto state = m_state;
        m_token = publisher.sink(
            [state](const Opened& how) {
                ++state->values;
                state->result = Result::success(how);
            },
            [state](const rx::Completion<WorkspaceError>& completion) {
                state->ended = true;
                if (completion.failure)
                    state->result = Result::failure(*completion.failure);
            });
    }
    const std::optional<Result>& result() const { return m_state->result; }
    // Whether the stream ended: the opener's end was told.
    bool ended() const { return m_state->ended; }
    // How often it was said to be opened.
    int values() const { return m_state->values; }
    void leave() { m_token.cancel(); }

private:
    struct State {
        std::optional<Result> result;
        bool ended = false;
        int values = 0;
    };
    std::shared_ptr<State> m_state;
    rx::Cancellable m_token;
};

using MailResult = rx::Result<MailOpened, WorkspaceError>;
using MailAnswer = OpenerAnswer<MailOpened>;
using AddressAnswer = OpenerAnswer<AddressOpened>;

// The answer once the main queue has run dry.
std::optional<MailResult> answerOf(const rx::Publisher<MailOpened, WorkspaceError>& publisher)
{
    MailAnswer answer(publisher);
    test::drainMainQueue();
    return answer.result();
}

class MailTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        auto folder = fs::path(m_dir.path().toStdString()) / "Documents and more";
        fs::create_directories(folder);
        logs = folder / "logs";
        settings = folder / "settings";
        std::ofstream(logs) << "line";
        std::ofstream(settings) << "Settings: …";
        message = { { "bugs@tidemark.app" }, "Bug report", "Body text\n\n---", { logs, settings } };
    }

    QTemporaryDir m_dir;
    fs::path logs;
    fs::path settings;
    MailMessage message;
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    Workspace workspace { launcher };
};

TEST_F(MailTest, xdgEmailGetsEveryAttachmentInOrder)
{
    launcher->installed = { "xdg-email", "xdg-open" };
    auto result = answerOf(workspace.composeEmail(message));
    ASSERT_TRUE(result && result->isSuccess());
    EXPECT_EQ(result->value(), (MailOpened { MailComposition::withAttachments, false }));
    ASSERT_EQ(launcher->starts.size(), 1u);
    EXPECT_EQ(launcher->starts[0],
        (RecordingLauncher::Start { "/usr/bin/xdg-email",
            { "--utf8", "--subject", "Bug report", "--body", "Body text\n\n---", "--attach",
                logs.string(), "--attach", settings.string(), "bugs@tidemark.app" } }));
}

TEST_F(MailTest, fallsBackToAMailtoAddressWithoutAttachments)
{
    struct Case {
        const char* name;
        std::set<std::string> installed;
        std::set<std::string> failing;
    };
    const Case cases[] = {
        { "no xdg-email", { "xdg-open" }, {} },
        { "xdg-email does not start", { "xdg-email", "xdg-open" }, { "xdg-email" } },
    };
    for (const auto& c : cases) {
        launcher->installed = c.installed;
        launcher->failing = c.failing;
        launcher->starts.clear();
        auto result = answerOf(workspace.composeEmail(message));
        ASSERT_TRUE(result && result->isSuccess()) << c.name;
        EXPECT_EQ(result->value().composition, MailComposition::mailtoWithoutAttachments) << c.name;
        ASSERT_EQ(launcher->starts.size(), 1u) << c.name;
        EXPECT_EQ(launcher->starts[0],
            (RecordingLauncher::Start { "/usr/bin/xdg-open",
                { "mailto:bugs@tidemark.app?subject=Bug%20report&body=Body%20text%0D%0A%0D%0A--"
                  "-" } }))
            << c.name;
    }
}

TEST_F(MailTest, failuresAreReportedAndNothingIsOpened)
{
    struct Case {
        const char* name;
        std::set<std::string> installed;
        std::set<std::string> failing;
        MailMessage message;
    };
    auto with = [&](auto change) {
        auto m = message;
        change(m);
        return m;
    };
    const Case cases[] = {
        { "no mail program at all", {}, {}, message },
        { "neither starts", { "xdg-email", "xdg-open" }, { "xdg-email", "xdg-open" }, message },
        { "recipient looks like an option", { "xdg-email" }, {},
            with([](MailMessage& m) { m.recipients = { "--help@x" }; }) },
        { "two recipients in one", { "xdg-email" }, {},
            with([](MailMessage& m) { m.recipients = { "a@x.org,b@y.org" }; }) },
        { "recipient with a header", { "xdg-email" }, {},
            with([](MailMessage& m) { m.recipients = { "a@x.org?bcc=c@z.org" }; }) },
        { "missing attachment", { "xdg-email" }, {},
            with([&](MailMessage& m) { m.attachments.push_back(logs.parent_path() / "gone"); }) },
    };
    for (const auto& c : cases) {
        launcher->installed = c.installed;
        launcher->failing = c.failing;
        launcher->starts.clear();
        auto result = answerOf(workspace.composeEmail(c.message));
        ASSERT_TRUE(result) << c.name;
        EXPECT_FALSE(result->isSuccess()) << c.name;
        if (!result->isSuccess()) {
            EXPECT_FALSE(result->error().message.empty()) << c.name;
        }
        EXPECT_TRUE(launcher->starts.empty()) << c.name;
    }
    launcher->installed = {};
    EXPECT_FALSE(workspace.canComposeEmail());
    launcher->installed = { "xdg-open" };
    EXPECT_TRUE(workspace.canComposeEmail());
}

// The opener's own answer decides: a status other than 0 is the failure, told in words a
// user can act on, and no second opener is tried after it (xdg-email asked the desktop's
// mail handler already).
TEST_F(MailTest, theOpenersEndIsTheAnswer)
{
    struct Case {
        const char* name;
        ProcessEnd end;
        bool opened;
        std::vector<std::string> saying;
    };
    const Case cases[] = {
        { "status 0", { 0, std::nullopt }, true, {} },
        { "no mail program set up", { 3, std::nullopt }, false,
            { "No mail program is set up", "xdg-email ended with status 3",
                "default mail application" } },
        { "the action failed", { 4, std::nullopt }, false,
            { "could not open the message", "status 4" } },
        { "an attachment missing by then", { 2, std::nullopt }, false,
            { "attachments", "status 2" } },
        { "a syntax error", { 1, std::nullopt }, false, { "status 1" } },
        { "ended by a signal", { std::nullopt, SIGTERM }, false,
            { "xdg-email was ended by signal 15" } },
        { "reaped elsewhere, end unknown", {}, true, {} },
    };
    launcher->installed = { "xdg-email", "xdg-open" };
    for (const auto& c : cases) {
        launcher->starts.clear();
        launcher->ends = { { "xdg-email", c.end } };
        MailAnswer answer(workspace.composeEmail(message));
        EXPECT_FALSE(answer.result()) << c.name << ": not before the opener ended";
        test::drainMainQueue();
        ASSERT_TRUE(answer.result()) << c.name;
        EXPECT_TRUE(answer.ended()) << c.name;
        EXPECT_EQ(answer.result()->isSuccess(), c.opened) << c.name;
        if (answer.result()->isSuccess())
            EXPECT_FALSE(answer.result()->value().openerStillRuns) << c.name;
        if (!answer.result()->isSuccess()) {
            for (const auto& words : c.saying)
                EXPECT_NE(answer.result()->error().message.find(words), std::string::npos)
                    << c.name << ": " << answer.result()->error().message;
        }
        EXPECT_EQ(launcher->starts.size(), 1u) << c.name << ": xdg-open is not tried after it";
    }
    EXPECT_EQ(mailOpenerFailure("xdg-email", { 0, std::nullopt }), "");

    // A listener that leaves stops the patience timer with it.
    launcher->keepsRunning = { "xdg-email" };
    {
        MailAnswer leaving(workspace.composeEmail(message));
        EXPECT_EQ(test::timers().running(), 1u);
    }
    EXPECT_EQ(test::timers().running(), 0u);
}

// An opener still running when its patience runs out (xdg-email waiting on a mail program it
// started, or on the desktop's error dialog) counts as having opened the message; its end is
// followed all the same: a failure then is the message's failure, told late; a good end, or
// none, leaves it opened. Through xdg-open's mailto: address the same.
TEST_F(MailTest, anOpenersEndIsFollowedPastItsPatience)
{
    struct Case {
        const char* name;
        const char* opener;
        std::optional<ProcessEnd> end; // none: it runs on
        std::optional<std::string> failure;
    };
    const Case cases[] = {
        { "xdg-email fails late", "xdg-email", ProcessEnd { 4, std::nullopt },
            mailOpenerFailure("xdg-email", { 4, std::nullopt }) },
        { "xdg-email is ended late", "xdg-email", ProcessEnd { std::nullopt, SIGTERM },
            mailOpenerFailure("xdg-email", { std::nullopt, SIGTERM }) },
        { "xdg-email ends well late", "xdg-email", ProcessEnd { 0, std::nullopt }, std::nullopt },
        { "xdg-email runs on", "xdg-email", std::nullopt, std::nullopt },
        { "xdg-open fails late", "xdg-open", ProcessEnd { 3, std::nullopt },
            mailOpenerFailure("xdg-open", { 3, std::nullopt }) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        launcher->installed = { c.opener };
        launcher->keepsRunning = { c.opener };
        MailAnswer answer(workspace.composeEmail(message));
        test::drainMainQueue();
        EXPECT_FALSE(answer.result()) << "nothing is said within the patience";
        test::timers().fire();
        ASSERT_TRUE(answer.result());
        ASSERT_TRUE(answer.result()->isSuccess());
        EXPECT_TRUE(answer.result()->value().openerStillRuns);
        EXPECT_FALSE(answer.ended()) << "its end is still awaited";
        EXPECT_EQ(test::timers().running(), 0u) << "the patience timer ends with the answer";

        if (c.end)
            launcher->endRunning(c.opener, *c.end);
        test::drainMainQueue();
        EXPECT_EQ(answer.ended(), c.end.has_value());
        EXPECT_EQ(answer.values(), 1) << "opened once, however it ends";
        if (c.failure) {
            ASSERT_FALSE(answer.result()->isSuccess());
            EXPECT_EQ(answer.result()->error().message, *c.failure);
        } else {
            EXPECT_TRUE(answer.result()->isSuccess());
        }
    }

    // A listener that leaves while the opener runs on is told nothing of its end.
    launcher->installed = { "xdg-email" };
    launcher->keepsRunning = { "xdg-email" };
    MailAnswer leaving(workspace.composeEmail(message));
    test::timers().fire();
    leaving.leave();
    launcher->endRunning("xdg-email", { 4, std::nullopt });
    test::drainMainQueue();
    EXPECT_FALSE(leaving.ended());
    EXPECT_TRUE(leaving.result()->isSuccess());
}

// --- Real programs ------------------------------------------------------------------------

// A folder of programs that stand in for xdg-utils, searched instead of PATH.
class FakeOpeners : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        fs::create_directories(bin);
        std::ofstream(logs) << "line";
    }

    // A shell script named `name` in the folder, executable.
    void script(const std::string& name, const std::string& body)
    {
        const auto path = bin / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(path, fs::perms::owner_all);
    }
    fs::path file(const std::string& name) const { return bin.parent_path() / name; }

    // Runs the main queue until the answer came, for as long as a loaded machine may need.
    static bool waitFor(const std::function<bool()>& condition)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < limit) {
            test::drainMainQueue();
            if (condition())
                return true;
            std::this_thread::yield();
        }
        return false;
    }

    QTemporaryDir m_dir;
    fs::path bin = fs::path(m_dir.path().toStdString()) / "bin";
    fs::path logs = fs::path(m_dir.path().toStdString()) / "logs";
    Workspace workspace { std::make_shared<SystemProcessLauncher>(std::vector<fs::path> { bin }) };
};

TEST_F(FakeOpeners, anOpenerThatEndsInFailureIsTheMessagesFailure)
{
    struct Case {
        const char* name;
        const char* xdgEmail; // the script, or none
        const char* xdgOpen;
        std::optional<MailComposition> opened;
        std::string saying;
    };
    const Case cases[] = {
        { "xdg-email opens it", "exit 0", nullptr, MailComposition::withAttachments, "" },
        { "no mail program set up", "echo 'xdg-email: no method available' >&2; exit 3", "exit 0",
            std::nullopt, "No mail program is set up" },
        { "ended by a signal", "kill -TERM $$", nullptr, std::nullopt, "signal 15" },
        // Found but not startable (its interpreter is gone): the mailto: address instead.
        { "xdg-email cannot start", nullptr, "exit 0", MailComposition::mailtoWithoutAttachments,
            "" },
        { "xdg-open fails as well", nullptr, "exit 4", std::nullopt,
            "xdg-open ended with status 4" },
    };
    for (const auto& c : cases) {
        fs::remove_all(bin);
        fs::create_directories(bin);
        if (c.xdgEmail) {
            script("xdg-email", c.xdgEmail);
        } else {
            std::ofstream(bin / "xdg-email") << "#!/nonexistent/interpreter\n";
            fs::permissions(bin / "xdg-email", fs::perms::owner_all);
        }
        if (c.xdgOpen)
            script("xdg-open", c.xdgOpen);
        MailAnswer answer(workspace.composeEmail({ {}, "Subject", "Body", { logs } }));
        ASSERT_TRUE(waitFor([&] { return answer.result().has_value(); })) << c.name;
        EXPECT_EQ(answer.result()->isSuccess(), c.opened.has_value()) << c.name;
        if (answer.result()->isSuccess()) {
            EXPECT_EQ(answer.result()->value(), (MailOpened { *c.opened, false })) << c.name;
        } else {
            EXPECT_NE(answer.result()->error().message.find(c.saying), std::string::npos)
                << c.name << ": " << answer.result()->error().message;
        }
    }

    // Neither opener there at all: how to get them.
    fs::remove_all(bin);
    fs::create_directories(bin);
    auto none = answerOf(workspace.composeEmail({ {}, "Subject", "Body", {} }));
    ASSERT_TRUE(none && !none->isSuccess());
    EXPECT_NE(none->error().message.find("sudo apt install xdg-utils"), std::string::npos)
        << none->error().message;
}

TEST_F(FakeOpeners, theOpenerGetsTheMessageFromTheHomeFolderInASessionOfItsOwn)
{
    script("xdg-email",
        "printf '%s\\n' \"$@\" > '" + file("arguments").string()
            + "'\n"
              "pwd > '"
            + file("folder").string()
            + "'\n"
              "echo $$ $(cut -d' ' -f6 /proc/$$/stat) > '"
            + file("session").string()
            + "'\n"
              "read nothing; echo \"read: $?\" > '"
            + file("input").string() + "'");
    MailAnswer answer(workspace.composeEmail(
        { { "bugs@tidemark.test" }, "Tidemark Bug Report", "Body", { logs } }));
    ASSERT_TRUE(waitFor([&] { return answer.result().has_value(); }));
    ASSERT_TRUE(answer.result()->isSuccess()) << answer.result()->error().message;
    auto read = [&](const std::string& name) {
        std::ifstream in(file(name));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    EXPECT_EQ(read("arguments"),
        "--utf8\n--subject\nTidemark Bug Report\n--body\nBody\n--attach\n" + logs.string()
            + "\nbugs@tidemark.test\n");
    EXPECT_EQ(read("folder"), QDir::homePath().toStdString() + "\n");
    std::istringstream session(read("session"));
    std::string pid, leader;
    session >> pid >> leader;
    EXPECT_EQ(pid, leader) << "a session of its own: a terminal's Ctrl+C is not for it";
    EXPECT_EQ(read("input"), "read: 1\n") << "nothing to read";
}

// One that keeps running (a mail program started in its place, or the desktop's error dialog
// left open) gives no answer until the patience runs out, and then counts as having opened
// the message; its end is still followed: a failure then is the message's failure, told as
// late as it comes; a good end leaves the message opened. The wait is a pipe the test opens,
// and the patience a manual timer: no real seconds pass.
TEST_F(FakeOpeners, anOpenerStillRunningAfterThePatienceIsFollowedToItsEnd)
{
    struct Case {
        const char* name;
        int status;
        std::optional<std::string> failure;
    };
    const Case cases[] = {
        { "fails after the patience", 4, "xdg-email ended with status 4" },
        { "ends well after the patience", 0, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(bin);
        fs::create_directories(bin);
        fs::remove(file("started"));
        const auto fifo = file("go");
        fs::remove(fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        script("xdg-email",
            "echo started > '" + file("started").string() + "'\ncat '" + fifo.string()
                + "' > /dev/null\nexit " + std::to_string(c.status));
        MailAnswer answer(workspace.composeEmail({ {}, "Subject", "Body", {} }));
        ASSERT_TRUE(waitFor([&] { return fs::exists(file("started")); }));
        test::drainMainQueue();
        EXPECT_FALSE(answer.result()) << "no answer while it runs, within the patience";
        test::timers().fire();
        ASSERT_TRUE(answer.result());
        ASSERT_TRUE(answer.result()->isSuccess());
        EXPECT_TRUE(answer.result()->value().openerStillRuns);

        std::ofstream(fifo) << "go";
        ASSERT_TRUE(waitFor([&] { return answer.ended(); })) << "its end is told";
        if (c.failure) {
            ASSERT_FALSE(answer.result()->isSuccess());
            EXPECT_NE(answer.result()->error().message.find(*c.failure), std::string::npos)
                << answer.result()->error().message;
        } else {
            EXPECT_TRUE(answer.result()->isSuccess());
        }
        EXPECT_EQ(answer.values(), 1);
    }
}

// xdg-open that waits for the browser it started counts as having opened the address once its
// patience runs out, and is followed to its end: a failure then (the browser could not start)
// is the address's failure, however late.
TEST_F(FakeOpeners, xdgOpenStillRunningAfterThePatienceIsFollowedToItsEnd)
{
    const auto fifo = file("go");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    script("xdg-open",
        "echo started > '" + file("started").string() + "'\ncat '" + fifo.string()
            + "' > /dev/null\nexit 4");
    AddressAnswer answer(workspace.openUrl("https://tidemark.test/help"));
    ASSERT_TRUE(waitFor([&] { return fs::exists(file("started")); }));
    test::drainMainQueue();
    EXPECT_FALSE(answer.result()) << "no answer while it runs, within the patience";
    test::timers().fire();
    ASSERT_TRUE(answer.result() && answer.result()->isSuccess());
    EXPECT_TRUE(answer.result()->value().openerStillRuns);

    std::ofstream(fifo) << "go";
    ASSERT_TRUE(waitFor([&] { return answer.ended(); })) << "its end is told";
    ASSERT_FALSE(answer.result()->isSuccess());
    EXPECT_NE(
        answer.result()->error().message.find("xdg-open ended with status 4"), std::string::npos)
        << answer.result()->error().message;
}

// Every program started gets the environment the session gave this one at its start, not what
// this program set for itself since (its windowing platform), and without what meant this
// program's own start alone (its startup notification's identifier, its activation token): by
// posix_spawn (openers, the desktop's settings) and by a detached start alike.
TEST_F(FakeOpeners, startedProgramsGetTheEnvironmentTheSessionGaveThisOne)
{
    const auto restore = [](const char* name, const char* was) {
        if (was)
            ::setenv(name, was, 1);
        else
            ::unsetenv(name);
    };
    const std::string platformWas
        = std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    const bool hadPlatform = std::getenv("QT_QPA_PLATFORM") != nullptr;
    ::setenv("QT_QPA_PLATFORM", "wayland", 1);
    ::setenv("DESKTOP_STARTUP_ID", "tidemark-start_TIME4242", 1);
    ::setenv("XDG_ACTIVATION_TOKEN", "token-for-tidemark", 1);
    ::setenv("TIDEMARK_SESSION_VALUE", "from the session", 1);
    rememberLaunchEnvironment();
    // As the program does for itself after the start.
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("TIDEMARK_SESSION_VALUE", "changed since", 1);
    ::unsetenv("DESKTOP_STARTUP_ID");

    SystemProcessLauncher launcher({ bin });
    for (const char* road : { "run", "startDetached" }) {
        SCOPED_TRACE(road);
        const auto written = file(std::string("environment-") + road);
        script(road,
            "env > '" + written.string() + ".part'; mv '" + written.string() + ".part' '"
                + written.string() + "'");
        if (std::string(road) == "run") {
            auto token = launcher.run(bin / road, {}).sink([](const ProcessEnd&) {});
            ASSERT_TRUE(waitFor([&] { return fs::exists(written); }));
        } else {
            ASSERT_TRUE(launcher.startDetached(bin / road, {}).isSuccess());
            ASSERT_TRUE(waitFor([&] { return fs::exists(written); }));
        }
        std::ifstream in(written);
        std::set<std::string> entries;
        for (std::string line; std::getline(in, line);)
            entries.insert(line);
        EXPECT_TRUE(entries.contains("QT_QPA_PLATFORM=wayland"));
        EXPECT_TRUE(entries.contains("TIDEMARK_SESSION_VALUE=from the session"));
        for (const auto& entry : entries) {
            EXPECT_FALSE(entry.starts_with("DESKTOP_STARTUP_ID=")) << entry;
            EXPECT_FALSE(entry.starts_with("XDG_ACTIVATION_TOKEN=")) << entry;
        }
    }
    restore("QT_QPA_PLATFORM", hadPlatform ? platformWas.c_str() : nullptr);
    ::unsetenv("XDG_ACTIVATION_TOKEN");
    ::unsetenv("TIDEMARK_SESSION_VALUE");
}

TEST_F(FakeOpeners, runTellsHowAProgramEnded)
{
    SystemProcessLauncher launcher({ bin });
    script("seven", "exit 7");
    script("killed", "kill -KILL $$");
    struct Case {
        const char* program;
        ProcessEnd end;
    };
    for (const Case& c :
        { Case { "seven", { 7, std::nullopt } }, Case { "killed", { std::nullopt, SIGKILL } } }) {
        std::optional<ProcessEnd> told;
        bool finished = false;
        auto token = launcher.run(*launcher.findExecutable(c.program), {})
                         .sink([&](const ProcessEnd& end) { told = end; },
                             [&](const rx::Completion<WorkspaceError>& completion) {
                                 finished = completion.isFinished();
                             });
        ASSERT_TRUE(waitFor([&] { return finished; })) << c.program;
        EXPECT_EQ(told, c.end) << c.program;
    }

    std::optional<WorkspaceError> refused;
    auto token = launcher.run(bin / "missing", {})
                     .sink([](const ProcessEnd&) {},
                         [&](const rx::Completion<WorkspaceError>& completion) {
                             refused = completion.failure;
                         });
    ASSERT_TRUE(refused) << "told at once";
    EXPECT_NE(refused->message.find("Could not start"), std::string::npos) << refused->message;
}

TEST(MailtoTest, encodesEveryPartSoItArrivesUnchanged)
{
    MailMessage message { { "feedback@tidemark.app", "x+y@tidemark.app" }, "Tidemark & you?",
        "\n\n---\r\nTidemark 1.2 (34)\nLinux = é #1", {} };
    EXPECT_EQ(mailtoAddress(message),
        "mailto:feedback@tidemark.app,x%2By@tidemark.app?subject=Tidemark%20%26%20you%3F"
        "&body=%0D%0A%0D%0A---%0D%0ATidemark%201.2%20%2834%29%0D%0ALinux%20%3D%20%C3%A9%20%231");
    EXPECT_EQ(mailtoAddress({ { "a@b.org" }, "", "", {} }), "mailto:a@b.org");
}

// An address goes to xdg-open, fully encoded, and its end is the answer: opened when it ends
// well; a failure naming its status (3: a program it needs is missing, as where xdg-open is
// not installed at all) when it does not. What is no address starts nothing.
TEST(OpenUrlTest, opensValidAddressesThroughXdgOpenAndAnswersWithItsEnd)
{
    auto launcher = std::make_shared<RecordingLauncher>();
    Workspace workspace(launcher);
    const auto answer = [&](const std::string& address) {
        AddressAnswer answer(workspace.openUrl(address));
        test::drainMainQueue();
        EXPECT_TRUE(answer.ended()) << address;
        return answer.result();
    };
    const auto missing = answer("https://tidemark.app/help");
    ASSERT_TRUE(missing && !missing->isSuccess());
    EXPECT_EQ(missing->error().kind, WorkspaceError::Kind::noOpener);
    EXPECT_NE(missing->error().message.find("sudo apt install xdg-utils"), std::string::npos)
        << missing->error().message;

    launcher->installed = { "xdg-open" };
    const struct {
        const char* name;
        ProcessEnd end;
        std::optional<WorkspaceError::Kind> failure;
        std::string saying;
    } ends[] = {
        { "ends well", { 0, std::nullopt }, std::nullopt, "" },
        { "the browser failed", { 4, std::nullopt }, WorkspaceError::Kind::notOpened,
            "xdg-open ended with status 4" },
        { "a program it needs is missing", { 3, std::nullopt }, WorkspaceError::Kind::noOpener,
            "xdg-open ended with status 3" },
        { "ended by a signal", { std::nullopt, SIGTERM }, WorkspaceError::Kind::notOpened,
            "signal 15" },
    };
    for (const auto& e : ends) {
        launcher->ends["xdg-open"] = e.end;
        const auto result = answer("file:///usr/share/doc/tidemark/guide%20book.html");
        ASSERT_TRUE(result) << e.name;
        EXPECT_EQ(result->isSuccess(), !e.failure) << e.name;
        if (e.failure) {
            EXPECT_EQ(result->error().kind, *e.failure) << e.name;
            EXPECT_NE(result->error().message.find(e.saying), std::string::npos)
                << e.name << ": " << result->error().message;
        }
    }
    ASSERT_EQ(launcher->starts.size(), std::size(ends));
    EXPECT_EQ(launcher->starts[0].arguments,
        std::vector<std::string> { "file:///usr/share/doc/tidemark/guide%20book.html" });

    for (const char* notAnAddress : { "not an address", "", "-oProxyCommand=x" }) {
        const auto refused = answer(notAnAddress);
        EXPECT_TRUE(refused && !refused->isSuccess()) << notAnAddress;
    }
    EXPECT_EQ(launcher->starts.size(), std::size(ends)) << "started for what is no address";
}

// A file of a type the desktop has no program of its own for (an HTML page without a web
// browser) is not handed to xdg-open, which would open it as text in an editor and say it
// opened: it fails at once, naming the file and its type. Where a program opens the type, or
// what is opened is no file, xdg-open opens it.
TEST(OpenUrlTest, aFileNoProgramOpensIsNotHandedToXdgOpen)
{
    auto launcher = std::make_shared<RecordingLauncher>();
    launcher->installed = { "xdg-open" };
    launcher->programs
        = std::map<std::string, std::vector<std::string>> { { "text/plain", { "vim.desktop" } } };
    Workspace workspace(launcher);
    const auto answer = [&](const std::string& address) {
        AddressAnswer answer(workspace.openUrl(address));
        test::drainMainQueue();
        EXPECT_TRUE(answer.ended()) << address;
        return answer.result();
    };

    const auto refused = answer("file:///usr/share/doc/tidemark/guide%20book.html");
    ASSERT_TRUE(refused && !refused->isSuccess());
    EXPECT_EQ(refused->error().kind, WorkspaceError::Kind::noProgramForType);
    EXPECT_EQ(refused->error().file, "/usr/share/doc/tidemark/guide book.html");
    EXPECT_NE(refused->error().message.find("no program for text/html files"), std::string::npos)
        << refused->error().message;
    EXPECT_TRUE(launcher->starts.empty()) << "xdg-open was started";

    const auto text = answer("file:///usr/share/doc/tidemark/notes.txt");
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->isSuccess()) << "a text file has its editor";
    const auto web = answer("https://tidemark.app/help");
    ASSERT_TRUE(web);
    EXPECT_TRUE(web->isSuccess()) << "an address of the web is the opener's to place";
    (*launcher->programs)["text/html"] = { "firefox-esr.desktop" };
    const auto guide = answer("file:///usr/share/doc/tidemark/guide%20book.html");
    ASSERT_TRUE(guide);
    EXPECT_TRUE(guide->isSuccess()) << "with a web browser";
    ASSERT_EQ(launcher->starts.size(), 3u);
    EXPECT_EQ(launcher->starts[2].arguments,
        std::vector<std::string> { "file:///usr/share/doc/tidemark/guide%20book.html" });
}

TEST(RunningApplicationsTest, findsProgramsByExecutableInAProcTree)
{
    QTemporaryDir dir;
    auto root = fs::path(dir.path().toStdString());
    auto proc = root / "proc";
    auto app = root / "Apps With Blanks" / "tidemark";
    fs::create_directories(app.parent_path());
    std::ofstream(app) << "";
    fs::create_symlink(app, root / "linked-tidemark");
    auto process = [&](const std::string& pid, const std::string& exe) {
        fs::create_directories(proc / pid);
        if (!exe.empty())
            fs::create_symlink(exe, proc / pid / "exe");
    };
    process("12", "/usr/bin/bash");
    process("345", app.string());
    process("678", app.string() + " (deleted)"); // replaced on disk while it runs
    process("901", ""); // a kernel thread or a hidden process
    process("self", app.string()); // not a process directory
    fs::create_directories(proc / "sys");

    std::vector<int> pids;
    for (const auto& application : runningApplications(root / "linked-tidemark", proc))
        pids.push_back(application.processIdentifier);
    EXPECT_EQ(pids, (std::vector<int> { 345, 678 }));
    EXPECT_TRUE(isRunningForCurrentUser(app, proc));
    EXPECT_FALSE(isRunningForCurrentUser(root / "other", proc));
    EXPECT_TRUE(runningApplications(app, root / "no-proc").empty());

    // This very test, in the system's own table.
    auto self = fs::read_symlink("/proc/self/exe");
    bool found = false;
    for (const auto& application : runningApplications(self, "/proc"))
        found = found || application.processIdentifier == ::getpid();
    EXPECT_TRUE(found);
}

TEST(SystemInformationTest, namesTheKernel)
{
    EXPECT_NE(operatingSystemVersionString().find("(linux "), std::string::npos);
}

} // namespace
} // namespace tidemark

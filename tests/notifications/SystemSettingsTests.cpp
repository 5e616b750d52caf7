// The desktop's own settings programs: which one each desktop gets (never another desktop's),
// and what the user is told when it is missing, cannot start or ends badly (what to do, from
// the string tables; the program, its status or signal only in the log), which stand-in
// programs on a search path of the test's own show with real processes.
#include "notifications/SystemSettings.hpp"
#include "support/LogCapture.hpp"
#include "support/TestMainQueue.hpp"

#include <gmock/gmock.h>

#include <QTemporaryDir>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <sys/stat.h>

namespace tidemark {
namespace {

namespace fs = std::filesystem;
using Page = SystemSettingsPage;
using testing::HasSubstr;

// Programs "installed" by the test; nothing runs.
class FakeLauncher final : public ProcessLauncher {
public:
    // Only names in this set count as installed; every other name is reported as not found.
    explicit FakeLauncher(std::set<std::string> installed)
        : m_installed(std::move(installed))
    {
    }
    // Finds a program by the set alone, so no file need exist: with {"pavucontrol"} installed,
    // "pavucontrol" gives "/usr/bin/pavucontrol" and "kcmshell5" gives nothing.
    std::optional<fs::path> findExecutable(const std::string& name) const override
    {
        if (!m_installed.contains(name))
            return std::nullopt;
        return fs::path("/usr/bin") / name;
    }
    // Choosing a command must not launch anything, so any call here fails the test and returns a
    // failure result.
    rx::Result<int, WorkspaceError> startDetached(
        const fs::path& program, const std::vector<std::string>&) override
    {
        ADD_FAILURE() << "a settings program is followed to its end, never started detached: "
                      << program;
        return rx::Result<int, WorkspaceError>::failure({ "unexpected" });
    }
    // Fails the test as well, but still hands back a publisher that ends in failure, so a caller
    // waiting on it gets an end.
    rx::Publisher<ProcessEnd, WorkspaceError> run(
        const fs::path& program, const std::vector<std::string>&) override
    {
        ADD_FAILURE() << "nothing runs here: " << program;
        return rx::Fail<ProcessEnd, WorkspaceError>({ "unexpected" });
    }

private:
    std::set<std::string> m_installed;
};

// Each row builds a fresh SystemSettings on the fake launcher and only asks command() which
// program and arguments it would pick; nothing is run.
TEST(SystemSettings, EachDesktopGetsItsOwnProgramOrIsToldWhichToInstall)
{
    struct Case {
        std::string desktop;
        std::set<std::string> installed;
        Page page;
        // With no expected command the row expects a failure: each phrase of `saying` must appear
        // in the error's description, and `shown` must equal its message exactly.
        std::optional<SystemSettingsCommand> expected; // else a failure: `saying` in the log,
        std::vector<std::string> saying = {};
        std::string shown = {}; // and this on screen
    };
    // With every program installed, the choice can depend on the desktop alone; kcmshell6 is left
    // out so that it is picked only in the row that installs it.
    const std::set<std::string> everything { "gnome-control-center", "systemsettings", "kcmshell5",
        "xfce4-notifyd-config", "pavucontrol", "cinnamon-settings" };
    // Desktop strings are given as the session names them, including colon-separated lists such as
    // "ubuntu:GNOME" and "Budgie:GNOME", and in different letter cases such as "xfce" and "XFCE".
    const std::vector<Case> cases {
        { "GNOME", everything, Page::notifications,
            SystemSettingsCommand { "gnome-control-center", { "notifications" } } },
        { "ubuntu:GNOME", everything, Page::sound,
            SystemSettingsCommand { "gnome-control-center", { "sound" } } },
        // GNOME without its control centre: never KDE's programs.
        { "GNOME", { "kcmshell5", "systemsettings" }, Page::notifications, std::nullopt,
            { "GNOME's notification settings are in gnome-control-center, which is not "
              "installed (sudo apt install gnome-control-center)." },
            "GNOME's notification settings are in gnome-control-center, which is not installed. "
            "Install it with “sudo apt install gnome-control-center”." },
        // A mixer of no desktop stands in for a missing sound page.
        { "GNOME", { "kcmshell5", "pavucontrol" }, Page::sound,
            SystemSettingsCommand { "pavucontrol", {} } },
        { "KDE", everything, Page::notifications,
            SystemSettingsCommand { "systemsettings", { "kcm_notifications" } } },
        { "KDE", { "gnome-control-center", "kcmshell6", "kcmshell5" }, Page::notifications,
            SystemSettingsCommand { "kcmshell6", { "kcm_notifications" } } },
        { "KDE", { "kcmshell5" }, Page::sound,
            SystemSettingsCommand { "kcmshell5", { "kcm_pulseaudio" } } },
        { "KDE", { "gnome-control-center", "xfce4-notifyd-config" }, Page::notifications,
            std::nullopt,
            { "KDE Plasma's notification settings are in systemsettings",
                "sudo apt install systemsettings" },
            "KDE Plasma's notification settings are in systemsettings, which is not installed. "
            "Install it with “sudo apt install systemsettings”." },
        { "xfce", everything, Page::notifications,
            SystemSettingsCommand { "xfce4-notifyd-config", {} } },
        { "XFCE", everything, Page::sound, SystemSettingsCommand { "pavucontrol", {} } },
        // Xfce without pavucontrol: never kcmshell5 kcm_pulseaudio.
        { "XFCE", { "kcmshell5", "systemsettings", "gnome-control-center" }, Page::sound,
            std::nullopt,
            { "Xfce's sound settings are in pavucontrol, which is not installed (sudo apt "
              "install pavucontrol)." },
            "Xfce's sound settings are in pavucontrol, which is not installed. Install it with "
            "“sudo apt install pavucontrol”." },
        { "XFCE", { "kcmshell5", "gnome-control-center" }, Page::notifications, std::nullopt,
            { "xfce4-notifyd-config", "sudo apt install xfce4-notifyd" },
            "Xfce's notification settings are in xfce4-notifyd-config, which is not installed. "
            "Install it with “sudo apt install xfce4-notifyd”." },
        // A session that names two desktops gets the second's where the first's is missing.
        { "Budgie:GNOME", { "gnome-control-center" }, Page::notifications,
            SystemSettingsCommand { "gnome-control-center", { "notifications" } } },
        { "X-Cinnamon", everything, Page::notifications,
            SystemSettingsCommand { "cinnamon-settings", { "notifications" } } },
        // Desktops nothing is known of: no desktop's notification settings, a mixer of none.
        { "sway", everything, Page::notifications, std::nullopt,
            { "Tidemark knows no notification settings program of this desktop "
              "(XDG_CURRENT_DESKTOP is \"sway\")",
                "the notification server's own settings" },
            "Tidemark knows no notification settings program of this desktop. How notifications "
            "show is set in your notification server's own settings." },
        { "", { "kcmshell5", "pavucontrol" }, Page::sound,
            SystemSettingsCommand { "pavucontrol", {} } },
        { "", { "kcmshell5", "gnome-control-center" }, Page::sound, std::nullopt,
            { "XDG_CURRENT_DESKTOP is not set",
                "pavucontrol, which is not installed (sudo apt install pavucontrol)" },
            "Tidemark knows no sound settings program of this desktop. The volume of "
            "notification sounds is set in pavucontrol, which is not installed. Install it with "
            "“sudo apt install pavucontrol”." },
    };
    for (const auto& c : cases) {
        // Labels every failure with the row's desktop and page, so the failing row can be told
        // apart from the others.
        SCOPED_TRACE(
            "\"" + c.desktop + "\", " + (c.page == Page::sound ? "sound" : "notifications"));
        const SystemSettings settings(std::make_shared<FakeLauncher>(c.installed));
        const auto chosen = settings.command(c.page, c.desktop);
        if (c.expected) {
            // If success was expected but not given, the error's description is printed to show
            // why.
            ASSERT_TRUE(chosen.isSuccess()) << chosen.error().description;
            EXPECT_EQ(chosen.value(), *c.expected);
        } else {
            // If a failure was expected but a command was chosen, the chosen program is printed.
            ASSERT_FALSE(chosen.isSuccess()) << chosen.value().program;
            // The description is checked only by substring, while the message below must match
            // word for word.
            for (const auto& words : c.saying)
                EXPECT_THAT(chosen.error().description, HasSubstr(words));
            EXPECT_EQ(chosen.error().message, c.shown);
        }
    }
}

// --- Stand-in programs ------------------------------------------------------------------

// Everything a page's opening told, in order, and whether it finished.
struct Outcomes {
    // One entry per outcome the page's opening published: nothing means the page opened, and a
    // value carries the failure's description and message.
    std::vector<SystemSettingsOutcome> told;
    // Set only when the publisher completes.
    bool finished = false;
};

// These tests start real processes through SystemProcessLauncher, which searches only the test's
// own bin directory inside a temporary directory.
class StandInSettingsPrograms : public testing::Test {
protected:
    void SetUp() override
    {
        // bin and ran both live in the temporary directory, so nothing can work if it was not
        // created.
        ASSERT_TRUE(m_dir.isValid());
        fs::create_directories(bin);
    }

    // A shell script named `name` in the search path that notes how it was started, then
    // runs `body`.
    void program(const std::string& name, const std::string& body)
    {
        // Each script starts by appending "name arguments" to the ran file, so ranPrograms() lists
        // every start in order; because $* joins the arguments after a space, a start with no
        // arguments reads "pavucontrol \n".
        const auto path = bin / name;
        std::ofstream(path) << "#!/bin/sh\necho \"" << name << " $*\" >> '" << ran.string() << "'\n"
                            << body << "\n";
        // owner_all sets read, write and execute for the owner only, which is enough for the
        // launcher to run the script.
        fs::permissions(path, fs::perms::owner_all);
    }
    // Gives the whole ran file, or an empty string when no script started, since the file then
    // does not exist and nothing is read.
    std::string ranPrograms() const
    {
        std::ifstream in(ran);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The desktop goes to the constructor here, unlike command(page, desktop) above; the launcher
    // looks only in bin.
    SystemSettings settingsOn(const std::string& desktop)
    {
        return SystemSettings(
            std::make_shared<SystemProcessLauncher>(std::vector<fs::path> { bin }), desktop);
    }

    // Runs the main queue until `condition`, for as long as a loaded machine may need.
    static bool waitFor(const std::function<bool()>& condition)
    {
        // Sixty seconds leaves room for a slow, loaded machine to start shell scripts.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < limit) {
            // Outcomes are delivered on the test main queue, so each pass drains it before
            // checking the condition, then yields so the process threads can run.
            test::drainMainQueue();
            if (condition())
                return true;
            std::this_thread::yield();
        }
        return false;
    }

    // The sinks capture `outcomes` by reference, so it must outlive the subscription; the tests
    // keep the returned token in a local for the whole wait.
    static rx::Cancellable follow(SystemSettings& settings, Page page, Outcomes& outcomes)
    {
        return settings.open(page).sink(
            [&](const SystemSettingsOutcome& outcome) { outcomes.told.push_back(outcome); },
            [&](const rx::Completion<rx::Never>&) { outcomes.finished = true; });
    }

    // Members initialise in declaration order, so m_dir must come first: bin and ran are built
    // from its path.
    QTemporaryDir m_dir;
    fs::path bin = fs::path(m_dir.path().toStdString()) / "bin";
    fs::path ran = fs::path(m_dir.path().toStdString()) / "ran";
};

// The real-process counterpart of the table above: the chosen script must actually run with the
// right arguments, and a bad end must reach both the outcome and the log.
TEST_F(StandInSettingsPrograms, TheDesktopsProgramRunsAndABadEndIsShownAndLogged)
{
    struct Case {
        const char* what;
        std::string desktop;
        Page page;
        // A case's own body for a program takes precedence over the body of the same name in
        // `others`.
        std::map<std::string, std::string> programs; // name: body
        std::string expectedRan;
        std::vector<std::string> failure; // in the log; empty: opened
        std::string shown = {}; // what the person reads of the failure
    };
    // Every case has other desktops' programs on the path, which must never run.
    const std::map<std::string, std::string> others { { "kcmshell5", "exit 0" },
        { "gnome-control-center", "exit 0" }, { "xfce4-notifyd-config", "exit 0" } };
    const std::vector<Case> cases {
        { "GNOME, its program opens the page", "GNOME", Page::notifications, {},
            "gnome-control-center notifications\n", {} },
        { "KDE, its program ends with status 1", "KDE", Page::sound, { { "kcmshell5", "exit 1" } },
            "kcmshell5 kcm_pulseaudio\n",
            { "The sound settings could not be opened: kcmshell5 kcm_pulseaudio ended with "
              "status 1.",
                "plasma-pa" },
            "The sound settings couldn't be opened. KDE Plasma's sound page comes with "
            "plasma-pa: install it with “sudo apt install plasma-pa”." },
        { "Xfce, its program missing", "XFCE", Page::sound, {}, "",
            { "Xfce's sound settings are in pavucontrol, which is not installed" },
            "Xfce's sound settings are in pavucontrol, which is not installed. Install it with "
            "“sudo apt install pavucontrol”." },
        { "Xfce, its program opens the page", "XFCE", Page::notifications, {},
            "xfce4-notifyd-config \n", {} },
        { "an unknown desktop, no program of its own", "sway", Page::notifications, {}, "",
            { "knows no notification settings program" },
            "Tidemark knows no notification settings program of this desktop. How notifications "
            "show is set in your notification server's own settings." },
        { "an unknown desktop, a mixer of no desktop", "sway", Page::sound,
            { { "pavucontrol", "exit 0" } }, "pavucontrol \n", {} },
        { "GNOME, its program killed", "GNOME", Page::sound,
            { { "gnome-control-center", "kill -TERM $$" } }, "gnome-control-center sound\n",
            { "gnome-control-center sound was ended by signal 15" },
            "The sound settings couldn't be opened. Try again, or open them from your desktop's "
            "menu." },
    };
    // Every row starts from an empty bin and no ran file, so scripts and starts from an earlier
    // row cannot leak into this one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(bin);
        fs::create_directories(bin);
        fs::remove(ran);
        auto programs = c.programs;
        // map::insert keeps existing keys, so a row's kcmshell5 "exit 1" stays and is not replaced
        // by the "exit 0" from `others`.
        programs.insert(others.begin(), others.end());
        for (const auto& [name, body] : programs)
            program(name, body);
        // A fresh capture per row, so the once-only counts below cover this row's opening alone.
        test::LogCapture log;
        auto settings = settingsOn(c.desktop);
        Outcomes outcomes;
        auto token = follow(settings, c.page, outcomes);
        ASSERT_TRUE(waitFor([&] { return outcomes.finished; }));
        EXPECT_EQ(ranPrograms(), c.expectedRan);
        // Each of these programs ends promptly, so exactly one outcome comes before the publisher
        // completes.
        ASSERT_EQ(outcomes.told.size(), 1u);
        if (c.failure.empty()) {
            // The streamed value is printed only when the check fails, which is exactly when the
            // outcome holds a failure.
            EXPECT_EQ(outcomes.told.front(), std::nullopt) << *outcomes.told.front();
            EXPECT_EQ(log.count("could not be opened"), 0u);
        } else {
            ASSERT_TRUE(outcomes.told.front());
            for (const auto& words : c.failure) {
                EXPECT_THAT(outcomes.told.front()->description, HasSubstr(words));
                // Each phrase must be logged exactly once, which catches both a missing log entry
                // and a doubled one.
                EXPECT_EQ(log.count(words), 1u) << "logged once: " << words;
            }
            EXPECT_EQ(outcomes.told.front()->message, c.shown);
        }
    }
}

TEST_F(StandInSettingsPrograms, AProgramThatCannotStartSaysWhy)
{
    // The file is found and executable, but its interpreter does not exist, so starting it fails
    // before any script line runs.
    std::ofstream(bin / "gnome-control-center") << "#!/nonexistent/interpreter\n";
    fs::permissions(bin / "gnome-control-center", fs::perms::owner_all);
    auto settings = settingsOn("GNOME");
    Outcomes outcomes;
    auto token = follow(settings, Page::notifications, outcomes);
    ASSERT_TRUE(waitFor([&] { return outcomes.finished; }));
    ASSERT_EQ(outcomes.told.size(), 1u);
    ASSERT_TRUE(outcomes.told.front());
    // The description names both the page and the program, while the message below tells the user
    // only what to do.
    EXPECT_THAT(outcomes.told.front()->description,
        HasSubstr("The notification settings could not be opened"));
    EXPECT_THAT(outcomes.told.front()->description, HasSubstr("gnome-control-center"));
    EXPECT_EQ(outcomes.told.front()->message,
        "The notification settings couldn't be opened. Try again, or open them from your "
        "desktop's menu.");
}

// A program that waits (an error dialog, say) counts as opened once the patience runs out;
// when it then ends badly, that failure is told and logged, however late.
TEST_F(StandInSettingsPrograms, AFailureThatComesLateIsToldWhenItComes)
{
    // The script blocks reading this FIFO until the test writes to it, which keeps the program
    // running for as long as the test needs.
    const auto fifo = fs::path(m_dir.path().toStdString()) / "close-the-dialog";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto started = fs::path(m_dir.path().toStdString()) / "started";
    // `started` marks that the script is running before it blocks on the FIFO; once the FIFO is
    // written, it ends with status 1.
    program("kcmshell5",
        "touch '" + started.string() + "'\ncat '" + fifo.string() + "' > /dev/null\nexit 1");
    test::LogCapture log;
    auto settings = settingsOn("KDE");
    Outcomes outcomes;
    auto token = follow(settings, Page::notifications, outcomes);
    // Waits for the real process before judging silence, because a check made before the script
    // starts would prove nothing.
    ASSERT_TRUE(waitFor([&] { return fs::exists(started); }));
    // Delivers anything already queued, so an outcome published too early would show up in the
    // next check.
    test::drainMainQueue();
    EXPECT_TRUE(outcomes.told.empty()) << "nothing said while it runs, within the patience";
    // Firing the test timers ends the patience, and the still-running program then counts as
    // opened: a single empty outcome, with no completion yet.
    test::timers().fire();
    ASSERT_EQ(outcomes.told, std::vector<SystemSettingsOutcome> { std::nullopt });
    // The patience timer is not re-armed once it has fired.
    EXPECT_EQ(test::timers().running(), 0u) << "the patience is over";
    EXPECT_FALSE(outcomes.finished);

    // Opening the FIFO for writing and closing it lets cat finish, so the script goes on to exit
    // 1.
    std::ofstream(fifo) << "close";
    ASSERT_TRUE(waitFor([&] { return outcomes.finished; }));
    // The late failure arrives as a second outcome, after the first one that said the page had
    // opened.
    ASSERT_EQ(outcomes.told.size(), 2u);
    const std::string failure = "The notification settings could not be opened: kcmshell5 "
                                "kcm_notifications ended with status 1.";
    ASSERT_TRUE(outcomes.told.back());
    EXPECT_EQ(outcomes.told.back()->description, failure);
    EXPECT_EQ(outcomes.told.back()->message,
        "The notification settings couldn't be opened. Try again, or open them from your "
        "desktop's menu.");
    // The late failure is logged exactly once, even though the first outcome already said the page
    // had opened.
    EXPECT_EQ(log.count(failure), 1u);
}

} // namespace
} // namespace tidemark

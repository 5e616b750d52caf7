/*
 * Tests the login-item support that writes desktop entries into an autostart folder. It covers
 * quoting and splitting of Exec lines, reading and writing of entries, finding the launcher beside
 * the application, and both paths of LoginItems. The newer path registers the application with a
 * login marker; the older one enables the launcher by its identifier. A fixture makes a temporary
 * root with both programs in a folder whose name holds a blank and a dollar, and points the
 * configuration's autostart folder inside it. Each test builds LoginItems from that configuration,
 * acts, then inspects the files and modes left behind.
 */
#include "platform/loginitems/LoginItems.hpp"
#include "platform/loginitems/DesktopEntry.hpp"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "support/OrdinaryUser.hpp"

#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace tidemark {
namespace {

namespace fs = std::filesystem;

// Binary mode gives the bytes back exactly, escapes and line ends included; a file that cannot be
// opened yields an empty string.
std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Missing parent folders are made first, so a path deep inside the temporary root is written in
// one call; the unnamed stream is flushed and closed at the end of the statement.
void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Sorted because directory_iterator gives no order, so the result can be compared with a fixed
// list. This is how tests prove that no temporary or second entry was left in the folder.
std::vector<std::string> folderContents(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each argument list goes through execLine and back through splitExecLine unchanged, then again
// embedded in a whole entry and read with parseDesktopEntry. Blanks, dollars, backticks,
// backslashes, percent signs, quotes, an empty argument, tabs and newlines must all survive both
// layers.
TEST(DesktopEntryTest, execLinesStartTheSameArguments)
{
    const std::vector<std::vector<std::string>> cases = {
        { "/usr/bin/tidemark", "--launched-at-login" },
        { "/home/a b/Tide Mark/tidemark" },
        { "/opt/$HOME/`x`/tidemark", "say \"hi\"" },
        { "/srv/back\\slash/100%/tidemark", "%U" },
        { "/tmp/quote'and;amp&/tidemark", "" },
        { "/tmp/tab\there/tidemark", "new\nline" },
    };
    for (const auto& arguments : cases) {
        // A literal "%U" argument must come back as it is, although a bare %U in a line from
        // another writer is dropped as a field code (see the next test), so execLine has to escape
        // the percent sign.
        auto line = execLine(arguments);
        // The escaped line is streamed with each failure, so the form that went wrong is visible.
        EXPECT_EQ(splitExecLine(line), arguments) << line;
        // And through a whole file, whose own escaping comes on top.
        auto entry = parseDesktopEntry(desktopEntryText({ { "Exec", line }, { "Name", "T" } }));
        ASSERT_TRUE(entry) << line;
        EXPECT_EQ(entry->command(), arguments) << line;
    }
}

// Every value written reads back as it was, whatever its blanks and escapes: the reader
// trims blanks around a value, so one at either end must be written escaped.
TEST(DesktopEntryTest, valuesReadBackAsWritten)
{
    // Blanks at either end, a lone blank, tabs, backslashes, a newline and a carriage return. Each
    // value gets its own key Key0, Key1 and so on, and all of them are written into one entry.
    const std::vector<std::string> values = { "plain", " leading", "trailing ", "  both  ", " ",
        "tab\tand\\backslash", "line\nbreak\r", "\tends in a tab\t", "back\\s" };
    std::vector<std::pair<std::string, std::string>> keys;
    for (std::size_t i = 0; i < values.size(); ++i)
        keys.emplace_back("Key" + std::to_string(i), values[i]);
    // All values share one text, so a newline inside one value must not split it into a second
    // line that the reader takes as a new key.
    const auto entry = parseDesktopEntry(desktopEntryText(keys));
    ASSERT_TRUE(entry);
    for (const auto& [key, value] : keys)
        EXPECT_EQ(entry->value(key), value) << "\"" << value << "\"";
}

// Entries written elsewhere may hold field codes and extra blanks. The reader drops %U and
// collapses runs of blanks outside quotes. An unclosed quote or an unknown code such as %Z makes
// splitExecLine return nullopt.
TEST(DesktopEntryTest, readsEntriesOfOtherWritersAndRejectsBrokenOnes)
{
    EXPECT_EQ(splitExecLine("tidemark %U --x"), (std::vector<std::string> { "tidemark", "--x" }));
    EXPECT_EQ(splitExecLine("  a   \"b c\" "), (std::vector<std::string> { "a", "b c" }));
    EXPECT_EQ(splitExecLine("\"unterminated"), std::nullopt);
    EXPECT_EQ(splitExecLine("a %Z"), std::nullopt);

    // Blanks around the equals sign are trimmed, and Hidden=true makes isDisabled true. The Name
    // under the later Desktop Action group does not replace the main group's Name. A key with no
    // group before it makes the whole text unreadable.
    auto entry = parseDesktopEntry("# comment\n[Desktop Entry]\nName = Tide\nHidden=true\n"
                                   "[Desktop Action new]\nName=Other\n");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->value("Name"), "Tide");
    EXPECT_TRUE(entry->isDisabled());
    EXPECT_EQ(parseDesktopEntry("Name=no group\n"), std::nullopt);
}

// companionProgram takes the running program's path and a path relative to its folder. The
// expected results hold no "..", so the relative part must come back resolved, not just appended.
TEST(CompanionProgramTest, findsTheOtherProgramInTheInstalledLayoutOrBesideItself)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path root(dir.path().toStdString());
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::string self;
        std::string expected;
    };
    // When neither candidate exists, the installed layout's path is still returned, as the
    // "neither" case shows.
    const std::vector<Case> cases = {
        { "installed", { "usr/bin/tidemark", "usr/libexec/tidemark-launcher" }, "usr/bin/tidemark",
            "usr/libexec/tidemark-launcher" },
        { "build tree", { "build/tidemark", "build/tidemark-launcher" }, "build/tidemark",
            "build/tidemark-launcher" },
        // A stale copy beside the installed program is not what the installation put there.
        { "both",
            { "opt/bin/tidemark", "opt/bin/tidemark-launcher", "opt/libexec/tidemark-launcher" },
            "opt/bin/tidemark", "opt/libexec/tidemark-launcher" },
        { "neither", { "lone/bin/tidemark" }, "lone/bin/tidemark",
            "lone/libexec/tidemark-launcher" },
        // A folder of that name is no program.
        { "folder", { "dir/bin/tidemark", "dir/libexec/tidemark-launcher/x" }, "dir/bin/tidemark",
            "dir/libexec/tidemark-launcher" },
    };
    // All cases share one root but each lives in its own top folder, so files written for one case
    // cannot satisfy another.
    for (const auto& c : cases) {
        for (const auto& file : c.files)
            writeFile(root / file, "#!/bin/sh\n");
        EXPECT_EQ(
            companionProgram(root / c.self, "../libexec/tidemark-launcher"), root / c.expected)
            << c.name;
    }
    // And the other way round, from the launcher to the application.
    EXPECT_EQ(companionProgram(root / "usr/libexec/tidemark-launcher", "../bin/tidemark"),
        root / "usr/bin/tidemark");
}

// Gives each test a fresh temporary root, two stub programs and a configuration whose autostart
// folder does not exist yet, so the folder seen by each test is the one the code under test made.
// The operating system version is left at its default, which the first test requires to count as
// at least 13.0.
class LoginItemsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        root = fs::path(m_dir.path().toStdString());
        // A folder with a blank and a dollar: both must survive the Exec line.
        auto programs = root / "Tide Mark $apps";
        writeFile(programs / "tidemark", "#!/bin/sh\n");
        writeFile(programs / "tidemark-launcher", "#!/bin/sh\n");
        configuration.autostartDirectory = root / "config" / "autostart";
        configuration.bundleIdentifier = "com.tidemark.Tidemark";
        configuration.applicationExecutable = programs / "tidemark";
        configuration.launcherExecutable = programs / "tidemark-launcher";
    }

    // Entry names are the bundle identifier plus .desktop; the launcher's adds the -OpenAtLogin
    // suffix, the same string launcherIdentifier returns.
    fs::path appEntry() const
    {
        return configuration.autostartDirectory / "com.tidemark.Tidemark.desktop";
    }
    fs::path launcherEntry() const
    {
        return configuration.autostartDirectory / "com.tidemark.Tidemark-OpenAtLogin.desktop";
    }
    // Gives an empty list when the file is missing, cannot be parsed or has no usable Exec, so
    // tests compare one value in every case.
    std::vector<std::string> commandOf(const fs::path& entryPath) const
    {
        auto entry = parseDesktopEntry(readFile(entryPath));
        return entry && entry->command() ? *entry->command() : std::vector<std::string> {};
    }

    QTemporaryDir m_dir;
    fs::path root;
    LoginItemsConfiguration configuration;
};

// Registers, checks that the command is the application followed by the marker and that
// wasLaunchedAsLoginItem recognises exactly that, then unregisters twice.
TEST_F(LoginItemsTest, theNewerPathRegistersTheApplicationWithTheLoginMarker)
{
    LoginItems items(configuration);
    ASSERT_TRUE(items.isOperatingSystemAtLeast({ 13, 0 }));
    auto service = items.mainAppService();
    EXPECT_EQ(service.status(), AppServiceStatus::notRegistered);

    ASSERT_TRUE(service.registerService().isSuccess());
    EXPECT_EQ(service.status(), AppServiceStatus::enabled);
    auto command = commandOf(appEntry());
    EXPECT_EQ(command,
        (std::vector<std::string> {
            configuration.applicationExecutable.string(), "--launched-at-login" }));
    EXPECT_TRUE(wasLaunchedAsLoginItem(command));
    // The program alone, without the marker, is not a launch at login.
    EXPECT_FALSE(wasLaunchedAsLoginItem(std::vector<std::string> { command.front() }));
    // Written in place of a temporary file, nothing left beside it.
    EXPECT_EQ(folderContents(configuration.autostartDirectory),
        std::vector<std::string> { "com.tidemark.Tidemark.desktop" });

    ASSERT_TRUE(service.unregisterService().isSuccess());
    EXPECT_FALSE(fs::exists(appEntry()));
    EXPECT_EQ(service.status(), AppServiceStatus::notRegistered);
    // Turning off what is already off is no failure.
    EXPECT_TRUE(service.unregisterService().isSuccess());
}

TEST_F(LoginItemsTest, theOlderPathEnablesTheLauncherByItsIdentifier)
{
    // Below 13.0 the older path applies: the launcher's entry is written under its own identifier,
    // carries no marker, and no application entry appears.
    configuration.operatingSystemVersion = { 12, 6 };
    LoginItems items(configuration);
    EXPECT_FALSE(items.isOperatingSystemAtLeast({ 13, 0 }));
    EXPECT_EQ(items.launcherIdentifier(), "com.tidemark.Tidemark-OpenAtLogin");

    EXPECT_TRUE(items.setLoginItemEnabled(items.launcherIdentifier(), true));
    EXPECT_EQ(commandOf(launcherEntry()),
        std::vector<std::string> { configuration.launcherExecutable.string() });
    EXPECT_FALSE(fs::exists(appEntry()));
    // loginItemService reads the same file, so its status follows what setLoginItemEnabled wrote.
    EXPECT_EQ(
        items.loginItemService(items.launcherIdentifier()).status(), AppServiceStatus::enabled);

    EXPECT_TRUE(items.setLoginItemEnabled(items.launcherIdentifier(), false));
    EXPECT_FALSE(fs::exists(launcherEntry()));
}

TEST_F(LoginItemsTest, theLauncherEntryOfAnOlderSystemCanBeClearedOnTheNewerPath)
{
    // A copy of the configuration with an older version is built in a lambda, so the fixture's
    // configuration keeps its default for the second LoginItems.
    LoginItems older([&] {
        auto c = configuration;
        c.operatingSystemVersion = { 12, 0 };
        return c;
    }());
    ASSERT_TRUE(older.setLoginItemEnabled(older.launcherIdentifier(), true));

    LoginItems items(configuration);
    // After the system reaches the newer path, the launcher's old entry can still be disabled and
    // unregistered; both succeed, and afterwards only the application's entry remains.
    EXPECT_TRUE(items.setLoginItemEnabled(items.launcherIdentifier(), false));
    EXPECT_TRUE(items.loginItemService(items.launcherIdentifier()).unregisterService().isSuccess());
    ASSERT_TRUE(items.mainAppService().registerService().isSuccess());
    EXPECT_EQ(folderContents(configuration.autostartDirectory),
        std::vector<std::string> { "com.tidemark.Tidemark.desktop" });
}

TEST_F(LoginItemsTest, anUnwritableFolderIsAnErrorOnBothPaths)
{
    // A file where the folder should be: fails for every user, root included.
    writeFile(root / "config", "not a folder");
    LoginItems items(configuration);

    // The error's localised description names the autostart folder, and a failed register leaves
    // the status at notRegistered. The older path reports the same failure as false.
    auto result = items.mainAppService().registerService();
    ASSERT_FALSE(result.isSuccess());
    EXPECT_NE(result.error().localizedDescription().find("autostart"), std::string::npos);
    EXPECT_EQ(items.mainAppService().status(), AppServiceStatus::notRegistered);
    EXPECT_FALSE(items.setLoginItemEnabled(items.launcherIdentifier(), true));
}

// Status is read from the file on each call, not remembered from the last register, so changes
// made by the desktop show at once.
TEST_F(LoginItemsTest, statusFollowsWhatTheDesktopDidToTheEntry)
{
    LoginItems items(configuration);
    auto service = items.mainAppService();
    ASSERT_TRUE(service.registerService().isSuccess());

    // Switched off in the desktop's startup settings.
    writeFile(appEntry(), readFile(appEntry()) + "Hidden=true\n");
    // A Hidden entry counts as requiresApproval; registering again rewrites it as enabled.
    EXPECT_EQ(service.status(), AppServiceStatus::requiresApproval);
    ASSERT_TRUE(service.registerService().isSuccess());
    EXPECT_EQ(service.status(), AppServiceStatus::enabled);

    // Left by an installation elsewhere: not ours, registering replaces it.
    writeFile(
        appEntry(), desktopEntryText({ { "Type", "Application" }, { "Exec", "/old/tidemark" } }));
    // An Exec naming another program is reported as notRegistered, and registering replaces that
    // entry.
    EXPECT_EQ(service.status(), AppServiceStatus::notRegistered);
    ASSERT_TRUE(service.registerService().isSuccess());
    EXPECT_EQ(service.status(), AppServiceStatus::enabled);

    // The program is gone.
    fs::remove(configuration.applicationExecutable);
    // With the program gone the status is notFound, and registering fails rather than writing an
    // entry for it.
    EXPECT_EQ(service.status(), AppServiceStatus::notFound);
    EXPECT_FALSE(service.registerService().isSuccess());
}

// The entry lies in a place the session's other programs read: a new one is readable by all
// whatever the umask, as such entries are, and one written again keeps the mode its person gave
// it (an entry made private stays so).
TEST_F(LoginItemsTest, theEntryIsReadableByAllWhenNewAndKeepsTheModeItWasGiven)
{
    // Returns only the permission bits (setuid, setgid and sticky included), or -1 when stat
    // fails, so a missing file shows as its own value.
    const auto mode = [](const fs::path& path) {
        struct stat info { };
        return ::stat(path.c_str(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    // Under a umask of 077 a plainly created file would be 0600, so the 0644 expected below shows
    // the mode is set explicitly. The old mask is put back at the end.
    const mode_t saved = ::umask(077);
    LoginItems items(configuration);
    auto service = items.mainAppService();
    ASSERT_TRUE(service.registerService().isSuccess());
    EXPECT_EQ(mode(appEntry()), 0644);
    // The entry is narrowed and then registered over. The rewrite must keep 0600 and still leave a
    // single file in the folder.
    ASSERT_EQ(::chmod(appEntry().c_str(), 0600), 0);
    ASSERT_TRUE(service.registerService().isSuccess());
    EXPECT_EQ(mode(appEntry()), 0600) << "the mode the person gave it is kept";
    EXPECT_EQ(folderContents(configuration.autostartDirectory),
        std::vector<std::string> { appEntry().filename().string() });
    ::umask(saved);
}

// Only the launcher's identifier is accepted. Another identifier, or one whose path parts would
// leave the autostart folder, returns false for enabling and for disabling, and the folder is not
// even made.
TEST_F(LoginItemsTest, identifiersThatAreNotOursOrLeaveTheFolderDoNothing)
{
    LoginItems items(configuration);
    EXPECT_FALSE(items.setLoginItemEnabled("org.other.App", true));
    EXPECT_FALSE(items.setLoginItemEnabled("../../escape", true));
    EXPECT_FALSE(items.setLoginItemEnabled("../../escape", false));
    EXPECT_FALSE(fs::exists(configuration.autostartDirectory));
}

// What lies in the autostart folder runs at the person's login: a folder the program makes
// for it is theirs alone, also where the umask is 000 (another user could drop an entry into
// one open to all); a ~/.config that is there keeps its mode, and so does the home.
TEST_F(LoginItemsTest, anAutostartFolderItMakesIsThePersonsAloneWhateverTheUmask)
{
    // The root is handed to another user with 0755, so that user's child process can make homes in
    // it.
    const auto user = test::ordinaryUser();
    ::chmod(root.c_str(), 0755);
    ASSERT_EQ(::chown(root.c_str(), user.uid, user.gid), 0);
    // Two umasks, each with and without an existing ~/.config, give four homes under one root,
    // each named after its case.
    for (const mode_t mask : { mode_t(022), mode_t(0) }) {
        for (const bool configThere : { true, false }) {
            // runAsOrdinaryUser returns the lambda's string; an empty string means every mode was
            // as expected.
            EXPECT_EQ(test::runAsOrdinaryUser([&]() -> std::string {
                ::umask(mask);
                const fs::path home = root
                    / (std::string(mask ? "umask-022" : "umask-000")
                        + (configThere ? "-config" : "-fresh"));
                ::mkdir(home.c_str(), 0755);
                ::chmod(home.c_str(), 0755);
                if (configThere) {
                    ::mkdir((home / ".config").c_str(), 0755);
                    ::chmod((home / ".config").c_str(), 0755);
                }
                auto made = configuration;
                made.autostartDirectory = home / ".config" / "autostart";
                LoginItems items(made);
                if (!items.mainAppService().registerService().isSuccess())
                    return "not registered";
                const auto mode = [](const fs::path& path) {
                    struct stat info { };
                    return ::stat(path.c_str(), &info) == 0 ? int(info.st_mode & 07777) : -1;
                };
                std::string problems;
                if (mode(made.autostartDirectory) != 0700)
                    problems += "autostart is " + std::to_string(mode(made.autostartDirectory));
                // A ~/.config made by the code is 0700 like the autostart folder below it, while
                // one that was already there keeps its 0755.
                if (mode(home / ".config") != (configThere ? 0755 : 0700))
                    problems += " ~/.config is " + std::to_string(mode(home / ".config"));
                if (mode(home) != 0755)
                    problems += " the home is " + std::to_string(mode(home));
                return problems;
            }),
                "")
                << "umask " << std::oct << mask << (configThere ? ", ~/.config there" : "");
        }
    }
}

// The argc and argv form. The marker counts only after index zero, so a program whose own name
// equals the marker is not taken as launched at login.
TEST(LaunchInformationTest, theMarkerIsAnArgumentAfterTheProgram)
{
    const char* atLogin[] = { "tidemark", "--launched-at-login" };
    const char* byUser[] = { "tidemark" };
    const char* markerAsProgram[] = { "--launched-at-login" };
    EXPECT_TRUE(wasLaunchedAsLoginItem(2, atLogin));
    EXPECT_FALSE(wasLaunchedAsLoginItem(1, byUser));
    EXPECT_FALSE(wasLaunchedAsLoginItem(1, markerAsProgram));
}

} // namespace
} // namespace tidemark

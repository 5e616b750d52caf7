#include "MiddlewareTestSupport.hpp"

#include "settings/middleware/SettingsMiddleware.hpp"

namespace tidemark {
namespace {

using namespace test;

// Open at login through the real autostart folder of a temporary home, on the newer path
// (the application's own entry) or the older one (the launcher's entry).
struct OpenAtLoginFixture : testing::TestWithParam<int> {
    StoredSettings settings;
    fs::path programs = settings.folder / "bin";
    fs::path autostart = settings.folder / "config" / "autostart";
    std::vector<std::string> reports;
    std::shared_ptr<SettingsService> service;
    std::optional<AppTestStore> store;

    void SetUp() override
    {
        LoginItemsConfiguration configuration;
        configuration.autostartDirectory = autostart;
        configuration.bundleIdentifier = "com.tidemark.Tidemark";
        configuration.applicationExecutable = programs / "tidemark";
        configuration.launcherExecutable = programs / "tidemark-launcher";
        configuration.operatingSystemVersion = { GetParam(), 0 };
        for (const auto& program :
            { configuration.applicationExecutable, configuration.launcherExecutable }) {
            writeFile(program, "#!/bin/sh\n");
            fs::permissions(program, fs::perms::owner_all);
        }
        service = std::make_shared<SettingsService>(std::make_shared<LoginItems>(configuration));
        store.emplace(AppState::initial(testStart(), testCalendar()),
            rootReducer(std::make_shared<ManualClock>(testStart())),
            std::vector<AppMiddleware> { userSettingsMiddleware(settings.service),
                makeSettingsMiddleware(
                    service, [this](const std::string& message) { reports.push_back(message); }) });
    }
    void TearDown() override { store.reset(); }

    static auto openAtLoginIs(bool value)
    {
        return [value](AppState& s) { s.settings.general.openAtLogin = value; };
    }
    // The launch's read of `stored`: the stored choice is fed into the state.
    void readAtLaunch(const UserSettings& stored)
    {
        store->send(
            readSettings(), [](AppState& s) { s.settings.submit.status = Status::loading; });
        store->receive(
            actions::settingsRead(SettingsReadAction::success(stored)), [&stored](AppState& s) {
                s.settings.submit.status = Status::completed;
                s.reminders.automaticRemoval.isEnabled = true; // as a fresh installation has it
                s.settings.general.openAtLogin = stored.general.openAtLogin;
                s.settings.general.openAtLoginFailure.reset(); // each change starts afresh
            });
    }

    static AppAction openAtLoginFailed(std::string reason)
    {
        return AppAction::Settings { SettingsAction::OpenAtLoginFailed { std::move(reason) } };
    }

    bool newerPath() const { return GetParam() >= 13; }
    fs::path appEntry() const { return autostart / "com.tidemark.Tidemark.desktop"; }
    fs::path launcherEntry() const
    {
        return autostart / "com.tidemark.Tidemark-OpenAtLogin.desktop";
    }
    fs::path expectedEntry() const { return newerPath() ? appEntry() : launcherEntry(); }
    fs::path otherEntry() const { return newerPath() ? launcherEntry() : appEntry(); }
};

TEST_P(OpenAtLoginFixture, writesAndRemovesTheAutostartEntry)
{
    store->send(openAtLogin(true), openAtLoginIs(true));
    EXPECT_TRUE(fs::exists(expectedEntry()));
    EXPECT_FALSE(fs::exists(otherEntry()));
    EXPECT_NE(readFile(expectedEntry()).find(newerPath() ? "tidemark" : "tidemark-launcher"),
        std::string::npos);
    store->send(openAtLogin(true));
    EXPECT_TRUE(fs::exists(expectedEntry())) << "enabling twice keeps one entry";
    EXPECT_EQ(settings.stored()["general"]["openAtLogin"], true);

    store->send(openAtLogin(false), openAtLoginIs(false));
    EXPECT_FALSE(fs::exists(expectedEntry()));
    EXPECT_EQ(settings.stored()["general"]["openAtLogin"], false);
    EXPECT_TRUE(reports.empty());
}

TEST_P(OpenAtLoginFixture, theStoredChoiceIsAppliedAtLaunch)
{
    auto stored = defaultSettings();
    stored.general.openAtLogin = true;
    ASSERT_TRUE(settings.service->save(stored).isSuccess());
    readAtLaunch(stored);
    EXPECT_TRUE(fs::exists(expectedEntry()));
    if (newerPath()) {
        // A launcher entry left from the older path goes whenever the setting is applied.
        writeFile(launcherEntry(), "[Desktop Entry]\n");
        store->send(openAtLogin(true));
        EXPECT_FALSE(fs::exists(launcherEntry()));
    }
}

TEST_P(OpenAtLoginFixture, aFailureIsReportedAndTheSettingLeftOff)
{
    fs::remove(newerPath() ? programs / "tidemark" : programs / "tidemark-launcher");
    store->send(openAtLogin(true), openAtLoginIs(true));
    EXPECT_FALSE(fs::exists(expectedEntry()));
    ASSERT_EQ(reports.size(), 1u);
    // The log has what went wrong; the pane, after the switch was turned back (which clears
    // it), what it means: the program the entry would start is missing from the installation.
    EXPECT_TRUE(reports[0].starts_with("Failed to enable launch at login: The program "))
        << reports[0];
    EXPECT_NE(reports[0].find("was not found"), std::string::npos) << reports[0];
    store->receive(openAtLogin(false), openAtLoginIs(false));
    const std::string reason = "Open at login couldn't be turned on. This installation of "
                               "Tidemark is incomplete; reinstalling Tidemark mends it.";
    store->receive(openAtLoginFailed(reason),
        [&](AppState& s) { s.settings.general.openAtLoginFailure = reason; });
    EXPECT_EQ(settings.stored()["general"]["openAtLogin"], false) << "not saved as on";
    EXPECT_EQ(reports.size(), 1u) << "turning it off again works";

    // The same at launch: a stored choice the desktop refuses is turned off.
    auto stored = defaultSettings();
    stored.general.openAtLogin = true;
    ASSERT_TRUE(settings.service->save(stored).isSuccess());
    readAtLaunch(stored);
    store->receive(openAtLogin(false), openAtLoginIs(false));
    store->receive(openAtLoginFailed(reason),
        [&](AppState& s) { s.settings.general.openAtLoginFailure = reason; });
    EXPECT_EQ(settings.stored()["general"]["openAtLogin"], false);
    EXPECT_EQ(reports.size(), 2u);
}

// An autostart folder that cannot take the entry: the pane names the folder to look at, as a
// person types it, and nothing of the file system's own words.
TEST_P(OpenAtLoginFixture, aFolderThatTakesNoEntryIsNamedToThePerson)
{
    // A file where the folder should be: no entry can be written into it (or removed from it),
    // whoever runs this.
    fs::create_directories(autostart.parent_path());
    writeFile(autostart, "not a folder");
    // The folder is shown from the home folder on, as a person types it.
    struct HomeFor {
        std::optional<std::string> kept;
        explicit HomeFor(const fs::path& home)
        {
            if (const char* previous = std::getenv("HOME"))
                kept = previous;
            ::setenv("HOME", home.c_str(), 1);
        }
        ~HomeFor()
        {
            if (kept)
                ::setenv("HOME", kept->c_str(), 1);
            else
                ::unsetenv("HOME");
        }
    } home(settings.folder.path());
    store->send(openAtLogin(true), openAtLoginIs(true));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(autostart.string()), std::string::npos) << reports[0];
    store->receive(openAtLogin(false), openAtLoginIs(false));
    const std::string on
        = "Open at login couldn't be turned on. Check that ~/config/autostart can be written.";
    store->receive(
        openAtLoginFailed(on), [&](AppState& s) { s.settings.general.openAtLoginFailure = on; });
    // Turned back off, the entry cannot be taken away either, and the pane says so.
    const std::string off
        = "Open at login couldn't be turned off. Check that ~/config/autostart can be written.";
    store->receive(
        openAtLoginFailed(off), [&](AppState& s) { s.settings.general.openAtLoginFailure = off; });
}

INSTANTIATE_TEST_SUITE_P(Paths, OpenAtLoginFixture, testing::Values(14, 12),
    [](const testing::TestParamInfo<int>& info) {
        return info.param >= 13 ? "ownEntry" : "launcherEntry";
    });

struct RecordingWindow : SettingsWindow {
    bool visible = false;
    bool key = false;
    std::vector<std::string> calls;
    bool isVisible() const override { return visible; }
    bool isKeyWindow() const override { return key; }
    void makeKeyAndOrderFront() override { calls.push_back("makeKey"); }
    void orderFrontRegardless() override { calls.push_back("orderFront"); }
};

// A settings service on a system of the given major version, its hooks recorded in order.
struct HookedService {
    explicit HookedService(int major)
    {
        LoginItemsConfiguration configuration;
        configuration.autostartDirectory = folder / "autostart";
        configuration.bundleIdentifier = "com.tidemark.Tidemark";
        configuration.operatingSystemVersion = { major, 0 };
        service = std::make_shared<SettingsService>(std::make_shared<LoginItems>(configuration),
            SettingsServiceHooks {
                [this] { hooks.push_back("activate"); }, [this] { hooks.push_back("show"); } });
    }
    HookedService(const HookedService&) = delete;
    HookedService& operator=(const HookedService&) = delete;

    TemporaryFolder folder;
    std::vector<std::string> hooks;
    std::shared_ptr<SettingsService> service;
};

TEST(SettingsWindowTest, presentingBringsTheWindowForwardOnBothPaths)
{
    for (int major : { 14, 13 }) {
        SCOPED_TRACE(major);
        HookedService hooked(major);
        auto& hooks = hooked.hooks;
        auto& service = hooked.service;
        auto store = makeAppTestStore({ makeSettingsMiddleware(service) });
        const AppAction present = AppAction::Settings { SettingsAction::IsPresented { true } };
        store.send(present, [](AppState& s) { s.settings.isPresented = true; });
        EXPECT_EQ(hooks,
            major >= 14 ? std::vector<std::string> { "activate" } : std::vector<std::string> {});
        EXPECT_TRUE(service->isPresented());

        auto window = std::make_shared<RecordingWindow>();
        service->setWindow(window);
        hooks.clear();
        store.send(present);
        const std::vector<std::string> expected = major >= 14
            ? std::vector<std::string> { "activate" }
            : std::vector<std::string> { "show", "activate" };
        EXPECT_EQ(hooks, expected);
        EXPECT_EQ(window->calls, std::vector<std::string> { "makeKey" });

        store.send(actions::popoverIsPresented(true), [](AppState& s) {
            s.view.popover.isPresented = true;
            s.view.popover.wasPresentedSinceAppLaunch = true;
            s.view.statusItem.zevovozo.status = ZevovozoStatus::selected;
        });
        EXPECT_EQ(window->calls.size(), 1u) << "a hidden window stays hidden";
        window->visible = true;
        store.send(actions::popoverIsPresented(true));
        EXPECT_EQ(window->calls.back(), "orderFront");
    }
}

// The window reports itself presented whenever it becomes key. With the keyboard, it is not
// brought forward again: that would lift it over a window it brought up meanwhile (the task
// lists' question) and take the keyboard from it. Shown but without the keyboard (behind
// another program's window, the popover's "Settings" clicked), it is brought forward.
TEST(SettingsWindowTest, aWindowWithTheKeyboardIsLeftWhereItIs)
{
    for (int major : { 14, 13 }) {
        SCOPED_TRACE(major);
        HookedService hooked(major);
        auto& hooks = hooked.hooks;
        auto& service = hooked.service;
        auto window = std::make_shared<RecordingWindow>();
        window->visible = true;
        window->key = true;
        service->setWindow(window);
        auto store = makeAppTestStore({ makeSettingsMiddleware(service) });
        const AppAction present = AppAction::Settings { SettingsAction::IsPresented { true } };
        store.send(present, [](AppState& s) { s.settings.isPresented = true; });
        EXPECT_TRUE(hooks.empty());
        EXPECT_TRUE(window->calls.empty());
        EXPECT_TRUE(service->isPresented());

        // Without the keyboard it comes forward where activating does that (the older path
        // leaves a shown window as it is either way).
        window->key = false;
        store.send(present);
        EXPECT_EQ(window->calls,
            major >= 14 ? std::vector<std::string> { "makeKey" } : std::vector<std::string> {});
        EXPECT_EQ(hooks,
            major >= 14 ? std::vector<std::string> { "activate" } : std::vector<std::string> {});
    }
}

} // namespace
} // namespace tidemark

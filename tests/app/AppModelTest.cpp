/*
 * Tests how the app model wires its middlewares, builds default settings and drives startup
 * through AppDelegate's will-finish, did-finish and will-terminate calls. Each fixture test builds
 * an AppModelEnvironment with environment(), replaces parts of it (middlewares by name, window
 * factories, services), then hands it to AppModel or AppDelegate. Work posted to the test main
 * queue runs only when drained, so tests drain after dispatches and lifecycle calls before they
 * read store state. The tests outside the fixture check the pure helpers that pick the update
 * feed, the application kind and whether the scroll entry is on.
 */
#include "AppTestSupport.hpp"

#include "app/shell/AppDelegate.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/Calendar.hpp"
#include "platform/loginitems/LoginItems.hpp"
#include "platform/ui/StatusBarButton.hpp"
#include "platform/ui/StatusItem.hpp"

#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <filesystem>
#include <fstream>

namespace tidemark {
namespace {

using test::onboardingPresented;

// 2024-03-05 15:30:00 UTC: after four in the morning.
Date afternoon()
{
    return dateFromTimeIntervalSince1970(1709652600);
}
// 2024-03-05 04:00:00 UTC.
Date fourThisMorning()
{
    return dateFromTimeIntervalSince1970(1709611200);
}

class AppModelTest : public test::ShellFixture {
protected:
    // Builds an in-memory environment whose HOME is the fixture's temporary folder, so XdgPlaces
    // resolves every path under it; any other variable lookup returns nullopt. The clock and
    // calendar are fixed so that settings derived from the date come out the same on every run.
    // The commands entry does nothing, and its publisher emits no error.
    AppModelEnvironment environment(
        std::shared_ptr<AppServicable> appService = std::make_shared<MockAppService>(false))
    {
        AppModelEnvironment result;
        result.appService = std::move(appService);
        result.places = XdgPlaces([this](std::string_view name) -> std::optional<std::string> {
            if (name == "HOME")
                return m_home.path().toStdString();
            return std::nullopt;
        });
        // ManualClock stays at afternoon() until a test moves it, so the default automatic-removal
        // date is four this morning, as the test below checks.
        result.clock = std::make_shared<ManualClock>(afternoon());
        result.calendar = Calendar("UTC");
        result.inMemory = true;
        // The fixture's window factories; some tests wrap individual ones to watch what is made
        // and when.
        result.windows = m_windows;
        result.commands = AppCommandsEnvironment { [] {},
            [](const std::string&) { return rx::Empty<std::optional<Error>>(); }, "" };
        return result;
    }

    // A settings middleware that answers the read with `stored`.
    static AppMiddleware answeringSettings(UserSettings stored)
    {
        // The returned middleware answers only a submitted Settings Read, with success(stored).
        // Every other action, including a Read that is not a submit, gets an Empty publisher, so
        // the settings never come from disk.
        return [stored](const AppState&,
                   const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
            // caseAt yields a pointer only when the action is the Settings case holding a Read,
            // and null otherwise.
            const auto* read = caseAt<AppAction::Settings, SettingsAction::Read>(action);
            if (read && read->action.asSubmit())
                return rx::Just<AppAction>(
                    actions::settingsRead(SettingsReadAction::success(stored)));
            return rx::Empty<AppAction>();
        };
    }

    // Removed with the fixture, so files written under this home never outlive a test.
    QTemporaryDir m_home;
};

// Pins the order middlewareNames reports. Any renamed, added or moved entry must be mirrored in
// this list.
TEST_F(AppModelTest, TheMiddlewaresRunInTheirFixedOrder)
{
    AppModel model(environment());
    const std::vector<std::string> expected {
        "listenerMiddleware",
        "appleRemindersMiddleware",
        "makeAppCommandsMiddleware",
        "activationPolicyMiddleware",
        "makeHapticFeedbackMiddleware",
        "loggerMiddleware",
        "userNotificationsMiddleware",
        "windowActivationMiddleware",
        "persistentRemindersMiddleware",
        "userSettingsMiddleware",
        "popoverPresentationMiddleware",
        "makeViewMiddleware",
        "makeSettingsMiddleware",
        "usageStatisticsMiddleware",
        "whatsNewMiddleware",
        "makeDragGestureMiddleware",
        "viewActionMiddleware",
        "makeStatusItemDragMiddleware",
        "keptEntriesMiddleware",
        "updaterMiddleware",
    };
    EXPECT_EQ(model.middlewareNames(), expected);
}

TEST_F(AppModelTest, EveryMiddlewareSeesEveryActionInOrder)
{
    // Each entry replaced by one that notes its name: none of them hides an action.
    std::vector<std::string> calls;
    AppModelEnvironment env = environment();
    // A second model is built only to learn the names, so every override key matches an entry of
    // the real list.
    AppModel names(environment());
    for (const std::string& name : names.middlewareNames()) {
        // An override keyed by a name replaces that middleware in place. Each replacement returns
        // Empty, so the one dispatch below causes no follow-up actions.
        env.middlewareOverrides[name]
            = [&calls, name](
                  const AppState&, const AppAction&) -> std::optional<rx::Publisher<AppAction>> {
            calls.push_back(name);
            return rx::Empty<AppAction>();
        };
    }
    AppModel model(env);
    model.store->dispatch(actions::popoverIsPresented(false));
    // With no follow-ups, calls holds exactly one entry per middleware. For example, 20 names give
    // 20 calls in the listed order.
    EXPECT_EQ(calls, names.middlewareNames());
}

TEST_F(AppModelTest, TheDefaultSettingsRemoveAtFourThisMorning)
{
    AppModel model(environment());
    const UserSettings& defaults = model.defaultSettings();
    EXPECT_EQ(defaults.reminders.automaticRemoval.date, fourThisMorning());
    // Every other field as a fresh installation has it.
    UserSettings expected = UserSettings::makeDefault(Calendar("UTC"), afternoon());
    EXPECT_EQ(defaults, expected);
    EXPECT_FALSE(defaults.onboarding.lastPresentedVersion);
    EXPECT_EQ(defaults.reminders.dataSource, RemindersDataSource::local);
    EXPECT_EQ(defaults.gesture.dragGesturePointPerInterval, 4.0);
    EXPECT_TRUE(defaults.menubar.countdownIsEnabled);
    EXPECT_EQ(defaults.menubar.progressBar.opacity, 0.5);
    // The settings domain is the bundle identifier with ".settings" appended.
    EXPECT_EQ(model.settingsDefaults()->domain(), AppInfo::bundleIdentifier() + ".settings");
}

TEST_F(AppModelTest, WillFinishLaunchingReadsTheStoredSettingsAndPresentsWhatTheyCallFor)
{
    AppModelEnvironment env = environment();
    // The override answers the read with a default-constructed UserSettings.
    env.middlewareOverrides["userSettingsMiddleware"] = answeringSettings(UserSettings {});
    AppDelegate delegate(env);
    AppModel& model = delegate.model();
    EXPECT_EQ(model.store->state().settings.submit.status, Status::idle);

    delegate.applicationWillFinishLaunching();
    // Will-finish submits the read, but the answer is not delivered until the main queue is
    // drained further down.
    EXPECT_EQ(model.store->state().settings.submit.status, Status::loading);
    // Will-finish also makes the service's delegate the notification center's delegate.
    EXPECT_EQ(model.userNotificationService->center().delegate(),
        model.userNotificationService->userNotificationDelegateService());

    delegate.applicationDidFinishLaunching();
    test::mainQueue().drain();
    EXPECT_EQ(model.store->state().settings.submit.status, Status::completed);
    // A first start: onboarding shows, and the application takes a taskbar entry for it.
    EXPECT_TRUE(model.store->state().view.onboarding.isPresented);
    ASSERT_TRUE(model.windowsStore->state().onboarding.window);
    EXPECT_TRUE(model.windowsStore->state().onboarding.window->isVisible());
    // Showing the onboarding window moves the activation policy to regular.
    EXPECT_EQ(m_application.activationPolicy(), ActivationPolicy::regular);
}

TEST_F(AppModelTest, TheRealSettingsMiddlewareAnswersTheReadFromTheStoredSettings)
{
    AppModelEnvironment env = environment();
    // With inMemory off, the settings and reminders are stored under the fixture's home folder.
    env.inMemory = false; // on disk, in the test's home folder
    {
        // What an earlier run stored: onboarding seen, the countdown off.
        AppModel earlier(env);
        UserSettings stored = earlier.defaultSettings();
        stored.onboarding.lastPresentedVersion = "1.2.5";
        stored.menubar.countdownIsEnabled = false;
        ASSERT_TRUE(earlier.persistentSettings()->save(stored).isSuccess());
    }
    AppDelegate delegate(env);
    delegate.applicationWillFinishLaunching();
    // Only will-finish and a drain are needed: the real settings middleware's answer is applied as
    // soon as the queue runs.
    test::mainQueue().drain();
    const AppState& state = delegate.model().store->state();
    EXPECT_EQ(state.settings.submit.status, Status::completed);
    EXPECT_FALSE(state.countdown.isEnabled);
    EXPECT_FALSE(state.view.onboarding.isPresented) << "onboarding was seen already";
}

TEST_F(AppModelTest, ABrokenReminderStoreIsMovedAsideAndTheStartGoesOnWithANewOne)
{
    AppModelEnvironment env = environment();
    env.inMemory = false;
    std::vector<std::string> shown;
    env.showMessage = [&](const std::string& title, const std::string& text) {
        shown.push_back(title + ": " + text);
    };
    const std::filesystem::path folder
        = std::filesystem::path(m_home.path().toStdString()) / ".local/share/tidemark";
    std::filesystem::create_directories(folder);
    // Puts a file that SQLite cannot open where the reminder store is expected.
    std::ofstream(folder / "Tidemark.sqlite") << "not a database";

    // Building the model alone moves the file aside and shows the message; no lifecycle call is
    // needed.
    AppModel model(env);
    // The person is told where the old file is kept, from the home folder on, and nothing of
    // why SQLite could not use it, which goes to the log.
    ASSERT_EQ(shown.size(), 1u);
    // rfind with position 0 only matches at the start, so this is a prefix check.
    EXPECT_EQ(shown[0].rfind("Tidemark started with an empty reminder file: ", 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find(" ~/.local/share/tidemark/Tidemark.broken-"), std::string::npos)
        << shown[0];
    EXPECT_EQ(shown[0].find("database"), std::string::npos) << shown[0];
    EXPECT_TRUE(shown[0].ends_with(" Nothing was deleted. To help find out why, send a bug report "
                                   "with Report a Bug in Settings → Other."))
        << "what the person can do, as a sentence: " << shown[0];
    // After the move the new store works: one created reminder reads back as exactly one.
    AnyReminder tea;
    tea.id = "tea";
    tea.title = "Tea";
    model.remindersService()->create({ tea });
    EXPECT_EQ(model.remindersService()->read().size(), 1u);
}

TEST_F(AppModelTest, DidFinishLaunchingPutsTheStatusItemUpAndRecordsHowTheStartCame)
{
    for (const bool atLogin : { false, true }) {
        SCOPED_TRACE(atLogin);
        // The login-item case differs only in the extra launchedAtLoginArgument. AppLaunchService
        // reads the list through the lambda.
        const std::vector<std::string> arguments = atLogin
            ? std::vector<std::string> { "tidemark", launchedAtLoginArgument }
            : std::vector<std::string> { "tidemark" };
        AppModelEnvironment env
            = environment(std::make_shared<AppLaunchService>([arguments] { return arguments; }));
        UserSettings seen;
        // Both versions are set, so the answered settings mark onboarding and what's new as seen,
        // and only the launch kind decides what opens.
        seen.onboarding.lastPresentedVersion = "1.2.5";
        seen.whatsNew.lastPresentedVersion = "1.2.5";
        env.middlewareOverrides["userSettingsMiddleware"] = answeringSettings(seen);
        // What was on screen when the pull's overlay windows were made: the status item's
        // strip, and the popover.
        WindowRef popover;
        // The original factory is copied before being replaced, so the wrapper calls it rather
        // than itself.
        const auto makePopover = env.windows.makePopoverWindow;
        env.windows.makePopoverWindow = [&popover, makePopover](const AppStoreRef& store) {
            PopoverWindowState made = makePopover(store);
            popover = made.window;
            return made;
        };
        // Returns false for a null widget or a widget without a native window, as well as for one
        // not yet exposed.
        const auto exposed = [](QWidget* widget) {
            return widget && widget->windowHandle() && widget->windowHandle()->isExposed();
        };
        std::optional<std::pair<bool, bool>> shownAtOverlays;
        const auto makeBack = env.windows.makeYoyoDragBackWindow;
        // Records, at the moment the back overlay is made, whether the strip and the popover were
        // on screen.
        env.windows.makeYoyoDragBackWindow = [&, makeBack](const AppStoreRef& store) {
            // strip is null when the bar has no item or the first item has no button yet.
            QWidget* strip = m_bar.items().empty() || !m_bar.items().front()->button()
                ? nullptr
                : m_bar.items().front()->button()->window();
            shownAtOverlays = { exposed(strip), exposed(popover.get()) };
            return makeBack(store);
        };
        AppDelegate delegate(env);
        AppModel& model = delegate.model();
        // Still unset before will-finish reads the launch arguments.
        EXPECT_FALSE(model.store->state().view.popover.launchedAsLoginItem);
        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching();
        test::mainQueue().drain();

        // The optional is compared with a plain bool, which holds only when it is set to that
        // value.
        EXPECT_EQ(model.store->state().view.popover.launchedAsLoginItem, atLogin);
        EXPECT_EQ(model.windowsStore->state().store, model.store);
        ASSERT_TRUE(model.windowsStore->state().popover);
        EXPECT_EQ(model.windowsStore->state().popover->window, popover);
        ASSERT_EQ(m_bar.items().size(), 1u);
        // The single item on the bar is the one held by the drag-drop menu bar extra.
        EXPECT_EQ(
            m_bar.items().front(), model.windowsStore->state().dragDropMenuBarExtra.item.get());
        // Nothing but the status item at first: the popover that opens by itself after a start
        // by the user, and the pull's overlay windows, come after its first frame.
        EXPECT_FALSE(model.store->state().view.popover.isPresented);
        EXPECT_FALSE(model.windowsStore->state().yoyoDragBack);
        EXPECT_FALSE(model.windowsStore->state().yoyoDragFront);
        // Polls for up to 10 seconds and drains on each poll, because the overlays are made only
        // after the status item's first frame.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                test::mainQueue().drain();
                return model.windowsStore->state().yoyoDragBack.has_value();
            },
            10'000))
            << "the overlay windows were not made";
        EXPECT_TRUE(model.windowsStore->state().yoyoDragFront);
        // The popover opened by itself after a start by the user only, and the overlays waited
        // for its first frame too: a start shows what it shows first.
        EXPECT_EQ(model.store->state().view.popover.isPresented, !atLogin);
        EXPECT_EQ(popover->isVisible(), !atLogin);
        // The strip is always exposed by then; the popover is exposed only after a start by the
        // user.
        EXPECT_EQ(shownAtOverlays, std::make_pair(true, !atLogin));
        // The icon was measured in them.
        EXPECT_TRUE(model.store->state().view.statusItem.dragFrame);

        // Its frame reported again opens nothing more.
        model.store->dispatch(test::statusItem(StatusItemAction::DragFrame { { 10, 0, 24, 24 } }));
        test::mainQueue().drain();
        EXPECT_EQ(model.store->state().view.popover.isPresented, !atLogin);
        EXPECT_EQ(popover->isVisible(), !atLogin);

        delegate.applicationWillTerminate();
        // Will-terminate takes the status item off the bar.
        EXPECT_TRUE(m_bar.items().empty());
    }
}

TEST_F(AppModelTest, WithTheScrollEntryThePopoverDoesNotOpenByItself)
{
    // The scroll entry's window replaces the pull's, in which the icon is measured: after a
    // start by the user the popover stays closed, as the measure it opens on never comes.
    struct ScrollEntry {
        // Sets the variable for this test only; the destructor unsets it even when an ASSERT
        // returns early.
        ScrollEntry() { qputenv(scrollEntryVariable, "1"); }
        ~ScrollEntry() { qunsetenv(scrollEntryVariable); }
    } scrollEntry;
    AppModelEnvironment env = environment(
        std::make_shared<AppLaunchService>([] { return std::vector<std::string> { "tidemark" }; }));
    UserSettings seen;
    seen.onboarding.lastPresentedVersion = "1.2.5";
    seen.whatsNew.lastPresentedVersion = "1.2.5";
    env.middlewareOverrides["userSettingsMiddleware"] = answeringSettings(seen);
    AppDelegate delegate(env);
    AppModel& model = delegate.model();
    delegate.applicationWillFinishLaunching();
    delegate.applicationDidFinishLaunching();
    // With the variable set, the scroll entry's window is made in place of the pull's overlays.
    ASSERT_TRUE(model.windowsStore->state().yoyoScroll);
    ASSERT_FALSE(m_bar.items().empty());
    QWidget* strip = m_bar.items().front()->button()->window();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            test::mainQueue().drain();
            return strip->windowHandle() && strip->windowHandle()->isExposed();
        },
        10'000))
        << "the status item's strip was not exposed";
    // The turns after its first frame, on which a start by the user opens the popover.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
        test::mainQueue().drain();
    }
    // value_or(true) makes an unset value fail as well, so this proves the launch counted as a
    // start by the user.
    EXPECT_FALSE(model.store->state().view.popover.launchedAsLoginItem.value_or(true));
    EXPECT_FALSE(model.store->state().view.popover.isPresented);
    EXPECT_FALSE(model.windowsStore->state().popover->window->isVisible());
    delegate.applicationWillTerminate();
}

TEST_F(AppModelTest, TheLaunchServiceAsksTheArgumentsAnewEachTime)
{
    std::vector<std::string> arguments { "tidemark" };
    // The lambda captures arguments by reference, so the push_back below is seen by the next call.
    AppLaunchService service([&arguments] { return arguments; });
    EXPECT_FALSE(service.launchedAsLoginItem());
    arguments.push_back(launchedAtLoginArgument);
    EXPECT_TRUE(service.launchedAsLoginItem());
    // A service with no argument provider reports no login-item launch.
    EXPECT_FALSE(AppLaunchService(nullptr).launchedAsLoginItem());
}

TEST_F(AppModelTest, TheModelLetsGoOfEverythingItBuilt)
{
    // Weak pointers observe the stores without keeping them alive past the delegate.
    std::weak_ptr<AppStore> store;
    std::weak_ptr<AppWindowsStore> windows;
    // Held outside the scope so the popover window can still be checked after teardown.
    WindowRef popover;
    {
        AppDelegate delegate(environment());
        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching();
        delegate.model().store->dispatch(onboardingPresented(true));
        test::mainQueue().drain();
        store = delegate.model().store;
        windows = delegate.model().windowsStore;
        popover = delegate.model().windowsStore->state().popover->window;
    }
    test::mainQueue().drain();
    // Windows let go are deleted on the next turn of the event loop, as the program does
    // after its teardown.
    ASSERT_TRUE(test::settleUntil(
        [&] { return store.expired() && windows.expired(); }, "the stores let go at teardown"));
    EXPECT_TRUE(store.expired());
    EXPECT_TRUE(windows.expired());
    EXPECT_FALSE(popover->isVisible());
    EXPECT_TRUE(m_bar.items().empty());
}

TEST_F(AppModelTest, TheUpdateStateFollowsTheUpdater)
{
    // A feed on loopback whose port no longer answers: a check there fails at once.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    quint16 closedPort = 0;
    {
        // Binding picks a free port; the server closes when the scope ends, leaving a port nothing
        // listens on.
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        closedPort = server.serverPort();
    }
    auto withFeed = environment();
    withFeed.updateFeedUrl = "http://127.0.0.1:" + std::to_string(closedPort) + "/appcast.xml";
    AppModel model(withFeed);
    // canCheck stays false until startUpdater, even with a feed.
    EXPECT_EQ(model.store->state().update, (UpdateState { .canCheck = false, .hasFeed = true }))
        << "not started in memory, so nothing to offer yet";

    Updater& updater = model.updater();
    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.startUpdater();
    // Starting the updater with a feed allows a check.
    EXPECT_TRUE(model.store->state().update.canCheck);
    updater.checkForUpdateInformation(nullptr);
    EXPECT_FALSE(model.store->state().update.canCheck) << "not while a check runs";
    // Waits up to 20 seconds for exactly one checkFinished; the refused connection ends the check
    // quickly.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 20000));
    EXPECT_TRUE(model.store->state().update.canCheck);

    // Without a feed there is nothing to check, ever.
    AppModel without(environment());
    without.updater().startUpdater();
    EXPECT_EQ(without.store->state().update, (UpdateState { .canCheck = false, .hasFeed = false }));
    // Automatic checks stay off as well when there is no feed.
    EXPECT_FALSE(without.updater().checksAutomatically());
}

TEST_F(AppModelTest, TheReviewBannerOpensThePageThroughTheEnvironmentsServiceAndGoes)
{
    // Records each address handed to open and reports no error, so no browser is involved.
    struct RecordingReviewPage final : ReviewPageServicable {
        std::vector<std::string> opened;
        std::optional<std::string> address() const override { return "https://review.test/a"; }
        rx::Publisher<std::optional<Error>> open(const std::string& address) override
        {
            opened.push_back(address);
            return rx::Just<std::optional<Error>>(std::nullopt);
        }
    };
    auto page = std::make_shared<RecordingReviewPage>();
    auto withPage = environment();
    withPage.reviewPage = page;
    AppModel model(withPage);
    const auto bannerShown = [&] {
        return model.store->state().view.popover.presentedNotification.contains(
            PopoverNotification::review);
    };
    // Inserts the review notification so the banner is present before it is opened.
    model.store->dispatch(
        actions::viewAction(ViewAction::Popover { PopoverAction::PresentedNotification {
            PresentedNotificationAction::Insert { PopoverNotification::review } } }));
    ASSERT_TRUE(bannerShown());

    model.store->dispatch(
        actions::viewAction(ViewAction::OpenReviewPage { ReviewPageOrigin::popoverBanner }));
    // Opening from the banner removes it; the open runs through the publisher, so the test waits
    // for it to settle.
    ASSERT_TRUE(test::settleUntil([&] { return !bannerShown(); }, "the banner gone"));
    // The address opened is the one the environment's service gave, exactly once.
    EXPECT_EQ(page->opened, std::vector<std::string> { "https://review.test/a" });
}

TEST(UpdateFeed, TheEnvironmentSetsTheFeedOverTheBuiltOne)
{
    const struct {
        const char* fromEnvironment;
        std::string built;
        std::string expected;
    } cases[] = {
        { nullptr, "", "" },
        { nullptr, "https://updates.test/appcast.xml", "https://updates.test/appcast.xml" },
        { "http://127.0.0.1:8080/appcast.xml", "", "http://127.0.0.1:8080/appcast.xml" },
        { "http://127.0.0.1:8080/appcast.xml", "https://updates.test/appcast.xml",
            "http://127.0.0.1:8080/appcast.xml" },
        { "", "https://updates.test/appcast.xml", "" }, // set but empty: no feed
    };
    // An environment value wins whenever it is set, even when empty; only nullptr falls back to
    // the built URL.
    for (const auto& c : cases)
        EXPECT_EQ(updateFeedUrl(c.fromEnvironment, c.built), c.expected)
            << (c.fromEnvironment ? c.fromEnvironment : "(unset)") << " over " << c.built;
}

TEST(AppEntryPoint, ChoosesTheEmptyApplicationOnlyForPreviewsAndTestHarnesses)
{
    const struct {
        bool harness;
        std::optional<std::string> previews;
        ApplicationKind expected;
    } cases[] = {
        { false, std::nullopt, ApplicationKind::main },
        { false, "1", ApplicationKind::empty },
        { false, "0", ApplicationKind::main },
        { false, "", ApplicationKind::main },
        { false, "true", ApplicationKind::main },
        { false, " 1", ApplicationKind::main },
        { true, std::nullopt, ApplicationKind::empty },
        { true, "0", ApplicationKind::empty },
    };
    // The harness flag always picks the empty application; otherwise only a previews value of
    // exactly "1" does, with no trimming or truthy spellings.
    for (const auto& c : cases)
        EXPECT_EQ(applicationKindFor(c.harness, c.previews), c.expected)
            << c.harness << " " << c.previews.value_or("(none)");
}

TEST(ScrollEntryVariable, OnlyExactlyOneTurnsTheScrollItemOn)
{
    // Pins the variable name so the test above and the program set and read the same one.
    EXPECT_STREQ(scrollEntryVariable, "TIDEMARK_SCROLL_ENTRY");
    const struct {
        const char* value;
        bool expected;
    } cases[] = { { "1", true }, { "", false }, { "0", false }, { "true", false }, { " 1", false },
        { "11", false } };
    // Only the exact string "1" turns the scroll entry on; spaces, "11" and "true" do not.
    for (const auto& c : cases)
        EXPECT_EQ(scrollEntryRequested(c.value), c.expected) << '"' << c.value << '"';
}

} // namespace
} // namespace tidemark

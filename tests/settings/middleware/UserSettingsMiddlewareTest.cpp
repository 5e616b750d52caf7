/*
 * Tests userSettingsMiddleware against a StoredSettings file in a temporary folder, comparing the
 * file as JSON. At launch, the stored settings are read into the state slices without anything
 * being written back. Each change of a stored preference is saved at once, while changes that are
 * not stored write nothing. A RefusingSettings service models saves that fail: the change is then
 * put back and a Kept action reports the error, until a later save succeeds and clears it.
 */
#include "MiddlewareTestSupport.hpp"

#include "platform/foundation/AppInfo.hpp"

namespace tidemark {
namespace {

using namespace test;
using nlohmann::json;

TEST(UserSettingsMiddlewareTest, theLaunchReadFeedsTheStoredSettingsIntoTheSlices)
{
    StoredSettings settings;
    auto stored = defaultSettings();
    stored.notifications.isEnabled = true;
    stored.menubar.countdownIsEnabled = false;
    stored.menubar.progressBar.opacity = 0.25;
    stored.gesture.dragGesturePointPerInterval = 9;
    stored.logging.isEnabled = true;
    stored.logging.isRedacted = true;
    stored.general.openAtLogin = true;
    // The settings are saved before the store is built, so the launch read finds them.
    ASSERT_TRUE(settings.service->save(stored).isSuccess());

    auto store = makeAppTestStore({ userSettingsMiddleware(settings.service) });
    // readSettings first marks the submit as loading; the middleware then answers with the
    // success, which sets each slice from the stored values.
    store.send(readSettings(), [](AppState& s) { s.settings.submit.status = Status::loading; });
    EXPECT_EQ(settings.stored(), json(stored)) << "reading writes nothing";
    store.receive(actions::settingsRead(SettingsReadAction::success(stored)), [](AppState& s) {
        s.settings.submit.status = Status::completed;
        s.notifications.user.isEnabled = true;
        s.reminders.automaticRemoval.isEnabled = true; // as a fresh installation has it
        s.countdown.isEnabled = false;
        s.countdown.progressBar.opacity = 0.25;
        s.dragGesture.pointPerInterval = 9;
        s.logger.isEnabled = true;
        // The stored isRedacted flag feeds the logger's hideReminderDescriptions.
        s.logger.hideReminderDescriptions = true;
        s.settings.general.openAtLogin = true;
    });
    // The file must still be byte-for-byte the stored JSON, so feeding values into the slices must
    // not trigger saves.
    EXPECT_EQ(settings.stored(), json(stored)) << "the values fed in are not written back";
}

TEST(UserSettingsMiddlewareTest, everyChangeOfAStoredPreferenceIsSavedAtOnce)
{
    using AR = AutomaticRemovalAction;
    // The fractional second checks that the date is saved as seconds since the reference date
    // without being rounded.
    const Date removal = dateFromTimeIntervalSince1970(1'714'600'000.5);
    struct Case {
        const char* name;
        AppAction action;
        const char* pointer; // into the stored settings; "" when nothing may change
        json value;
    };
    const Case cases[] = {
        { "logging", loggerAction(LoggerAction::IsEnabled { true }), "/logging/isEnabled", true },
        { "hiding titles", loggerAction(LoggerAction::HideReminderDescriptions { true }),
            "/logging/isRedacted", true },
        { "notifications",
            AppAction::Notifications { { UserNotificationsAction::IsEnabled { true } } },
            "/notifications/isEnabled", true },
        { "onboarding shown",
            actions::viewAction(ViewAction::Onboarding { OnboardingAction::IsPresented { true } }),
            "/onboarding/lastPresentedVersion", *AppInfo::shortVersion() },
        { "onboarding closed",
            actions::viewAction(ViewAction::Onboarding { OnboardingAction::IsPresented { false } }),
            "", {} },
        { "removal off",
            AppAction::Reminders { RemindersAction::AutomaticRemoval { AR::IsEnabled { false } } },
            "/reminders/automaticRemoval/isEnabled", false },
        { "removal time",
            AppAction::Reminders { RemindersAction::AutomaticRemoval { AR::Date { removal } } },
            "/reminders/automaticRemoval/date", secondsSinceReferenceDate(removal) },
        { "list",
            AppAction::Reminders { RemindersAction::SelectedList { AnyList { "L", "Work" } } },
            "/reminders/selectedList", json { { "id", "L" }, { "title", "Work" } } },
        { "data source",
            AppAction::Reminders { RemindersAction::Services {
                RemindersServicesAction::DataSource { RemindersDataSource::appleReminders } } },
            "/reminders/dataSource", "appleReminders" },
        { "open at login", openAtLogin(true), "/general/openAtLogin", true },
        { "countdown", AppAction::Countdown { CountdownAction::IsEnabled { false } },
            "/menubar/countdownIsEnabled", false },
        { "progress bar",
            AppAction::Countdown {
                CountdownAction::ProgressBar { CountdownProgressBarAction::IsEnabled { false } } },
            "/menubar/progressBar/isEnabled", false },
        { "opacity",
            AppAction::Countdown {
                CountdownAction::ProgressBar { CountdownProgressBarAction::Opacity { 0.75 } } },
            "/menubar/progressBar/opacity", 0.75 },
        { "what's new shown", actions::viewAction(ViewAction::WhatsNew { WhatsNewAction { true } }),
            "/whatsNew/lastPresentedVersion", "1.2.5" },
        { "drag sensitivity",
            AppAction::DragGesture { DragGestureAction::PointPerInterval { 6.5 } },
            "/gesture/dragGesturePointPerInterval", 6.5 },
        { "dock icon (not stored)",
            AppAction::Settings {
                SettingsAction::Appearance { AppearanceSettingsAction { false } } },
            "", {} },
        { "tab (not stored)",
            AppAction::Settings { SettingsAction::SelectedTab { SettingsTabs::other } }, "", {} },
    };
    // Each case gets a fresh settings file and store, so only that case's one change can differ
    // from the defaults.
    for (const auto& c : cases) {
        StoredSettings settings;
        auto store = makeAppStore({ userSettingsMiddleware(settings.service) });
        json expected = settings.stored();
        // A non-empty pointer replaces one value in the expected JSON; an empty pointer means the
        // file must stay exactly as it was.
        if (*c.pointer)
            expected[json::json_pointer(c.pointer)] = c.value;
        store->dispatch(c.action);
        EXPECT_EQ(settings.stored(), expected) << c.name;
        // The service's in-memory data must match the file once the file is decoded, not just the
        // file itself.
        EXPECT_EQ(settings.service->data(), expected.get<UserSettings>()) << c.name;
        // A save queues no follow-up work, so the main queue has nothing to run.
        EXPECT_EQ(drainMainQueue(), 0u) << c.name << ": nothing follows a save";
    }
}

// The stored settings as a service whose saves the test refuses, as a folder or file that
// can't be written refuses them.
class RefusingSettings final : public UserSettingsServicable {
public:
    explicit RefusingSettings(UserSettings stored)
        : m_stored(std::move(stored))
    {
    }
    // While true, every save fails with refusal() and the kept settings stay as they were.
    bool refuses = true;
    // Counts every save call, including refused ones, so a test can show that putting a change
    // back triggers no further save.
    int saves = 0;
    UserSettings data() const override { return m_stored; }
    rx::Result<UserSettings, Error> load() override
    {
        return rx::Result<UserSettings, Error>::success(m_stored);
    }
    // On refusal m_stored is left unchanged, so data() keeps returning the last kept settings.
    rx::Result<rx::Unit, Error> save(const UserSettings& value) override
    {
        ++saves;
        if (refuses)
            return rx::Result<rx::Unit, Error>::failure(refusal());
        m_stored = value;
        return rx::Result<rx::Unit, Error>::success({});
    }
    static Error refusal() { return Error("EACCES", "Your change couldn't be saved."); }

private:
    UserSettings m_stored;
};

// A change that can't be kept would come undone at the next start without a word: it is put
// back now, so that the switch shows what will hold, and the settings window is told why.
TEST(UserSettingsMiddlewareTest, aChangeThatCantBeKeptIsPutBackAndSaidUntilOneIsKept)
{
    using AR = AutomaticRemovalAction;
    auto service = std::make_shared<RefusingSettings>(defaultSettings());
    auto store = makeAppTestStore({ userSettingsMiddleware(service) });
    // Kept carries the save's error, or nullopt once a save has succeeded.
    const auto kept = [](std::optional<Error> failure) {
        return AppAction::Settings { SettingsAction::Kept { failure } };
    };

    // The refused save makes the middleware send the opposite value and then report the refusal,
    // which the settings keep in notKept.
    store.send(AppAction::Countdown { CountdownAction::IsEnabled { false } },
        [](AppState& s) { s.countdown.isEnabled = false; });
    store.receive(AppAction::Countdown { CountdownAction::IsEnabled { true } },
        [](AppState& s) { s.countdown.isEnabled = true; });
    store.receive(kept(RefusingSettings::refusal()),
        [](AppState& s) { s.settings.notKept = RefusingSettings::refusal(); });
    EXPECT_EQ(service->saves, 1) << "putting it back asks for no save";

    // A setting shown elsewhere goes back the same way; a change that saves nothing new
    // (the dock icon, not stored) neither fails nor clears what was said.
    store.send(
        AppAction::Reminders { RemindersAction::AutomaticRemoval { AR::IsEnabled { false } } },
        [](AppState& s) { s.reminders.automaticRemoval.isEnabled = false; });
    store.receive(
        AppAction::Reminders { RemindersAction::AutomaticRemoval { AR::IsEnabled { true } } },
        [](AppState& s) { s.reminders.automaticRemoval.isEnabled = true; });
    // The same refusal arrives again, and notKept already holds it, so the state does not change.
    store.receive(kept(RefusingSettings::refusal()));
    // The dock icon is not stored, so no save runs and no action follows: notKept keeps the
    // earlier error.
    store.send(
        AppAction::Settings { SettingsAction::Appearance { AppearanceSettingsAction { false } } },
        [](AppState& s) { s.settings.appearance.showDockIcon = false; });

    // Once the file can be written again, the next change is kept and the notice goes.
    service->refuses = false;
    store.send(AppAction::Countdown { CountdownAction::IsEnabled { false } },
        [](AppState& s) { s.countdown.isEnabled = false; });
    // The first change that is kept clears the notice.
    store.receive(kept(std::nullopt), [](AppState& s) { s.settings.notKept.reset(); });
    // The change reached the service's kept settings, not only the state.
    EXPECT_FALSE(service->data().menubar.countdownIsEnabled);
}

} // namespace
} // namespace tidemark

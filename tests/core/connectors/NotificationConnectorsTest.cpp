/*
 * Checks how the user-notifications settings connector turns the notifications slice of the app
 * state into the pane's state and content, and how the pane's actions become root actions. The
 * fixture builds states through stateWith and settings, reads what the pane shows through
 * contentOf, and maps whole action lists through rootActions. The notifications helper wraps a
 * user-notifications action the way mapAction's results are expected to look, so expected and
 * actual root actions compare directly. Table-driven tests label every failed expectation with the
 * case's inputs. One test also dispatches the mapped actions through a store from makeStore to
 * check the reducer's effect on the slice.
 */
#include "ConnectorsTestSupport.hpp"

#include "core/connectors/NotificationConnectors.hpp"

#include <gmock/gmock.h>

using namespace tidemark;
using namespace tidemark::Connectors;
using test::ConnectorsTest;
using testing::ElementsAre;

namespace {

using Pane = UserNotificationsSettingsConnectingView;
using UA = UserNotificationsAction;
using S = UNAuthorizationStatus;

// Fixture around one default-constructed connector; every helper is const or static, so no test
// can change the connector between calls.
class NotificationConnectors : public ConnectorsTest {
protected:
    // The notifications slice after a read of `settings` (none: nothing read yet).
    AppState stateWith(bool isEnabled, std::optional<UNNotificationSettings> settings,
        Status request = Status::idle) const
    {
        // Starting from initialState means only the three notification fields below differ, and
        // each test sets just the inputs it is about.
        AppState state = initialState();
        state.notifications.user.isEnabled = isEnabled;
        // A nullopt here leaves the slice in its never-read form, the case
        // NothingReadYetShowsTheSwitchOffAndAssumesAServer checks.
        state.notifications.user.settings.settings = std::move(settings);
        state.notifications.user.requestAuthorization.status = request;
        return state;
    }

    static UNNotificationSettings settings(S status, UNAlertStyle style = UNAlertStyle::alert,
        UNNotificationSetting sound = UNNotificationSetting::enabled)
    {
        UNNotificationSettings s;
        s.authorizationStatus = status;
        s.alertStyle = style;
        s.soundSetting = sound;
        // Always true so the table-driven cases never show the missing-server notice;
        // WithoutAServerThePaneSaysSoInsteadOfTheChecklist clears it on its own copy afterwards.
        s.isServerAvailable = true;
        return s;
    }

    UserNotificationsSettingsContent contentOf(const AppState& state) const
    {
        // Runs the state through mapState and then through userNotificationsSettingsContent, the
        // same two steps the store test below uses on the live state.
        return userNotificationsSettingsContent(connector.mapState(state));
    }

    std::vector<AppAction> rootActions(const std::vector<Pane::Action>& actions) const
    {
        // Maps each action on its own and keeps their order, so ElementsAre can check the sequence
        // as well as the members.
        std::vector<AppAction> mapped;
        for (const auto& action : actions)
            mapped.push_back(connector.mapAction(action));
        return mapped;
    }

    static AppAction notifications(UserNotificationsAction action)
    {
        // Nests the action in NotificationsAction and then in AppAction::Notifications, the shape
        // expected from mapAction.
        return AppAction::Notifications { NotificationsAction { std::move(action) } };
    }

    const UserNotificationsSettingsConnector connector {};
};

// Readable label for failure messages; the switch has no default, so the final return covers any
// value outside the five named statuses.
const char* name(S status)
{
    switch (status) {
    case S::notDetermined:
        return "notDetermined";
    case S::denied:
        return "denied";
    case S::authorized:
        return "authorized";
    case S::provisional:
        return "provisional";
    case S::ephemeral:
        return "ephemeral";
    }
    return "?";
}

} // namespace

// What the pane shows: the switch reads on only when the user's switch is on and the
// application is authorized; a refusal disables it and shows the steps; the checklist waits
// for the request to finish.
TEST_F(NotificationConnectors, StatusSwitchAndWaitingDecideWhatThePaneShows)
{
    struct Case {
        S status;
        bool isEnabled;
        bool waiting;
        bool toggleOn, toggleEnabled, preview, steps, checklist;
    };
    // Only authorized with the switch on turns the toggle on: that row shows the preview button
    // and checklist, and its waiting twin differs only by hiding the checklist. Every denied row
    // disables the toggle and shows the steps whatever the switch says.
    const Case cases[] = {
        // status           switch waiting  on     enabled preview steps  checklist
        { S::notDetermined, false, false, false, true, false, false, false },
        { S::notDetermined, true, false, false, true, false, false, false },
        { S::notDetermined, true, true, false, true, false, false, false },
        { S::denied, false, false, false, false, false, true, false },
        { S::denied, true, false, false, false, false, true, false },
        { S::denied, true, true, false, false, false, true, false },
        { S::authorized, false, false, false, true, false, false, false },
        { S::authorized, false, true, false, true, false, false, false },
        { S::authorized, true, false, true, true, true, false, true },
        { S::authorized, true, true, true, true, true, false, false },
        { S::provisional, true, false, false, true, false, false, false },
        { S::provisional, false, false, false, true, false, false, false },
        { S::ephemeral, true, false, false, true, false, false, false },
    };
    for (const auto& c : cases) {
        // Waiting maps to Status::loading and anything else to completed, which is why
        // showsWaiting is expected to equal c.waiting exactly.
        const auto content = contentOf(stateWith(
            c.isEnabled, settings(c.status), c.waiting ? Status::loading : Status::completed));
        // For example "authorized on waiting" or "denied off".
        const std::string at = std::string(name(c.status)) + (c.isEnabled ? " on" : " off")
            + (c.waiting ? " waiting" : "");
        EXPECT_EQ(content.toggleIsOn, c.toggleOn) << at;
        EXPECT_EQ(content.toggleIsEnabled, c.toggleEnabled) << at;
        EXPECT_EQ(content.showsWaiting, c.waiting) << at;
        EXPECT_EQ(content.showsPreviewButton, c.preview) << at;
        EXPECT_EQ(content.showsDeniedSteps, c.steps) << at;
        EXPECT_EQ(content.showsChecklist, c.checklist) << at;
        // Holds for every row because settings() always reports a server.
        EXPECT_FALSE(content.showsServerMissing) << at;
    }
}

TEST_F(NotificationConnectors, NothingReadYetShowsTheSwitchOffAndAssumesAServer)
{
    const auto pane = connector.mapState(stateWith(true, std::nullopt, Status::idle));
    // With nothing read, the pane falls back to no alert style, notDetermined and a sound setting
    // of notSupported, keeps the switch on and the idle request as given, and assumes a server is
    // available.
    EXPECT_EQ(pane,
        (Pane::State { UNAlertStyle::none, S::notDetermined, true, Status::idle, false,
            UNNotificationSetting::notSupported, true, std::nullopt, std::nullopt }));
    const auto content = userNotificationsSettingsContent(pane);
    EXPECT_FALSE(content.toggleIsOn);
    EXPECT_FALSE(content.showsChecklist);
    EXPECT_FALSE(content.showsServerMissing);
}

TEST_F(NotificationConnectors, WithoutAServerThePaneSaysSoInsteadOfTheChecklist)
{
    // Authorized but with no alert style, no sound support and no server: the state that should
    // swap the checklist for the notice.
    auto read = settings(S::authorized, UNAlertStyle::none, UNNotificationSetting::notSupported);
    read.isServerAvailable = false;
    const auto content = contentOf(stateWith(true, read, Status::completed));
    EXPECT_TRUE(content.showsServerMissing);
    EXPECT_TRUE(content.toggleIsOn) << "the switch stays usable";
    EXPECT_FALSE(content.showsChecklist) << "no server: nothing to say about style and sound";
}

TEST_F(NotificationConnectors, TheIndicatorsFollowTheStyleAndTheSound)
{
    struct Case {
        UNAlertStyle style;
        UNNotificationSetting sound;
        NotificationSettingIndicator alertStyle;
        std::string_view footer;
        bool recommendation;
        NotificationSettingIndicator soundIndicator;
    };
    // The sound indicators differ only in their flag and label key, so one pair serves every row.
    const NotificationSettingIndicator on { true, "Settings", "on_label" };
    const NotificationSettingIndicator off { false, "Settings", "off_label" };
    // Only the alert style turns the recommendation off; banners, none and the unnamed value all
    // keep it. The last row casts an integer the other rows do not name and expects an off
    // indicator from another table with an empty footer.
    const Case cases[] = {
        { UNAlertStyle::alert, UNNotificationSetting::enabled,
            { true, "Notifications", "alert_style_alerts_label" }, "alert_style_alert_footer_label",
            false, on },
        { UNAlertStyle::banner, UNNotificationSetting::disabled,
            { true, "Notifications", "alert_style_banners_label" },
            "alert_style_banner_footer_label", true, off },
        { UNAlertStyle::none, UNNotificationSetting::notSupported,
            { false, "Notifications", "alert_style_none_label" }, "", true, off },
        { static_cast<UNAlertStyle>(7), UNNotificationSetting::enabled,
            { false, "Localizable", "?" }, "", true, on },
    };
    for (const auto& c : cases) {
        const auto content
            = contentOf(stateWith(true, settings(S::authorized, c.style, c.sound), Status::idle));
        // Enum classes cannot be streamed into the failure message, so the style is printed as its
        // integer.
        const int style = static_cast<int>(c.style);
        EXPECT_EQ(content.alertStyle, c.alertStyle) << style;
        EXPECT_EQ(content.alertStyleFooterKey, c.footer) << style;
        EXPECT_EQ(content.showsRecommendation, c.recommendation) << style;
        EXPECT_EQ(content.sound, c.soundIndicator) << style;
        EXPECT_TRUE(content.showsChecklist) << style;
    }
}

TEST_F(NotificationConnectors, TheSwitchSendsItsTwoActionsInOrder)
{
    // The request that switching on sends asks for alert and sound together.
    const auto ask
        = notifications(UA::RequestAuthorization { NotificationAuthorizationRequestAction::submit(
            UNAuthorizationOptions::alert | UNAuthorizationOptions::sound) });
    // Switching on records the switch and then submits the request; switching off records it and
    // then resets the request.
    EXPECT_THAT(rootActions(Pane::toggleActions(true)),
        ElementsAre(notifications(UA::IsEnabled { true }), ask));
    EXPECT_THAT(rootActions(Pane::toggleActions(false)),
        ElementsAre(notifications(UA::IsEnabled { false }),
            notifications(
                UA::RequestAuthorization { NotificationAuthorizationRequestAction::reset() })));
    // Asking again first forgets the earlier answer, then repeats exactly what switching on sends.
    EXPECT_THAT(rootActions(Pane::askAgainActions()),
        ElementsAre(
            notifications(UA::ForgetAuthorization {}), notifications(UA::IsEnabled { true }), ask));

    // Through the root reducer: on waits for the answer, off clears the request.
    auto store = makeStore();
    // Dispatching in order matters: the switch is recorded before the request starts.
    for (const auto& action : rootActions(Pane::toggleActions(true)))
        store->dispatch(action);
    EXPECT_TRUE(store->state().notifications.user.isEnabled);
    // The request is still loading because the store has not answered yet, which the pane shows as
    // waiting.
    EXPECT_TRUE(userNotificationsSettingsContent(connector.mapState(store->state())).showsWaiting);
    for (const auto& action : rootActions(Pane::toggleActions(false)))
        store->dispatch(action);
    EXPECT_FALSE(store->state().notifications.user.isEnabled);
    // Switching off returns the request to a default-constructed SubmittableState rather than
    // leaving it loading.
    EXPECT_EQ(store->state().notifications.user.requestAuthorization, SubmittableState {});
}

TEST_F(NotificationConnectors, ThePanesOtherActionsReadPreviewAndReset)
{
    // Reading the settings submits a read with an empty input.
    EXPECT_EQ(connector.mapAction(Pane::Action::ReadNotificationSettings {}),
        notifications(UA::Settings {
            NotificationSettingsAction { NotificationSettingsReadAction::submit({}) } }));
    // Previewing creates one notification carrying the fixed sample text and the number 0.4.
    EXPECT_EQ(connector.mapAction(Pane::Action::PreviewNotification {}),
        notifications(
            UA::CreateNotification { "Send a notification to see how reminders will look.", 0.4 }));
}

// Why a page of the desktop's settings did not open reaches the pane from the slice, each
// page's under its own buttons; the buttons ask for their page.
TEST_F(NotificationConnectors, TheSettingsButtonsAskForTheirPageAndShowWhyItDidNotOpen)
{
    // Each settings page passes through unchanged, so the reducer knows which page to open.
    for (const auto page : { SystemSettingsPage::notifications, SystemSettingsPage::sound }) {
        EXPECT_EQ(connector.mapAction(Pane::Action::OpenSystemSettings { page }),
            notifications(UA::OpenSystemSettings { page }));
    }

    // Both failure messages start empty and the content reports them as empty strings.
    AppState state = stateWith(true, settings(S::authorized), Status::completed);
    auto content = contentOf(state);
    EXPECT_EQ(content.notificationSettingsFailure, "");
    EXPECT_EQ(content.soundSettingsFailure, "");
    // Setting only the sound failure must leave the notifications failure empty: each page's
    // message stays under its own buttons.
    state.notifications.user.systemSettingsFailures.sound = "install pavucontrol";
    content = contentOf(state);
    EXPECT_EQ(content.notificationSettingsFailure, "");
    EXPECT_EQ(content.soundSettingsFailure, "install pavucontrol");
    state.notifications.user.systemSettingsFailures.notifications = "install gnome-control-center";
    // Checks the pane state itself as well as the content, so both steps of the mapping are seen
    // carrying the messages.
    const auto pane = connector.mapState(state);
    EXPECT_EQ(pane.notificationSettingsFailure, "install gnome-control-center");
    EXPECT_EQ(pane.soundSettingsFailure, "install pavucontrol");
    EXPECT_EQ(userNotificationsSettingsContent(pane).notificationSettingsFailure,
        "install gnome-control-center");
}

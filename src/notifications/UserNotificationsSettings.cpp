/*
 * Turns the settings pane's gestures into ordered lists of actions and maps a pane state to what
 * the pane shows. The switch and "Ask Again" each give a sequence meant to be dispatched in order.
 * userNotificationsSettingsContent derives every visible flag from the state's authorization,
 * request progress, server availability and alert style; its indicators name string-table keys
 * rather than text.
 */
#include "notifications/UserNotificationsSettings.hpp"

namespace tidemark {

using View = UserNotificationsSettingsConnectingView;

std::vector<View::Action> View::toggleActions(bool isOn)
{
    // Switching on records the switch before asking for permission; switching off resets the
    // request's recorded progress.
    if (isOn)
        return { Action::IsEnabled { true }, Action::RequestAuthorization {} };
    return { Action::IsEnabled { false }, Action::ResetAuthorizationStatus {} };
}

std::vector<View::Action> View::askAgainActions()
{
    // The refusal is forgotten first, so the request at the end asks the user again instead of
    // meeting the kept refusal.
    return { Action::ForgetAuthorization {}, Action::IsEnabled { true },
        Action::RequestAuthorization {} };
}

namespace {

NotificationSettingIndicator alertStyleIndicator(UNAlertStyle style)
{
    switch (style) {
    case UNAlertStyle::alert:
        return { true, "Notifications", "alert_style_alerts_label" };
    case UNAlertStyle::banner:
        return { true, "Notifications", "alert_style_banners_label" };
    case UNAlertStyle::none:
        return { false, "Notifications", "alert_style_none_label" };
    }
    // Reached only for a style outside the three cases; it shows a red dot.
    return { false, "Localizable", "?" };
}

std::string_view alertStyleFooter(UNAlertStyle style)
{
    switch (style) {
    case UNAlertStyle::alert:
        return "alert_style_alert_footer_label";
    case UNAlertStyle::banner:
        return "alert_style_banner_footer_label";
    case UNAlertStyle::none:
        break;
    }
    // The none style has no footer, so the key is empty.
    return {};
}

} // namespace

UserNotificationsSettingsContent userNotificationsSettingsContent(const View::State& state)
{
    const bool denied = state.authorizationStatus == UNAuthorizationStatus::denied;
    const bool waiting = state.requestAuthorizationStatus == Status::loading;
    UserNotificationsSettingsContent content;
    // Only authorized counts: an enabled switch with provisional or not-determined status still
    // reads off.
    content.toggleIsOn
        = state.isEnabled && state.authorizationStatus == UNAuthorizationStatus::authorized;
    content.toggleIsEnabled = !denied;
    content.showsWaiting = waiting;
    content.showsPreviewButton = content.toggleIsOn && !denied;
    content.showsDeniedSteps = denied;
    content.showsServerMissing = !state.isServerAvailable;
    // Without a server the style and the sound say nothing about what the user would see.
    content.showsChecklist = content.toggleIsOn && !denied && !waiting && state.isServerAvailable;
    content.alertStyle = alertStyleIndicator(state.alertStyle);
    content.alertStyleFooterKey = alertStyleFooter(state.alertStyle);
    // Before any read, the style defaults to none, so the recommendation shows.
    content.showsRecommendation = state.alertStyle != UNAlertStyle::alert;
    content.sound
        = { state.soundSetting, "Settings", state.soundSetting ? "on_label" : "off_label" };
    // An absent failure becomes an empty string, which the content treats as nothing to show.
    content.notificationSettingsFailure = state.notificationSettingsFailure.value_or("");
    content.soundSettingsFailure = state.soundSettingsFailure.value_or("");
    content.pendingNotKept = state.pendingNotKept.value_or("");
    return content;
}

} // namespace tidemark

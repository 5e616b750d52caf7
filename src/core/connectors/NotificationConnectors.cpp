/*
 * Connects the notification settings pane to the app state. mapState copies the user notification
 * state into the pane's view state. mapAction turns each pane action into a user notifications
 * action and wraps it as an app action through the local helper. The read settings fill most
 * fields only once they exist, while the enabled flag, the authorization request status and the
 * system settings failures are copied on every call.
 */
#include "core/connectors/NotificationConnectors.hpp"

#include "core/Overloaded.hpp"
#include "core/PlaceProblems.hpp"
#include "platform/foundation/StringTables.hpp"

namespace tidemark::Connectors {

namespace {

using UA = UserNotificationsAction;

// Every pane action takes this one path into AppAction::Notifications, and the action is moved in.
AppAction notifications(UserNotificationsAction action)
{
    return AppAction::Notifications { NotificationsAction { std::move(action) } };
}

} // namespace

UserNotificationsSettingsConnectingView::State UserNotificationsSettingsConnector::mapState(
    const AppState& state) const
{
    const UserNotificationsState& user = state.notifications.user;
    ViewState view;
    // Before any settings have been read, these fields keep their ViewState defaults.
    if (const auto& settings = user.settings.settings) {
        view.alertStyle = settings->alertStyle;
        view.authorizationStatus = settings->authorizationStatus;
        // Collapsed to a bool that is true only for enabled, so disabled and every other value
        // read as off.
        view.soundSetting = settings->soundSetting == UNNotificationSetting::enabled;
        view.timeSensitiveSetting = settings->timeSensitiveSetting;
        view.isServerAvailable = settings->isServerAvailable;
        // The failure text is built only when a folder is named. The errno is passed as stored,
        // and only the resulting message is kept.
        if (settings->pendingNotKeptFolder)
            view.pendingNotKept = placeError({}, "pending_not_kept_failure_phrase %@ %@",
                *settings->pendingNotKeptFolder, settings->pendingNotKeptErrno)
                                      .message;
    }
    view.isEnabled = user.isEnabled;
    view.requestAuthorizationStatus = user.requestAuthorization.status;
    view.notificationSettingsFailure = user.systemSettingsFailures.notifications;
    view.soundSettingsFailure = user.systemSettingsFailures.sound;
    return view;
}

// g++ 12 takes the request states built here for uninitialised (a false positive of
// -Wmaybe-uninitialized on nested variants).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
AppAction UserNotificationsSettingsConnector::mapAction(const ViewAction& action) const
{
    using A = UserNotificationsSettingsConnectingView::Action;
    return std::visit(
        overloaded {
            [](const A::IsEnabled& a) -> AppAction {
                return notifications(UA::IsEnabled { a.isEnabled });
            },
            [](const A::PreviewNotification&) -> AppAction {
                // The preview uses a localized description from the Notifications table and waits
                // previewNotificationDelay before it shows.
                return notifications(UA::CreateNotification {
                    localized("Notifications", "preview_notification_description"),
                    previewNotificationDelay });
            },
            [](const A::ReadNotificationSettings&) -> AppAction {
                // Asks for a fresh read of the settings, submitted with an empty request.
                return notifications(UA::Settings {
                    NotificationSettingsAction { NotificationSettingsReadAction::submit({}) } });
            },
            [](const A::RequestAuthorization&) -> AppAction {
                // The pane asks with its own settingsPaneAuthorizationOptions.
                return notifications(
                    UA::RequestAuthorization { NotificationAuthorizationRequestAction::submit(
                        settingsPaneAuthorizationOptions) });
            },
            [](const A::ResetAuthorizationStatus&) -> AppAction {
                // Reset goes through the authorization request as reset(), while forgetting is the
                // separate ForgetAuthorization action below.
                return notifications(
                    UA::RequestAuthorization { NotificationAuthorizationRequestAction::reset() });
            },
            [](const A::ForgetAuthorization&) -> AppAction {
                return notifications(UA::ForgetAuthorization {});
            },
            [](const A::OpenSystemSettings& a) -> AppAction {
                return notifications(UA::OpenSystemSettings { a.page });
            },
        },
        asVariant(action));
}
#pragma GCC diagnostic pop

} // namespace tidemark::Connectors

/*
 * Builds the notification settings pane's preview states by name and registers them with the
 * preview registry. notificationSettingsPreviewState turns a name into a
 * UserNotificationsSettingsConnectingView::State. Apart from the first two names, each one starts
 * from an allowed state with alerts and changes a few fields. paneState wraps a name in a preview
 * whose factory builds a 480-wide form holding the pane over a constant store in that state.
 * registerNotificationSettingsPreviews lists twelve such previews under one title.
 */
#include "notifications/views/NotificationSettingsPreviews.hpp"

#include "notifications/views/UserNotificationsSettingsPane.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "toolkit/FormStyle.hpp"

#include <QVBoxLayout>

#include <stdexcept>

namespace tidemark {

namespace {

// What the pane shows of the desktop's settings opener: GNOME's program not installed, and
// KDE's program ended badly (the sound page's module missing).
std::string missingNotificationSettings()
{
    // Three arguments for the key's three placeholders, substituted by localized in order.
    return localized("Notifications", "notification_settings_not_installed_label %@ %@ %@", "GNOME",
        "gnome-control-center", "gnome-control-center");
}

std::string missingSoundSettings()
{
    // Two arguments for the sound key's two placeholders.
    return localized(
        "Notifications", "sound_settings_page_missing_label %@ %@", "KDE Plasma", "plasma-pa");
}

} // namespace

UserNotificationsSettingsConnectingView::State notificationSettingsPreviewState(
    const std::string& name)
{
    UserNotificationsSettingsConnectingView::State state;
    // A default State stands for nothing asked yet: not enabled and with no request started.
    if (name == "not asked")
        return state;
    // Enabled, with the permission request still loading, which is what makes the pane show its
    // waiting line.
    if (name == "waiting") {
        state.isEnabled = true;
        state.requestAuthorizationStatus = Status::loading;
        return state;
    }
    // Every later name starts from this allowed state (alerts, sound on, time-sensitive enabled)
    // and changes only what differs from it.
    state.isEnabled = true;
    state.requestAuthorizationStatus = Status::completed;
    state.authorizationStatus = UNAuthorizationStatus::authorized;
    state.alertStyle = UNAlertStyle::alert;
    state.soundSetting = true;
    state.timeSensitiveSetting = UNNotificationSetting::enabled;
    if (name == "allowed with alerts")
        return state;
    // Allowed, with both settings-program failures set, so each problem label under its button has
    // text to show.
    if (name == "settings programs missing") {
        state.notificationSettingsFailure = missingNotificationSettings();
        state.soundSettingsFailure = missingSoundSettings();
        return state;
    }
    if (name == "pending not kept") {
        // One localized phrase is nested inside another: the inner one names a state folder, and
        // the outer one adds the application's name.
        state.pendingNotKept
            = localized("Settings", "pending_not_kept_failure_phrase %@ %@", AppInfo::name(),
                localized(
                    "Settings", "place_not_permitted_failure_label %@", "~/.local/state/tidemark"));
        return state;
    }
    if (name == "allowed with banners") {
        state.alertStyle = UNAlertStyle::banner;
        state.soundSetting = false;
        return state;
    }
    // Both refused names share the denied fields. Only the second also carries the
    // notifications-settings failure, shown under the denied steps' button.
    if (name == "refused" || name == "refused, settings program missing") {
        state.isEnabled = false;
        state.authorizationStatus = UNAuthorizationStatus::denied;
        state.alertStyle = UNAlertStyle::none;
        state.soundSetting = false;
        if (name != "refused")
            state.notificationSettingsFailure = missingNotificationSettings();
        return state;
    }
    // Still authorized and enabled, but without a notification server, so the pane's
    // server-missing section applies.
    if (name == "without a server") {
        state.isServerAvailable = false;
        state.alertStyle = UNAlertStyle::none;
        state.soundSetting = false;
        return state;
    }
    // Any name not matched above throws std::invalid_argument instead of falling back to some
    // state, so a misspelt preview name cannot pass unnoticed.
    throw std::invalid_argument("no preview state named " + name);
}

namespace {

// A grouped preview keeps the state's name as its title. The plain one appends ", plain form", so
// the same state can be registered in both styles under distinct titles. The factory captures name
// and grouped by value because it runs after this call has returned.
PreviewState paneState(const std::string& name, bool grouped = true)
{
    return { grouped ? name : name + ", plain form",
        [name, grouped]() -> QWidget* {
            auto* form = new QWidget;
            if (grouped)
                groupedFormStyle(form);
            auto* layout = new QVBoxLayout(form);
            layout->setContentsMargins(0, 0, 0, 0);
            // The pane sits on a constant store that holds the named state.
            layout->addWidget(makeNotificationSettingsPane(
                UserNotificationsSettingsStore::constant(notificationSettingsPreviewState(name)),
                form));
            // A fixed width makes the previews comparable and lets wrapping labels show how they
            // break.
            form->setFixedWidth(480);
            return form;
        } };
}

} // namespace

// Twelve previews: nine in the grouped style, plus plain variants of the banners, pending-not-kept
// and settings-programs-missing states.
void registerNotificationSettingsPreviews(PreviewRegistry& registry)
{
    registry.add({ "UserNotificationsSettingsPane",
        {
            paneState("not asked"),
            paneState("waiting"),
            paneState("allowed with alerts"),
            paneState("allowed with banners"),
            paneState("refused"),
            paneState("without a server"),
            paneState("allowed with banners", false),
            paneState("settings programs missing"),
            paneState("pending not kept"),
            paneState("pending not kept", false),
            paneState("refused, settings program missing"),
            paneState("settings programs missing", false),
        } });
}

} // namespace tidemark

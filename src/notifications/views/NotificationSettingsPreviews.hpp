#pragma once

#include "notifications/UserNotificationsSettings.hpp"
#include "toolkit/PreviewRegistry.hpp"

namespace tidemark {

// The pane's states as the settings window shows them: nothing asked yet; waiting for the
// permission; allowed, with alerts and with banners; refused; without a notification server;
// and, allowed or refused, after the desktop's settings programs were found missing.
UserNotificationsSettingsConnectingView::State notificationSettingsPreviewState(
    const std::string& name);

// The notification settings pane in each of those states, in the grouped form style, and
// twice in the plain one.
void registerNotificationSettingsPreviews(PreviewRegistry& registry);

} // namespace tidemark

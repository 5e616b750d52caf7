#pragma once

namespace tidemark {

// The pages of the desktop's own settings that the notification panes lead to.
enum class SystemSettingsPage {
    notifications,
    sound,
};

} // namespace tidemark

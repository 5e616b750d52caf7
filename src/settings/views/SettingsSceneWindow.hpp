#pragma once

#include "platform/ui/Window.hpp"

#include <QString>

namespace tidemark {

// The settings window: titled by the application's name and version, its size fixed by its
// content. Closing hides it; it is reused for the next showing.
class SettingsSceneWindow final : public Window {
public:
    explicit SettingsSceneWindow(const QString& title);
};

} // namespace tidemark

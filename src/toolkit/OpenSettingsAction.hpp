#pragma once

#include "platform/ui/Environment.hpp"

#include <functional>
#include <memory>

namespace tidemark {

// The action that opens the application's settings window. The application connects the
// shared one to its settings window; until then, calling it reports that it is not connected
// and shows nothing. Copies share the connection; two actions are equal when they share it.
class OpenSettingsAction {
public:
    OpenSettingsAction();
    // The process's action, the environment's default.
    static OpenSettingsAction shared();

    void connect(std::function<void()> open) const;
    bool isConnected() const;
    // Opens the settings window; false (and nothing shown) when not connected.
    bool operator()() const;

    bool operator==(const OpenSettingsAction& other) const { return m_open == other.m_open; }

private:
    std::shared_ptr<std::function<void()>> m_open;
};

inline const EnvironmentKey<OpenSettingsAction> openSettingsKey { "openSettings",
    &OpenSettingsAction::shared };

} // namespace tidemark

/*
 * Applies each settings action to the settings state, case by case, and gives each
 * general-settings state the shared relative-time formatter.
 */
#include "settings/SettingsSlice.hpp"

#include "core/Overloaded.hpp"
#include "core/RelativeTimeFormatter.hpp"

namespace tidemark {

// Every state holds the same formatter pointer, so the defaulted equality, which compares the
// pointers, still holds between two fresh states.
GeneralSettingsState::GeneralSettingsState()
    : relativeTimeFormatter(sharedRelativeTimeFormatter())
{
}

void settingsReducer(SettingsState& state, const SettingsAction& action)
{
    std::visit(
        overloaded {
            [&](const SettingsAction::Appearance& a) -> void {
                state.appearance.showDockIcon = a.action.showDockIcon;
            },
            [&](const SettingsAction::General& a) -> void {
                state.general.openAtLogin = a.action.openAtLogin;
                // A new choice clears the earlier refusal. A later OpenAtLoginFailed sets it
                // again, so that action must come after this one.
                state.general.openAtLoginFailure.reset();
            },
            [&](const SettingsAction::IsPresented& a) -> void { state.isPresented = a.value; },
            [&](const SettingsAction::Read& a) -> void { reduce(state.submit, a.action); },
            [&](const SettingsAction::SelectedTab& a) -> void { state.selectedTab = a.tab; },
            [&](const SettingsAction::OpenAtLoginFailed& a) -> void {
                // The reason stays until the next General action.
                state.general.openAtLoginFailure = a.reason;
            },
            [&](const SettingsAction::Kept& a) -> void { state.notKept = a.failure; },
        },
        action);
}

} // namespace tidemark

/*
 * Turns settings actions into calls on the settings service. The General pane's open-at-login
 * switch and the value read at launch both go to `setOpenAtLogin`. A popover being presented keeps
 * the settings window in front, and Settings being shown or hidden is passed on to the service. A
 * failed login change is reported and answered with `OpenAtLoginFailed`; every other action yields
 * an empty publisher.
 */
#include "settings/middleware/SettingsMiddleware.hpp"

#include "core/Action.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/logging/LogCategories.hpp"

namespace tidemark {

AppMiddleware makeSettingsMiddleware(
    std::shared_ptr<SettingsServicable> service, SettingsProblemReporter report)
{
    // Without a reporter, failures are logged as errors in the settings category.
    if (!report)
        report
            = [](const std::string& message) { appLogger(logcategory::settings).error(message); };

    // Success yields nothing; a failure yields the reported description plus the user-facing
    // message, falling back to the generic label when the error has none.
    auto apply = [service, report](bool enabled) -> std::optional<rx::Publisher<AppAction>> {
        auto result = service->setOpenAtLogin(enabled);
        if (result.isSuccess())
            return rx::Empty<AppAction>();
        report(std::string("Failed to ") + (enabled ? "enable" : "disable")
            + " launch at login: " + result.error().description);
        // What it means goes to the settings pane, after the switch is turned back (which
        // would clear it); what it was, to the log only.
        auto failed = rx::Just<AppAction>(AppAction::Settings { SettingsAction::OpenAtLoginFailed {
            result.error().messageOr(localized("Localizable", "failure_unexpected_label")) } });
        // A failed disable leaves the switch already off, so only the failure goes out.
        if (!enabled)
            return failed;
        return rx::merge(rx::Just<AppAction>(AppAction::Settings {
                             SettingsAction::General { GeneralSettingsAction { false } } }),
            failed);
    };

    return [service, apply](const AppState&,
               const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
        // Handled whether the popover opens or closes; only opening touches the window.
        if (auto presented
            = caseAt<AppAction::View, ViewAction::Popover, PopoverAction::IsPresented>(action)) {
            if (presented->value)
                service->keepSettingsWindowInFront();
            return rx::Empty<AppAction>();
        }
        auto settings = caseOf<AppAction::Settings>(action);
        if (!settings)
            return rx::Empty<AppAction>();
        if (auto general = caseOf<SettingsAction::General>(settings->action))
            return apply(general->action.openAtLogin);
        if (auto read = caseOf<SettingsAction::Read>(settings->action)) {
            // A failed read changes nothing at the login item.
            if (auto stored = read->action.successValue())
                return apply(stored->general.openAtLogin);
            return rx::Empty<AppAction>();
        }
        // Passed on with its value, shown or hidden; the action still yields nothing.
        if (auto presented = caseOf<SettingsAction::IsPresented>(settings->action))
            service->presentSettings(presented->value);
        return rx::Empty<AppAction>();
    };
}

} // namespace tidemark

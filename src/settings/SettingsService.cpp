#include "settings/SettingsService.hpp"

#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/foundation/XdgPlaces.hpp"
#include "platform/logging/LogCategories.hpp"

namespace tidemark {

namespace {

// Where the application registers itself; older systems enable the launcher instead.
constexpr OperatingSystemVersion selfRegisteringVersion { 13, 0 };
// Where activating the application alone brings the window forward.
constexpr OperatingSystemVersion activatingVersion { 14, 0 };

// A login item that could not be written or removed: what the login items said, and what a
// person can do: look at the entry's folder where the file was refused, else reinstall.
Error openAtLoginError(
    bool enabled, const LoginItemError& error, const std::filesystem::path& entry)
{
    const char* key
        = enabled ? "open_at_login_on_failed_label %@" : "open_at_login_off_failed_label %@";
    if (!error.fileRefused)
        return Error(error.message,
            localized("Settings",
                enabled ? "open_at_login_on_broken_label %@" : "open_at_login_off_broken_label %@",
                AppInfo::name()));
    return Error(error.message, localized("Settings", key, XdgPlaces().shown(entry.parent_path())));
}

} // namespace

SettingsService::SettingsService(std::shared_ptr<LoginItems> loginItems, SettingsServiceHooks hooks)
    : m_loginItems(std::move(loginItems))
    , m_hooks(std::move(hooks))
{
}

rx::Result<rx::Unit, Error> SettingsService::setOpenAtLogin(bool enabled)
{
    using Outcome = rx::Result<rx::Unit, Error>;
    const auto launcher = m_loginItems->launcherIdentifier();
    if (m_loginItems->isOperatingSystemAtLeast(selfRegisteringVersion)) {
        // A launcher entry left from the older path would start the application twice.
        m_loginItems->setLoginItemEnabled(launcher, false);
        (void)m_loginItems->loginItemService(launcher).unregisterService();
        auto app = m_loginItems->mainAppService();
        if (enabled) {
            if (app.status() == AppServiceStatus::enabled)
                return Outcome::success({});
            auto registered = app.registerService();
            if (!registered.isSuccess())
                return Outcome::failure(
                    openAtLoginError(true, registered.error(), app.entryPath()));
            return Outcome::success({});
        }
        auto removed = app.unregisterService();
        if (!removed.isSuccess())
            return Outcome::failure(openAtLoginError(false, removed.error(), app.entryPath()));
        return Outcome::success({});
    }
    const bool result = m_loginItems->setLoginItemEnabled(launcher, enabled);
    appLogger(logcategory::settings)
        .info(std::string("openAtLogin set to ") + (enabled ? "true" : "false")
            + ". Result: " + (result ? "true" : "false"));
    if (!result) {
        auto service = m_loginItems->loginItemService(launcher);
        // The launcher missing from the installation, or its entry refused by the folder.
        const bool programMissing = service.status() == AppServiceStatus::notFound;
        const std::string program = service.command().empty() ? "" : service.command().front();
        return Outcome::failure(openAtLoginError(enabled,
            { programMissing ? "The program " + program + " was not found."
                             : "The login item " + service.entryPath().string() + " could not be "
                        + (enabled ? "written" : "removed") + ".",
                !programMissing },
            service.entryPath()));
    }
    return Outcome::success({});
}

void SettingsService::presentSettings(bool isPresented)
{
    m_isPresented = isPresented;
    if (!isPresented)
        return;
    // The window says it is presented whenever it becomes key, which can be after it brought
    // up another window (a click in it that puts a question: the press asks for its activation,
    // the release shows the question). Brought forward then, it would rise over that window and
    // take the keyboard back. With the keyboard, it is where the user is already.
    if (m_window && m_window->isVisible() && m_window->isKeyWindow())
        return;
    if (m_loginItems->isOperatingSystemAtLeast(activatingVersion)) {
        if (m_hooks.activateApplication)
            m_hooks.activateApplication();
        if (m_window)
            m_window->makeKeyAndOrderFront();
        return;
    }
    if (!m_window || m_window->isVisible())
        return;
    if (m_hooks.showSettingsWindow)
        m_hooks.showSettingsWindow();
    if (m_hooks.activateApplication)
        m_hooks.activateApplication();
    m_window->makeKeyAndOrderFront();
}

void SettingsService::keepSettingsWindowInFront()
{
    if (m_window && m_window->isVisible())
        m_window->orderFrontRegardless();
}

} // namespace tidemark

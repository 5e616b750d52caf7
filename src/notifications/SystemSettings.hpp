#pragma once

#include "core/Error.hpp"
#include "notifications/SystemSettingsServicable.hpp"
#include "platform/reactive/Result.hpp"
#include "platform/workspace/Workspace.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tidemark {

// A program (and its arguments) that opens one settings page.
struct SystemSettingsCommand {
    std::string program;
    std::vector<std::string> arguments;

    bool operator==(const SystemSettingsCommand&) const = default;
};

// Opens the desktop's notification and sound settings. Desktops keep them in programs of
// their own (GNOME's control centre, Plasma's system settings, Xfce's notifyd settings …),
// and another desktop's program either fails in this session (KDE's kcmshell5 without
// Plasma's modules shows an error dialog) or sets what this desktop does not read. So only
// the programs of the desktops XDG_CURRENT_DESKTOP names are started, in its order, and then
// only programs that belong to no desktop (pavucontrol, for the sound); on a desktop it knows
// nothing of, or where those are missing, the user is told which program to install, if any.
class SystemSettings final : public SystemSettingsServicable {
public:
    // How long a settings program runs before its page counts as opened: most of them stay
    // until the user closes them, and one that fails to show its page says so within moments
    // (or waits in an error dialog, whose end is told when it comes).
    static constexpr std::chrono::milliseconds defaultPatience = std::chrono::seconds(2);

    // `currentDesktop` stands in for XDG_CURRENT_DESKTOP (tests); none: the variable is read
    // at each opening.
    explicit SystemSettings(
        std::shared_ptr<ProcessLauncher> launcher = std::make_shared<SystemProcessLauncher>(),
        std::optional<std::string> currentDesktop = std::nullopt,
        std::chrono::milliseconds patience = defaultPatience);

    // The command for `page` on `currentDesktop` (a colon-separated list as in
    // XDG_CURRENT_DESKTOP), or why there is none: what was looked for, for the log, and what
    // to install, for the person.
    rx::Result<SystemSettingsCommand, Error> command(
        SystemSettingsPage page, std::string_view currentDesktop) const;
    // The same for this session's desktop.
    rx::Result<SystemSettingsCommand, Error> command(SystemSettingsPage page) const;

    // Starts the settings program and follows it to its end; every failure is logged too.
    rx::Publisher<SystemSettingsOutcome> open(SystemSettingsPage page) override;

private:
    std::shared_ptr<ProcessLauncher> m_launcher;
    std::optional<std::string> m_currentDesktop;
    std::chrono::milliseconds m_patience;
};

// A settings program's end as a failure to open `page`: the command and its status or signal,
// for the log, and what the person can do; none for an end that is no failure (or one that
// could not be learnt).
std::optional<Error> settingsProgramFailure(
    SystemSettingsPage page, const SystemSettingsCommand& command, const ProcessEnd& end);

} // namespace tidemark

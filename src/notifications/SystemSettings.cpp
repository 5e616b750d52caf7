/*
 * Chooses the settings program that opens a page (notifications or sound) of the desktop and
 * launches it, turning each way this can fail into an `Error` with a detail for the log and a
 * localized message. `command` matches the desktop names against a fixed table, taking the first
 * installed program of each named desktop in order, then programs of no desktop, and otherwise
 * explains what to install. `open` resolves the program's path, then returns a publisher that on
 * subscription runs it and follows it through a `SettingsProgramWatch`: "opened" once, after the
 * patience or at a good end, and a failure whenever the program ends badly or cannot run.
 * `settingsProgramFailure` reads a process end into such an error.
 */
#include "notifications/SystemSettings.hpp"

#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/logging/LogCategories.hpp"
#include "platform/reactive/Timer.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace tidemark {

namespace {

// A settings program and the Debian package that brings it.
struct Tool {
    // Compared whole (program and arguments) by `pageSourceOf` to find where the page comes from.
    SystemSettingsCommand command;
    // Named in the apt hint when the program is missing.
    std::string_view package;
    // The package the page itself comes with, where that is not the program's own (Plasma's
    // sound page is plasma-pa's, not systemsettings'): named after a failure of the program.
    std::string_view pagePackage = {};
};

struct Desktop {
    // As the user knows it.
    std::string_view title;
    // Names it gives itself in XDG_CURRENT_DESKTOP (compared without case).
    std::vector<std::string_view> names;
    // Each page's programs, the first installed one wins.
    std::vector<Tool> notifications;
    // Both page lists of every entry in the table below hold at least one program, which `command`
    // relies on when it names the first one.
    std::vector<Tool> sound;
};

const std::vector<Desktop>& desktops()
{
    // Each entry is title, names, notification programs, sound programs; each program is
    // {executable, arguments}, its package, and for Plasma's sound page the page's own package.
    // Order within a list is the preference order.
    static const std::vector<Desktop> known {
        { "GNOME", { "GNOME" },
            { { { "gnome-control-center", { "notifications" } }, "gnome-control-center" } },
            { { { "gnome-control-center", { "sound" } }, "gnome-control-center" } } },
        { "KDE Plasma", { "KDE" },
            {
                { { "systemsettings", { "kcm_notifications" } }, "systemsettings" },
                { { "kcmshell6", { "kcm_notifications" } }, "kde-cli-tools" },
                { { "kcmshell5", { "kcm_notifications" } }, "kde-cli-tools" },
            },
            {
                { { "systemsettings", { "kcm_pulseaudio" } }, "systemsettings", "plasma-pa" },
                { { "kcmshell6", { "kcm_pulseaudio" } }, "kde-cli-tools", "plasma-pa" },
                { { "kcmshell5", { "kcm_pulseaudio" } }, "kde-cli-tools", "plasma-pa" },
            } },
        // Xfce has no sound settings of its own: its panel's volume plugin opens pavucontrol.
        { "Xfce", { "XFCE" }, { { { "xfce4-notifyd-config", {} }, "xfce4-notifyd" } },
            { { { "pavucontrol", {} }, "pavucontrol" } } },
        { "Cinnamon", { "X-Cinnamon", "Cinnamon" },
            { { { "cinnamon-settings", { "notifications" } }, "cinnamon" } },
            { { { "cinnamon-settings", { "sound" } }, "cinnamon" } } },
        { "Budgie", { "Budgie" },
            { { { "budgie-control-center", { "notifications" } }, "budgie-control-center" } },
            { { { "budgie-control-center", { "sound" } }, "budgie-control-center" } } },
        { "MATE", { "MATE" },
            { { { "mate-notification-properties", {} }, "mate-notification-daemon" } },
            { { { "mate-volume-control", {} }, "mate-media" } } },
        { "LXQt", { "LXQt" }, { { { "lxqt-config-notificationd", {} }, "lxqt-notificationd" } },
            { { { "pavucontrol-qt", {} }, "pavucontrol-qt" } } },
    };
    return known;
}

// Programs of no desktop, tried after the desktop's own. No such program sets how
// notifications show: that is the notification server's.
const std::vector<Tool>& desktopNeutralTools(SystemSettingsPage page)
{
    // The empty notifications list is what `command` uses to choose the message that sends the
    // person to the notification server.
    static const std::vector<Tool> none;
    static const std::vector<Tool> sound { { { "pavucontrol", {} }, "pavucontrol" } };
    return page == SystemSettingsPage::sound ? sound : none;
}

const std::vector<Tool>& toolsOf(const Desktop& desktop, SystemSettingsPage page)
{
    return page == SystemSettingsPage::notifications ? desktop.notifications : desktop.sound;
}

std::string pageName(SystemSettingsPage page)
{
    return page == SystemSettingsPage::notifications ? "notification settings" : "sound settings";
}

// Case-insensitive equality, so "kde" matches "KDE"; the cast to unsigned char keeps `tolower`
// defined for bytes above 127.
bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x))
            == std::tolower(static_cast<unsigned char>(y));
    });
}

// Splits on colons and skips empty pieces: "ubuntu:GNOME" gives ["ubuntu", "GNOME"], and "::KDE:"
// gives ["KDE"].
std::vector<std::string_view> split(std::string_view list)
{
    std::vector<std::string_view> names;
    while (!list.empty()) {
        const auto colon = list.find(':');
        const auto name = list.substr(0, colon);
        if (!name.empty())
            names.push_back(name);
        if (colon == std::string_view::npos)
            break;
        list.remove_prefix(colon + 1);
    }
    return names;
}

// The desktops `currentDesktop` names that are known here, in its order, each once.
std::vector<const Desktop*> namedDesktops(std::string_view currentDesktop)
{
    std::vector<const Desktop*> found;
    // The outer loop over the variable's names keeps its order; the duplicate check means
    // "X-Cinnamon:Cinnamon" yields Cinnamon once.
    for (const auto name : split(currentDesktop)) {
        for (const auto& desktop : desktops()) {
            const bool matches = std::any_of(desktop.names.begin(), desktop.names.end(),
                [&](std::string_view known) { return sameName(known, name); });
            if (matches && std::find(found.begin(), found.end(), &desktop) == found.end())
                found.push_back(&desktop);
        }
    }
    return found;
}

// Joined with single spaces and no quoting; used only in log and detail text.
std::string commandLine(const SystemSettingsCommand& command)
{
    std::string line = command.program;
    for (const auto& argument : command.arguments)
        line += " " + argument;
    return line;
}

std::string currentDesktopText(std::string_view currentDesktop)
{
    if (currentDesktop.empty())
        return "XDG_CURRENT_DESKTOP is not set";
    return "XDG_CURRENT_DESKTOP is \"" + std::string(currentDesktop) + "\"";
}

// Where a program's page comes from, when that is not the program's own package.
struct PageSource {
    std::string_view desktop;
    std::string_view package;
};

// Searches every desktop, not only the current one, for an exact match of the command:
// "systemsettings kcm_pulseaudio" gives KDE Plasma and plasma-pa. A command without a page package
// gives none.
std::optional<PageSource> pageSourceOf(
    SystemSettingsPage page, const SystemSettingsCommand& command)
{
    for (const auto& desktop : desktops()) {
        for (const auto& tool : toolsOf(desktop, page)) {
            if (tool.command == command && !tool.pagePackage.empty())
                return PageSource { desktop.title, tool.pagePackage };
        }
    }
    return std::nullopt;
}

constexpr const char* tableName = "Notifications";

// What the person can do where the page's program did not open it and nothing more is known.
std::string notOpenedText(SystemSettingsPage page)
{
    return localized(tableName,
        page == SystemSettingsPage::notifications ? "notification_settings_not_opened_label"
                                                  : "sound_settings_not_opened_label");
}

// A failure to open `page`: `detail` for the log, and what the person is shown.
Error notOpened(SystemSettingsPage page, std::string detail)
{
    // The detail goes first, for the log; the second text is what the person is shown.
    return Error(std::move(detail), notOpenedText(page));
}

Logger& logger()
{
    static Logger shared = appLogger(logcategory::notifications);
    return shared;
}

// One settings program being followed, on the main thread: "opened" is told once, after the
// patience or at a good end, whichever comes first; a bad end is told whenever it comes.
struct SettingsProgramWatch {
    SystemSettingsPage page;
    SystemSettingsCommand command;
    rx::Subscriber<SystemSettingsOutcome> downstream;
    rx::Cancellable process;
    rx::Cancellable patience;
    // Set once "opened" has been sent, so neither the timer nor a good end sends it twice.
    bool toldOpened = false;
    // Once set, nothing more goes downstream.
    bool ended = false;

    // Failures are logged as they are sent. The callback is copied before the call so that it
    // stays alive even if the call clears `downstream`.
    void tell(const SystemSettingsOutcome& outcome)
    {
        if (ended || !downstream.receive)
            return;
        if (outcome)
            logger().error(outcome->description);
        auto receive = downstream.receive;
        receive(outcome);
    }
    // Only "opened" is guarded; a failure after it still goes through `tell`, which is how a
    // program that ends badly later reports.
    void tellOpened()
    {
        if (toldOpened)
            return;
        toldOpened = true;
        tell(std::nullopt);
    }
    // `ended` is set first so that a re-entrant call returns at once; `downstream` is emptied
    // before completing so that nothing can be sent after the completion.
    void finish()
    {
        if (ended)
            return;
        ended = true;
        auto timer = std::move(patience);
        timer.cancel();
        auto subscriber = std::exchange(downstream, {});
        if (subscriber.complete)
            subscriber.complete(rx::Completion<rx::Never>::finished());
    }
    // The path taken when the subscriber cancels: no completion is sent. Timer and process handles
    // are moved out before cancelling, so the members are already empty if a cancel calls back.
    void stop()
    {
        ended = true;
        downstream = {};
        auto timer = std::move(patience);
        auto watched = std::move(process);
        timer.cancel();
        watched.cancel();
    }
};

} // namespace

// A signal is read before the exit status; no signal with status 0 or no status is a good end and
// gives none. Status 1 gives " ended with status 1"; signal 9 adds its name where `strsignal` has
// one.
std::optional<Error> settingsProgramFailure(
    SystemSettingsPage page, const SystemSettingsCommand& command, const ProcessEnd& end)
{
    std::string how;
    if (end.signal) {
        how = " was ended by signal " + std::to_string(*end.signal);
        if (const char* name = ::strsignal(*end.signal))
            how += " (" + std::string(name) + ")";
    } else if (end.exitStatus && *end.exitStatus != 0) {
        how = " ended with status " + std::to_string(*end.exitStatus);
    } else {
        return std::nullopt;
    }
    std::string detail
        = "The " + pageName(page) + " could not be opened: " + commandLine(command) + how + ".";
    // When the page comes with a package of its own, the detail and the message name the desktop
    // and that package instead of the general "not opened" text.
    const auto source = pageSourceOf(page, command);
    if (!source)
        return notOpened(page, std::move(detail));
    const std::string desktop(source->desktop);
    const std::string package(source->package);
    detail += " " + desktop + "'s " + pageName(page) + " page comes with " + package
        + " (sudo apt install " + package + ").";
    return Error(std::move(detail),
        localized(tableName,
            page == SystemSettingsPage::notifications
                ? "notification_settings_page_missing_label %@ %@"
                : "sound_settings_page_missing_label %@ %@",
            desktop, package));
}

SystemSettings::SystemSettings(std::shared_ptr<ProcessLauncher> launcher,
    std::optional<std::string> currentDesktop, std::chrono::milliseconds patience)
    : m_launcher(std::move(launcher))
    , m_currentDesktop(std::move(currentDesktop))
    , m_patience(patience)
{
}

// Named desktops are tried in the variable's order, each with its programs in table order, and the
// programs of no desktop after them: with "ubuntu:GNOME" and gnome-control-center installed, the
// result is its notifications page.
rx::Result<SystemSettingsCommand, Error> SystemSettings::command(
    SystemSettingsPage page, std::string_view currentDesktop) const
{
    using R = rx::Result<SystemSettingsCommand, Error>;
    const auto installed = [&](const Tool& tool) {
        return m_launcher->findExecutable(tool.command.program).has_value();
    };
    const auto named = namedDesktops(currentDesktop);
    for (const Desktop* desktop : named) {
        for (const auto& tool : toolsOf(*desktop, page)) {
            if (installed(tool))
                return R::success(tool.command);
        }
    }
    const auto& neutral = desktopNeutralTools(page);
    for (const auto& tool : neutral) {
        if (installed(tool))
            return R::success(tool.command);
    }
    const auto install = [](const Tool& tool) {
        return tool.command.program + ", which is not installed (sudo apt install "
            + std::string(tool.package) + ")";
    };
    const bool notifications = page == SystemSettingsPage::notifications;
    // A known desktop with nothing installed: the message names the first named desktop's first
    // program, its preferred one, even when other known desktops were named too.
    if (!named.empty()) {
        const Desktop& desktop = *named.front();
        const Tool& own = toolsOf(desktop, page).front();
        return R::failure(Error(
            std::string(desktop.title) + "'s " + pageName(page) + " are in " + install(own) + ".",
            localized(tableName,
                notifications ? "notification_settings_not_installed_label %@ %@ %@"
                              : "sound_settings_not_installed_label %@ %@ %@",
                std::string(desktop.title), own.command.program, std::string(own.package))));
    }
    // Reached only when no named desktop is known, with nothing of no desktop installed either.
    std::string detail = AppInfo::name() + " knows no " + pageName(page)
        + " program of this desktop (" + currentDesktopText(currentDesktop) + ")";
    // Only the sound has a program of no desktop to fall back on.
    if (neutral.empty()) {
        detail += ": how notifications show is set in the notification server's own settings.";
        return R::failure(Error(std::move(detail),
            localized(tableName, "notification_settings_missing_label %@", AppInfo::name())));
    }
    const Tool& mixer = neutral.front();
    detail += "; the volume of notification sounds is set in " + install(mixer) + ".";
    return R::failure(Error(std::move(detail),
        localized(tableName, "sound_settings_missing_label %@ %@ %@", AppInfo::name(),
            mixer.command.program, std::string(mixer.package))));
}

rx::Result<SystemSettingsCommand, Error> SystemSettings::command(SystemSettingsPage page) const
{
    // A desktop given to the constructor wins over the environment; with the variable unset the
    // empty text matches no desktop, leaving the fallback messages.
    if (m_currentDesktop)
        return command(page, *m_currentDesktop);
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    return command(page, desktop ? desktop : "");
}

rx::Publisher<SystemSettingsOutcome> SystemSettings::open(SystemSettingsPage page)
{
    const auto chosen = command(page);
    if (!chosen.isSuccess()) {
        logger().error(chosen.error().description);
        return rx::Just<SystemSettingsOutcome>(chosen.error());
    }
    const SystemSettingsCommand found = chosen.value();
    // The path is looked up again because `command` kept only whether one exists; this path is the
    // one run, and a program gone since gives its own error.
    const auto program = m_launcher->findExecutable(found.program);
    if (!program) {
        const Error gone = notOpened(page,
            "The " + pageName(page) + " could not be opened: " + found.program
                + " is no longer installed.");
        logger().error(gone.description);
        return rx::Just<SystemSettingsOutcome>(gone);
    }
    // The program is launched inside the subscription function, not here; everything it needs is
    // captured by value.
    return rx::Publisher<SystemSettingsOutcome>(
        [launcher = m_launcher, patience = m_patience, page, found, path = *program](
            rx::Subscriber<SystemSettingsOutcome> subscriber) {
            logger().info("Opening the " + pageName(page) + ": " + commandLine(found));
            // The callbacks hold only weak references, so neither the process nor the timer keeps
            // the watch alive; the returned `Cancellable` holds the strong one.
            auto watch = std::make_shared<SettingsProgramWatch>();
            watch->page = page;
            watch->command = found;
            watch->downstream = std::move(subscriber);
            std::weak_ptr<SettingsProgramWatch> weak = watch;
            // `run` may call back before `subscribe` returns, when the program cannot start or
            // ends at once; the `ended` check below catches that.
            auto token
                = launcher->run(path, found.arguments)
                      .subscribe({ [weak](const ProcessEnd& end) {
                                      auto self = weak.lock();
                                      if (!self)
                                          return;
                                      auto failure
                                          = settingsProgramFailure(self->page, self->command, end);
                                      // A good end sends "opened" before the patience runs out; a
                                      // bad end sends its failure.
                                      if (!failure)
                                          self->tellOpened();
                                      else
                                          self->tell(std::move(failure));
                                  },
                          [weak](const rx::Completion<WorkspaceError>& completion) {
                              auto self = weak.lock();
                              if (!self)
                                  return;
                              // A failed launch sends its failure before `finish` completes the
                              // subscriber; a normal completion only completes.
                              if (completion.failure) {
                                  self->tell(notOpened(self->page,
                                      "The " + pageName(self->page) + " could not be opened. "
                                          + completion.failure->message + "."));
                              }
                              self->finish();
                          } });
            // The watch and the token are dropped on return, and the empty `Cancellable` has
            // nothing to cancel.
            if (watch->ended) // could not be started, or ended at once
                return rx::Cancellable();
            watch->process = std::move(token);
            // The timer starts only once the process token is stored. When it fires it clears its
            // own handle, then sends "opened"; if a good end already did, `toldOpened` makes this
            // do nothing.
            watch->patience = rx::timerSource().start(patience, [weak] {
                if (auto self = weak.lock()) {
                    auto timer = std::move(self->patience);
                    timer.cancel();
                    self->tellOpened();
                }
            });
            // The capture keeps the watch alive until the cancellable is dropped or used;
            // cancelling stops the timer and the process subscription.
            return rx::Cancellable([watch] { watch->stop(); });
        });
}

} // namespace tidemark

/*
 * Registers the settings previews. Each state builds a SettingsContainerView over a constant main
 * store that starts from the initial AppState at a fixed instant in UTC, with a tab selected, the
 * window presented and update checks on. A per-case change then sets the failures or flags the
 * case needs. addBothStyles adds every case twice: grouped, and plain, which marks the host with
 * an older preview version before the container reads its form style. A second group shows the
 * update dialogs for a newer version, up to date and four updater errors.
 */
#include "settings/views/SettingsPreviews.hpp"

#include "core/PlaceProblems.hpp"
#include "core/state/AppState.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/foundation/XdgPlaces.hpp"
#include "platform/updater/Updater.hpp"
#include "platform/workspace/Workspace.hpp"
#include "settings/PageOpening.hpp"
#include "settings/SupportEmail.hpp"
#include "settings/views/SettingsContainerView.hpp"
#include "toolkit/Availability.hpp"
#include "toolkit/PreviewRegistry.hpp"

#include <QMessageBox>
#include <QVBoxLayout>

#include <cerrno>
#include <functional>
#include <string>

namespace tidemark {

namespace {

// This enum only decides whether the host is marked with the older preview version.
enum class Style {
    grouped,
    plain,
};

// The window's content on a tab, over a main store that holds the changed state and never
// changes. The plain style is the older systems' path: the preview version says so.
QWidget* settingsOn(SettingsTabs tab, Style style, std::function<void(AppState&)> change = {})
{
    // A fixed instant and the UTC calendar make every run show the same dates.
    AppState state
        = AppState::initial(dateFromTimeIntervalSince1970(1'700'000'000), Calendar("UTC"));
    state.settings.selectedTab = tab;
    state.settings.isPresented = true;
    // Every case starts from this baseline, where updates can be checked and have a feed; the
    // no-feed case clears both by resetting update.
    state.update.canCheck = true;
    state.update.hasFeed = true;
    // The change runs last, so it overrides the baseline above.
    if (change)
        change(state);
    auto* host = new QWidget;
    // The container reads its style from its parent's surroundings as it is made, so the version
    // must be set on host before the container is built below.
    if (style == Style::plain)
        setEnvironmentValue(host, availablePreviewVersionKey, OperatingSystemVersion { 12, 0, 0 });
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new SettingsContainerView(AppStore::constant(std::move(state)), {}, Calendar("UTC"), host));
    return host;
}

void addBothStyles(std::vector<PreviewState>& states, const std::string& name, SettingsTabs tab,
    std::function<void(AppState&)> change = {})
{
    // Each lambda captures the tab and the change by value, so every call builds a fresh widget
    // from the same case.
    states.push_back(
        { name + ", grouped", [=] { return settingsOn(tab, Style::grouped, change); } });
    states.push_back({ name + ", plain", [=] { return settingsOn(tab, Style::plain, change); } });
}

} // namespace

void registerSettingsPreviews(PreviewRegistry& registry)
{
    std::vector<PreviewState> states;
    addBothStyles(states, "General", SettingsTabs::general);
    // This case turns off two features and fills in the open-at-login failure, with a path in its
    // phrase.
    addBothStyles(states, "General, countdown off, removal off, open at login refused",
        SettingsTabs::general, [](AppState& s) {
            s.countdown.isEnabled = false;
            s.reminders.automaticRemoval.isEnabled = false;
            s.settings.general.openAtLoginFailure
                = localized("Settings", "open_at_login_on_failed_label %@", "~/.config/autostart");
        });
    // As a settings folder the person may not write in leaves the window after a change.
    addBothStyles(
        states, "General, a change couldn't be kept", SettingsTabs::general, [](AppState& s) {
            // The place error takes the code's name, the phrase key, the folder the settings live
            // in and the matching errno.
            s.settings.notKept = placeError("EACCES", "settings_not_kept_failure_phrase %@",
                XdgPlaces().configHome() / "tidemark", EACCES);
        });
    addBothStyles(states, "Other", SettingsTabs::other);
    addBothStyles(states, "Other, logging on, the log can't be written", SettingsTabs::other,
        [](AppState& s) {
            s.logger.isEnabled = true;
            // This case and the next two differ only in errno and path: the log's folder here, the
            // log file itself below.
            s.logger.logFileFailure = placeError("EACCES", "log_not_written_failure_phrase %@",
                XdgPlaces().stateHome() / "tidemark", EACCES);
        });
    // As a full disk refuses the log's lines, and as a link stands where the log must be.
    addBothStyles(states, "Other, logging on, the disk that holds the log is full",
        SettingsTabs::other, [](AppState& s) {
            s.logger.isEnabled = true;
            s.logger.logFileFailure = placeError("ENOSPC", "log_not_written_failure_phrase %@",
                XdgPlaces().stateHome() / "tidemark" / "Tidemark.log", ENOSPC);
        });
    addBothStyles(
        states, "Other, logging on, the log is a link", SettingsTabs::other, [](AppState& s) {
            s.logger.isEnabled = true;
            s.logger.logFileFailure = placeError("ELOOP", "log_not_written_failure_phrase %@",
                XdgPlaces().stateHome() / "tidemark" / "Tidemark.log", ELOOP);
        });
    addBothStyles(states, "Other, no update feed: updates through the package manager",
        SettingsTabs::other, [](AppState& s) { s.update = {}; });
    addBothStyles(
        states, "Other, logging on, bug report under way", SettingsTabs::other, [](AppState& s) {
            s.logger.isEnabled = true;
            s.logger.hideReminderDescriptions = true;
            // A bug report in progress, with update checking turned off, shows both in their busy
            // look.
            s.logger.submit.status = Status::loading;
            s.update.canCheck = false;
        });
    addBothStyles(states, "Other, feedback under way", SettingsTabs::other,
        [](AppState& s) { s.logger.feedback.status = Status::loading; });
    // As they read where xdg-email finds no mail program set up, and where xdg-utils is not
    // installed at all.
    addBothStyles(
        states, "Other, bug report and feedback failed", SettingsTabs::other, [](AppState& s) {
            // Exit status 3 with no second value, the end the comment above gives for a missing
            // mail program.
            const ProcessEnd ended { 3, std::nullopt };
            const Error noMailProgram = mailError(
                { mailOpenerFailure("xdg-email", ended), mailOpenerFailureKind(ended) });
            // Bug report and feedback share one error and both count as completed, so both
            // failures show at once.
            s.logger.submit = { noMailProgram, Status::completed };
            s.logger.feedback = { noMailProgram, Status::completed };
        });
    // Where xdg-email failed after its patience, as the mail program may have the files.
    addBothStyles(states, "Other, bug report failed late, its files kept", SettingsTabs::other,
        [](AppState& s) {
            const ProcessEnd ended { 4, std::nullopt };
            const Error late = mailError(
                { mailOpenerFailure("xdg-email", ended), mailOpenerFailureKind(ended) });
            // The late error keeps its description, but its message is rewrapped in the files-kept
            // phrase, which names the folder and both kept files.
            s.logger.submit
                = { Error(late.description,
                        localized("Support", "bug_report_files_kept_phrase %@ %@ %@", late.message,
                            std::string("~/Documents"),
                            std::string("“Tidemark log 2026-03-14 09.26.53.txt”, "
                                        "“Tidemark settings 2026-03-14 09.26.53.txt”"))),
                      Status::completed };
        });
    addBothStyles(
        states, "Other, feedback failed without xdg-utils", SettingsTabs::other, [](AppState& s) {
            // No mail opener ran at all, so there is no process end; the kind says noMailOpener.
            s.logger.feedback
                = { mailError({ noMailOpenerFailure(), WorkspaceError::Kind::noMailOpener }),
                      Status::completed };
        });
    // Where xdg-open ends with status 1, as on a machine without a browser.
    addBothStyles(states, "Other, the user's guide and the review page could not be opened",
        SettingsTabs::other, [](AppState& s) {
            const ProcessEnd ended { 1, std::nullopt };
            // One not-opened error serves both places; pageError tags it with the page that
            // failed, the user's guide or the review page.
            const WorkspaceError notOpened { addressOpenerFailure("file:///guide.html", ended),
                WorkspaceError::Kind::notOpened };
            s.view.openingFailures[OpeningPlace::settingsHelp]
                = pageError(OpenedPage::userGuide, notOpened);
            s.view.openingFailures[OpeningPlace::settingsReview]
                = pageError(OpenedPage::reviewPage, notOpened);
        });
    // With no factory given, this tab shows the placeholder built from its title.
    addBothStyles(states, "Notifications (placeholder)", SettingsTabs::notifications);
    // All of the states above are registered under one "Settings" group.
    registry.add({ "Settings", std::move(states) });

    // What Check for Updates… answers with, as the desktop's message boxes show it.
    UpdaterConfiguration updates;
    updates.applicationName = AppInfo::name();
    // An empty version stands for an app with no short version.
    updates.currentDisplayVersion = AppInfo::shortVersion().value_or("");
    AppcastItem newer;
    // The newer item has both a build string and the version shown to the user.
    newer.versionString = "126";
    newer.displayVersionString = "1.2.6";
    // One detail text is shared by each error box.
    const std::string detail = "held by the log only";
    using Kind = UpdaterError::Kind;
    // Each factory captures the configuration by value, so each box is built from the same data
    // every time.
    registry.add({ "Update dialogs",
        {
            { "A newer version", [=] { return updateFoundBox(updates, newer); } },
            { "Up to date", [=] { return upToDateBox(updates); } },
            { "Server out of reach",
                [=] {
                    return updaterErrorBox(updates, { Kind::unreachable, detail });
                } },
            { "No update information on the server",
                [=] {
                    return updaterErrorBox(updates, { Kind::notServed, detail });
                } },
            { "Not update information",
                [=] {
                    return updaterErrorBox(updates, { Kind::malformed, detail });
                } },
            { "This installation's part missing",
                [=] {
                    return updaterErrorBox(updates, { Kind::notInstalled, detail });
                } },
        } });
}

} // namespace tidemark

#pragma once

#include "platform/reactive/Cancellable.hpp"
#include "platform/reactive/Result.hpp"
#include "platform/updater/Appcast.hpp"
#include "platform/updater/FeedTransfer.hpp"
#include "platform/updater/UpdaterServicable.hpp"

#include <QObject>

class QMessageBox;

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tidemark {

// Whether `text` is a feed address the updater can fetch (http:, https: or file:).
bool isUpdateFeed(const std::string& text);

struct UpdaterConfiguration {
    // The address of the update feed (http:, https: or file:).
    std::string feedUrl;
    // The running build, compared with the feed's build versions.
    std::string currentVersion;
    // The running version as people know it, for the messages.
    std::string currentDisplayVersion;
    std::string applicationName = "Tidemark";
    // How often the started updater checks by itself; zero never.
    std::chrono::seconds automaticCheckInterval { 0 };
    // How long after the start the first of those checks comes, so that it does not compete
    // with the start itself.
    std::chrono::seconds firstAutomaticCheckDelay { 30 };
    // A feed that sends nothing for this long is given up.
    std::chrono::milliseconds transferTimeout { 30000 };
    // A feed larger than this is not an update feed.
    qint64 maximumFeedSize = 8 * 1024 * 1024;
    // The module that holds the network part, loaded at the first check that fetches;
    // empty for the standard one (updaterNetworkModule()).
    std::string networkModule;
};

// The network module the updater loads: the one installed beside the program, or, where
// there is none (a program run from the build tree), the one the build made.
std::string updaterNetworkModule();

struct UpdaterError {
    enum class Kind {
        // No feed address is configured, or it is not a valid address.
        noFeed,
        // The feed could not be fetched: no connection, no answer, or a gateway on the way
        // that could not reach the feed's server (HTTP 502, 504).
        unreachable,
        // The feed's server answered, with an HTTP error status (404 and the others): it has
        // no update information at that address.
        notServed,
        // The feed was fetched but is not a readable update feed.
        malformed,
        // The check could not run on this machine: the updater's own network module is
        // missing or broken. No fault of the feed's, which was not asked.
        notInstalled,
    };
    Kind kind;
    // What went wrong in full, for the log; the dialogs say what it means by its kind.
    std::string message;

    const std::string& localizedDescription() const { return message; }
    bool operator==(const UpdaterError&) const = default;
};

struct UpdateCheckOutcome {
    // The newer release, or nothing when the running version is up to date.
    std::optional<AppcastItem> update;

    bool isUpToDate() const { return !update.has_value(); }
    bool operator==(const UpdateCheckOutcome&) const = default;
};

using UpdateCheckResult = rx::Result<UpdateCheckOutcome, UpdaterError>;

// What people see of a check. A check the user asked for shows every outcome; a check of
// the updater's own schedule shows only a newer release.
class UpdaterUserDriver {
public:
    virtual ~UpdaterUserDriver() = default;
    virtual void showUpdateFound(const AppcastItem& item) = 0;
    virtual void showUpdateNotFound() = 0;
    virtual void showUpdaterError(const UpdaterError& error) = 0;
};

// Checks an update feed for a newer release of the running application. Everything
// happens on the thread that owns it (the main thread); the network work is Qt's, in a
// module loaded at the first check (a module that cannot be loaded makes that check fail as
// not installed). Every failed check is logged in full.
class Updater : public QObject {
    Q_OBJECT
public:
    Updater(UpdaterConfiguration configuration, std::shared_ptr<UpdaterUserDriver> userDriver,
        QObject* parent = nullptr);
    ~Updater() override;

    // Starts the updater: checks become possible, and, with a feed and an interval, the
    // scheduled checks begin: the first after `firstAutomaticCheckDelay`, then one every
    // `automaticCheckInterval`. Its timers come from the main thread's timer source.
    void startUpdater();
    // Whether the scheduled checks run.
    bool checksAutomatically() const { return m_firstCheck.isActive() || m_schedule.isActive(); }
    // Whether a check can be offered now: started, a feed configured, no check running.
    bool canCheckForUpdates() const;
    bool sessionInProgress() const { return m_checking; }

    // A check the user asked for: the user driver shows its outcome, whatever it is.
    // Ignored while a check runs.
    void checkForUpdates();
    // A check that shows only a newer release.
    void checkForUpdatesInBackground();
    // A check whose outcome goes to `completion` only (on this object's thread).
    void checkForUpdateInformation(std::function<void(const UpdateCheckResult&)> completion);

    const UpdaterConfiguration& configuration() const { return m_configuration; }
    // The outcome of the last check that ended.
    const std::optional<UpdateCheckResult>& lastResult() const { return m_lastResult; }

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);
    void checkFinished();

private:
    void startCheck(std::function<void(const UpdateCheckResult&)> completion);
    void finishCheck(const FeedResponse& response);
    void finishWithoutTransfer(
        std::function<void(const UpdateCheckResult&)> completion, UpdateCheckResult result);
    void announceCanCheck();
    void logFailure(const UpdateCheckResult& result) const;
    void firstScheduledCheck();
    // The transport of the network module, loaded once; nothing, with `problem` set, where
    // the module cannot be loaded.
    FeedTransport* transport(std::string& problem);
    UpdateCheckResult evaluate(const FeedResponse& response) const;

    UpdaterConfiguration m_configuration;
    std::shared_ptr<UpdaterUserDriver> m_userDriver;
    std::unique_ptr<FeedTransport> m_transport;
    rx::Cancellable m_firstCheck;
    rx::Cancellable m_schedule;
    // The last transfer, kept until the next one (it may end inside its own abort()).
    std::unique_ptr<FeedTransfer> m_transfer;
    bool m_checking = false;
    std::function<void(const UpdateCheckResult&)> m_completion;
    std::optional<UpdateCheckResult> m_lastResult;
    bool m_started = false;
    bool m_tooLarge = false;
    bool m_lastCanCheck = false;
};

// The updater with the standard user interface: message boxes that offer the download.
class StandardUpdaterController final : public UpdaterServicable {
public:
    // `startingUpdater` starts it at once.
    StandardUpdaterController(UpdaterConfiguration configuration, bool startingUpdater,
        std::shared_ptr<UpdaterUserDriver> userDriver = nullptr);

    Updater& updater() { return *m_updater; }
    void startUpdater() { m_updater->startUpdater(); }
    void checkForUpdates() override { m_updater->checkForUpdates(); }

private:
    std::unique_ptr<Updater> m_updater;
};

// What the standard dialogs say, from the string tables: a title and a text.
struct UpdateDialogText {
    std::string title;
    std::string text;
    bool operator==(const UpdateDialogText&) const = default;
};
UpdateDialogText updateFoundText(
    const UpdaterConfiguration& configuration, const AppcastItem& item);
UpdateDialogText upToDateText(const UpdaterConfiguration& configuration);
UpdateDialogText updaterErrorText(
    const UpdaterConfiguration& configuration, const UpdaterError& error);

// The standard dialogs' boxes, made with their texts and buttons but not shown: the program's
// name as the window's title, the dialog's title as the headline, its text under it. Each
// deletes itself when closed. The newer release's offers its download, opened in the browser.
QMessageBox* updateFoundBox(const UpdaterConfiguration& configuration, const AppcastItem& item);
QMessageBox* upToDateBox(const UpdaterConfiguration& configuration);
QMessageBox* updaterErrorBox(const UpdaterConfiguration& configuration, const UpdaterError& error);

// Message boxes on the desktop; the download opens in the browser.
class MessageBoxUserDriver : public UpdaterUserDriver {
public:
    explicit MessageBoxUserDriver(UpdaterConfiguration configuration);
    void showUpdateFound(const AppcastItem& item) override;
    void showUpdateNotFound() override;
    void showUpdaterError(const UpdaterError& error) override;

private:
    UpdaterConfiguration m_configuration;
};

} // namespace tidemark

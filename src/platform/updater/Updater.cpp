/*
 * Runs update checks and shows their outcome. Updater validates the feed address, loads the
 * network module through QLibrary at the first fetch, runs one FeedTransfer at a time, and turns
 * its FeedResponse into an UpdateCheckResult from the status, the failure and the parsed appcast.
 * startCheck stores the completion and sets m_checking. finishCheck, or finishWithoutTransfer for
 * failures before any transfer, records m_lastResult, calls the completion and emits
 * checkFinished; finishCheck also clears m_checking. The three public check entries differ only in
 * their completion. The rest builds message boxes from the string tables and opens the download
 * page through Workspace.
 */
#include "platform/updater/Updater.hpp"

#include "platform/foundation/StringTables.hpp"
#include "platform/logging/LogCategories.hpp"
#include "platform/reactive/Timer.hpp"
#include "platform/updater/UpdaterModule.hpp"
#include "platform/workspace/Workspace.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <map>

namespace tidemark {

namespace {

// An unusable address becomes the empty QUrl, which callers test with isEmpty(): an empty text or
// an "ftp:" address both give it.
QUrl feedAddress(const std::string& text)
{
    QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    bool usable = url.isValid()
        && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")
            || url.scheme() == QLatin1String("file"));
    return usable ? url : QUrl();
}

UpdateCheckResult failure(UpdaterError::Kind kind, std::string message)
{
    return UpdateCheckResult::failure(UpdaterError { kind, std::move(message) });
}

} // namespace

bool isUpdateFeed(const std::string& text)
{
    return !feedAddress(text).isEmpty();
}

std::string updaterNetworkModule()
{
    const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath()
        + QLatin1Char('/') + QString::fromUtf8(updaterModuleFromApplication));
    // The build-tree path is returned without a check; a missing module shows up when transport()
    // loads it.
    if (QFileInfo::exists(installed))
        return installed.toStdString();
    return updaterModuleInBuildTree;
}

Updater::Updater(UpdaterConfiguration configuration, std::shared_ptr<UpdaterUserDriver> userDriver,
    QObject* parent)
    : QObject(parent)
    , m_configuration(std::move(configuration))
    , m_userDriver(std::move(userDriver))
{
}

// The transfer under way, if any, is abandoned with the updater that waits for it.
Updater::~Updater() = default;

FeedTransport* Updater::transport(std::string& problem)
{
    // A failed load leaves m_transport empty, so each later check tries again.
    if (m_transport)
        return m_transport.get();
    const std::string path = m_configuration.networkModule.empty() ? updaterNetworkModule()
                                                                   : m_configuration.networkModule;
    // Kept loaded for the rest of the run: the transport's code lives in it.
    QLibrary module(QString::fromStdString(path));
    // resolve() runs only after load() succeeds; either failing leaves `make` null, and
    // errorString() says which.
    auto make = module.load()
        ? reinterpret_cast<MakeFeedTransport>(module.resolve(makeFeedTransportSymbol))
        : nullptr;
    if (!make) {
        problem = "the updater's network module " + path
            + " could not be loaded: " + module.errorString().toStdString();
        return nullptr;
    }
    // The transport made by the module's code is owned from here on by m_transport.
    m_transport.reset(make());
    appLogger(logcategory::updater).info("Loaded the updater's network module " + path + ".");
    return m_transport.get();
}

void Updater::startUpdater()
{
    // A second call does nothing, so the timers are never started twice.
    if (m_started)
        return;
    m_started = true;
    // Without a feed nothing is contacted, ever.
    if (m_configuration.automaticCheckInterval.count() > 0
        && !feedAddress(m_configuration.feedUrl).isEmpty()) {
        // The delay is in milliseconds and at least 1: the default 30 s gives 30000 ms, and 0 s
        // gives 1 ms.
        const auto delay = std::max(std::chrono::milliseconds(1),
            std::chrono::duration_cast<std::chrono::milliseconds>(
                m_configuration.firstAutomaticCheckDelay));
        m_firstCheck = rx::timerSource().start(delay, [this] { firstScheduledCheck(); });
    }
    // m_started is now true, so the can-check state may change and is announced.
    announceCanCheck();
}

void Updater::firstScheduledCheck()
{
    // The first check ends the start's one-off wait; the daily round begins with it.
    m_firstCheck.cancel();
    m_schedule = rx::timerSource().start(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             m_configuration.automaticCheckInterval),
        [this] { checkForUpdatesInBackground(); });
    // The first check runs now; the interval timer only governs later ones.
    checkForUpdatesInBackground();
}

bool Updater::canCheckForUpdates() const
{
    return m_started && !sessionInProgress() && !feedAddress(m_configuration.feedUrl).isEmpty();
}

void Updater::checkForUpdates()
{
    startCheck([this](const UpdateCheckResult& result) {
        // Without a driver the outcome is still logged and kept in m_lastResult; nothing is shown.
        if (!m_userDriver)
            return;
        if (!result.isSuccess())
            m_userDriver->showUpdaterError(result.error());
        else if (result.value().update)
            m_userDriver->showUpdateFound(*result.value().update);
        else
            m_userDriver->showUpdateNotFound();
    });
}

void Updater::checkForUpdatesInBackground()
{
    startCheck([this](const UpdateCheckResult& result) {
        // Failures and "up to date" stay silent here; failures reach only the log.
        if (m_userDriver && result.isSuccess() && result.value().update)
            m_userDriver->showUpdateFound(*result.value().update);
    });
}

void Updater::checkForUpdateInformation(std::function<void(const UpdateCheckResult&)> completion)
{
    startCheck(std::move(completion));
}

void Updater::finishWithoutTransfer(
    std::function<void(const UpdateCheckResult&)> completion, UpdateCheckResult result)
{
    // On the next turn, as a transfer's outcome would come.
    QTimer::singleShot(
        0, this, [this, completion = std::move(completion), result = std::move(result)] {
            logFailure(result);
            m_lastResult = result;
            if (completion)
                completion(result);
            Q_EMIT checkFinished();
        });
}

void Updater::startCheck(std::function<void(const UpdateCheckResult&)> completion)
{
    // A check asked for while one runs is dropped, and its completion is never called.
    if (sessionInProgress())
        return;
    auto url = feedAddress(m_configuration.feedUrl);
    if (url.isEmpty()) {
        auto result = failure(UpdaterError::Kind::noFeed,
            m_configuration.feedUrl.empty()
                ? std::string("No update feed is configured.")
                : "\"" + m_configuration.feedUrl + "\" is not a valid update feed address.");
        finishWithoutTransfer(std::move(completion), std::move(result));
        return;
    }
    std::string problem;
    FeedTransport* network = transport(problem);
    if (!network) {
        // This installation's fault: the feed was never asked.
        auto result
            = failure(UpdaterError::Kind::notInstalled, "No update check: " + problem + ".");
        finishWithoutTransfer(std::move(completion), std::move(result));
        return;
    }
    FeedRequest request;
    request.url = url;
    request.transferTimeout = m_configuration.transferTimeout;
    request.userAgent = QString::fromStdString(
        m_configuration.applicationName + "/" + m_configuration.currentDisplayVersion);
    // evaluate() reads m_tooLarge, so it is reset for each transfer.
    m_tooLarge = false;
    m_completion = std::move(completion);
    // m_checking is set before the transfer starts, so announceCanCheck() below reports false.
    m_checking = true;
    // Replacing m_transfer destroys the previous transfer, which has already finished because no
    // check is running.
    m_transfer = network->get(
        request,
        [this](qint64 received) {
            // With the default limit of 8 MiB (8388608 bytes), a progress of 8388609 bytes aborts
            // the transfer. The flag stops later progress from aborting again and tells evaluate()
            // why the transfer failed.
            if (received > m_configuration.maximumFeedSize && !m_tooLarge) {
                m_tooLarge = true;
                // abort() ends in `finished` with the transfer failed, and so in finishCheck();
                // m_transfer is still alive at that point.
                m_transfer->abort();
            }
        },
        [this](const FeedResponse& response) { finishCheck(response); });
    announceCanCheck();
}

UpdateCheckResult Updater::evaluate(const FeedResponse& response) const
{
    const auto& address = m_configuration.feedUrl;
    // Checked first: an aborted transfer also has `failed` set and would otherwise read as
    // unreachable.
    if (m_tooLarge) {
        return failure(UpdaterError::Kind::malformed,
            "The update feed at " + address + " is too large to be an update feed.");
    }
    // The status is checked before `failed` because Qt marks HTTP error replies as errors too, so
    // a 404 stays notServed rather than becoming unreachable.
    if (response.httpStatus >= 400) {
        const auto& reason = response.reasonPhrase;
        // A gateway's own failure says the feed's server was out of its reach; any other
        // status is the server's answer.
        const bool gateway = response.httpStatus == 502 || response.httpStatus == 504;
        return failure(gateway ? UpdaterError::Kind::unreachable : UpdaterError::Kind::notServed,
            "The update feed at " + address
                + " is not available: " + (gateway ? "a gateway on the way" : "the server")
                + " answered " + std::to_string(response.httpStatus)
                + (reason.isEmpty() ? "" : " " + reason.toStdString()) + ".");
    }
    // Failures with no HTTP status come here: a missing file, a name that did not resolve, a
    // timeout.
    if (response.failed) {
        return failure(UpdaterError::Kind::unreachable,
            "The update feed at " + address
                + " could not be reached: " + response.errorString.toStdString() + ".");
    }
    const auto& body = response.body;
    auto appcast
        = parseAppcast(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
    if (!appcast.isSuccess()) {
        return failure(UpdaterError::Kind::malformed,
            "The update feed at " + address + " could not be read: " + appcast.error() + ".");
    }
    UpdateCheckOutcome outcome;
    const auto* newest = appcast.value().newestItem();
    // A feed with no items, or only items that are not newer, succeeds with no update, which means
    // up to date.
    if (newest && compareVersions(newest->versionString, m_configuration.currentVersion) > 0)
        outcome.update = *newest;
    return UpdateCheckResult::success(std::move(outcome));
}

void Updater::finishCheck(const FeedResponse& response)
{
    auto result = evaluate(response);
    logFailure(result);
    // The state is cleared before the completion runs, so the completion may start a new check.
    m_checking = false;
    auto completion = std::move(m_completion);
    // Cleared explicitly because a moved-from std::function is left in an unspecified state.
    m_completion = nullptr;
    m_lastResult = result;
    // Announced before the completion, so listeners see checks offered again first.
    announceCanCheck();
    if (completion)
        completion(result);
    Q_EMIT checkFinished();
}

void Updater::logFailure(const UpdateCheckResult& result) const
{
    // A missing feed is how a build without one is made, no failure.
    if (!result.isSuccess() && result.error().kind != UpdaterError::Kind::noFeed)
        appLogger(logcategory::updater).error(result.error().message);
}

void Updater::announceCanCheck()
{
    bool canCheck = canCheckForUpdates();
    // m_lastCanCheck starts false, so only a change to true is emitted first, and nothing is
    // emitted at construction.
    if (canCheck == m_lastCanCheck)
        return;
    m_lastCanCheck = canCheck;
    Q_EMIT canCheckForUpdatesChanged(canCheck);
}

StandardUpdaterController::StandardUpdaterController(UpdaterConfiguration configuration,
    bool startingUpdater, std::shared_ptr<UpdaterUserDriver> userDriver)
{
    if (!userDriver)
        userDriver = std::make_shared<MessageBoxUserDriver>(configuration);
    m_updater = std::make_unique<Updater>(std::move(configuration), std::move(userDriver));
    if (startingUpdater)
        m_updater->startUpdater();
}

MessageBoxUserDriver::MessageBoxUserDriver(UpdaterConfiguration configuration)
    : m_configuration(std::move(configuration))
{
}

namespace {

std::string text(const char* key)
{
    return localized("Settings", key);
}

QString qText(const char* key)
{
    return QString::fromStdString(text(key));
}

// The box of one outcome, deleted when closed: the program's name in the title bar, the
// title as the box's headline, in bold, and the text under it.
QMessageBox* messageBox(
    QMessageBox::Icon icon, const std::string& applicationName, const UpdateDialogText& text)
{
    // The title is HTML-escaped because the text is rich text: an application name with "<" shows
    // literally.
    auto* box = new QMessageBox(icon, QString::fromStdString(applicationName),
        QStringLiteral("<b>%1</b>").arg(QString::fromStdString(text.title).toHtmlEscaped()));
    box->setTextFormat(Qt::RichText);
    box->setInformativeText(QString::fromStdString(text.text));
    // Each box deletes itself when closed, so callers do not keep or delete it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

} // namespace

UpdateDialogText updateFoundText(const UpdaterConfiguration& configuration, const AppcastItem& item)
{
    const std::string& name = configuration.applicationName;
    return { localized("Settings", "update_found_title %@ %@", name, item.displayVersionString),
        localized("Settings", "update_found_label %@", configuration.currentDisplayVersion) };
}

UpdateDialogText upToDateText(const UpdaterConfiguration& configuration)
{
    const std::string& name = configuration.applicationName;
    return { localized("Settings", "update_none_title %@", name),
        localized(
            "Settings", "update_none_label %@ %@", name, configuration.currentDisplayVersion) };
}

UpdateDialogText updaterErrorText(
    const UpdaterConfiguration& configuration, const UpdaterError& error)
{
    const std::string& name = configuration.applicationName;
    std::string shown;
    // Each kind has its own case; the title below is the same for all of them.
    switch (error.kind) {
    case UpdaterError::Kind::noFeed:
        shown = localized("Settings", "update_no_feed_label %@", name);
        break;
    case UpdaterError::Kind::unreachable:
        shown = text("update_unreachable_label");
        break;
    case UpdaterError::Kind::notServed:
        shown = localized("Settings", "update_not_served_failure_label %@", name);
        break;
    case UpdaterError::Kind::malformed:
        shown = text("update_malformed_label");
        break;
    case UpdaterError::Kind::notInstalled:
        shown = localized("Settings", "update_not_installed_label %@", name);
        break;
    }
    return { text("update_failed_title"), shown };
}

namespace {

// Opens the download page in the desktop's browser. The box with the button has gone by then:
// a failure, told however late xdg-open ends with it, is logged and shown in a box of its own.
void openDownloadPage(const std::string& applicationName, const std::string& link)
{
    // Each opening's Cancellable is kept in this map until its stream ends; the counter gives
    // every opening its own key.
    static std::map<std::uint64_t, rx::Cancellable> openings;
    static std::uint64_t next = 0;
    const std::uint64_t key = ++next;
    // An opening that ends while sink() is still running sets this flag and is never stored; the
    // erase queued for it then finds nothing.
    auto ended = std::make_shared<bool>(false);
    auto token = Workspace().openUrl(link).sink([](const AddressOpened&) {},
        [key, ended, applicationName](const rx::Completion<WorkspaceError>& completion) {
            *ended = true;
            if (completion.failure) {
                appLogger(logcategory::updater)
                    .error("The download page could not be opened: " + completion.failure->message);
                const bool noOpener = completion.failure->kind == WorkspaceError::Kind::noOpener;
                const std::string shown = localized("Support",
                    noOpener ? "address_opener_missing_label %@" : "address_not_opened_label %@",
                    localized("Support", "download_page_name"));
                messageBox(QMessageBox::Warning, applicationName,
                    { text("update_download_failed_title"), shown })
                    ->open();
            }
            // Not from inside the stream that tells it.
            QTimer::singleShot(0, qApp, [key] { openings.erase(key); });
        });
    if (!*ended)
        openings.emplace(key, std::move(token));
}

} // namespace

QMessageBox* updateFoundBox(const UpdaterConfiguration& configuration, const AppcastItem& item)
{
    auto* box = messageBox(QMessageBox::Information, configuration.applicationName,
        updateFoundText(configuration, item));
    auto* download = box->addButton(qText("update_download_button_label"), QMessageBox::AcceptRole);
    box->addButton(qText("update_later_button_label"), QMessageBox::RejectRole);
    box->setDefaultButton(download);
    // The file's address is preferred, and the info page is the fallback; with both empty the
    // button opens nothing.
    const std::string link = item.fileUrl.empty() ? item.infoUrl : item.fileUrl;
    QObject::connect(box, &QMessageBox::buttonClicked, box,
        [download, link, name = configuration.applicationName](QAbstractButton* button) {
            if (button == download && !link.empty())
                openDownloadPage(name, link);
        });
    return box;
}

QMessageBox* upToDateBox(const UpdaterConfiguration& configuration)
{
    return messageBox(
        QMessageBox::Information, configuration.applicationName, upToDateText(configuration));
}

QMessageBox* updaterErrorBox(const UpdaterConfiguration& configuration, const UpdaterError& error)
{
    return messageBox(QMessageBox::Warning, configuration.applicationName,
        updaterErrorText(configuration, error));
}

// Shown without blocking the program.
void MessageBoxUserDriver::showUpdateFound(const AppcastItem& item)
{
    updateFoundBox(m_configuration, item)->open();
}

void MessageBoxUserDriver::showUpdateNotFound()
{
    upToDateBox(m_configuration)->open();
}

void MessageBoxUserDriver::showUpdaterError(const UpdaterError& error)
{
    updaterErrorBox(m_configuration, error)->open();
}

} // namespace tidemark

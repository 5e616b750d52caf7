#include "app/shell/AppDelegate.hpp"

#include "app/shell/AppIcon.hpp"
#include "app/shell/AppMiddlewares.hpp"
#include "app/shell/CommandLine.hpp"
#include "menubar/views/PopoverEmptyView.hpp"
#include "onboarding/views/DragInteractionDemoView.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/PrivateFiles.hpp"
#include "platform/foundation/XdgPlaces.hpp"
#include "platform/instance/DataFolderLock.hpp"
#include "platform/instance/SingleInstance.hpp"
#include "platform/logging/LogCategories.hpp"
#include "platform/logging/LogSystem.hpp"
#include "platform/logging/Logger.hpp"
#include "platform/loginitems/LoginItems.hpp"
#include "platform/reactive/QtMainQueue.hpp"
#include "platform/reactive/QtTimerSource.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/DesktopColorScheme.hpp"
#include "platform/ui/FontConfigLoader.hpp"
#include "platform/ui/StatusBar.hpp"
#include "platform/ui/StatusItem.hpp"
#include "platform/workspace/LaunchEnvironment.hpp"
#include "reminders/PersistenceController.hpp"
#include "reminders/ReminderFailures.hpp"
#include "reminders/views/LocalStoreUnavailableDialog.hpp"
#include "toolkit/OpenSettingsAction.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

namespace tidemark {

AppDelegate::AppDelegate(AppModelEnvironment environment)
    : m_model(std::move(environment))
{
}

void AppDelegate::applicationWillFinishLaunching()
{
    m_model.store->dispatch(actions::settingsRead(SettingsReadAction::submit(EquatableVoid {})));
    m_model.userNotificationService->attachNotificationDelegate();
}

namespace {

// Runs a job once, on the turn of the event loop after a widget's window was first exposed:
// after its first frame. A widget without its native window yet is watched until it is shown,
// which makes it. Ends with the widget.
class AfterFirstFrame final : public QObject {
public:
    AfterFirstFrame(QWidget* widget, std::function<void()> job)
        : QObject(widget)
        , m_job(std::move(job))
    {
        if (QWindow* window = widget->windowHandle())
            watch(window);
        else
            widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Show) {
            if (QWindow* window = static_cast<QWidget*>(watched)->windowHandle()) {
                watched->removeEventFilter(this);
                watch(window);
            }
        } else if (watched != parent() && event->type() == QEvent::Expose
            && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            runOnNextTurn();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watch(QWindow* window)
    {
        if (window->isExposed())
            runOnNextTurn();
        else
            window->installEventFilter(this);
    }

    void runOnNextTurn()
    {
        QTimer::singleShot(0, this, [this] {
            if (m_job)
                std::exchange(m_job, nullptr)();
            deleteLater();
        });
    }

    std::function<void()> m_job;
};

// The application's two stores, while it runs: none once either is gone or it is ending (an
// application that is ending makes no more windows).
std::optional<std::pair<AppWindowsStoreRef, AppStoreRef>> runningStores(
    const std::weak_ptr<AppWindowsStore>& windows, const std::weak_ptr<AppStore>& store)
{
    auto windowsStore = windows.lock();
    auto mainStore = store.lock();
    const Application* application = Application::shared();
    if (!windowsStore || !mainStore || (application && application->isTerminated()))
        return std::nullopt;
    return std::pair { std::move(windowsStore), std::move(mainStore) };
}

// The pull's overlay windows, and the icon measured in them.
void prepareDragOverlays(
    const std::weak_ptr<AppWindowsStore>& windows, const std::weak_ptr<AppStore>& store)
{
    if (auto stores = runningStores(windows, store)) {
        stores->first->dispatch(AppWindowsAction::PrepareDragOverlays {});
        stores->second->dispatch(
            actions::viewAction(ViewAction::StatusItem { StatusItemAction::UpdateDragFrame {} }));
    }
}

} // namespace

void AppDelegate::applicationDidFinishLaunching()
{
    m_model.windowsStore->dispatch(AppWindowsAction::Store { m_model.store });
    // The settings command opens the settings window through the shared action.
    OpenSettingsAction::shared().connect(
        [windows = std::weak_ptr<AppWindowsStore>(m_model.windowsStore)] {
            if (auto store = windows.lock())
                store->dispatch(AppWindowsAction::ShowSettings {});
        });
    // The status item first; the pull's overlay windows once it is on screen (below).
    m_model.windowsStore->dispatch(
        AppWindowsAction::DragDropMenuBarExtra { MenuBarExtraAction::IsEnabled { true }, true });
    // The scroll entry's item comes beside it on request; its window replaces the drag
    // windows, so from then on the icon is clicked and scrolled but no longer pulled.
    if (scrollEntryRequested(qEnvironmentVariable(scrollEntryVariable).toStdString()))
        m_model.windowsStore->dispatch(
            AppWindowsAction::ScrollMenuBarExtra { MenuBarExtraAction::IsEnabled { true } });
    // What the last run kept of what was typed and never saved comes back as failed rows.
    m_model.store->dispatch(AppAction::RemindersStore { RemindersStoreAction::ReadKept {} });
    const bool launchedAsLoginItem = m_model.appService->launchedAsLoginItem();
    m_model.store->dispatch(actions::viewAction(
        ViewAction::Popover { PopoverAction::LaunchedAsLoginItem { launchedAsLoginItem } }));
    // Nothing but the status item shows at first: the overlay windows a pull draws in are
    // made after its first frame, and the icon is measured in them then. After a start by the
    // user the popover opens by itself first, and the overlays wait for its first frame too:
    // what a start shows does not wait for windows it does not show. A pull that begins sooner
    // makes them itself.
    std::weak_ptr<AppWindowsStore> windows = m_model.windowsStore;
    std::weak_ptr<AppStore> store = m_model.store;
    auto job = [windows, store] {
        auto stores = runningStores(windows, store);
        if (!stores)
            return;
        const auto& [windowsStore, mainStore] = *stores;
        const auto& popover = windowsStore->state().popover;
        QWidget* panel = popover && popover->window ? popover->window.get() : nullptr;
        // It opens on the icon's measure in the pull's windows: where the scroll entry's
        // window replaces them there is no such measure, and it does not open by itself.
        const bool pulls = !windowsStore->state().yoyoScroll;
        if (!panel || !pulls || !popoverOpensByItself(mainStore->state().view)) {
            prepareDragOverlays(windows, store);
            return;
        }
        auto* overlays
            = new AfterFirstFrame(panel, [windows, store] { prepareDragOverlays(windows, store); });
        mainStore->dispatch(actions::popoverIsPresented(true));
        // A popover that could not be placed is not shown: nothing to wait for.
        if (!panel->isVisible()) {
            delete overlays;
            QTimer::singleShot(0, qApp, [windows, store] { prepareDragOverlays(windows, store); });
        }
    };
    const StatusItemRef& item = m_model.windowsStore->state().dragDropMenuBarExtra.item;
    if (QWidget* strip = item && item->button() ? item->button()->window() : nullptr) {
        strip->winId(); // the native window exists from here on, so its exposure can be seen
        new AfterFirstFrame(strip, std::move(job));
    } else {
        QTimer::singleShot(0, qApp, std::move(job));
    }
}

void AppDelegate::applicationWillTerminate()
{
    // However it ends (a logout's SIGTERM, SIGINT, the session manager, Quit), what was typed
    // and never saved is kept for the next start, unless the person chose to quit without it.
    m_model.store->dispatch(AppAction::RemindersStore { RemindersStoreAction::KeepUnsaved {} });
    OpenSettingsAction::shared().connect({});
    m_model.windowsStore->dispatch(AppWindowsAction::TearDown {});
}

void AppDelegate::showForAnotherStart()
{
    Logger(AppInfo::bundleIdentifier(), "Application")
        .notice("Another start of Tidemark asked this instance to show itself.");
    // A popover that opens now takes the keyboard itself, after the program's windows have
    // come to the person's workspace; one open already is given it again.
    const bool opens = !m_model.store->state().view.popover.isPresented;
    m_model.store->dispatch(actions::popoverIsPresented(true));
    if (Application* application = Application::shared()) {
        if (opens && m_model.store->state().view.popover.isPresented)
            application->activateForKeyWindow(true);
        else
            application->activate(true);
    }
}

bool scrollEntryRequested(const std::string& value)
{
    return value == "1";
}

ApplicationKind applicationKindFor(
    bool testHarnessPresent, const std::optional<std::string>& previewsValue)
{
    if (testHarnessPresent || previewsValue == "1")
        return ApplicationKind::empty;
    return ApplicationKind::main;
}

namespace {

std::optional<std::string> environmentValue(const char* name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name).toStdString();
}

// Reports how long the start took and ends the run once what the start shows is on screen:
// the status bar, and after a start by the user the popover that opens by itself too.
class ExitWhenShown final : public QObject {
public:
    ExitWhenShown(QObject* parent, AppDelegate& delegate)
        : QObject(parent)
        , m_delegate(delegate)
    {
        m_clock.start();
    }

    void watch()
    {
        QWidget* strip = StatusBar::system().window();
        if (!strip)
            return;
        strip->winId(); // the native window exists from here on, so its exposure can be seen
        m_strip = strip->windowHandle();
        if (!m_delegate.model().appService->launchedAsLoginItem()) {
            const auto& popover = m_delegate.model().windowsStore->state().popover;
            if (popover && popover->window) {
                m_popover = popover->window.get();
                // Its native window is made as it is first shown.
                m_popover->installEventFilter(this);
            }
        }
        if (m_strip->isExposed())
            m_stripShown = true;
        else
            m_strip->installEventFilter(this);
        finishIfShown();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_popover && event->type() == QEvent::Show) {
            if (QWindow* window = m_popover->windowHandle()) {
                m_popoverWindow = window;
                window->installEventFilter(this);
            }
        } else if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            if (watched == m_strip)
                m_stripShown = true;
            if (watched == m_popoverWindow)
                m_popoverShown = true;
            QTimer::singleShot(0, this, [this] { finishIfShown(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void finishIfShown()
    {
        if (m_finished || !m_stripShown || (m_popover && !m_popoverShown))
            return;
        m_finished = true;
        appLogger(logcategory::application)
            .notice(std::string(m_popover ? "status item and popover" : "status item")
                + " shown after " + std::to_string(m_clock.elapsed()) + " ms");
        if (Application* application = Application::shared())
            application->terminate();
    }

    AppDelegate& m_delegate;
    QElapsedTimer m_clock;
    QWindow* m_strip = nullptr;
    QWidget* m_popover = nullptr;
    QWindow* m_popoverWindow = nullptr;
    bool m_stripShown = false;
    bool m_popoverShown = false;
    bool m_finished = false;
};

// The start that found an instance running: asks it to show itself, then ends.
int showRunningInstance(SingleInstance& instance)
{
    if (!instance.activateRunningInstance()) {
        appLogger(logcategory::application)
            .error("Tidemark is running already, but " + instance.problem());
        return instance.usesSessionBus() ? 1 : 0;
    }
    appLogger(logcategory::application)
        .info("Tidemark is running already; it was asked to show itself.");
    return 0;
}

// Writes `text` to the standard error, for a start from a terminal or a session's log, whatever
// became of the log file (it may be on the same disk), then shows the start's window with it
// until the person closes it (another start in this session brings it forward meanwhile).
// Written first, whole: a window that never closes (the session ends, or its X server goes)
// would leave the standard error without the command that mends what is in the way. Returns
// `status`.
int showStartWindow(const LocalStoreUnavailableText& text, int status, SingleInstance* instance)
{
    std::fputs(text.plainText().c_str(), stderr);
    std::fflush(stderr);
    LocalStoreUnavailableDialog dialog(text);
    if (instance) {
        instance->setActivationHandler([&dialog] {
            dialog.raise();
            dialog.activateWindow();
        });
    }
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    dialog.exec();
    if (instance)
        instance->setActivationHandler(nullptr);
    return status;
}

// The start that found the data folder held by a program of another session (or computer):
// says so in a window of its own, then ends.
int reportRunningElsewhere(const DataFolderLock& lock, SingleInstance& instance)
{
    const auto& holder = lock.holder();
    std::optional<std::string> otherHost;
    if (holder && holder->host != DataFolderLock::hostName())
        otherHost = holder->host;
    const LocalStoreUnavailableText text
        = localStoreInUseText(lock.file().parent_path(), otherHost, XdgPlaces());
    appLogger(logcategory::application)
        .error(text.title + ": another process holds " + lock.file().string()
            + (holder ? " (process " + std::to_string(holder->pid) + " on " + holder->host + ")"
                      : std::string()));
    return showStartWindow(text, runningElsewhereStatus, &instance);
}

// The start that found one of the program's own folders, or a file in it, of another user's:
// says so in its window, naming whose and the command that makes it the person's own, then
// ends before anything is opened or written there.
int reportOwnFolderOfAnother(
    const OwnFolderOfAnother& found, const OwnFolders& folders, SingleInstance& instance)
{
    const LocalStoreUnavailableText text = ownFolderOfAnotherText(found, folders, XdgPlaces());
    appLogger(logcategory::application)
        .error(text.title + ": " + found.obstacle.path.string() + " belongs to "
            + found.obstacle.owner);
    return showStartWindow(text, localStoreUnavailableStatus, &instance);
}

// The start that could not take the data folder's lock: without it nothing would keep a
// second program off the store, so it says so in its window, then ends.
int reportLockNotTaken(const DataFolderLock& lock, SingleInstance& instance)
{
    const LocalStoreUnavailableText text = lockNotTakenText(
        findLockObstacle(
            lock.file(), lock.failure() == DataFolderLock::Failure::lock, lock.failureErrno()),
        XdgPlaces());
    appLogger(logcategory::application).error(text.title + ": " + lock.problem());
    return showStartWindow(text, localStoreUnavailableStatus, &instance);
}

// Runs the whole application until it terminates.
int runMain(Application& application, SingleInstance& instance)
{
    std::optional<AppDelegate> made;
    try {
        made.emplace();
    } catch (const LocalStoreUnavailable& failure) {
        return reportLocalStoreUnavailable(failure, &instance);
    }
    AppDelegate& delegate = *made;
    application.setDelegate(&delegate);
    // Requests of later starts are taken from the first turn of the event loop on, once the
    // launch has finished; one that comes earlier waits for it.
    QTimer::singleShot(0, &application, [&instance, &delegate] {
        instance.setActivationHandler([&delegate] { delegate.showForAnotherStart(); });
    });
    if (environmentValue(exitWhenShownVariable) == "1") {
        auto* exitWhenShown = new ExitWhenShown(&application, delegate);
        QTimer::singleShot(0, exitWhenShown, [exitWhenShown] { exitWhenShown->watch(); });
    }
    application.run();
    instance.setActivationHandler(nullptr);
    application.setDelegate(nullptr);
    return 0;
}

// The per-user log file, configured before anything else can go wrong. It is written only
// while the person has logging on: what is logged before the settings say so is held, and
// written or dropped then (the logger middleware decides). The standard error has it all;
// it says there why there is no file where one cannot be opened.
void openLogFile(const OwnFolders& own)
{
    // Folders an earlier version made readable by everyone (0755), and the files in them, are
    // the person's alone from this start on, also those this start won't write (a settings
    // file made read-only stays so: only the group's and others' rights go). The state
    // folder is the log's, which narrows it as it is configured.
    narrowOwnFolder(own.data);
    narrowOwnFolder(own.settings);
    auto configuration = LoggingConfiguration::standard();
    configuration.fileAwaitsChoice = true;
    if (auto configured = LogSystem::shared()->configure(configuration); !configured.isSuccess())
        appLogger(logcategory::application).error(configured.error().message);
}

} // namespace

int reportLocalStoreUnavailable(const LocalStoreUnavailable& failure, SingleInstance* instance)
{
    const LocalStoreUnavailableText text = localStoreUnavailableText(failure, XdgPlaces());
    appLogger(logcategory::application)
        .fault(text.title + ". " + text.folderLabel + " " + text.folder + " " + text.explanation);
    return showStartWindow(text, localStoreUnavailableStatus, instance);
}

int runAppEntryPoint(int argc, char** argv)
{
    // Before the log, the display or the other instance: --help changes nothing anywhere.
    switch (const CommandLineAnswer answer
            = answerCommandLine(std::vector<std::string>(argv, argv + argc));
            answer.kind) {
    case CommandLineAnswer::Kind::print:
        std::fprintf(stdout, "%s\n", answer.text.c_str());
        return 0;
    case CommandLineAnswer::Kind::refuse:
        std::fprintf(stderr, "%s\n", answer.text.c_str());
        return 2;
    case CommandLineAnswer::Kind::start:
        break;
    }
    // Before anything sets a variable for this program alone (its windowing platform): the
    // programs it starts get the session's environment.
    rememberLaunchEnvironment();
    // Without a usable HOME the program's own places follow the account's home folder
    // (XdgPlaces); the libraries it uses (Qt's standard places, fontconfig) take the same.
    if (const char* home = std::getenv("HOME"); !home || home[0] != '/')
        ::setenv("HOME", XdgPlaces().home().c_str(), 1);
    const ApplicationKind kind = applicationKindFor(false, environmentValue(previewsVariable));
    // What another user holds of the program's own is not used, writable or not: looked for
    // before anything is opened, narrowed or made there (the log, the session's lock file
    // where there is no session bus, the data folder's lock, the store). A start it refuses
    // makes nothing anywhere and says why in its window.
    const OwnFolders folders { XdgPlaces() };
    std::optional<OwnFolderOfAnother> ofAnother;
    if (kind == ApplicationKind::main)
        ofAnother = findOwnFolderOfAnother(folders);
    if (kind == ApplicationKind::main && !ofAnother)
        openLogFile(folders);
    // After a start by the user the font configuration loads while Qt connects to the
    // display, so it is there for the popover's text. Not at login, where nothing shown has
    // text: the thread's heap (about 300 KiB more at the peak) would buy nothing there. The
    // platform is chosen first: its variable is set on this thread only before the loader
    // reads the environment.
    std::optional<FontConfigLoader> fonts;
    std::string platformNotice;
    if (std::string problem; !Application::selectPlatform(&problem, &platformNotice)) {
        appLogger(logcategory::application).error(problem);
        return 1;
    }
    if (!platformNotice.empty())
        appLogger(logcategory::application).notice(platformNotice);
    if (kind == ApplicationKind::main && !wasLaunchedAsLoginItem(argc, argv))
        fonts.emplace();
    std::unique_ptr<Application> application;
    try {
        application = std::make_unique<Application>(argc, argv);
    } catch (const std::runtime_error& error) {
        appLogger(logcategory::application).error(error.what());
        return 1;
    }
    if (fonts)
        fonts->wait();
    spareFontConfigurationLoadAtExit();
    QApplication::setApplicationName(QString::fromStdString(AppInfo::name()));
    QApplication::setApplicationVersion(
        QString::fromStdString(AppInfo::shortVersion().value_or("")));
    QApplication::setDesktopFileName(QString::fromStdString(AppInfo::bundleIdentifier()));
    QApplication::setWindowIcon(appIcon());
    // The program's own palette from here on, light or dark as the desktop asks, followed while
    // it runs.
    if (kind == ApplicationKind::main)
        followDesktopColorScheme();
    // The popover's empty view shows the onboarding's drag demonstration, which it cannot
    // make itself: the onboarding's views build on the menu bar's.
    setPopoverEmptyDemonstrationFactory(makePopoverDragDemonstration);

    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<DataFolderLock> folderLock;
    if (kind == ApplicationKind::main) {
        // Before anything of the user's is opened: a second instance would notify every
        // reminder twice and overwrite the first one's changes. A start that is refused takes
        // the session bus's name alone, which makes no file, so that another start in this
        // session brings its window forward.
        auto configuration = SingleInstanceConfiguration::standard();
        if (ofAnother)
            configuration.lockDirectory.clear();
        instance = std::make_unique<SingleInstance>(configuration);
        if (instance->claim() == InstanceRole::secondary)
            return showRunningInstance(*instance);
        if (ofAnother)
            return reportOwnFolderOfAnother(*ofAnother, folders, *instance);
        if (!instance->problem().empty())
            appLogger(logcategory::application)
                .notice(instance->problem() + "; starting all the same");
        // After the session's own check, so that a second start in this session still asks
        // the first to show itself; before the store is opened: the same person's program of
        // another session (another bus) may have it open.
        folderLock = std::make_unique<DataFolderLock>(folders.data);
        if (folderLock->state() == DataFolderLock::State::heldElsewhere)
            return reportRunningElsewhere(*folderLock, *instance);
        // A data folder that can't be made is the store's to say, which can't be opened there
        // either; any other lock not taken ends the start.
        if (folderLock->state() == DataFolderLock::State::unavailable) {
            if (folderLock->failure() != DataFolderLock::Failure::folder)
                return reportLockNotTaken(*folderLock, *instance);
            appLogger(logcategory::application).notice(folderLock->problem());
        }
    }

    int status = 0;
    {
        rx::QtMainQueue mainQueue;
        rx::setMainQueue(&mainQueue);
        rx::QtTimerSource timers;
        rx::setTimerSource(&timers);
        if (kind == ApplicationKind::main) {
            status = runMain(*application, *instance);
        } else {
            application->run();
        }
        // What the model let go is deleted while the queues still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        rx::setTimerSource(nullptr);
        rx::setMainQueue(nullptr);
    }
    // The data folder is let go before the bus name: a start in this session that comes in
    // between finds the name still taken, as before, rather than the folder taken by what
    // would look like another session's program.
    folderLock.reset();
    // The bus name is given up while the Qt application still exists.
    instance.reset();
    application.reset();
    return status;
}

} // namespace tidemark

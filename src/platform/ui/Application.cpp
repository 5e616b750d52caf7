#include "platform/ui/Application.hpp"

#include "platform/logging/LogCategories.hpp"
#include "platform/ui/ApplicationDelegate.hpp"
#include "platform/ui/PlatformChoice.hpp"
#include "platform/ui/Window.hpp"
#include "platform/ui/X11WindowHints.hpp"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tidemark {

namespace {

Application* g_shared = nullptr;
int g_signalPipe[2] = { -1, -1 };

void onTerminationSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here; the notifier does the rest on the main thread.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
}

QtMessageHandler g_previousMessageHandler = nullptr;

// Qt's xcb platform says the connection to the X server broke in a warning that begins so
// ("… (error %d). Did the X11 server die?" from its event processing, "…: %s (code %d)" from
// Xlib's handler), and ends the process right after.
bool saysDisplayConnectionBroke(QtMsgType type, const QString& message)
{
    return type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke"));
}

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_previousMessageHandler)
        g_previousMessageHandler(type, context, message);
    if (g_shared && saysDisplayConnectionBroke(type, message))
        g_shared->displayConnectionLost();
}

} // namespace

bool Application::selectPlatform(std::string* problem, std::string* notice)
{
    const PlatformChoice choice = choosePlatform(PlatformEnvironment::current());
    if (choice.qpaPlatform)
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*choice.qpaPlatform));
    if (notice)
        *notice = choice.notice;
    if (!choice.problem.empty()) {
        if (problem)
            *problem = choice.problem;
        return false;
    }
    return true;
}

Application::Application(int& argc, char** argv)
{
    std::string problem;
    if (!selectPlatform(&problem))
        throw std::runtime_error(problem);
    m_ownedApplication = std::make_unique<QApplication>(argc, argv);
    m_application = m_ownedApplication.get();
    connectApplication();
}

Application::Application(QApplication* application)
    : m_application(application)
{
    connectApplication();
}

Application::~Application()
{
    if (m_signalNotifier) {
        qInstallMessageHandler(g_previousMessageHandler);
        g_previousMessageHandler = nullptr;
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
        delete m_signalNotifier;
        ::close(g_signalPipe[0]);
        ::close(g_signalPipe[1]);
        g_signalPipe[0] = g_signalPipe[1] = -1;
    }
    if (g_shared == this)
        g_shared = nullptr;
    // Widgets and status items released late still sit in the deferred-delete queue; let
    // them go while the Qt application that owns them exists.
    if (m_ownedApplication)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Application::connectApplication()
{
    g_shared = this;
    // A status-bar application keeps running when its last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    connect(m_application, &QGuiApplication::applicationStateChanged, this,
        [this](Qt::ApplicationState state) {
            // Inactive, hidden and suspended all count as not active: tell each change once.
            const bool active = state == Qt::ApplicationActive;
            if (active == m_wasActive)
                return;
            m_wasActive = active;
            if (!m_delegate)
                return;
            if (active)
                m_delegate->applicationDidBecomeActive();
            else
                m_delegate->applicationDidResignActive();
        });
    connect(m_application, &QCoreApplication::aboutToQuit, this, [this] { notifyWillTerminate(); });
}

Application* Application::shared()
{
    return g_shared;
}

ActivationPolicy Application::currentActivationPolicy()
{
    return g_shared ? g_shared->m_activationPolicy : ActivationPolicy::accessory;
}

int Application::run()
{
    installTerminationSignals();
    finishLaunching();
    if (m_terminated) {
        notifyWillTerminate();
        return 0;
    }
    m_running = true;
    const int status = QApplication::exec();
    m_running = false;
    notifyWillTerminate();
    return status;
}

void Application::finishLaunching()
{
    if (m_didFinishLaunching)
        return;
    m_didFinishLaunching = true;
    if (m_delegate)
        m_delegate->applicationWillFinishLaunching();
    if (m_delegate)
        m_delegate->applicationDidFinishLaunching();
}

void Application::terminate()
{
    if (m_terminated)
        return;
    if (m_delegate && !m_delegate->applicationShouldTerminate())
        return;
    m_terminated = true;
    if (m_running)
        QCoreApplication::exit(0); // run() tells the delegate once the loop has ended
    else
        notifyWillTerminate();
}

void Application::displayConnectionLost()
{
    // Ending here may find the broken connection again and say so: the end is under way.
    static bool ending = false;
    if (ending)
        return;
    ending = true;
    appLogger(logcategory::application)
        .notice("The connection to the display broke (its X server ended); Tidemark ends as at "
                "the end of the session.");
    m_terminated = true;
    notifyWillTerminate();
    // Qt's own end would follow the moment this returns, with status 1, and the rest of the
    // program's end needs the display or the event loop: the process ends here. What must
    // outlive it (what was kept, the log) is on disk already.
    std::fflush(nullptr);
    std::_Exit(0);
}

void Application::notifyWillTerminate()
{
    if (m_notifiedWillTerminate)
        return;
    m_notifiedWillTerminate = true;
    m_terminated = true;
    if (m_delegate)
        m_delegate->applicationWillTerminate();
}

void Application::activateForKeyWindow(bool ignoringOtherApps)
{
    Q_EMIT activationRequested(ignoringOtherApps);
    // The program's windows come to the workspace the person works on: a window shown on
    // another one, activated there, would take the person away to it. A window of the
    // program that has the keyboard is where the person is already.
    if (!QApplication::activeWindow()) {
        for (Window* window : Window::allWindows()) {
            if (window->isVisible() && window->kind() == WindowKind::normal
                && !window->joinsAllSpaces())
                x11::moveToCurrentDesktop(window);
        }
    }
}

void Application::activate(bool ignoringOtherApps)
{
    activateForKeyWindow(ignoringOtherApps);
    QWidget* target = QApplication::activeWindow();
    if (auto* window = qobject_cast<Window*>(target); window && !window->canBecomeKey())
        target = nullptr;
    if (!target) {
        // The most recently made visible window that can take the keyboard.
        const std::vector<Window*> windows = Window::allWindows();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            if ((*it)->isVisible() && (*it)->canBecomeKey()) {
                target = *it;
                break;
            }
        }
    }
    if (!target)
        return;
    target->raise();
    // The application is active already when its window has the keyboard: asking again could
    // take the keyboard back from a window that has just taken it (see
    // Window::makeKeyAndOrderFront).
    if (!target->isActiveWindow())
        target->activateWindow();
}

bool Application::isActive() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool Application::setActivationPolicy(ActivationPolicy policy)
{
    if (policy == m_activationPolicy)
        return true;
    m_activationPolicy = policy;
    for (Window* window : Window::allWindows())
        window->updateTaskbarPresence();
    Q_EMIT activationPolicyChanged(policy);
    return true;
}

void Application::installTerminationSignals()
{
    if (m_signalNotifier || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    g_previousMessageHandler = qInstallMessageHandler(onQtMessage);
    m_signalNotifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, this);
    connect(m_signalNotifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(g_signalPipe[1], &byte, 1);
        // The session is ending: no delegate may hold it up.
        m_terminated = true;
        if (m_running)
            QCoreApplication::exit(0);
    });
    struct sigaction action { };
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

} // namespace tidemark

/*
 * Decides once whether this process is the primary instance, by taking a session-bus name or,
 * without a bus, an exclusive flock on a lock file. It also lets a secondary ask the primary to
 * show itself. claim() picks the mechanism and records it in m_usesSessionBus, which
 * activateRunningInstance() and the destructor read later. On the primary, the exported bus object
 * forwards each Activate call to receiveActivation(), which counts it and runs the handler or
 * keeps it pending until setActivationHandler() supplies one. The destructor gives back the name
 * and object, or closes the lock descriptor.
 */
#include "platform/instance/SingleInstance.hpp"

#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/PrivateFiles.hpp"
#include "platform/foundation/XdgPlaces.hpp"
#include "platform/instance/InstanceBusObject.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace tidemark {

namespace {

constexpr const char* interfaceName = "com.tidemark.Instance";
// Long enough for a first instance that is still opening its store.
constexpr int activationTimeoutMilliseconds = 25'000;

// "com.tidemark.Tidemark" becomes "/com/tidemark/Tidemark".
QString objectPathFor(const QString& serviceName)
{
    QString path;
    // Each dot-separated part becomes one path element. Characters other than ASCII letters and
    // digits become '_', because D-Bus object path elements allow only those and '_'. "a..b-c"
    // gives "/a/b_c".
    for (const QString& part : serviceName.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        QString element;
        for (const QChar c : part)
            element += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QLatin1Char('_');
        path += QLatin1Char('/') + element;
    }
    // An empty name, or one of dots only, gives the root path.
    return path.isEmpty() ? QStringLiteral("/") : path;
}

} // namespace

void InstanceBusObject::Activate()
{
    m_instance.receiveActivation();
}

SingleInstanceConfiguration SingleInstanceConfiguration::standard()
{
    SingleInstanceConfiguration configuration;
    configuration.serviceName = QString::fromStdString(AppInfo::bundleIdentifier());
    configuration.objectPath = objectPathFor(configuration.serviceName);
    const XdgPlaces places;
    // The runtime folder is preferred; without an absolute $XDG_RUNTIME_DIR the lock goes under
    // the state home.
    configuration.lockDirectory = places.runtimeDir().value_or(places.stateHome() / "tidemark");
    return configuration;
}

SingleInstance::SingleInstance(SingleInstanceConfiguration configuration, QObject* parent)
    : QObject(parent)
    , m_configuration(std::move(configuration))
{
    // A caller may leave objectPath empty and have it derived from the service name.
    if (m_configuration.objectPath.isEmpty())
        m_configuration.objectPath = objectPathFor(m_configuration.serviceName);
}

SingleInstance::~SingleInstance()
{
    // Only a primary on the bus registered a name and object, so only it unregisters them.
    if (m_usesSessionBus && m_role == InstanceRole::primary) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterService(m_configuration.serviceName);
        bus.unregisterObject(m_configuration.objectPath);
    }
    if (m_lockFile >= 0)
        ::close(m_lockFile); // ends the lock
}

InstanceRole SingleInstance::claim()
{
    // Later calls return the stored role without touching the bus or the file again.
    if (m_claimed)
        return m_role;
    m_claimed = true;
    // A bus that is switched off or not connected sends the claim to the lock file.
    const bool busReachable
        = m_configuration.useSessionBus && QDBusConnection::sessionBus().isConnected();
    if (busReachable) {
        m_usesSessionBus = true;
        m_role = claimSessionBusName() ? InstanceRole::primary : InstanceRole::secondary;
    } else {
        m_role = claimLockFile() ? InstanceRole::primary : InstanceRole::secondary;
    }
    return m_role;
}

bool SingleInstance::claimSessionBusName()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is there before the name, so a start that finds the name can call it.
    m_busObject = std::make_unique<InstanceBusObject>(*this);
    if (!bus.registerObject(m_configuration.objectPath, m_busObject.get(),
            QDBusConnection::ExportScriptableSlots)) {
        m_problem = "the object " + m_configuration.objectPath.toStdString()
            + " could not be served on the session bus";
    }
    // The bus gives the name to one connection only, never queued or replaced.
    const auto reply = bus.interface()->registerService(m_configuration.serviceName,
        QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    // Owning the name makes this process the primary.
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return true;
    // On any other answer the object is withdrawn, so only the name's owner serves one.
    bus.unregisterObject(m_configuration.objectPath);
    m_busObject.reset();
    // With no queueing allowed, ServiceNotRegistered means another connection owns the name, so
    // this process is secondary.
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceNotRegistered)
        return false;
    // The bus refused for another reason: no running instance is known of, so this one runs.
    m_problem = "the name " + m_configuration.serviceName.toStdString()
        + " could not be taken on the session bus: " + reply.error().message().toStdString();
    // An invalid reply, or any other answer, is treated as no rival known, so this process runs as
    // primary.
    return true;
}

bool SingleInstance::claimLockFile()
{
    if (m_configuration.lockDirectory.empty()) {
        m_problem = "no session bus, and no lock file is made in its place";
        return true;
    }
    // The session's runtime folder, or the state folder (whose narrowing is the log's).
    (void)makeFolders(m_configuration.lockDirectory);
    const auto path
        = m_configuration.lockDirectory / (m_configuration.serviceName.toStdString() + ".lock");
    // A link in its place is not followed: it could lead to a file of anyone's.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_problem
            = "the lock file " + path.string() + " could not be opened: " + std::strerror(errno);
        return true;
    }
    // The descriptor is kept open while the lock is held; closing it in the destructor releases
    // the lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m_lockFile = fd; // held until this process ends
        return true;
    }
    const int reason = errno;
    ::close(fd);
    // Only EWOULDBLOCK means another holder. Any other flock error lets this process run as
    // primary, with the reason in problem().
    if (reason == EWOULDBLOCK)
        return false;
    m_problem = "the lock file " + path.string() + " could not be locked: " + std::strerror(reason);
    return true;
}

bool SingleInstance::activateRunningInstance()
{
    // A lock file carries no messages, so the holder cannot be reached.
    if (!m_usesSessionBus) {
        m_problem = "another instance holds the lock file; without a session bus it cannot be "
                    "asked to show itself";
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(m_configuration.serviceName,
        m_configuration.objectPath, QString::fromLatin1(interfaceName), QStringLiteral("Activate"));
    // Blocks the calling thread for up to 25 seconds waiting for the reply.
    const QDBusMessage reply
        = QDBusConnection::sessionBus().call(call, QDBus::Block, activationTimeoutMilliseconds);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    m_problem = "the running instance did not answer: " + reply.errorMessage().toStdString();
    return false;
}

void SingleInstance::setActivationHandler(std::function<void()> handler)
{
    m_handler = std::move(handler);
    // Nothing is delivered when the handler is cleared or no request came early.
    if (!m_handler || m_pending == 0)
        return;
    // Requests that came early are handed over on the next turn of the event loop.
    QTimer::singleShot(0, this, [this] {
        for (; m_pending > 0 && m_handler; --m_pending)
            m_handler();
    });
}

void SingleInstance::receiveActivation()
{
    // Every request is counted, whether it is handled now or kept pending.
    ++m_requests;
    if (m_handler)
        m_handler();
    else
        ++m_pending;
}

} // namespace tidemark

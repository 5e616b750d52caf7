#include "platform/usernotifications/NotificationServer.hpp"

#include "platform/foundation/XdgPlaces.hpp"
#include "platform/reactive/ThreadSanitizer.hpp"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFileInfo>

namespace tidemark {

namespace {

constexpr auto objectPath = "/org/freedesktop/Notifications";
constexpr auto interfaceName = "org.freedesktop.Notifications";

// Errors that say nobody answered, as opposed to a server that answered with a refusal.
bool isSilence(const QDBusError& error)
{
    return error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout
        || error.type() == QDBusError::TimedOut;
}

bool isUnreachable(const QDBusError& error)
{
    // The bus tried to start a server on demand and it did not come up (this time).
    if (error.name().startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn.")))
        return true;
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
    case QDBusError::Disconnected:
    case QDBusError::NoServer:
    case QDBusError::NoNetwork:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
        return true;
    default:
        return false;
    }
}

// The picture as a hint carries it. A sent message may be let go of last on Qt's D-Bus
// thread (once its answer has come, or the call has failed after the sender went), which
// then destroys the picture there: Qt hands the message over under its own locks, which
// ThreadSanitizer cannot see, so the hint tells it of the hand-over itself.
struct ImageHint {
    NotificationImage image;

    ImageHint() = default;
    explicit ImageHint(const NotificationImage& picture)
        : image(picture)
    {
    }
    ImageHint(const ImageHint&) = default;
    ImageHint& operator=(const ImageHint&) = default;
    ~ImageHint() { tsan::takenOver(this); }
};

QDBusArgument& operator<<(QDBusArgument& argument, const ImageHint& hint)
{
    return argument << hint.image;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ImageHint& hint)
{
    return argument >> hint.image;
}

} // namespace

QDBusArgument& operator<<(QDBusArgument& argument, const NotificationImage& image)
{
    argument.beginStructure();
    argument << image.width << image.height << image.rowStride << image.hasAlpha
             << image.bitsPerSample << image.channels << image.data;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, NotificationImage& image)
{
    argument.beginStructure();
    argument >> image.width >> image.height >> image.rowStride >> image.hasAlpha
        >> image.bitsPerSample >> image.channels >> image.data;
    argument.endStructure();
    return argument;
}

QVariant notificationImageHint(const NotificationImage& image)
{
    // Once, before the first structure is written.
    static const QMetaType registered = qDBusRegisterMetaType<ImageHint>();
    (void)registered;
    QVariant hint = QVariant::fromValue(ImageHint(image));
    // Copies of the hint share this one picture, which nothing writes from here on.
    tsan::handedOver(hint.constData());
    return hint;
}

bool isIconInstalled(const QString& name, const QStringList& dataDirectories)
{
    if (name.isEmpty())
        return false;
    const QStringList files { name + QStringLiteral(".png"), name + QStringLiteral(".svg") };
    for (const QString& data : dataDirectories) {
        // The fallback theme every server looks in, at any size, and the old pixmaps folder.
        const QDir hicolor(data + QStringLiteral("/icons/hicolor"));
        for (const QString& size : hicolor.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            for (const QString& file : files) {
                if (QFileInfo::exists(hicolor.filePath(size + QStringLiteral("/apps/") + file)))
                    return true;
            }
        }
        for (const QString& file : files) {
            if (QFileInfo::exists(data + QStringLiteral("/pixmaps/") + file))
                return true;
        }
    }
    return false;
}

bool isIconInstalled(const QString& name)
{
    QStringList folders;
    for (const auto& folder : XdgPlaces().dataSearchDirs())
        folders << QString::fromStdString(folder.string());
    return isIconInstalled(name, folders);
}

NotificationServer::NotificationServer(
    QDBusConnection connection, QString serviceName, int timeoutMs, QObject* parent)
    : QObject(parent)
    , m_connection(std::move(connection))
    , m_serviceName(std::move(serviceName))
    , m_timeoutMs(timeoutMs)
{
    if (!m_connection.isConnected()) {
        m_activatable = false; // without a bus nothing starts one
        return;
    }
    // Asked before the first probe, whose answer therefore comes after this one's: where no
    // server answers, whether the bus can start one is known by then.
    askWhetherActivatable();
    m_watcher = new QDBusServiceWatcher(
        m_serviceName, m_connection, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
        [this](const QString&, const QString&, const QString& newOwner) {
            if (newOwner.isEmpty())
                becameUnreachable(false);
            else
                probe();
        });
    // Signals are matched on the service name, so only its current owner is heard.
    m_connection.connect(m_serviceName, objectPath, interfaceName, QStringLiteral("ActionInvoked"),
        this, SLOT(onActionInvoked(quint32, QString)));
    m_connection.connect(m_serviceName, objectPath, interfaceName,
        QStringLiteral("NotificationClosed"), this, SLOT(onNotificationClosed(quint32, quint32)));
}

QDBusMessage NotificationServer::call(const QString& method) const
{
    return QDBusMessage::createMethodCall(m_serviceName, objectPath, interfaceName, method);
}

void NotificationServer::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT availabilityChanged(state == State::available);
}

void NotificationServer::becameUnreachable(bool silent)
{
    m_capabilities.clear();
    m_silent = silent;
    setState(State::unavailable);
    askWhetherActivatable();
}

void NotificationServer::askWhetherActivatable()
{
    // Asked again whenever no server answers: a server may have been installed or removed
    // since, and the bus reads its service files again by itself.
    const auto generation = ++m_activatableGeneration;
    const auto message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("ListActivatableNames"));
    auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(message, m_timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, generation](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            if (generation != m_activatableGeneration)
                return;
            QDBusPendingReply<QStringList> reply = *w;
            // A bus that cannot say starts nothing that we know of.
            m_activatable = !reply.isError() && reply.value().contains(m_serviceName);
        });
}

void NotificationServer::probe()
{
    if (!m_connection.isConnected()) {
        // Reported from the event loop, so whoever made us has connected by then.
        QMetaObject::invokeMethod(
            this, [this] { setState(State::unavailable); }, Qt::QueuedConnection);
        return;
    }
    const auto generation = ++m_probeGeneration;
    auto* watcher = new QDBusPendingCallWatcher(
        m_connection.asyncCall(call(QStringLiteral("GetCapabilities")), m_timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, generation](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            if (generation != m_probeGeneration)
                return; // a later probe answers for the current owner
            QDBusPendingReply<QStringList> reply = *w;
            if (reply.isError()) {
                becameUnreachable(isSilence(reply.error()));
                return;
            }
            m_silent = false;
            m_capabilities = reply.value();
            setState(State::available);
        });
}

void NotificationServer::notify(const Notice& notice, std::function<void(NotifyOutcome)> done)
{
    if (!m_connection.isConnected()) {
        QMetaObject::invokeMethod(
            this,
            [done = std::move(done)] {
                done({ std::nullopt, true, QStringLiteral("not connected to the session bus") });
            },
            Qt::QueuedConnection);
        return;
    }
    auto message = call(QStringLiteral("Notify"));
    message << notice.appName << notice.replacesId << notice.appIcon << notice.summary
            << notice.body << notice.actions << notice.hints << notice.expireTimeout;
    auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(message, m_timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, done = std::move(done)](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            QDBusPendingReply<quint32> reply = *w;
            if (!reply.isError()) {
                done({ reply.value(), false, {} });
                return;
            }
            const bool unreachable = isUnreachable(reply.error());
            if (unreachable)
                becameUnreachable(isSilence(reply.error()));
            done({ std::nullopt, unreachable, reply.error().message() });
        });
}

void NotificationServer::closeNotification(quint32 id)
{
    if (!m_connection.isConnected() || m_state != State::available)
        return;
    auto message = call(QStringLiteral("CloseNotification"));
    message << id;
    // The answer says nothing we act on: a notification that is gone already is fine.
    auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(message, m_timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher, &QObject::deleteLater);
}

void NotificationServer::onActionInvoked(quint32 id, const QString& actionKey)
{
    Q_EMIT actionInvoked(id, actionKey);
}

void NotificationServer::onNotificationClosed(quint32 id, quint32 reason)
{
    Q_EMIT notificationClosed(id, reason);
}

} // namespace tidemark

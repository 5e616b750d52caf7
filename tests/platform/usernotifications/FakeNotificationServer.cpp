#include "FakeNotificationServer.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QTest>

namespace tidemark::test {

namespace {

constexpr auto serviceName = "org.freedesktop.Notifications";
constexpr auto objectPath = "/org/freedesktop/Notifications";
constexpr auto interfaceName = "org.freedesktop.Notifications";
constexpr auto connectionName = "tidemark-fake-notification-server";

} // namespace

FakeNotificationServer::FakeNotificationServer(QStringList capabilities)
    : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
    , m_capabilities(std::move(capabilities))
{
}

FakeNotificationServer::~FakeNotificationServer()
{
    stop();
    m_connection = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(connectionName);
}

bool FakeNotificationServer::roundTrip(QDBusConnection client, int limitMs)
{
    if (!client.isConnected())
        return false;
    // Any answer will do, an error for want of a server included: the bus keeps the order
    // of what passes between two connections, and the client's thread handles what it
    // received in that order.
    QDBusPendingCallWatcher watcher(
        client.asyncCall(QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName,
                             QStringLiteral("GetCapabilities")),
            limitMs));
    bool answered = false;
    QObject::connect(
        &watcher, &QDBusPendingCallWatcher::finished, [&answered] { answered = true; });
    return QTest::qWaitFor([&answered] { return answered; }, limitMs);
}

bool FakeNotificationServer::start()
{
    if (!m_connection.isConnected())
        return false;
    m_started = m_connection.registerObject(objectPath, this, QDBusConnection::ExportAllSlots)
        && m_connection.registerService(serviceName);
    return m_started;
}

void FakeNotificationServer::stop()
{
    if (!m_started)
        return;
    m_started = false;
    m_connection.unregisterService(serviceName);
    m_connection.unregisterObject(objectPath);
    // Registering connected our `destroyed` to the connection, and unregistering leaves that
    // in place. When the connection is closed, Qt's D-Bus thread tears it down and, for each
    // object still connected to it, asks that object for its meta-object: on its own thread,
    // while this one may be deleting the object. Nothing the connection needs is left here,
    // so the bus's thread has no business with this object from now on.
    disconnect(this, &QObject::destroyed, nullptr, nullptr);
}

QStringList FakeNotificationServer::GetCapabilities()
{
    return m_capabilities;
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon,
    const QString& summary, const QString& body, const QStringList& actions,
    const QVariantMap& hints, int expireTimeout)
{
    const uint id = replacesId != 0 ? replacesId : m_nextId++;
    m_notifyCalls.push_back(
        { appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout, id });
    if (m_hangs) {
        setDelayedReply(true); // and never answer
        return 0;
    }
    return id;
}

void FakeNotificationServer::CloseNotification(uint id)
{
    m_closeCalls.push_back(id);
    close(id, 3);
}

QString FakeNotificationServer::GetServerInformation(
    QString& vendor, QString& version, QString& specVersion)
{
    vendor = QStringLiteral("Tidemark tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake");
}

void FakeNotificationServer::invokeAction(uint id, const QString& actionKey)
{
    emitSignal(QStringLiteral("ActionInvoked"), { id, actionKey });
    close(id, 2);
}

void FakeNotificationServer::close(uint id, uint reason)
{
    emitSignal(QStringLiteral("NotificationClosed"), { id, reason });
}

void FakeNotificationServer::emitSignal(const QString& name, const QVariantList& arguments)
{
    auto message = QDBusMessage::createSignal(objectPath, interfaceName, name);
    message.setArguments(arguments);
    m_connection.send(message);
}

} // namespace tidemark::test

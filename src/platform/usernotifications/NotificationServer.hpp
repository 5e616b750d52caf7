#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QMetaType>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class QDBusArgument;
class QDBusServiceWatcher;

namespace tidemark {

// A picture sent with a notice, as the server's "image-data" hint takes it: `height` rows of
// `rowStride` bytes, each pixel `channels` samples of `bitsPerSample` bits (red, green, blue
// and, with `hasAlpha`, alpha, not premultiplied).
struct NotificationImage {
    qint32 width = 0;
    qint32 height = 0;
    qint32 rowStride = 0;
    bool hasAlpha = true;
    qint32 bitsPerSample = 8;
    qint32 channels = 4;
    QByteArray data;

    bool isNull() const { return width <= 0 || height <= 0 || data.isEmpty(); }
    bool operator==(const NotificationImage&) const = default;
};

// Written and read as the D-Bus structure (iiibiiay).
QDBusArgument& operator<<(QDBusArgument& argument, const NotificationImage& image);
const QDBusArgument& operator>>(const QDBusArgument& argument, NotificationImage& image);

// The picture as the value of a hint.
QVariant notificationImageHint(const NotificationImage& image);

// Whether an icon theme folder under one of `dataDirectories` (the XDG data folders) holds an
// application icon of this name, so that a server can find it by the name alone.
bool isIconInstalled(const QString& name, const QStringList& dataDirectories);
// The same for the user's and the system's data folders.
bool isIconInstalled(const QString& name);

// The desktop's notification server (org.freedesktop.Notifications) as seen from one bus
// connection. Every call is asynchronous with a timeout, so a server that hangs never
// blocks the caller; the server's coming and going is followed on the bus.
class NotificationServer final : public QObject {
    Q_OBJECT
public:
    static constexpr auto defaultServiceName = "org.freedesktop.Notifications";

    enum class State { unknown, available, unavailable };

    // What one Notify call carries.
    struct Notice {
        QString appName;
        quint32 replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        qint32 expireTimeout = -1;
    };

    // How a Notify call ended: the server's id, or why there is none.
    struct NotifyOutcome {
        std::optional<quint32> id;
        // The server did not answer (gone, hung or never there): the notice was not shown.
        bool serverUnreachable = false;
        QString error;
    };

    NotificationServer(
        QDBusConnection connection, QString serviceName, int timeoutMs, QObject* parent = nullptr);

    State state() const { return m_state; }
    bool isAvailable() const { return m_state == State::available; }
    const QStringList& capabilities() const { return m_capabilities; }
    bool hasCapability(const QString& capability) const
    {
        return m_capabilities.contains(capability);
    }
    bool isBusConnected() const { return m_connection.isConnected(); }
    // The server is there but its last answer did not come in time: unlike a server that is
    // gone, no change of the bus name will say when it answers again.
    bool wentSilent() const { return m_state == State::unavailable && m_silent; }
    // The bus can start a server of this name on demand (it has a service file for it),
    // whether or not one runs now; none while the bus has not said.
    std::optional<bool> isActivatable() const { return m_activatable; }
    // Known to be missing: no server answered and the bus said it cannot start one. A server
    // the bus starts on demand is not missing even while it does not run (or failed to start
    // the last time: the bus tries again at the next call), nor is one that has not answered
    // yet.
    bool isMissing() const
    {
        return m_state == State::unavailable && m_activatable == std::optional<bool>(false);
    }

    // Asks the server what it can do; the answer (or its absence) sets the state. A server
    // that is installed but not running is started by the bus on this call. Asks the bus
    // too, each time no server answers, whether it can start one.
    void probe();
    void notify(const Notice& notice, std::function<void(NotifyOutcome)> done);
    void closeNotification(quint32 id);

Q_SIGNALS:
    void availabilityChanged(bool available);
    void actionInvoked(quint32 id, const QString& actionKey);
    void notificationClosed(quint32 id, quint32 reason);

private Q_SLOTS:
    void onActionInvoked(quint32 id, const QString& actionKey);
    void onNotificationClosed(quint32 id, quint32 reason);

private:
    QDBusMessage call(const QString& method) const;
    void setState(State state);
    // Nobody answered (`silent`: not in time); whether the bus can start a server is asked
    // again.
    void becameUnreachable(bool silent);
    void askWhetherActivatable();

    QDBusConnection m_connection;
    QString m_serviceName;
    int m_timeoutMs;
    State m_state = State::unknown;
    QStringList m_capabilities;
    QDBusServiceWatcher* m_watcher = nullptr;
    quint64 m_probeGeneration = 0;
    bool m_silent = false;
    std::optional<bool> m_activatable;
    quint64 m_activatableGeneration = 0;
};

} // namespace tidemark

Q_DECLARE_METATYPE(tidemark::NotificationImage)

// A desktop notification server that the test's session bus starts on demand, as it starts
// xfce4-notifyd, dunst or mako from their service files. It keeps its traces in the folder
// named by TIDEMARK_STAND_IN_DIR (the test puts it in the bus's activation environment):
//
//   starts   one line per start: "failed" or "started"
//   pid      the process id of the start that serves, for the test to end it
//   shown    one line per Notify call: the summary and the body, separated by a tab
//
// It ends on SIGTERM, and by itself once its bus is gone.
// and takes its orders from files the test puts there before it is started:
//
//   fails-to-start   taken away, and this start ends before the name is taken, as a server
//                    that starts before the desktop's session is ready does; the next start
//                    serves
//   held             the name is taken only once the test removes this file, so the bus
//                    holds the calls made meanwhile as it does while a slow server starts
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <cstdio>

namespace {

constexpr auto serviceName = "org.freedesktop.Notifications";
constexpr auto objectPath = "/org/freedesktop/Notifications";

void append(const QString& path, const QString& line)
{
    QFile file(path);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write((line + u'\n').toUtf8());
}

class StandInServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit StandInServer(QDir folder)
        : m_folder(std::move(folder))
    {
    }

    bool serve()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        return bus.registerObject(objectPath, this, QDBusConnection::ExportAllSlots)
            && bus.registerService(serviceName);
    }

public Q_SLOTS:
    QStringList GetCapabilities() { return { QStringLiteral("actions"), QStringLiteral("body") }; }

    uint Notify(const QString&, uint replacesId, const QString&, const QString& summary,
        const QString& body, const QStringList&, const QVariantMap&, int)
    {
        append(m_folder.filePath(QStringLiteral("shown")), summary + u'\t' + body);
        return replacesId != 0 ? replacesId : m_nextId++;
    }

    void CloseNotification(uint) { }

    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion)
    {
        vendor = QStringLiteral("Tidemark tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("stand-in");
    }

private:
    QDir m_folder;
    uint m_nextId = 1;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString path = qEnvironmentVariable("TIDEMARK_STAND_IN_DIR");
    if (path.isEmpty()) {
        std::fprintf(stderr, "stand-in notification server: TIDEMARK_STAND_IN_DIR is not set\n");
        return 2;
    }
    const QDir folder(path);
    const QString starts = folder.filePath(QStringLiteral("starts"));
    if (QFile::remove(folder.filePath(QStringLiteral("fails-to-start")))) {
        append(starts, QStringLiteral("failed"));
        return 1;
    }
    append(starts, QStringLiteral("started"));
    append(folder.filePath(QStringLiteral("pid")),
        QString::number(QCoreApplication::applicationPid()));
    // The bus that started it goes with the test that made it; nothing tells a server of
    // that but its connection, which is looked at now and then.
    QTimer orphaned;
    QObject::connect(&orphaned, &QTimer::timeout, &app, [] {
        if (!QDBusConnection::sessionBus().isConnected())
            QCoreApplication::quit();
    });
    orphaned.start(500);

    StandInServer server(folder);
    const QString held = folder.filePath(QStringLiteral("held"));
    // Watched before it is looked for, so that a removal in between is not missed.
    QFileSystemWatcher watcher({ path });
    bool serving = false;
    auto serveOnceReleased = [&] {
        if (serving || QFile::exists(held))
            return;
        serving = true;
        if (!server.serve()) {
            std::fprintf(stderr, "stand-in notification server: could not take the name\n");
            QCoreApplication::exit(3);
        }
    };
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &app, serveOnceReleased);
    serveOnceReleased();
    return app.exec();
}

#include "StandInNotificationServer.moc"

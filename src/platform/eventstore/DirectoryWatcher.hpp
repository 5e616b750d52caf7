#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

class QSocketNotifier;

namespace tidemark {

// Watches folders for entries made, removed, renamed or whose attributes change in them, and
// for their own removal, as QFileSystemWatcher does for folders (one inotify descriptor, the
// same events), and also for the end of a write to a file in them (a file written in place
// may be read before its writer is done), and says so on the thread that made it.
//
// What it does not do as QFileSystemWatcher does is close that descriptor on the thread that
// lets it go: the kernel closes a descriptor that still watches only after a grace period for
// its watches (measured at 10 to 20 ms on a loaded machine, in uninterruptible sleep), which
// held up the end of the program by as much. A short thread of its own closes it instead;
// the end of the process waits for that thread only for what is left of the grace period
// once the rest of its own end is done.
class DirectoryWatcher final : public QObject {
    Q_OBJECT
public:
    explicit DirectoryWatcher(QObject* parent = nullptr);
    ~DirectoryWatcher() override;

    DirectoryWatcher(const DirectoryWatcher&) = delete;
    DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

    // The folders watched, in the order they were added.
    QStringList directories() const { return m_paths; }
    // Watches each folder not watched yet; one that cannot be watched (missing, not a
    // folder, no watches left) is left out.
    void addPaths(const QStringList& paths);
    void removePaths(const QStringList& paths);

Q_SIGNALS:
    // Something changed in `path` or `path` itself went; a folder that went is no longer
    // watched.
    void directoryChanged(const QString& path);

private:
    void readEvents();
    void forget(int descriptor);

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QStringList m_paths;
    // Watch descriptor to its folders (two names of one folder share one).
    QHash<int, QStringList> m_byDescriptor;
    QHash<QString, int> m_byPath;
};

} // namespace tidemark

#include "platform/eventstore/EventStorePrivate.hpp"

#include "platform/eventstore/DirectoryWatcher.hpp"
#include <QMetaMethod>
#include <QThread>
#include <QTimer>

#include <utility>

namespace fs = std::filesystem;

namespace tidemark {

using namespace eventstore;

rx::Publisher<rx::Unit> EventStore::changes() const
{
    watchFromNowOn();
    return d->subject.publisher();
}

void EventStore::connectNotify(const QMetaMethod& signal)
{
    if (signal == QMetaMethod::fromSignal(&EventStore::changed))
        watchFromNowOn();
    QObject::connectNotify(signal);
}

void EventStore::watchFromNowOn() const
{
    // Asked for on another thread (a connection may be made anywhere): by name, as the
    // commit's turn below, so that nothing made there crosses with the event.
    auto* self = const_cast<EventStore*>(this);
    if (QThread::currentThread() != thread())
        QMetaObject::invokeMethod(self, "beginWatching", Qt::QueuedConnection);
    else
        self->beginWatching();
}

void EventStore::beginWatching()
{
    if (std::exchange(m_watching, true))
        return;
    refreshWatches();
}

void EventStore::scheduleChange()
{
    if (rx::TimerSource* timers = d->options.coalesceTimers) {
        if (m_changePending)
            return;
        m_changePending = true;
        // The first tick ends the wait: the timer repeats, the wait does not.
        m_coalesceTimer
            = timers->start(std::chrono::milliseconds(d->options.coalesceMilliseconds), [this] {
                  m_changePending = false;
                  m_coalesceTimer.cancel();
                  deliverChange();
              });
        return;
    }
    if (!m_coalesce->isActive())
        m_coalesce->start();
}

void EventStore::watchAfterCommit()
{
    // By name, with nothing to carry: a commit runs on the task lists' queue, and a functor
    // made there would reach this thread inside Qt's event, under Qt's locks only, which
    // ThreadSanitizer cannot see (the main thread's read of it is reported as a race).
    QMetaObject::invokeMethod(this, "afterCommit", Qt::QueuedConnection);
}

void EventStore::afterCommit()
{
    if (m_watching)
        refreshWatches();
    scheduleChange();
}

void EventStore::deliverChange()
{
    Q_EMIT changed();
    d->subject.send(rx::Unit {});
}

void EventStore::refreshWatches()
{
    QStringList wanted;
    fs::path watchRoot = d->root;
    std::error_code error;
    while (!fs::is_directory(watchRoot, error) && watchRoot.has_parent_path()
        && watchRoot != watchRoot.parent_path())
        watchRoot = watchRoot.parent_path();
    wanted << QString::fromStdString(watchRoot.string());
    if (watchRoot == d->root) {
        for (const auto& source : fs::directory_iterator(d->root, error)) {
            std::error_code typeError;
            if (isHidden(source.path().filename().string()) || !source.is_directory(typeError))
                continue;
            wanted << QString::fromStdString(source.path().string());
            std::error_code listError;
            for (const auto& list : fs::directory_iterator(source.path(), listError)) {
                if (!isHidden(list.path().filename().string()) && list.is_directory(typeError))
                    wanted << QString::fromStdString(list.path().string());
            }
        }
    }
    const QStringList watched = m_watcher->directories();
    QStringList added;
    for (const QString& path : wanted) {
        if (!watched.contains(path))
            added << path;
    }
    QStringList removed;
    for (const QString& path : watched) {
        if (!wanted.contains(path))
            removed << path;
    }
    if (!removed.isEmpty())
        m_watcher->removePaths(removed);
    if (!added.isEmpty())
        m_watcher->addPaths(added);
}

} // namespace tidemark

#include "platform/reactive/QtMainQueue.hpp"

#include <QMetaMethod>

#include <utility>

namespace tidemark::rx {

namespace {

const QMetaMethod& runNextMethod()
{
    static const QMetaMethod method = QtMainQueue::staticMetaObject.method(
        QtMainQueue::staticMetaObject.indexOfMethod("runNext()"));
    return method;
}

} // namespace

QtMainQueue::QtMainQueue(QObject* parent)
    : QObject(parent)
{
}

void QtMainQueue::post(std::function<void()> work)
{
    std::lock_guard lock(m_mutex);
    m_items.push_back(std::move(work));
    // Posted under the lock: the events arrive in the order of the items, so each event
    // runs the item posted with it and the work keeps its place among other events.
    runNextMethod().invoke(this, Qt::QueuedConnection);
}

void QtMainQueue::runNext()
{
    std::function<void()> work;
    {
        std::lock_guard lock(m_mutex);
        if (m_items.empty())
            return;
        work = std::move(m_items.front());
        m_items.pop_front();
    }
    work();
}

} // namespace tidemark::rx

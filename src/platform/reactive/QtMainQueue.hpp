#pragma once

#include "platform/reactive/Scheduler.hpp"

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace tidemark::rx {

// The main queue of the program: posts to the Qt event loop of the thread that made it
// (the main thread). Work posted from any thread runs there, in posting order.
//
// The work waits in a queue of this object's own, under its own lock, and the event Qt
// delivers carries nothing but "run the next one". Handed over inside Qt's event (a functor
// posted with invokeMethod), it would cross threads under Qt's locks only, which
// ThreadSanitizer cannot see (Qt is not built with it): every value a worker thread sends
// back to the main thread would be reported as a race. Under this lock the hand-over is
// checked like any other.
class QtMainQueue final : public QObject, public Scheduler {
    Q_OBJECT
public:
    explicit QtMainQueue(QObject* parent = nullptr);
    void post(std::function<void()> work) override;

private:
    Q_INVOKABLE void runNext();

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_items;
};

} // namespace tidemark::rx

#pragma once

#include "support/TestMainQueue.hpp"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>

#include <gtest/gtest.h>

#include <chrono>
#include <string_view>

namespace tidemark::test {

// How long a wait for something the test needs may take before it fails: generous, so a
// loaded machine (two slow cores, a sanitizer) still gets there.
inline constexpr std::chrono::milliseconds settleLimit = std::chrono::seconds(30);

// Runs the test's main queue and Qt's events (deferred deletes included) until `condition`
// holds, waiting for the next event between rounds, for at most `limit`. How many turns
// that takes is not the test's business: a window's close, say, goes through its event,
// the windows store and the main store, some of it on timers. A failure names `what`
// did not happen.
template <class Condition>
[[nodiscard]] testing::AssertionResult settleUntil(
    Condition condition, std::string_view what, std::chrono::milliseconds limit = settleLimit)
{
    const QDeadlineTimer deadline(limit);
    while (true) {
        drainMainQueue();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drainMainQueue();
        if (condition())
            return testing::AssertionSuccess();
        if (deadline.hasExpired()) {
            return testing::AssertionFailure()
                << what << ": did not happen within " << limit.count() << " ms";
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
}

namespace detail {

// Told when an event of its own type, posted at the lowest priority, has come through:
// every event posted before it at an ordinary priority, and every one those posted in turn,
// has been delivered by then.
class QueueMarker : public QObject {
public:
    static QEvent::Type type()
    {
        static const auto registered = QEvent::Type(QEvent::registerEventType());
        return registered;
    }
    bool delivered = false;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != type())
            return QObject::event(e);
        delivered = true;
        return true;
    }
};

} // namespace detail

// Runs the test's main queue and Qt's posted events until both are empty: a round in which
// Qt delivered every event posted before a marker posted last, and the main queue had
// nothing to run before or after. For a step that must be shown to send or change nothing,
// where there is no condition to wait for: a turn count would pass while work is still
// queued. A failure (work that never runs dry, within `limit`) names `what`.
[[nodiscard]] inline testing::AssertionResult settleUntilIdle(
    std::string_view what, std::chrono::milliseconds limit = settleLimit)
{
    const QDeadlineTimer deadline(limit);
    detail::QueueMarker marker;
    while (true) {
        std::size_t ran = drainMainQueue();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        marker.delivered = false;
        QCoreApplication::postEvent(
            &marker, new QEvent(detail::QueueMarker::type()), Qt::LowEventPriority);
        while (!marker.delivered && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ran += drainMainQueue();
        if (marker.delivered && ran == 0)
            return testing::AssertionSuccess();
        if (deadline.hasExpired()) {
            return testing::AssertionFailure()
                << what << ": the main queue and Qt's events did not run dry within "
                << limit.count() << " ms";
        }
    }
}

} // namespace tidemark::test

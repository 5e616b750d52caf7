#pragma once

#include "support/TestMainQueue.hpp"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>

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

} // namespace tidemark::test

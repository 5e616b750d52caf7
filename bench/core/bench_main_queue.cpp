// The program's main queue: a batch of 1000 items posted on the main thread and then run by
// Qt's event loop, through the queue of our own under its lock (rx::QtMainQueue) and, as the
// peer, each item a functor inside Qt's event (as the main queue posted them before it kept
// its work itself, where ThreadSanitizer could see the hand-over). Every posted event is sent
// each round, so that Qt's list of them does not grow from round to round.
#include "platform/reactive/QtMainQueue.hpp"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

class FunctorEventQueue final : public QObject, public tidemark::rx::Scheduler {
public:
    void post(std::function<void()> work) override
    {
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
    }
};

constexpr int batch = 1000;

template <class Queue> void postAndRun(benchmark::State& state)
{
    Queue queue;
    long ran = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            queue.post([&ran] { ++ran; });
        QCoreApplication::sendPostedEvents();
    }
    if (ran != static_cast<long>(state.iterations()) * batch)
        state.SkipWithError("not every item ran");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * batch);
}

BENCHMARK_TEMPLATE(postAndRun, tidemark::rx::QtMainQueue)->Name("BM_MainQueuePostAndRun");
BENCHMARK_TEMPLATE(postAndRun, FunctorEventQueue)->Name("BM_FunctorEventPostAndRun");

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

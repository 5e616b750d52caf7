/*
 * Runs posted work on background threads. The thread pool starts a thread only when a posted item
 * finds no idle thread, up to its maximum, and on destruction it stops and joins them all. The
 * serial queue keeps its items in a shared state and posts them to its target one at a time, each
 * finished item posting the next. The background queue is a lazily built pool shared by the whole
 * program.
 */
#include "platform/reactive/Executor.hpp"

#include <algorithm>
#include <utility>

namespace tidemark::rx {

ThreadPool::ThreadPool(unsigned threads)
    : m_maximum(std::max(1u, threads))
{
}

ThreadPool::~ThreadPool()
{
    std::vector<std::jthread> threads;
    {
        std::lock_guard lock(m_mutex);
        // Threads are taken out under the lock; the local vector's jthreads join when it goes out
        // of scope.
        threads = std::move(m_threads);
    }
    for (auto& thread : threads)
        thread.request_stop();
    m_wake.notify_all();
    // The threads are joined here, before the queue they wait on goes.
}

void ThreadPool::post(std::function<void()> work)
{
    {
        std::lock_guard lock(m_mutex);
        m_items.push_back(std::move(work));
        // Every waiting item needs a free thread; one more starts while the pool may grow.
        if (m_items.size() > m_idle && m_threads.size() < m_maximum)
            m_threads.emplace_back([this](std::stop_token stop) { run(stop); });
    }
    m_wake.notify_one();
}

unsigned ThreadPool::startedThreads() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<unsigned>(m_threads.size());
}

void ThreadPool::run(std::stop_token stop)
{
    while (true) {
        std::function<void()> work;
        {
            std::unique_lock lock(m_mutex);
            // m_idle counts threads inside the wait, so post can tell whether a queued item has a
            // free thread; with 2 idle and a third item queued, a thread starts if the maximum
            // allows.
            ++m_idle;
            const bool hasWork = m_wake.wait(lock, stop, [this] { return !m_items.empty(); });
            --m_idle;
            if (!hasWork)
                return;
            work = std::move(m_items.front());
            m_items.pop_front();
        }
        // Work runs outside the lock, so other threads can take items and post can enqueue
        // meanwhile.
        work();
    }
}

SerialQueue::SerialQueue(Scheduler& target)
    : m_target(target)
    , m_state(std::make_shared<State>())
{
}

void SerialQueue::post(std::function<void()> work)
{
    bool start = false;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->items.push_back(std::move(work));
        // Only the post that finds the queue not running starts a pump, so at most one item of
        // this queue is on the target at once.
        start = !std::exchange(m_state->running, true);
    }
    if (start)
        pump(m_state, m_target);
}

void SerialQueue::pump(std::shared_ptr<State> state, Scheduler& target)
{
    target.post([state, &target] {
        std::function<void()> work;
        {
            std::lock_guard lock(state->mutex);
            work = std::move(state->items.front());
            state->items.pop_front();
        }
        work();
        bool more = false;
        {
            std::lock_guard lock(state->mutex);
            more = !state->items.empty();
            // Cleared under the same lock as the emptiness check: a racing post either sees
            // running and is taken by the next pump, or starts one itself.
            state->running = more;
        }
        if (more)
            pump(state, target);
    });
}

Scheduler& backgroundQueue()
{
    static ThreadPool pool;
    return pool;
}

} // namespace tidemark::rx

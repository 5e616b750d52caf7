#pragma once

#include "platform/reactive/Scheduler.hpp"

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tidemark::test {

// Runs each posted item at once on a thread of its own, and `join` (or its end) waits for
// all of them: afterwards whatever was posted (a task, and whatever it delivers on its
// thread) has run to its end. So a test shows that something did not happen without
// sleeping for a while, and without leaving a task behind that still uses the test's
// locals.
class JoiningScheduler final : public rx::Scheduler {
public:
    JoiningScheduler() = default;
    JoiningScheduler(const JoiningScheduler&) = delete;
    JoiningScheduler& operator=(const JoiningScheduler&) = delete;
    ~JoiningScheduler() override { join(); }

    void post(std::function<void()> work) override
    {
        std::lock_guard lock(m_mutex);
        m_threads.emplace_back(std::move(work));
    }

    // Waits for everything posted so far, and for what that posts here in turn.
    void join()
    {
        for (;;) {
            std::vector<std::jthread> threads;
            {
                std::lock_guard lock(m_mutex);
                threads.swap(m_threads);
            }
            if (threads.empty())
                return;
            threads.clear();
        }
    }

private:
    std::mutex m_mutex;
    std::vector<std::jthread> m_threads;
};

} // namespace tidemark::test

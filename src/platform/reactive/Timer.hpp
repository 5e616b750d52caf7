#pragma once

#include "platform/reactive/Publisher.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tidemark::rx {

// Where repeating timers come from: the main thread's event loop in the program, a
// manual source in tests.
class TimerSource {
public:
    virtual ~TimerSource() = default;
    // Calls `tick` every `interval` on the main thread until the token is cancelled.
    virtual Cancellable start(std::chrono::milliseconds interval, std::function<void()> tick) = 0;
};

TimerSource& timerSource();
void setTimerSource(TimerSource* source);

// A stream of ticks, one timer per subscription.
Publisher<Unit> repeatingTimer(std::chrono::milliseconds interval);

// One tick at the first whole millisecond at which `now()` is past `instant`, then the stream
// finishes; at once when it is past already. The timer is set again should it tick while
// `now()` has not passed the instant (the clock set back, a tick a test forces, or a wait
// longer than `longestWait`, which is cut to it), so the tick never comes early.
Publisher<Unit> timerPast(std::function<std::chrono::system_clock::time_point()> now,
    std::chrono::system_clock::time_point instant,
    std::chrono::milliseconds longestWait = std::chrono::hours(24));

// Timers that tick only when a test says so. The source keeps a time of its own, which only
// `advance` moves: a timer is due its interval after it started, and again each interval on.
class ManualTimerSource final : public TimerSource {
public:
    Cancellable start(std::chrono::milliseconds interval, std::function<void()> tick) override;
    // Ticks every running timer once, due or not.
    void fire();
    // Moves the source's time on by `elapsed`, ticking each timer at each of its due times on
    // the way, soonest first (timers due together in the order they started). Timers started
    // by a tick count from that tick's time. `beforeTick`, when given, is told before each
    // tick how far the time has moved in this call, so a test's clock can keep in step.
    void advance(std::chrono::milliseconds elapsed,
        const std::function<void(std::chrono::milliseconds)>& beforeTick = {});
    std::size_t running() const;

private:
    struct Entry {
        std::uint64_t key;
        std::chrono::milliseconds interval;
        std::chrono::milliseconds due;
        std::shared_ptr<std::function<void()>> tick;
    };
    std::shared_ptr<std::vector<Entry>> m_entries = std::make_shared<std::vector<Entry>>();
    std::uint64_t m_nextKey = 0;
    std::chrono::milliseconds m_now { 0 };
};

} // namespace tidemark::rx

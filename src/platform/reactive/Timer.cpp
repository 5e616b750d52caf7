/*
 * Keeps one process-wide timer source and builds tick publishers on it: repeatingTimer gives each
 * subscription its own timer, and timerPast re-arms one until the supplied clock passes an
 * instant. setTimerSource must run before any timer starts. ManualTimerSource keeps its timers in
 * a shared vector that cancel tokens reach through a weak pointer, and it moves its own time only
 * in advance.
 */
#include "platform/reactive/Timer.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace tidemark::rx {

namespace {
std::atomic<TimerSource*> g_timerSource { nullptr };
}

TimerSource& timerSource()
{
    // Acquire pairs with the release in setTimerSource, so a source set on another thread is seen
    // fully built.
    TimerSource* source = g_timerSource.load(std::memory_order_acquire);
    if (!source) {
        std::fputs("tidemark: a timer is started before the timer source was set\n", stderr);
        std::abort();
    }
    return *source;
}

void setTimerSource(TimerSource* source)
{
    g_timerSource.store(source, std::memory_order_release);
}

Publisher<Unit> repeatingTimer(std::chrono::milliseconds interval)
{
    return Publisher<Unit>([interval](Subscriber<Unit> subscriber) {
        // Each tick sends one Unit and the stream never completes; the token from start serves as
        // the subscription's cancellable.
        return timerSource().start(
            interval, [receive = std::move(subscriber.receive)] { receive(Unit {}); });
    });
}

Publisher<Unit> timerPast(std::function<std::chrono::system_clock::time_point()> now,
    std::chrono::system_clock::time_point instant, std::chrono::milliseconds longestWait)
{
    return Publisher<Unit>([now = std::move(now), instant, longestWait](
                               Subscriber<Unit> subscriber) {
        struct Wait {
            Subscriber<Unit> subscriber;
            Cancellable timer;
            bool ended = false;
            // Sets the timer for the first whole millisecond past the instant, or ticks.
            std::function<void()> arm;
        };
        auto wait = std::make_shared<Wait>();
        wait->subscriber = std::move(subscriber);
        std::weak_ptr<Wait> weak = wait;
        // Arm holds Wait only weakly because Wait stores arm; the returned Cancellable keeps the
        // one strong reference.
        wait->arm = [weak, now, instant, longestWait] {
            const auto self = weak.lock();
            if (!self || self->ended)
                return;
            const auto left = instant - now();
            // With exactly zero left the timer is set again, as the instant must be passed. The
            // wait ends before the subscriber hears, so a reentrant arm or a later cancel does
            // nothing more.
            if (left < decltype(left)::zero()) {
                self->ended = true;
                self->timer.cancel();
                self->subscriber.receive(Unit {});
                self->subscriber.complete(Completion<Never>::finished());
                return;
            }
            // Example: 2.3 ms left floors to 2 ms, and adding 1 gives 3 ms. A wait of days is cut
            // to longestWait and measured again when that tick comes.
            const auto delay = std::min(longestWait,
                std::chrono::floor<std::chrono::milliseconds>(left) + std::chrono::milliseconds(1));
            self->timer = timerSource().start(delay, [weak] {
                if (const auto again = weak.lock()) {
                    // The timers repeat; this wait sets a new one each time.
                    again->timer.cancel();
                    again->arm();
                }
            });
        };
        wait->arm();
        return Cancellable([wait] {
            wait->ended = true;
            wait->timer.cancel();
        });
    });
}

Cancellable ManualTimerSource::start(std::chrono::milliseconds interval, std::function<void()> tick)
{
    const auto key = m_nextKey++;
    m_entries->push_back({ key, interval, m_now + interval,
        std::make_shared<std::function<void()>>(std::move(tick)) });
    return Cancellable([entries = std::weak_ptr(m_entries), key] {
        if (auto list = entries.lock())
            std::erase_if(*list, [key](const Entry& e) { return e.key == key; });
    });
}

void ManualTimerSource::fire()
{
    const auto snapshot = *m_entries;
    for (const auto& entry : snapshot)
        (*entry.tick)();
}

void ManualTimerSource::advance(std::chrono::milliseconds elapsed,
    const std::function<void(std::chrono::milliseconds)>& beforeTick)
{
    const auto from = m_now;
    const auto until = m_now + elapsed;
    // Example: A every 100 ms and B every 150 ms, both from 0. advance(300) ticks A at 100, B at
    // 150, A at 200, then A and B at 300.
    for (;;) {
        Entry* soonest = nullptr;
        for (auto& entry : *m_entries) {
            if (entry.due <= until && (!soonest || entry.due < soonest->due))
                soonest = &entry;
        }
        if (!soonest)
            break;
        m_now = soonest->due;
        // A timer of no interval would tick for ever at one instant.
        soonest->due += std::max(soonest->interval, std::chrono::milliseconds(1));
        // The tick is copied out because it may start or cancel timers, which can reallocate or
        // erase the vector that soonest points into.
        const auto tick = soonest->tick;
        if (beforeTick)
            beforeTick(m_now - from);
        (*tick)();
    }
    m_now = until;
}

std::size_t ManualTimerSource::running() const
{
    return m_entries->size();
}

} // namespace tidemark::rx

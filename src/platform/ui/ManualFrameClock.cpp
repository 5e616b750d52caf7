/*
 * Moves the clock's time by hand and runs a frame per step, but only while some client moves.
 */
#include "platform/ui/ManualFrameClock.hpp"

namespace tidemark {

void ManualFrameClock::advance(double seconds)
{
    m_now += seconds;
    if (isRunning())
        tick();
}

void ManualFrameClock::runFrames(int count, double interval)
{
    for (int i = 0; i < count; ++i)
        advance(interval);
}

int ManualFrameClock::runUntilIdle(double interval, int limit)
{
    int frames = 0;
    // The limit ends a run whose client never rests.
    while (isRunning() && frames < limit) {
        advance(interval);
        ++frames;
    }
    return frames;
}

} // namespace tidemark

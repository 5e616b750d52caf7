#pragma once

#include "platform/ui/FrameClock.hpp"

namespace tidemark {

// A clock that moves only when a test says so.
class ManualFrameClock final : public FrameClock {
public:
    explicit ManualFrameClock(double start = 0)
        : m_now(start)
    {
    }
    double now() const override { return m_now; }

    // Moves time on by `seconds` and runs one frame, if anything moves.
    void advance(double seconds);
    // Moves time on without a frame: a moment between two frames.
    void passTime(double seconds) { m_now += seconds; }
    // Runs `count` frames `interval` seconds apart.
    void runFrames(int count, double interval = 1.0 / 60);
    // Runs frames `interval` apart until nothing moves (at most `limit`); returns how many ran.
    int runUntilIdle(double interval = 1.0 / 60, int limit = 100000);

protected:
    void startTicking() override { }
    void stopTicking() override { }

private:
    double m_now;
};

} // namespace tidemark

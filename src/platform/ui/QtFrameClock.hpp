#pragma once

#include "platform/ui/BeatSchedule.hpp"
#include "platform/ui/FrameClock.hpp"

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>

namespace tidemark {

// The program's clock: a precise Qt timer at the refresh rate of the screens the program's
// windows are on, started when something starts moving and stopped when nothing moves.
class QtFrameClock final : public FrameClock {
public:
    QtFrameClock();
    double now() const override;
    bool isTimerActive() const { return m_timer.isActive(); }
    // Milliseconds until the next beat (-1 while none is due).
    int msUntilNextBeat() const { return m_timer.remainingTime(); }
    // One refresh at `rate` Hz (60 Hz where the rate is not known).
    static std::chrono::nanoseconds intervalAt(double rate);
    // Time between frames: one refresh of the fastest screen a shown window of the program is
    // on (of the primary screen while none shows; 60 Hz without one).
    static std::chrono::nanoseconds frameInterval();

protected:
    void startTicking() override;
    void stopTicking() override;
    void restartTicking(double delay) override;
    double interval() const override;

private:
    std::chrono::nanoseconds elapsed() const;
    void waitForBeat();

    QTimer m_timer;
    QElapsedTimer m_elapsed;
    BeatSchedule m_beats;
};

} // namespace tidemark

#pragma once

#include <chrono>

namespace tidemark {

// The beats of a clock one interval apart, kept on a time line in nanoseconds: each is due
// one interval after the one before, however the timer that waits for it rounds (a timer of
// whole milliseconds at 60 Hz waits 17 and 16 in turn, not 17 each time and drifts).
class BeatSchedule {
public:
    using Nanoseconds = std::chrono::nanoseconds;

    // The first beat comes `delay` after `now`, the others `interval` apart.
    void start(Nanoseconds now, Nanoseconds interval, Nanoseconds delay);
    // A beat came at `now`: the next is due one interval after it was, or, where the beat
    // came later than that, at the next due time still ahead (frames missed are skipped).
    void beat(Nanoseconds now);
    // How long a timer of whole milliseconds waits from `now` for the next beat.
    std::chrono::milliseconds wait(Nanoseconds now) const;
    Nanoseconds due() const { return m_due; }
    Nanoseconds interval() const { return m_interval; }

private:
    Nanoseconds m_interval { 16'666'667 };
    Nanoseconds m_due { 0 };
};

} // namespace tidemark

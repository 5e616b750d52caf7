#include "platform/ui/BeatSchedule.hpp"

#include <algorithm>

namespace tidemark {

void BeatSchedule::start(Nanoseconds now, Nanoseconds interval, Nanoseconds delay)
{
    m_interval = std::max(interval, Nanoseconds(1));
    m_due = now + std::max(delay, Nanoseconds(0));
}

void BeatSchedule::beat(Nanoseconds now)
{
    m_due += m_interval;
    if (m_due <= now)
        m_due += (now - m_due) / m_interval * m_interval + m_interval;
}

std::chrono::milliseconds BeatSchedule::wait(Nanoseconds now) const
{
    // To the nearest millisecond: a beat a fraction early or late evens out with the next.
    const Nanoseconds left = std::max(m_due - now, Nanoseconds(0));
    return std::chrono::milliseconds((left.count() + 500'000) / 1'000'000);
}

} // namespace tidemark

/*
 * Records haptic requests in a bounded, mutex-guarded queue instead of playing them, and hands out
 * one performer for the process.
 */
#include "platform/haptics/HapticFeedbackPerformer.hpp"

namespace tidemark {

HapticFeedbackPerformer::HapticFeedbackPerformer(std::size_t capacity)
    : m_capacity(capacity)
{
}

void HapticFeedbackPerformer::performFeedbackPattern(
    HapticFeedbackPattern pattern, HapticFeedbackPerformanceTime performanceTime)
{
    std::lock_guard lock(m_mutex);
    if (m_capacity == 0)
        return;
    // A full queue drops its oldest entry first: with capacity 2, requests A, B and C leave B and
    // C.
    if (m_requests.size() == m_capacity)
        m_requests.pop_front();
    m_requests.push_back({ pattern, performanceTime, std::chrono::system_clock::now() });
}

std::vector<HapticFeedbackRequest> HapticFeedbackPerformer::requests() const
{
    std::lock_guard lock(m_mutex);
    return { m_requests.begin(), m_requests.end() };
}

void HapticFeedbackPerformer::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

HapticFeedbackPerformer& HapticFeedbackManager::defaultPerformer()
{
    // A function-local static, made on the first call.
    static HapticFeedbackPerformer performer;
    return performer;
}

} // namespace tidemark

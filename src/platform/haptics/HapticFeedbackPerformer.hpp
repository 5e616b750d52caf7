#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

namespace tidemark {

// The kind of tap asked for.
enum class HapticFeedbackPattern {
    generic = 0,
    alignment = 1,
    levelChange = 2,
};

// When the tap should be felt.
enum class HapticFeedbackPerformanceTime {
    // As the system sees fit.
    defaultTime = 0,
    now = 1,
    drawCompleted = 2,
};

struct HapticFeedbackRequest {
    HapticFeedbackPattern pattern = HapticFeedbackPattern::generic;
    HapticFeedbackPerformanceTime performanceTime = HapticFeedbackPerformanceTime::defaultTime;
    std::chrono::system_clock::time_point requestedAt;

    // Requests compare by what was asked for, not by when.
    bool operator==(const HapticFeedbackRequest& other) const
    {
        return pattern == other.pattern && performanceTime == other.performanceTime;
    }
};

// Plays haptic taps. Linux desktops have no haptic trackpads to drive, so a tap is felt
// nowhere; the performer keeps the latest requests so that tests (and a debug view) can see
// what the application asked for. Only the latest: a pull asks for a tap at each crossing of
// the minimum distance, and the program runs for weeks.
class HapticFeedbackPerformer {
public:
    // How many requests the performer keeps unless told otherwise.
    static constexpr std::size_t defaultCapacity = 64;

    // Keeps the latest `capacity` requests (none for 0).
    explicit HapticFeedbackPerformer(std::size_t capacity = defaultCapacity);
    virtual ~HapticFeedbackPerformer() = default;

    virtual void performFeedbackPattern(
        HapticFeedbackPattern pattern, HapticFeedbackPerformanceTime performanceTime);

    // The requests kept since the last clear, oldest first.
    std::vector<HapticFeedbackRequest> requests() const;
    void clearRequests();
    std::size_t capacity() const { return m_capacity; }

private:
    const std::size_t m_capacity;
    mutable std::mutex m_mutex;
    std::deque<HapticFeedbackRequest> m_requests;
};

struct HapticFeedbackManager {
    // The performer of the process.
    static HapticFeedbackPerformer& defaultPerformer();
};

} // namespace tidemark

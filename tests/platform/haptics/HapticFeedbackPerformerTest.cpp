/*
 * Tests HapticFeedbackPerformer as a recorder of requests. Each performFeedbackPattern call
 * appends its pattern, its time and a timestamp. requests() returns the list oldest first, and
 * clearRequests empties it. A capacity bounds the list, dropping the oldest entries once full.
 * HapticFeedbackManager hands out one shared performer that is built with the default capacity.
 */
#include "platform/haptics/HapticFeedbackPerformer.hpp"

#include <gtest/gtest.h>

namespace tidemark {
namespace {

TEST(HapticFeedbackPerformer, RecordsEveryRequestInOrderUntilCleared)
{
    HapticFeedbackPerformer performer;
    performer.performFeedbackPattern(
        HapticFeedbackPattern::alignment, HapticFeedbackPerformanceTime::defaultTime);
    performer.performFeedbackPattern(
        HapticFeedbackPattern::generic, HapticFeedbackPerformanceTime::now);
    performer.performFeedbackPattern(
        HapticFeedbackPattern::alignment, HapticFeedbackPerformanceTime::defaultTime);

    const std::vector<HapticFeedbackRequest> expected {
        { HapticFeedbackPattern::alignment, HapticFeedbackPerformanceTime::defaultTime, {} },
        { HapticFeedbackPattern::generic, HapticFeedbackPerformanceTime::now, {} },
        { HapticFeedbackPattern::alignment, HapticFeedbackPerformanceTime::defaultTime, {} },
    };
    const auto requests = performer.requests();
    EXPECT_EQ(requests, expected);
    EXPECT_LE(requests.front().requestedAt, requests.back().requestedAt);

    performer.clearRequests();
    EXPECT_TRUE(performer.requests().empty());
}

TEST(HapticFeedbackPerformer, KeepsOnlyTheLatestRequestsItHasRoomFor)
{
    // Requests numbered by their pattern and time, so each can be told from its neighbours.
    const auto request = [](int i) {
        // i % 3 picks the pattern and (i / 3) % 3 the time, giving nine different pairs for i = 0
        // to 8. For example, i = 5 gives pattern 2 and time 1, so any dropped or reordered entry
        // shows.
        return HapticFeedbackRequest { HapticFeedbackPattern(i % 3),
            HapticFeedbackPerformanceTime((i / 3) % 3), {} };
    };
    const struct {
        const char* name;
        std::size_t capacity;
        int performed;
        // The first of the requests kept, oldest first, up to the last performed.
        int firstKept;
    } cases[] = {
        { "no room keeps nothing", 0, 5, 5 },
        { "room left keeps all", 4, 3, 0 },
        { "exactly full keeps all", 4, 4, 0 },
        { "one over drops the oldest", 4, 5, 1 },
        { "many over keeps the last four", 4, 9, 5 },
        { "the default's room, one over", HapticFeedbackPerformer::defaultCapacity,
            int(HapticFeedbackPerformer::defaultCapacity) + 1, 1 },
    };
    for (const auto& c : cases) {
        HapticFeedbackPerformer performer(c.capacity);
        for (int i = 0; i < c.performed; ++i) {
            const HapticFeedbackRequest r = request(i);
            performer.performFeedbackPattern(r.pattern, r.performanceTime);
        }
        std::vector<HapticFeedbackRequest> expected;
        for (int i = c.firstKept; i < c.performed; ++i)
            expected.push_back(request(i));
        EXPECT_EQ(performer.requests(), expected) << c.name;
    }
}

TEST(HapticFeedbackManager, DefaultPerformerIsOneForTheProcess)
{
    HapticFeedbackPerformer& performer = HapticFeedbackManager::defaultPerformer();
    // The performer lives for the whole process, so it is cleared before and after use. Otherwise
    // requests from other tests would change the size checked here, or leak into later tests.
    performer.clearRequests();
    HapticFeedbackManager::defaultPerformer().performFeedbackPattern(
        HapticFeedbackPattern::levelChange, HapticFeedbackPerformanceTime::drawCompleted);
    ASSERT_EQ(performer.requests().size(), 1u);
    EXPECT_EQ(performer.requests()[0].pattern, HapticFeedbackPattern::levelChange);
    performer.clearRequests();
    EXPECT_EQ(performer.capacity(), HapticFeedbackPerformer::defaultCapacity)
        << "the program's performer keeps a bounded number of requests";
}

} // namespace
} // namespace tidemark

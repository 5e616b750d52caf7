/*
 * Covers three shared stream helpers: Unsubscriber, which ends earlier shared streams lazily;
 * makeAsyncPublisher, which runs one task per subscription on a scheduler; and
 * mapResultWithContext, which turns values and failures into one mapped stream. Latches order the
 * worker thread against the test thread, so each check sees the state it expects.
 */
#include "core/AsyncPublisher.hpp"
#include "core/Unsubscriber.hpp"
#include "support/JoiningScheduler.hpp"
#include "support/TestMainQueue.hpp"

#include <gmock/gmock.h>

#include <atomic>
#include <latch>
#include <thread>

using namespace tidemark;
using testing::ElementsAre;

TEST(Unsubscriber, EndsEarlierStreamsAtTheirNextValue)
{
    rx::PassthroughSubject<int> source;
    Unsubscriber<int> unsubscriber;
    std::vector<int> first;
    std::vector<int> second;
    bool firstFinished = false;
    auto a
        = unsubscriber.share(source.publisher())
              .sink([&](int v) { first.push_back(v); }, [&](const auto&) { firstFinished = true; });
    // Only a is subscribed yet, so 1 reaches first alone.
    source.send(1);
    auto b = unsubscriber.share(source.publisher()).sink([&](int v) { second.push_back(v); });
    EXPECT_FALSE(firstFinished) << "sharing again ends nothing until the next value";
    // Sharing again marked a for ending; the value 2 finishes a without reaching it and goes to b.
    source.send(2);
    EXPECT_TRUE(firstFinished);
    EXPECT_THAT(first, ElementsAre(1));
    EXPECT_THAT(second, ElementsAre(2));

    unsubscriber.unsubscribe();
    EXPECT_TRUE(source.hasSubscribers()) << "a quiet stream ends only at its next value";
    // After unsubscribe, b still holds its subscription until 3 arrives; that value is not
    // delivered and ends it.
    source.send(3);
    EXPECT_THAT(second, ElementsAre(2));
    EXPECT_FALSE(source.hasSubscribers());
}

TEST(MakeAsyncPublisher, RunsNothingUntilSubscribedAndOneTaskPerSubscription)
{
    std::atomic<int> runs = 0;
    std::latch firstStarted(1);
    std::latch release(1);
    std::vector<int> firstValues;
    test::JoiningScheduler worker;
    auto publisher = makeAsyncPublisher<int>(
        [&](std::stop_token) {
            // Each task run takes the next number: the first subscription's task gets 1 and blocks
            // on release, the second's gets 2.
            const int run = ++runs;
            if (run == 1) {
                firstStarted.count_down();
                release.wait();
            }
            return run;
        },
        worker);
    EXPECT_EQ(runs, 0);

    auto first = publisher.sink([&](int v) { firstValues.push_back(v); });
    // Waiting here makes sure the first task has started before the second subscribes, so run
    // numbers are fixed.
    firstStarted.wait();

    std::latch secondDone(1);
    std::vector<int> secondValues;
    auto second = publisher.sink(
        [&](int v) { secondValues.push_back(v); }, [&](const auto&) { secondDone.count_down(); });
    first.cancel(); // cancels only the first subscription's task
    // The first task is released only after cancellation, so its result 1 arrives too late and
    // must be dropped.
    release.count_down();
    secondDone.wait();
    EXPECT_THAT(secondValues, ElementsAre(2));
    worker.join(); // both tasks have run to their end
    EXPECT_TRUE(firstValues.empty()) << "the value of a cancelled task is dropped";
}

TEST(MakeAsyncPublisher, AThrownErrorBecomesTheFailure)
{
    std::latch done(1);
    std::optional<Error> failure;
    auto token = makeAsyncPublisher<int>(
        [](std::stop_token) -> int { throw std::runtime_error("disk full"); })
                     .sink([](int) {},
                         [&](const rx::Completion<Error>& c) {
                             // The exception's message is expected as the Error's description.
                             failure = c.failure;
                             done.count_down();
                         });
    done.wait();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->description, "disk full");
}

TEST(MapResultWithContext, HandsOnValuesAsPresentOptionals)
{
    rx::PassthroughSubject<int, Error> source;
    std::vector<std::string> seen;
    auto token = mapResultWithContext(
        source.publisher(), [](const rx::Result<std::optional<int>, Error>& r) {
            // Each value arrives as a present optional, so "none" is never produced here; a
            // failure maps to its description.
            return r.isSuccess() ? (r.value() ? std::to_string(*r.value()) : "none")
                                 : r.error().description;
        }).sink([&](const std::string& s) { seen.push_back(s); });
    source.send(4);
    source.send(rx::Completion<Error>::failed(Error("gone")));
    EXPECT_THAT(seen, ElementsAre("4", "gone"));
}

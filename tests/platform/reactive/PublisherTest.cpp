/*
 * Tests of the reactive layer: publishers with their operators and subjects, futures, a timer that
 * waits for an instant of a clock, and the serial queue and thread pool that run work. Most tests
 * subscribe a Recorder, push values through a subject, then compare what it kept and check whether
 * the subject still has subscribers, which shows whether a cancel or an ending reached upstream.
 * Delivery to the main queue is driven by draining the test queue by hand, and time by advancing
 * the test timers, so those results do not hang on real scheduling. Only the Future, SerialQueue
 * and ThreadPool tests use real threads and wait on latches.
 */
#include "platform/reactive/Publisher.hpp"
#include "platform/reactive/Executor.hpp"
#include "platform/reactive/Future.hpp"
#include "platform/reactive/Timer.hpp"
#include "support/CopyCounter.hpp"
#include "support/JoiningScheduler.hpp"
#include "support/TestMainQueue.hpp"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <numeric>
#include <string>
#include <thread>

using namespace tidemark;
using namespace tidemark::rx;
using testing::ElementsAre;

namespace {

// Keeps every value and completion a publisher delivers, in order, so a test can compare them
// after sending; holding the token keeps the subscription open for the Recorder's life, and
// cancelling it tests cancellation.
template <class T, class E> struct Recorder {
    std::vector<T> values;
    std::vector<Completion<E>> completions;
    Cancellable token;

    // Both lambdas capture this, so values land in the object that subscribed; a Recorder is built
    // in place from its publisher and never copied after.
    explicit Recorder(const Publisher<T, E>& publisher)
    {
        token = publisher.sink([this](const T& v) { values.push_back(v); },
            [this](const Completion<E>& c) { completions.push_back(c); });
    }
    // True only for exactly one completion that is a finish: a failure, or a second completion,
    // counts as not finished.
    bool finished() const { return completions.size() == 1 && completions.front().isFinished(); }
};

} // namespace

TEST(Publisher, OperatorsTransformAndComplete)
{
    PassthroughSubject<int> subject;
    Recorder recorder(subject.publisher()
                          .filter([](int v) { return v != 3; })
                          .removeDuplicates()
                          .map([](int v) { return std::to_string(v * 10); })
                          .prefixWhile([](const std::string& s) { return s != "50"; }));
    // Beyond the dropped repeats, 5 maps to "50", which fails the prefixWhile test and ends the
    // stream there, so 6 is never seen.
    for (int v : { 1, 1, 2, 3, 2, 4, 5, 6 })
        subject.send(v);
    EXPECT_THAT(recorder.values, ElementsAre("10", "20", "40"))
        << "3 is filtered out, so the second 2 repeats the first";
    EXPECT_TRUE(recorder.finished());
    EXPECT_FALSE(subject.hasSubscribers()) << "prefixWhile must cancel its upstream when it ends";
}

// A newer piece of work ends an older one through a signal: values pass until it emits, then
// the stream finishes and lets go of both its upstream and the signal.
TEST(Publisher, PrefixUntilEndsAtTheSignalAndLetsGoOfBoth)
{
    PassthroughSubject<int> values;
    PassthroughSubject<Unit> signal;
    Recorder recorder(values.publisher().prefixUntil(signal.publisher()));
    values.send(1);
    values.send(2);
    // The signal's first value ends the stream at once, before 3 is sent.
    signal.send(Unit {});
    values.send(3);
    EXPECT_THAT(recorder.values, ElementsAre(1, 2));
    EXPECT_TRUE(recorder.finished());
    EXPECT_FALSE(values.hasSubscribers()) << "the upstream is cancelled at the signal";
    EXPECT_FALSE(signal.hasSubscribers()) << "the signal is no longer watched";

    // An upstream that finishes first ends the watch on the signal too.
    Recorder finishing(Just(4).prefixUntil(signal.publisher()));
    // Just delivers 4 and finishes inside the subscribe call in the Recorder's constructor, so
    // there is nothing more to send.
    EXPECT_THAT(finishing.values, ElementsAre(4));
    EXPECT_TRUE(finishing.finished());
    EXPECT_FALSE(signal.hasSubscribers());

    // Cancelled, it lets go of both and says nothing more.
    Recorder cancelled(values.publisher().prefixUntil(signal.publisher()));
    // Cancelled before any value arrives; the sends after it check that neither upstream still
    // reaches the recorder.
    cancelled.token.cancel();
    values.send(5);
    signal.send(Unit {});
    EXPECT_TRUE(cancelled.values.empty());
    EXPECT_TRUE(cancelled.completions.empty());
    EXPECT_FALSE(values.hasSubscribers());
    EXPECT_FALSE(signal.hasSubscribers());
}

// A wait for an instant of a clock, on the test timers, the clock moved with their own time.
class TimerPastTest : public testing::Test {
protected:
    using Instant = std::chrono::system_clock::time_point;
    using ms = std::chrono::milliseconds;

    // runningBefore is taken when the fixture is built, before the test body starts a timer, so
    // any timer a test leaves behind, including one a finished or cancelled wait did not stop,
    // fails the test here.
    void TearDown() override
    {
        EXPECT_EQ(test::timers().running(), runningBefore) << "a timer was left running";
    }

    // The callback moves now along with each step the timers take, so a timer that reads the clock
    // while firing sees its own time, not the start; afterwards now is set to the full end point
    // in any case.
    void pass(ms elapsed)
    {
        const Instant start = now;
        test::timers().advance(elapsed, [&](ms moved) { now = start + moved; });
        now = start + elapsed;
    }
    // The wait reads the fixture's now as its clock, so only pass moves time for it; longestWait
    // defaults to a day.
    Publisher<Unit> waitFor(Instant instant, ms longestWait = std::chrono::hours(24))
    {
        return timerPast([this] { return now; }, instant, longestWait);
    }

    Instant now = Instant(std::chrono::hours(480'000));
    std::size_t runningBefore = test::timers().running();
};

TEST_F(TimerPastTest, TicksOnceInTheFirstWholeMillisecondPastTheInstantAndNeverBefore)
{
    struct Case {
        const char* name;
        std::chrono::microseconds after; // the instant, after the start
        ms longestWait;
        ms silentFor; // nothing up to here
    };
    // Traced for the second case: the instant is 1500.4 ms ahead; after 1500 ms it is still ahead,
    // so nothing ticks, and one more millisecond reaches 1501 ms, the first whole one past it. In
    // the third case an instant equal to now is not yet past at subscription and ticks only after
    // the first millisecond.
    const Case cases[] = {
        { "a whole number of milliseconds ahead", std::chrono::milliseconds(1500),
            std::chrono::hours(24), ms(1500) },
        { "a fraction of a millisecond past a whole one", std::chrono::microseconds(1'500'400),
            std::chrono::hours(24), ms(1500) },
        { "the instant of the start", std::chrono::microseconds(0), std::chrono::hours(24), ms(0) },
        { "a wait longer than the longest, set again on the way", std::chrono::milliseconds(2500),
            ms(1000), ms(2500) },
    };
    // now carries on from case to case (each adds silentFor, 1 ms and 5 s), and each instant is
    // taken from the current now, so the cases do not interfere.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder(waitFor(now + c.after, c.longestWait));
        pass(c.silentFor);
        EXPECT_TRUE(recorder.values.empty()) << "ticked at or before the instant";
        EXPECT_TRUE(recorder.completions.empty());
        pass(ms(1));
        EXPECT_EQ(recorder.values.size(), 1u) << "not ticked in the first millisecond past it";
        EXPECT_TRUE(recorder.finished());
        // Five more seconds check that the wait ticks once and is then done.
        pass(std::chrono::seconds(5));
        EXPECT_EQ(recorder.values.size(), 1u) << "ticked again";
    }
}

TEST_F(TimerPastTest, PastAlreadyTicksAtOnceAndAnEarlyOrCancelledTimerTicksNothing)
{
    // An instant 3 ms behind now ticks and finishes inside the subscription, with no time passed.
    Recorder late(waitFor(now - ms(3)));
    EXPECT_EQ(late.values.size(), 1u) << "an instant already past is not waited for";
    EXPECT_TRUE(late.finished());

    // A timer that ticks before the instant (forced here; a clock set back in the program)
    // is set again.
    Recorder early(waitFor(now + ms(200)));
    // Forced ticks at now and at now plus 100 ms come while the instant is still 200 and 100 ms
    // ahead, so they emit nothing and the wait is set again; 101 ms more takes it 1 ms past the
    // instant, where it ticks.
    test::timers().fire();
    pass(ms(100));
    test::timers().fire();
    EXPECT_TRUE(early.values.empty());
    pass(ms(101));
    EXPECT_EQ(early.values.size(), 1u);

    // Cancelled before any time passes: 300 ms later it has said nothing, and TearDown checks that
    // its timer was stopped.
    Recorder cancelled(waitFor(now + ms(200)));
    cancelled.token.cancel();
    pass(ms(300));
    EXPECT_TRUE(cancelled.values.empty());
    EXPECT_TRUE(cancelled.completions.empty());
}

TEST(Publisher, JustEmptyAndMerge)
{
    Recorder just(Just(7));
    EXPECT_THAT(just.values, ElementsAre(7));
    EXPECT_TRUE(just.finished());

    // Empty reports that it will emit nothing; a Just does not.
    EXPECT_TRUE((Empty<int>().isKnownEmpty()));
    EXPECT_FALSE(Just(1).isKnownEmpty());

    PassthroughSubject<int> a;
    PassthroughSubject<int> b;
    // Just(0) emits and finishes during the subscription, so 0 comes before anything a or b sends;
    // the merge stays open until b finishes as well.
    Recorder merged(merge(a.publisher(), b.publisher(), Just(0)));
    a.send(1);
    b.send(2);
    a.send(Completion<Never>::finished());
    EXPECT_TRUE(merged.completions.empty()) << "merge finishes only when every upstream has";
    b.send(3);
    b.send(Completion<Never>::finished());
    EXPECT_THAT(merged.values, ElementsAre(0, 1, 2, 3));
    EXPECT_TRUE(merged.finished());
}

TEST(Publisher, CancellingStopsDeliveryAndUnsubscribes)
{
    PassthroughSubject<int> subject;
    Recorder recorder(subject.publisher());
    subject.send(1);
    recorder.token.cancel();
    subject.send(2);
    EXPECT_THAT(recorder.values, ElementsAre(1));
    EXPECT_FALSE(subject.hasSubscribers());
}

TEST(Publisher, ReceiveOnDeliversLaterInOrderAndNotAfterCancel)
{
    auto& queue = test::mainQueue();
    PassthroughSubject<int> subject;
    Recorder recorder(subject.publisher().receiveOnMain());
    subject.send(1);
    subject.send(2);
    EXPECT_TRUE(recorder.values.empty()) << "delivery is always asynchronous";
    queue.drain();
    EXPECT_THAT(recorder.values, ElementsAre(1, 2));

    Recorder immediate(Just(5).receiveOnMain());
    EXPECT_TRUE(immediate.values.empty());
    queue.drain();
    EXPECT_THAT(immediate.values, ElementsAre(5));
    EXPECT_TRUE(immediate.finished());

    // 3 is already posted to the main queue when the token is cancelled, and the drain must drop
    // it.
    subject.send(3);
    recorder.token.cancel();
    queue.drain();
    EXPECT_THAT(recorder.values, ElementsAre(1, 2));
}

// A value on its way to another queue is copied once, into the work posted there, and handed
// on from it by reference: a large value (a read of every reminder) is not held twice more.
TEST(Publisher, ReceiveOnCopiesAValueOnceForItsQueue)
{
    using test::CopyCounter;
    // CopyCounter counts copies in a static counter, reset before each case, so the count covers
    // only the subscription, the emission and the delivery.
    PassthroughSubject<CopyCounter> subject;
    const struct {
        const char* name;
        std::function<Publisher<CopyCounter>()> make;
        std::function<void()> emit;
    } cases[] = {
        { "a subject's value", [&] { return subject.publisher(); },
            [&] { subject.send(CopyCounter {}); } },
        { "a value moved into Just", [] { return Just(CopyCounter {}); }, [] {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int received = 0;
        CopyCounter::copies = 0;
        // The sink takes the value by const reference, so a copy on the delivery side would show
        // in the count.
        auto token = c.make().receiveOnMain().sink([&](const CopyCounter&) { ++received; });
        c.emit();
        EXPECT_EQ(CopyCounter::copies, 1) << "one copy for the posted work, none more";
        test::drainMainQueue();
        EXPECT_EQ(received, 1);
        EXPECT_EQ(CopyCounter::copies, 1) << "the delivery copies nothing";
    }
}

TEST(Publisher, ShareRunsOneUpstreamForAllSubscribers)
{
    int subscriptions = 0;
    PassthroughSubject<int> subject;
    auto counted = Publisher<int>([&](Subscriber<int> s) {
        ++subscriptions;
        return subject.publisher().subscribe(std::move(s));
    });
    // share subscribes to counted once for both Recorders, as subscriptions staying at 1 shows.
    auto shared = counted.share();
    {
        Recorder first(shared);
        Recorder second(shared);
        subject.send(4);
        EXPECT_EQ(subscriptions, 1);
        EXPECT_THAT(first.values, ElementsAre(4));
        EXPECT_THAT(second.values, ElementsAre(4));
    }
    // The two Recorders leave the block and their tokens go with them; only after the second has
    // gone is the subject left without a subscriber.
    EXPECT_FALSE(subject.hasSubscribers()) << "the last subscriber leaving ends the upstream";
}

TEST(Publisher, CurrentValueSubjectGivesCurrentValueFirst)
{
    // 2 replaced 1 before anyone subscribed, so the subscriber starts with 2 and never sees 1.
    CurrentValueSubject<int> subject(1);
    subject.send(2);
    Recorder recorder(subject.publisher());
    subject.send(3);
    EXPECT_THAT(recorder.values, ElementsAre(2, 3));
}

TEST(Future, RunsPerSubscriptionElsewhereAndDropsWorkCancelledMidway)
{
    auto& queue = test::mainQueue();
    std::atomic<int> runs = 0;
    auto future = Future<int, std::string>(
        [&](std::stop_token) {
            ++runs;
            return Result<int, std::string>::success(42);
        },
        backgroundQueue());
    EXPECT_EQ(runs, 0) << "nothing runs before a subscriber arrives";

    std::latch done(1);
    std::vector<int> values;
    auto token = future.receiveOnMain().sink([&](int v) { values.push_back(v); },
        [&](const Completion<std::string>&) { done.count_down(); });
    // Spins until the background run has started or posted its value, then drains the main queue
    // until the value has arrived through receiveOnMain.
    while (queue.pending() == 0 && runs == 0)
        std::this_thread::yield();
    while (values.empty())
        queue.drain();
    EXPECT_THAT(values, ElementsAre(42));

    std::latch started(1);
    std::latch release(1);
    std::vector<int> cancelledValues;
    test::JoiningScheduler worker;
    auto slow = Future<int, std::string>(
        [&](std::stop_token) {
            started.count_down();
            release.wait();
            return Result<int, std::string>::success(1);
        },
        worker);
    auto token2 = slow.sink([&](int v) { cancelledValues.push_back(v); });
    // The task is held in its body until released, so the cancel comes while it runs, not before
    // it starts.
    started.wait();
    token2.cancel();
    release.count_down();
    worker.join(); // the task has run to its end: its value was dropped or delivered
    EXPECT_TRUE(cancelledValues.empty());
}

TEST(Future, MapResultTurnsAFailureIntoOneLastValue)
{
    PassthroughSubject<int, std::string> subject;
    // A success maps to its value, the failure "boom" to one last value "error: boom" followed by
    // a finish; 2, sent after the completion, is not delivered.
    Recorder recorder(mapResult(subject.publisher(), [](const Result<int, std::string>& r) {
        return r.isSuccess() ? std::to_string(r.value()) : "error: " + r.error();
    }));
    subject.send(1);
    subject.send(Completion<std::string>::failed("boom"));
    subject.send(2);
    EXPECT_THAT(recorder.values, ElementsAre("1", "error: boom"));
    EXPECT_TRUE(recorder.finished());
}

TEST(SerialQueue, RunsItemsOneAfterAnotherInOrder)
{
    // The items run on background threads, so the mutex guards order, and active counts items in
    // their bodies at once: above 1 means two overlapped.
    SerialQueue serial(backgroundQueue());
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> active = 0;
    std::atomic<bool> overlapped = false;
    std::latch done(50);
    for (int i = 0; i < 50; ++i) {
        serial.post([&, i] {
            if (++active > 1)
                overlapped = true;
            {
                std::lock_guard lock(mutex);
                order.push_back(i);
            }
            --active;
            done.count_down();
        });
    }
    done.wait();
    EXPECT_FALSE(overlapped);
    std::vector<int> expected(50);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
}

TEST(ThreadPool, StartsThreadsOnlyForWorkAndNeverMoreThanItsSize)
{
    // Three threads at most; none is started before the first post.
    ThreadPool pool(3);
    EXPECT_EQ(pool.startedThreads(), 0u) << "a pool nobody gave work starts no thread";

    // Three items that hold their threads until released: each needs a thread of its own.
    std::latch running(3);
    std::latch release(1);
    std::latch finished(4);
    // Each item holds its thread on release until all three run, so running.wait returns only once
    // three threads have started.
    for (int i = 0; i < 3; ++i) {
        pool.post([&] {
            running.count_down();
            release.wait();
            finished.count_down();
        });
    }
    running.wait();
    EXPECT_EQ(pool.startedThreads(), 3u);

    // A fourth while all three are busy waits for one of them instead of a thread more.
    std::atomic<bool> fourthRan = false;
    pool.post([&] {
        fourthRan = true;
        finished.count_down();
    });
    // The fourth item is queued for a busy thread; it runs only after release frees one, and the
    // count stays at 3 throughout.
    EXPECT_EQ(pool.startedThreads(), 3u);
    EXPECT_FALSE(fourthRan);
    release.count_down();
    finished.wait();
    EXPECT_TRUE(fourthRan);
    EXPECT_EQ(pool.startedThreads(), 3u);
}

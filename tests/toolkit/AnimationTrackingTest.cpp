/*
 * Tests for animated values and the modifiers that watch them, run on a manual frame clock and a
 * test main queue. The fixture installs its own clock as the frame clock, and the tests move it by
 * explicit amounts. Values are written on the clock's frames, but the observers' reports wait on
 * the main queue, so a test drains the queue before it counts calls. The cases cover completion
 * observers, spring continuation against a stored peak, value observers, reports dropped once
 * their observer is destroyed, a height-clipping view, a transaction through a derived store, and
 * a preview widget with its gallery states.
 */
#include "core/Store.hpp"
#include "platform/ui/ManualFrameClock.hpp"
#include "support/TestMainQueue.hpp"
#include "toolkit/AnimatableHeightModifier.hpp"
#include "toolkit/AnimationCompletionObserverModifier.hpp"
#include "toolkit/AnimationObserverModifier.hpp"
#include "toolkit/AnimationObserverTest.hpp"
#include "toolkit/PreviewRegistry.hpp"
#include "toolkit/SpringAnimationContinuationModifier.hpp"
#include "toolkit/ToolkitPreviews.hpp"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace tidemark {
namespace {

// One frame at 60 frames per second, about 16.7 ms of clock time for each nextFrame.
constexpr double frame = 1.0 / 60;

// SetUp installs the clock and then drains leftovers. TearDown drains first, so any report still
// queued runs while this clock is still the installed one, and only then uninstalls the clock.
class AnimationTracking : public testing::Test {
protected:
    void SetUp() override
    {
        setFrameClock(&clock);
        test::drainMainQueue();
    }
    void TearDown() override
    {
        test::drainMainQueue();
        setFrameClock(nullptr);
    }

    // One frame, then the main-queue turn that follows it in the program.
    void nextFrame()
    {
        // Advancing writes the frame's values; the reports those writes queue run only on the
        // drain that follows.
        clock.advance(frame);
        test::drainMainQueue();
    }

    // The fixture's own clock. Nothing animates unless a test calls advance, runFrames or
    // runUntilIdle on it.
    ManualFrameClock clock;
};

TEST_F(AnimationTracking, CompletionRunsAfterTheFinalWriteOnlyAndIsNotDeduplicated)
{
    Animated<double> progress(0.0);
    int completions = 0;
    // The observer lasts only as long as the returned object, so the test holds it to the end.
    auto observer = onAnimationCompleted(progress, [&] { ++completions; });
    test::drainMainQueue();
    EXPECT_EQ(completions, 0) << "applying the observer schedules nothing";

    progress.setTarget(1.0, Animation::spring(0.45, 0.775));
    int frames = 0;
    // The count is checked only on frames that leave the value still animating. The single
    // completion must therefore arrive with the frame that ends the animation.
    while (progress.isAnimating()) {
        nextFrame();
        ++frames;
        if (progress.isAnimating()) {
            // Frames near the target, however near, are not the target.
            ASSERT_EQ(completions, 0) << "frame " << frames << " at " << progress.value();
        }
    }
    // The spring takes more than ten frames, so the near-target frames checked above really occur.
    EXPECT_GT(frames, 10);
    EXPECT_EQ(completions, 1);

    // Without animation the value is written at once; the completion still waits for its turn.
    progress.set(0.0);
    EXPECT_EQ(completions, 1);
    test::drainMainQueue();
    EXPECT_EQ(completions, 2);
    // jump writes the target with no animation. Each of the two equal writes queues its own
    // completion, taking the count from 2 to 4.
    progress.jump(0.0);
    progress.jump(0.0);
    test::drainMainQueue();
    EXPECT_EQ(completions, 4) << "every write equal to the target schedules it again";
}

TEST_F(AnimationTracking, SpringContinuationFiresOnEveryFrameBeyondTheTargetAfterThePeak)
{
    Animated<double> progress(0.0);
    double maxValue = 0;
    // The stored peak, read and written through the binding. It starts at 0, below any frame of
    // this run.
    Binding<double> binding { [&] { return maxValue; }, [&](const double& v) { maxValue = v; } };
    int completions = 0;
    SpringAnimationContinuationModifier<double> continuation(
        progress, binding, [&] { ++completions; });

    // With this spring the value overshoots 1, as the maxValue check below asserts.
    progress.setTarget(1.0, Animation::spring(0.35, 0.46));
    double previous = 0;
    bool pastPeak = false;
    int firing = 0;
    while (progress.isAnimating()) {
        const int before = completions;
        nextFrame();
        const double value = progress.value();
        const int fired = completions - before;
        // Each frame falls into one of three branches: at or below the target, nothing fires;
        // above the target and still rising before the peak, nothing fires; above the target once
        // the value has begun to fall, exactly one completion fires.
        if (value <= 1.0) {
            ASSERT_EQ(fired, 0) << "at or below the target: " << value;
        } else if (!pastPeak && value > previous) {
            ASSERT_EQ(fired, 0) << "rising beyond the target: " << value;
        } else {
            pastPeak = true;
            ASSERT_EQ(fired, 1) << "beyond the target after the peak: " << value;
            ++firing;
        }
        // Once a frame has fallen, every later frame above 1 goes to the firing branch, even if
        // the spring rises again.
        if (value < previous)
            pastPeak = true;
        previous = value;
    }
    // More than two frames fired, so firing repeats while the value stays above the target rather
    // than happening once.
    EXPECT_GT(firing, 2);
    EXPECT_GT(maxValue, 1.0);

    // A critically damped spring never passes its target.
    Animated<double> calm(0.0);
    double calmMax = 0;
    int calmCompletions = 0;
    SpringAnimationContinuationModifier<double> calmContinuation(calm,
        { [&] { return calmMax; }, [&](const double& v) { calmMax = v; } },
        [&] { ++calmCompletions; });
    calm.setTarget(1.0, Animation::spring(0.35, 1.0));
    while (calm.isAnimating())
        nextFrame();
    EXPECT_EQ(calmCompletions, 0);

    // The peak is never lowered: a second run compares with the first one's peak, so its
    // first frame beyond the target already fires.
    const double firstPeak = maxValue;
    progress.jump(0.0);
    // The drain runs any report the jump queued before the count is reset, so it is not counted in
    // the second run.
    test::drainMainQueue();
    completions = 0;
    progress.setTarget(1.0, Animation::spring(0.35, 0.46));
    // The loop stops on the first frame above 1. That frame is still below the first run's stored
    // peak, so it fires once, and the peak stays where it was.
    while (progress.value() <= 1.0)
        nextFrame();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(maxValue, firstPeak);
}

TEST_F(AnimationTracking, SpringContinuationComparesStrictly)
{
    // A linear fall from 3 to 1 over one second writes exactly 2 at half time.
    Animated<double> value(3.0);
    // The checks below compare squares, as their messages say. A peak of 4 is the square of 2,
    // which the fall reaches at half time.
    double maxValue = 4.0;
    int completions = 0;
    SpringAnimationContinuationModifier<double> continuation(value,
        { [&] { return maxValue; }, [&](const double& v) { maxValue = v; } },
        [&] { ++completions; });
    value.setTarget(1.0, Animation::linear(1));
    // The test advances without draining, so the value can be read exactly at 0.5 s: 3 - 2 × 0.5 =
    // 2.
    clock.advance(0.5);
    ASSERT_EQ(value.value(), 2.0);
    test::drainMainQueue();
    EXPECT_EQ(completions, 0) << "a square equal to the stored peak calls nothing";
    // At 0.6 s the value is 3 - 2 × 0.6 = 1.8, with square 3.24. That is beyond the target's
    // square of 1 and below the peak of 4, so one completion fires.
    clock.advance(0.1);
    test::drainMainQueue();
    EXPECT_EQ(completions, 1);
    // The clock now stands at 1.1 s, past the one-second run, so the value rests at the target 1.
    clock.advance(0.5);
    ASSERT_EQ(value.value(), 1.0);
    test::drainMainQueue();
    EXPECT_EQ(completions, 1) << "a square equal to the target's calls nothing";
}

TEST_F(AnimationTracking, ObserverReportsRisingValuesAndCompletesExactlyAtTheTarget)
{
    Animated<double> offset(0.0);
    std::vector<double> reported;
    int completions = 0;
    // Held in a unique_ptr so the observer can be destroyed in mid-flight below.
    auto observer = std::make_unique<AnimationObserverModifier<double>>(
        offset, [&](const double& v) { reported.push_back(v); }, [&] { ++completions; });
    offset.setTarget(10.0, Animation::easeIn(0.5));
    while (offset.isAnimating()) {
        nextFrame();
        // The completion arrives on the same frame whose report is the target 10, and never before
        // it.
        EXPECT_EQ(completions, reported.back() == 10.0 ? 1 : 0);
    }
    // An easeIn from 0 to 10 reports only non-decreasing values.
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_EQ(reported.back(), 10.0);
    EXPECT_EQ(completions, 1);

    // Taken away in mid-flight, it never completes.
    offset.setTarget(0.0, Animation::easeIn(0.5));
    nextFrame();
    // The observer is destroyed after one frame of the run back to 0. Finishing the animation and
    // draining must then leave the count at 1.
    observer.reset();
    clock.runUntilIdle();
    test::drainMainQueue();
    EXPECT_EQ(completions, 1);
}

TEST_F(AnimationTracking, WorkAnObserverQueuedIsDroppedWhenTheObserverIsGone)
{
    // Each observer is attached to a value, which is then driven to a frame that leaves a
    // report of the observer's on the main queue. Its owner (a widget, in the program) may be
    // destroyed before the queue runs, taking the observer with it: what the report would
    // reach is gone, so the report must not run. Run once with the observer kept, to show the
    // drive does queue a report, and once with it destroyed.
    struct Case {
        const char* name;
        double start;
        // Attaches the observer; each report it runs counts one in `reports`.
        std::function<std::shared_ptr<void>(Animated<double>&, int& reports)> attach;
        // Drives the value to a frame after which a report waits on the main queue.
        std::function<void(Animated<double>&, ManualFrameClock&)> drive;
    };
    // Each case pairs a way of attaching an observer with a drive that leaves one of its reports
    // queued.
    const Case cases[] = {
        { "a completion observer, after a jump onto its target", 0.0,
            [](Animated<double>& value, int& reports) {
                return std::make_shared<AnimationCompletionObserverModifier<double>>(
                    value, [&reports] { ++reports; });
            },
            [](Animated<double>& value, ManualFrameClock&) { value.jump(0.0); } },
        { "a completion observer, after the last frame of an animation", 0.0,
            [](Animated<double>& value, int& reports) {
                return std::make_shared<AnimationCompletionObserverModifier<double>>(
                    value, [&reports] { ++reports; });
            },
            [](Animated<double>& value, ManualFrameClock& clock) {
                value.setTarget(1.0, Animation::linear(0.5));
                clock.advance(0.6);
            } },
        { "a spring continuation, on a frame past the peak", 3.0,
            [](Animated<double>& value, int& reports) {
                // The peak stands at 4 already, so a frame beyond the target (1) and below
                // the peak schedules both the peak's update and the completion.
                auto peak = std::make_shared<double>(4.0);
                // Both the peak's setter and the completion count one report, so either of them
                // running shows up in `reports`.
                auto modifier = std::make_shared<SpringAnimationContinuationModifier<double>>(value,
                    Binding<double> { [peak] { return *peak; },
                        [peak, &reports](const double& v) {
                            ++reports;
                            *peak = v;
                        } },
                    [&reports] { ++reports; });
                // Erased to shared_ptr<void>, which still destroys the modifier as its own type
                // when the last owner resets.
                return std::shared_ptr<void>(modifier);
            },
            [](Animated<double>& value, ManualFrameClock& clock) {
                // At 0.6 s the linear fall from 3 is at 1.8, with square 3.24. That is beyond the
                // target and below the peak's 4, as in the strict-comparison test above.
                value.setTarget(1.0, Animation::linear(1));
                clock.advance(0.6);
            } },
        { "a value observer, on any frame", 0.0,
            [](Animated<double>& value, int& reports) {
                return std::make_shared<AnimationObserverModifier<double>>(
                    value, [&reports](const double&) { ++reports; }, [&reports] { ++reports; });
            },
            [](Animated<double>& value, ManualFrameClock& clock) {
                // At 0.1 s the linear rise is at 0.1, a mid-run frame that queues a value report.
                value.setTarget(1.0, Animation::linear(1));
                clock.advance(0.1);
            } },
    };
    for (const Case& c : cases) {
        for (const bool destroyed : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (destroyed ? ", observer destroyed" : ", kept"));
            Animated<double> value(c.start);
            int reports = 0;
            std::shared_ptr<void> observer = c.attach(value, reports);
            // Anything queued while attaching runs here and is then zeroed, so only the drive's
            // reports are counted.
            test::drainMainQueue();
            reports = 0;
            c.drive(value, clock);
            // The queue check confirms the drive really left work pending; without it, the
            // destroyed run would pass vacuously.
            ASSERT_GT(test::mainQueue().pending(), 0u) << "the drive queues a report";
            ASSERT_EQ(reports, 0) << "reports wait for the queue";
            if (destroyed)
                observer.reset();
            test::drainMainQueue();
            if (destroyed)
                EXPECT_EQ(reports, 0) << "a report ran for an observer that is gone";
            else
                EXPECT_GT(reports, 0);
            // Finishing the clock and the queue leaves both idle before the next iteration builds
            // a fresh value.
            clock.runUntilIdle();
            test::drainMainQueue();
        }
    }
}

TEST_F(AnimationTracking, AnimatableHeightNeverGoesBelowZeroAndClipsFromTheTop)
{
    auto* content = new QLabel(QStringLiteral("line\nline\nline\nline\nline"));
    content->setMinimumHeight(120);
    // The view holds content at least 120 tall but shows only 40 of it.
    AnimatableHeightModifier view(content, 40);
    view.resize(200, 40);
    view.show();
    EXPECT_EQ(view.shownHeight(), 40);
    EXPECT_EQ(view.height(), 40);
    // The content stays anchored at y 0 with the view's width, so the view shows its top part.
    EXPECT_EQ(content->geometry(), QRect(0, 0, 200, content->geometry().height()));
    EXPECT_GE(content->height(), 120) << "the content keeps its height, clipped by the view";

    // A negative height is clamped, so both the shown height and the widget height are 0.
    view.setHeight(-5);
    EXPECT_EQ(view.shownHeight(), 0);
    EXPECT_EQ(view.height(), 0);

    withAnimation(Animation::spring(0.3, 0.3), [&] { view.setHeight(80); });
    bool neverNegative = true;
    // Every frame's shown height is checked, not only the settled one.
    while (view.animatedHeight().isAnimating()) {
        clock.advance(frame);
        neverNegative = neverNegative && view.shownHeight() >= 0;
    }
    EXPECT_TRUE(neverNegative);
    EXPECT_EQ(view.height(), 80);
}

TEST_F(AnimationTracking, ATransactionThroughADerivedStoreAnimatesTheViewAndOthersJump)
{
    using OpacityStore = Store<double, double>;
    // The root's reducer replaces its state with each dispatched value.
    auto root = OpacityStore::make(1.0, [](double& state, const double& value) { state = value; });
    // The derived store passes state and actions through unchanged.
    auto derived = root->derived<double, double>(
        [](const double& s) { return s; }, [](const double& a) { return a; });
    // The view: its blob's opacity follows the derived store.
    Animated<double> blobOpacity(derived->state());
    // Every derived state is forwarded into the view's value with set. Set animates only when a
    // transaction is active, and otherwise jumps.
    auto token = derived->statePublisher().sink([&](const double& s) { blobOpacity.set(s); });

    // After the drain, the set made from the sink is animating under the transaction's ease. No
    // frame has run yet, so the value is still 1.
    withAnimation(Animation::easeInOut(0.3), [&] { root->dispatch(0.0); });
    test::drainMainQueue();
    EXPECT_TRUE(blobOpacity.isAnimating());
    EXPECT_EQ(blobOpacity.value(), 1.0);
    clock.runFrames(9);
    EXPECT_GT(blobOpacity.value(), 0.0);
    EXPECT_LT(blobOpacity.value(), 1.0);
    clock.runUntilIdle();
    EXPECT_EQ(blobOpacity.value(), 0.0);

    // A dispatch outside withAnimation reaches the view as an immediate write.
    root->dispatch(0.5);
    test::drainMainQueue();
    EXPECT_FALSE(blobOpacity.isAnimating());
    EXPECT_EQ(blobOpacity.value(), 0.5);
}

TEST_F(AnimationTracking, ObserverPreviewCountsUpAndSaysDone)
{
    // The preview runs on the fixture's clock, so the test controls its progress.
    AnimationObserverTest preview(nullptr, &clock);
    preview.resize(400, 200);
    preview.show();
    test::drainMainQueue();
    auto labels = preview.findChildren<QLabel*>();
    // There are two labels: the loading percentage first, the caption second.
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("Loading: 0.000000%"));
    clock.runFrames(60 * 4);
    test::drainMainQueue();
    EXPECT_GT(preview.progress(), 50);
    EXPECT_EQ(labels[1]->text(), QString::fromLatin1(AnimationObserverTest::halfwayCaption));
    // The loop steps frame by frame until the clock stops, draining after each frame so every
    // report lands.
    while (clock.isRunning()) {
        clock.advance(frame);
        test::drainMainQueue();
    }
    EXPECT_TRUE(preview.isDone());
    EXPECT_EQ(labels[0]->text(), QStringLiteral("Loading: 100.000000%"));
    EXPECT_EQ(labels[1]->text(), QStringLiteral("Done!"));

    // The button restarts the run: done is cleared and the clock is running again.
    preview.findChild<QPushButton*>()->click();
    test::drainMainQueue();
    EXPECT_FALSE(preview.isDone());
    EXPECT_TRUE(clock.isRunning());
}

// The gallery shows the observer's preview at moments of its five-second run, each on a clock
// of its own: what each moment shows is what the observer reported by then.
TEST_F(AnimationTracking, TheGalleryShowsTheObserverPreviewAtMomentsOfItsRun)
{
    PreviewRegistry registry;
    registerToolkitPreviews(registry);
    // The provider is found by its registered name.
    const auto found = std::find_if(registry.providers().begin(), registry.providers().end(),
        [](const PreviewProvider& p) { return p.name == "AnimationProgressTest_Previews"; });
    ASSERT_NE(found, registry.providers().end()) << "the preview is in the gallery";
    const struct {
        const char* state;
        QString loading;
        QString caption;
    } cases[] = {
        { "at the start", QStringLiteral("Loading: 0.000000%"), QString() },
        { "2.5 s into the run", QString(), QString() },
        { "4 s into the run: past halfway", QString(),
            QString::fromLatin1(AnimationObserverTest::halfwayCaption) },
        { "done", QStringLiteral("Loading: 100.000000%"), QStringLiteral("Done!") },
    };
    // There is one gallery state for each case, in the same order.
    ASSERT_EQ(found->states.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.state);
        EXPECT_EQ(found->states[i].name, c.state);
        // Each state builds its own widget; it is destroyed at the end of the iteration.
        std::unique_ptr<QWidget> preview(found->states[i].make());
        test::drainMainQueue();
        auto* view = preview->findChild<AnimationObserverTest*>();
        ASSERT_TRUE(view);
        const auto labels = view->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 2);
        // The loading text is checked only where the case gives one, since mid-run percentages are
        // not fixed here.
        if (!c.loading.isEmpty()) {
            EXPECT_EQ(labels[0]->text(), c.loading);
        }
        EXPECT_EQ(labels[1]->text(), c.caption);
        // Each preview runs on a clock of its own, so the fixture's clock is never started.
        EXPECT_FALSE(clock.isRunning()) << "the program's clock is not the preview's";
    }
    // Between the ends the run is part way, later moments further on.
    std::vector<double> progress;
    // A fresh widget is built for each state again, here only to read its progress for ordering.
    for (const PreviewState& state : found->states) {
        std::unique_ptr<QWidget> preview(state.make());
        test::drainMainQueue();
        progress.push_back(preview->findChild<AnimationObserverTest*>()->progress());
    }
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress[1], 0);
    EXPECT_LT(progress[2], 100);
}

} // namespace
} // namespace tidemark

/*
 * Tests of Animated values moved frame by frame by a frame clock. Most tests drive a
 * ManualFrameClock in exact steps and compare every frame with the closed form of a damped spring
 * released at rest or in motion, or with what a timing curve gives at a given time. They cover
 * retargeting mid-motion, blending an old spring into a new one, delays, degenerate parameters,
 * colours, and hooks that destroy or retarget their value in mid-frame. The last tests run a real
 * QtFrameClock in Qt's event loop, and check that BeatSchedule keeps beats on a time line of exact
 * nanosecond intervals however a timer rounds.
 */
#include "platform/ui/Animated.hpp"
#include "platform/ui/BeatSchedule.hpp"
#include "platform/ui/FrameClock.hpp"
#include "platform/ui/ManualFrameClock.hpp"
#include "platform/ui/QtFrameClock.hpp"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace tidemark {
namespace {

// One frame at 60 Hz, in seconds; runFrames(n) is taken throughout as n of these, so 5 frames are
// 0.083 s.
constexpr double frame = 1.0 / 60;

// The textbook motion of a damped spring released at rest, `x0` from its target.
double releasedAtRest(double response, double zeta, double x0, double t)
{
    // The response is the period of the undamped motion: 0.35 s gives omega = 2π / 0.35 ≈ 17.95
    // rad/s.
    const double omega = 2 * std::numbers::pi / response;
    // Underdamped: a decaying oscillation at omegaD, the sine term weighted zeta * omega * x0 /
    // omegaD so that the velocity at t = 0 is zero.
    if (zeta < 1) {
        const double omegaD = omega * std::sqrt(1 - zeta * zeta);
        return std::exp(-zeta * omega * t)
            * (x0 * std::cos(omegaD * t) + zeta * omega * x0 / omegaD * std::sin(omegaD * t));
    }
    // Exact comparison: the critically damped case passes 1.0, which lands here and not in the
    // overdamped branch.
    if (zeta == 1)
        return x0 * std::exp(-omega * t) * (1 + omega * t);
    // Overdamped: two real negative roots, weighted so that x(0) = (r1 - r2) / (r1 - r2) * x0 = x0
    // and x'(0) = r1 r2 - r2 r1 = 0; for zeta 1.6, root ≈ 1.249, r1 ≈ -0.351 omega and r2 ≈ -2.849
    // omega.
    const double root = std::sqrt(zeta * zeta - 1);
    const double r1 = -omega * (zeta - root);
    const double r2 = -omega * (zeta + root);
    return x0 * (r1 * std::exp(r2 * t) - r2 * std::exp(r1 * t)) / (r1 - r2);
}

// The same with a starting velocity, underdamped only.
double releasedMoving(double response, double zeta, double x0, double v0, double t)
{
    const double omega = 2 * std::numbers::pi / response;
    const double decay = zeta * omega;
    const double omegaD = omega * std::sqrt(1 - zeta * zeta);
    // The sine coefficient (v0 + decay * x0) / omegaD makes x'(0) = -decay * x0 + v0 + decay * x0
    // = v0; the callers only pass damping below 1, where omegaD is real.
    return std::exp(-decay * t)
        * (x0 * std::cos(omegaD * t) + (v0 + decay * x0) / omegaD * std::sin(omegaD * t));
}

// Installs its ManualFrameClock as the frame clock for each test and removes it after, so an
// Animated built without a clock argument moves only when the test advances clock; the
// QtFrameClock tests pass their own clock instead.
class Animators : public testing::Test {
protected:
    void SetUp() override { setFrameClock(&clock); }
    void TearDown() override { setFrameClock(nullptr); }

    ManualFrameClock clock;
};

TEST_F(Animators, SpringFollowsTheClosedFormAndSettlesExactlyOnItsTarget)
{
    struct Case {
        const char* name;
        double dampingFraction;
        bool overshoots;
    };
    const Case cases[] = {
        { "underdamped", 0.46, true },
        { "critically damped", 1.0, false },
        { "overdamped", 1.6, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animated<double> value(0.0);
        std::vector<double> written;
        int arrivals = 0;
        auto frames = value.onFrame([&](const double& v) { written.push_back(v); });
        auto reached = value.onTargetReached([&] { ++arrivals; });
        const double start = clock.now();
        // Setting the target is what starts the clock, as the next line checks.
        value.setTarget(1.0, Animation::spring(0.35, c.dampingFraction));
        ASSERT_TRUE(clock.isRunning());

        double peak = 0;
        int frameCount = 0;
        // The cap of 10000 frames ends the loop if a spring never comes to rest, and the checks
        // below then fail.
        while (value.isAnimating() && frameCount < 10000) {
            clock.advance(frame);
            ++frameCount;
            // The frame that brings the value to rest writes the target exactly, not the closed
            // form, so it is left out of the comparison.
            if (!value.isAnimating())
                break;
            // The value starts 1 below its target, hence an offset of -1, with time counted from
            // the setTarget call.
            const double expected
                = 1.0 + releasedAtRest(0.35, c.dampingFraction, -1.0, clock.now() - start);
            ASSERT_NEAR(value.value(), expected, 1e-9) << "frame " << frameCount;
            peak = std::max(peak, value.value());
        }
        EXPECT_FALSE(value.isAnimating());
        EXPECT_EQ(value.value(), 1.0) << "the last frame writes the target exactly";
        EXPECT_EQ(value.velocity(), 0.0);
        EXPECT_EQ(written.back(), 1.0);
        EXPECT_EQ(arrivals, 1);
        EXPECT_FALSE(clock.isRunning()) << "the clock stops once nothing moves";
        // Only the underdamped spring may go past 1.0; critically and overdamped ones must
        // approach from below.
        EXPECT_EQ(peak > 1.0, c.overshoots) << "peak " << peak;
    }
}

TEST_F(Animators, UnderdampedPeakMatchesTheOvershootOfTheClosedForm)
{
    // Fine frames, so the highest frame lies within a hair of the true peak.
    Animated<double> value(0.0);
    // Frames of 0.5 ms, so the highest sample lies within a fraction of a millisecond of the true
    // peak time.
    value.setTarget(1.0, Animation::spring(0.35, 0.46));
    double peak = 0;
    double peakTime = 0;
    while (value.isAnimating()) {
        clock.advance(0.0005);
        if (value.value() > peak) {
            peak = value.value();
            peakTime = clock.now();
        }
    }
    const double zeta = 0.46;
    const double omegaD = 2 * std::numbers::pi / 0.35 * std::sqrt(1 - zeta * zeta);
    // For zeta 0.46: √(1 - 0.2116) ≈ 0.888 and π * 0.46 / 0.888 ≈ 1.628, so the peak is ≈ 1 +
    // e^-1.628 ≈ 1.196, reached at π / omegaD ≈ π / 15.94 ≈ 0.197 s.
    EXPECT_NEAR(peak, 1 + std::exp(-std::numbers::pi * zeta / std::sqrt(1 - zeta * zeta)), 1e-5);
    EXPECT_NEAR(peakTime, std::numbers::pi / omegaD, 0.001);
}

TEST_F(Animators, RetargetKeepsValueAndVelocityAndFollowsTheNewSpringFromThere)
{
    Animated<double> value(0.0);
    value.setTarget(100.0, Animation::spring(0.5, 0.5));
    // Nine frames (0.15 s) into the spring toward 100 it is still on its way up.
    clock.runFrames(9);
    const double x = value.value();
    const double v = value.velocity();
    ASSERT_GT(v, 0);

    // A new target at the very moment of the last frame: nothing may jump.
    value.setTarget(40.0, Animation::spring(0.3, 0.7));
    // The value must match exactly and the velocity within 1e-9 at the moment of the change.
    EXPECT_EQ(value.value(), x);
    EXPECT_NEAR(value.velocity(), v, 1e-9);
    EXPECT_EQ(value.target(), 40.0);

    // Each frame n is the new spring's closed form from the retarget, starting x - 40 from 40 with
    // velocity v, so the old velocity carries on into the new motion.
    for (int n = 1; n <= 20; ++n) {
        clock.advance(frame);
        ASSERT_NEAR(value.value(), 40.0 + releasedMoving(0.3, 0.7, x - 40.0, v, n * frame), 1e-9)
            << "frame " << n;
    }
    clock.runUntilIdle();
    EXPECT_EQ(value.value(), 40.0);
}

TEST_F(Animators, RetargetBetweenFramesStartsFromTheStateOfThatMoment)
{
    Animated<double> value(0.0);
    value.setTarget(1.0, Animation::spring(0.4, 0.6));
    clock.runFrames(5);
    // Half a frame later, with no frame between, a new target arrives.
    clock.passTime(frame / 2);
    // Five frames and the half frame of passTime: 5.5 frames since the first target was set, with
    // no frame in between.
    const double t = 5.5 * frame;
    const double h = 1e-6;
    const double x = 1.0 + releasedAtRest(0.4, 0.6, -1.0, t);
    // The velocity at t by a central difference with h = 1e-6 s, hence the looser 1e-6 tolerance
    // below.
    const double v
        = (releasedAtRest(0.4, 0.6, -1.0, t + h) - releasedAtRest(0.4, 0.6, -1.0, t - h)) / (2 * h);
    value.setTarget(0.2, Animation::spring(0.25, 0.5));
    // Half a frame after the retarget, the value must follow the new spring from the state at 5.5
    // frames, not from the last frame at 5.
    clock.advance(frame / 2);
    EXPECT_NEAR(value.value(), 0.2 + releasedMoving(0.25, 0.5, x - 0.2, v, frame / 2), 1e-6);

    // A timed curve taking over starts from where the value stands, not from a target.
    const double before = value.value();
    // One frame into the eased curve the value has started down from before, but by less than 0.1,
    // as an eased start moves slowly.
    value.setTarget(-1.0, Animation::easeInOut(0.3));
    clock.advance(frame);
    EXPECT_LT(value.value(), before);
    EXPECT_GT(value.value(), before - 0.1);
    clock.runUntilIdle();
    EXPECT_EQ(value.value(), -1.0);
}

TEST_F(Animators, BlendDurationEasesTheOldResponseIntoTheNew)
{
    // Three copies of one motion, retargeted alike: with the new spring outright, with the
    // old response kept, and blended over 0.25 s.
    Animated<double> sudden(0.0);
    Animated<double> old(0.0);
    Animated<double> blended(0.0);
    for (Animated<double>* v : { &sudden, &old, &blended })
        v->setTarget(1.0, Animation::spring(0.6, 0.8));
    // Six frames (0.1 s) with the same spring, so all three are in the same state when retargeted.
    clock.runFrames(6);
    sudden.setTarget(0.0, Animation::spring(0.15, 0.8));
    old.setTarget(0.0, Animation::spring(0.6, 0.8));
    // The third argument is a blend time of 0.25 s.
    blended.setTarget(0.0, Animation::spring(0.15, 0.8, 0.25));

    // Three frames (0.05 s) into the blend: the blended value must lie between the other two and
    // closer to the old spring.
    clock.runFrames(3);
    // Early in the blend it is still mostly the old, slow spring.
    EXPECT_LT(std::abs(blended.value() - old.value()), std::abs(blended.value() - sudden.value()));
    const auto between
        = [](double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); };
    EXPECT_TRUE(between(blended.value(), old.value(), sudden.value()));

    // After the blend, each frame is the new spring's closed form from the frame before.
    clock.runFrames(15);
    // 18 frames (0.3 s) after the retarget the 0.25 s blend is over while the value still moves.
    ASSERT_TRUE(blended.isAnimating());
    const double x = blended.value();
    const double v = blended.velocity();
    clock.advance(frame);
    // The target is 0, so the displacement from it is x itself.
    EXPECT_NEAR(blended.value(), releasedMoving(0.15, 0.8, x, v, frame), 1e-9);
    clock.runUntilIdle();
    EXPECT_EQ(blended.value(), 0.0);
}

TEST_F(Animators, DelayedAnimationWaitsWhileTheOldMotionRunsOn)
{
    Animated<double> idle(0.0);
    int idleWrites = 0;
    auto token = idle.onFrame([&](const double&) { ++idleWrites; });
    idle.setTarget(10.0, Animation::linear(0.5).delayed(0.1));
    EXPECT_EQ(idle.target(), 10.0);
    EXPECT_TRUE(clock.isRunning()) << "a delay keeps the clock going";
    // Five frames are 0.083 s, short of the 0.1 s delay.
    clock.runFrames(5); // 0.083 s
    EXPECT_EQ(idle.value(), 0.0);
    EXPECT_EQ(idleWrites, 0) << "nothing is written while it waits";
    clock.runFrames(3); // 0.133 s: 0.033 s into the move
    // Eight frames are 0.133 s, 0.033 s into a 0.5 s move to 10: 10 * 0.033 / 0.5 ≈ 0.667.
    EXPECT_NEAR(idle.value(), 10.0 * (8 * frame - 0.1) / 0.5, 1e-9);
    clock.runUntilIdle();
    EXPECT_EQ(idle.value(), 10.0);

    // A delayed change to a value in motion: the motion goes on until the delay is over.
    Animated<double> moving(0.0);
    // A linear second to 100, so the value is 100 times the time elapsed.
    moving.setTarget(100.0, Animation::linear(1));
    clock.runFrames(6);
    // Six frames (0.1 s) in, at 10, a new target waits out a 0.2 s delay.
    moving.setTarget(0.0, Animation::linear(1).delayed(0.2));
    clock.runFrames(6);
    // Twelve frames in total (0.2 s), the value is still on the old line: 20.
    EXPECT_NEAR(moving.value(), 100.0 * 12 * frame, 1e-9) << "still on the old course";
    clock.runFrames(12); // 0.4 s: 0.1 s into the new move, which began at 0.3 s of the old
    // The old motion ran for 0.1 s + 0.2 s of delay and stood at 30 when the new move began; a
    // linear second from 30 to 0, 0.1 s in, gives 30 - 3 = 27.
    const double from = 100.0 * (0.1 + 0.2);
    EXPECT_NEAR(moving.value(), from - from * 0.1, 1e-9);
    clock.runUntilIdle();
    EXPECT_EQ(moving.value(), 0.0);
}

TEST_F(Animators, TimingCurvesRunTheirBezierOverTheirDuration)
{
    struct Case {
        const char* name;
        Animation animation;
        double lowAtHalf;
        double highAtHalf;
    };
    const Case cases[] = {
        { "linear", Animation::linear(1), 0.5 - 1e-9, 0.5 + 1e-9 },
        { "ease in: slow start", Animation::easeIn(1), 0.2, 0.45 },
        { "ease out: fast start", Animation::easeOut(1), 0.55, 0.8 },
        { "ease in and out: symmetric", Animation::easeInOut(1), 0.5 - 1e-6, 0.5 + 1e-6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animated<double> value(0.0);
        value.setTarget(1.0, c.animation);
        // 30 frames are half of the one-second duration.
        clock.runFrames(30);
        EXPECT_GE(value.value(), c.lowAtHalf);
        EXPECT_LE(value.value(), c.highAtHalf);
        // 59 frames (0.983 s) are still short of the end.
        clock.runFrames(29);
        EXPECT_LT(value.value(), 1.0);
        EXPECT_TRUE(value.isAnimating());
        // 61 frames (1.017 s) are past the end, where the value lands exactly.
        clock.runFrames(2);
        EXPECT_EQ(value.value(), 1.0) << "lands exactly once its duration is over";
        EXPECT_FALSE(clock.isRunning());
    }
}

TEST_F(Animators, SetJumpsOutsideATransactionAndAnimatesInsideOne)
{
    Animated<Point> point({ 0, 0 });
    std::vector<Point> written;
    int arrivals = 0;
    auto frames = point.onFrame([&](const Point& p) { written.push_back(p); });
    auto reached = point.onTargetReached([&] { ++arrivals; });

    // A set with no animation around it is a jump: one write, one arrival, and the clock never
    // starts.
    point.set({ 3, 4 });
    EXPECT_EQ(point.value(), (Point { 3, 4 }));
    EXPECT_EQ(written, (std::vector<Point> { { 3, 4 } })) << "a jump is one write";
    EXPECT_EQ(arrivals, 1);
    EXPECT_FALSE(clock.isRunning());

    point.set({ 3, 4 });
    EXPECT_EQ(written.size(), 1u) << "the same target again writes nothing";

    // Inside withAnimation the same call animates instead: the value stays where it was until a
    // frame runs.
    withAnimation(Animation::spring(), [&] { point.set({ 30, 40 }); });
    EXPECT_EQ(point.value(), (Point { 3, 4 }));
    EXPECT_TRUE(clock.isRunning());
    // After three frames the point lies between start and target, and with one spring for both
    // components its displacement keeps the ratio (40 - 4) / (30 - 3) = 36 / 27.
    clock.runFrames(3);
    EXPECT_GT(point.value().x, 3);
    EXPECT_LT(point.value().x, 30);
    // Both components ride the same spring: the point moves along the straight line.
    EXPECT_NEAR((point.value().y - 4) / (point.value().x - 3), 36.0 / 27.0, 1e-9);

    point.set({ 30, 40 });
    EXPECT_TRUE(point.isAnimating()) << "setting the target it heads for again cuts nothing short";

    // A different target set outside a transaction jumps at once, ends the flight and lets the
    // clock stop.
    point.set({ 0, 0 });
    EXPECT_EQ(point.value(), (Point { 0, 0 })) << "a jump in mid-flight wins";
    EXPECT_FALSE(point.isAnimating());
    EXPECT_FALSE(clock.isRunning());
}

TEST_F(Animators, DegenerateAnimationsLandAtOnceAndNeverWriteNaN)
{
    struct Case {
        const char* name;
        Animation animation;
        bool atOnce;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A response or duration of zero, negative or infinite lands at once; damping that is not a
    // number, negative or infinite, and a delay that is not a number, still animate.
    const Case cases[] = {
        { "spring of no response", Animation::spring(0, 0.5), true },
        { "spring of negative response", Animation::spring(-1, 0.5), true },
        { "spring of infinite response", Animation::spring(inf, 0.5), true },
        { "timed curve of no duration", Animation::linear(0), true },
        { "timed curve of negative duration", Animation::linear(-2), true },
        { "timed curve of infinite duration", Animation::linear(inf), true },
        { "spring with damping not a number", Animation::spring(0.3, nan), false },
        { "spring with negative damping", Animation::spring(0.3, -4), false },
        { "spring with infinite damping", Animation::spring(0.3, inf), false },
        { "delay not a number", Animation::linear(0.2).delayed(nan), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animated<Rect> rect(Rect { 0, 0, 10, 10 });
        bool finite = true;
        auto check = rect.onFrame([&](const Rect& r) {
            finite = finite && std::isfinite(r.x()) && std::isfinite(r.width());
        });
        rect.setTarget({ 50, 60, 70, 80 }, c.animation);
        EXPECT_EQ(!rect.isAnimating(), c.atOnce);
        // 600 frames, 10 s of motion, and every written rectangle must be finite.
        clock.runFrames(600);
        EXPECT_TRUE(finite);
        // Every case but negative damping must then settle exactly on its target once the clock
        // runs on until nothing moves.
        if (c.name != std::string("spring with negative damping")) {
            clock.runUntilIdle(frame, 200000);
            EXPECT_EQ(rect.value(), (Rect { 50, 60, 70, 80 }));
        }
        // Ends any motion still going before the value is destroyed at the end of the iteration,
        // so no case leaves the clock running for the next.
        rect.jump({});
    }
    EXPECT_FALSE(clock.isRunning());
}

TEST_F(Animators, ColourEndsExactlyOnItsTargetAndStaysValidWhileASpringOvershoots)
{
    Animated<QColor> colour { QColor(Qt::black) };
    bool valid = true;
    auto check = colour.onFrame([&](const QColor& c) { valid = valid && c.isValid(); });
    // A damping of 0.2 overshoots strongly, so the colour's channels are driven past their target;
    // the hook catches any frame that writes an invalid colour.
    colour.setTarget(QColor(255, 128, 0, 200), Animation::spring(0.3, 0.2));
    clock.runUntilIdle();
    EXPECT_TRUE(valid);
    EXPECT_EQ(colour.value(), QColor(255, 128, 0, 200));
}

TEST_F(Animators, HooksMayDestroyOrRetargetTheirValueInMidFrame)
{
    auto doomed = std::make_unique<Animated<double>>(0.0);
    Animated<double> neighbour(0.0);
    int calls = 0;
    // This hook comes first, so in the first frame it destroys the value before the hook added
    // after it would run.
    auto destroy = doomed->onFrame([&](const double&) { doomed.reset(); });
    auto later = doomed->onFrame([&](const double&) { ++calls; });
    doomed->setTarget(1.0, Animation::linear(1));
    neighbour.setTarget(1.0, Animation::linear(1));
    clock.advance(frame);
    EXPECT_FALSE(doomed);
    EXPECT_EQ(calls, 0) << "no hook runs once its value is gone";
    EXPECT_GT(neighbour.value(), 0) << "the rest of the frame goes on";
    clock.runUntilIdle();
    EXPECT_EQ(neighbour.value(), 1.0);

    // A value sent back where it came from each time it arrives.
    Animated<double> bouncing(0.0);
    int arrivals = 0;
    // Trace: it reaches 1.0 (arrival 1, sent to 0), then 0.0 (arrival 2, sent back to 1), then 1.0
    // (arrival 3, left there), so it ends at 1.0 with the clock stopped.
    auto back = bouncing.onTargetReached([&] {
        if (++arrivals < 3)
            bouncing.setTarget(bouncing.target() == 1.0 ? 0.0 : 1.0, Animation::linear(0.1));
    });
    bouncing.setTarget(1.0, Animation::linear(0.1));
    clock.runUntilIdle();
    EXPECT_EQ(arrivals, 3);
    EXPECT_EQ(bouncing.value(), 1.0);
    EXPECT_FALSE(clock.isRunning());
}

TEST_F(Animators, ClockLetsGoOfAValueDestroyedInMidFlight)
{
    {
        Animated<Size> size(Size { 1, 1 });
        size.setTarget({ 10, 10 }, Animation::spring());
        // While it moves the value is one client of the clock; its destruction at the end of the
        // block must remove it, so the clock stops and the later advance touches nothing.
        EXPECT_EQ(clock.movingClients(), 1u);
    }
    EXPECT_FALSE(clock.isRunning());
    clock.advance(frame);
}

TEST_F(Animators, InputRunsTheFrameThatIsDueAndNoneBeforeIt)
{
    // Without a moving value an input frame does nothing and starts nothing.
    clock.frameForInput(); // nothing moves: nothing happens
    EXPECT_FALSE(clock.isRunning());

    Animated<double> value(0.0);
    value.setTarget(1.0, Animation::linear(1.0));
    clock.passTime(frame);
    // A whole frame has passed, so the frame is due: a linear second gives value = elapsed time, ≈
    // 0.0167.
    clock.frameForInput();
    const double first = value.value();
    EXPECT_GT(first, 0) << "a frame was due: the input brings it";

    // Events faster than the beat: only those a frame apart move the value.
    clock.passTime(frame * 0.25);
    // A quarter of a frame after the last one, no frame is due.
    clock.frameForInput();
    EXPECT_EQ(value.value(), first) << "a quarter of a frame later nothing is due";
    clock.passTime(frame * 0.55);
    clock.frameForInput();
    // 0.8 of a frame after the last, the frame is due, and it writes the value for the real time
    // since setTarget, 1.8 frames, not for the beat.
    EXPECT_NEAR(value.value(), frame * 1.8, 1e-9) << "nearly a frame later it is";

    clock.runUntilIdle();
    clock.frameForInput();
    EXPECT_EQ(value.value(), 1.0);
}

TEST_F(Animators, AfterFrameTasksRunOnceEveryValueOfTheFrameHasMoved)
{
    int ranAtOnce = 0;
    // No frame is running, so afterFrame runs the task within the call.
    clock.afterFrame([&] { ++ranAtOnce; });
    EXPECT_EQ(ranAtOnce, 1) << "outside a frame the task runs at once";

    Animated<double> first(0.0);
    Animated<double> second(0.0);
    std::vector<std::pair<double, double>> seen;
    bool pending = false;
    int followUps = 0;
    // Each value asks for the task in its own hook; one run sees both moved.
    const auto ask = [&](const double&) {
        // pending lets only the first hook of the frame ask for the task; the task clears it, so
        // the next frame can ask again.
        if (pending)
            return;
        pending = true;
        clock.afterFrame([&] {
            pending = false;
            seen.emplace_back(first.value(), second.value());
            // A task asked for from inside an after-frame task.
            clock.afterFrame([&] { ++followUps; });
        });
    };
    auto a = first.onFrame(ask);
    auto b = second.onFrame(ask);
    first.setTarget(1.0, Animation::linear(1));
    second.setTarget(1.0, Animation::linear(1));
    clock.advance(frame);
    ASSERT_EQ(seen.size(), 1u) << "one run for the frame, not one per value";
    EXPECT_NEAR(seen[0].first, frame, 1e-9);
    EXPECT_NEAR(seen[0].second, frame, 1e-9);
    EXPECT_EQ(followUps, 1) << "a task asked for by a task runs in the same frame";
    clock.advance(frame);
    EXPECT_EQ(seen.size(), 2u);
}

TEST(QtFrameClock, InputHoldsTheBeatBackAndTheBeatResumesWhenInputStops)
{
    QtFrameClock clock;
    Animated<double> value(0.0, &clock);
    bool arrived = false;
    auto reached = value.onTargetReached([&] { arrived = true; });
    value.setTarget(1.0, Animation::linear(0.1));
    // The frame interval rounded up to whole milliseconds.
    const int interval
        = int(std::chrono::ceil<std::chrono::milliseconds>(QtFrameClock::frameInterval()).count());
    // After an event the beat stays away for at least three quarters of an interval (a whole
    // one and a half after a frame the event ran), so the next event of a pointer or a wheel
    // comes first.
    QDeadlineTimer due(interval);
    // The event loop runs for one interval, long enough for the clock's own beats to move the
    // value.
    while (!due.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, interval);
    // Stands for an input event: it runs the due frame, and the next beat must then be more than
    // half an interval away.
    clock.frameForInput();
    EXPECT_GT(value.value(), 0);
    EXPECT_GT(clock.msUntilNextBeat(), interval / 2);
    // Once input stops the beat carries the value home.
    QDeadlineTimer limit(10000);
    // Waits up to 10 s for the beat alone to carry the value to its target.
    while (!arrived && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(arrived);
    EXPECT_FALSE(clock.isTimerActive());
}

TEST(QtFrameClock, TicksWhileAValueMovesAndStopsItsTimerOnceItRests)
{
    QtFrameClock clock;
    Animated<double> value(0.0, &clock);
    bool arrived = false;
    auto reached = value.onTargetReached([&] { arrived = true; });
    EXPECT_FALSE(clock.isTimerActive());
    // Setting a target starts the timer; arriving must stop it.
    value.setTarget(1.0, Animation::linear(0.05));
    EXPECT_TRUE(clock.isTimerActive());
    QDeadlineTimer limit(10000);
    while (!arrived && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(value.value(), 1.0);
    EXPECT_FALSE(clock.isTimerActive()) << "no timer runs while nothing moves";
    EXPECT_GE(QtFrameClock::frameInterval(), std::chrono::milliseconds(1));
}

TEST(QtFrameClock, AFrameLastsOneRefreshToTheNanosecond)
{
    using std::chrono::nanoseconds;
    // 1e9 / 60 ≈ 16666666.67 ns rounds to 16666667, 1e9 / 59.94 ≈ 16683350.02 to 16683350, and 1e9
    // / 144 ≈ 6944444.44 to 6944444; a rate of 0 or not a number falls back to 60 Hz.
    const std::pair<double, nanoseconds> cases[] = {
        { 60, nanoseconds(16'666'667) },
        { 59.94, nanoseconds(16'683'350) },
        { 144, nanoseconds(6'944'444) },
        { 0, nanoseconds(16'666'667) }, // not known: 60 Hz
        { std::numeric_limits<double>::quiet_NaN(), nanoseconds(16'666'667) },
    };
    for (const auto& [rate, interval] : cases)
        EXPECT_EQ(QtFrameClock::intervalAt(rate), interval) << rate << " Hz";
}

// A timer of whole milliseconds waits for each beat; the beats stay on their time line: a
// second at 60 Hz is 60 beats, not 60 beats of 17 ms (1.02 s), and one that came late keeps
// the others where they were due.
TEST(BeatSchedule, BeatsKeepToTheirTimeLineHoweverTheTimerRounds)
{
    using namespace std::chrono;
    const nanoseconds interval = QtFrameClock::intervalAt(60);
    BeatSchedule beats;
    nanoseconds now(5'000'000);
    // The first beat is due one interval after now.
    beats.start(now, interval, interval);
    // The timer fires when it was asked to, in whole milliseconds.
    const auto fire = [&] {
        // wait gives the timer's wait, in whole milliseconds, until the next beat.
        now += beats.wait(now);
        beats.beat(now);
    };
    for (int i = 0; i < 60; ++i)
        fire();
    // Sixty beats take a second within 1 ms, not the 1.02 s of sixty 17 ms waits.
    EXPECT_NEAR(double((now - nanoseconds(5'000'000)).count()), 1e9, 1e6);
    // After 60 beats the next one due is the 61st interval from the start.
    EXPECT_EQ(beats.due(), nanoseconds(5'000'000) + 61 * interval);

    // A beat 40 ms late: the frames it missed are skipped, the next is on the time line.
    const nanoseconds due = beats.due();
    now = due + milliseconds(40);
    beats.beat(now);
    // 40 ms is 2.4 intervals: the beats 1 and 2 intervals after due are skipped, and the next one
    // is due + 3 intervals, 50 ms after due and past now.
    EXPECT_EQ(beats.due(), due + 3 * interval);
    EXPECT_GT(beats.due(), now);

    // After a beat put off by input, the regular ones follow one interval apart.
    beats.start(now, interval, milliseconds(25));
    // A first beat put off 25 ms by input gets exactly that wait, not one rounded to the time
    // line.
    EXPECT_EQ(beats.wait(now), milliseconds(25));
    now += milliseconds(25);
    beats.beat(now);
    // After that beat the time line starts again from it, one interval later.
    EXPECT_EQ(beats.due() - now, interval);
}

} // namespace
} // namespace tidemark

/*
 * Checks the drag gesture's stored state and the pure rules around it. These are the reducer that
 * applies actions to DragGestureState with an injected clock, and the filters that decide whether
 * a phase or value is worth dispatching. The blob translation and the entry made from an ended
 * pull follow. Values come from dragTo, which fixes the start at (100, 10) so location and
 * translation stay consistent. The reducer tests share a fixture whose ManualClock only moves when
 * advanced, so start stamps can be compared exactly. The last test checks that random mock samples
 * stay in range and convert to the stored value type and back unchanged.
 */
#include "entry/DragGesture.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace tidemark;

namespace {

// Only translation, location and start are set; time and the predictions keep their defaults, so
// equality checks compare those as well.
AnyDragGestureValue dragTo(double width, double height)
{
    AnyDragGestureValue value;
    value.translation = { width, height };
    value.location = { 100 + width, 10 + height };
    value.startLocation = { 100, 10 };
    return value;
}

// A state that differs from the default only in its value.
DragGestureState holding(std::optional<AnyDragGestureValue> value)
{
    DragGestureState state;
    state.value = value;
    return state;
}

class DragGestureReducer : public ::testing::Test {
protected:
    // Applies one action to the fixture's state in place, reading the time from the fixture's
    // clock.
    void send(DragGestureAction action) { dragGestureReducer(state, action, clock); }

    // Starts 1,000,000 s after the 1970 epoch and moves only through advance.
    ManualClock clock { dateFromTimeIntervalSince1970(1'000'000) };
    DragGestureState state;
};

} // namespace

TEST(DragGestureState, StartsWithTheDefaultDistanceAndScale)
{
    const DragGestureState initial = DragGestureState::initial();
    EXPECT_EQ(initial.minimumDistance, 22.0);
    EXPECT_EQ(initial.pointPerInterval, 4.0);
    // Every optional field starts empty.
    EXPECT_FALSE(initial.startDate || initial.localFrame || initial.phase
        || initial.didEndTranslation || initial.value);
}

TEST(DragGestureState, ExceedsTheMinimumDistanceOnlyStrictly)
{
    // The cases compare the squared length of the translation with 22 squared, 484, strictly: (0,
    // 22) gives exactly 484 and fails, (16, 16) gives 512 and passes.
    const struct {
        std::optional<AnyDragGestureValue> value;
        bool exceeds;
    } cases[] = {
        { std::nullopt, false },
        { dragTo(0, 0), false },
        { dragTo(0, 22), false }, // exactly the minimum
        { dragTo(0, -22), false },
        { dragTo(22, 0), false },
        { dragTo(0, 22.01), true },
        { dragTo(16, 16), true }, // 512 > 484
        { dragTo(15, 16), false }, // 225 + 256 = 481 < 484
        { dragTo(-30, 40), true },
    };
    for (const auto& c : cases) {
        // The message shows -1, -1 for the empty value.
        EXPECT_EQ(holding(c.value).exceedsMinimumDistance(), c.exceeds)
            << (c.value ? c.value->translation.width : -1) << ", "
            << (c.value ? c.value->translation.height : -1);
    }
}

TEST_F(DragGestureReducer, StampsTheStartFromTheClockOnEveryBegin)
{
    // begin stamps the start from the clock and records the phase.
    send(DragGestureAction::Phase { DragGesturePhase::begin });
    EXPECT_EQ(state.startDate, clock.now());
    EXPECT_EQ(state.phase, DragGesturePhase::begin);

    clock.advance(5);
    send(DragGestureAction::Phase { DragGesturePhase::begin });
    EXPECT_EQ(state.startDate, clock.now()) << "a repeated begin stamps again";
}

TEST_F(DragGestureReducer, RunsOneDragAndKeepsItsTraces)
{
    send(DragGestureAction::Value { dragTo(1, 1) }); // left over from an earlier drag
    send(DragGestureAction::DidEndTranslation { Size { 0, 1 } });
    // begin restamps the start, but as the next two checks show, it leaves the value and the
    // resting translation as they were.
    send(DragGestureAction::Phase { DragGesturePhase::begin });
    EXPECT_EQ(state.value, dragTo(1, 1)) << "begin clears neither the value";
    EXPECT_EQ(state.didEndTranslation, (Size { 0, 1 })) << "nor the resting translation";

    // The first change drops the resting translation, so the blob follows the live pull again.
    send(DragGestureAction::Phase { DragGesturePhase::changed });
    EXPECT_EQ(state.didEndTranslation, std::nullopt);
    send(DragGestureAction::Value { dragTo(3, 40) });
    // ended copies the held value's translation, here (3, 40), into didEndTranslation.
    send(DragGestureAction::Phase { DragGesturePhase::ended });

    // The whole state is compared, so the start stamped by begin at the unmoved clock must survive
    // changed and ended.
    DragGestureState expected;
    expected.startDate = clock.now();
    expected.phase = DragGesturePhase::ended;
    expected.value = dragTo(3, 40);
    expected.didEndTranslation = Size { 3, 40 };
    EXPECT_EQ(state, expected);
}

TEST_F(DragGestureReducer, EndingWithoutAValueLeavesNoRestingTranslation)
{
    send(DragGestureAction::DidEndTranslation { Size { 5, 5 } });
    // With no value held, ended clears the earlier resting translation rather than keeping it.
    send(DragGestureAction::Phase { DragGesturePhase::ended });
    EXPECT_EQ(state.didEndTranslation, std::nullopt);
}

TEST_F(DragGestureReducer, StoresFramesAndTranslationsAsGiven)
{
    // Frames and translations are stored as sent; sending none clears the frame.
    send(DragGestureAction::LocalFrame { Rect { 1, 2, 3, 4 } });
    send(DragGestureAction::DidEndTranslation { Size { 0.6, 0.8 } });
    EXPECT_EQ(state.localFrame, (Rect { 1, 2, 3, 4 }));
    EXPECT_EQ(state.didEndTranslation, (Size { 0.6, 0.8 }));
    send(DragGestureAction::LocalFrame { std::nullopt });
    EXPECT_EQ(state.localFrame, std::nullopt);
}

TEST_F(DragGestureReducer, KeepsTheScaleWithinTheSensitivityBounds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The cases run in order on one state. Sent scales are clamped into [1, 20]: 0, -3 and 0.25
    // store 1, while 21, 1e9 and infinity store 20. NaN does not keep the previous 20 but stores
    // the default 4.
    const struct {
        double sent;
        double stored;
    } cases[] = {
        { 4, 4 },
        { 1, 1 },
        { 20, 20 },
        { 7.5, 7.5 },
        { 0, 1 },
        { -3, 1 },
        { 0.25, 1 },
        { 21, 20 },
        { 1e9, 20 },
        { std::numeric_limits<double>::infinity(), 20 },
        { nan, 4 },
    };
    for (const auto& c : cases) {
        send(DragGestureAction::PointPerInterval { c.sent });
        EXPECT_EQ(state.pointPerInterval, c.stored) << "sent " << c.sent;
    }
}

TEST(DragGestureEquality, ComparesEveryFieldAndTellsNoneFromZero)
{
    // Changing only the predicted end translation makes the values unequal, so equality reads that
    // field too.
    AnyDragGestureValue a = dragTo(3, 4);
    AnyDragGestureValue b = a;
    b.predictedEndTranslation.height = 1;
    EXPECT_NE(a, b);

    DragGestureState none;
    DragGestureState zero;
    // An empty frame and a zero rectangle differ, so optionals compare by presence as well as
    // content.
    zero.localFrame = Rect {};
    EXPECT_EQ(none, DragGestureState {});
    EXPECT_NE(none, zero);

    EXPECT_EQ(DragGestureAction(DragGestureAction::LocalFrame { std::nullopt }),
        DragGestureAction(DragGestureAction::LocalFrame { std::nullopt }));
    // Actions of different kinds are unequal even when both carry none.
    EXPECT_NE(DragGestureAction(DragGestureAction::LocalFrame { std::nullopt }),
        DragGestureAction(DragGestureAction::DidEndTranslation { std::nullopt }));
    EXPECT_NE(DragGestureAction(DragGestureAction::Value { a }),
        DragGestureAction(DragGestureAction::Value { b }));
}

TEST(DragGestureFilter, SendsAPhaseOnlyWhenItChanges)
{
    DragGestureState state;
    // With no phase held, any phase is new and goes out.
    EXPECT_TRUE(shouldDispatchPhase(state, DragGesturePhase::begin));
    EXPECT_TRUE(shouldDispatchPhase(state, DragGesturePhase::ended));
    state.phase = DragGesturePhase::changed;
    // Only a repeat of the held phase is held back.
    EXPECT_FALSE(shouldDispatchPhase(state, DragGesturePhase::changed));
    EXPECT_TRUE(shouldDispatchPhase(state, DragGesturePhase::ended));
    EXPECT_TRUE(shouldDispatchPhase(state, DragGesturePhase::begin));
}

TEST(DragGestureFilter, SendsAValueOnlyWhenTheSquaredPullMovedByMoreThanTheSquaredScale)
{
    // Held pull (0, 10): squared length 100. At scale 4 a new value passes when its squared
    // length differs by more than 16.
    const struct {
        std::optional<AnyDragGestureValue> held;
        double scale;
        AnyDragGestureValue next;
        bool sent;
    } cases[] = {
        { std::nullopt, 4, dragTo(0, 0), true }, // the first value always goes
        { dragTo(0, 10), 4, dragTo(0, 10), false },
        { dragTo(0, 10), 4, dragTo(4, 10), false }, // 116: exactly 16 more
        { dragTo(0, 10), 4, dragTo(0, 10.8), true }, // 116.64: just over
        { dragTo(0, 10), 4, dragTo(0, 11), true }, // 121
        { dragTo(0, 10), 4, dragTo(0, -11), true }, // direction does not matter
        { dragTo(0, 10), 4, dragTo(0, 9), true }, // 81: a shrinking pull also updates
        { dragTo(0, 10), 4, dragTo(0, 9.3), false }, // 86.49: 13.51 less
        { dragTo(0, 10), 1, dragTo(0, 10.1), true }, // 102.01 at scale 1
        { dragTo(0, 10), 20, dragTo(0, 20), false }, // 300 < 400 at scale 20
        { dragTo(0, 10), 20, dragTo(0, 23), true }, // 529 - 100 = 429 > 400
    };
    // moved only feeds the message; it measures against 100 because every held value here is none
    // or (0, 10).
    for (const auto& c : cases) {
        DragGestureState state;
        state.value = c.held;
        state.pointPerInterval = c.scale;
        const double moved = c.held ? std::abs(c.next.translation.width * c.next.translation.width
                                 + c.next.translation.height * c.next.translation.height - 100)
                                    : 0;
        EXPECT_EQ(shouldDispatchValue(state, c.next), c.sent)
            << "next (" << c.next.translation.width << ", " << c.next.translation.height
            << ") moved " << moved << " at scale " << c.scale;
    }
}

TEST(DragGestureRules, TheBlobFollowsTheRestingTranslationThenThePull)
{
    DragGestureState state;
    // With neither a value nor a resting translation the blob sits at zero.
    EXPECT_EQ(blobTranslation(state), (Size { 0, 0 }));
    state.value = dragTo(30, 40);
    EXPECT_EQ(blobTranslation(state), (Size { 30, 40 }));
    state.didEndTranslation = Size { 0.6, 0.8 };
    // A resting translation wins over the held value's translation.
    EXPECT_EQ(blobTranslation(state), (Size { 0.6, 0.8 }));
}

TEST(DragGestureRules, AnEndedPullPastTheMinimumEntersItsStartAndInterval)
{
    const Date start = dateFromTimeIntervalSince1970(5000);
    DragGestureState ended;
    ended.phase = DragGesturePhase::ended;
    ended.startDate = start;
    ended.value = dragTo(30, 40);
    // All four conditions hold: the phase has ended, there is a start and a value, and the pull of
    // 50 is past 22; the entry keeps the start and gets 120 at the default scale 4.
    EXPECT_EQ(endedDragEntry(ended), (DragEntry { start, 120 }));

    ended.pointPerInterval = 20;
    // At scale 20 the same pull gives 6, so the interval shrinks as the scale grows.
    EXPECT_EQ(endedDragEntry(ended), (DragEntry { start, 6 })) << "the scale of the slice counts";

    // Each copy breaks one condition: a pull of exactly 22, no start, no value, or a phase still
    // running; each yields no entry.
    DragGestureState shortPull = ended;
    shortPull.value = dragTo(0, 22);
    DragGestureState noStart = ended;
    noStart.startDate.reset();
    DragGestureState noValue = ended;
    noValue.value.reset();
    DragGestureState stillRunning = ended;
    stillRunning.phase = DragGesturePhase::changed;
    for (const auto& state : { shortPull, noStart, noValue, stillRunning })
        EXPECT_EQ(endedDragEntry(state), std::nullopt);
}

TEST(DragGestureValues, AnySampleBecomesStorableState)
{
    // A fixed seed keeps the 200 samples the same on every run.
    std::mt19937 engine { 42 };
    const Date now = dateFromTimeIntervalSince1970(77);
    for (int i = 0; i < 200; ++i) {
        const MockDragGestureValue mock = MockDragGestureValue::random(now, engine);
        EXPECT_EQ(mock.time, now);
        EXPECT_EQ(mock.location, (Point { 0, 0 }));
        EXPECT_EQ(mock.startLocation, (Point { 0, 0 }));
        // Translations are whole numbers in [0, 999] and predictions whole numbers in [0, 1000].
        for (double v : { mock.translation.width, mock.translation.height })
            EXPECT_TRUE(v >= 0 && v <= 999 && v == std::floor(v)) << v;
        for (double v : { mock.predictedEndLocation.x, mock.predictedEndLocation.y,
                 mock.predictedEndTranslation.width, mock.predictedEndTranslation.height })
            EXPECT_TRUE(v >= 0 && v <= 1000 && v == std::floor(v)) << v;

        const AnyDragGestureValue stored = AnyDragGestureValue::from(mock);
        EXPECT_EQ(stored.time, mock.time);
        EXPECT_EQ(stored.translation, mock.translation);
        EXPECT_EQ(stored.predictedEndLocation, mock.predictedEndLocation);
        EXPECT_EQ(stored.predictedEndTranslation, mock.predictedEndTranslation);
        // Converting a stored value again gives it back unchanged.
        EXPECT_EQ(AnyDragGestureValue::from(stored), stored);
    }
}

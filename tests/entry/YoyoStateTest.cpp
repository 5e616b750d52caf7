/*
 * Checks the yoyo reducer, which folds drag and scroll actions into a YoyoState made of two halves
 * that change independently. The drag half stores payloads as given and counts drags in flight in
 * a semaphore that saturates at the top and never falls below zero. It also runs a release state
 * machine through none, pulled and animatingOut. yoyoReducer hands a wrapped drag action to the
 * drag half, and the whole-state and half-state reducers must agree. yoyoReleasePhase feeds
 * gesture phases into the release and reports whether a begin cut an animate-out short.
 */
#include "entry/YoyoState.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace tidemark;

namespace {

// These helpers wrap one half's action in the combined action type that yoyoReducer takes.
YoyoAction drag(YoyoDragAction action)
{
    return YoyoAction::Drag { std::move(action) };
}

YoyoAction scroll(YoyoScrollAction action)
{
    return YoyoAction::Scroll { std::move(action) };
}

// The end of an animate-out, sent several times below. Each one lowers the semaphore by one while
// it is above zero.
const YoyoAction animateOutDidEnd = drag(YoyoDragAction::AnimateOutDidEnd {});

} // namespace

TEST(YoyoState, StartsWithAVisibleBlobAndNothingPresented)
{
    const YoyoState state;
    EXPECT_EQ(state.drag.blobOpacity, 1.0);
    EXPECT_FALSE(state.drag.isPresented);
    EXPECT_EQ(state.drag.position, DataEntryPosition::belowMenubar);
    EXPECT_EQ(state.drag.semaphore, 0);
    EXPECT_EQ(state.drag.release, YoyoRelease::none);
    EXPECT_EQ(state.scroll, (YoyoScrollState { false, false }));
}

TEST(YoyoState, TheSemaphoreCountsOverlappingDragsAndNeverGoesBelowZero)
{
    YoyoState state;
    raiseSemaphore(state.drag);
    raiseSemaphore(state.drag); // a new drag begins while the first animates out
    yoyoReducer(state, animateOutDidEnd);
    EXPECT_EQ(state.drag.semaphore, 1) << "the newer drag keeps its windows";
    yoyoReducer(state, animateOutDidEnd);
    EXPECT_EQ(state.drag.semaphore, 0);

    yoyoReducer(state, animateOutDidEnd); // a stray end with no drag behind it
    EXPECT_EQ(state.drag.semaphore, 0);
    raiseSemaphore(state.drag);
    yoyoReducer(state, animateOutDidEnd);
    EXPECT_EQ(state.drag.semaphore, 0) << "the next drag still ends at 0, so its windows close";

    state.drag.semaphore = std::numeric_limits<std::int64_t>::max();
    raiseSemaphore(state.drag);
    EXPECT_EQ(state.drag.semaphore, std::numeric_limits<std::int64_t>::max())
        << "saturates, never wraps";
}

TEST(YoyoState, StoresEachDragPayloadAsItComes)
{
    YoyoState state;
    yoyoReducer(state, drag(YoyoDragAction::BlobOpacity { 1.5 }));
    yoyoReducer(state, drag(YoyoDragAction::IsPresented { true }));

    YoyoState expected;
    expected.drag.blobOpacity = 1.5; // not clamped
    expected.drag.isPresented = true;
    EXPECT_EQ(state, expected);
}

TEST(YoyoState, EachHalfChangesAlone)
{
    YoyoState state;
    // A non-default semaphore and release show that scroll actions leave the drag half untouched.
    state.drag.semaphore = 3;
    state.drag.release = YoyoRelease::pulled;
    YoyoState expected = state;

    yoyoReducer(state, scroll(YoyoScrollAction::IsPresented { true }));
    expected.scroll.isPresented = true;
    EXPECT_EQ(state, expected);
    yoyoReducer(state, scroll(YoyoScrollAction::DataEntryIsPresented { true }));
    expected.scroll.dataEntryIsPresented = true;
    EXPECT_EQ(state, expected);

    // The drag half reduced alone must equal the drag half of the state reduced whole, so the
    // wrapper adds nothing of its own to drag actions.
    YoyoDragState half = state.drag;
    yoyoDragReducer(half, YoyoDragAction::IsPresented { true });
    yoyoReducer(state, drag(YoyoDragAction::IsPresented { true }));
    EXPECT_EQ(state.drag, half);
    EXPECT_EQ(state.scroll, expected.scroll);

    // Equality covers the semaphore as well as the other fields.
    YoyoState other = state;
    other.drag.semaphore = 2;
    EXPECT_NE(state, other);
}

// The release as a state machine: from each stage, what a phase of the pull, a card taking
// over or an end reported leaves, and whether the count of drags in flight comes down.
TEST(YoyoState, TheReleaseAnimatesOutAfterAChangeAndEndsOnce)
{
    using R = YoyoRelease;
    // Four steps go through yoyoReleasePhase: begin, changed, and ended with or without a flick.
    // The other three are drag actions sent through yoyoDragReducer.
    enum class Step { begin, changed, ended, flick, cardPresented, releaseEnded, cardEnded };
    struct Case {
        const char* name;
        R from;
        Step step;
        R to;
        std::int64_t semaphore; // from 2
    };
    // A begin always resets the release to none, and only from animatingOut does it also lower the
    // semaphore. ReleaseDidEnd acts only on animatingOut. AnimateOutDidEnd lowers the count
    // without touching the release.
    const Case cases[] = {
        { "a begin starts afresh", R::none, Step::begin, R::none, 2 },
        { "a begin during the animate-out ends it first", R::animatingOut, Step::begin, R::none,
            1 },
        { "a begin after a pull that never ended", R::pulled, Step::begin, R::none, 2 },
        { "the first change", R::none, Step::changed, R::pulled, 2 },
        { "the end of a pull with a change", R::pulled, Step::ended, R::animatingOut, 2 },
        { "a flick's end shows nothing", R::none, Step::flick, R::none, 2 },
        { "an end with no change seen", R::none, Step::ended, R::none, 2 },
        { "the card takes the animate-out over", R::animatingOut, Step::cardPresented, R::none, 2 },
        { "the release's own end", R::animatingOut, Step::releaseEnded, R::none, 1 },
        { "a second end changes nothing", R::none, Step::releaseEnded, R::none, 2 },
        { "a late end after a new pull began", R::pulled, Step::releaseEnded, R::pulled, 2 },
        { "a card's end is not the release's", R::animatingOut, Step::cardEnded, R::animatingOut,
            1 },
    };
    for (const auto& c : cases) {
        YoyoDragState state;
        // Each case starts from a semaphore of 2, so a decrement shows as 1.
        state.semaphore = 2;
        state.release = c.from;
        // Only a begin's return value is kept. The other steps leave it false, so the last check
        // expects true just for a begin from animatingOut.
        bool endedLast = false;
        switch (c.step) {
        case Step::begin:
            endedLast = yoyoReleasePhase(state, DragGesturePhase::begin, false);
            break;
        case Step::changed:
            yoyoReleasePhase(state, DragGesturePhase::changed, false);
            break;
        case Step::ended:
            yoyoReleasePhase(state, DragGesturePhase::ended, false);
            break;
        case Step::flick:
            yoyoReleasePhase(state, DragGesturePhase::ended, true);
            break;
        case Step::cardPresented:
            yoyoDragReducer(state, YoyoDragAction::IsPresented { true });
            break;
        case Step::releaseEnded:
            yoyoDragReducer(state, YoyoDragAction::ReleaseDidEnd {});
            break;
        case Step::cardEnded:
            yoyoDragReducer(state, YoyoDragAction::AnimateOutDidEnd {});
            break;
        }
        EXPECT_EQ(state.release, c.to) << c.name;
        EXPECT_EQ(state.semaphore, c.semaphore) << c.name;
        EXPECT_EQ(endedLast, c.step == Step::begin && c.from == R::animatingOut) << c.name;
    }
}

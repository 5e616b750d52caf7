#pragma once

#include "core/Action.hpp"
#include "entry/DragGesture.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace tidemark {

// Where the drag data-entry card stands in the overlay.
enum class DataEntryPosition {
    center, // in the middle of the overlay window
    belowMenubar, // pinned under the blob that stays under the menu-bar icon
};

// Where a pull's release stands, from the first change of a pull to the end of what it
// animates out. A pull without a change shows nothing and never leaves `none`.
enum class YoyoRelease {
    none, // no pull with a change under way, nothing of a release animating out
    pulled, // the pull under way has had a change
    animatingOut, // released: the blob springs back and owes the end of its animate-out
};

// The drag overlay's shared state.
struct YoyoDragState {
    double blobOpacity = 1.0; // of the blob and the live time label; stored unclamped
    bool isPresented = false; // the data-entry card is presented
    DataEntryPosition position = DataEntryPosition::belowMenubar; // no action changes it
    // Drags begun minus animate-outs ended; the overlay windows close when it is back at 0.
    std::int64_t semaphore = 0;
    YoyoRelease release = YoyoRelease::none;

    bool operator==(const YoyoDragState&) const = default;
};

struct YoyoScrollState {
    bool isPresented = false;
    bool dataEntryIsPresented = false;

    bool operator==(const YoyoScrollState&) const = default;
};

struct YoyoState {
    YoyoDragState drag;
    YoyoScrollState scroll;

    bool operator==(const YoyoState&) const = default;
};

struct YoyoDragActionCases {
    struct BlobOpacity {
        double blobOpacity;
        bool operator==(const BlobOpacity&) const = default;
    };
    struct IsPresented {
        bool isPresented;
        bool operator==(const IsPresented&) const = default;
    };
    struct AnimateOutDidEnd {
        bool operator==(const AnimateOutDidEnd&) const = default;
    };
    // The release's animate-out ended with no card to show (the blob faded out).
    struct ReleaseDidEnd {
        bool operator==(const ReleaseDidEnd&) const = default;
    };
    using Variant = std::variant<BlobOpacity, IsPresented, AnimateOutDidEnd, ReleaseDidEnd>;
};

struct YoyoDragAction : ActionOf<YoyoDragActionCases> {
    using ActionOf::ActionOf;
};

struct YoyoScrollActionCases {
    struct IsPresented {
        bool isPresented;
        bool operator==(const IsPresented&) const = default;
    };
    struct DataEntryIsPresented {
        bool dataEntryIsPresented;
        bool operator==(const DataEntryIsPresented&) const = default;
    };
    using Variant = std::variant<IsPresented, DataEntryIsPresented>;
};

struct YoyoScrollAction : ActionOf<YoyoScrollActionCases> {
    using ActionOf::ActionOf;
};

struct YoyoActionCases {
    struct Drag {
        YoyoDragAction action;
        bool operator==(const Drag&) const = default;
    };
    struct Scroll {
        YoyoScrollAction action;
        bool operator==(const Scroll&) const = default;
    };
    using Variant = std::variant<Drag, Scroll>;
};

struct YoyoAction : ActionOf<YoyoActionCases> {
    using ActionOf::ActionOf;
};

// A drag began: one more animate-out to wait for. Saturates instead of wrapping.
void raiseSemaphore(YoyoDragState& state);

// The release's steps as a pull's phases reach the root state (`withoutChange`: an end
// straight after the begin). A begin finds the last release still animating out and ends it
// first (the semaphore comes down, so the count of drags in flight stays right) and returns
// true; then the new pull starts from `none`. The first change makes it `pulled`; an end of a
// pulled pull makes it `animatingOut`; the end of a pull without a change leaves it as it was.
bool yoyoReleasePhase(YoyoDragState& state, DragGesturePhase phase, bool withoutChange);

// Stores each payload as it comes (the opacity unclamped). animateOutDidEnd lowers the
// semaphore but never below 0: a stray end without a drag behind it would otherwise leave
// the count at -1, every later drag would end at -1 instead of 0, and its overlay windows
// would never close. A presented card takes the release's animate-out over (`release` back
// to none); releaseDidEnd ends a release that animates out, lowering the semaphore as an
// animate-out's end does, and changes nothing otherwise (a second end, or one that comes
// after a new pull has begun and ended the release itself).
void yoyoDragReducer(YoyoDragState& state, const YoyoDragAction& action);
void yoyoScrollReducer(YoyoScrollState& state, const YoyoScrollAction& action);
// Applies a drag action to `drag` and a scroll action to `scroll`, nothing else.
void yoyoReducer(YoyoState& state, const YoyoAction& action);

} // namespace tidemark

#pragma once

// Windows and views of features that are not built yet, in the shape the windows store
// expects of them, with small placeholder content. Each is replaced by the feature's own
// type or maker when it arrives; nothing else in the shell depends on their insides.

#include "core/Action.hpp"
#include "platform/foundation/Geometry.hpp"
#include "platform/ui/Window.hpp"
#include "toolkit/MainStore.hpp"

#include <QWidget>

#include <optional>
#include <variant>

namespace tidemark {

// The overlay windows of the drag entry.
struct YoyoDragBackWindowActionCases {
    struct IsPresented {
        bool value;
        bool operator==(const IsPresented&) const = default;
    };
    // `point`: a point on screen (the pull's source at its begin, the pointer as it moves).
    struct PreparePresentation {
        std::optional<Point> point;
        bool operator==(const PreparePresentation&) const = default;
    };
    struct StandBy {
        bool operator==(const StandBy&) const = default;
    };
    using Variant = std::variant<IsPresented, PreparePresentation, StandBy>;
};
struct YoyoDragBackWindowAction : ActionOf<YoyoDragBackWindowActionCases> {
    using ActionOf::ActionOf;
};

struct YoyoDragFrontWindowAction {
    bool isPresented;
    bool operator==(const YoyoDragFrontWindowAction&) const = default;
};

// Behind the blob: `preparePresentation` moves the window onto the screen that holds its
// point (without one, or where no screen does, the screen under the pointer, else the primary
// one); `isPresented(true)` shows it there without the keyboard, `false` hides it. A pull
// prepares the window as it begins, and again whenever the pointer reaches another screen.
// `standBy` shows a hidden window ahead of a pull, drawing nothing until `isPresented(true)`
// (a shown one stays as it is).
struct YoyoDragBackWindowState {
    WindowRef window;
    bool operator==(const YoyoDragBackWindowState&) const = default;
    void reduce(const YoyoDragBackWindowAction& action);
};

// In front of the blob, over the same part of the screen as the back window (the windows
// store moves it along): `isPresented(true)` shows it and takes the keyboard (the card is
// typed into); `false` hides it.
struct YoyoDragFrontWindowState {
    WindowRef window;
    bool operator==(const YoyoDragFrontWindowState&) const = default;
    void reduce(const YoyoDragFrontWindowAction& action);
};

} // namespace tidemark

#pragma once

#include "core/Action.hpp"
#include <variant>

namespace tidemark {

// Whether a check for updates can be offered now, and whether there is anything to check.
struct UpdateState {
    bool canCheck = false;
    // Whether the program has an update feed at all; without one, updates come through the
    // package manager.
    bool hasFeed = false;
    bool operator==(const UpdateState&) const = default;
};

struct UpdateActionCases {
    // Check for updates now, showing every outcome.
    struct Check {
        bool operator==(const Check&) const = default;
    };
    // The updater reports whether a check can be offered.
    struct CanCheck {
        bool value;
        bool operator==(const CanCheck&) const = default;
    };
    // The program has an update feed (said once at the start).
    struct HasFeed {
        bool value;
        bool operator==(const HasFeed&) const = default;
    };
    using Variant = std::variant<Check, CanCheck, HasFeed>;
};

struct UpdateAction : ActionOf<UpdateActionCases> {
    using ActionOf::ActionOf;
};

void updateReducer(UpdateState& state, const UpdateAction& action);

} // namespace tidemark

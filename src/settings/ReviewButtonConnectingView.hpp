#pragma once

#include "core/Action.hpp"

#include <variant>

namespace tidemark {

struct ReviewButtonConnectingViewActionCases {
    // The button was pressed: the review page is asked for.
    struct OpenReviewPage {
        bool operator==(const OpenReviewPage&) const = default;
    };
    using Variant = std::variant<OpenReviewPage>;
};

// The other pane's review button. It shows nothing of the state: it is there when the
// program was built with a review page, and its press is all it sends.
struct ReviewButtonConnectingView {
    struct State {
        bool operator==(const State&) const = default;
    };

    struct Action : ActionOf<ReviewButtonConnectingViewActionCases> {
        using ActionOf::ActionOf;
    };
};

} // namespace tidemark

#pragma once

#include "core/Action.hpp"

#include <optional>
#include <string>
#include <variant>

namespace tidemark {

struct ReviewButtonConnectingViewActionCases {
    // The button was pressed: the review page is asked for.
    struct OpenReviewPage {
        bool operator==(const OpenReviewPage&) const = default;
    };
    using Variant = std::variant<OpenReviewPage>;
};

// The other pane's review button: there when the program was built with a review page; its
// press is all it sends, and under it shows why the page could not be opened.
struct ReviewButtonConnectingView {
    struct State {
        // Why the review page last asked for here could not be opened; none once it opened.
        std::optional<std::string> failure;

        bool operator==(const State&) const = default;
    };

    struct Action : ActionOf<ReviewButtonConnectingViewActionCases> {
        using ActionOf::ActionOf;
    };
};

} // namespace tidemark

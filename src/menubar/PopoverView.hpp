#pragma once

#include "core/Action.hpp"
#include "menubar/PopoverState.hpp"

#include <optional>
#include <set>
#include <string>
#include <variant>

namespace tidemark {

struct PopoverNotificationsViewActionCases {
    // The banners to show from now on.
    struct Notifications {
        std::set<PopoverNotification> notifications;
        bool operator==(const Notifications&) const = default;
    };
    // A banner was clicked: what it offers is asked for (the review banner's page). The
    // banner goes once that has happened, and stays when it could not.
    struct Accept {
        PopoverNotification notification;
        bool operator==(const Accept&) const = default;
    };
    // The failure shown was dismissed.
    struct DismissFailure {
        bool operator==(const DismissFailure&) const = default;
    };
    // The word that what was typed before the last end could not be brought back was let go.
    struct DismissKeptUnreadable {
        bool operator==(const DismissKeptUnreadable&) const = default;
    };
    using Variant = std::variant<Notifications, Accept, DismissFailure, DismissKeptUnreadable>;
};

// The banners at the top of the popover, such as the review prompt, the failure of a page
// asked for in the popover (Help in its menu, the review banner's page) that could not be
// opened, and the word that what was typed before the program last ended could not be brought
// back.
struct PopoverNotificationsView {
    struct State {
        std::set<PopoverNotification> notifications;
        // What a person reads of why that page could not be opened.
        std::optional<std::string> failure;
        // What a person reads of what could not be brought back, and where its bytes are.
        std::optional<std::string> keptUnreadable = std::nullopt;
        bool operator==(const State&) const = default;
    };

    struct Action : ActionOf<PopoverNotificationsViewActionCases> {
        using ActionOf::ActionOf;
    };
};

struct PopoverViewActionCases {
    struct Notifications {
        PopoverNotificationsView::Action action;
        bool operator==(const Notifications&) const = default;
    };
    using Variant = std::variant<Notifications>;
};

// The popover's content: the list, or the empty view with its drag demonstration, under
// the banners.
struct PopoverView {
    struct State {
        bool isEmpty = true; // no current and no past reminder to list
        bool emptyStateIsPlaying = false; // the demonstration plays while the popover is open
        PopoverNotificationsView::State notifications;

        bool operator==(const State&) const = default;
    };

    struct Action : ActionOf<PopoverViewActionCases> {
        using ActionOf::ActionOf;
    };
};

} // namespace tidemark

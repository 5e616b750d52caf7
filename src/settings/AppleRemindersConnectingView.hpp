#pragma once

#include "core/Action.hpp"
#include "reminders/Reminder.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tidemark {

struct AppleRemindersConnectingViewActionCases {
    // Use the user's reminder lists (true) or the local store (false).
    struct IsEnabled {
        bool isEnabled;
        bool operator==(const IsEnabled&) const = default;
    };
    struct SelectedList {
        std::optional<AnyList> list;
        bool operator==(const SelectedList&) const = default;
    };
    // Forget a refusal the user gave before, so that the next request asks again.
    struct ForgetAuthorization {
        bool operator==(const ForgetAuthorization&) const = default;
    };
    struct RequestAuthorization {
        bool operator==(const RequestAuthorization&) const = default;
    };
    // Try once more to make a task list where none could be made.
    struct MakeList {
        bool operator==(const MakeList&) const = default;
    };
    using Variant = std::variant<IsEnabled, SelectedList, ForgetAuthorization, RequestAuthorization,
        MakeList>;
};

// What the task lists offer the user at the moment.
enum class TaskListsAvailability {
    notAsked, // access was never asked for (switching on asks), or the question is open
    refused, // the user did not allow access
    noList, // allowed, but the folder holds no list and none could be made (`listFailure`)
    lists, // allowed: the lists to choose from (being read, or the first being made)
};

// The sync pane (and the onboarding's sync page): the data source and the list in use, and
// whether the task lists can be used at all; the popover tells the same when they cannot.
struct AppleRemindersConnectingView {
    struct State {
        State() = default;
        // What stands in the way is left out where nothing does (previews, pictures).
        State(bool isEnabled, std::optional<AnyList> selectedList, std::vector<AnySource> sources,
            TaskListsAvailability availability = TaskListsAvailability::lists,
            std::string folder = {}, std::optional<Date> automaticRemoval = std::nullopt)
            : isEnabled(isEnabled)
            , selectedList(std::move(selectedList))
            , sources(std::move(sources))
            , availability(availability)
            , folder(std::move(folder))
            , automaticRemoval(automaticRemoval)
        {
        }

        bool isEnabled = false; // the user's reminder lists are the data source
        std::optional<AnyList> selectedList;
        std::vector<AnySource> sources; // empty until the sources were read
        TaskListsAvailability availability = TaskListsAvailability::lists;
        // Where the task lists are read from; empty until access was answered.
        std::string folder;
        // While automatic removal is on, its time (only the time of day counts); none while
        // it is off.
        std::optional<Date> automaticRemoval;
        // Reminders still to come that the last change of data source left in the source not
        // in use (`dataSource`), and how many; none when it left none.
        struct LeftBehind {
            RemindersDataSource dataSource = RemindersDataSource::local;
            std::size_t count = 0;
            bool operator==(const LeftBehind&) const = default;
        };
        std::optional<LeftBehind> leftBehind;
        // With `noList`: why no list could be made in the folder, in a person's words.
        std::optional<std::string> listFailure;

        bool operator==(const State&) const = default;
    };

    struct Action : ActionOf<AppleRemindersConnectingViewActionCases> {
        using ActionOf::ActionOf;
    };

    // What "Ask Again" sends, in order: forget the refusal, ask.
    static std::vector<Action> askAgainActions();
};

// Whether the task lists are chosen but cannot be used: what the popover shows instead of
// an empty list.
bool taskListsAreUnusable(const AppleRemindersConnectingView::State& state);

// After a change of data source that left reminders still to come in the other source, the
// line that says how many stay there, that they are neither shown nor notified meanwhile, and
// that they come back with that source; none otherwise.
std::optional<std::string> leftBehindNotice(const AppleRemindersConnectingView::State& state);

// While the task lists are chosen and automatic removal is on, the line that says what it does
// to their tasks (other programs' too: it completes them in their files) and where it is
// switched off, with its time of day as the program writes every one; none otherwise.
std::optional<std::string> automaticRemovalNotice(const AppleRemindersConnectingView::State& state);

} // namespace tidemark

#pragma once

#include "core/Action.hpp"
#include "core/Error.hpp"
#include "reminders/Reminder.hpp"

#include <optional>
#include <set>
#include <string>
#include <variant>

namespace tidemark {

// A card's save that the data source refused: the entry's id and why.
struct DataEntryFailure {
    std::string id;
    Error error;

    bool operator==(const DataEntryFailure&) const = default;
};

// The reminder the user is entering now, and the switch of the general settings pane.
// `editing` keeps the last entry after it was saved or dismissed; `handled` tells a saved
// or let-go entry from one still open.
struct DataEntryState {
    std::optional<AnyReminder> editing;
    bool isEnabled = true;
    // The id of the entry saved or let go last. Both cards (the pull's and the scroll's)
    // keep to one rule with it: an entry is created at most once, and one let go is never
    // created afterwards, unless its save failed (see entryMayBeSaved).
    std::optional<std::string> handled;
    // The entry a card saved and waits for: its creation is with the data source, which has
    // not answered yet. The card stays open until the answer.
    std::optional<std::string> awaitedSave = std::nullopt;
    // The entry whose save from its card failed, and why: the card stays open with it and says
    // so, and saving it again creates it.
    std::optional<DataEntryFailure> failure = std::nullopt;
    // The entry whose save from its card the data source made: the card that waited goes.
    std::optional<std::string> made = std::nullopt;
    // The entry a card showed last (the root reducer's: the pull's card presented, or the
    // scroll card open). A card whose presentation ends while it holds this entry open was
    // hidden by anything else, and saves it; one that has not shown its entry yet holds nothing
    // the person saw.
    std::optional<std::string> shown = std::nullopt;

    bool operator==(const DataEntryState&) const = default;
};

struct DataEntryActionCases {
    struct Editing {
        std::optional<AnyReminder> reminder;
        bool operator==(const Editing&) const = default;
    };
    struct IsEnabled {
        bool isEnabled;
        bool operator==(const IsEnabled&) const = default;
    };
    // The entry of this id was saved or let go.
    struct Handled {
        std::string id;
        bool operator==(const Handled&) const = default;
    };
    // The creation of the entry of this id went to the data source from a card that shows it.
    struct SaveSubmitted {
        std::string id;
        bool operator==(const SaveSubmitted&) const = default;
    };
    // The data source answered the creation of these entries (none: an answer that names no
    // submission, taken for whatever waits): with the failure, or none where they were made.
    // A failure is the card's where it still shows the entry, else the popover's alone. An
    // answer to another entry's creation leaves the awaited save waiting.
    struct SaveAnswered {
        std::optional<std::set<std::string>> ids;
        std::optional<Error> failure;
        bool cardShowsEntry = true;
        bool operator==(const SaveAnswered&) const = default;
    };
    using Variant = std::variant<Editing, IsEnabled, Handled, SaveSubmitted, SaveAnswered>;
};

struct DataEntryAction : ActionOf<DataEntryActionCases> {
    using ActionOf::ActionOf;
};

// Each case replaces its field; none clears `editing`. A card's save goes through three:
// `handled` marks the entry (which ends its wait and its failure: saved again, or let go),
// the creation's submission makes it awaited, and the answer to it ends the wait, keeping the
// failure of the awaited entry where there is one, else marking it made.
void dataEntryReducer(DataEntryState& state, const DataEntryAction& action);

// Whether saving `entry` creates it, given the id of the entry saved or let go last and
// whether the entry's last save failed: an entry is saved once, so a second save in the same
// turn (Return and the save shortcut) creates nothing, and neither does a save after the
// entry was let go; but an entry whose save failed may be saved again (its card kept it, and
// Return tries again). No entry: nothing to save. A card saves by marking the entry handled
// first, then creating it; it lets an entry go by marking it alone; and a card dismissed by
// anything else saves what it holds, which this rule turns into nothing when the entry was
// handled already.
bool entryMayBeSaved(const std::optional<std::string>& handled,
    const std::optional<AnyReminder>& entry, bool saveFailed = false);
// The same rule on the slice: its entry, its mark, and the failure if it is the entry's.
bool entryMayBeSaved(const DataEntryState& state);
// Whether the save of the entry is with the data source, unanswered.
bool entryAwaitsSave(const DataEntryState& state);
// Whether the data source made the save of the entry from its card.
bool entrySaveMade(const DataEntryState& state);
// Whether a card has shown the entry.
bool entryWasShown(const DataEntryState& state);
// Why the last save of the entry failed; none when it did not, or the failure is another's.
const Error* entrySaveFailure(const DataEntryState& state);

} // namespace tidemark

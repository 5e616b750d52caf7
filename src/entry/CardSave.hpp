#pragma once

#include "reminders/Reminder.hpp"

#include <functional>
#include <optional>
#include <string>

namespace tidemark {

// What a card reads of the data-entry slice, as the main store has it at that moment.
struct CardEntry {
    std::optional<AnyReminder> reminder;
    // The id of the entry saved or let go last (the slice's `handled`).
    std::optional<std::string> handled;
    // The state says why nothing can be saved now.
    bool cannotSave = false;
    // The last save of the entry failed.
    bool saveFailed = false;
    // The card's save of the entry is with the data source, unanswered.
    bool awaitsSave = false;
    // The data source made the card's save of the entry.
    bool saveMade = false;
    // A card has shown the entry to the person.
    bool wasShown = false;
    // The card's presentation is on.
    bool presented = false;
    // The card still holds its entry open. The pull's card is its entry's only presentation,
    // so it holds it always; the scroll card holds it while its data entry is presented.
    bool entryOpen = true;

    bool operator==(const CardEntry&) const = default;
};

// A card's view state (either card's) read as a CardEntry; `entryOpen` is left as it is.
template <class State> CardEntry cardEntry(const State& state)
{
    return { state.reminder, state.saved, state.cannotSave.has_value(),
        state.saveFailure.has_value(), state.awaitsSave, state.saveMade, state.wasShown,
        state.isPresented };
}

// The save rule of an entry card, the one place that decides what the card's intents do:
//   save     — the state says why it cannot: nothing, the card keeps what was typed. Else,
//              where the slice lets the entry be saved (entryMayBeSaved), mark it handled and
//              create it; the card then waits for the data source's answer: made, the card
//              goes; refused, it stays with the entry and its failure, and save tries again.
//   cancel   — mark the entry handled (let go, never created afterwards) and the card goes.
//   hidden   — a card hidden by anything else saves what it holds and nobody handled, also
//              where it could not be: the failed creation then stands in the popover's list
//              rather than vanishing with the card. A card that waited for an answer stops
//              waiting; the answer, a failure too, is the popover's now.
// The rule keeps nothing of its own: it reads the state for each decision through `current`
// (which save the card awaits, whether it was made, whether the card has shown its entry and
// is still presented), and the widget hands it each new state. What is the card's own (its
// drawing, its motion) stays with the widget.
class CardSave {
public:
    struct Outlet {
        // The card's entry as it stands in the main store now: a second save in the same
        // turn (Return and the save shortcut) finds the first one's mark.
        std::function<CardEntry()> current;
        std::function<void(const std::string& id)> markHandled;
        std::function<void(const AnyReminder&)> create;
        // The card goes (in its own animation).
        std::function<void()> close;
    };
    // What a card hidden by anything else still does after saving: the pull's card is gone
    // with its presentation; the scroll card's data entry is still open and closes, also
    // while the answer to an earlier save is awaited.
    enum class WhenHidden { isGone, closes };

    CardSave(Outlet outlet, WhenHidden whenHidden);

    void save();
    void cancel();
    // Saves what the card holds and, for the scroll card, closes it (see WhenHidden).
    void hidden();
    // Each new state: a card that showed its entry and is no longer presented while it holds
    // the entry open was hidden by anything else; one still showing it goes once the data
    // source made its save (a refusal leaves it open with its failure).
    void stateChanged();

    // Whether the card shows its entry and waits for the data source's answer to its save.
    bool awaitsAnswer() const;

private:
    // Marks and creates the entry where the rule lets it; whether it did.
    bool submit();

    Outlet m_outlet;
    WhenHidden m_whenHidden;
};

} // namespace tidemark

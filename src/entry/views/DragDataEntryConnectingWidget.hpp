#pragma once

#include "core/Store.hpp"
#include "entry/TimeView.hpp"
#include "entry/YoyoViewStates.hpp"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tidemark {

class DragDataEntryView;

// The store-connected owner of the drag card (`DragDataEntryView`): binds the reminder being
// entered to the card's fields and sends its two decisions, under the data-entry slice's rule
// that an entry is saved once (entryMayBeSaved). Save: mark the reminder handled and create
// it; the card stays until the data source has answered, then hides in the card's spring, or
// on a failure stays with what was typed and says why under the title, where Save (Return)
// tries again. Dismiss: mark the reminder handled, then hide the card. A card hidden by
// anything else saves what it holds (its failure is the popover's row then).
// While the state says why nothing can be saved, the card shows it, Save does nothing and
// the card stays with what was typed.
// Each step reads `current`, the state as it stands in the main store at that moment, so a
// second save in the same turn (Return and the save shortcut) finds the first one's mark.
class DragDataEntryConnectingWidget final : public QWidget {
    Q_OBJECT
public:
    using State = DragDataEntryConnectingView::State;
    using Action = DragDataEntryConnectingView::Action;
    using CardStore = Store<State, Action>;

    // Without `current` the steps read the card's own store.
    DragDataEntryConnectingWidget(std::shared_ptr<CardStore> store,
        std::function<State()> currentState = {}, QWidget* parent = nullptr);

    void primaryAction();
    void secondaryAction();

    DragDataEntryView* card() const { return m_card; }
    const std::string& id() const { return m_id; }
    const std::optional<TimeView::Focusable>& focus() const { return m_focus; }
    // Moves the card's presentation (the owner animates it).
    void setProgress(double progress);

private:
    State current() const;
    void display(const State& state);
    // Creates the reminder of `state` where the rule lets it; whether it did.
    bool submit(const State& state);
    // Hides the card in its spring.
    void dismiss();

    std::shared_ptr<CardStore> m_store;
    std::function<State()> m_current;
    std::string m_id;
    std::optional<TimeView::Focusable> m_focus;
    DragDataEntryView* m_card;
    bool m_wasPresented = false;
    // This card saved its entry and waits for the data source's answer.
    bool m_awaitsAnswer = false;
    std::optional<std::string> m_cannotSave; // what the controls say
    std::optional<std::string> m_saveFailure;
    rx::Cancellable m_token;
};

} // namespace tidemark

#pragma once

#include "core/Store.hpp"
#include "entry/CardSave.hpp"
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
// entered to the card's fields and hands its two decisions, Save (Return) and Dismiss, to
// the cards' save rule (CardSave), which decides what is created, when the card goes and what
// it keeps on a refusal. The card goes by hiding in its spring; once hidden it is gone, so a
// card hidden by anything else only saves what it holds. While the state says why nothing
// can be saved, or why the last save failed, the card shows it.
// The rule reads `current`, the state as it stands in the main store at that moment, so a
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

Q_SIGNALS:
    // The card's size at full presentation changed (a reason to show under the title came or
    // went): the owner, which sizes and places it, places it again.
    void cardSizeChanged();

private:
    State current() const;
    void display(const State& state);
    // Hides the card in its spring.
    void dismiss();

    std::shared_ptr<CardStore> m_store;
    std::function<State()> m_current;
    std::string m_id;
    std::optional<TimeView::Focusable> m_focus;
    DragDataEntryView* m_card;
    CardSave m_save;
    std::optional<std::string> m_cannotSave; // what the controls say
    std::optional<std::string> m_saveFailure;
    rx::Cancellable m_token;
};

} // namespace tidemark

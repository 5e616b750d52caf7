/*
 * Connects a DragDataEntryView card to a CardStore. Each state the store publishes comes in
 * through display(), which updates the time view and the reason text. Title edits, submits and
 * button presses go back out as dispatched actions, with saving and cancelling routed through
 * CardSave. When a currentState function is given, the reminder is read from it rather than from
 * the store.
 */
#include "entry/views/DragDataEntryConnectingWidget.hpp"

#include "entry/YoyoLayout.hpp"
#include "entry/views/DataEntryControls.hpp"
#include "entry/views/DragDataEntryView.hpp"
#include "entry/views/TimeViewWidget.hpp"
#include "platform/foundation/Animation.hpp"

#include <QUuid>
#include <QVBoxLayout>

namespace tidemark {

DragDataEntryConnectingWidget::DragDataEntryConnectingWidget(
    std::shared_ptr<CardStore> store, std::function<State()> currentState, QWidget* parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_current(std::move(currentState))
    , m_id(QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString())
    , m_card(new DragDataEntryView(this))
    , m_save({
                 .current = [this] { return cardEntry(current()); },
                 .markHandled
                 = [this](const std::string& id) { m_store->dispatch(Action::SaveID { id }); },
                 .create =
                     [this](const AnyReminder& reminder) {
                         m_store->dispatch(Action::Save { reminder });
                     },
                 .close = [this] { dismiss(); },
             },
          CardSave::WhenHidden::isGone)
{
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_card);

    TimeViewWidget* time = m_card->timeView();
    time->setId(m_id);
    // The time view's focus is kept in m_focus, on this widget rather than in the store.
    time->setFocusBinding({ [this] { return m_focus; },
        [this](const std::optional<TimeView::Focusable>& focus) { m_focus = focus; } });
    // Typing a title replaces the reminder being entered; with none, it says so.
    time->setOnTitleEdited([this](const std::string& title) {
        // The edit is made on a copy; without a reminder, nullopt is dispatched unchanged.
        std::optional<AnyReminder> reminder = current().reminder;
        if (reminder)
            reminder->title = title;
        m_store->dispatch(Action::Reminder { reminder });
    });
    time->setOnSubmit([this] { primaryAction(); });
    m_card->controls()->setPrimaryAction([this] { primaryAction(); });
    m_card->controls()->setSecondaryAction([this] { secondaryAction(); });

    // The card is filled from the present state before the subscription starts, so it never shows
    // empty.
    display(m_store->state());
    m_token = m_store->statePublisher().sink([this](const State& state) { display(state); });
}

DragDataEntryConnectingWidget::State DragDataEntryConnectingWidget::current() const
{
    // Without a currentState function, the reminder is read from the store itself.
    return m_current ? m_current() : m_store->state();
}

void DragDataEntryConnectingWidget::setProgress(double progress)
{
    m_card->setProgress(progress);
}

void DragDataEntryConnectingWidget::display(const State& state)
{
    TimeViewWidget* time = m_card->timeView();
    time->setFormatter(state.formatter);
    // The reminder as it stands now, not as this store had it a turn ago: keys typed in a
    // burst are each in the main store at once, and a state that arrives after them must not
    // take back what the field shows and the person goes on typing after.
    const std::optional<AnyReminder> reminder = current().reminder;
    if (reminder) {
        time->setTimes(startDate(*reminder), duration(*reminder));
        time->setTitle(reminder->title);
    } else {
        time->setTimes(std::nullopt, std::nullopt);
        time->setTitle({});
    }
    // The reason text is touched only while the card is presented and when the text actually
    // differs, which keeps a rapid series of states from relaying out the card.
    if (state.isPresented
        && (state.cannotSave != m_cannotSave || state.saveFailure != m_saveFailure)) {
        m_cannotSave = state.cannotSave;
        m_saveFailure = state.saveFailure;
        // Comparing the size before and after means cardSizeChanged is emitted only when the
        // reason really changes the card's size.
        const QSize before = m_card->cardSizeHint();
        m_card->controls()->setCannotSave(state.cannotSave);
        m_card->controls()->setSaveFailure(state.saveFailure);
        m_card->contentChanged();
        if (m_card->cardSizeHint() != before)
            Q_EMIT cardSizeChanged();
    }
    m_save.stateChanged();
}

void DragDataEntryConnectingWidget::primaryAction()
{
    m_save.save();
}

void DragDataEntryConnectingWidget::secondaryAction()
{
    m_save.cancel();
}

void DragDataEntryConnectingWidget::dismiss()
{
    // The store is told to stop presenting under the drag-entry spring animation, so the closing
    // follows that spring.
    withAnimation(Animation(dragDataEntrySpring()),
        [&] { m_store->dispatch(Action::IsPresented { false }); });
}

} // namespace tidemark

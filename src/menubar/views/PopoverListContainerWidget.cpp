/*
 * Binds a list view to the store: the constructor sinks the store's states into render, render
 * pushes formatter, lists, failures, selection and the timer into the list, and the callbacks set
 * in makeList turn the list's doings into store actions. The list is made lazily, by list() or the
 * first showEvent; render does nothing until then, and makeList renders the current state itself.
 * showEvent and event hand the window's undo manager to the store, skipping a manager already
 * handed. remove splits failed creations, which are discarded, from stored reminders, whose
 * removal goes through the namer.
 */
#include "menubar/views/PopoverListContainerWidget.hpp"

#include "menubar/PopoverListRows.hpp"
#include "menubar/views/PopoverEnvironment.hpp"
#include "menubar/views/PopoverListView.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/ui/PinnedLayout.hpp"

#include <QEvent>

#include <algorithm>
#include <iterator>

namespace tidemark {

PopoverListContainerWidget::PopoverListContainerWidget(
    std::shared_ptr<PopoverListStore> store, std::shared_ptr<const Clock> clock, QWidget* parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_clock(std::move(clock))
{
    // The sink captures this, so it is cancelled in the destructor before the rest of the widget
    // goes.
    m_subscription = m_store->statePublisher().sink(
        [this](const PopoverListContainerView::State& state) { render(state); });
}

PopoverListContainerWidget::~PopoverListContainerWidget()
{
    // The list outlives this part of the widget (its base deletes it): a title field it
    // closes on the way, as the window hides, must find nobody to tell.
    if (m_list)
        m_list->setCallbacks({});
    m_subscription.cancel();
    m_ticks.cancel();
}

PopoverListView* PopoverListContainerWidget::list() const
{
    // list() is const but may create the list and set m_list, hence the cast.
    return const_cast<PopoverListContainerWidget*>(this)->makeList();
}

PopoverListView* PopoverListContainerWidget::makeList()
{
    if (m_list)
        return m_list;
    using Action = PopoverListContainerView::Action;
    m_list = new PopoverListView(m_clock, this);
    addPinnedSubview(this, m_list);
    m_list->setAccessibleName(
        QString::fromStdString(localized("Reminders", "all_reminders_label")));
    // Keyboard focus given to this widget passes on to the list.
    setFocusProxy(m_list);

    PopoverListCallbacks callbacks;
    callbacks.selection = [this](const std::set<std::string>& ids) {
        m_store->dispatch(Action::Selection { ids });
    };
    callbacks.focusChange = [this](const std::optional<AnyReminder>& left,
                                const std::optional<std::string>& entered) {
        // One focus change can yield several actions; they are dispatched in the order given.
        for (const auto& action : popoverFocusChange(left, entered, m_store->state().selection))
            m_store->dispatch(action);
    };
    callbacks.edit = [this](PopoverListSection section, ReminderList items) {
        if (section == PopoverListSection::current)
            m_store->dispatch(Action::CurrentItems { std::move(items) });
        else
            m_store->dispatch(Action::PastItems { std::move(items) });
    };
    callbacks.revert
        = [this](const std::string& id) { m_store->dispatch(Action::RevertEdit { id }); };
    callbacks.remove = [this](const std::set<std::string>& ids) { remove(ids); };
    callbacks.retry = [this](const FailedReminderChange& change) {
        m_store->dispatch(Action::Retry { change });
    };
    callbacks.discard
        = [this](const std::string& id) { m_store->dispatch(Action::Discard { { id } }); };
    m_list->setCallbacks(std::move(callbacks));

    // States published before the list existed were dropped by render, so the list is filled from
    // the store's current state here.
    render(m_store->state());
    return m_list;
}

void PopoverListContainerWidget::render(const PopoverListContainerView::State& state)
{
    if (!m_list)
        return; // it reads the state as it is made
    m_list->setFormatter(state.formatter);
    // The lists share their reminders with the state: the list holds them, not copies.
    m_list->setLists(state.currentItems, state.pastItems);
    m_list->setFailures(state.failures);
    m_list->setSelectedIDs(state.selection);
    // The tick subscription is made again only when the timer's id changes or the old one has
    // lapsed, not on every state.
    if (state.timer.id != m_timerID || !m_ticks.isActive()) {
        m_timerID = state.timer.id;
        PopoverListView* list = m_list;
        // The raw list pointer is captured; m_ticks is cancelled in the destructor, before the
        // base deletes the list.
        m_ticks = state.timer.publisher.sink([list](const rx::Unit&) { list->tick(); });
    }
}

void PopoverListContainerWidget::remove(const std::set<std::string>& ids)
{
    using Action = PopoverListContainerView::Action;
    // A creation that failed holds nothing to remove: removing its row lets it go.
    auto failed = failedCreationIDs(m_store->state(), ids);
    if (!failed.empty())
        m_store->dispatch(Action::Discard { failed });
    std::set<std::string> stored;
    // Both sets are sorted, as set_difference needs: ids {a, b, c} with failed {b} leave stored
    // {a, c}.
    std::set_difference(
        ids.begin(), ids.end(), failed.begin(), failed.end(), std::inserter(stored, stored.end()));
    // When every id was a failed creation (ids {b}, failed {b}), the discard was the whole
    // removal. An empty ids still goes on to an empty removal.
    if (stored.empty() && !ids.empty())
        return;
    const Action removal = popoverListRemoval(m_store->state(), stored, *m_clock);
    // Only a removal that touches something can make a step to name.
    bool touchesSomething = false;
    if (const auto* update = caseOf<Action::Update>(removal))
        touchesSomething = !update->reminders.empty();
    else if (const auto* deletion = caseOf<Action::Delete>(removal))
        touchesSomething = !deletion->ids.empty();
    // The namer is told whether the removal touches anything, besides the undo manager and the
    // step's name.
    m_namer.perform(environmentValue(this, undoManagerKey),
        localized("MainMenu", "remove_action_label"), touchesSomething,
        [this, &removal] { m_store->dispatch(removal); });
}

void PopoverListContainerWidget::handUndoManager()
{
    const auto manager = environmentValue(this, undoManagerKey);
    // m_handedOnce is needed because a null manager equals the lock of an expired or empty weak
    // pointer: without it a null manager would never be handed the first time.
    if (m_handedOnce && manager == m_handedUndoManager.lock())
        return;
    m_handedOnce = true;
    m_handedUndoManager = manager;
    m_store->dispatch(PopoverListContainerView::Action::UndoManager { manager });
}

void PopoverListContainerWidget::showEvent(QShowEvent* event)
{
    makeList();
    QWidget::showEvent(event);
    // Each time the list comes on screen its window's undo manager becomes the store's.
    m_handedOnce = false;
    handUndoManager();
}

bool PopoverListContainerWidget::event(QEvent* event)
{
    // Only while visible: a hidden widget hands its manager in showEvent when it comes on screen.
    if ((isEnvironmentChange(event) || event->type() == QEvent::ParentChange) && isVisible())
        handUndoManager();
    return QWidget::event(event);
}

} // namespace tidemark

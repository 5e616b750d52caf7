/*
 * Keeps a copy of the toolbar store's action menu up to date and turns each menu command into one
 * dispatched toolbar action. New store states and change signals from the current undo manager
 * both end in refresh, which rebuilds the menu and calls the observers only if it differs.
 * Observers live in a shared list keyed by a rising counter, so each token removes just its own
 * entry, and a token that outlives the bridge finds the list gone and does nothing.
 */
#include "menubar/views/PopoverToolbarViewModelBridge.hpp"

#include "core/connectors/MenuBarConnectors.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/UndoManager.hpp"

namespace tidemark {

PopoverToolbarViewModelBridge::PopoverToolbarViewModelBridge(
    std::shared_ptr<PopoverToolbarStore> store)
    : m_store(std::move(store))
    , m_moreMenu(popoverMoreMenu(AppInfo::name()))
    , m_observers(std::make_shared<std::vector<std::pair<int, std::function<void()>>>>())
{
    // Reads the current state first, so the menu is filled before any state is published.
    receive(m_store->state());
    m_stateSubscription = m_store->statePublisher().sink(
        [this](const PopoverToolbar::State& state) { receive(state); });
}

rx::Cancellable PopoverToolbarViewModelBridge::onChange(std::function<void()> observer)
{
    const int key = m_nextObserver++;
    m_observers->emplace_back(key, std::move(observer));
    // Weak, so the token keeps nothing alive.
    std::weak_ptr<std::vector<std::pair<int, std::function<void()>>>> weak = m_observers;
    return rx::Cancellable([weak, key] {
        if (auto observers = weak.lock())
            std::erase_if(*observers, [key](const auto& entry) { return entry.first == key; });
    });
}

void PopoverToolbarViewModelBridge::receive(const PopoverToolbar::State& state)
{
    // Compared by pointer: the same manager arriving in a new state keeps its subscription.
    if (state.undoManager != m_undoManager) {
        // A new manager (or none): read it now, and again on each of its changes.
        m_undoManager = state.undoManager;
        // Dropping the old token first stops the previous manager from refreshing this bridge.
        m_undoSubscription = {};
        if (m_undoManager)
            m_undoSubscription
                = m_undoManager->changes().sink([this](const rx::Unit&) { refresh(); });
    }
    refresh();
}

void PopoverToolbarViewModelBridge::refresh()
{
    PopoverActionMenu menu = popoverActionMenu(m_store->state(), m_undoManager.get());
    // An equal menu notifies nobody, so a state change that leaves the menu as it was costs the
    // observers nothing.
    if (menu == m_actionMenu)
        return;
    m_actionMenu = std::move(menu);
    const auto observers = *m_observers; // an observer may stop observing while called
    for (const auto& [key, observer] : observers)
        observer();
}

void PopoverToolbarViewModelBridge::removeSelected()
{
    // The removal action is derived from the store's state at the moment of the command.
    m_store->dispatch(popoverRemoveSelectedAction(m_store->state()));
}

void PopoverToolbarViewModelBridge::selectAll()
{
    m_store->dispatch(PopoverToolbar::Action::SelectAll {});
}

void PopoverToolbarViewModelBridge::undo()
{
    m_store->dispatch(PopoverToolbar::Action::Undo {});
}

void PopoverToolbarViewModelBridge::redo()
{
    m_store->dispatch(PopoverToolbar::Action::Redo {});
}

void PopoverToolbarViewModelBridge::openSettings()
{
    m_store->dispatch(PopoverToolbar::Action::OpenSettings {});
}

void PopoverToolbarViewModelBridge::openWhatsNew()
{
    m_store->dispatch(PopoverToolbar::Action::OpenWhatsNew {});
}

void PopoverToolbarViewModelBridge::openHelp()
{
    m_store->dispatch(PopoverToolbar::Action::OpenHelp {});
}

void PopoverToolbarViewModelBridge::quit()
{
    m_store->dispatch(PopoverToolbar::Action::Quit {});
}

std::shared_ptr<PopoverToolbarDelegate> PopoverToolbarDelegate::make(const AppStoreRef& mainStore)
{
    auto delegate = std::make_shared<PopoverToolbarDelegate>();
    delegate->store = mainStore->connect(Connectors::PopoverToolbarConnector {});
    // The bridge shares the derived store the delegate holds.
    delegate->bridge = std::make_unique<PopoverToolbarViewModelBridge>(delegate->store);
    return delegate;
}

} // namespace tidemark

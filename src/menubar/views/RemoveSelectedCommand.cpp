/*
 * A menu action bound to a derived store: render copies the state's title into text and tooltip
 * and enables the action only when the state is not disabled, at construction and on each new
 * state. Triggering reads the state at that moment and either calls the given removal with the
 * selection or dispatches the store's own action.
 */
#include "menubar/views/RemoveSelectedCommand.hpp"

#include "core/connectors/MenuBarConnectors.hpp"
#include "core/state/AppState.hpp"

#include <QKeySequence>

#include <utility>

namespace tidemark {

RemoveSelectedCommand::RemoveSelectedCommand(
    std::shared_ptr<RemoveSelectedCommandStore> store, Removal removal, QObject* parent)
    : QAction(parent)
    , m_store(std::move(store))
    , m_removal(std::move(removal))
{
    setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // Anywhere in the popover, also while a menu of it is open.
    setShortcutContext(Qt::WindowShortcut);
    setShortcutVisibleInContextMenu(true);
    connect(this, &QAction::triggered, this, [this] {
        const auto& state = m_store->state();
        // A disabled state does nothing even when the action is triggered.
        if (state.isDisabled())
            return;
        if (m_removal)
            m_removal(state.selection);
        else
            m_store->dispatch(RemoveSelectedCommandView::action(state));
    });
    render(m_store->state());
    m_subscription = m_store->statePublisher().sink(
        [this](const RemoveSelectedCommandView::State& state) { render(state); });
}

RemoveSelectedCommand::RemoveSelectedCommand(const AppStoreRef& mainStore,
    std::shared_ptr<const Clock> clock, Removal removal, QObject* parent)
    : RemoveSelectedCommand(
        mainStore->connect(Connectors::RemoveSelectedCommandConnector { std::move(clock) }),
        std::move(removal), parent)
{
}

void RemoveSelectedCommand::render(const RemoveSelectedCommandView::State& state)
{
    const QString title = QString::fromStdString(state.title());
    // Text and tooltip are set only when the title changed.
    if (text() != title) {
        setText(title);
        setToolTip(title);
    }
    setEnabled(!state.isDisabled());
}

} // namespace tidemark

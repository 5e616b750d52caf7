#include "menubar/views/RemoveSelectedCommand.hpp"

#include "core/connectors/MenuBarConnectors.hpp"
#include "core/state/AppState.hpp"

#include <QKeySequence>

#include <utility>

namespace tidemark {

RemoveSelectedCommand::RemoveSelectedCommand(
    std::shared_ptr<RemoveSelectedCommandStore> store, QObject* parent)
    : QAction(parent)
    , m_store(std::move(store))
{
    setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // Anywhere in the popover, also while a menu of it is open.
    setShortcutContext(Qt::WindowShortcut);
    setShortcutVisibleInContextMenu(true);
    connect(this, &QAction::triggered, this, [this] {
        const auto& state = m_store->state();
        if (!state.isDisabled())
            m_store->dispatch(RemoveSelectedCommandView::action(state));
    });
    render(m_store->state());
    m_subscription = m_store->statePublisher().sink(
        [this](const RemoveSelectedCommandView::State& state) { render(state); });
}

RemoveSelectedCommand::RemoveSelectedCommand(
    const AppStoreRef& mainStore, std::shared_ptr<const Clock> clock, QObject* parent)
    : RemoveSelectedCommand(
        mainStore->connect(Connectors::RemoveSelectedCommandConnector { std::move(clock) }), parent)
{
}

void RemoveSelectedCommand::render(const RemoveSelectedCommandView::State& state)
{
    const QString title = QString::fromStdString(state.title());
    if (text() != title) {
        setText(title);
        setToolTip(title);
    }
    setEnabled(!state.isDisabled());
}

} // namespace tidemark

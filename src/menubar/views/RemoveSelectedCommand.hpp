#pragma once

#include "core/Store.hpp"
#include "menubar/RemoveSelectedCommandView.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "toolkit/MainStore.hpp"

#include <QAction>

#include <memory>

namespace tidemark {

using RemoveSelectedCommandStore
    = Store<RemoveSelectedCommandView::State, RemoveSelectedCommandView::Action>;

// The popover's Edit command that removes the selected reminders, Ctrl+Delete anywhere in
// its window; the rows' context menu shows this same action. Its title ("Remove 2
// Reminders", "Remove All"), whether it is enabled (only with a selection) and what it
// sends (archive or delete, as the removal mode says) follow the store.
class RemoveSelectedCommand final : public QAction {
public:
    explicit RemoveSelectedCommand(
        std::shared_ptr<RemoveSelectedCommandStore> store, QObject* parent = nullptr);
    // Connected to the main store; archived reminders are completed at `clock`'s now.
    RemoveSelectedCommand(
        const AppStoreRef& mainStore, std::shared_ptr<const Clock> clock, QObject* parent);

    const std::shared_ptr<RemoveSelectedCommandStore>& store() const { return m_store; }

private:
    void render(const RemoveSelectedCommandView::State& state);

    std::shared_ptr<RemoveSelectedCommandStore> m_store;
    rx::Cancellable m_subscription;
};

} // namespace tidemark

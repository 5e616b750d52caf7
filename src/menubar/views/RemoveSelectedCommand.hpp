#pragma once

#include "core/Store.hpp"
#include "menubar/RemoveSelectedCommandView.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "toolkit/MainStore.hpp"

#include <QAction>

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace tidemark {

using RemoveSelectedCommandStore
    = Store<RemoveSelectedCommandView::State, RemoveSelectedCommandView::Action>;

// The popover's Edit command that removes the selected reminders, Ctrl+Delete anywhere in
// its window; the rows' context menu, the Delete key and the header's remove entry trigger
// this same action. Its title ("Remove 2 Reminders", "Remove All") and whether it is enabled
// (only with a selection) follow the store. Triggered, it hands the selection to its
// removal, the popover list's own (archive or delete as the removal mode says, a failed
// creation's row let go, the undo step named "Remove"); a command given none sends what its
// store says.
class RemoveSelectedCommand final : public QAction {
public:
    using Removal = std::function<void(const std::set<std::string>& ids)>;

    explicit RemoveSelectedCommand(std::shared_ptr<RemoveSelectedCommandStore> store,
        Removal removal = {}, QObject* parent = nullptr);
    // Connected to the main store; archived reminders are completed at `clock`'s now.
    RemoveSelectedCommand(const AppStoreRef& mainStore, std::shared_ptr<const Clock> clock,
        Removal removal, QObject* parent);

    const std::shared_ptr<RemoveSelectedCommandStore>& store() const { return m_store; }

private:
    void render(const RemoveSelectedCommandView::State& state);

    std::shared_ptr<RemoveSelectedCommandStore> m_store;
    Removal m_removal;
    rx::Cancellable m_subscription;
};

} // namespace tidemark

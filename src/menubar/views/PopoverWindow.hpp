#pragma once

#include "platform/ui/Window.hpp"
#include "toolkit/MainStore.hpp"

#include <memory>

namespace tidemark {

struct PopoverToolbarDelegate;

// The popover window in the windows store: the panel, and the toolbar's store and bridge,
// which live as long as this state keeps them.
struct PopoverWindowState {
    WindowRef window;
    std::shared_ptr<PopoverToolbarDelegate> toolbarDelegate;

    bool operator==(const PopoverWindowState&) const = default;
};

struct PopoverWindowAction {
    bool isPresented;
    bool operator==(const PopoverWindowAction&) const = default;
};

// The panel keeps no state of its own: showing, placing and closing are the windows store's.
void reducePopoverWindow(PopoverWindowState& state, const PopoverWindowAction& action);

// Lets the panel go of the main store (see `PopoverPanel::letGoOfStore`).
void tearDownPopoverWindow(PopoverWindowState& state);

// The panel and its toolbar for the main store, hidden; built once when the windows store
// receives the main store.
PopoverWindowState makePopoverWindow(const AppStoreRef& store);

} // namespace tidemark

/*
 * Applies menu-bar-extra actions. `IsEnabled` replaces or drops the status item, and `Window` pins
 * the view that the environment builds for a store onto the item's button. The drag-drop and
 * scroll entry points both pass through to the same reducer.
 */
#include "menubar/views/MenuBarExtra.hpp"

#include "platform/ui/PinnedLayout.hpp"
#include "platform/ui/StatusBarButton.hpp"
#include "platform/ui/StatusItem.hpp"

#include <QWidget>

namespace tidemark {

void MenuBarExtraState::reduce(const MenuBarExtraAction& action, StatusBar& statusBar)
{
    // All other cases leave the state unchanged here.
    if (const auto* enabled = caseOf<MenuBarExtraAction::IsEnabled>(action)) {
        isEnabled = enabled->value;
        // The old item goes first, so the new one takes its place in the bar.
        item.reset();
        // When disabled, the item stays empty.
        if (enabled->value)
            item = statusBar.statusItem(StatusItem::variableLength);
    }
}

namespace {

void reduceMenuBarExtra(MenuBarExtraState& state, const MenuBarExtraAction& action,
    const MenuBarExtraEnvironment& environment)
{
    if (const auto* window = caseOf<MenuBarExtraAction::Window>(action)) {
        // Nothing is pinned when there is no item, no button or no content factory.
        if (!state.item || !state.item->button() || !static_cast<bool>(environment.content))
            return;
        // A null view from the factory is skipped.
        if (QWidget* view = environment.content(window->store))
            addPinnedSubview(state.item->button(), view);
        return;
    }
    // Without a status bar, actions other than `Window` are dropped.
    if (environment.statusBar)
        state.reduce(action, *environment.statusBar);
}

} // namespace

void reduceDragDropMenuBarExtra(MenuBarExtraState& state, const MenuBarExtraAction& action,
    const MenuBarExtraEnvironment& environment)
{
    reduceMenuBarExtra(state, action, environment);
}

void reduceScrollMenuBarExtra(MenuBarExtraState& state, const MenuBarExtraAction& action,
    const MenuBarExtraEnvironment& environment)
{
    reduceMenuBarExtra(state, action, environment);
}

} // namespace tidemark

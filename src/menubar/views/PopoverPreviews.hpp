#pragma once

#include "core/state/AppState.hpp"
#include "platform/foundation/Date.hpp"
#include "toolkit/PreviewRegistry.hpp"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tidemark {

// The moment the previews stand at, and a state with these reminders (each due `seconds`
// from then, starting half an hour before; none: undated), selection and banners, the
// popover presented.
Date popoverPreviewNow();
struct PopoverPreviewReminder {
    std::string id;
    std::string title;
    std::optional<double> dueIn;
};
AppState popoverPreviewState(const std::vector<PopoverPreviewReminder>& reminders,
    const std::set<std::string>& selection = {}, const std::set<PopoverNotification>& banners = {});
// A list of `count` reminders, due every two minutes from five minutes ago on.
std::vector<PopoverPreviewReminder> popoverPreviewReminders(int count);

// The popover's states for the preview program: empty; current and past reminders; a
// selected row and an edited one; the review banner; the action menu, the more menu and a
// row's context menu.
void registerPopoverPreviews(PreviewRegistry& registry);

} // namespace tidemark

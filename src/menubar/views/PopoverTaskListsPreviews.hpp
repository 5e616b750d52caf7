#pragma once

#include "toolkit/PreviewRegistry.hpp"

namespace tidemark {

// The popover while the task lists are chosen but cannot be used (refused, and no list), and
// while they hold tasks other programs wrote, due on other days than today.
void registerPopoverTaskListsPreviews(PreviewRegistry& registry);

} // namespace tidemark

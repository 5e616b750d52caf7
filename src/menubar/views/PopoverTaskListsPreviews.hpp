#pragma once

#include "toolkit/PreviewRegistry.hpp"

namespace tidemark {

// The popover while the task lists are chosen but cannot be used: refused, and no list.
void registerPopoverTaskListsPreviews(PreviewRegistry& registry);

} // namespace tidemark

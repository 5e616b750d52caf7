#pragma once

#include "toolkit/PreviewRegistry.hpp"

namespace tidemark {

// The previews of the menu bar's views.
void registerMenubarPreviews(PreviewRegistry& registry);

} // namespace tidemark

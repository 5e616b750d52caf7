#pragma once

class QWidget;

namespace tidemark {

class PreviewRegistry;

// The previews of the toolkit's own views.
void registerToolkitPreviews(PreviewRegistry& registry);

// The sample card of the toolkit: 230 × 270, popover material, a 1 px border, a shadow and
// two alert buttons, on a transparent surface with room for the shadow. Also measured by the
// toolkit's benchmark.
QWidget* makeSampleCard();

} // namespace tidemark

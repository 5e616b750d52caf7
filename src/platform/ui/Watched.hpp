#pragma once

class QWidget;

namespace tidemark {

// Whether a change to `widget` happens where someone can watch it: the widget is shown, in a
// window that is put on a screen. A view moves such a change and lets every other one (made
// while it is hidden, or while it is only drawn into images: previews, pictures of the
// program) take its end at once, so that an image never shows a moment of a motion.
bool changesAreWatched(const QWidget* widget);

} // namespace tidemark

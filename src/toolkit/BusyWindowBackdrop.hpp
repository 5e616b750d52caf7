#pragma once

#include <QImage>
#include <QSize>

class QWidget;

namespace tidemark {

// Another program's window full of small high-contrast detail (lines of text, a toolbar of
// icons), as a desktop may show it behind a panel: what must never read as part of the panel.
// Its colours are its own, whatever the scheme of the views over it. With `blurred`, it is
// drawn as a compositor that blurs behind a window shows it.
QImage busyWindowImage(QSize size, double devicePixelRatio, bool blurred);

// `view` over such a window, with `margin` of it shown around the view (where a card's shadow
// falls). With `blurred`, the window is drawn blurred and the view is told that what lies behind
// it is blurred (blurredBehindKey), so its material is translucent; without, the window is sharp
// and the material opaque. For previews of the materials; the returned widget owns the view.
QWidget* overBusyWindow(QWidget* view, bool blurred, int margin = 24);

} // namespace tidemark

#pragma once

#include <QRect>

#include <optional>
#include <vector>

class QWidget;

// What of a window the X server shows, and where it lets the pointer through: the window's
// shapes, and the background the server clears it to.

namespace tidemark::x11 {

// A translucent (32-bit) window's background becomes the transparent pixel: the server clears
// what it exposes of the window (as it maps it, where its shape grows) before telling the
// program, which then need not paint those parts itself. Without it an unpainted part shows
// what lay beneath the window when it was mapped. Once per native window; false where the
// window is not a translucent X11 window.
bool setTransparentBackground(QWidget* window);

// The X Shape extension, on a window with a native window (any time, mapped or not; the
// shape stays with the native window until it is destroyed). Rectangles are in the window's
// own coordinates, in device-independent pixels; none (nullopt) gives the window back its
// default shape. Each returns false where it cannot act (no X display, no shape extension, no
// native window). The requests wait in the connection's buffer and go out with the next write
// to the server (a frame's, or Qt's before the event loop sleeps): a window changing both of
// its shapes costs no write of its own.
//
// The input shape: the window takes the pointer only over `rects` (an empty list: nowhere), and
// presses elsewhere reach what lies beneath. Unlike a widget mask, it leaves the drawing alone.
// By default it follows the bounding shape.
bool setInputShape(QWidget* window, const std::optional<std::vector<QRect>>& rects);
// The bounding shape: the window shows only over `rects`. By default, its whole rectangle.
bool setBoundingShape(QWidget* window, const std::optional<std::vector<QRect>>& rects);

} // namespace tidemark::x11

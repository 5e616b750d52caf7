#pragma once

// For test programs with the Qt main (tidemark_testmain_qt), which holds this.

#include <QImage>
#include <QPoint>
#include <QRect>

#include <gtest/gtest.h>

#include <functional>

namespace tidemark::test {

// Whether the screen at `place` (global, in logical pixels) shows `drawn` (the view's own
// drawing of that place, `ratio` device pixels to a logical one), within two levels in each
// channel, waiting up to 10 s for the server to catch up. Without a compositing manager a
// window's premultiplied pixels stand on the black root as they are. Only the device pixels
// `counts` accepts are compared; it takes a pixel's place in `drawn` and on the screen (both in
// device pixels).
testing::AssertionResult screenMatches(const QImage& drawn, const QRect& place, int ratio,
    const std::function<bool(QPoint inDrawn, QPoint onScreen)>& counts);

} // namespace tidemark::test

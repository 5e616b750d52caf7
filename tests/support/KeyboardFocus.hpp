#pragma once

// Include only from test programs that link Qt Widgets (through the library under test); the
// support library itself does not.

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace tidemark::test {

// `widget`'s window (or `root`, one of its ancestors) rendered whole at `ratio` (its background
// and every child, as the screen shows it), cut to the rectangle `widget` covers.
inline QImage renderedArea(QWidget* widget, double ratio, QWidget* root = nullptr)
{
    QWidget* window = root ? root : widget->window();
    QImage whole(window->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    whole.setDevicePixelRatio(ratio);
    whole.fill(Qt::transparent);
    window->render(
        &whole, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    const QRect area(widget->mapTo(window, QPoint(0, 0)) * ratio, widget->size() * ratio);
    return whole.copy(area);
}

// How many pixels of two images of one size differ by more than `tolerance` in a channel.
inline int differingPixels(const QImage& a, const QImage& b, int tolerance = 24)
{
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance
                || std::abs(qGreen(p) - qGreen(q)) > tolerance
                || std::abs(qBlue(p) - qBlue(q)) > tolerance
                || std::abs(qAlpha(p) - qAlpha(q)) > tolerance)
                ++count;
        }
    }
    return count;
}

// Tab (Shift+Tab `backwards`) pressed where the keyboard is, as the user presses it: sent to the
// widget that has the focus, or to `window` while none has.
inline void pressTab(QWidget* window, bool backwards = false)
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(target, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
        backwards ? Qt::ShiftModifier : Qt::NoModifier);
}

// `key` pressed and let go on `widget`, delivered at once (no window needs to be shown).
inline void pressKey(QWidget* widget, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
}

} // namespace tidemark::test

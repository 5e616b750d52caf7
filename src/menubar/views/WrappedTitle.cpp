/*
 * Measures and draws a title with one shared layout routine, so the height the list reserves and
 * the lines it paints come from the same wrap option and width. The height call skips layout
 * entirely when the text fits on a single line, while painting always lays the text out before
 * drawing it.
 */
#include "menubar/views/WrappedTitle.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace tidemark {

namespace {

// Lays `text` out in lines of `width`; gives the number of lines.
int layOut(QTextLayout& layout, double width)
{
    layout.setTextOption(WrappedTitle::textOption());
    layout.beginLayout();
    int lines = 0;
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A width below one point is raised to one, so a zero or negative width still gives each
        // line room to advance.
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++lines;
    }
    layout.endLayout();
    return lines;
}

} // namespace

QTextOption WrappedTitle::textOption()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

double WrappedTitle::height(const QString& text, const QFont& font, double width)
{
    const QFontMetricsF metrics(font);
    // Most titles fit on their line: they need no layout.
    if (text.isEmpty() || metrics.horizontalAdvance(text) <= width)
        return metrics.height();
    QTextLayout layout(text, font);
    const int lines = layOut(layout, width);
    // A layout that makes no lines still counts as one; three lines at a 15-point line height give
    // 45.
    return std::max(1, lines) * metrics.height();
}

void WrappedTitle::paint(
    QPainter& painter, const QPointF& topLeft, const QString& text, const QFont& font, double width)
{
    QTextLayout layout(text, font);
    layOut(layout, width);
    layout.draw(&painter, topLeft);
}

} // namespace tidemark

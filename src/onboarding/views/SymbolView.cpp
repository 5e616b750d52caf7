/*
 * Paints one symbol over the widget's whole rectangle through paintSymbol, at a fixed height and a
 * width the symbol's aspect ratio asks for. The colour is chosen at each paint, from the tint if
 * one is set and otherwise from the palette's Highlight.
 */
#include "onboarding/views/SymbolView.hpp"

#include "toolkit/Style.hpp"

#include <QPainter>

#include <cmath>

namespace tidemark {

SymbolView::SymbolView(Symbol symbol, double height, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_height(height)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(int(std::lround(height)));
}

void SymbolView::setTint(Tint tint)
{
    m_tint = std::move(tint);
    update();
}

QColor SymbolView::color() const
{
    // Read at paint time, so a palette change shows at the next repaint.
    return m_tint ? m_tint(palette()) : palette().color(QPalette::Highlight);
}

QSize SymbolView::sizeHint() const
{
    // A height of 20 and an aspect ratio of 1.5 give 30 × 20; ceil keeps the width from falling
    // short.
    return { int(std::ceil(m_height * symbolAspectRatio(m_symbol))), int(std::lround(m_height)) };
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintSymbol(painter, m_symbol, rect(), color());
}

QColor successGreen(const QPalette& palette)
{
    return positiveColor(palette);
}

} // namespace tidemark

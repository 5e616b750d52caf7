#pragma once

#include <QColor>

#include <cmath>
#include <initializer_list>
#include <ostream>
#include <string>

namespace tidemark::test {

// `top` laid over `under` as a painter's source-over lays it, opaque where `under` is.
inline QColor laidOver(const QColor& top, const QColor& under)
{
    const double a = top.alphaF();
    const double b = under.alphaF();
    const double out = a + b * (1 - a);
    if (out <= 0)
        return QColor(0, 0, 0, 0);
    const auto channel = [&](double t, double u) { return (t * a + u * b * (1 - a)) / out; };
    return QColor::fromRgbF(float(channel(top.redF(), under.redF())),
        float(channel(top.greenF(), under.greenF())), float(channel(top.blueF(), under.blueF())),
        float(out));
}

// The layers from the bottom (opaque) up, laid one over the other.
inline QColor layered(std::initializer_list<QColor> fromTheBottom)
{
    QColor result(0, 0, 0);
    for (const QColor& layer : fromTheBottom)
        result = laidOver(layer, result);
    return result;
}

// The relative luminance of an opaque colour, as WCAG 2 reckons it.
inline double relativeLuminance(const QColor& colour)
{
    const auto linear
        = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
        + 0.0722 * linear(colour.blueF());
}

// The contrast of `text` (its alpha laid over the background, as it is drawn) on an opaque
// `background`: 1 to 21; body text reads from 4.5 on.
inline double contrastRatio(const QColor& text, const QColor& background)
{
    const double a = relativeLuminance(laidOver(text, background));
    const double b = relativeLuminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// WCAG 2's least contrast for body text.
inline constexpr double readableContrast = 4.5;

} // namespace tidemark::test

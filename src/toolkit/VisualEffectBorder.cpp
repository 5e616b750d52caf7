/*
 * Derives the border's colour from the scheme and opacity and its inset path from the width and
 * radius, then paints the border by stroking a continuous rounded rectangle in that colour.
 * Painting is skipped when the opacity or the width leaves nothing to show.
 */
#include "toolkit/VisualEffectBorder.hpp"

#include "toolkit/ContinuousCorners.hpp"

#include <QPainter>

#include <algorithm>

namespace tidemark {

QColor visualEffectBorderColor(ColorScheme scheme, double opacity)
{
    // Example: the dark scheme at opacity 0.5 gives white with an alpha of 0.155 × 0.5 = 0.0775.
    return withOpacity(Qt::white, (scheme == ColorScheme::light ? 0.1 : 0.155) * opacity);
}

QPainterPath visualEffectBorderPath(const QRectF& bounds, double borderWidth, double cornerRadius)
{
    const double inset = borderWidth * 0.5;
    // Example: width 1 and radius 10 give bounds inset by 0.5 on every side and a radius of 9.5.
    // The max keeps a radius smaller than the inset at 0 rather than negative.
    return continuousRoundedRect(
        bounds.adjusted(inset, inset, -inset, -inset), std::max(0.0, cornerRadius - inset));
}

void paintVisualEffectBorder(QPainter& painter, const QRectF& bounds, double borderWidth,
    double cornerRadius, double opacity, ColorScheme scheme)
{
    // Zero or negative opacity or width draws nothing at all.
    if (opacity <= 0 || borderWidth <= 0)
        return;
    // A line of `borderWidth` with butt caps and mitre joins (limit 10) along the inset path.
    strokeContinuousRoundedRect(
        painter, bounds, cornerRadius, borderWidth, visualEffectBorderColor(scheme, opacity));
}

} // namespace tidemark

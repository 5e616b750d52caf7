#pragma once

#include "platform/ui/ColorScheme.hpp"

#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace tidemark {

// The faint white hairline just inside the rounded edge of a floating surface: white at 0.1 in
// the light scheme and 0.155 in the dark one, times `opacity`.
QColor visualEffectBorderColor(ColorScheme scheme, double opacity);
// The line's centre: `bounds` inset by half the width, with the corner radius reduced by the
// same, so the whole line lies inside the bounds and follows the surface's own corners.
QPainterPath visualEffectBorderPath(const QRectF& bounds, double borderWidth, double cornerRadius);
void paintVisualEffectBorder(QPainter& painter, const QRectF& bounds, double borderWidth,
    double cornerRadius, double opacity, ColorScheme scheme);

} // namespace tidemark

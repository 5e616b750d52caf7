#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace tidemark {

// The barely tinted plate behind an editable text run: `color` at 0.05 in a continuous
// rounded rectangle of radius 4.
void paintEditingPlate(QPainter& painter, const QRectF& rect, const QColor& color);

} // namespace tidemark

#pragma once

#include <QFontMetricsF>
#include <QPointF>
#include <QString>

class QPainter;

namespace tidemark {

// Text whose digits all take the advance of the font's widest digit, centred in it, as
// tabular figures do: a number that counts keeps its width whatever its digits are ("11:11"
// is as wide as "88:88"), whether or not the font's own digits are of one width. The text
// between the digits keeps its own shaping.

// The width of `text` so written.
double tabularTextWidth(const QFontMetricsF& metrics, const QString& text);

// Draws `text` so, in the painter's font and pen, its baseline starting at `baseline`.
void drawTabularText(QPainter& painter, const QPointF& baseline, const QString& text);

} // namespace tidemark

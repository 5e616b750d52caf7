#pragma once

#include <QImage>
#include <QPolygonF>
#include <QRect>
#include <QRegion>
#include <QRgb>

#include <functional>
#include <vector>

namespace tidemark {

// Antialiased fills of polygons under the non-zero rule, computed and blended on the calling
// thread. Qt's raster engine hands every fill of more than about a hundred spans to its thread
// pool and waits for it; on a machine whose processors went idle between two frames, waking
// those threads (or a paint thread of one's own) now and then takes milliseconds. A frame that
// follows the pointer fills its few shapes here instead.
//
// Each pixel is covered by the exact area of the shape over it (the signed areas of the edges,
// summed along the row), so edges look as Qt's own antialiasing draws them, within a level or
// two of alpha.
class CoverageFill {
public:
    // Coverage within `bounds`, in the target image's pixels.
    explicit CoverageFill(const QRect& bounds);

    // Adds a closed outline (the last point joins the first) in the target's pixels; one with a
    // point that is not a finite number is left out.
    void add(const QPolygonF& polygon);
    void add(const std::vector<QPolygonF>& polygons);

    // Blends the colour of each row (premultiplied ARGB, from `rowColour(y)`), weighted by the
    // coverage and by `opacity`, over `target` (Format_ARGB32_Premultiplied) within `clip`,
    // then starts again from no coverage.
    void blend(QImage& target, const QRegion& clip, const std::function<QRgb(int y)>& rowColour,
        double opacity);

    // The coverage of one pixel, 0 to 1 (before blend() clears it).
    double coverage(int x, int y) const;

private:
    void addLine(QPointF from, QPointF to);

    QRect m_bounds;
    int m_stride = 0;
    std::vector<float> m_area;
};

} // namespace tidemark

#include "platform/ui/CoverageFill.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tidemark {

namespace {

// `x` (premultiplied ARGB) times `a` / 255, each channel rounded.
inline uint byteMul(uint x, uint a)
{
    uint t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
    x &= 0xff00ff00;
    return x | t;
}

} // namespace

CoverageFill::CoverageFill(const QRect& bounds)
    : m_bounds(bounds.normalized())
    , m_stride(std::max(0, m_bounds.width()) + 2)
    , m_area(std::size_t(m_stride) * std::size_t(std::max(0, m_bounds.height())), 0.0f)
{
}

void CoverageFill::add(const QPolygonF& polygon)
{
    if (polygon.size() < 2 || m_bounds.isEmpty())
        return;
    // An outline with a point that is not a number is left out whole: its other edges alone
    // would cover the rest of every row they cross.
    for (const QPointF& point : polygon) {
        if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
            return;
    }
    const QPointF shift(-m_bounds.x(), -m_bounds.y());
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF& from = polygon[i];
        const QPointF& to = polygon[(i + 1) % polygon.size()];
        addLine(from + shift, to + shift);
    }
}

void CoverageFill::add(const std::vector<QPolygonF>& polygons)
{
    for (const QPolygonF& polygon : polygons)
        add(polygon);
}

// Each edge leaves, in every row it crosses, the signed area between it and the row's right
// end: summed along the row, those give how much of each pixel lies inside. Downward edges
// count one way, upward ones the other; non-zero is the magnitude of the sum, up to 1.
void CoverageFill::addLine(QPointF from, QPointF to)
{
    const double width = m_bounds.width();
    const double height = m_bounds.height();
    if (from.y() == to.y())
        return;
    double direction = 1;
    if (from.y() > to.y()) {
        std::swap(from, to);
        direction = -1;
    }
    if (to.y() <= 0 || from.y() >= height)
        return;
    const double dxdy = (to.x() - from.x()) / (to.y() - from.y());
    double x = from.x();
    double top = from.y();
    if (top < 0) {
        x -= top * dxdy;
        top = 0;
    }
    const double end = std::min(to.y(), height);
    const int last = int(std::ceil(end));
    for (int y = int(std::floor(top)); y < last; ++y) {
        const double dy = std::min<double>(y + 1, end) - std::max<double>(y, top);
        const double next = x + dxdy * dy;
        const double d = dy * direction;
        // Left of the area the edge covers nothing; right of it, all of it: clamping to the
        // area keeps what lies inside exact.
        const double left = std::clamp(std::min(x, next), 0.0, width);
        const double right = std::clamp(std::max(x, next), 0.0, width);
        float* row = m_area.data() + std::size_t(y) * std::size_t(m_stride);
        const int first = int(std::floor(left));
        const int past = int(std::ceil(right));
        if (past <= first + 1) {
            // Within one column: what lies right of the edge's middle is covered.
            const double middle = 0.5 * (x + next) - first;
            const double within = std::clamp(middle, 0.0, 1.0);
            row[first] += float(d * (1 - within));
            row[first + 1] += float(d * within);
        } else {
            const double slope = 1.0 / (right - left);
            const double startIn = left - first;
            const double firstArea = 0.5 * slope * (1 - startIn) * (1 - startIn);
            const double endIn = right - past + 1;
            const double lastArea = 0.5 * slope * endIn * endIn;
            row[first] += float(d * firstArea);
            if (past == first + 2) {
                row[first + 1] += float(d * (1 - firstArea - lastArea));
            } else {
                const double secondArea = slope * (1.5 - startIn);
                row[first + 1] += float(d * (secondArea - firstArea));
                for (int column = first + 2; column < past - 1; ++column)
                    row[column] += float(d * slope);
                const double beforeLast = secondArea + (past - first - 3) * slope;
                row[past - 1] += float(d * (1 - beforeLast - lastArea));
            }
            row[past] += float(d * lastArea);
        }
        x = next;
    }
}

double CoverageFill::coverage(int x, int y) const
{
    if (!m_bounds.contains(x, y))
        return 0;
    const float* row = m_area.data() + std::size_t(y - m_bounds.y()) * std::size_t(m_stride);
    double sum = 0;
    for (int column = 0; column <= x - m_bounds.x(); ++column)
        sum += row[column];
    return std::min(1.0, std::abs(sum));
}

void CoverageFill::blend(QImage& target, const QRegion& clip,
    const std::function<QRgb(int y)>& rowColour, double opacity)
{
    const QRect area = m_bounds & target.rect();
    const int width = m_bounds.width();
    const float scale = float(255 * std::clamp(opacity, 0.0, 1.0));
    if (!area.isEmpty() && scale > 0 && target.format() == QImage::Format_ARGB32_Premultiplied) {
        // The sums along each row, once, into alpha levels.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            float* row = m_area.data() + std::size_t(y - m_bounds.y()) * std::size_t(m_stride);
            float sum = 0;
            for (int column = 0; column < width; ++column) {
                sum += row[column];
                row[column] = std::min(1.0f, std::abs(sum)) * scale;
            }
        }
        for (const QRect& piece : clip) {
            const QRect rect = piece & area;
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                const QRgb colour = rowColour(y);
                if (qAlpha(colour) == 0)
                    continue;
                const float* levels = m_area.data()
                    + std::size_t(y - m_bounds.y()) * std::size_t(m_stride) - m_bounds.x();
                auto* pixels = reinterpret_cast<QRgb*>(target.scanLine(y));
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    const uint level = uint(levels[x] + 0.5f);
                    if (level == 0)
                        continue;
                    const uint source = byteMul(colour, level);
                    pixels[x] = source + byteMul(pixels[x], 255 - qAlpha(source));
                }
            }
        }
    }
    std::fill(m_area.begin(), m_area.end(), 0.0f);
}

} // namespace tidemark

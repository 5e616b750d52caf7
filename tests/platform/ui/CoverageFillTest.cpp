/*
 * Tests CoverageFill through its public calls: shapes are added to a pixel area, coverage(x, y)
 * reads back each pixel's covered fraction, and blend draws a per-row colour into an image within
 * a clip region. The cases check fractions at straight and diagonal edges, the cancelling of
 * outlines that wind opposite ways, that summed coverage equals area at any rotation, and that a
 * blend with nothing added since the last one leaves the image unchanged.
 */
#include "platform/ui/CoverageFill.hpp"

#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace tidemark {
namespace {

// Corners run top-left, top-right, bottom-right, bottom-left; passing false reverses them, so the
// outline winds the other way and cancels an identical clockwise one.
QPolygonF rectangle(double left, double top, double right, double bottom, bool clockwise = true)
{
    QPolygonF polygon { QPointF(left, top), QPointF(right, top), QPointF(right, bottom),
        QPointF(left, bottom) };
    if (!clockwise)
        std::reverse(polygon.begin(), polygon.end());
    return polygon;
}

TEST(CoverageFill, EachPixelIsCoveredByTheAreaOfTheShapeOverIt)
{
    struct Case {
        std::string name;
        std::vector<QPolygonF> shapes;
        QPoint pixel;
        double coverage;
    };
    // Spans x 1.5..4.5 and y 1..3.25: column 1 is covered over half its width (1.5..2) and row 3
    // over a quarter of its height (3..3.25), so pixel (1, 3) gets 0.5 × 0.25 = 0.125.
    const QPolygonF halves = rectangle(1.5, 1, 4.5, 3.25);
    const Case cases[] = {
        { "left edge through the middle", { halves }, { 1, 1 }, 0.5 },
        { "inside", { halves }, { 2, 2 }, 1 },
        { "right edge through the middle", { halves }, { 4, 1 }, 0.5 },
        { "right of it", { halves }, { 5, 1 }, 0 },
        { "a quarter of the lowest row", { halves }, { 2, 3 }, 0.25 },
        { "a corner: half of a quarter", { halves }, { 1, 3 }, 0.125 },
        { "twice over, the same way round", { halves, halves }, { 2, 2 }, 1 },
        { "twice, opposite ways round: no winding left",
            { halves, rectangle(1.5, 1, 4.5, 3.25, false) }, { 2, 2 }, 0 },
        { "a shape reaching far beyond the area", { rectangle(-50, -40, 3.5, 60) }, { 0, 0 }, 1 },
        { "its edge inside the area", { rectangle(-50, -40, 3.5, 60) }, { 3, 5 }, 0.5 },
        { "a diagonal edge halves a pixel",
            { QPolygonF { QPointF(0, 0), QPointF(8, 8), QPointF(0, 8) } }, { 3, 3 }, 0.5 },
        { "an outline with a point that is not a number is left out",
            { QPolygonF { QPointF(0, 0), QPointF(std::numeric_limits<double>::quiet_NaN(), 4),
                QPointF(0, 8) } },
            { 3, 3 }, 0 },
    };
    for (const Case& c : cases) {
        // A fresh fill for each case, so no case's shapes carry over into the next.
        CoverageFill fill(QRect(0, 0, 8, 8));
        fill.add(c.shapes);
        EXPECT_NEAR(fill.coverage(c.pixel.x(), c.pixel.y()), c.coverage, 1e-6) << c.name;
    }
}

// Summed over its pixels, the coverage of a shape is its area, whatever the slopes of its edges.
TEST(CoverageFill, CoversAsMuchAsTheShapeMeasures)
{
    for (const double angle : { 0.0, 7.0, 30.0, 45.0, 80.0 }) {
        QPolygonF circle;
        for (int i = 0; i < 720; ++i) {
            const double t = 2 * std::numbers::pi * i / 720;
            circle << QPointF(20.3 + 9.7 * std::cos(t), 17.6 + 6.1 * std::sin(t));
        }
        // Turning about (20, 18), close to the ellipse's centre, keeps it inside the 40 × 40 area
        // at every angle; the 0.2% tolerance easily covers the gap between the 720-sided outline
        // and the true ellipse.
        const QPolygonF turned
            = QTransform().translate(20, 18).rotate(angle).translate(-20, -18).map(circle);
        CoverageFill fill(QRect(0, 0, 40, 40));
        fill.add(turned);
        double sum = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x)
                sum += fill.coverage(x, y);
        }
        const double area = std::numbers::pi * 9.7 * 6.1;
        EXPECT_NEAR(sum, area, area * 0.002) << "turned by " << angle;
    }
}

TEST(CoverageFill, BlendsTheRowsColourWithinTheClipAndStartsAgain)
{
    QImage target(8, 4, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    CoverageFill fill(QRect(0, 0, 8, 4));
    fill.add(rectangle(0, 0, 8, 4));
    // Opaque red on the first rows, green below; half opacity; the last column clipped away.
    fill.blend(
        target, QRegion(0, 0, 7, 4),
        [](int y) { return y < 2 ? qRgba(255, 0, 0, 255) : qRgba(0, 255, 0, 255); }, 0.5);
    // Full coverage at opacity 0.5: 255 × 0.5 rounds to 128, which in premultiplied form gives
    // both red and alpha 128.
    EXPECT_EQ(target.pixel(0, 0), qRgba(128, 0, 0, 128));
    EXPECT_EQ(target.pixel(3, 3), qRgba(0, 128, 0, 128));
    EXPECT_EQ(qAlpha(target.pixel(7, 0)), 0) << "outside the clip";
    // Over what is there: source over.
    fill.add(rectangle(0, 0, 8, 4));
    fill.blend(
        target, QRegion(0, 0, 8, 4), [](int) { return qRgba(0, 0, 255, 255); }, 1);
    // Opaque blue drawn source-over replaces the half-transparent red entirely.
    EXPECT_EQ(target.pixel(0, 0), qRgba(0, 0, 255, 255));
    // Nothing added since: nothing drawn.
    const QImage before = target;
    fill.blend(
        target, QRegion(0, 0, 8, 4), [](int) { return qRgba(255, 255, 255, 255); }, 1);
    EXPECT_EQ(target, before);
}

} // namespace
} // namespace tidemark

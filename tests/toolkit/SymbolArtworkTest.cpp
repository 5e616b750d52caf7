// The drawn symbols keep their circles round at every size: the edge of each disc lies at the
// same distance from its centre in every direction, however large the symbol is drawn.
#include "toolkit/SymbolArtwork.hpp"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace tidemark {
namespace {

struct RoundCase {
    const char* what;
    Symbol symbol;
    // The circle in the symbol's unit box, and a distance from its centre at which nothing
    // is drawn in any direction (outside the disc, or inside the gap round it).
    QPointF centre;
    double radius;
    double clear;
    // The symbol's height on the painter, and the device's pixels per unit.
    double height;
    double ratio;
};

void PrintTo(const RoundCase& c, std::ostream* out)
{
    *out << c.what << " at " << c.height << " × " << c.ratio;
}

class SymbolCirclesTest : public testing::TestWithParam<RoundCase> { };

// Where, coming in from `clear` towards the centre, the drawing first turns more than half
// opaque.
double edgeDistance(const QImage& image, QPointF centre, double angle, double clear)
{
    const QPointF direction(std::cos(angle), std::sin(angle));
    for (double distance = clear; distance > 0; distance -= 0.25) {
        const QPointF at = centre + direction * distance;
        const QPoint pixel(int(std::floor(at.x())), int(std::floor(at.y())));
        if (!image.rect().contains(pixel))
            continue;
        if (qAlpha(image.pixel(pixel)) >= 128)
            return distance;
    }
    return 0;
}

TEST_P(SymbolCirclesTest, theEdgeLiesAtTheRadiusInEveryDirection)
{
    const RoundCase& c = GetParam();
    const double margin = 0.1 * c.height; // the badge's gap reaches past the box
    const int side = int(std::ceil((c.height + 2 * margin) * c.ratio));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(c.ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        paintSymbol(painter, c.symbol, QRectF(margin, margin, c.height, c.height), Qt::black);
    }
    const double scale = c.height * c.ratio; // device pixels per unit of the symbol's box
    const QPointF centre = (QPointF(margin, margin) + c.centre * c.height) * c.ratio;
    const double expected = c.radius * scale;
    double worst = 0;
    for (int step = 0; step < 720; ++step) {
        const double angle = step * std::numbers::pi / 360;
        const double found = edgeDistance(image, centre, angle, c.clear * scale);
        worst = std::max(worst, std::abs(found - expected));
    }
    // Antialiasing and the sampling step give a pixel; an octagon's sides lie 8 % inside.
    EXPECT_LT(worst, 1.25) << "the edge strays " << worst << " px from a circle of " << expected
                           << " px";
}

INSTANTIATE_TEST_SUITE_P(Symbols, SymbolCirclesTest,
    testing::Values(RoundCase { "sync disc", Symbol::syncCircle, { 0.5, 0.5 }, 0.5, 0.55, 48, 1 },
        RoundCase { "sync disc", Symbol::syncCircle, { 0.5, 0.5 }, 0.5, 0.55, 600, 1 },
        RoundCase { "sync disc", Symbol::syncCircle, { 0.5, 0.5 }, 0.5, 0.55, 1000, 2 },
        RoundCase { "person disc", Symbol::personCircle, { 0.5, 0.5 }, 0.5, 0.55, 48, 2 },
        RoundCase { "person disc", Symbol::personCircle, { 0.5, 0.5 }, 0.5, 0.55, 1500, 1 },
        RoundCase { "bell's badge", Symbol::bellBadge, { 0.79, 0.19 }, 0.165, 0.2, 64, 1 },
        RoundCase { "bell's badge", Symbol::bellBadge, { 0.79, 0.19 }, 0.165, 0.2, 800, 2 },
        RoundCase { "bell's badge", Symbol::bellBadge, { 0.79, 0.19 }, 0.165, 0.2, 2000, 1 }));

// The icon draws the symbol in its colour at each size asked of it, sharp on a dense screen.
TEST(SymbolIconTest, drawsTheSymbolInItsColourAtEverySize)
{
    const QColor colour(200, 40, 40);
    const QIcon icon = symbolIcon(Symbol::syncCircle, colour);
    for (const int size : { 16, 32, 128 }) {
        for (const double ratio : { 1.0, 2.0 }) {
            const QPixmap pixmap = icon.pixmap(QSize(size, size), ratio);
            const QImage image = pixmap.toImage();
            ASSERT_EQ(image.width(), int(size * ratio)) << size << " × " << ratio;
            // The disc's rim, just inside its edge on the left, is the colour given.
            const QColor rim = image.pixelColor(int(size * ratio * 0.04) + 1, image.height() / 2);
            EXPECT_EQ(rim.rgb(), colour.rgb()) << size << " × " << ratio;
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the corner stays clear";
        }
    }
}

} // namespace
} // namespace tidemark

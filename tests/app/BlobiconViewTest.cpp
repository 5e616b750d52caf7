/*
 * Checks that BlobiconView paints its stack in its colour over a white window background, with no
 * antialiasing, and stays within its bounds. The helper paints the view into a larger image filled
 * with a foreign colour, so any pixel the view draws outside its bounds would show against that
 * fill.
 */
#include "entry/views/BlobiconView.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <set>

namespace tidemark {
namespace {

// The view rendered at (margin, margin) into a larger image of `outside` pixels.
QImage rendered(BlobiconView& view, QSize size, int margin, QColor outside)
{
    QPalette palette = view.palette();
    palette.setColor(QPalette::Window, Qt::white);
    view.setPalette(palette);
    view.resize(size);
    // The margin is added on every side, placing the view at (margin, margin) with margin pixels
    // of the outside colour around it.
    QImage image(size + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32);
    image.fill(outside);
    QPainter painter(&image);
    view.render(&painter, QPoint(margin, margin));
    return image;
}

TEST(BlobiconViewTest, drawsTheStackOverTheWindowBackgroundWithHardEdgesInsideItsBounds)
{
    const QColor red(220, 0, 0);
    const QColor blue(0, 0, 255);
    BlobiconView view(red, 4, 4, 2);
    EXPECT_EQ(view.color(), red);
    const QImage image = rendered(view, QSize(22, 22), 0, blue);

    const struct {
        QPoint at;
        QColor expected;
        const char* what;
    } pixels[] = {
        { { 11, 6 }, red, "the top dot" },
        { { 11, 9 }, red, "the connector" },
        { { 11, 12 }, red, "the bottom dot" },
        { { 11, 2 }, Qt::white, "above the stack" },
        { { 11, 15 }, Qt::white, "below the stack" },
        { { 0, 0 }, Qt::white, "a corner" },
        { { 21, 21 }, Qt::white, "the other corner" },
    };
    for (const auto& p : pixels)
        EXPECT_EQ(image.pixelColor(p.at), p.expected) << p.what;

    // Without antialiasing no pixel is a blend of the two.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    // Exactly two colours are allowed: a blended edge would add a third, and an unpainted pixel
    // would leave the blue outside colour.
    EXPECT_EQ(colours, (std::set<QRgb> { red.rgba(), QColor(Qt::white).rgba() }));

    // A top dot larger than the view is cut at its bounds.
    BlobiconView large(red, 14, 4, 2);
    const QImage cut = rendered(large, QSize(10, 10), 5, blue);
    // With a margin of 5, row 4 is the last row above the view, so every pixel there must still be
    // blue.
    for (int x = 0; x < cut.width(); ++x)
        ASSERT_EQ(cut.pixelColor(x, 4), blue) << "nothing drawn above the view, x " << x;
    // The view spans x 5 to 14 and begins at row 5, so (10, 5) lies on the view's top row, inside
    // the clipped dot.
    EXPECT_EQ(cut.pixelColor(10, 5), red) << "the dot reaches the view's top edge";
}

} // namespace
} // namespace tidemark

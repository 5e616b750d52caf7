/*
 * Checks BlobiconShapes::make, which lays out a top dot, a connector and a bottom dot from their
 * lengths and an area's size. The test compares exact rectangles for five cases, then checks the
 * placement rules that every case must meet.
 */
#include "entry/BlobiconShapes.hpp"

#include <gtest/gtest.h>

namespace tidemark {
namespace {

TEST(BlobiconShapesTest, theStackSitsAtTheCentreWithItsOffsets)
{
    // Each case gives the top dot's, bottom dot's and connector's lengths, the area, and the three
    // rectangles expected. In the first, a 22×22 area puts the centre at 11,11, so the 4-point
    // bottom dot starts at 10 and the 4-point top dot ends at 11 − 1 − 2 = 8, starting at 4.
    const struct {
        const char* name;
        double top, bottom, connector;
        Size size;
        BlobiconShapes expected;
    } cases[] = {
        { "small look in the icon", 4, 4, 2, { 22, 22 },
            { Rect(9, 4, 4, 4), Rect(10, 7, 2, 4), Rect(9, 10, 4, 4) } },
        { "large look in the icon", 5, 5, 3, { 22, 22 },
            { Rect(8.5, 2, 5, 5), Rect(9.5, 5, 3, 6), Rect(8.5, 10, 5, 5) } },
        { "dots of different sizes, a wide area", 6, 2, 1, { 20, 10 },
            { Rect(7, -3, 6, 6), Rect(9.5, 3, 1, 2), Rect(9, 4, 2, 2) } },
        { "no connector", 4, 4, 0, { 10, 10 },
            { Rect(3, 0, 4, 4), Rect(5, 5, 0, 0), Rect(3, 4, 4, 4) } },
        { "an empty area: around its corner", 4, 4, 2, { 0, 0 },
            { Rect(-2, -7, 4, 4), Rect(-1, -4, 2, 4), Rect(-2, -1, 4, 4) } },
    };
    for (const auto& c : cases) {
        const auto shapes = BlobiconShapes::make(c.top, c.bottom, c.connector, c.size);
        EXPECT_EQ(shapes.topCircle, c.expected.topCircle) << c.name;
        EXPECT_EQ(shapes.connector, c.expected.connector) << c.name;
        EXPECT_EQ(shapes.bottomCircle, c.expected.bottomCircle) << c.name;

        // Whatever the lengths: every shape is centred across, the connector ends at the
        // centre, the bottom dot starts one point above it, and the top dot ends the
        // connector's length and one point above it.
        const double centreX = c.size.width / 2;
        const double centreY = c.size.height / 2;
        for (const Rect& r : { shapes.topCircle, shapes.connector, shapes.bottomCircle })
            EXPECT_DOUBLE_EQ(r.origin.x + r.size.width / 2, centreX) << c.name;
        // In every case the connector is twice its length tall (2 gives 4, 3 gives 6, 0 gives 0)
        // and ends at the centre, so in the first case it starts at 11 − 4 = 7. The dots may reach
        // outside the area, as the top dot at y −3 does in the 20×10 case.
        EXPECT_DOUBLE_EQ(shapes.connector.origin.y + shapes.connector.size.height, centreY)
            << c.name;
        EXPECT_DOUBLE_EQ(shapes.bottomCircle.origin.y, centreY - 1) << c.name;
        EXPECT_DOUBLE_EQ(
            shapes.topCircle.origin.y + shapes.topCircle.size.height, centreY - 1 - c.connector)
            << c.name;
    }
}

} // namespace
} // namespace tidemark

/*
 * Checks the layout functions for the drag gesture's time label and data-entry card, and the blob
 * icon's geometry presets, against exact rectangles worked out from fixed icon frames and screens.
 * Each frame function takes a presentation progress. At 0 the piece sits on the icon's lower end,
 * at 1 it is in its final place, and in between each coordinate is interpolated, as the 0.5 case
 * shows. The presented label is pushed back inside the screen by an 8-point margin, and the card
 * inside the window by 16 points. The look and metric structs are checked as values of progress
 * alone, plus a text scale.
 */
#include "entry/YoyoLayout.hpp"
#include "entry/BlobIcon.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace tidemark;

namespace {

// Builds a square around a centre: square({1900, 12}, 16) is (1892, 4, 16, 16), the icon frame the
// first tests use.
Rect square(Point center, double side)
{
    return { center.x - side / 2, center.y - side / 2, side, side };
}

} // namespace

TEST(YoyoLayout, TheLabelStandsBesideTheLowerEndOrCoversIt)
{
    // The icon at (1900, 12), pulled 100 points straight down.
    const BlobViewModel blob { square({ 1900, 12 }, 16), { 0, 100 }, false };
    const Size content { 120, 60 };
    // The drag offset {0, 100} moves the lower end's centre to (1900, 112), so its frame is (1892,
    // 104, 16, 16) and its leading middle is (1892, 112).
    EXPECT_EQ(yoyoTimeLabelFrame(content, 0, blob), square({ 1900, 112 }, 16))
        << "not presented: the lower end's frame";
    // Presented: x = 1892 − 4 − 120 = 1768 and y = 112 − 30 = 82, so the label's vertical middle
    // is level with the lower end's.
    EXPECT_EQ(yoyoTimeLabelFrame(content, 1, blob), Rect(1892 - 4 - 120, 112 - 30, 120, 60))
        << "presented: trailing middle 4 points short of the lower end's leading middle";
    // Halfway, each of x, y, width and height is the mean of its two ends, giving (1830, 93, 68,
    // 38), so the frame moves linearly with progress.
    EXPECT_EQ(yoyoTimeLabelFrame(content, 0.5, blob),
        Rect((1892 + 1768) / 2.0, (104 + 82) / 2.0, 68, 38));
}

TEST(YoyoLayout, ThePresentedLabelStaysEightPointsInsideTheScreen)
{
    const Size content { 120, 60 };
    const Rect full(0, 0, 1920, 1080);
    const Rect halved(0, 0, 960, 540); // the same screen at a pixel ratio of 2, in points
    const struct {
        const char* what;
        Rect screen;
        Point leading; // the lower end's leading middle point
        Rect presented;
    } cases[] = {
        { "far from every edge: beside the lower end", full, { 1000, 500 },
            { 1000 - 4 - 120, 500 - 30, 120, 60 } },
        { "lower end level with the icon: pushed down to 8 points", full, { 1880, 12 },
            { 1880 - 4 - 120, 8, 120, 60 } },
        { "lower end above the screen", full, { 1500, -40 }, { 1500 - 4 - 120, 8, 120, 60 } },
        { "lower end past the right edge", full, { 1990, 300 }, { 1920 - 8 - 120, 270, 120, 60 } },
        { "lower end at the left edge", full, { 30, 300 }, { 8, 270, 120, 60 } },
        { "lower end at the bottom", full, { 900, 1075 }, { 776, 1080 - 8 - 60, 120, 60 } },
        { "ratio 2, level with the icon", halved, { 940, 12 }, { 940 - 4 - 120, 8, 120, 60 } },
        { "ratio 2, top right corner", halved, { 980, 0 }, { 960 - 8 - 120, 8, 120, 60 } },
        { "a screen that does not start at 0", Rect(1920, 0, 1280, 1024), { 1930, 500 },
            { 1928, 470, 120, 60 } },
        { "no screen: no bounds", Rect(), { 1880, 12 }, { 1756, -18, 120, 60 } },
    };
    for (const auto& c : cases) {
        // The lower end is a 16-point square whose left-edge middle is the given leading point, so
        // each case needs to state only that point.
        const Rect lowerEnd(c.leading.x, c.leading.y - 8, 16, 16);
        // Clamping uses the screen inset by 8. For the screen at x 1920, x = 1930 − 124 = 1806 is
        // below 1928 and is raised to it. The empty Rect() applies no clamp, so y = 12 − 30 = −18
        // stays.
        EXPECT_EQ(yoyoTimeLabelFrame(content, 1, lowerEnd, c.leading, c.screen), c.presented)
            << c.what;
        EXPECT_EQ(yoyoTimeLabelFrame(content, 0, lowerEnd, c.leading, c.screen), lowerEnd)
            << c.what << ": not presented, it still covers the lower end";
        // Containment is checked only for a real screen, since with the empty one the label stands
        // partly above 0.
        if (!c.screen.isEmpty()) {
            EXPECT_TRUE(c.screen.insetBy(8, 8).contains(c.presented)) << c.what;
        }
    }
}

TEST(YoyoLayout, TheLabelsLookFollowsItsPresentation)
{
    const struct {
        bool presented;
        double blobOpacity;
        YoyoTimeLabelLook look;
    } cases[] = {
        { true, 1, { 14.5, 1, 1, 0, 1, 1, 4 } },
        { true, 0.3, { 14.5, 1, 1, 0, 1, 1, 4 } }, // no cover while presented
        { false, 1, { 0, 0, 0, 1, 0, 0, 0 } },
        { false, 0, { 0, 0, 0, 0, 0, 0, 0 } }, // nothing visible
        { false, 1.7, { 0, 0, 0, 1, 0, 0, 0 } }, // the cover's opacity is capped at 1
    };
    // Presented, the look is the same whatever the blob's opacity. Not presented, only the fourth
    // field is non-zero in these cases: it follows the blob opacity but stops at 1.
    for (const auto& c : cases)
        EXPECT_EQ(YoyoTimeLabelLook::of(c.presented, c.blobOpacity), c.look)
            << c.presented << " " << c.blobOpacity;
}

TEST(YoyoLayout, TheCardGrowsOutOfTheLowerEndAndSettlesUnderTheIcon)
{
    const Rect window(0, 0, 1920, 1080);
    const BlobViewModel blob { square({ 1900, 12 }, 16), { 1, 0 }, true };
    const Size card { 230, 140 };
    // At progress 0 the card takes the upper end's size and sits centred on the lower end, where
    // the drag left it.
    const Rect hidden
        = dragDataEntryCardFrame(card, 0, DataEntryPosition::belowMenubar, blob, window);
    EXPECT_EQ(hidden.size, blob.topBlobSize()) << "the upper end's size";
    EXPECT_EQ(hidden.center(), blob.bottomBlobFrame().center()) << "on the lower end";

    const BlobViewModel inland { square({ 1500, 12 }, 16), { 1, 0 }, true };
    EXPECT_EQ(dragDataEntryCardFrame(card, 1, DataEntryPosition::belowMenubar, inland, window),
        Rect(1500 - 115, 12 + 16, 230, 140))
        << "centred under the icon, its top 16 points (the padding) below the upper end's centre";
    // An icon near an edge of the screen: the card stays whole on it, 16 points inside.
    EXPECT_EQ(dragDataEntryCardFrame(card, 1, DataEntryPosition::belowMenubar, blob, window),
        Rect(1920 - 16 - 230, 12 + 16, 230, 140));
    // At x 30 the centred x of 30 − 115 = −85 is raised to 16, just as 1900 − 115 = 1785 above was
    // lowered to 1674 so the right edge stays 16 points in.
    const BlobViewModel leftEdge { square({ 30, 12 }, 16), { 1, 0 }, true };
    EXPECT_EQ(dragDataEntryCardFrame(card, 1, DataEntryPosition::belowMenubar, leftEdge, window),
        Rect(16, 12 + 16, 230, 140));
    // The center position ignores the icon and centres the card in the window, at (960 − 115, 540
    // − 70).
    const Rect centred = dragDataEntryCardFrame(card, 1, DataEntryPosition::center, blob, window);
    EXPECT_EQ(centred, Rect(960 - 115, 540 - 70, 230, 140));
}

TEST(YoyoLayout, ControlsAndCardScaleWithProgress)
{
    const struct {
        double progress;
        DataEntryControlsMetrics controls;
        DragDataEntryCardLook card;
    } cases[] = {
        { 0, { 0, 0, 0 }, { 0, 0, 0, 1 } },
        { 0.5, { 11, 5.5, 2 }, { 5.5, 2, 0.5, 0.5 } },
        { 1, { 22, 11, 4 }, { 11, 4, 1, 0 } },
    };
    // The three control metrics and the card look's first three fields grow linearly from 0, while
    // the card's fourth field falls from 1 to 0.
    for (const auto& c : cases) {
        EXPECT_EQ(DataEntryControlsMetrics::of(c.progress), c.controls) << c.progress;
        EXPECT_EQ(DragDataEntryCardLook::of(c.progress), c.card) << c.progress;
    }
    // The optional second argument multiplies the height: 22 × 1.25 = 27.5.
    EXPECT_EQ(DataEntryControlsMetrics::of(1, 1.25).height, 27.5) << "scaled with the text";
    EXPECT_GT(DataEntryControlsMetrics::hairlineOpacity(true),
        DataEntryControlsMetrics::hairlineOpacity(false));
    EXPECT_EQ(dragDataEntrySpring(), (SpringAnimation { 0.45, 0.775, 0 }));
}

TEST(BlobIconGeometry, ThePresetsAndTheCircleOffsetRule)
{
    const auto& small = BlobIcon::State::small();
    const auto& large = BlobIcon::State::large();
    EXPECT_EQ(&small, &BlobIcon::State::small()) << "built once";
    // The bridge's circle offset depends on the preset: 4.5 for small and 3 for large in the same
    // 16-point square.
    EXPECT_EQ(small.bridge.circleYOffSet({ 16, 16 }), 4.5);
    EXPECT_EQ(large.bridge.circleYOffSet({ 16, 16 }), 3);
    EXPECT_EQ(large.circle.offset({ 99, 5 }), -2.5) << "height = diameter gives −padding";
    EXPECT_TRUE(small.backgroundIsPresented);
    EXPECT_FALSE(large.backgroundIsPresented);
    EXPECT_EQ(small.padding, 2);
    EXPECT_EQ(large.padding, 0);

    // The bar keeps its resting length when the circle is changed later.
    BlobIcon::State merged = large;
    // Only the circle's yOffset is cleared. The bridge keeps its 3, so the two offsets are held
    // separately.
    merged.circle.yOffset = 0;
    EXPECT_EQ(merged.bridge.circleYOffSet({ 16, 16 }), 3);
    EXPECT_EQ(merged.circle.offset({ 16, 16 }), 0);

    // In 16 points the large dots sit 3 from the centre, the bar is 16 − 10 high.
    const BlobIcon::Shapes shapes = BlobIcon::shapes(large, { 16, 16 });
    // The large preset's circles are 5 points wide, centred 3 above and 3 below the middle (8, 8).
    // The bar is 3 wide, centred on x 8, and runs from y 5 to y 11, between the two circles'
    // centres.
    EXPECT_EQ(shapes.topCircle, square({ 8, 5 }, 5));
    EXPECT_EQ(shapes.bottomCircle, square({ 8, 11 }, 5));
    EXPECT_EQ(shapes.bar, Rect(6.5, 5, 3, 6));
    EXPECT_EQ(shapes.centerCircle, square({ 8, 8 }, 2));
}

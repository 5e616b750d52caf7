/*
 * Checks the style's colour and font helpers. It covers a blend between two colours that is
 * clamped at both ends, a secondary text colour taken from a colour or from a palette, and a time
 * font scaled from a body font.
 */
#include "toolkit/Style.hpp"

#include <QFontInfo>

#include <gtest/gtest.h>

namespace tidemark {
namespace {

TEST(Style, ABlendMovesEveryChannelAndTheAlphaAndStaysBetweenItsEnds)
{
    const QColor from = QColor::fromRgbF(0.2f, 0.4f, 1.0f, 0.5f);
    const QColor to = QColor::fromRgbF(1.0f, 0.0f, 0.6f, 1.0f);
    struct Case {
        const char* name;
        double t;
        QColor expected;
    };
    // Each case traces a linear mix per channel. At t 0.5, red is 0.2 + 0.5 × (1.0 − 0.2) = 0.6
    // and alpha is 0.5 + 0.5 × 0.5 = 0.75, and a t outside 0..1 gives the nearer end.
    const Case cases[] = {
        { "at 0, the first colour", 0, from },
        { "half way", 0.5, QColor::fromRgbF(0.6f, 0.2f, 0.8f, 0.75f) },
        { "at 1, the second colour", 1, to },
        { "below 0, held at the first", -0.5, from },
        { "beyond 1, held at the second", 3, to },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor blended = blendedColor(from, to, c.t);
        // The tolerance allows for QColor storing each channel in 16 bits, so floats read back
        // need not match exactly.
        EXPECT_NEAR(blended.redF(), c.expected.redF(), 1e-4);
        EXPECT_NEAR(blended.greenF(), c.expected.greenF(), 1e-4);
        EXPECT_NEAR(blended.blueF(), c.expected.blueF(), 1e-4);
        EXPECT_NEAR(blended.alphaF(), c.expected.alphaF(), 1e-4);
    }
}

TEST(Style, SecondaryTextIsTheTextColourAtItsOwnOpacityWhateverItsAlphaWas)
{
    const QColor text(0x1d, 0x1d, 0x1f);
    const QColor secondary = secondaryTextColor(text);
    // rgb() leaves out the alpha, so only the colour channels are compared here.
    EXPECT_EQ(secondary.rgb(), text.rgb());
    EXPECT_NEAR(secondary.alphaF(), secondaryTextOpacity, 1e-4);
    // A colour already dimmed (the drag demonstration hands its blob one) is not dimmed twice.
    QColor dimmed = text;
    dimmed.setAlphaF(0.5f);
    EXPECT_EQ(secondaryTextColor(dimmed), secondary);

    QPalette palette;
    palette.setColor(QPalette::WindowText, text);
    // The palette overloads read the WindowText role, so they must agree with the colour overload
    // given that colour.
    EXPECT_EQ(secondaryTextColor(palette), secondary);
    EXPECT_EQ(primaryTextColor(palette), text);
}

TEST(Style, TheTimeFontIsTheSecondLevelTitleOnWholePixelsAndLight)
{
    struct Case {
        int bodyPixels;
        int expectedPixels;
    };
    // 17 / 13 of the body: 13 → 17, 12 → 15.69, 20 → 26.15, 10 → 13.08.
    for (const Case c : { Case { 13, 17 }, Case { 12, 16 }, Case { 20, 26 }, Case { 10, 13 } }) {
        SCOPED_TRACE(c.bodyPixels);
        QFont body;
        body.setPixelSize(c.bodyPixels);
        body.setWeight(QFont::Bold);
        const QFont time = timeFont(body);
        // A fractional size rounds to the nearest pixel, as 15.69 becomes 16 for a 12-pixel body.
        EXPECT_EQ(time.pixelSize(), c.expectedPixels);
        EXPECT_EQ(time.weight(), QFont::Light);
        EXPECT_EQ(time.family(), body.family());
    }
}

} // namespace
} // namespace tidemark

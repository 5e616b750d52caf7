/*
 * Tests the painting helpers: continuous rounded corners, alert button plates, labels and focus
 * rings, the visual-effect hairline, the editing plate, the app icon, reverse masks, materials,
 * and drop shadows and stretched surfaces. Most tests either draw the same thing two ways and
 * compare the images, one way being a cached or pieced-together fast path and the other a direct
 * path fill or blur, or sample single pixels against colours built with over. Images come from
 * canvas at device pixel ratios 1 and 2, and pixelAt is given logical coordinates, so one
 * expectation holds at both ratios. The shadow and surface tests share process-wide caches
 * measured by shadowCacheBytes, so those that count bytes shed the cache first.
 */
#include "platform/ui/BlurBehind.hpp"
#include "platform/ui/ColorScheme.hpp"
#include "support/ImageDifference.hpp"
#include "support/KeyboardFocus.hpp"
#include "toolkit/AlertButtonStyle.hpp"
#include "toolkit/AppIconArtwork.hpp"
#include "toolkit/AssetCatalog.hpp"
#include "toolkit/ContinuousCorners.hpp"
#include "toolkit/DropShadow.hpp"
#include "toolkit/MaterialView.hpp"
#include "toolkit/ViewExtensions.hpp"
#include "toolkit/VisualEffectBorder.hpp"

#include "ToolkitTesting.hpp"
#include "toolkit/AppIcon.hpp"
#include "toolkit/DropShadowView.hpp"
#include "toolkit/EditingViewModifier.hpp"
#include "toolkit/VisualEffectBorderViewModifier.hpp"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>

namespace tidemark {
namespace {

using test::canvas;
using test::colorNear;
using test::over;
using test::pixelAt;

TEST(ContinuousCorners, FillTheRectangleButTheCorners)
{
    const QRectF rect(10, 20, 100, 60);
    // The radius is 12 on a 100 × 60 rectangle, well under half of either side.
    const QPainterPath path = continuousRoundedRect(rect, 12);
    EXPECT_EQ(path.boundingRect(), rect);
    EXPECT_TRUE(path.contains(rect.center()));
    // At half a pixel below the top, 50 px along, the edge is straight and the point is inside.
    EXPECT_TRUE(path.contains(QPointF(rect.left() + 50, rect.top() + 0.5)));
    // One pixel in from either corner lies outside, because the corner curves away.
    EXPECT_FALSE(path.contains(rect.topLeft() + QPointF(1, 1)));
    EXPECT_FALSE(path.contains(rect.bottomRight() - QPointF(1, 1)));
    // The corner eases in over a longer stretch than a circular one: 9.6 px along the top
    // edge, a circle of radius 12 has come 0.24 px down, the continuous corner 0.39 px.
    EXPECT_FALSE(path.contains(QPointF(rect.left() + 9.6, rect.top() + 0.3)));
    EXPECT_TRUE(path.contains(QPointF(rect.left() + 9.6, rect.top() + 0.45)));

    // A radius of 0 gives a plain rectangle whose corner pixel is filled.
    EXPECT_EQ(continuousRoundedRect(rect, 0).boundingRect(), rect);
    EXPECT_TRUE(continuousRoundedRect(rect, 0).contains(rect.topLeft() + QPointF(0.5, 0.5)));
    // Too large a radius is reduced so that the corners meet: still inside the rectangle.
    EXPECT_EQ(continuousRoundedRect(rect, 500).boundingRect(), rect);
    // An empty rectangle yields an empty path rather than a degenerate shape.
    EXPECT_TRUE(continuousRoundedRect(QRectF(), 6).isEmpty());
}

TEST(ContinuousCorners, CachedCornersDrawWhatThePathDraws)
{
    const QColor color(30, 60, 200, 180);
    // Both ratios, and a rectangle on whole pixels as well as one at a quarter-pixel x, exercise
    // the cached corners off the pixel grid.
    for (const double ratio : { 1.0, 2.0 }) {
        for (const QRectF rect : { QRectF(3, 4, 120, 90), QRectF(0.25, 4, 120, 90) }) {
            SCOPED_TRACE(std::to_string(ratio) + " at x " + std::to_string(rect.x()));
            QImage sliced = canvas({ 130, 100 }, ratio);
            QImage drawn = canvas({ 130, 100 }, ratio);
            {
                QPainter painter(&sliced);
                // Both images get the same translation, so any shift inside the helpers would show
                // as a difference.
                painter.translate(2, 1);
                fillContinuousRoundedRect(painter, rect, 12, color);
                strokeContinuousRoundedRect(
                    painter, rect.adjusted(10, 10, -10, -10), 8, 1, Qt::white);
            }
            {
                QPainter painter(&drawn);
                painter.translate(2, 1);
                // The reference is a plain antialiased path fill, with no cached corners.
                painter.setRenderHint(QPainter::Antialiasing);
                painter.fillPath(continuousRoundedRect(rect, 12), color);
                QPainterPathStroker stroker;
                stroker.setWidth(1);
                stroker.setCapStyle(Qt::FlatCap);
                stroker.setJoinStyle(Qt::MiterJoin);
                // The helper strokes a 1-wide line inside the rectangle inset by 10 with radius 8.
                // The same band, drawn as a centred stroke, needs a further 0.5 inset and a 0.5
                // smaller radius: 10.5 and 7.5. Flat caps and mitre joins keep the stroker from
                // adding rounded ends of its own.
                const QRectF inner = rect.adjusted(10.5, 10.5, -10.5, -10.5);
                painter.fillPath(
                    stroker.createStroke(continuousRoundedRect(inner, 7.5)), Qt::white);
            }
            // Differences up to 8 absorb antialiasing between the two routes.
            EXPECT_LE(largestDifference(sliced, drawn), 8);
        }
    }
}

// One plate on a background of its own, 60 × 30 at the ratio.
QImage plate(const AlertButtonAppearance& appearance, const QPalette& palette, QColor background,
    double ratio = 2)
{
    // The plate fills the whole canvas, so its corner pixels show the background and its middle
    // shows the plate.
    QImage image = canvas({ 60, 30 }, ratio, background);
    QPainter painter(&image);
    paintAlertButtonPlate(painter, QRectF(0, 0, 60, 30), appearance, palette);
    return image;
}

TEST(AlertButtonStyle, PlatesOfEachKind)
{
    const QPalette light = lightPalette();
    const QPalette dark = darkPalette();
    const QColor white = Qt::white;
    const QColor darkBackground(0x32, 0x32, 0x32);
    // The default button uses the light palette's highlight in every case, even under the dark
    // scheme.
    const QColor accent = light.color(QPalette::Highlight);
    struct Case {
        const char* name;
        AlertButtonAppearance appearance;
        QPalette palette;
        QColor background;
        QColor centre;
    };
    // Braced appearances list default, enabled, pressed, role and scheme in that order, as the
    // case names show. Alpha 19 is about 7.5 % black over white, 38 about 15 % white over dark
    // grey, 26 about 10 % black for pressing, and 20 about 8 % white for the dimmer disabled plate
    // in the dark.
    const Case cases[] = {
        { "light", {}, light, white, over(QColor(0, 0, 0, 19), white) },
        { "dark", { false, true, false, ButtonRole::none, ColorScheme::dark }, dark, darkBackground,
            over(QColor(255, 255, 255, 38), darkBackground) },
        { "default: the accent, whatever the scheme",
            { true, true, false, ButtonRole::none, ColorScheme::dark }, light, darkBackground,
            accent },
        { "pressed: darkened by black at 0.1", { false, true, true }, light, white,
            over(QColor(0, 0, 0, 26), over(QColor(0, 0, 0, 19), white)) },
        { "pressed default", { true, true, true }, light, white,
            over(QColor(0, 0, 0, 26), accent) },
        { "disabled: the plate is unchanged in the light", { false, false, false }, light, white,
            over(QColor(0, 0, 0, 19), white) },
        { "disabled in the dark: a dimmer plate",
            { false, false, false, ButtonRole::none, ColorScheme::dark }, dark, darkBackground,
            over(QColor(255, 255, 255, 20), darkBackground) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = plate(c.appearance, c.palette, c.background);
        EXPECT_TRUE(colorNear(pixelAt(image, 30, 15), c.centre, 3));
        EXPECT_TRUE(colorNear(pixelAt(image, 0, 0), c.background, 3)) << "the corner is round";
        // Half a pixel below the top, in the middle, the plate already has its full colour.
        EXPECT_TRUE(colorNear(pixelAt(image, 30, 0.5), c.centre, 3)) << "the edge is straight";
    }
}

TEST(AlertButtonStyle, TheDefaultAccentOnlyTintsWhatLiesBeneathIt)
{
    const QImage image
        = plate({ true, true, false }, lightPalette(), QColor(255, 255, 255, 128), 1);
    const QColor centre = pixelAt(image, 30, 15);
    EXPECT_EQ(centre.alpha(), 128) << "SourceAtop keeps the alpha beneath";
    EXPECT_TRUE(colorNear(QColor(centre.red(), centre.green(), centre.blue()),
        lightPalette().color(QPalette::Highlight), 3));
    // Over full transparency nothing lies beneath, so the accent leaves the pixel at alpha 0.
    EXPECT_EQ(
        pixelAt(plate({ true, true, false }, lightPalette(), Qt::transparent, 1), 30, 15).alpha(),
        0);
}

// A plate of a button's height lies on whole device pixels at ratio 1 and 2: there it is
// drawn from kept corners, and must still be the rounded plate the path draws, under the
// default button's SourceAtop too, and pressed.
TEST(AlertButtonStyle, APlateOnWholePixelsIsThePathsPlate)
{
    const QPalette light = lightPalette();
    // A half-transparent background, so the default plate's SourceAtop differs visibly from
    // SourceOver.
    const QColor beneath(255, 255, 255, 160);
    const AlertButtonAppearance plain;
    const AlertButtonAppearance pressedDefault { true, true, true };
    for (const double ratio : { 1.0, 2.0 }) {
        // Heights 28 and 44 at x and y on whole pixels, at both ratios, keep the plate on whole
        // device pixels.
        for (const QRectF rect : { QRectF(3, 2, 80, 28), QRectF(0, 0, 120, 44) }) {
            for (const AlertButtonAppearance* appearance : { &plain, &pressedDefault }) {
                SCOPED_TRACE(testing::Message()
                    << "ratio " << ratio << ", " << rect.width() << "x" << rect.height()
                    << ", default " << appearance->isDefault);
                QImage drawn = canvas({ 130, 50 }, ratio, beneath);
                QImage path = canvas({ 130, 50 }, ratio, beneath);
                {
                    QPainter painter(&drawn);
                    paintAlertButtonPlate(painter, rect, *appearance, light);
                }
                {
                    QPainter painter(&path);
                    painter.setRenderHint(QPainter::Antialiasing);
                    // The reference fills the continuous path directly: the plate colour, with
                    // SourceAtop for a default button, then the pressed black overlay in
                    // SourceOver.
                    const QPainterPath shape = continuousRoundedRect(rect, alertButtonCornerRadius);
                    if (appearance->isDefault)
                        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
                    painter.fillPath(shape, alertButtonPlateColor(*appearance, light));
                    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                    if (appearance->isPressed)
                        painter.fillPath(shape, withOpacity(Qt::black, alertButtonPressedOverlay));
                }
                EXPECT_LE(largestDifference(drawn, path), 8);
                // Away from the corners, at the centre, the two routes must agree exactly, not
                // just within 8.
                EXPECT_EQ(pixelAt(drawn, rect.x() + 40, rect.y() + 14),
                    pixelAt(path, rect.x() + 40, rect.y() + 14));
            }
        }
    }
}

TEST(AlertButtonStyle, LabelsByTheFirstRuleThatHolds)
{
    const QPalette light = lightPalette();
    const QColor primary = light.color(QPalette::WindowText);
    struct Case {
        const char* name;
        AlertButtonAppearance appearance;
        QColor expected;
    };
    // The cases pin the order of the rules: a disabled default keeps white, disabled comes before
    // destructive, and the cancel role changes nothing.
    const Case cases[] = {
        { "plain", {}, primary },
        { "default: white", { true }, Qt::white },
        { "disabled default keeps white at full opacity", { true, false }, Qt::white },
        { "disabled: half the primary", { false, false }, withOpacity(primary, 0.5) },
        { "disabled destructive: rule 2 before rule 3",
            { false, false, false, ButtonRole::destructive }, withOpacity(primary, 0.5) },
        { "destructive in the dark scheme",
            { false, true, false, ButtonRole::destructive, ColorScheme::dark },
            destructiveColor(ColorScheme::dark) },
        { "cancel role: primary", { false, true, false, ButtonRole::cancel }, primary },
    };
    for (const Case& c : cases)
        EXPECT_EQ(alertButtonLabelColor(c.appearance, light), c.expected) << c.name;
}

// Each channel is linearised from its gamma-encoded value, with a linear segment below 0.03928,
// then weighted 0.2126, 0.7152, 0.0722 for red, green and blue. White gives 1 and black 0.
double relativeLuminance(const QColor& color)
{
    auto channel
        = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF())
        + 0.0722 * channel(color.blueF());
}

// The ratio runs from 1 for equal colours to 21 for white on black: (1 + 0.05) / (0 + 0.05).
double contrast(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A disabled button is dimmer than an enabled one, yet its label still reads on its plate
// (3 : 1, as for large or bold text) in both appearances; so does disabled text of the
// palettes the previews use, on a button and on the window.
TEST(AlertButtonStyle, DisabledLabelsStayReadableInBothAppearances)
{
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        const QPalette palette = scheme == ColorScheme::dark ? darkPalette() : lightPalette();
        const QColor window = palette.color(QPalette::Window);
        // The plate is composed over the window and the label over that plate, and the contrast is
        // measured against the plate, as an eye would see them.
        auto label = [&](bool enabled) {
            const AlertButtonAppearance look { false, enabled, false, ButtonRole::none, scheme };
            const QColor plate = over(alertButtonPlateColor(look, palette), window);
            return contrast(over(alertButtonLabelColor(look, palette), plate), plate);
        };
        const char* name = scheme == ColorScheme::dark ? "dark" : "light";
        EXPECT_GE(label(false), 3.0) << name;
        EXPECT_GT(label(true), label(false)) << name;
        const QColor disabledText = palette.color(QPalette::Disabled, QPalette::ButtonText);
        // The palettes' own disabled button text is held to the same 3 : 1, against both the
        // button and the window colour.
        EXPECT_GE(contrast(disabledText, palette.color(QPalette::Button)), 3.0) << name;
        EXPECT_GE(contrast(disabledText, window), 3.0) << name;
    }
}

TEST(AlertButtonStyle, ProgressScalesPaddingAndMinimumSize)
{
    struct Case {
        QSizeF label;
        double progress;
        QSizeF expected;
    };
    // The cases fit width = max(label + 16 · progress, 22 · progress) and height = max(label, 22 ·
    // progress). For example 4 × 8 at 0.5 gives max(12, 11) by max(8, 11), that is 12 × 11, and 2
    // × 2 at 1 gives 22 × 22.
    const Case cases[] = {
        { { 40, 16 }, 1, { 56, 22 } },
        { { 40, 16 }, 0.5, { 48, 16 } },
        { { 4, 8 }, 0.5, { 12, 11 } },
        { { 40, 16 }, 0, { 40, 16 } },
        { { 2, 2 }, 1, { 22, 22 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(alertButtonSize(c.label, c.progress), c.expected) << c.progress;

    // On a real button, rendered: the label's size plus the padding, the plate still drawn.
    for (const double progress : { 1.0, 0.5, 0.0 }) {
        SCOPED_TRACE(progress);
        QPushButton button(QStringLiteral("Save"));
        AlertButtonStyle::apply(&button, progress);
        // The label is measured the way a push button shows its text, with mnemonic handling, and
        // the expected hint rounds each side up to whole pixels.
        const QSize label = button.fontMetrics().size(Qt::TextShowMnemonic, button.text());
        const QSizeF expected = alertButtonSize(QSizeF(label), progress);
        EXPECT_EQ(button.sizeHint(),
            QSize(int(std::ceil(expected.width())), int(std::ceil(expected.height()))));
        button.resize(button.sizeHint());
        const QImage image = test::render(&button, 2, Qt::white);
        EXPECT_TRUE(colorNear(
            pixelAt(image, 1.5, button.height() / 2.0), over(QColor(0, 0, 0, 19), Qt::white), 3))
            << "the plate behind the label's left edge";
    }
    // A second apply changes the progress; the buttons share one style.
    QPushButton button(QStringLiteral("Save"));
    QPushButton other(QStringLiteral("Cancel"));
    // apply returns the style it installed; the second button gets the same instance, yet progress
    // is kept per button.
    AlertButtonStyle* style = AlertButtonStyle::apply(&button, 1);
    EXPECT_EQ(AlertButtonStyle::apply(&other, 1), style);
    const int fullHeight = button.sizeHint().height();
    AlertButtonStyle::apply(&button, 0.5);
    EXPECT_EQ(style->progress(&button), 0.5);
    EXPECT_EQ(style->progress(&other), 1);
    EXPECT_LT(button.sizeHint().height(), fullHeight) << "the new progress takes effect";
}

TEST(AlertButtonStyle, ReadsDefaultEnabledAndPressedFromTheButton)
{
    QWidget window;
    window.setPalette(lightPalette());
    window.setAutoFillBackground(true);
    auto* button = new QPushButton(QStringLiteral("Save"), &window);
    AlertButtonStyle::apply(button);
    button->setDefault(true);
    button->setGeometry(0, 0, 60, 30);
    window.resize(60, 30);
    const QColor accent = lightPalette().color(QPalette::Highlight);
    // The window renders without being mapped to the screen.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    ASSERT_TRUE(test::settleUntilIdle("the window shown"));
    auto sample = [&] {
        QImage image = canvas({ 60, 30 }, 2);
        window.render(&image);
        // The sample point, 3 px in at mid-height, lies on the plate and clear of the label.
        return pixelAt(image, 3, 15);
    };
    EXPECT_TRUE(colorNear(sample(), accent, 3));
    button->setDown(true);
    EXPECT_TRUE(colorNear(sample(), over(QColor(0, 0, 0, 26), accent), 3));
    button->setDown(false);
    button->setDefault(false);
    // Disabling the window, not the button, must still reach the plate, which then returns to the
    // plain light plate.
    window.setEnabled(false);
    EXPECT_TRUE(
        colorNear(sample(), over(QColor(0, 0, 0, 19), lightPalette().color(QPalette::Window)), 3));
}

// The focus ring on each kind of plate, in both schemes and at both ratios: where it runs (the
// middle of the top edge, at its own depth) it stands out from the plate it covers, in the
// accent's blue or, on the default button's accent, in white; the middle, where the label goes,
// is left as it was.
TEST(AlertButtonStyle, TheFocusRingStandsOutOnEveryPlate)
{
    struct Case {
        const char* name;
        AlertButtonAppearance appearance;
    };
    const Case cases[] = {
        { "plain", {} },
        { "destructive", { false, true, false, ButtonRole::destructive } },
        { "pressed", { false, true, true } },
        { "default", { true } },
        { "pressed default", { true, true, true } },
    };
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        const QPalette palette = scheme == ColorScheme::dark ? darkPalette() : lightPalette();
        const QColor background = palette.color(QPalette::Window);
        for (const double ratio : { 1.0, 2.0 }) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message()
                    << c.name << (scheme == ColorScheme::dark ? ", dark" : ", light") << ", ratio "
                    << ratio);
                AlertButtonAppearance look = c.appearance;
                look.colorScheme = scheme;
                const QImage without = plate(look, palette, background, ratio);
                look.hasKeyboardFocus = true;
                const QImage with = plate(look, palette, background, ratio);
                // The depth is the ring's centre line below the top edge: the ring's inset plus
                // half its width.
                const double depth = alertButtonFocusRingInset(look) + focusRingWidth / 2;
                const QColor covered = pixelAt(without, 30, depth);
                const QColor ring = pixelAt(with, 30, depth);
                // The largest channel gap of at least 100 means the ring differs strongly in at
                // least one channel from the plate it covers.
                const int apart = std::max({ std::abs(ring.red() - covered.red()),
                    std::abs(ring.green() - covered.green()),
                    std::abs(ring.blue() - covered.blue()) });
                EXPECT_GE(apart, 100) << "the ring " << ring.name().toStdString() << " on "
                                      << covered.name().toStdString();
                // The ring's colour is composed over the plate pixel it replaces, so translucent
                // ring colours check out too.
                EXPECT_TRUE(
                    colorNear(ring, over(alertButtonFocusRingColor(look, palette), covered), 3));
                EXPECT_EQ(pixelAt(with, 30, 15), pixelAt(without, 30, 15)) << "the middle";
                EXPECT_TRUE(colorNear(pixelAt(with, 0, 0), background, 3))
                    << "the corner stays round";
            }
        }
    }
}

// Tab takes the keyboard from button to button in a row of the three kinds, and the one that
// has it is drawn with its ring while the others are drawn as before, in both schemes and at
// both ratios. The focus a window gives by itself, as it opens, shows nothing, as with Qt's
// own buttons: a ring there would say the keyboard went where it never did.
TEST(AlertButtonStyle, TabShowsWhereTheKeyboardIs)
{
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        QWidget window;
        window.setPalette(scheme == ColorScheme::dark ? darkPalette() : lightPalette());
        window.setAutoFillBackground(true);
        auto* row = new QHBoxLayout(&window);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"));
        setButtonRole(cancel, ButtonRole::cancel);
        auto* remove = new QPushButton(QStringLiteral("Delete"));
        setButtonRole(remove, ButtonRole::destructive);
        auto* save = new QPushButton(QStringLiteral("Save"));
        save->setDefault(true);
        const std::vector<QPushButton*> buttons { cancel, remove, save };
        for (QPushButton* button : buttons) {
            AlertButtonStyle::apply(button);
            // TabFocus means a click never takes focus, so only the keyboard or setFocus moves it.
            button->setFocusPolicy(Qt::TabFocus);
            row->addWidget(button);
        }
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(test::settleUntilIdle("the row shown"));

        for (const double ratio : { 1.0, 2.0 }) {
            SCOPED_TRACE(testing::Message() << "ratio " << ratio);
            // Focus is cleared and the window's keyboard-focus-change flag reset, so the next
            // setFocus counts as the window's own and draws no ring. Qt sets that flag when Tab
            // moves focus.
            if (QWidget* focus = QApplication::focusWidget())
                focus->clearFocus();
            window.setAttribute(Qt::WA_KeyboardFocusChange, false);
            std::vector<QImage> plain;
            for (QPushButton* button : buttons)
                plain.push_back(test::renderedArea(button, ratio));

            // ActiveWindowFocusReason gives the focus a window gives on opening, not one from the
            // keyboard.
            cancel->setFocus(Qt::ActiveWindowFocusReason);
            ASSERT_TRUE(cancel->hasFocus());
            EXPECT_EQ(test::differingPixels(test::renderedArea(cancel, ratio), plain[0]), 0)
                << "the window's own focus drawn";

            // Forwards from Cancel round to it again, then backwards once.
            const std::pair<bool, std::size_t> steps[]
                = { { false, 1 }, { false, 2 }, { false, 0 }, { true, 2 } };
            for (const auto& [backwards, expected] : steps) {
                test::pressTab(&window, backwards);
                ASSERT_EQ(QApplication::focusWidget(), buttons[expected]);
                for (std::size_t i = 0; i < buttons.size(); ++i) {
                    const int changed
                        = test::differingPixels(test::renderedArea(buttons[i], ratio), plain[i]);
                    if (i == expected) {
                        const QSize size = buttons[i]->size() * ratio;
                        // A ring running round the button changes at least as many pixels as its
                        // width plus its height in device pixels.
                        EXPECT_GE(changed, size.width() + size.height())
                            << buttons[i]->text().toStdString() << " shows no ring";
                    } else {
                        EXPECT_EQ(changed, 0)
                            << buttons[i]->text().toStdString() << " changed without the focus";
                    }
                }
            }
        }
    }
}

TEST(VisualEffectBorder, IsAHairlineJustInsideTheEdge)
{
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        SCOPED_TRACE(scheme == ColorScheme::light ? "light" : "dark");
        QImage image = canvas({ 100, 60 }, 1, Qt::black);
        QPainter painter(&image);
        // The arguments after the rectangle are a width of 1, a radius of 12, opacity 1 and the
        // scheme.
        paintVisualEffectBorder(painter, QRectF(0, 0, 100, 60), 1, 12, 1, scheme);
        painter.end();
        // Over black, the light scheme's hairline comes out as grey 26 and the dark scheme's as
        // grey 40.
        const int white = scheme == ColorScheme::light ? 26 : 40;
        EXPECT_TRUE(colorNear(pixelAt(image, 50, 0), QColor(white, white, white), 2)) << "top edge";
        EXPECT_TRUE(colorNear(pixelAt(image, 99, 30), QColor(white, white, white), 2)) << "right";
        EXPECT_TRUE(colorNear(pixelAt(image, 50, 1), Qt::black, 1)) << "one pixel wide";
        EXPECT_TRUE(colorNear(pixelAt(image, 0, 0), Qt::black, 1)) << "the corner is round";
    }
    // The line's centre follows a radius reduced by half the width.
    const QPainterPath path = visualEffectBorderPath(QRectF(0, 0, 100, 60), 1, 12);
    // The path is inset by half the 1-pixel width, so its stroke covers exactly the outermost row
    // and column.
    EXPECT_EQ(path.boundingRect(), QRectF(0.5, 0.5, 99, 59));
    // The dark scheme's border alpha of 0.155 is scaled by the opacity passed, here 0.5.
    EXPECT_NEAR(visualEffectBorderColor(ColorScheme::dark, 0.5).alphaF(), 0.155 * 0.5, 1e-3);

    QImage hidden = canvas({ 100, 60 }, 1, Qt::black);
    QPainter painter(&hidden);
    paintVisualEffectBorder(painter, QRectF(0, 0, 100, 60), 1, 12, 0, ColorScheme::dark);
    painter.end();
    EXPECT_EQ(pixelAt(hidden, 50, 0), QColor(Qt::black)) << "opacity 0 hides it";
}

TEST(VisualEffectBorder, StaysAboveTheViewsContentAndFollowsItsSize)
{
    QWidget content;
    content.resize(100, 60);
    // The border is a child of the content and must stay last among its children, so that it
    // paints on top.
    auto* border = new VisualEffectBorderViewModifier(&content, 1, 12, 1);
    auto* later = new QLabel(QStringLiteral("added later"), &content);
    EXPECT_EQ(content.children().last(), border);
    content.resize(120, 80);
    // content is never shown, and Qt holds back resize events for hidden widgets, so the test
    // sends one itself.
    QResizeEvent resize(QSize(120, 80), QSize(100, 60));
    QCoreApplication::sendEvent(&content, &resize);
    EXPECT_EQ(border->geometry(), QRect(0, 0, 120, 80));
    // The border lets mouse events pass through to the content beneath.
    EXPECT_TRUE(border->testAttribute(Qt::WA_TransparentForMouseEvents));
    (void)later;
}

TEST(EditingHighlight, ShowsThePlateWhileEditingOrHoveredAndAlwaysPads)
{
    const QColor tint(20, 40, 200);
    auto plateAlpha = [&](EditingViewModifier& modifier) {
        // Rendered at ratio 2, the plate is sampled 2 px in from the left, inside the padding
        // where the label never draws.
        const QImage image = test::render(&modifier, 2);
        // The padding left of the content: only the plate is ever drawn there.
        return pixelAt(image, 2, modifier.height() / 2.0).alpha();
    };
    // The plate is 5 % of the tint: 255 × 0.05 = 12.75, which rounds to 13.
    const int expected = int(std::lround(255 * 0.05));

    EditingViewModifier editing(new QLabel(QStringLiteral("5 min")), true, tint, false);
    EXPECT_NEAR(plateAlpha(editing), expected, 1);
    // The content sits 4 px in and 2 px down, and the height adds 2 px above and 2 px below.
    EXPECT_EQ(editing.content()->geometry().topLeft(), QPoint(4, 2));
    EXPECT_EQ(editing.height(), editing.content()->height() + 4);

    // The last argument enables hover, so this modifier shows the plate only between enter and
    // leave.
    EditingViewModifier hoverOnly(new QLabel(QStringLiteral("5 min")), false, tint, true);
    EXPECT_EQ(plateAlpha(hoverOnly), 0);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&hoverOnly, &enter);
    EXPECT_TRUE(hoverOnly.showsPlate());
    EXPECT_NEAR(plateAlpha(hoverOnly), expected, 1);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&hoverOnly, &leave);
    EXPECT_EQ(plateAlpha(hoverOnly), 0);

    // The primary colour of the palette when no colour is given: white in the dark scheme.
    EditingViewModifier primary(new QLabel(QStringLiteral("5 min")), true, QColor(), false);
    primary.setPalette(darkPalette());
    const QImage onDark = test::render(&primary, 1);
    const QColor plate = pixelAt(onDark, 2, primary.height() / 2.0);
    EXPECT_NEAR(plate.alpha(), expected, 1);
    EXPECT_GT(plate.lightness(), 200);

    // Neither editing nor hover-enabled, so an enter event shows nothing, while the padding still
    // applies.
    EditingViewModifier never(new QLabel(QStringLiteral("5 min")), false, tint, false);
    QCoreApplication::sendEvent(&never, &enter);
    EXPECT_FALSE(never.showsPlate());
    EXPECT_EQ(plateAlpha(never), 0);
    EXPECT_EQ(never.content()->geometry().topLeft(), QPoint(4, 2));
}

TEST(AppIcon, IsStretchedToItsFrame)
{
    AppIcon icon;
    ASSERT_TRUE(icon.hasImage());
    // A frame twice as wide as it is tall.
    icon.resize(96, 48);
    const QImage image = test::render(&icon, 2);
    // Drawn keeping its aspect, a 48-high mark would leave the left quarter empty; stretched,
    // its ring touches the left edge.
    EXPECT_GT(pixelAt(image, 6, 24).alpha(), 200);
    EXPECT_EQ(pixelAt(image, 1, 1).alpha(), 0) << "outside the ring";
    // A point near the bottom centre, which should carry appIconColor.
    EXPECT_TRUE(colorNear(pixelAt(image, 48, 40), appIconColor(), 8)) << "the water";
}

TEST(AppIcon, WithoutTheImageDrawsNothingAndTakesNoSpace)
{
    // An empty catalog holds no image for the icon.
    AssetCatalog empty;
    AppIcon icon(empty);
    EXPECT_FALSE(icon.hasImage());
    EXPECT_EQ(icon.sizeHint(), QSize(0, 0));
    icon.resize(20, 20);
    const QImage image = test::render(&icon);
    EXPECT_EQ(pixelAt(image, 10, 10).alpha(), 0);
}

// A red square view inside a window (an effect applies to views within a window).
struct Red {
    class View final : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        // Fills its whole rectangle, so any cut shows up as alpha 0.
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
    };
    QWidget window;
    View* view = new View(&window);

    // The view covers the whole 40 × 40 window, so pixels sampled from the window are the view's.
    Red()
    {
        window.resize(40, 40);
        view->setGeometry(0, 0, 40, 40);
    }
};

TEST(ReverseMask, CutsTheMasksShapeOutOfTheView)
{
    auto square
        = [](QPainter& painter, const QRectF& frame) { painter.fillRect(frame, Qt::black); };
    {
        Red red;
        // A 10 × 10 black square centred in 40 × 40 cuts the band from 15 to 25 on each axis.
        reverseMask(red.view, Qt::AlignCenter, { QSizeF(10, 10), square });
        const QImage image = test::render(&red.window, 2);
        EXPECT_EQ(pixelAt(image, 20, 20).alpha(), 0) << "under the mask";
        EXPECT_TRUE(colorNear(pixelAt(image, 2, 2), Qt::red)) << "beside it";
        // x = 14 lies just outside the cut and x = 15.5 just inside it, so the cut is pinned to
        // within a pixel at ratio 2.
        EXPECT_TRUE(colorNear(pixelAt(image, 14, 20), Qt::red)) << "just left of it";
        EXPECT_EQ(pixelAt(image, 15.5, 20).alpha(), 0);
    }
    {
        Red red;
        // Aligned top-left, the same square cuts from 0 to 10 instead.
        reverseMask(red.view, Qt::AlignTop | Qt::AlignLeft, { QSizeF(10, 10), square });
        const QImage image = test::render(&red.window);
        EXPECT_EQ(pixelAt(image, 5, 5).alpha(), 0) << "aligned top left";
        EXPECT_TRUE(colorNear(pixelAt(image, 20, 20), Qt::red));
    }
    {
        Red red;
        // A mask with no size covers the whole view, so everything is cut away.
        reverseMask(red.view, Qt::AlignCenter, { QSizeF(), square });
        const QImage image = test::render(&red.window);
        for (const QPointF p : { QPointF(0, 0), QPointF(20, 20), QPointF(39, 39) })
            EXPECT_EQ(pixelAt(image, p.x(), p.y()).alpha(), 0) << "a mask over all leaves nothing";
    }
    {
        Red red;
        // A mask that paints nothing cuts nothing, even though it has a size.
        reverseMask(red.view, Qt::AlignCenter, { QSizeF(10, 10), [](QPainter&, const QRectF&) {} });
        const QImage image = test::render(&red.window);
        EXPECT_TRUE(colorNear(pixelAt(image, 20, 20), Qt::red)) << "an empty mask changes nothing";
    }
    // The same cut on an image of its own.
    QImage layer = canvas({ 40, 40 }, 2, Qt::red);
    // On an image, aligned bottom-right, the cut runs from 30 to 40, so (35, 35) is cleared and
    // (25, 35) is not.
    eraseWithMask(
        layer, QRectF(0, 0, 40, 40), Qt::AlignRight | Qt::AlignBottom, { QSizeF(10, 10), square });
    EXPECT_EQ(pixelAt(layer, 35, 35).alpha(), 0);
    EXPECT_TRUE(colorNear(pixelAt(layer, 25, 35), Qt::red));
}

// What lies behind a panel never reads as part of it: where the compositor blurs it, the blur
// hides it and the material stays translucent; where nothing blurs it, the material covers it
// whole, in either scheme.
TEST(MaterialView, IsTranslucentOnlyOverABlur)
{
    struct Case {
        Material material;
        bool blurred;
        double opacity;
    };
    // Unblurred, every material is opaque. Over a blur each has its own translucency: 0.9, 0.95 or
    // 0.92.
    const Case cases[] = {
        { Material::popover, false, 1 },
        { Material::fullScreenUI, false, 1 },
        { Material::underWindowBackground, false, 1 },
        { Material::popover, true, 0.9 },
        { Material::fullScreenUI, true, 0.95 },
        { Material::underWindowBackground, true, 0.92 },
    };
    for (const Case& c : cases) {
        for (const auto& [scheme, palette] : { std::pair { ColorScheme::light, lightPalette() },
                 std::pair { ColorScheme::dark, darkPalette() } }) {
            SCOPED_TRACE(testing::Message()
                << "material " << int(c.material) << ", blurred " << c.blurred << ", dark "
                << (scheme == ColorScheme::dark));
            EXPECT_DOUBLE_EQ(materialOpacity(c.material, c.blurred), c.opacity);
            const QColor tint = materialTint(c.material, scheme, palette, c.blurred);
            // The tolerance of 0.003 is under one step of an 8-bit alpha (1 / 255 ≈ 0.0039).
            EXPECT_NEAR(tint.alphaF(), c.opacity, 0.003);
        }
    }
}

TEST(MaterialView, IsATintOfThePaletteThatUpdatesInPlace)
{
    QWidget window;
    window.resize(50, 50);
    window.setPalette(darkPalette());
    // The material is added to the window and sized to fill it. Offscreen there is no compositor,
    // so nothing blurs behind it.
    auto* material = visualEffectBackground(&window, Material::popover, BlendingMode::behindWindow);
    EXPECT_EQ(material->geometry(), QRect(0, 0, 50, 50));
    EXPECT_FALSE(material->isBlurredBehind()) << "no compositor offscreen";
    const QColor popover = materialTint(Material::popover, ColorScheme::dark, darkPalette(), false);
    EXPECT_EQ(material->tint(), popover);
    EXPECT_EQ(popover.alpha(), 255) << "nothing blurs it: opaque";

    QImage image = test::render(&window, 2);
    EXPECT_TRUE(colorNear(pixelAt(image, 25, 25), popover, 2));

    material->setMaterial(Material::fullScreenUI);
    image = canvas(window.size(), 2);
    // Rendering only the children takes the sample from the material, which has just been given a
    // new material.
    window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_TRUE(colorNear(pixelAt(image, 25, 25),
        materialTint(Material::fullScreenUI, ColorScheme::dark, darkPalette(), false), 2));

    window.resize(80, 40);
    // window is not shown, so the resize event is sent by hand; the material follows it to 80 ×
    // 40.
    QResizeEvent resize(QSize(80, 40), QSize(50, 50));
    QCoreApplication::sendEvent(&window, &resize);
    EXPECT_EQ(material->geometry(), QRect(0, 0, 80, 40));
}

// The window says whether what lies behind it is blurred, and may change its mind (a blur
// effect switched on or off): a behind-window material follows it and draws again; one
// blended within its window does not, since the window's own content lies behind it.
TEST(MaterialView, FollowsTheWindowsBlurAsItComesAndGoes)
{
    QWidget window;
    window.resize(60, 40);
    window.setPalette(lightPalette());
    auto* behind = new MaterialView(Material::popover, BlendingMode::behindWindow, &window);
    behind->setGeometry(0, 0, 30, 40);
    auto* within = new MaterialView(Material::popover, BlendingMode::withinWindow, &window);
    within->setGeometry(30, 0, 30, 40);
    const QColor opaque
        = materialTint(Material::popover, ColorScheme::light, lightPalette(), false);
    const QColor translucent
        = materialTint(Material::popover, ColorScheme::light, lightPalette(), true);
    QImage image = test::render(&window);
    EXPECT_TRUE(colorNear(pixelAt(image, 15, 20), opaque));

    // Setting the window's blurredBehindKey makes the behind-window material translucent and
    // leaves the within-window one opaque.
    setEnvironmentValue(&window, blurredBehindKey, true);
    EXPECT_TRUE(behind->isBlurredBehind());
    EXPECT_FALSE(within->isBlurredBehind());
    image = test::render(&window);
    EXPECT_TRUE(colorNear(pixelAt(image, 15, 20), translucent));
    EXPECT_TRUE(colorNear(pixelAt(image, 45, 20), opaque));

    // Clearing the key takes the behind-window material back to its opaque tint.
    setEnvironmentValue(&window, blurredBehindKey, false);
    image = test::render(&window);
    EXPECT_TRUE(colorNear(pixelAt(image, 15, 20), opaque));
}

TEST(MaterialView, ARoundedMaterialInsideAWindowCoversExactlyItsShape)
{
    QWidget window;
    window.resize(100, 80);
    window.setPalette(darkPalette()); // where the white hairline shows
    auto* material = new MaterialView(Material::popover, BlendingMode::withinWindow, &window);
    // The material spans x 10 to 70 and y 12 to 52, and the samples sit half a pixel either side
    // of those edges.
    material->setGeometry(10, 12, 60, 40);
    material->setCornerRadius(8);
    // The hairline uses the same radius of 8, so it follows the material's corners.
    new VisualEffectBorderViewModifier(material, 1, 8, 1);
    for (const double ratio : { 1.0, 2.0 }) {
        SCOPED_TRACE(ratio);
        const QImage image = test::render(&window, ratio);
        const QColor tint = material->tint();
        EXPECT_TRUE(colorNear(pixelAt(image, 40, 32), tint, 2)) << "inside";
        EXPECT_TRUE(colorNear(pixelAt(image, 12, 32), tint, 2)) << "just inside the left edge";
        EXPECT_TRUE(colorNear(pixelAt(image, 67.5, 32), tint, 2)) << "just inside the right edge";
        EXPECT_EQ(pixelAt(image, 9.5, 32).alpha(), 0) << "left of it";
        EXPECT_EQ(pixelAt(image, 70.5, 32).alpha(), 0) << "right of it";
        EXPECT_EQ(pixelAt(image, 40, 11.5).alpha(), 0) << "above it";
        EXPECT_EQ(pixelAt(image, 40, 52.5).alpha(), 0) << "below it";
        // At (10.5, 12.5), the very corner pixel, the radius of 8 leaves at most faint coverage.
        EXPECT_LT(pixelAt(image, 10.5, 12.5).alpha(), 40) << "the corner is cut";
        // The hairline lies on the outermost pixel inside the edge.
        const QColor edge = pixelAt(image, 40, 12.25);
        EXPECT_GT(edge.lightness(), tint.lightness()) << "the white border";
    }
}

// A card growing and fading in casts a new shadow each frame: the kept images must not pile
// up with them, while a shadow drawn again and again stays kept.
TEST(DropShadow, KeptShadowsStayWithinTheirBudget)
{
    const Shadow resting { QColor(0, 0, 0, 128), 8, QPointF(0, 2) };
    // The resting shadow is cached before the animation starts.
    const QImage kept = shadowImage(QSizeF(100, 60), 12, resting, 1);
    for (int frame = 1; frame <= 120; ++frame) {
        QColor colour(0, 0, 0);
        colour.setAlphaF(float(frame / 120.0));
        // Each frame brings a new size and colour, so each one adds a fresh cache entry.
        shadowImage(QSizeF(100 + frame, 40 + frame / 2.0), 12, { colour, 8, {} }, 1);
        // The same cacheKey each frame shows the resting shadow is still served from the cache
        // despite the churn.
        EXPECT_EQ(shadowImage(QSizeF(100, 60), 12, resting, 1).cacheKey(), kept.cacheKey());
        ASSERT_LE(shadowCacheBytes(), shadowCacheBudget) << "frame " << frame;
    }
}

// A large shadow is put together from a small one's corners and edges: pixel for pixel the
// blur of the whole silhouette, for sizes just past where that starts, odd and even, square
// and capsule corners, at 1× and 2×.
TEST(DropShadow, LargeShadowsEqualTheWholeBlur)
{
    struct Case {
        QSizeF size;
        double cornerRadius;
        Shadow shadow;
        double ratio;
    };
    // Two shadows: a light, tight one with a blur of 2, and a coloured, wider one with a blur of 8
    // offset 2 px down.
    const Shadow small { QColor(0, 0, 0, 77), 2, {} };
    const Shadow wide { QColor(20, 40, 60, 128), 8, QPointF(0, 2) };
    // The sizes are odd and even, square and long. A radius of 15 on a 30-high shape gives capsule
    // ends.
    const Case cases[] = {
        { { 228, 154 }, 16, small, 1 },
        { { 57, 34 }, 16, small, 1 },
        { { 60, 60 }, 16, small, 1 },
        { { 229, 155 }, 16, small, 2 },
        { { 101, 61 }, 12, wide, 1 },
        { { 300, 41 }, 12, wide, 2 },
        { { 120, 80 }, 0, wide, 1 },
        { { 200, 30 }, 15, small, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
            << c.size.width() << "x" << c.size.height() << " r " << c.cornerRadius << " blur "
            << c.shadow.radius << " at " << c.ratio);
        // The silhouette is drawn at device size in Alpha8, since only coverage feeds the blur.
        QImage silhouette(int(std::lround(c.size.width() * c.ratio)),
            int(std::lround(c.size.height() * c.ratio)), QImage::Format_Alpha8);
        silhouette.fill(0);
        {
            QPainter painter(&silhouette);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(c.ratio, c.ratio);
            painter.fillPath(
                continuousRoundedRect(QRectF(QPointF(), c.size), c.cornerRadius), Qt::black);
        }
        // The reference blurs the whole silhouette at once.
        const QImage whole = layerShadow(silhouette, c.shadow, c.ratio);
        // The shadow is converted to premultiplied ARGB so that pixel values compare directly with
        // the reference's.
        const QImage shadow = shadowImage(c.size, c.cornerRadius, c.shadow, c.ratio)
                                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(shadow.size(), whole.size());
        int differing = 0;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x)
                differing += shadow.pixel(x, y) != whole.pixel(x, y);
        }
        EXPECT_EQ(differing, 0);
    }
}

// A surface drawn from its parts: the shadow where it falls, then the fill and the border.
QImage surfaceFromParts(const QSizeF& size, const SurfaceLook& look, double ratio)
{
    // The margin leaves room around the shape for the shadow's reach.
    const double margin = surfaceMargin(look);
    QImage image(int(std::ceil((size.width() + 2 * margin) * ratio)),
        int(std::ceil((size.height() + 2 * margin) * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    const QRectF shape(QPointF(margin, margin), size);
    // A fully transparent shadow is skipped altogether.
    if (look.shadow.color.alpha() > 0) {
        const double extent = shadowExtent(look.shadow);
        // The shadow image is larger than the shape by extent on every side, so it is placed at
        // the shape's corner plus the shadow's offset, minus extent.
        painter.drawImage(shape.topLeft() + look.shadow.offset - QPointF(extent, extent),
            shadowImage(size, look.cornerRadius, look.shadow, ratio));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // Circular corners use Qt's rounded rectangle and draw no border; the other looks get the
    // continuous fill and the stroked border.
    if (look.circularCorners) {
        QPainterPath path;
        path.addRoundedRect(shape, look.cornerRadius, look.cornerRadius);
        painter.fillPath(path, look.fill);
    } else {
        fillContinuousRoundedRect(painter, shape, look.cornerRadius, look.fill);
        strokeContinuousRoundedRect(
            painter, shape, look.cornerRadius, look.borderWidth, look.border);
    }
    return image;
}

// A card's surface as the light scheme draws it.
SurfaceLook lightCard()
{
    // Radius 16, a faint blur-2 shadow, a near-white translucent fill and a faint white 1-px
    // border.
    SurfaceLook card;
    card.cornerRadius = 16;
    card.shadow = { QColor(0, 0, 0, 26), 2, {} };
    card.fill = QColor(246, 246, 246, 230);
    card.border = QColor(255, 255, 255, 26);
    card.borderWidth = 1;
    return card;
}

// A large surface is stretched from a small one: pixel for pixel the surface drawn whole, for
// sizes just past where stretching starts and far past it, with a shadow that falls aside,
// with quarter-circle corners, at 1x and 2x.
TEST(DropShadow, StretchedSurfacesEqualTheWholeDrawing)
{
    const SurfaceLook card = lightCard();
    SurfaceLook aside = card;
    aside.cornerRadius = 12;
    aside.shadow = { QColor(20, 40, 60, 128), 8, QPointF(0, 2) };
    SurfaceLook capsule;
    // A radius of 11 is half of the 22 px height in the first capsule case, so its ends are full
    // half-circles.
    capsule.cornerRadius = 11;
    capsule.fill = Qt::black;
    capsule.circularCorners = true;
    struct Case {
        QSizeF size;
        SurfaceLook look;
        double ratio;
    };
    const Case cases[] = {
        { { 60, 60 }, card, 1 },
        { { 61, 62 }, card, 1 },
        { { 339, 154 }, card, 1 },
        { { 229, 155 }, card, 2 },
        { { 101, 61 }, aside, 1 },
        { { 300, 70 }, aside, 2 },
        { { 120, 22 }, capsule, 1 },
        { { 120, 40 }, capsule, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " r "
                                        << c.look.cornerRadius << " at " << c.ratio);
        const QImage whole = surfaceFromParts(c.size, c.look, c.ratio);
        const QImage stretched = surfaceImage(c.size, c.look, c.ratio);
        ASSERT_EQ(stretched.size(), whole.size());
        // A difference of 0 means stretching must reproduce the whole drawing exactly.
        EXPECT_EQ(largestDifference(stretched, whole), 0);
    }
}

// Once a burst of drawing is over, the whole surfaces it kept go and the small patterns stay:
// what is drawn after is the same, and a surface drawn after only stretches a kept pattern.
TEST(DropShadow, ShedSurfacesGoAndTheirPatternsStay)
{
    const SurfaceLook card = lightCard();
    // Shedding first keeps surfaces left by earlier tests out of the byte counts.
    shedSurfaceCache();
    const std::size_t before = shadowCacheBytes();
    // A deep copy, so the comparison after shedding does not rest on pixels the cache held.
    const QImage drawn = surfaceImage({ 100, 70 }, card, 1).copy();
    std::size_t surfaces = std::size_t(drawn.sizeInBytes());
    // Widths 101 to 104 add four more whole surfaces, all of the same look.
    for (int width = 101; width < 105; ++width)
        surfaces += std::size_t(surfaceImage({ double(width), 70 }, card, 1).sizeInBytes());
    const std::size_t burst = shadowCacheBytes();
    // The cache grew by more than the surfaces alone, so at least one pattern was kept besides
    // them.
    ASSERT_GT(burst, before + surfaces) << "the burst's surfaces and their pattern are kept";

    shedSurfaceCache();
    const std::size_t shed = shadowCacheBytes();
    // Shedding drops exactly the surfaces' bytes and keeps the pattern.
    EXPECT_EQ(shed, burst - surfaces) << "the whole surfaces went, the pattern stayed";
    EXPECT_EQ(largestDifference(surfaceImage({ 100, 70 }, card, 1), drawn), 0);
    // Drawing again adds only one surface's bytes, so no new pattern was made.
    EXPECT_EQ(shadowCacheBytes() - shed, std::size_t(drawn.sizeInBytes()))
        << "drawn again from the kept pattern, not a new one";
}

// A card's shadow that fades in keeps its blur and takes each new colour; a shadow that falls
// elsewhere blurs anew. Drawn one after another, on surfaces of widths that are not whole
// words of bytes, each look is the whole drawing of itself.
TEST(DropShadow, AFadingOrMovingShadowDrawsAsItsOwnLook)
{
    SurfaceLook aside = lightCard();
    aside.cornerRadius = 12;
    aside.shadow = { QColor(20, 40, 60, 128), 6, QPointF(0, 2) };
    std::vector<SurfaceLook> looks;
    // The alpha fades from 128 to 60 to 7, then returns to 128.
    for (const int alpha : { 128, 60, 7, 128 }) {
        looks.push_back(aside);
        looks.back().shadow.color.setAlpha(alpha);
    }
    // Each offset moves the shadow, which then has to be blurred anew.
    for (const QPointF offset : { QPointF(2, 0), QPointF(0, -2), QPointF(0, 2) }) {
        looks.push_back(aside);
        looks.back().shadow.offset = offset;
    }
    for (std::size_t i = 0; i < looks.size(); ++i) {
        for (const QSizeF size : { QSizeF(121, 93), QSizeF(130, 70) }) {
            SCOPED_TRACE(
                testing::Message() << "look " << i << ", " << size.width() << "x" << size.height());
            const QImage whole = surfaceFromParts(size, looks[i], 1);
            const QImage drawn = surfaceImage(size, looks[i], 1);
            ASSERT_EQ(drawn.size(), whole.size());
            EXPECT_EQ(largestDifference(drawn, whole), 0);
        }
    }
}

// A card that grows frame by frame draws each frame as the shared surface of its size would,
// into one image that grows in steps; only within the region it is given; and lets the image
// go when asked.
TEST(DropShadow, ACanvasDrawsEachFrameAsTheSurfaceWithinItsRegion)
{
    const SurfaceLook look = lightCard();
    SurfaceCanvas surface;
    const QColor beneath(30, 120, 200);
    // The same shape and region are painted through the kept SurfaceCanvas and through
    // paintSurface onto identical backgrounds.
    const auto paintBoth = [&](const QRectF& shape, const QRegion& region) {
        std::pair<QImage, QImage> images { canvas(QSize(400, 300), 1, beneath),
            canvas(QSize(400, 300), 1, beneath) };
        QPainter kept(&images.first);
        surface.paint(kept, shape, look, region);
        QPainter shared(&images.second);
        paintSurface(shared, shape, look, region);
        return images;
    };
    std::vector<qsizetype> sizes;
    for (int frame = 0; frame < 24; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        // The shape grows by fractional steps, 9.4 by 3.3 each frame.
        const QRectF shape(10, 12, 100 + 9.4 * frame, 60 + 3.3 * frame);
        const auto [kept, shared] = paintBoth(shape, QRegion(0, 0, 400, 300));
        EXPECT_EQ(largestDifference(kept, shared), 0);
        // Only changes in the canvas's byte size are recorded, so the list counts how often its
        // image grew.
        if (sizes.empty() || sizes.back() != surface.bytes())
            sizes.push_back(surface.bytes());
    }
    EXPECT_LE(sizes.size(), 6U) << "the image grows in steps, not with each frame";

    // Two small rectangles. (150, 50) lies outside both, and (210, 110) inside the second, which
    // spans 200 to 230 by 100 to 130.
    const QRegion corner = QRegion(0, 0, 60, 40) + QRegion(200, 100, 30, 30);
    const auto [kept, shared] = paintBoth(QRectF(10, 12, 300, 200), corner);
    EXPECT_EQ(largestDifference(kept, shared), 0);
    EXPECT_TRUE(colorNear(pixelAt(kept, 150, 50), beneath, 0)) << "outside the region";
    EXPECT_FALSE(colorNear(pixelAt(kept, 210, 110), beneath, 2)) << "inside it";

    // After release the canvas holds no image.
    surface.release();
    EXPECT_EQ(surface.bytes(), 0);
}

// A card that keeps its width and only grows or shrinks in height keeps most of its rows
// from the frame before: every frame is still the shared surface of its size, at ratio 1 and
// 2, however far the height moves, back and forth, and after its width or look changes.
TEST(DropShadow, ACanvasThatChangesHeightOnlyDrawsEachFrameAsTheSurface)
{
    const QColor beneath(30, 120, 200);
    SurfaceLook faded = lightCard();
    faded.shadow.color.setAlpha(60);
    struct Frame {
        double width;
        double height;
        const SurfaceLook* look;
    };
    const SurfaceLook light = lightCard();
    // Heights rise and fall by large and single-pixel steps, then the width changes to 181, then
    // the look changes to the faded shadow, and the last height is fractional.
    const std::vector<Frame> frames { { 180, 60, &light }, { 180, 61, &light }, { 180, 75, &light },
        { 180, 74, &light }, { 180, 40, &light }, { 180, 41, &light }, { 180, 200, &light },
        { 180, 120, &light }, { 180, 121, &light }, { 181, 121, &light }, { 181, 140, &light },
        { 181, 139, &faded }, { 181, 150, &faded }, { 181, 60, &faded }, { 181, 100.5, &faded } };
    for (const double ratio : { 1.0, 2.0 }) {
        // A fresh canvas for each ratio, so frames at ratio 2 do not reuse rows kept at ratio 1.
        SurfaceCanvas surface;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const Frame& frame = frames[i];
            SCOPED_TRACE(testing::Message() << "ratio " << ratio << ", frame " << i << " ("
                                            << frame.width << "x" << frame.height << ")");
            const QRectF shape(10, 12, frame.width, frame.height);
            QImage kept = canvas(QSize(240, 260), ratio, beneath);
            QImage shared = canvas(QSize(240, 260), ratio, beneath);
            QPainter keptPainter(&kept);
            surface.paint(keptPainter, shape, *frame.look, QRegion(0, 0, 240, 260));
            // Both painters are ended before the images are compared, so all drawing has reached
            // the images.
            keptPainter.end();
            QPainter sharedPainter(&shared);
            paintSurface(sharedPainter, shape, *frame.look, QRegion(0, 0, 240, 260));
            sharedPainter.end();
            EXPECT_EQ(largestDifference(kept, shared), 0);
        }
    }
}

TEST(DropShadow, IsBlurredOnceAndReusedAfter)
{
    const Shadow shadow { QColor(0, 0, 0, 128), 8, QPointF(0, 2) };
    const QImage first = shadowImage(QSizeF(100, 60), 12, shadow, 2);
    const QImage again = shadowImage(QSizeF(100, 60), 12, shadow, 2);
    // The second call returns the very image the first made.
    EXPECT_EQ(first.cacheKey(), again.cacheKey()) << "the second draw reuses the first image";
    const double extent = shadowExtent(shadow);
    // The image is larger than the shape by extent on every side.
    EXPECT_EQ(first.deviceIndependentSize(), QSizeF(100 + 2 * extent, 60 + 2 * extent));
    // At the shape's centre the shadow carries the colour's full alpha of 128.
    EXPECT_NEAR(pixelAt(first, 50 + extent, 30 + extent).alpha(), 128, 2) << "full under the shape";
    EXPECT_EQ(pixelAt(first, 0, 0).alpha(), 0) << "faded out at the reach";
    // At the shape's own left edge the blur is partial, between 20 and 108.
    const int edge = pixelAt(first, extent, 30 + extent).alpha();
    EXPECT_GT(edge, 20);
    EXPECT_LT(edge, 108) << "soft across the edge";
    // A height of 61 instead of 60 gets an image of its own.
    EXPECT_NE(shadowImage(QSizeF(100, 61), 12, shadow, 2).cacheKey(), first.cacheKey());

    QWidget parent;
    parent.resize(200, 200);
    parent.setAttribute(Qt::WA_DontShowOnScreen);
    auto* card = new QWidget(&parent);
    card->setGeometry(20, 20, 100, 60);
    // The shadow is added to a child, so it can be placed as a sibling behind the card.
    auto* view = addDropShadow(card, 12, shadow);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->geometry().contains(card->geometry()));
    parent.show();
    card->move(30, 30);
    // Once the card moves, the shadow view must still cover it.
    EXPECT_TRUE(view->geometry().contains(card->geometry()));
    EXPECT_EQ(addDropShadow(&parent, 12, shadow), nullptr)
        << "a window has no sibling to drop it on";
}

} // namespace
} // namespace tidemark

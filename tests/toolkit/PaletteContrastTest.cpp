#include "platform/ui/ColorScheme.hpp"
#include "support/Contrast.hpp"
#include "toolkit/AlertButtonStyle.hpp"
#include "toolkit/EditingViewModifier.hpp"
#include "toolkit/MaterialView.hpp"
#include "toolkit/Style.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tidemark {
namespace {

using test::contrastRatio;
using test::layered;

const char* nameOf(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? "dark" : "light";
}

// A surface a text stands on, laid from its layers.
struct Surface {
    std::string name;
    QColor colour;
};

// The surfaces the shared look lays under text in a scheme: the window, fields, buttons, the
// three materials opaque and, where a compositor blurs what lies behind them, over the
// brightest and the darkest that may lie there, and the plates of the toolkit's buttons on
// each material.
std::vector<Surface> surfaces(ColorScheme scheme)
{
    const QPalette palette = schemePalette(scheme);
    std::vector<Surface> all {
        { "window", palette.color(QPalette::Window) },
        { "field", palette.color(QPalette::Base) },
        { "alternate row", palette.color(QPalette::AlternateBase) },
        { "button", palette.color(QPalette::Button) },
        { "tool tip", palette.color(QPalette::ToolTipBase) },
    };
    const struct {
        Material material;
        const char* name;
    } materials[] = {
        { Material::popover, "card material" },
        { Material::fullScreenUI, "popover material" },
        { Material::underWindowBackground, "welcome material" },
    };
    for (const auto& m : materials) {
        const QColor opaque = materialTint(m.material, scheme, palette, false);
        const QColor blurred = materialTint(m.material, scheme, palette, true);
        all.push_back({ m.name, opaque });
        all.push_back(
            { std::string(m.name) + " blurred over white", layered({ Qt::white, blurred }) });
        all.push_back(
            { std::string(m.name) + " blurred over black", layered({ Qt::black, blurred }) });
        const AlertButtonAppearance plain { false, true, false, ButtonRole::none, scheme };
        all.push_back({ std::string("button plate on the ") + m.name,
            layered({ opaque, alertButtonPlateColor(plain, palette) }) });
        all.push_back({ std::string("editing plate on the ") + m.name,
            layered({ opaque,
                withOpacity(primaryTextColor(palette), EditingViewModifier::plateOpacity) }) });
    }
    return all;
}

// Every text colour of the shared look reads at 4.5 : 1 on every surface of its scheme, in
// the light and the dark palette alike: the primary and secondary text, the captions, the
// red of a failure, links and hints; the accent's own text on the accent.
TEST(PaletteContrast, EveryTextReadsOnEverySurfaceInBothSchemes)
{
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        SCOPED_TRACE(nameOf(scheme));
        const QPalette palette = schemePalette(scheme);
        const struct {
            const char* name;
            QColor colour;
        } texts[] = {
            { "primary text", primaryTextColor(palette) },
            { "secondary text", secondaryTextColor(palette) },
            { "caption", captionTextColor(palette) },
            { "failure", destructiveColor(palette) },
            { "field text", palette.color(QPalette::Text) },
            { "button text", palette.color(QPalette::ButtonText) },
        };
        for (const Surface& surface : surfaces(scheme)) {
            for (const auto& text : texts) {
                EXPECT_GE(contrastRatio(text.colour, surface.colour), test::readableContrast)
                    << text.name << " on the " << surface.name;
            }
        }
        const struct {
            const char* name;
            QColor text;
            QColor background;
        } pairs[] = {
            { "link on the window", palette.color(QPalette::Link),
                palette.color(QPalette::Window) },
            { "link in a field", palette.color(QPalette::Link), palette.color(QPalette::Base) },
            { "hint in a field", palette.color(QPalette::PlaceholderText),
                palette.color(QPalette::Base) },
            { "selected text", palette.color(QPalette::HighlightedText),
                palette.color(QPalette::Highlight) },
            { "tool tip", palette.color(QPalette::ToolTipText),
                palette.color(QPalette::ToolTipBase) },
            { "default button",
                alertButtonLabelColor({ true, true, false, ButtonRole::none, scheme }, palette),
                alertButtonPlateColor({ true, true, false, ButtonRole::none, scheme }, palette) },
        };
        for (const auto& pair : pairs)
            EXPECT_GE(contrastRatio(pair.text, pair.background), test::readableContrast)
                << pair.name;
        // A destructive button's label is the failure's red, on its plate on the card.
        const AlertButtonAppearance destructive { false, true, false, ButtonRole::destructive,
            scheme };
        const QColor card = materialTint(Material::popover, scheme, palette, false);
        EXPECT_GE(contrastRatio(alertButtonLabelColor(destructive, palette),
                      layered({ card, alertButtonPlateColor(destructive, palette) })),
            test::readableContrast)
            << "destructive button";
    }
}

// One red for a failure wherever it is told, and one green for what is as it should be: the
// palette's, by the scheme of the palette asked.
TEST(PaletteContrast, AFailureIsOneRedAndWhatIsRightOneGreenPerScheme)
{
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        SCOPED_TRACE(nameOf(scheme));
        const QPalette palette = schemePalette(scheme);
        EXPECT_EQ(destructiveColor(palette), schemeColors(scheme).destructive);
        EXPECT_EQ(destructiveColor(scheme), schemeColors(scheme).destructive);
        EXPECT_EQ(positiveColor(palette), schemeColors(scheme).positive);
        EXPECT_EQ(colorScheme(palette), scheme);
        // A mark, not a text: 3 : 1 on the window, as a control's edge.
        EXPECT_GE(contrastRatio(positiveColor(palette), palette.color(QPalette::Window)), 3.0);
        // Every role of every group is the program's own: a desktop's palette adds nothing.
        for (int group = 0; group < QPalette::NColorGroups; ++group) {
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                EXPECT_TRUE(
                    palette.isBrushSet(QPalette::ColorGroup(group), QPalette::ColorRole(role)))
                    << "group " << group << ", role " << role;
            }
        }
    }
    EXPECT_NE(
        schemeColors(ColorScheme::light).destructive, schemeColors(ColorScheme::dark).destructive);
}

} // namespace
} // namespace tidemark

#include "menubar/views/PopoverStyle.hpp"
#include "platform/ui/ColorScheme.hpp"
#include "support/Contrast.hpp"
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

// Every text of the popover reads at 4.5 : 1 on what it stands on, light and dark: its panel
// (opaque, and blurred over white or black), a selected row (with the popover active or not),
// a failed row's buttons (also in a selected row), the failure at its top and the banners. A
// failed row's words in the light scheme were once light red on light grey, about 2 : 1.
TEST(PopoverContrast, EveryTextReadsOnWhatItStandsOn)
{
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        const QPalette palette = schemePalette(scheme);
        const QColor primary = primaryTextColor(palette);
        const QColor secondary = secondaryTextColor(palette);
        const QColor failure = destructiveColor(palette);

        struct Panel {
            std::string name;
            QColor colour;
        };
        const QColor blurred = materialTint(Material::fullScreenUI, scheme, palette, true);
        const Panel panels[] = {
            { "panel", materialTint(Material::fullScreenUI, scheme, palette, false) },
            { "panel blurred over white", layered({ Qt::white, blurred }) },
            { "panel blurred over black", layered({ Qt::black, blurred }) },
        };
        for (const Panel& panel : panels) {
            SCOPED_TRACE(panel.name);
            std::vector<Panel> rows { { "row", panel.colour } };
            for (const bool active : { true, false }) {
                rows.push_back({ active ? "selected row" : "selected row, popover inactive",
                    layered({ panel.colour, rowSelectionColor(palette, active) }) });
            }
            // A title being edited, and the hint of an empty one, on its faint plate.
            for (const Panel& row : rows) {
                const QColor plate = layered(
                    { row.colour, withOpacity(primary, EditingViewModifier::plateOpacity) });
                EXPECT_GE(contrastRatio(primary, plate), test::readableContrast)
                    << "a title being edited on the " << row.name;
                EXPECT_GE(contrastRatio(secondary, plate), test::readableContrast)
                    << "an empty title's hint on the " << row.name;
            }
            for (const Panel& row : rows) {
                EXPECT_GE(contrastRatio(primary, row.colour), test::readableContrast)
                    << "the title on the " << row.name;
                EXPECT_GE(contrastRatio(secondary, row.colour), test::readableContrast)
                    << "the words around a time on the " << row.name;
                EXPECT_GE(contrastRatio(failure, row.colour), test::readableContrast)
                    << "a failure's words on the " << row.name;
                for (const QColor& tint : { accentColor(palette), secondary }) {
                    for (const bool hovered : { false, true }) {
                        EXPECT_GE(contrastRatio(primary,
                                      layered({ row.colour, failureButtonColor(tint, hovered) })),
                            test::readableContrast)
                            << "Try Again or Discard on the " << row.name << ", hovered "
                            << hovered;
                    }
                }
            }
            EXPECT_GE(
                contrastRatio(failure, layered({ panel.colour, failureBannerColor(palette) })),
                test::readableContrast)
                << "the failure at the popover's top";
            for (const bool highlighted : { false, true }) {
                EXPECT_GE(contrastRatio(bannerTextColor(palette, highlighted),
                              layered({ panel.colour, bannerColor(palette, highlighted) })),
                    test::readableContrast)
                    << "a banner, highlighted " << highlighted;
            }
        }
    }
}

} // namespace
} // namespace tidemark

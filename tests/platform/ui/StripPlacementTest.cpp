#include "platform/ui/StripPlacement.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace tidemark {

void PrintTo(const Rect& r, std::ostream* os);

namespace {

// The strip of 34 × 24 on a screen of 1440 × 900, as window managers report the work area
// before and after the strip's own band counts in it, under the panels as they were followed.
struct PlacementCase {
    const char* name;
    Rect workArea;
    std::optional<double> panelsTop;
    Rect expected;
    double expectedPanelsTop;
    bool bandIgnored = false;
};

void PrintTo(const PlacementCase& c, std::ostream* os)
{
    *os << c.name;
}

class StripPlacementTable : public testing::TestWithParam<PlacementCase> { };

TEST_P(StripPlacementTable, StandsUnderThePanelsAndNotUnderItsOwnBand)
{
    const PlacementCase& c = GetParam();
    const Rect screen(0, 0, 1440, 900);
    const StripPlacement placed
        = placeStrip(screen, c.workArea, Size(34, 24), c.panelsTop, c.bandIgnored);
    EXPECT_EQ(placed.frame, c.expected);
    EXPECT_EQ(placed.panelsTop, c.expectedPanelsTop);
}

INSTANTIATE_TEST_SUITE_P(Cases, StripPlacementTable,
    testing::Values(PlacementCase { "no panel, nothing followed yet", Rect(0, 0, 1440, 900),
                        std::nullopt, Rect(1406, 0, 34, 24), 0 },
        PlacementCase { "no panel, its own band counted", Rect(0, 24, 1440, 876), 0.0,
            Rect(1406, 0, 34, 24), 0 },
        PlacementCase { "a top panel of 27, nothing followed yet", Rect(0, 27, 1440, 873),
            std::nullopt, Rect(1406, 27, 34, 24), 27 },
        PlacementCase { "a top panel of 27, its own band counted", Rect(0, 51, 1440, 849), 27.0,
            Rect(1406, 27, 34, 24), 27 },
        // Qt's copy of the work area a turn ahead of the reports: still under the panels as
        // followed, not under the band's end.
        PlacementCase { "a work area ahead of the panels followed", Rect(0, 68, 1440, 832), 44.0,
            Rect(1406, 44, 34, 24), 44 },
        PlacementCase {
            "a panel on the right", Rect(0, 0, 1392, 900), std::nullopt, Rect(1358, 0, 34, 24), 0 },
        PlacementCase { "no work area reported", Rect(), std::nullopt, Rect(1406, 0, 34, 24), 0 },
        PlacementCase { "a work area off the screen", Rect(2000, 0, 100, 100), std::nullopt,
            Rect(1406, 0, 34, 24), 0 },
        PlacementCase { "a panel reserving all but the bottom", Rect(0, 890, 1440, 10),
            std::nullopt, Rect(1406, 876, 34, 24), 876 },
        PlacementCase { "its band ignored: left of a maximised window's buttons",
            Rect(0, 0, 1440, 856), 0.0, Rect(1286, 0, 34, 24), 0, true },
        PlacementCase { "its band ignored, a panel on the right: still clear of the buttons",
            Rect(0, 0, 1392, 900), 0.0, Rect(1286, 0, 34, 24), 0, true },
        PlacementCase { "its band ignored, a panel at the top", Rect(0, 44, 1440, 856),
            std::nullopt, Rect(1286, 44, 34, 24), 44, true }),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::to_string(info.index); });

} // namespace
} // namespace tidemark

#include "platform/ui/PanelsFollower.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tidemark {
namespace {

// The panels followed through the work area's reports, as the window managers were seen to send
// them (xfwm4 with xfce4-panel, KWin on Wayland with plasmashell's panel): the strip's band is
// 24 px under the panels, and each case is a run of events; after each the step taken and the
// panels' top are checked.
struct FollowEvent {
    enum Kind { report, bandChanged, probeTimedOut } kind;
    // The work area's top (report, probeTimedOut) or the band's bottom (bandChanged).
    double value = 0;
    // The band in force at a report. After a change of the band nothing is checked.
    std::optional<double> band;
    double now = 0;
    PanelsFollower::Step expected = PanelsFollower::Step::none;
    std::optional<double> expectedPanelsTop = std::nullopt;
    // A report that comes because another program's window changed its band.
    bool bandsNews = false;
    // How often the work area was written since the report before (none: looked at again).
    int writes = 1;
    // Where the other programs' bands at the top end, where they may tell.
    std::optional<double> bandsTop = std::nullopt;
};

struct FollowCase {
    const char* name;
    std::vector<FollowEvent> events;
};

void PrintTo(const FollowCase& c, std::ostream* os)
{
    *os << c.name;
}

class PanelsFollowerTable : public testing::TestWithParam<FollowCase> { };

TEST_P(PanelsFollowerTable, FollowsThePanelsAsTheyChange)
{
    PanelsFollower follower;
    bool probing = false;
    int index = 0;
    for (const FollowEvent& e : GetParam().events) {
        SCOPED_TRACE("event " + std::to_string(index++));
        PanelsFollower::Step step = PanelsFollower::Step::none;
        switch (e.kind) {
        case FollowEvent::report:
            step = follower.report(e.value, e.band, e.now, e.writes, e.bandsNews, e.bandsTop);
            break;
        case FollowEvent::bandChanged:
            follower.bandChanged(e.value, e.now);
            continue;
        case FollowEvent::probeTimedOut:
            step = follower.probeTimedOut(e.value);
            break;
        }
        EXPECT_EQ(step, e.expected);
        EXPECT_EQ(follower.panelsTop(), e.expectedPanelsTop);
        // The band stays let go from a probe until the strip is placed again.
        if (step != PanelsFollower::Step::none)
            probing = step == PanelsFollower::Step::probe;
        EXPECT_EQ(follower.probing(), probing);
    }
}

using Step = PanelsFollower::Step;
constexpr auto report = FollowEvent::report;
constexpr auto band = FollowEvent::bandChanged;
constexpr auto timedOut = FollowEvent::probeTimedOut;

INSTANTIATE_TEST_SUITE_P(Cases, PanelsFollowerTable,
    testing::Values(FollowCase { "a panel at the bottom: the band's echo changes nothing",
                        { { report, 0, std::nullopt, 0, Step::place, 0.0 }, { band, 24, {}, 0.1 },
                            { report, 24, 24.0, 0.2, Step::none, 0.0 } } },
        FollowCase { "the panel moved to the top and back, the band's echo late",
            { { report, 0, std::nullopt, 0, Step::place, 0.0 }, { band, 24, {}, 0 },
                { report, 24, 24.0, 3, Step::none, 0.0 },
                // Moved to the top: the panel reaches below the band.
                { report, 44, 24.0, 10, Step::place, 44.0 }, { band, 68, {}, 10 },
                { report, 68, 68.0, 12, Step::none, 44.0 },
                // Back to the bottom: only the work area's bottom changed; the band goes.
                { report, 68, 68.0, 20, Step::probe, 44.0 },
                // Sent before the window manager saw it go.
                { report, 68, std::nullopt, 20.1, Step::none, 44.0 },
                { report, 0, std::nullopt, 20.2, Step::place, 0.0 }, { band, 24, {}, 20.2 },
                { report, 24, 24.0, 20.3, Step::none, 0.0 } } },
        FollowCase { "a panel over the band shrinking: the same work area written again",
            { { report, 44, std::nullopt, 0, Step::place, 44.0 }, { band, 68, {}, 0 },
                { report, 68, 68.0, 0.1, Step::none, 44.0 },
                { report, 68, 68.0, 5, Step::probe, 44.0 },
                { report, 30, std::nullopt, 5.1, Step::place, 30.0 }, { band, 54, {}, 5.1 },
                { report, 54, 54.0, 5.2, Step::none, 30.0 } } },
        FollowCase { "a panel that went: nothing above the band",
            { { report, 27, std::nullopt, 0, Step::place, 27.0 }, { band, 51, {}, 0 },
                { report, 51, 51.0, 0.2, Step::none, 27.0 },
                { report, 51, 51.0, 4, Step::probe, 27.0 },
                { report, 0, std::nullopt, 4.1, Step::place, 0.0 } } },
        FollowCase { "a panel that appeared at the top, grown past the band",
            { { report, 0, std::nullopt, 0, Step::place, 0.0 }, { band, 24, {}, 0 },
                { report, 24, 24.0, 0.1, Step::none, 0.0 },
                { report, 30, 24.0, 6, Step::place, 30.0 } } },
        // KWin on Wayland writes the work area again, unchanged, when its panel changes above
        // the band, however soon after the band changed.
        FollowCase { "a second report just after the band changed is looked at once it settled",
            { { report, 27, std::nullopt, 0, Step::place, 27.0 }, { band, 51, {}, 0 },
                { report, 51, 51.0, 0.1, Step::none, 27.0 },
                { report, 51, 51.0, 0.3, Step::recheck, 27.0 },
                { report, 51, 51.0, 1.0, Step::probe, 27.0 },
                { report, 41, std::nullopt, 1.1, Step::place, 41.0 } } },
        // A window manager that writes twice for each change of the band.
        FollowCase { "a probe that found the panels where they were: no recheck after it",
            { { report, 27, std::nullopt, 0, Step::place, 27.0 }, { band, 51, {}, 0 },
                { report, 51, 51.0, 0.1, Step::none, 27.0 },
                { report, 51, 51.0, 0.2, Step::recheck, 27.0 },
                { report, 51, 51.0, 1.0, Step::probe, 27.0 },
                { report, 27, std::nullopt, 1.1, Step::place, 27.0 }, { band, 51, {}, 1.1 },
                { report, 51, 51.0, 1.2, Step::none, 27.0 },
                { report, 51, 51.0, 1.3, Step::none, 27.0 },
                // Once the window has passed, a report is news again.
                { report, 51, 51.0, 5, Step::probe, 27.0 } } },
        FollowCase { "a band the window manager does not count: its top is the panels'",
            { { report, 0, std::nullopt, 0, Step::place, 0.0 }, { band, 24, {}, 0 },
                { report, 0, 24.0, 3, Step::none, 0.0 },
                { report, 32, 24.0, 9, Step::place, 32.0 } } },
        FollowCase { "no report while the band is let go: the panels stay where they were",
            { { report, 44, std::nullopt, 0, Step::place, 44.0 }, { band, 68, {}, 0 },
                { report, 68, 68.0, 0.2, Step::none, 44.0 },
                { report, 68, 68.0, 9, Step::probe, 44.0 },
                { timedOut, 68, {}, 0, Step::place, 44.0 } } },
        FollowCase { "the band let go and a late report of the panels' new top",
            { { report, 44, std::nullopt, 0, Step::place, 44.0 }, { band, 68, {}, 0 },
                { report, 68, 68.0, 0.2, Step::none, 44.0 },
                { report, 68, 68.0, 9, Step::probe, 44.0 },
                { timedOut, 20, {}, 0, Step::place, 20.0 },
                { timedOut, 20, {}, 0, Step::none, 20.0 } } },
        // xfwm4 writes no work area for a panel that grew above the band: the panel's own band
        // tells, however soon after the strip's.
        FollowCase { "a panel grown under the band just after it changed",
            { { report, 27, std::nullopt, 0, Step::place, 27.0 }, { band, 51, {}, 1.6 },
                { report, 51, 51.0, 1.61, Step::none, 27.0 },
                { report, 51, 51.0, 2.2, Step::probe, 27.0, true },
                { report, 41, std::nullopt, 2.25, Step::place, 41.0 } } },
        FollowCase { "a panel shrunk under the band before the band's echo came",
            { { report, 40, std::nullopt, 0, Step::place, 40.0 }, { band, 64, {}, 0 },
                { report, 64, 64.0, 0.01, Step::probe, 40.0, true },
                { report, 64, std::nullopt, 0.02, Step::none, 40.0 },
                { report, 26, std::nullopt, 0.05, Step::place, 26.0 } } },
        // KWin on Wayland writes the band's echo and, for a panel that went above it, the same
        // work area again: heard in one turn, they are one report of two writes.
        FollowCase { "the band's echo and a rewrite heard together: a panel's news besides",
            { { report, 26, std::nullopt, 0, Step::place, 26.0 }, { band, 50, {}, 0 },
                { report, 50, 50.0, 0.1, Step::recheck, 26.0, false, 2 },
                { report, 50, 50.0, 1.0, Step::probe, 26.0, false, 0 },
                { report, 0, std::nullopt, 1.1, Step::place, 0.0 } } },
        FollowCase { "a look again at the band's end is no echo",
            { { report, 26, std::nullopt, 0, Step::place, 26.0 }, { band, 50, {}, 0 },
                { report, 50, 50.0, 0.5, Step::recheck, 26.0, false, 0 },
                { report, 50, 50.0, 1.0, Step::probe, 26.0, false, 0 } } },
        // kwin_x11: the panel shrank just after the strip's band moved down under it, before
        // the work area counted that band.
        FollowCase { "a panel's news before the band was counted: looked at once it is",
            { { report, 41, std::nullopt, 0, Step::place, 41.0 }, { band, 65, {}, 0 },
                { report, 41, 65.0, 0.05, Step::none, 41.0, true },
                { report, 65, 65.0, 0.1, Step::probe, 41.0 },
                { report, 27, std::nullopt, 0.15, Step::place, 27.0 }, { band, 51, {}, 0.15 },
                // Nothing kept after: the next echo is an echo.
                { report, 51, 51.0, 0.2, Step::none, 27.0 } } },
        FollowCase { "a panel's news kept through a report before the band was counted",
            { { report, 41, std::nullopt, 0, Step::place, 41.0 }, { band, 65, {}, 0 },
                { report, 41, 65.0, 0.05, Step::none, 41.0, true },
                { report, 41, 65.0, 0.07, Step::none, 41.0 },
                { report, 65, 65.0, 0.1, Step::probe, 41.0 } } },
        FollowCase { "a panel grown past the strip's band: placed under it, no probe",
            { { report, 27, std::nullopt, 0, Step::place, 27.0 }, { band, 51, {}, 0 },
                { report, 51, 51.0, 0.1, Step::none, 27.0 },
                { report, 60, 51.0, 0.2, Step::place, 60.0, true } } },
        // The panels are X windows of other programs (Xfce, KDE on X11): their bands at the
        // top tell where they end.
        FollowCase { "a bottom panel grown or shrunk: the top as it was, nothing let go",
            { { report, 0, std::nullopt, 0, Step::place, 0.0, false, 1, 0.0 }, { band, 24, {}, 0 },
                { report, 24, 24.0, 0.1, Step::none, 0.0, false, 1, 0.0 },
                { report, 24, 24.0, 5, Step::none, 0.0, false, 1, 0.0 },
                { report, 24, 24.0, 5.3, Step::none, 0.0, false, 1, 0.0 } } },
        FollowCase { "a bottom panel grown beside a top panel: nothing let go",
            { { report, 27, std::nullopt, 0, Step::place, 27.0, false, 1, 27.0 },
                { band, 51, {}, 0 }, { report, 51, 51.0, 0.1, Step::none, 27.0, false, 1, 27.0 },
                { report, 51, 51.0, 5, Step::none, 27.0, false, 1, 27.0 } } },
        FollowCase { "a top panel grown and shrunk under the band: its band tells, nothing let go",
            { { report, 27, std::nullopt, 0, Step::place, 27.0, false, 1, 27.0 },
                { band, 51, {}, 0 }, { report, 51, 51.0, 0.1, Step::none, 27.0, false, 1, 27.0 },
                { report, 51, 51.0, 5, Step::place, 41.0, true, 0, 41.0 }, { band, 65, {}, 5 },
                // The work area a turn behind the panel's band, then the band's echo.
                { report, 51, 65.0, 5.1, Step::none, 41.0, false, 1, 41.0 },
                { report, 65, 65.0, 5.2, Step::none, 41.0, false, 1, 41.0 },
                // Shrunk before the window manager counted the band.
                { report, 65, 65.0, 9, Step::place, 26.0, true, 0, 26.0 }, { band, 50, {}, 9 },
                { report, 65, 50.0, 9.05, Step::none, 26.0, false, 1, 26.0 },
                { report, 50, 50.0, 9.1, Step::none, 26.0, false, 1, 26.0 } } },
        FollowCase { "a work area the bands don't explain: followed from it again",
            { { report, 27, std::nullopt, 0, Step::place, 27.0, false, 1, 27.0 },
                { band, 51, {}, 0 }, { report, 51, 51.0, 0.1, Step::none, 27.0, false, 1, 27.0 },
                { report, 60, 51.0, 5, Step::place, 60.0, false, 1, 27.0 } } },
        FollowCase { "bands that don't explain the work area: the band let go as before",
            { { report, 27, std::nullopt, 0, Step::place, 27.0, false, 1, 0.0 },
                { band, 51, {}, 0 }, { report, 51, 51.0, 0.1, Step::none, 27.0, false, 1, 0.0 },
                { report, 51, 51.0, 5, Step::probe, 27.0, false, 1, 0.0 },
                { report, 20, std::nullopt, 5.1, Step::place, 20.0, false, 1, 0.0 } } }),
    [](const testing::TestParamInfo<FollowCase>& info) { return std::to_string(info.index); });

} // namespace
} // namespace tidemark

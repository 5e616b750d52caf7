#pragma once

// For test programs with the Qt main (tidemark_testmain_qt), which holds this.

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tidemark::test {

using Environment = std::vector<std::pair<std::string, std::string>>;

// The screens of the X server a case runs on.
enum class Screens {
    // One of 1920 × 1080.
    one,
    // Two of 1920 × 1080 side by side, the primary one on the left (RandR monitors on one X
    // screen, as a desktop with two displays has them).
    twoSideBySide,
};

// Whether the current test case runs here, on an X server, its windows at device pixel ratio
// `ratio` (QT_SCALE_FACTOR), with the variables `environment` set (e.g. a switch of the
// program's own). It does when this program runs on Qt's xcb platform so; otherwise the case runs
// in a copy of this program on a virtual X server of its own (Xvfb, started once, stopped at exit),
// and what that copy found (a failure with its output, or a skip) is this case's result. Either way
// `ctest` runs the case, offscreen or not. Called again in the same case (from SetUp, then from the
// body), it gives the same answer. With `screens` other than one, the virtual X server has
// those screens (a server of its own, besides the one-screen one).
bool runsOnX11Here(
    int ratio = 1, const Environment& environment = {}, Screens screens = Screens::one);

// A case's screen: its device pixel ratio, whether its frames go straight to the window or
// (switched off, TIDEMARK_DIRECT_PRESENT=0) through Qt, and its name in the case's name.
struct FramesOnScreen {
    int ratio;
    bool directFrames;
    const char* name;
};
void PrintTo(const FramesOnScreen& screen, std::ostream* out);
// `runsOnX11Here` at the screen's ratio, with frames sent straight switched off where it says.
bool runsOnX11Here(const FramesOnScreen& screen);

// The start of a case (or of its fixture's SetUp) that needs an X server: returns unless the
// case runs here.
#define TIDEMARK_ON_X11(...)                                                                       \
    do {                                                                                           \
        if (!::tidemark::test::runsOnX11Here(__VA_ARGS__))                                         \
            return;                                                                                \
    } while (false)

// The display of the virtual X server with `screens` this program started (":N"), starting it
// if need be; empty, with `error` set, where it could not.
std::string virtualDisplay(std::string* error = nullptr, Screens screens = Screens::one);

} // namespace tidemark::test

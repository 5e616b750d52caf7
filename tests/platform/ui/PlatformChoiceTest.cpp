// The windowing platform the program runs on, as a rule of the environment alone: X11 (through
// Xwayland on Wayland) whatever the environment asks for, said once where it asked for
// wayland; no X display, a message that says what to do; offscreen and minimal left alone.
#include "platform/ui/PlatformChoice.hpp"

#include <gtest/gtest.h>

namespace tidemark {
namespace {

TEST(PlatformChoice, WaylandAskedForRunsThroughXwaylandAndSaysSoOnce)
{
    struct Case {
        const char* what;
        PlatformEnvironment
            environment; // QT_QPA_PLATFORM, XDG_SESSION_TYPE, WAYLAND_DISPLAY, DISPLAY
        std::optional<std::string> qpaPlatform;
        const char* noticeNames; // a part of the notice, or none for no notice
        bool startable = true;
    };
    const Case cases[] {
        { "an X11 session", { "", "x11", "", ":0" }, "xcb", nullptr },
        { "nothing said, a display", { "", "", "", ":1" }, "xcb", nullptr },
        { "xcb asked for", { "xcb", "wayland", "wayland-0", ":0" }, std::nullopt, nullptr },
        { "xcb with arguments", { "xcb:nograb", "", "", ":0" }, std::nullopt, nullptr },
        { "xcb first, then wayland", { "xcb;wayland", "wayland", "wayland-0", ":0" }, "xcb",
            nullptr },
        { "wayland asked for", { "wayland", "wayland", "wayland-0", ":0" }, "xcb",
            "QT_QPA_PLATFORM is \"wayland\"" },
        { "wayland first, then xcb", { "wayland;xcb", "wayland", "wayland-0", ":0" }, "xcb",
            "QT_QPA_PLATFORM is \"wayland;xcb\"" },
        { "a wayland variant", { "wayland-egl", "", "wayland-0", ":0" }, "xcb",
            "QT_QPA_PLATFORM is \"wayland-egl\"" },
        { "in capitals", { "Wayland", "", "", ":0" }, "xcb", "QT_QPA_PLATFORM is \"Wayland\"" },
        // Nothing said: Qt would take wayland in a Wayland session by itself.
        { "a Wayland session", { "", "wayland", "wayland-0", ":0" }, "xcb",
            "XDG_SESSION_TYPE is \"wayland\"" },
        { "a Wayland display alone", { "", "", "wayland-1", ":0" }, "xcb",
            "WAYLAND_DISPLAY is \"wayland-1\"" },
        // No X display: no start, and no second platform to fall back on.
        { "wayland asked for, no X display", { "wayland", "wayland", "wayland-0", "" },
            std::nullopt, nullptr, false },
        { "a Wayland session, no X display", { "", "wayland", "wayland-0", "" }, std::nullopt,
            nullptr, false },
        { "xcb asked for, no X display", { "xcb", "", "", "" }, std::nullopt, nullptr, false },
        { "nothing at all", { "", "", "", "" }, std::nullopt, nullptr, false },
        // No window system: tests and previews.
        { "offscreen", { "offscreen", "wayland", "wayland-0", "" }, std::nullopt, nullptr },
        { "minimal", { "minimal", "x11", "", ":0" }, std::nullopt, nullptr },
        { "offscreen, then wayland", { "offscreen;wayland", "", "", "" }, std::nullopt, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlatformChoice choice = choosePlatform(c.environment);
        EXPECT_EQ(choice.qpaPlatform, c.qpaPlatform);
        EXPECT_EQ(choice.problem.empty(), c.startable) << choice.problem;
        if (!c.startable) {
            EXPECT_NE(choice.problem.find("DISPLAY is not set"), std::string::npos);
            EXPECT_NE(choice.problem.find("xvfb-run"), std::string::npos);
        }
        if (c.noticeNames) {
            EXPECT_NE(choice.notice.find(c.noticeNames), std::string::npos) << choice.notice;
            EXPECT_NE(choice.notice.find("runs through Xwayland (DISPLAY :"), std::string::npos)
                << choice.notice;
        } else {
            EXPECT_EQ(choice.notice, "");
        }
        // Once chosen, the choice holds: asked again (the application asks as it is made), the
        // environment as it now stands changes nothing and says nothing more.
        if (c.startable) {
            PlatformEnvironment after = c.environment;
            if (choice.qpaPlatform)
                after.qpaPlatform = *choice.qpaPlatform;
            EXPECT_EQ(choosePlatform(after), PlatformChoice {});
        }
    }
}

} // namespace
} // namespace tidemark

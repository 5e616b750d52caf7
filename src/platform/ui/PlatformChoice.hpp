#pragma once

#include <optional>
#include <string>

namespace tidemark {

// What the environment says about the windowing platform, as Qt reads it when it starts.
struct PlatformEnvironment {
    std::string qpaPlatform; // QT_QPA_PLATFORM: a platform, or a ';'-separated list to try
    std::string sessionType; // XDG_SESSION_TYPE
    std::string waylandDisplay; // WAYLAND_DISPLAY
    std::string display; // DISPLAY

    // The process's own environment.
    static PlatformEnvironment current();
};

// The platform the program runs on. The status strip, the overlays, their input shapes and
// the pointer grabs of a pull are X11's, so the program runs on xcb, through Xwayland in a
// Wayland session, whatever else the environment asks for; only a platform that is no window
// system (offscreen, minimal: tests and previews) is left as asked.
struct PlatformChoice {
    // What QT_QPA_PLATFORM is set to before Qt starts; none: left as it is.
    std::optional<std::string> qpaPlatform;
    // Said once in the log: the wayland platform was asked for and X11 is used instead.
    std::string notice;
    // Why the program cannot start (no X display to run on); empty when it can.
    std::string problem;

    bool operator==(const PlatformChoice&) const = default;
};

PlatformChoice choosePlatform(const PlatformEnvironment& environment);

} // namespace tidemark

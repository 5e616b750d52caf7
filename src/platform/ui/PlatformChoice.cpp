#include "platform/ui/PlatformChoice.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace tidemark {

namespace {

std::string lowercase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string trimmed(std::string_view text)
{
    const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

// The first platform of a list Qt tries in turn ("wayland;xcb"), with its arguments
// ("xcb:…"), and its name alone, in lower case.
struct FirstPlatform {
    std::string entry;
    std::string name;
};

FirstPlatform firstPlatform(std::string_view list)
{
    const auto entry = trimmed(list.substr(0, list.find(';')));
    return { entry, lowercase(std::string_view(entry).substr(0, entry.find(':'))) };
}

std::string getenvOrEmpty(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

PlatformEnvironment PlatformEnvironment::current()
{
    return { getenvOrEmpty("QT_QPA_PLATFORM"), getenvOrEmpty("XDG_SESSION_TYPE"),
        getenvOrEmpty("WAYLAND_DISPLAY"), getenvOrEmpty("DISPLAY") };
}

PlatformChoice choosePlatform(const PlatformEnvironment& environment)
{
    const auto first = firstPlatform(environment.qpaPlatform);
    const bool named = !first.name.empty();
    const bool namesWayland = first.name.starts_with("wayland");
    if (named && !namesWayland && first.name != "xcb")
        return {}; // offscreen, minimal and the like: no window system to choose

    // Where QT_QPA_PLATFORM says nothing, Qt itself takes wayland in a Wayland session.
    std::string waylandAskedBy;
    if (namesWayland)
        waylandAskedBy = "QT_QPA_PLATFORM is \"" + environment.qpaPlatform + "\"";
    else if (!named && lowercase(trimmed(environment.sessionType)) == "wayland")
        waylandAskedBy = "XDG_SESSION_TYPE is \"wayland\"";
    else if (!named && !environment.waylandDisplay.empty())
        waylandAskedBy = "WAYLAND_DISPLAY is \"" + environment.waylandDisplay + "\"";

    PlatformChoice choice;
    if (environment.display.empty()) {
        choice.problem = "Tidemark needs an X11 display and DISPLAY is not set. On Wayland, "
                         "enable XWayland; without a desktop, run it under xvfb-run "
                         "(Debian package xvfb).";
        return choice;
    }
    // xcb alone: a list that goes on to wayland would run there should X11 fail.
    const std::string xcb = first.name == "xcb" ? first.entry : "xcb";
    if (environment.qpaPlatform != xcb)
        choice.qpaPlatform = xcb;
    if (!waylandAskedBy.empty()) {
        choice.notice = waylandAskedBy + ", but Tidemark runs through Xwayland (DISPLAY "
            + environment.display
            + "): its status strip, overlays and pointer grabs need X11, which Qt's wayland "
              "platform does not give them.";
    }
    return choice;
}

} // namespace tidemark

#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tidemark {

class XdgPlaces;

// Where the desktop's programs and the person's choices among them are found, in the order
// they count: the desktop entries in `applications/` under the data folders (the data home
// first), the choices in `mimeapps.list` (and `<desktop>-mimeapps.list`) in the configuration
// folders (the configuration home first), then in the data folders' `applications/`.
struct ProgramPlaces {
    std::vector<std::filesystem::path> configFolders;
    std::vector<std::filesystem::path> dataFolders;
    // The names of the current desktop, lower-case, as XDG_CURRENT_DESKTOP lists them.
    std::vector<std::string> desktops;

    // The places of this session: `places`' folders, the desktops of `currentDesktop`.
    static ProgramPlaces of(const XdgPlaces& places, const std::string& currentDesktop);
};

// The desktop entries (their identifiers, `firefox-esr.desktop`) of the programs that open
// files of MIME type `type` themselves, the person's default first: the ones a mimeapps.list
// makes the default or adds for the type, and the ones whose own entry lists the type, less the
// ones a mimeapps.list removes for it and the ones that are hidden or not installed (a TryExec
// that `onPath` does not find). Empty where the desktop has no program for that type of its
// own: the desktop's opener then takes a program of a type it derives from (a text editor, in
// a terminal, for an HTML page, a text file at heart).
std::vector<std::string> programsForType(const std::string& type, const ProgramPlaces& places,
    const std::function<bool(const std::string& program)>& onPath);

} // namespace tidemark

/*
 * Answers which desktop entries open a given MIME type. desktopEntries gathers every .desktop file
 * under the data folders' applications/ by identifier. readDesktopEntry reads each one through
 * readKeyFile to learn whether it can run and which types it lists. programsForType merges those
 * entries with the Default Applications, Added Associations and Removed Associations groups of
 * each mimeapps.list, taken in the order mimeappsLists gives. ProgramPlaces::of builds that order
 * from the XdgPlaces folders and the desktop names given with ':' between them.
 */
#include "platform/workspace/TypePrograms.hpp"

#include "platform/foundation/XdgPlaces.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <system_error>

namespace tidemark {

namespace fs = std::filesystem;

namespace {

std::string trimmed(const std::string& text)
{
    // Trims only spaces, tabs and carriage returns, so a line read from a CRLF file loses its '\r'
    // here; all-blank text gives the empty string.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Splits on ';' and drops blank items: " a; ;b;" gives "a" and "b", so the trailing ';' that ends
// desktop entry lists adds nothing.
std::vector<std::string> listValue(const std::string& value)
{
    std::vector<std::string> items;
    std::string item;
    for (const char c : value) {
        if (c == ';') {
            if (!trimmed(item).empty())
                items.push_back(trimmed(item));
            item.clear();
        } else {
            item += c;
        }
    }
    if (!trimmed(item).empty())
        items.push_back(trimmed(item));
    return items;
}

// The groups of a key file (desktop entry, mimeapps.list): group -> key -> value. Localised
// keys (Name[de]) are kept under their whole name; the ones read here have none.
using KeyFile = std::map<std::string, std::map<std::string, std::string>>;

// Gives none only when the file cannot be opened; an empty or unreadable-as-key-file text gives an
// empty map.
std::optional<KeyFile> readKeyFile(const fs::path& path)
{
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    KeyFile file;
    std::string group;
    std::string line;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#')
            continue;
        // A line "[]" sets the group to empty, so the keys under it are skipped like those before
        // the first header.
        if (line.front() == '[' && line.back() == ']') {
            group = line.substr(1, line.size() - 2);
            continue;
        }
        const auto equals = line.find('=');
        // Lines before any group and lines without '=' are dropped; a key seen twice in one group
        // keeps its last value.
        if (equals == std::string::npos || group.empty())
            continue;
        // Key and value are both trimmed: "Exec = foo %U" stores key "Exec" with value "foo %U".
        file[group][trimmed(line.substr(0, equals))] = trimmed(line.substr(equals + 1));
    }
    return file;
}

std::string valueOf(const KeyFile& file, const std::string& group, const std::string& key)
{
    // A missing group or key reads as the empty string, which every caller here treats like an
    // unset key.
    const auto g = file.find(group);
    if (g == file.end())
        return {};
    const auto k = g->second.find(key);
    return k == g->second.end() ? std::string() : k->second;
}

struct DesktopEntry {
    bool usable = false;
    std::vector<std::string> types;
};

DesktopEntry readDesktopEntry(
    const fs::path& path, const std::function<bool(const std::string& program)>& onPath)
{
    DesktopEntry entry;
    const auto file = readKeyFile(path);
    if (!file)
        return entry;
    const std::string group = "Desktop Entry";
    const std::string tryExec = valueOf(*file, group, "TryExec");
    // No TryExec counts as installed; an absolute one must exist on disk (a file system error
    // reads as absent), a bare name is looked up through onPath.
    bool installed = true;
    if (!tryExec.empty()) {
        std::error_code error;
        installed = tryExec.front() == '/' ? fs::exists(tryExec, error) : onPath(tryExec);
    }
    // Types are read even for an entry that isn't usable; programsForType checks usable again
    // before adding any id.
    entry.usable = valueOf(*file, group, "Type") == "Application"
        && valueOf(*file, group, "Hidden") != "true" && !valueOf(*file, group, "Exec").empty()
        && installed;
    entry.types = listValue(valueOf(*file, group, "MimeType"));
    return entry;
}

// Every desktop entry under the data folders by its identifier (its path under
// `applications/`, '/' read as '-'), the first folder's where two have one of a name, in the
// order the folders count.
std::vector<std::pair<std::string, fs::path>> desktopEntries(const ProgramPlaces& places)
{
    std::vector<std::pair<std::string, fs::path>> entries;
    std::set<std::string> seen;
    for (const fs::path& data : places.dataFolders) {
        const fs::path applications = data / "applications";
        std::error_code error;
        // A data folder without a readable applications/ sets error and is skipped; an error
        // partway through the walk ends that folder, keeping what was found before it.
        fs::recursive_directory_iterator it(
            applications, fs::directory_options::skip_permission_denied, error);
        if (error)
            continue;
        std::vector<std::pair<std::string, fs::path>> here;
        for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
            if (error)
                break;
            const fs::path& path = it->path();
            if (path.extension() != ".desktop" || !it->is_regular_file(error))
                continue;
            // A file applications/kde/org.example.app.desktop gets the identifier
            // "kde-org.example.app.desktop".
            std::string id = path.lexically_relative(applications).generic_string();
            std::replace(id.begin(), id.end(), '/', '-');
            here.emplace_back(std::move(id), path);
        }
        // The folder's own order is the file system's: sorted, the answer is the same on
        // every machine.
        std::sort(here.begin(), here.end());
        for (auto& entry : here) {
            // seen holds the ids of earlier folders, so a later folder's entry with an id already
            // taken is dropped.
            if (seen.insert(entry.first).second)
                entries.push_back(std::move(entry));
        }
    }
    return entries;
}

// For each folder the desktop-specific lists come in the desktops' order before the plain one, and
// all configuration folders come before the data folders' applications/. With desktops "ubuntu",
// "gnome" and a configuration home C, the list starts C/ubuntu-mimeapps.list,
// C/gnome-mimeapps.list, C/mimeapps.list.
std::vector<fs::path> mimeappsLists(const ProgramPlaces& places)
{
    std::vector<fs::path> lists;
    const auto add = [&](const fs::path& folder) {
        for (const std::string& desktop : places.desktops)
            lists.push_back(folder / (desktop + "-mimeapps.list"));
        lists.push_back(folder / "mimeapps.list");
    };
    for (const fs::path& config : places.configFolders)
        add(config);
    for (const fs::path& data : places.dataFolders)
        add(data / "applications");
    return lists;
}

} // namespace

ProgramPlaces ProgramPlaces::of(const XdgPlaces& places, const std::string& currentDesktop)
{
    ProgramPlaces result;
    result.configFolders.push_back(places.configHome());
    for (const fs::path& folder : places.configDirs())
        result.configFolders.push_back(folder);
    result.dataFolders = places.dataSearchDirs();
    // The desktop names are separated by ':'; turned into ';' they split through listValue, blanks
    // dropped, then are lower-cased: "ubuntu:GNOME" gives "ubuntu" and "gnome".
    for (std::string desktop : listValue([&] {
             std::string list = currentDesktop;
             std::replace(list.begin(), list.end(), ':', ';');
             return list;
         }())) {
        std::transform(desktop.begin(), desktop.end(), desktop.begin(),
            [](unsigned char c) { return char(std::tolower(c)); });
        result.desktops.push_back(desktop);
    }
    return result;
}

std::vector<std::string> programsForType(const std::string& type, const ProgramPlaces& places,
    const std::function<bool(const std::string& program)>& onPath)
{
    // Every entry is read once up front, so usable is a map lookup; listing keeps desktopEntries'
    // order for the last pass, since the map is ordered by id alone.
    std::map<std::string, DesktopEntry> entries;
    std::vector<std::string> listing;
    for (const auto& [id, path] : desktopEntries(places)) {
        entries.emplace(id, readDesktopEntry(path, onPath));
        listing.push_back(id);
    }
    // An id with no entry under any data folder is never usable, so a list naming a program that
    // isn't installed adds nothing.
    const auto usable = [&](const std::string& id) {
        const auto found = entries.find(id);
        return found != entries.end() && found->second.usable;
    };

    std::vector<std::string> programs;
    // An id keeps the first place it gets and later adds skip it, so the default stays at the
    // front.
    const auto add = [&](const std::string& id) {
        if (usable(id) && std::find(programs.begin(), programs.end(), id) == programs.end())
            programs.push_back(id);
    };
    // Lists that cannot be opened are left out; the rest keep the order mimeappsLists gives.
    std::vector<KeyFile> lists;
    for (const fs::path& path : mimeappsLists(places)) {
        if (auto list = readKeyFile(path))
            lists.push_back(std::move(*list));
    }
    // The default: the first usable one the lists name, the person's own lists first.
    for (const KeyFile& list : lists) {
        const auto named = listValue(valueOf(list, "Default Applications", type));
        // Only the first list with a usable default for the type decides it; a list whose defaults
        // are all unusable passes the choice on to the next list.
        const auto first = std::find_if(named.begin(), named.end(), usable);
        if (first != named.end()) {
            add(*first);
            break;
        }
    }
    // Then what the lists add, each list's removals taking away what the lists after it and
    // the entries themselves say.
    std::set<std::string> removed;
    // Within one list the additions are taken before its removals are recorded, so a list's
    // removals never cancel its own additions. Because removed only grows, a removal in the
    // person's own list keeps a system list read later from adding the id back.
    for (const KeyFile& list : lists) {
        for (const std::string& id : listValue(valueOf(list, "Added Associations", type))) {
            if (!removed.count(id))
                add(id);
        }
        for (const std::string& id : listValue(valueOf(list, "Removed Associations", type)))
            removed.insert(id);
    }
    // Last come the entries whose own MimeType lists the type, folder by folder and sorted by id
    // within each folder.
    for (const std::string& id : listing) {
        const DesktopEntry& entry = entries.at(id);
        if (!removed.count(id)
            && std::find(entry.types.begin(), entry.types.end(), type) != entry.types.end())
            add(id);
    }
    return programs;
}

} // namespace tidemark

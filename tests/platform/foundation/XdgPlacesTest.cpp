/*
 * Tests that XdgPlaces resolves each XDG folder from a lookup it is handed, not from the process
 * environment, falling back to defaults under HOME when a variable is unset, empty or relative. It
 * also checks how folder lists are filtered, how a path is shown with "~" for home, and how the
 * documents folder is read from user-dirs.dirs under the config home. Each test builds its
 * XdgPlaces from a map through environment(), so results depend only on that map and, for
 * documents, on files written to a temporary folder.
 */
#include "platform/foundation/XdgPlaces.hpp"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <map>

namespace tidemark {
namespace {

// Turns a fixed map into the lookup XdgPlaces takes. A name missing from the map yields nullopt,
// meaning unset, which the cases keep apart from a name mapped to "".
XdgPlaces::Environment environment(std::map<std::string, std::string> values)
{
    return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
        // The map's default comparator takes only std::string keys, so the view is copied into a
        // string before the search.
        const auto it = values.find(std::string(name));
        if (it == values.end())
            return std::nullopt;
        return it->second;
    };
}

// One table row: the environment given and the five places expected from it.
struct PlaceCase {
    const char* name;
    std::map<std::string, std::string> environment;
    std::string config;
    std::string data;
    std::string state;
    std::string cache;
    std::string runtime; // empty: none
};

TEST(XdgPlacesTest, VariablesAndDefaults)
{
    const PlaceCase cases[] = {
        { "nothing set", { { "HOME", "/home/ann" } }, "/home/ann/.config", "/home/ann/.local/share",
            "/home/ann/.local/state", "/home/ann/.cache", "" },
        { "all set",
            { { "HOME", "/home/ann" }, { "XDG_CONFIG_HOME", "/c" }, { "XDG_DATA_HOME", "/d" },
                { "XDG_STATE_HOME", "/s" }, { "XDG_CACHE_HOME", "/k" },
                { "XDG_RUNTIME_DIR", "/run/user/1000" } },
            "/c", "/d", "/s", "/k", "/run/user/1000" },
        { "empty values are ignored",
            { { "HOME", "/home/ann" }, { "XDG_CONFIG_HOME", "" }, { "XDG_DATA_HOME", "" },
                { "XDG_RUNTIME_DIR", "" } },
            "/home/ann/.config", "/home/ann/.local/share", "/home/ann/.local/state",
            "/home/ann/.cache", "" },
        { "relative values are ignored",
            { { "HOME", "/home/ann" }, { "XDG_CONFIG_HOME", "conf" }, { "XDG_STATE_HOME", "./s" },
                { "XDG_CACHE_HOME", "~/.cache2" }, { "XDG_RUNTIME_DIR", "run" } },
            "/home/ann/.config", "/home/ann/.local/share", "/home/ann/.local/state",
            "/home/ann/.cache", "" },
    };
    for (const auto& c : cases) {
        const XdgPlaces places(environment(c.environment));
        EXPECT_EQ(places.configHome(), c.config) << c.name;
        EXPECT_EQ(places.dataHome(), c.data) << c.name;
        EXPECT_EQ(places.stateHome(), c.state) << c.name;
        EXPECT_EQ(places.cacheHome(), c.cache) << c.name;
        // runtimeDir is optional, so value_or("") lets "no runtime folder" be compared against the
        // row's empty string.
        EXPECT_EQ(places.runtimeDir().value_or(""), c.runtime) << c.name;
    }

    // In "/a:rel::/b" the relative "rel" and the empty entry are dropped, leaving /a and /b. Every
    // entry of "x:y" is relative, so configDirs falls back to /etc/xdg.
    const XdgPlaces lists(environment(
        { { "HOME", "/h" }, { "XDG_DATA_DIRS", "/a:rel::/b" }, { "XDG_CONFIG_DIRS", "x:y" } }));
    EXPECT_EQ(lists.dataDirs(), (std::vector<std::filesystem::path> { "/a", "/b" }));
    EXPECT_EQ(lists.configDirs(), (std::vector<std::filesystem::path> { "/etc/xdg" }));
    // A relative HOME is no home: the account's entry answers.
    EXPECT_TRUE(XdgPlaces(environment({ { "HOME", "relative" } })).home().is_absolute());
}

// A folder named to a person reads as they would type it: "~" for the home folder.
TEST(XdgPlacesTest, AFolderIsShownFromTheHomeFolderOn)
{
    const XdgPlaces places(environment({ { "HOME", "/home/ann" } }));
    const struct {
        const char* path;
        const char* shown;
    } cases[] = {
        { "/home/ann/.config/autostart", "~/.config/autostart" },
        { "/home/ann/.config/autostart/", "~/.config/autostart" },
        { "/home/ann", "~" },
        { "/home/ann/./docs/../.local/share", "~/.local/share" },
        { "/home/anne/notes", "/home/anne/notes" },
        { "/etc/xdg/autostart", "/etc/xdg/autostart" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(places.shown(c.path), c.shown) << c.path;
    // A home of "/" names every folder in full.
    EXPECT_EQ(XdgPlaces(environment({ { "HOME", "/" } })).shown("/srv/x"), "/srv/x");
}

TEST(XdgPlacesTest, DocumentsFolderFromUserDirs)
{
    // QTemporaryDir deletes its folder when the test ends, so no user-dirs.dirs outlives it.
    QTemporaryDir config;
    const std::string configHome = config.path().toStdString();
    const XdgPlaces places(
        environment({ { "HOME", "/home/ann" }, { "XDG_CONFIG_HOME", configHome } }));
    // With no file written yet, the answer is HOME plus "Documents".
    EXPECT_EQ(places.documentsDir(), "/home/ann/Documents"); // no user-dirs.dirs

    // Covers "$HOME" expanded in place, comments and other keys skipped, leading spaces allowed,
    // and a relative value ignored in favour of the default.
    const std::pair<std::string, std::string> cases[] = {
        { "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "/home/ann/Dokumente" },
        { "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_DOCUMENTS_DIR=\"/data/docs\"\n",
            "/data/docs" },
        { "XDG_DOCUMENTS_DIR=\"$HOME\"\n", "/home/ann" },
        { "XDG_DOCUMENTS_DIR=\"relative/docs\"\n", "/home/ann/Documents" },
    };
    for (const auto& [contents, expected] : cases) {
        // Each case overwrites the file under the same places object, and the answers differ. So
        // the file is read when documentsDir is called, not once when places was built.
        std::ofstream(configHome + "/user-dirs.dirs") << contents;
        EXPECT_EQ(places.documentsDir(), expected) << contents;
    }
}

} // namespace
} // namespace tidemark

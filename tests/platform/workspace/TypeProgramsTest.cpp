/*
 * Tests `programsForType`, which takes a MIME type, the session's places and a check of whether a
 * program is on PATH, and gives the desktop-entry names that open that type, in order. The fixture
 * builds a temporary tree that holds both a person's home and the system's folders. Each test
 * writes desktop entries and mimeapps.list files into it and then asks. The last test checks how
 * `ProgramPlaces::of` turns an environment and a desktop string into those places.
 */
#include "platform/workspace/TypePrograms.hpp"
#include "platform/foundation/XdgPlaces.hpp"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace tidemark {
namespace {

namespace fs = std::filesystem;

// A person's home and the system's folders, as small trees of files: desktop entries and
// mimeapps.list files, each given by its path under the tree and its text.
class TypeProgramsTest : public testing::Test {
protected:
    // Every path the tests write or read lies under this folder, so nothing can run without it.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    fs::path root() const { return fs::path(m_dir.path().toStdString()); }

    void write(const std::string& path, const std::string& text)
    {
        // Parent folders are made first, so a nested entry such as kde4/konqueror.desktop can be
        // written in one call.
        const fs::path file = root() / path;
        fs::create_directories(file.parent_path());
        // The stream is a temporary, so the file is closed and whole before the next statement
        // reads it.
        std::ofstream(file) << text;
    }

    // The places of a session on GNOME: the person's own folders before the system's.
    ProgramPlaces places() const
    {
        // The folders are config folders, then data folders, then desktops. In each list the
        // person's folder comes before the system's. The "gnome" desktop is what makes
        // gnome-mimeapps.list count.
        return { { root() / "home/config", root() / "etc/xdg" },
            { root() / "home/data", root() / "usr/share" }, { "gnome" } };
    }

    std::vector<std::string> programs(const std::string& type = "text/html") const
    {
        // A program counts as on PATH only if it has a key in `m_onPath`. So TryExec=firefox-esr
        // passes, while epiphany and /nowhere/konqueror fail.
        return programsForType(type, places(),
            [this](const std::string& program) { return m_onPath.count(program) > 0; });
    }

    static std::string entry(const std::string& types, const std::string& more = "")
    {
        // `more` adds lines after MimeType, such as TryExec or Terminal.
        return "[Desktop Entry]\nType=Application\nName=A program\nExec=program %u\nMimeType="
            + types + "\n" + more;
    }

    std::map<std::string, bool> m_onPath { { "firefox-esr", true } };

private:
    QTemporaryDir m_dir;
};

// A machine with a text editor and no browser has no program for HTML pages: the editor opens
// text, which an HTML page is at heart, and that is what the desktop's opener would pick.
TEST_F(TypeProgramsTest, onlyAnEntryThatListsTheTypeItselfOpensIt)
{
    write("usr/share/applications/vim.desktop", entry("text/plain;text/x-c;", "Terminal=true\n"));
    write("usr/share/applications/display.desktop", entry("image/png;"));
    // vim lists text/plain and text/x-c but not text/html, so no program opens HTML. Only an exact
    // type listed in MimeType counts.
    EXPECT_EQ(programs(), std::vector<std::string> {});
    EXPECT_EQ(programs("text/plain"), std::vector<std::string> { "vim.desktop" });

    write("usr/share/applications/firefox-esr.desktop",
        entry("text/html;x-scheme-handler/https;", "TryExec=firefox-esr\n"));
    EXPECT_EQ(programs(), std::vector<std::string> { "firefox-esr.desktop" });
}

// What the person and the desktop chose: the default first, the lists added, the removed
// taken away, the person's own folders over the system's.
TEST_F(TypeProgramsTest, thePersonsChoicesCountAsTheDesktopsOpenerCountsThem)
{
    write("usr/share/applications/firefox-esr.desktop", entry("text/html;"));
    write("usr/share/applications/org.gnome.Epiphany.desktop", entry("text/html;"));
    write("usr/share/applications/vim.desktop", entry("text/plain;"));
    // An entry in a subfolder gets the subfolder joined with a dash, which gives
    // kde4-konqueror.desktop.
    write("usr/share/applications/kde4/konqueror.desktop", entry("text/html;"));

    // With no choices made, the order is by name: firefox-esr, then kde4-konqueror, then
    // org.gnome.Epiphany. A default moves to the front, and added programs come before the rest.
    const struct {
        const char* name;
        std::map<std::string, std::string> files;
        std::vector<std::string> programs;
    } cases[] = {
        { "every entry that lists the type, by name", {},
            { "firefox-esr.desktop", "kde4-konqueror.desktop", "org.gnome.Epiphany.desktop" } },
        { "the person's default first",
            { { "home/config/mimeapps.list",
                "[Default Applications]\ntext/html=org.gnome.Epiphany.desktop\n" } },
            { "org.gnome.Epiphany.desktop", "firefox-esr.desktop", "kde4-konqueror.desktop" } },
        { "a default that is not installed passes to the next named",
            { { "home/config/mimeapps.list",
                "[Default Applications]\ntext/html=gone.desktop;kde4-konqueror.desktop;\n" } },
            { "kde4-konqueror.desktop", "firefox-esr.desktop", "org.gnome.Epiphany.desktop" } },
        { "the desktop's own list over the general one",
            { { "home/config/mimeapps.list",
                  "[Default Applications]\ntext/html=firefox-esr.desktop\n" },
                { "home/config/gnome-mimeapps.list",
                    "[Default Applications]\ntext/html=org.gnome.Epiphany.desktop\n" } },
            { "org.gnome.Epiphany.desktop", "firefox-esr.desktop", "kde4-konqueror.desktop" } },
        { "the person's list over the system's",
            { { "usr/share/applications/mimeapps.list",
                  "[Default Applications]\ntext/html=kde4-konqueror.desktop\n" },
                { "home/data/applications/mimeapps.list",
                    "[Default Applications]\ntext/html=firefox-esr.desktop\n" } },
            { "firefox-esr.desktop", "kde4-konqueror.desktop", "org.gnome.Epiphany.desktop" } },
        { "an editor added for the type counts",
            { { "home/config/mimeapps.list", "[Added Associations]\ntext/html=vim.desktop;\n" } },
            { "vim.desktop", "firefox-esr.desktop", "kde4-konqueror.desktop",
                "org.gnome.Epiphany.desktop" } },
        { "removed by the person",
            { { "home/config/mimeapps.list",
                "[Removed Associations]\ntext/html=firefox-esr.desktop;kde4-konqueror.desktop;"
                "org.gnome.Epiphany.desktop;\n" } },
            {} },
        { "removed by the system, added back by the person",
            { { "etc/xdg/mimeapps.list",
                  "[Removed Associations]\ntext/html=firefox-esr.desktop;\n" },
                { "home/config/mimeapps.list",
                    "[Added Associations]\ntext/html=firefox-esr.desktop;\n" } },
            { "firefox-esr.desktop", "kde4-konqueror.desktop", "org.gnome.Epiphany.desktop" } },
        { "hidden in the person's own folder",
            { { "home/data/applications/firefox-esr.desktop",
                  "[Desktop Entry]\nType=Application\nHidden=true\n" },
                { "home/data/applications/kde4-konqueror.desktop",
                    entry("text/html;", "TryExec=/nowhere/konqueror\n") },
                { "home/data/applications/org.gnome.Epiphany.desktop",
                    entry("text/html;", "TryExec=epiphany\n") } },
            {} },
    };
    // Each case writes its files, asks, and removes them again. That way every case starts from
    // the four system entries alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [path, text] : c.files)
            write(path, text);
        EXPECT_EQ(programs(), c.programs);
        for (const auto& [path, text] : c.files)
            fs::remove(root() / path);
    }
}

// The places of a session: the person's folders first, and each desktop it names.
TEST(ProgramPlacesTest, takeTheSessionsFoldersAndDesktops)
{
    // Only HOME and the two _DIRS variables are given. The user folders therefore fall back to
    // ~/.config and ~/.local/share under HOME.
    const XdgPlaces xdg([](std::string_view name) -> std::optional<std::string> {
        if (name == "HOME")
            return "/home/ann";
        if (name == "XDG_DATA_DIRS")
            return "/usr/local/share:/usr/share";
        if (name == "XDG_CONFIG_DIRS")
            return "/etc/xdg/xdg-ubuntu:/etc/xdg";
        return std::nullopt;
    });
    // The desktop string is split at the colon and each part is lower-cased: "ubuntu:GNOME"
    // becomes ubuntu, gnome.
    const ProgramPlaces places = ProgramPlaces::of(xdg, "ubuntu:GNOME");
    EXPECT_EQ(places.configFolders,
        (std::vector<fs::path> { "/home/ann/.config", "/etc/xdg/xdg-ubuntu", "/etc/xdg" }));
    EXPECT_EQ(places.dataFolders,
        (std::vector<fs::path> { "/home/ann/.local/share", "/usr/local/share", "/usr/share" }));
    EXPECT_EQ(places.desktops, (std::vector<std::string> { "ubuntu", "gnome" }));
}

} // namespace
} // namespace tidemark

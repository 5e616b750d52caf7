/*
 * Resolves the per-user base folders, the shared search lists, the documents folder and a
 * home-shortened display form of a path, all through the one environment lookup function the
 * object holds. Each query calls that function afresh, so nothing is cached and a test's function
 * sees every lookup. Single-folder queries go through absolute(), which drops unset, empty or
 * relative values, and then fall back to a folder under home(). List queries go through list(),
 * which keeps only absolute entries and otherwise uses a fixed default. documentsDir() and shown()
 * build on configHome() and home().
 */
#include "platform/foundation/XdgPlaces.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tidemark {

XdgPlaces::Environment XdgPlaces::processEnvironment()
{
    // The name is copied into a std::string because a string_view need not be null-terminated, and
    // the value is copied out so the result does not point into the environment block.
    return [](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        if (!value)
            return std::nullopt;
        return std::string(value);
    };
}

XdgPlaces::XdgPlaces(Environment environment)
    : m_environment(std::move(environment))
{
}

std::optional<std::filesystem::path> XdgPlaces::absolute(std::string_view name) const
{
    const auto value = m_environment(name);
    // Only a value starting with '/' counts: unset, "" and "relative/dir" all give nullopt, so the
    // caller uses its default.
    if (!value || value->empty() || (*value)[0] != '/')
        return std::nullopt;
    return std::filesystem::path(*value);
}

std::filesystem::path XdgPlaces::home() const
{
    if (auto fromEnvironment = absolute("HOME"))
        return *fromEnvironment;
    // sysconf gives -1 when the system states no limit; the buffer then gets 16384 bytes.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    // The account entry is used only when the lookup succeeded, found the user and names an
    // absolute home; otherwise "/" is the last resort.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found
        && found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return "/";
}

std::filesystem::path XdgPlaces::configHome() const
{
    // value_or's argument is evaluated before the call, so home(), and possibly the account
    // lookup, runs even when the variable is set.
    return absolute("XDG_CONFIG_HOME").value_or(home() / ".config");
}

std::filesystem::path XdgPlaces::dataHome() const
{
    return absolute("XDG_DATA_HOME").value_or(home() / ".local" / "share");
}

std::filesystem::path XdgPlaces::stateHome() const
{
    return absolute("XDG_STATE_HOME").value_or(home() / ".local" / "state");
}

std::filesystem::path XdgPlaces::cacheHome() const
{
    return absolute("XDG_CACHE_HOME").value_or(home() / ".cache");
}

std::optional<std::filesystem::path> XdgPlaces::runtimeDir() const
{
    // No default is built here: a missing or relative value is handed back as none.
    return absolute("XDG_RUNTIME_DIR");
}

std::vector<std::filesystem::path> XdgPlaces::list(
    std::string_view name, const char* fallback) const
{
    auto value = m_environment(name);
    std::vector<std::filesystem::path> result;
    // Splitting "/a::b:/c" on ':' yields "/a", "", "b" and "/c"; only "/a" and "/c" are kept.
    auto split = [&result](const std::string& text) {
        std::stringstream stream(text);
        std::string entry;
        while (std::getline(stream, entry, ':')) {
            if (!entry.empty() && entry[0] == '/')
                result.emplace_back(entry);
        }
    };
    if (value)
        split(*value);
    // The default is also used when the variable is set but holds no absolute entry, as
    // "relative:also" does.
    if (result.empty())
        split(fallback);
    return result;
}

std::vector<std::filesystem::path> XdgPlaces::dataDirs() const
{
    return list("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
}

std::vector<std::filesystem::path> XdgPlaces::dataSearchDirs() const
{
    // The data home comes ahead of every entry of dataDirs().
    std::vector<std::filesystem::path> result { dataHome() };
    for (auto& folder : dataDirs())
        result.push_back(std::move(folder));
    return result;
}

std::vector<std::filesystem::path> XdgPlaces::configDirs() const
{
    return list("XDG_CONFIG_DIRS", "/etc/xdg");
}

std::filesystem::path XdgPlaces::documentsDir() const
{
    // Lines of the form XDG_DOCUMENTS_DIR="$HOME/Documents" or ="/absolute/path".
    std::ifstream file(configHome() / "user-dirs.dirs");
    std::string line;
    // A missing or unreadable file leaves the stream failed, so the loop never runs and the
    // default is returned.
    while (std::getline(file, line)) {
        const std::string prefix = "XDG_DOCUMENTS_DIR=";
        // Leading blanks and tabs are skipped; a blank line has no start and is passed over.
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, prefix.size(), prefix) != 0)
            continue;
        std::string value = line.substr(start + prefix.size());
        while (
            !value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        // Quotes are removed only when both ends carry one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // "$HOME" alone gives home(), and "$HOME/Docs" gives home()/"Docs". "$HOMEX" matches
        // neither case, so the search goes on with later lines.
        if (value.rfind("$HOME", 0) == 0) {
            const std::string rest = value.substr(5);
            if (rest.empty())
                return home();
            if (rest[0] == '/')
                return home() / rest.substr(1);
        } else if (!value.empty() && value[0] == '/') {
            // The first line that yields a path wins; later XDG_DOCUMENTS_DIR lines are not read.
            return value;
        }
    }
    return home() / "Documents";
}

std::string XdgPlaces::shown(const std::filesystem::path& path) const
{
    // Both paths are normalised as text only: links are not resolved, so a link into home is not
    // shortened.
    const std::filesystem::path homeFolder = home().lexically_normal();
    const std::filesystem::path normal = path.lexically_normal();
    // With "/" as home every absolute path would lie inside it, so nothing is shortened.
    if (homeFolder.empty() || homeFolder == homeFolder.root_path())
        return normal.string();
    const std::filesystem::path inside = normal.lexically_relative(homeFolder);
    // With home /home/ann, /srv/x becomes "../../srv/x" and is shown in full. A relative path
    // gives an empty result, because it differs from home in being absolute, and is also shown in
    // full.
    if (inside.empty() || *inside.begin() == "..")
        return normal.string();
    // The home folder itself relates as ".", shown as "~".
    if (inside == ".")
        return "~";
    std::string text = "~/" + inside.string();
    // The trailing separator left by a path ending in '/' is dropped: "~/notes/" becomes
    // "~/notes".
    if (text.size() > 2 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace tidemark

/*
 * Reads and writes the small part of a freedesktop.org desktop entry that autostart needs: the
 * "[Desktop Entry]" group, with its values escaped and unescaped as the file format requires. It
 * also turns an argument list into an Exec line and splits it back. execLine and splitExecLine are
 * inverses: each '%' is doubled, and quotes with backslash escapes protect blanks and shell
 * characters. desktopEntryText writes the escaped form and parseDesktopEntry reads it back, so
 * values written here come back unchanged.
 */
#include "platform/loginitems/DesktopEntry.hpp"

namespace tidemark {

namespace {

constexpr std::string_view reservedCharacters = " \t\n\"'\\><~|&;$*?#()`";
constexpr std::string_view escapedInQuotes = "\"`$\\";
// Field codes a launcher expands to nothing when it has no file or address to pass.
constexpr std::string_view fieldCodes = "fFuUdDnNickvm";

// Backslash, newline, tab and carriage return become two-character escapes, so a value always
// stays on one line.
std::string escapeValue(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    // The reader trims blanks around a value: a space at either end is written escaped.
    if (!out.empty() && out.back() == ' ')
        out.replace(out.size() - 1, 1, "\\s");
    if (!out.empty() && out.front() == ' ')
        out.replace(0, 1, "\\s");
    return out;
}

// Reverses escapeValue. A lone trailing backslash, or an unknown escape such as "\;", is kept
// exactly as written.
std::string unescapeValue(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash that is the last character has nothing to escape, so it is copied as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            out += '\\';
            out += value[i];
        }
    }
    return out;
}

// A carriage return is stripped only at the end, which lets lines from files with CRLF endings
// parse like LF lines.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

} // namespace

std::optional<std::string> DesktopEntry::value(const std::string& key) const
{
    auto it = values.find(key);
    if (it == values.end())
        return std::nullopt;
    return it->second;
}

bool DesktopEntry::isDisabled() const
{
    // The values must match exactly: "True" or "0" leave the entry enabled.
    return value("Hidden") == "true" || value("X-GNOME-Autostart-enabled") == "false";
}

std::optional<std::vector<std::string>> DesktopEntry::command() const
{
    auto exec = value("Exec");
    if (!exec)
        return std::nullopt;
    auto arguments = splitExecLine(*exec);
    // Also fails for an Exec line that has only blanks or field codes, because it names no program
    // to run.
    if (!arguments || arguments->empty())
        return std::nullopt;
    return arguments;
}

// Percent signs are doubled before quoting, so "50%" is written as 50%% unquoted. "/opt/My App" is
// written as "/opt/My App" in quotes, and an empty argument as "".
std::string execLine(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const auto& argument : arguments) {
        if (!line.empty())
            line += ' ';
        std::string escaped;
        for (char c : argument) {
            if (c == '%')
                escaped += "%%";
            else
                escaped += c;
        }
        bool needsQuotes
            = escaped.empty() || escaped.find_first_of(reservedCharacters) != std::string::npos;
        if (!needsQuotes) {
            line += escaped;
            continue;
        }
        line += '"';
        for (char c : escaped) {
            if (escapedInQuotes.find(c) != std::string_view::npos)
                line += '\\';
            line += c;
        }
        line += '"';
    }
    return line;
}

std::optional<std::vector<std::string>> splitExecLine(std::string_view line)
{
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // Inside quotes, a backslash escapes only those four characters; any other backslash is
        // kept literally. A '%' other than "%%" rejects the whole line, even a known field code.
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < line.size()
                && escapedInQuotes.find(line[i + 1]) != std::string_view::npos) {
                current += line[++i];
            } else if (c == '%') {
                if (i + 1 < line.size() && line[i + 1] == '%') {
                    current += '%';
                    ++i;
                } else {
                    return std::nullopt;
                }
            } else {
                current += c;
            }
            continue;
        }
        if (c == ' ' || c == '\t') {
            if (inArgument)
                arguments.push_back(std::move(current));
            current.clear();
            inArgument = false;
            continue;
        }
        if (c == '"') {
            quoted = true;
            // Opening a quote marks an argument as started, so "" yields an empty argument instead
            // of nothing.
            inArgument = true;
        } else if (c == '%') {
            if (i + 1 == line.size())
                return std::nullopt;
            char code = line[++i];
            if (code == '%') {
                current += '%';
                inArgument = true;
            } else if (fieldCodes.find(code) == std::string_view::npos) {
                return std::nullopt;
            }
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments.push_back(std::move(current));
    return arguments;
}

std::string desktopEntryText(const std::vector<std::pair<std::string, std::string>>& keys)
{
    std::string text = "[Desktop Entry]\n";
    for (const auto& [key, value] : keys)
        text += key + "=" + escapeValue(value) + "\n";
    return text;
}

// Keys outside "[Desktop Entry]" are skipped even when malformed. A line without '=' inside that
// group rejects the whole text, and a repeated key keeps its last value. Key and value are trimmed
// before unescaping, so an escaped "\s" at either end survives.
std::optional<DesktopEntry> parseDesktopEntry(std::string_view text)
{
    DesktopEntry entry;
    bool inMainGroup = false;
    bool sawMainGroup = false;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // A later "[Desktop Entry]" header enters the main group again, and its keys merge
            // into the same map.
            inMainGroup = line == "[Desktop Entry]";
            sawMainGroup = sawMainGroup || inMainGroup;
            continue;
        }
        if (!inMainGroup)
            continue;
        auto equals = line.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        entry.values[std::string(trim(line.substr(0, equals)))]
            = unescapeValue(trim(line.substr(equals + 1)));
    }
    if (!sawMainGroup)
        return std::nullopt;
    return entry;
}

} // namespace tidemark

/*
 * Splits iCalendar bytes into unfolded content lines and puts them back together, and reads or
 * rebuilds the parts of a single line. readDocument keeps each line's exact bytes next to its
 * text, so serialize of a Document returns the input unchanged and a writer can replace single
 * lines while the rest stay byte for byte. propertyName, propertyValue and withValue work on one
 * unfolded line and split it at its first unquoted colon. foldedLine and the vector serialize
 * write new lines, folded at 75 octets.
 */
#include "platform/eventstore/IcsText.hpp"

#include <algorithm>
#include <cctype>
#include <cwctype>

namespace tidemark::ics {

Document readDocument(std::string_view bytes, bool keepBytes)
{
    Document document;
    std::size_t pos = 0;
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF
        && static_cast<unsigned char>(bytes[1]) == 0xBB
        && static_cast<unsigned char>(bytes[2]) == 0xBF) {
        document.head.assign(bytes.substr(0, 3));
        pos = 3;
    }
    // A content line takes a byte and a line end at least: the lines are allocated once
    // rather than at each doubling.
    std::size_t ends = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    // A text whose lines end in CR alone has no LF, so its CRs are counted instead.
    if (ends == 0)
        ends = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\r'));
    // The cap at half the byte count keeps the reservation within what the text can hold: with 10
    // bytes and 9 line ends, 6 lines are reserved.
    document.lines.reserve(std::min(ends, bytes.size() / 2) + 1);
    bool newlineKnown = false;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::size_t next = end;
        // Moves past the line end: two bytes for CRLF, one for LF or for a CR alone, including a
        // CR that is the text's last byte.
        if (next < bytes.size())
            next += (bytes[next] == '\r' && next + 1 < bytes.size() && bytes[next + 1] == '\n') ? 2
                                                                                                : 1;
        // The first line end found becomes the document's newline, so lines a write adds match the
        // file; a text with no line end keeps CRLF.
        if (!newlineKnown && end < bytes.size()) {
            document.newline.assign(bytes.substr(end, next - end));
            newlineKnown = true;
        }
        const std::string_view line = bytes.substr(pos, end - pos);
        const std::string_view raw = keepBytes ? bytes.substr(pos, next - pos) : std::string_view();
        pos = next;
        // An empty line is no content line, but its bytes join the previous line (or the head) so
        // that serialize still writes them.
        if (line.empty()) {
            (document.lines.empty() ? document.head : document.lines.back().bytes).append(raw);
            continue;
        }
        // Only the leading blank of a fold is dropped; a blank-led first line, having nothing to
        // continue, stands as a line of its own.
        if ((line.front() == ' ' || line.front() == '\t') && !document.lines.empty()) {
            document.lines.back().text.append(line.substr(1));
            document.lines.back().bytes.append(raw);
            continue;
        }
        document.lines.push_back(RawLine { std::string(line), std::string(raw) });
    }
    return document;
}

std::string serialize(const Document& document)
{
    std::size_t size = document.head.size();
    for (const RawLine& line : document.lines)
        size += line.bytes.size();
    std::string out;
    out.reserve(size);
    out += document.head;
    for (const RawLine& line : document.lines)
        out += line.bytes;
    return out;
}

std::vector<std::string> contentLines(std::string_view bytes)
{
    // Read without keepBytes, so no raw bytes are copied, and the texts are moved out of the
    // document.
    Document document = readDocument(bytes, false);
    std::vector<std::string> lines;
    lines.reserve(document.lines.size());
    for (RawLine& line : document.lines)
        lines.push_back(std::move(line.text));
    return lines;
}

std::string propertyName(std::string_view line)
{
    const std::size_t end = line.find_first_of(";:");
    std::string_view raw = line.substr(0, end == std::string_view::npos ? line.size() : end);
    // libical's parser drops blanks before the colon ("SUMMARY :…" is a SUMMARY); so must
    // a writer looking for the line of a property.
    while (!raw.empty() && std::iswspace(static_cast<wint_t>(raw.back())))
        raw.remove_suffix(1);
    std::string name(raw);
    std::transform(name.begin(), name.end(), name.begin(),
        [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

std::string_view propertyValue(std::string_view line)
{
    bool quoted = false;
    // Quotes toggle, so in X-P="a:b":v the value is v; a line without an unquoted colon has an
    // empty value.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return line.substr(i + 1);
    }
    return {};
}

std::string withValue(std::string_view line, std::string_view value)
{
    const std::string_view old = propertyValue(line);
    // With no unquoted colon the old value is empty, so `value` is appended to the whole line.
    std::string result(line.substr(0, line.size() - old.size()));
    result += value;
    return result;
}

namespace {
bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x))
            == std::toupper(static_cast<unsigned char>(y));
    });
}

bool isMarker(std::string_view line, std::string_view marker, std::string_view component)
{
    // The length check first: "BEGIN:VTODO" is 5+1+5 = 11 bytes, so a line with trailing blanks or
    // extra text does not match.
    if (line.size() != marker.size() + 1 + component.size())
        return false;
    return equalsNoCase(line.substr(0, marker.size()), marker) && line[marker.size()] == ':'
        && equalsNoCase(line.substr(marker.size() + 1), component);
}
} // namespace

bool isBegin(std::string_view line, std::string_view component)
{
    return isMarker(line, "BEGIN", component);
}
bool isEnd(std::string_view line, std::string_view component)
{
    return isMarker(line, "END", component);
}

std::string foldedLine(std::string_view line, std::string_view newline)
{
    constexpr std::size_t limit = 75;
    std::string out;
    std::size_t pos = 0;
    std::size_t room = limit;
    // The first physical line holds 75 octets and each later one 74 after its leading blank. A
    // 160-byte line becomes 75, then 1+74, then 1+11.
    while (line.size() - pos > room) {
        std::size_t cut = pos + room;
        // Back up to the first byte of a UTF-8 character.
        while (cut > pos && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        // A run of continuation bytes reaching back to pos: cutting at room anyway keeps the loop
        // moving.
        if (cut == pos)
            cut = pos + room;
        out.append(line.substr(pos, cut - pos));
        out.append(newline);
        out.push_back(' ');
        pos = cut;
        room = limit - 1;
    }
    out.append(line.substr(pos));
    out.append(newline);
    return out;
}

std::string serialize(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += foldedLine(line);
    return out;
}

} // namespace tidemark::ics

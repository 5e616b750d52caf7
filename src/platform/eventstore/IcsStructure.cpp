// The map of a task file: which line belongs to which component, as libical's parser sees
// them, so that the writer works on exactly the components the reader reads.

#include "platform/eventstore/IcsTodoPrivate.hpp"

#include <algorithm>
#include <cctype>

namespace tidemark::ics::detail {

namespace {

bool isBlank(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

} // namespace

// How deep BEGIN lines could nest, counted so that it is never less than the parser's own
// count: every line that starts with "BEGIN" counts as one, only a plain "END:" line ends.
int nestingBound(const Document& document)
{
    int depth = 0;
    int deepest = 0;
    for (const RawLine& line : document.lines) {
        const std::string_view text = line.text;
        const std::size_t start = text.find_first_not_of(" \t");
        if (start == std::string_view::npos)
            continue;
        auto startsWith = [&](std::string_view word) {
            if (text.size() - start < word.size())
                return false;
            for (std::size_t k = 0; k < word.size(); ++k) {
                if (std::toupper(static_cast<unsigned char>(text[start + k])) != word[k])
                    return false;
            }
            return true;
        };
        if (startsWith("BEGIN"))
            deepest = std::max(deepest, ++depth);
        else if (start == 0 && startsWith("END:") && depth > 0)
            --depth;
    }
    return deepest;
}

namespace {

// Whether the parser's tree under `component` has the shape of the node's, pairing them. The
// parser puts a component's VTIMEZONEs first, each before those it met earlier, and the rest
// after them in their order: a calendar with two zones, or a zone after its task (as some
// writers put it, and as a write that adds a zone to a file with one of its own makes it), is
// paired so.
bool pair(Structure& s, const Document& document, std::size_t node, icalcomponent* component)
{
    s.nodes[node].component = component;
    const std::vector<std::size_t>& children = s.nodes[node].children;
    std::vector<std::size_t> order;
    order.reserve(children.size());
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (isBegin(document.lines[s.nodes[*it].begin].text, "VTIMEZONE"))
            order.push_back(*it);
    }
    for (std::size_t child : children) {
        if (!isBegin(document.lines[s.nodes[child].begin].text, "VTIMEZONE"))
            order.push_back(child);
    }
    std::size_t k = 0;
    for (icalcomponent* child
         = libical().icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
         child;
         child = libical().icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT), ++k) {
        if (k >= order.size() || !pair(s, document, order[k], child))
            return false;
    }
    return k == order.size();
}

} // namespace

// Feeds the lines to libical's parser one at a time and notes, from its state after each,
// where a component begins and where it ends. So the writer works on exactly the
// components the reader reads, whatever the parser makes of odd lines.
Structure structureOf(const Document& document)
{
    Structure s;
    const auto& lines = document.lines;
    s.owner.assign(lines.size(), none);
    icalparser* parser = libical().icalparser_new();
    const icalerrorstate errors = libical().icalerror_get_error_state(ICAL_MALFORMEDDATA_ERROR);
    libical().icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, ICAL_ERROR_NONFATAL);
    std::vector<std::size_t> open;
    std::string buffer;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (isBlank(lines[i].text)) {
            s.owner[i] = open.empty() ? none : open.back();
            continue;
        }
        buffer = lines[i].text;
        icalcomponent* done = libical().icalparser_add_line(parser, buffer.data());
        if (done)
            s.components.emplace_back(done);
        switch (libical().icalparser_get_state(parser)) {
        case ICALPARSER_BEGIN_COMP:
            s.nodes.push_back(Node { nullptr, i, i, {} });
            open.push_back(s.nodes.size() - 1);
            s.owner[i] = open.back();
            break;
        case ICALPARSER_END_COMP:
        case ICALPARSER_SUCCESS: {
            if (open.empty()) {
                s.consistent = false;
                break;
            }
            const std::size_t closed = open.back();
            open.pop_back();
            s.nodes[closed].end = i;
            s.owner[i] = closed;
            if (!open.empty())
                s.nodes[open.back()].children.push_back(closed);
            else
                s.roots.push_back(closed);
            if (open.empty() != (done != nullptr))
                s.consistent = false;
            break;
        }
        default:
            s.owner[i] = open.empty() ? none : open.back();
            if (done)
                s.consistent = false;
            break;
        }
    }
    libical().icalerror_set_error_state(ICAL_MALFORMEDDATA_ERROR, errors);
    libical().icalparser_free(parser);
    s.unclosed = !open.empty();
    if (s.consistent && s.roots.size() == s.components.size()) {
        for (std::size_t k = 0; k < s.roots.size() && s.consistent; ++k)
            s.consistent = pair(s, document, s.roots[k], s.components[k].get());
    } else {
        s.consistent = false;
    }
    return s;
}

icalcomponent_kind kindOf(const Structure& s, std::size_t node)
{
    return libical().icalcomponent_isa(s.nodes[node].component);
}

// The lines of a component that are its own properties: not its BEGIN and END, and not
// inside a component within it.
std::vector<std::size_t> ownLines(const Structure& s, std::size_t node)
{
    std::vector<std::size_t> own;
    const Node& n = s.nodes[node];
    for (std::size_t i = n.begin + 1; i < n.end; ++i) {
        if (s.owner[i] == node)
            own.push_back(i);
    }
    return own;
}

} // namespace tidemark::ics::detail

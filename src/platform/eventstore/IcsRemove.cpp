// Removing a task from its file, with its changed occurrences and the copies the reader
// passed over.

#include "platform/eventstore/IcsTodoPrivate.hpp"

#include "platform/foundation/UserDefaults.hpp"

#include <cstddef>
#include <set>

namespace tidemark::ics::detail {

std::optional<std::string> removeFrom(
    const Analysis& a, const std::string& uid, bool matchFirstWithoutUid)
{
    const Place* place = findTask(a, uid, matchFirstWithoutUid);
    if (!place)
        return std::nullopt;
    const Structure& s = a.structure;
    Edits edits;
    std::set<std::size_t> removed;
    for (const Place& other : a.places) {
        // Its changed occurrences, and copies the reader passed over, go with it.
        const bool sameTask = !place->uid.empty() && other.uid == place->uid;
        if (&other != place && !sameTask)
            continue;
        removed.insert(other.node);
        std::size_t from = s.nodes[other.node].begin;
        std::size_t to = s.nodes[other.node].end;
        // A bare task takes the lines outside every component around it along: nothing
        // reads them, and left alone one of them could begin or end the file, which would
        // then no longer read.
        if (other.calendar == none) {
            while (from > 0 && s.owner[from - 1] == none)
                --from;
            while (to + 1 < s.owner.size() && s.owner[to + 1] == none)
                ++to;
        }
        edits.removeLines(from, to);
    }

    bool rest = false;
    for (std::size_t root : s.roots) {
        if (kindOf(s, root) != ICAL_VCALENDAR_COMPONENT) {
            rest = rest || !removed.count(root);
            continue;
        }
        for (std::size_t child : s.nodes[root].children) {
            if (!removed.count(child) && kindOf(s, child) != ICAL_VTIMEZONE_COMPONENT)
                rest = true;
        }
    }
    if (!rest)
        return std::string();
    std::string result = applied(a.document, edits);
    std::vector<Todo> todos = a.file.todos;
    todos.erase(todos.begin() + std::ptrdiff_t(*place->todo));
    check(result, todos, uid);
    return result;
}

} // namespace tidemark::ics::detail

namespace tidemark::ics {

using namespace detail;

std::optional<std::string> remove(
    std::string_view original, const std::string& uid, bool matchFirstWithoutUid)
{
    return removeFrom(analyse(original, true), uid, matchFirstWithoutUid);
}

} // namespace tidemark::ics

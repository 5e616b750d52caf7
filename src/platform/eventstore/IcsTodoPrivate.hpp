#pragma once

// The task file reader's and writer's inside (IcsTodo.hpp is their face), shared by the files
// that hold their parts: the map of a file's lines to its components (IcsStructure.cpp),
// reading it (IcsRead.cpp), writing changed fields into a task (IcsWrite.cpp), removing one
// (IcsRemove.cpp), and a series' road, from reading a repeating task to completing its
// occurrences and putting one back (IcsOccurrence.cpp).

#include "platform/eventstore/IcalFunctions.hpp"
#include "platform/eventstore/IcsText.hpp"
#include "platform/eventstore/IcsTodo.hpp"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tidemark::ics::detail {

inline constexpr std::size_t none = static_cast<std::size_t>(-1);

struct ComponentDeleter {
    void operator()(icalcomponent* c) const { libical().icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

// The map of the file (IcsStructure.cpp).

// A component as libical's parser made it, with the lines it was made of.
struct Node {
    icalcomponent* component = nullptr;
    std::size_t begin = 0; // the BEGIN line
    std::size_t end = 0; // the END line
    std::vector<std::size_t> children; // in the parser's order
};

// The components of a file: which line belongs to which, as the parser saw them.
struct Structure {
    std::vector<Node> nodes;
    std::vector<std::size_t> owner; // per line, the innermost node it is in (none outside)
    std::vector<std::size_t> roots; // the complete top-level components
    std::vector<ComponentPtr> components; // their libical components
    bool consistent = true; // the parser's tree is the one the lines were seen to make
    bool unclosed = false; // a component is still open at the end
};

Structure structureOf(const Document& document);
int nestingBound(const Document& document);
icalcomponent_kind kindOf(const Structure& s, std::size_t node);
std::vector<std::size_t> ownLines(const Structure& s, std::size_t node);

// Reading it (IcsRead.cpp).

// A VTODO of the file: a task, or a changed occurrence of one.
struct Place {
    std::size_t node = none;
    std::size_t calendar = none; // the VCALENDAR that holds it; none for a bare VTODO
    std::string uid;
    bool override = false;
    std::optional<std::size_t> todo; // its index in `File::todos` when read as a task
    // A repeating task this store leaves as it is: why, and whether for changed occurrences.
    std::string seriesProblem;
    bool changedOccurrences = false;
    // The occurrence it stands at was changed elsewhere, and the task shows that one's dates.
    bool showsChangedOccurrence = false;
};

struct Analysis {
    Document document;
    Structure structure;
    File file;
    std::vector<Place> places;
};

std::vector<std::string> ownTexts(const Analysis& a, std::size_t node);
icalcomponent* calendarOf(const Analysis& a, const Place& place);

// The file read and mapped. For writing, each line keeps its bytes, and a libical that
// cannot be loaded throws WriteError rather than leaving a problem line.
Analysis analyse(std::string_view bytes, bool forWriting);
const Place* findTask(const Analysis& a, const std::string& uid, bool matchFirstWithoutUid);
// `problems` gets what makes a reading partial or doubtful; `notes`, where given, what a sound
// reading did that is worth knowing (a zone read through the file's own definition).
std::optional<DateComponents> componentsOf(icalproperty* property, icalcomponent* calendar,
    std::vector<std::string>& problems, std::vector<std::string>* notes = nullptr);
Todo readTodo(icalcomponent* todo, icalcomponent* calendar, std::vector<std::string>& problems,
    std::vector<std::string>* notes = nullptr);

// An alarm's trigger at a fixed time, and the zone its wall time is read in: UTC, a zone it
// names (by the zone database, or the file's own definition; a name known nowhere reads as UTC),
// or none (floating: the local zone). `moment` is none for a time a `Date` cannot hold.
struct FixedTrigger {
    enum class Zone { utc, named, unknown, floating };
    icalproperty* property = nullptr;
    icaltimetype wall {}; // without a zone
    Zone zone = Zone::utc;
    std::optional<std::string> iana;
    icaltimezone* own = nullptr; // the file's definition of a name not known here
    std::optional<Date> moment;
};
// None for an alarm without a trigger, or with one relative to the task.
std::optional<FixedTrigger> fixedTrigger(icalcomponent* alarm, icalcomponent* calendar);
// The moment a wall time names in the trigger's zone.
std::optional<Date> momentOf(const FixedTrigger& trigger, const icaltimetype& wall);

// Writing into it (IcsWrite.cpp).

// The property lines a write puts into the task, in the order in which those the task
// lacks are added; each replaces the task's lines of its name, or (none) removes them.
struct FieldLines {
    std::vector<std::pair<std::string, std::optional<std::string>>> lines;
    std::set<std::string> zones; // the named zones the new lines refer to
    int earliestYear = 9999; // the earliest year of a line in a named zone

    void set(std::string name, std::optional<std::string> line)
    {
        lines.emplace_back(std::move(name), std::move(line));
    }
};

// Changes to a document's lines: lines replaced (none: removed) and lines put before one.
struct Edits {
    std::map<std::size_t, std::optional<std::string>> replaced;
    std::map<std::size_t, std::vector<std::string>> before;

    void removeLines(std::size_t from, std::size_t to)
    {
        for (std::size_t i = from; i <= to; ++i)
            replaced[i] = std::nullopt;
    }
    void insert(std::size_t at, const std::vector<std::string>& lines)
    {
        auto& slot = before[at];
        slot.insert(slot.end(), lines.begin(), lines.end());
    }
};

// How a task's alarms change with its due date or title.
struct AlarmChange {
    std::vector<std::string> ownBefore; // the alarm this program wrote for the task as it was
    std::vector<std::string> fresh; // the one it writes now (empty: none)
    std::optional<Date> freshAt;
    bool addFresh = false; // also where the task had none of this program's
    std::optional<Date::duration> shift; // how far the due date moves
};

std::string lineOf(icalproperty* property);
std::vector<std::string> alarmBlock(Date at, const std::string& description);
std::string alarmText(const std::optional<std::string>& title);
void addStampLines(const std::vector<std::string>& own, bool readWithUid,
    const TodoChanges& changes, FieldLines& fields);
void addCompletionLines(const std::vector<std::string>& own,
    const std::pair<bool, std::optional<Date>>& completion, Date now, FieldLines& fields);
std::string applied(const Document& document, const Edits& edits);
void editProperties(const Analysis& a, std::size_t node, const std::vector<std::size_t>& own,
    const FieldLines& fields, Edits& edits);
// `calendar` is the VCALENDAR that holds the task (its time zones), or null.
std::vector<Alarm> editAlarms(const Analysis& a, std::size_t node, icalcomponent* calendar,
    const AlarmChange& change, Edits& edits);
// A fixed-time trigger moved to ring at `at`: its new value, its wall time in its own zone (a
// UTC time stays one), and the moment that value reads as.
struct MovedTrigger {
    std::string value;
    Date moment;
};
std::optional<MovedTrigger> movedTrigger(const FixedTrigger& trigger, Date at);
void check(std::string_view result, const std::vector<Todo>& expected, const std::string& uid);
std::optional<std::string> writeInto(const Analysis& a, const TodoChanges& changes,
    bool matchFirstWithoutUid, bool occurrenceDone = false);

// Removing a task (IcsRemove.cpp).

std::optional<std::string> removeFrom(
    const Analysis& a, const std::string& uid, bool matchFirstWithoutUid);

// A series' road (IcsOccurrence.cpp).

void readRepetitions(Analysis& a);
// Why a repeating task is not written as asked.
WriteError seriesKept(const Place& place);

} // namespace tidemark::ics::detail

#include "platform/eventstore/IcsTodo.hpp"

#include "platform/eventstore/ComponentsDate.hpp"
#include "platform/eventstore/IcalFunctions.hpp"
#include "platform/eventstore/IcsQuickRead.hpp"
#include "platform/eventstore/IcsSeries.hpp"
#include "platform/eventstore/IcsText.hpp"
#include "platform/foundation/UserDefaults.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace tidemark::ics {

namespace {

constexpr std::size_t none = static_cast<std::size_t>(-1);
// Real files nest three deep (a calendar, a task, an alarm); far deeper is an attack on
// the parser's recursion.
constexpr int deepestNesting = 32;

struct ComponentDeleter {
    void operator()(icalcomponent* c) const { libical().icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

std::string takeString(char* text)
{
    std::string result = text ? text : "";
    std::free(text);
    return result;
}

std::string textOf(const char* value)
{
    return validUtf8(value ? value : "");
}

icaltimetype utcTime(Date date)
{
    const auto seconds
        = std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count();
    return libical().icaltime_from_timet_with_zone(
        static_cast<time_t>(seconds), 0, libical().icaltimezone_get_utc_timezone());
}

const char* tzidOf(icalproperty* property)
{
    icalparameter* tzid = libical().icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    return tzid ? libical().icalparameter_get_tzid(tzid) : nullptr;
}

std::string nameOf(icalproperty* property)
{
    return libical().icalproperty_kind_to_string(libical().icalproperty_isa(property));
}

// The date components a DTSTART, DUE or COMPLETED property names, whether a `Date` can
// hold them or not.
std::optional<DateComponents> componentsOf(
    icalproperty* property, icalcomponent* calendar, std::vector<std::string>& problems)
{
    icalvalue* value = libical().icalproperty_get_value(property);
    if (!value)
        return std::nullopt;
    const icalvalue_kind kind = libical().icalvalue_isa(value);
    if (kind != ICAL_DATETIME_VALUE && kind != ICAL_DATE_VALUE)
        return std::nullopt;
    icaltimetype time = kind == ICAL_DATE_VALUE ? libical().icalvalue_get_date(value)
                                                : libical().icalvalue_get_datetime(value);
    if (libical().icaltime_is_null_time(time) || !libical().icaltime_is_valid_time(time))
        return std::nullopt;

    std::optional<std::string> zone;
    if (const char* tzid = tzidOf(property); tzid && !time.is_date) {
        if (auto known = eventstore::resolveTimeZone(tzid)) {
            zone = *known;
        } else {
            icaltimezone* own
                = calendar ? libical().icalcomponent_get_timezone(calendar, tzid) : nullptr;
            if (own) {
                time.zone = own;
                time = libical().icaltime_convert_to_zone(
                    time, libical().icaltimezone_get_utc_timezone());
                problems.push_back(std::string("time zone \"") + textOf(tzid)
                    + "\" is not known here; read through the file's own definition, as UTC");
            } else {
                problems.push_back(
                    std::string("unknown time zone \"") + textOf(tzid) + "\"; read as UTC");
            }
            zone = "UTC";
        }
    } else if (libical().icaltime_is_utc(time)) {
        zone = "UTC";
    }
    DateComponents c = wallComponents(time);
    c.timeZone = std::move(zone);
    return c;
}

const char* const outOfRange = "lies outside the years 1678 to 2261, which cannot be told apart";

// The same, only when the moment they name is one a `Date` holds: every reader of a start
// or due date turns it into one.
std::optional<DateComponents> placedComponentsOf(
    icalproperty* property, icalcomponent* calendar, std::vector<std::string>& problems)
{
    auto c = componentsOf(property, calendar, problems);
    // Whatever its zone, a moment of these years fits; only the years at the edges need
    // the conversion to tell (which costs a time zone lookup).
    const bool clearlyInside = c && c->year && *c->year > 1678 && *c->year < 2261;
    if (c && !clearlyInside && !eventstore::dateFromComponents(*c)) {
        problems.push_back(nameOf(property) + " " + std::to_string(c->year.value_or(0)) + " "
            + outOfRange + "; read as none");
        return std::nullopt;
    }
    return c;
}

Todo readTodo(icalcomponent* todo, icalcomponent* calendar, std::vector<std::string>& problems)
{
    Todo result;
    int uids = 0;
    for (icalproperty* p = libical().icalcomponent_get_first_property(todo, ICAL_ANY_PROPERTY); p;
         p = libical().icalcomponent_get_next_property(todo, ICAL_ANY_PROPERTY)) {
        switch (libical().icalproperty_isa(p)) {
        case ICAL_UID_PROPERTY:
            if (uids++ == 0 && libical().icalproperty_get_uid(p))
                result.uid = textOf(libical().icalproperty_get_uid(p));
            break;
        case ICAL_SUMMARY_PROPERTY:
            if (!result.title && libical().icalproperty_get_summary(p))
                result.title = textOf(libical().icalproperty_get_summary(p));
            break;
        case ICAL_DTSTART_PROPERTY:
            if (!result.start)
                result.start = placedComponentsOf(p, calendar, problems);
            break;
        case ICAL_DUE_PROPERTY:
            if (!result.due)
                result.due = placedComponentsOf(p, calendar, problems);
            break;
        case ICAL_COMPLETED_PROPERTY:
            if (auto c = componentsOf(p, calendar, problems)) {
                // Completed it is, also when the moment cannot be held.
                result.completionDate = eventstore::dateFromComponents(*c);
                result.completed = true;
                if (!result.completionDate)
                    problems.push_back(std::string("COMPLETED ") + outOfRange
                        + "; the task counts as completed, at no known time");
            }
            break;
        case ICAL_CREATED_PROPERTY:
        case ICAL_DTSTAMP_PROPERTY: {
            auto& moment = libical().icalproperty_isa(p) == ICAL_CREATED_PROPERTY ? result.created
                                                                                  : result.stamp;
            if (moment)
                break;
            // Read for what it says of the task's age alone: what a reader of its zone would
            // say about it is no problem of the task's.
            std::vector<std::string> unheard;
            if (auto c = componentsOf(p, calendar, unheard))
                moment = eventstore::dateFromComponents(*c);
            break;
        }
        case ICAL_STATUS_PROPERTY: {
            const icalproperty_status status = libical().icalproperty_get_status(p);
            if (status == ICAL_STATUS_COMPLETED)
                result.completed = true;
            else if (status == ICAL_STATUS_CANCELLED)
                result.cancelled = true;
            break;
        }
        case ICAL_XLICERROR_PROPERTY:
            if (const char* text = libical().icalproperty_get_xlicerror(p))
                problems.push_back("ignored: " + textOf(text));
            break;
        default:
            break;
        }
    }
    if (uids > 1)
        problems.push_back("several UIDs in one task; the first one counts");
    for (icalcomponent* alarm
         = libical().icalcomponent_get_first_component(todo, ICAL_VALARM_COMPONENT);
         alarm; alarm = libical().icalcomponent_get_next_component(todo, ICAL_VALARM_COMPONENT)) {
        icalproperty* trigger
            = libical().icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!trigger)
            continue;
        const icaltriggertype t = libical().icalproperty_get_trigger(trigger);
        if (libical().icaltime_is_null_time(t.time))
            continue;
        const auto at = checkedDateFromTimeIntervalSince1970(
            static_cast<TimeInterval>(libical().icaltime_as_timet_with_zone(
                t.time, libical().icaltimezone_get_utc_timezone())));
        if (!at) {
            problems.push_back(std::string("an alarm ") + outOfRange + "; ignored");
            continue;
        }
        result.alarms.push_back(Alarm::withAbsoluteDate(*at));
    }
    return result;
}

bool isBlank(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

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

// Whether the parser's tree under `component` has the shape of the node's, pairing them.
bool pair(Structure& s, std::size_t node, icalcomponent* component)
{
    s.nodes[node].component = component;
    std::size_t k = 0;
    for (icalcomponent* child
         = libical().icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
         child;
         child = libical().icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT), ++k) {
        if (k >= s.nodes[node].children.size() || !pair(s, s.nodes[node].children[k], child))
            return false;
    }
    return k == s.nodes[node].children.size();
}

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
            s.consistent = pair(s, s.roots[k], s.components[k].get());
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

std::string firstUid(icalcomponent* component)
{
    icalproperty* uid = libical().icalcomponent_get_first_property(component, ICAL_UID_PROPERTY);
    return uid ? textOf(libical().icalproperty_get_uid(uid)) : std::string();
}

// The VTODOs of the file: those at the top, and those in a calendar at the top.
void findPlaces(Analysis& a)
{
    const Structure& s = a.structure;
    for (std::size_t root : s.roots) {
        const icalcomponent_kind kind = kindOf(s, root);
        if (kind == ICAL_VTODO_COMPONENT) {
            a.places.push_back(Place { root, none, {}, false, std::nullopt });
        } else if (kind == ICAL_VCALENDAR_COMPONENT) {
            for (std::size_t child : s.nodes[root].children) {
                const icalcomponent_kind inner = kindOf(s, child);
                if (inner == ICAL_VTODO_COMPONENT)
                    a.places.push_back(Place { child, root, {}, false, std::nullopt });
                else if (inner != ICAL_VTIMEZONE_COMPONENT)
                    a.file.holdsOtherComponents = true;
            }
        } else {
            a.file.holdsOtherComponents = true;
        }
    }
}

std::vector<std::string> ownTexts(const Analysis& a, std::size_t node)
{
    std::vector<std::string> texts;
    for (std::size_t i : ownLines(a.structure, node))
        texts.push_back(a.document.lines[i].text);
    return texts;
}

icalcomponent* calendarOf(const Analysis& a, const Place& place)
{
    return place.calendar == none ? nullptr : a.structure.nodes[place.calendar].component;
}

// The moment a date property names (a date: the start of its day, in the local zone).
std::optional<Date> momentOf(icalproperty* property, icalcomponent* calendar)
{
    std::vector<std::string> problems; // the task's own reading says them
    const auto c = property ? componentsOf(property, calendar, problems) : std::nullopt;
    return c ? eventstore::dateFromComponents(*c) : std::nullopt;
}

// A series stands at one occurrence, the one its start (else its due) names. Where another
// device changed that occurrence (moved it to another time, say), the change is what the
// person sees on every other device: the task shows that occurrence's own dates, so that it
// is listed and notified when it is due. Changed occurrences further on, and one completed or
// cancelled elsewhere, leave the task as the series has it.
void showChangedOccurrence(
    const Analysis& a, Place& place, const Place& changed, std::optional<Date> standsAt, Todo& todo)
{
    if (!standsAt)
        return;
    icalcomponent* component = a.structure.nodes[changed.node].component;
    icalcomponent* calendar = calendarOf(a, changed);
    const auto recurrence = momentOf(
        libical().icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY),
        calendar);
    if (!recurrence || *recurrence != *standsAt)
        return;
    std::vector<std::string> problems;
    const Todo occurrence = readTodo(component, calendar, problems);
    if (occurrence.completed || occurrence.cancelled || (!occurrence.start && !occurrence.due))
        return;
    todo.start = occurrence.start;
    todo.due = occurrence.due;
    place.showsChangedOccurrence = true;
}

// Whether each task repeats, and whether this store can go on with its series: it can
// when it finds the occurrence after the one the task stands at.
void readRepetitions(Analysis& a)
{
    for (Place& place : a.places) {
        if (!place.todo)
            continue;
        const std::vector<std::string> own = ownTexts(a, place.node);
        Todo& todo = a.file.todos[*place.todo];
        for (const std::string& line : own) {
            if (!series::isRecurrenceLine(line))
                continue;
            todo.repetition = TaskRepetition::series;
            if (!todo.rule && propertyName(line) == "RRULE")
                todo.rule = validUtf8(std::string(propertyValue(line)));
        }
        if (todo.repetition == TaskRepetition::none)
            continue;
        const auto standsAt = eventstore::dateFromComponents(
            todo.start ? *todo.start : todo.due.value_or(DateComponents {}));
        for (const Place& other : a.places) {
            if (other.override && !place.uid.empty() && other.uid == place.uid) {
                place.changedOccurrences = true;
                place.seriesProblem = "single occurrences of it were changed elsewhere";
                showChangedOccurrence(a, place, other, standsAt, todo);
            }
        }
        if (!place.changedOccurrences) {
            icalcomponent* component = a.structure.nodes[place.node].component;
            icalcomponent* calendar = calendarOf(a, place);
            try {
                series::next(
                    component, calendar, own, series::currentMoment(component, calendar, own));
            } catch (const series::Refusal& refusal) {
                place.seriesProblem = refusal.what();
                place.changedOccurrences = refusal.changedOccurrences();
            }
        }
        if (!place.seriesProblem.empty())
            todo.repetition = TaskRepetition::keptSeries;
    }
}

void readPlaces(Analysis& a)
{
    const Structure& s = a.structure;
    File& file = a.file;
    std::set<std::string> seen;
    int overrides = 0;
    for (Place& place : a.places) {
        const Node& node = s.nodes[place.node];
        for (std::size_t i : ownLines(s, place.node)) {
            if (propertyName(a.document.lines[i].text) == "RECURRENCE-ID")
                place.override = true;
        }
        if (place.override) {
            // A changed occurrence of a repeating task; the master carries the task.
            place.uid = firstUid(node.component);
            ++overrides;
            continue;
        }
        icalcomponent* calendar
            = place.calendar == none ? nullptr : s.nodes[place.calendar].component;
        Todo read = readTodo(node.component, calendar, file.problems);
        place.uid = read.uid;
        if (!seen.insert(read.uid).second) {
            file.problems.push_back(
                "a second task with UID \"" + read.uid + "\" in the same file; ignored");
            continue;
        }
        const std::string& begin = a.document.lines[node.begin].text;
        if (!isBegin(begin, "VTODO"))
            file.problems.push_back(
                "\"" + validUtf8(begin) + "\" is read as the beginning of a task");
        place.todo = file.todos.size();
        file.todos.push_back(std::move(read));
    }
    readRepetitions(a);
    if (overrides > 0)
        file.problems.push_back("a repeating task has occurrences changed elsewhere: it is shown "
                                "at the occurrence it stands at, and not completed here");
    if (file.todos.size() > 1)
        file.problems.push_back("several tasks in one file; each is read");
}

Analysis analyse(std::string_view bytes, bool forWriting)
{
    Analysis a;
    a.document = readDocument(bytes, forWriting);
    File& file = a.file;
    const auto& lines = a.document.lines;
    if (lines.empty()) {
        file.problems.push_back("empty file");
        return a;
    }
    if (propertyName(lines.front().text) != "BEGIN") {
        file.problems.push_back("not an iCalendar file");
        return a;
    }
    if (propertyName(lines.back().text) != "END") {
        file.problems.push_back("cut off: it does not end with END:VCALENDAR");
        return a;
    }
    if (nestingBound(a.document) > deepestNesting) {
        file.problems.push_back(
            "components nest deeper than " + std::to_string(deepestNesting) + " levels");
        return a;
    }
    try {
        libical();
    } catch (const IcalUnavailable& error) {
        // Nothing is written to a file that cannot be read.
        if (forWriting)
            throw WriteError::moduleMissing(error.what());
        file.problems.push_back(error.what());
        return a;
    }
    a.structure = structureOf(a.document);
    if (a.structure.unclosed) {
        file.problems.push_back("cut off: a component is never closed");
        return a;
    }
    if (!a.structure.consistent) {
        file.problems.push_back("its components cannot be told apart safely");
        return a;
    }
    if (a.structure.roots.empty()) {
        file.problems.push_back("does not parse");
        return a;
    }
    file.readable = true;
    findPlaces(a);
    readPlaces(a);
    return a;
}

// The task the store means: the one with that UID, or the first one without a UID.
const Place* findTask(const Analysis& a, const std::string& uid, bool matchFirstWithoutUid)
{
    for (const Place& place : a.places) {
        if (place.todo && (place.uid == uid || (matchFirstWithoutUid && place.uid.empty())))
            return &place;
    }
    return nullptr;
}

} // namespace

File parseInFull(std::string_view bytes)
{
    return analyse(bytes, false).file;
}

File parse(std::string_view bytes)
{
    if (auto quick = readCommonShape(bytes))
        return std::move(*quick);
    return parseInFull(bytes);
}

namespace {

std::string lineOf(icalproperty* property)
{
    std::string text = takeString(libical().icalproperty_as_ical_string_r(property));
    libical().icalproperty_free(property);
    std::vector<std::string> lines = contentLines(text);
    return lines.empty() ? std::string() : lines.front();
}

struct TimeLine {
    std::string line;
    std::optional<std::string> tzid; // a named zone the line refers to
};

TimeLine timeLine(
    icalproperty_kind kind, const DateComponents& c, const std::optional<std::string>& fallbackZone)
{
    icaltimetype t = libical().icaltime_null_time();
    t.year = c.year.value_or(1970);
    t.month = c.month.value_or(1);
    t.day = c.day.value_or(1);
    t.is_date = c.hour ? 0 : 1;
    if (!t.is_date) {
        t.hour = *c.hour;
        t.minute = c.minute.value_or(0);
        t.second = c.second.value_or(0);
    }
    std::optional<std::string> zone = c.timeZone ? c.timeZone : fallbackZone;
    if (zone) {
        if (auto resolved = eventstore::resolveTimeZone(*zone))
            zone = resolved;
    }
    const bool utc = zone && *zone == "UTC";
    if (utc && !t.is_date)
        t.zone = libical().icaltimezone_get_utc_timezone();
    icalproperty* p = kind == ICAL_DUE_PROPERTY ? libical().icalproperty_new_due(t)
                                                : libical().icalproperty_new_dtstart(t);
    TimeLine result;
    if (zone && !utc && !t.is_date) {
        libical().icalproperty_add_parameter(p, libical().icalparameter_new_tzid(zone->c_str()));
        result.tzid = zone;
    }
    result.line = lineOf(p);
    return result;
}

// VTIMEZONE lines for an IANA zone, with its TZID exactly `tzid`, holding the rules from
// the year before `fromYear` on; empty when the zone is not known.
std::vector<std::string> timeZoneBlock(const std::string& tzid, int fromYear)
{
    icaltimezone* zone = libical().icaltimezone_get_builtin_timezone(tzid.c_str());
    icalcomponent* builtin = zone ? libical().icaltimezone_get_component(zone) : nullptr;
    if (!builtin)
        return {};
    ComponentPtr component(libical().icalcomponent_new_clone(builtin));
    icaltimetype start = libical().icaltime_null_time();
    start.year = fromYear - 1;
    start.month = 1;
    start.day = 1;
    start.zone = libical().icaltimezone_get_utc_timezone();
    libical().icaltimezone_truncate_vtimezone(
        component.get(), start, libical().icaltime_null_time(), 1);
    std::vector<std::string> lines
        = contentLines(takeString(libical().icalcomponent_as_ical_string_r(component.get())));
    int depth = 0;
    for (std::string& line : lines) {
        if (line.rfind("BEGIN:", 0) == 0)
            ++depth;
        else if (line.rfind("END:", 0) == 0)
            --depth;
        else if (depth == 1 && propertyName(line) == "TZID")
            line = lineOf(libical().icalproperty_new_tzid(tzid.c_str()));
    }
    return lines;
}

std::vector<std::string> alarmBlock(Date at, const std::string& description)
{
    icaltriggertype trigger = libical().icaltriggertype_from_int(0);
    trigger.time = utcTime(at);
    trigger.duration = libical().icaldurationtype_null_duration();
    return { "BEGIN:VALARM", lineOf(libical().icalproperty_new_action(ICAL_ACTION_DISPLAY)),
        lineOf(libical().icalproperty_new_description(description.c_str())),
        lineOf(libical().icalproperty_new_trigger(trigger)), "END:VALARM" };
}

std::vector<std::string> newCalendar(const std::string& uid, Date now)
{
    return { "BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Tidemark//Tidemark//EN", "BEGIN:VTODO",
        lineOf(libical().icalproperty_new_uid(uid.c_str())),
        lineOf(libical().icalproperty_new_created(utcTime(now))), "END:VTODO", "END:VCALENDAR" };
}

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

// A UID when the task was read without one, DTSTAMP and LAST-MODIFIED of now, SEQUENCE one
// higher. A UID line the reader found no UID in (an empty or unreadable value) is replaced:
// kept, it would leave the task without the UID the store now knows it by.
void addStampLines(const std::vector<std::string>& own, bool readWithUid,
    const TodoChanges& changes, FieldLines& fields)
{
    std::optional<int> sequence;
    for (const std::string& line : own) {
        if (propertyName(line) == "SEQUENCE" && !sequence)
            sequence = std::atoi(std::string(propertyValue(line)).c_str());
    }
    if (!readWithUid && !changes.uid.empty())
        fields.set("UID", lineOf(libical().icalproperty_new_uid(changes.uid.c_str())));
    fields.set("DTSTAMP", lineOf(libical().icalproperty_new_dtstamp(utcTime(changes.now))));
    fields.set(
        "LAST-MODIFIED", lineOf(libical().icalproperty_new_lastmodified(utcTime(changes.now))));
    if (sequence)
        fields.set("SEQUENCE", lineOf(libical().icalproperty_new_sequence(*sequence + 1)));
}

// DTSTART or DUE: the new value, or none to remove it.
void addTimeLine(icalproperty_kind kind, const char* name,
    const std::optional<DateComponents>& value, const std::optional<std::string>& fallbackZone,
    FieldLines& fields)
{
    if (!value) {
        fields.set(name, std::nullopt);
        return;
    }
    TimeLine line = timeLine(kind, *value, fallbackZone);
    fields.set(name, line.line);
    if (line.tzid) {
        fields.zones.insert(*line.tzid);
        fields.earliestYear = std::min(fields.earliestYear, value->year.value_or(1970));
    }
}

// STATUS and COMPLETED, and PERCENT-COMPLETE where it would contradict them.
void addCompletionLines(const std::vector<std::string>& own,
    const std::pair<bool, std::optional<Date>>& completion, Date now, FieldLines& fields)
{
    const auto& [completed, date] = completion;
    if (completed) {
        fields.set("STATUS", lineOf(libical().icalproperty_new_status(ICAL_STATUS_COMPLETED)));
        fields.set(
            "COMPLETED", lineOf(libical().icalproperty_new_completed(utcTime(date.value_or(now)))));
        fields.set("PERCENT-COMPLETE", lineOf(libical().icalproperty_new_percentcomplete(100)));
        return;
    }
    fields.set("STATUS", lineOf(libical().icalproperty_new_status(ICAL_STATUS_NEEDSACTION)));
    fields.set("COMPLETED", std::nullopt);
    for (const std::string& line : own) {
        if (propertyName(line) == "PERCENT-COMPLETE" && propertyValue(line) == "100") {
            fields.set("PERCENT-COMPLETE", std::nullopt);
            break;
        }
    }
}

FieldLines changedFieldLines(
    const std::vector<std::string>& own, bool readWithUid, const TodoChanges& changes)
{
    FieldLines fields;
    addStampLines(own, readWithUid, changes, fields);
    if (changes.title) {
        fields.set("SUMMARY",
            *changes.title ? std::optional(
                lineOf(libical().icalproperty_new_summary((*changes.title)->c_str())))
                           : std::nullopt);
    }
    if (changes.start)
        addTimeLine(ICAL_DTSTART_PROPERTY, "DTSTART", *changes.start, changes.timeZone, fields);
    if (changes.due)
        addTimeLine(ICAL_DUE_PROPERTY, "DUE", *changes.due, changes.timeZone, fields);
    if (changes.completion)
        addCompletionLines(own, *changes.completion, changes.now, fields);
    return fields;
}

// The moment a due date names, a floating time read in `timeZone`.
std::optional<Date> dueMomentOf(
    const std::optional<DateComponents>& due, const std::optional<std::string>& timeZone)
{
    if (!due)
        return std::nullopt;
    DateComponents dueInZone = *due;
    if (!dueInZone.timeZone && dueInZone.hour)
        dueInZone.timeZone = timeZone;
    return eventstore::dateFromComponents(dueInZone);
}

std::string alarmText(const std::optional<std::string>& title)
{
    return title && !title->empty() ? *title : std::string("Reminder");
}

// The alarm at the due date, described by the title; none without a due date.
std::vector<std::string> dueAlarm(const std::optional<DateComponents>& due,
    const std::optional<std::string>& title, const std::optional<std::string>& timeZone)
{
    if (auto at = dueMomentOf(due, timeZone))
        return alarmBlock(*at, alarmText(title));
    return {};
}

// The moment an alarm's trigger names, as the reader takes it; none for a relative one.
std::optional<Date> alarmMoment(icalcomponent* alarm)
{
    icalproperty* trigger
        = libical().icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
    if (!trigger)
        return std::nullopt;
    const icaltriggertype t = libical().icalproperty_get_trigger(trigger);
    if (libical().icaltime_is_null_time(t.time))
        return std::nullopt;
    return checkedDateFromTimeIntervalSince1970(static_cast<TimeInterval>(
        libical().icaltime_as_timet_with_zone(t.time, libical().icaltimezone_get_utc_timezone())));
}

std::string utcText(Date date)
{
    const icaltimetype t = utcTime(date);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", t.year, t.month, t.day, t.hour,
        t.minute, t.second);
    return text;
}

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

// The text of the document with the edits made: the lines that stay keep their bytes, new
// ones are folded and ended by the document's own line end.
std::string applied(const Document& document, const Edits& edits)
{
    std::string out = document.head;
    out.reserve(document.head.size() + document.lines.size() * 80);
    auto add = [&](const std::string& text) { out += foldedLine(text, document.newline); };
    for (std::size_t i = 0; i < document.lines.size(); ++i) {
        if (auto inserted = edits.before.find(i); inserted != edits.before.end()) {
            for (const std::string& text : inserted->second)
                add(text);
        }
        if (auto replaced = edits.replaced.find(i); replaced != edits.replaced.end()) {
            if (replaced->second)
                add(*replaced->second);
            continue;
        }
        out += document.lines[i].bytes;
    }
    return out;
}

// Where a component's first inner component begins; its END line when it has none.
std::size_t firstInnerLine(const Structure& s, std::size_t node)
{
    std::size_t at = s.nodes[node].end;
    for (std::size_t child : s.nodes[node].children)
        at = std::min(at, s.nodes[child].begin);
    return at;
}

// Each property is replaced where it stands (its further lines of the same name go);
// those the task lacks come after its other properties.
void editProperties(const Analysis& a, std::size_t node, const std::vector<std::size_t>& own,
    const FieldLines& fields, Edits& edits)
{
    std::vector<std::string> added;
    for (const auto& [name, line] : fields.lines) {
        bool first = true;
        for (std::size_t i : own) {
            if (propertyName(a.document.lines[i].text) != name)
                continue;
            edits.replaced[i] = first ? line : std::nullopt;
            first = false;
        }
        if (first && line)
            added.push_back(*line);
    }
    edits.insert(firstInnerLine(a.structure, node), added);
}

// Whether an alarm is one this program wrote for the task as it stands: exactly the lines
// `alarmBlock` makes (`own`, with its BEGIN and END) for its due date and title. Nothing
// else marks the alarms this program writes; an alarm a phone or another program wrote
// carries more (iOS its UID and X-WR-ALARMUID), another lead or another text, and is the
// person's.
bool isOwnAlarm(const Analysis& a, std::size_t node, const std::vector<std::string>& own)
{
    if (own.size() < 2 || !a.structure.nodes[node].children.empty())
        return false;
    std::vector<std::string> lines = ownTexts(a, node);
    std::vector<std::string> expected(own.begin() + 1, own.end() - 1);
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    return lines == expected;
}

// How a task's alarms change with its due date or title.
struct AlarmChange {
    std::vector<std::string> ownBefore; // the alarm this program wrote for the task as it was
    std::vector<std::string> fresh; // the one it writes now (empty: none)
    std::optional<Date> freshAt;
    bool addFresh = false; // also where the task had none of this program's
    std::optional<Date::duration> shift; // how far the due date moves
};

// This program's own alarms give way to the fresh one, which takes the place of the first of
// them. Every other alarm is the person's and stays whole (its properties, their parameters,
// as many as there are); one at a fixed time moves with the due date, so that its lead stays.
// Returns the absolute alarms as the task reads them afterwards.
std::vector<Alarm> editAlarms(
    const Analysis& a, std::size_t node, const AlarmChange& change, Edits& edits)
{
    const Structure& s = a.structure;
    std::vector<Alarm> result;
    std::optional<std::size_t> at;
    for (std::size_t child : s.nodes[node].children) {
        if (kindOf(s, child) != ICAL_VALARM_COMPONENT)
            continue;
        if (isOwnAlarm(a, child, change.ownBefore)) {
            if (!at && change.freshAt)
                result.push_back(Alarm::withAbsoluteDate(*change.freshAt));
            at = std::min(at.value_or(s.nodes[child].begin), s.nodes[child].begin);
            edits.removeLines(s.nodes[child].begin, s.nodes[child].end);
            continue;
        }
        auto moment = alarmMoment(s.nodes[child].component);
        if (!moment)
            continue;
        if (change.shift && *change.shift != Date::duration::zero()) {
            for (std::size_t i : ownLines(s, child)) {
                const std::string& line = a.document.lines[i].text;
                if (propertyName(line) != "TRIGGER")
                    continue;
                const std::string_view value = propertyValue(line);
                if (!value.empty() && value.back() == 'Z') {
                    moment = *moment + *change.shift;
                    edits.replaced[i] = withValue(line, utcText(*moment));
                }
                break;
            }
        }
        result.push_back(Alarm::withAbsoluteDate(*moment));
    }
    if (at) {
        edits.insert(*at, change.fresh);
    } else if (change.addFresh) {
        edits.insert(s.nodes[node].end, change.fresh);
        if (change.freshAt)
            result.push_back(Alarm::withAbsoluteDate(*change.freshAt));
    }
    return result;
}

// Each named zone the task now refers to gets its definition when its calendar lacks one.
void editTimeZones(const Analysis& a, std::size_t calendar, const FieldLines& fields, Edits& edits)
{
    if (calendar == none)
        return;
    const Structure& s = a.structure;
    for (const std::string& zone : fields.zones) {
        bool defined = false;
        for (std::size_t child : s.nodes[calendar].children) {
            if (kindOf(s, child) != ICAL_VTIMEZONE_COMPONENT)
                continue;
            for (std::size_t i : ownLines(s, child)) {
                const std::string& line = a.document.lines[i].text;
                if (propertyName(line) == "TZID" && propertyValue(line) == zone)
                    defined = true;
            }
        }
        if (!defined)
            edits.insert(firstInnerLine(s, calendar), timeZoneBlock(zone, fields.earliestYear));
    }
}

// What the new lines read as, alone in a task of their own.
Todo readBack(const FieldLines& fields, const std::vector<std::string>& alarm)
{
    std::vector<std::string> lines { "BEGIN:VCALENDAR", "VERSION:2.0", "BEGIN:VTODO" };
    for (const auto& [name, line] : fields.lines) {
        if (line)
            lines.push_back(*line);
    }
    lines.insert(lines.end(), alarm.begin(), alarm.end());
    lines.insert(lines.end(), { "END:VTODO", "END:VCALENDAR" });
    const File file = parse(serialize(lines));
    return file.todos.empty() ? Todo {} : file.todos.front();
}

// Refuses a result that does not read back as the tasks expected.
void check(std::string_view result, const std::vector<Todo>& expected, const std::string& uid)
{
    const File back = parse(result);
    if (!back.readable || back.todos != expected)
        throw WriteError("the file would not read back as written (the task \"" + validUtf8(uid)
            + "\" or another one in it would change or go); it was left as it is");
}

WriteError seriesKept(const Place& place)
{
    return WriteError::seriesKept(place.seriesProblem.empty()
            ? std::string("it repeats; the occurrences of a series are completed one by one")
            : place.seriesProblem,
        place.changedOccurrences ? WriteError::Series::changedElsewhere
                                 : WriteError::Series::ruleKept);
}

// The task's one RRULE line with the value `rule`.
std::string ruleLine(
    const Place& place, const std::vector<std::string>& own, const std::string& rule)
{
    std::optional<std::string> line;
    for (const std::string& text : own) {
        if (propertyName(text) != "RRULE")
            continue;
        if (line)
            throw seriesKept(place);
        line = text;
    }
    if (!line)
        throw WriteError("the task has no RRULE to change; it was left as it is");
    return withValue(*line, rule);
}

// `occurrenceDone`: the last occurrence of a series completes the task itself.
std::optional<std::string> writeInto(const Analysis& a, const TodoChanges& changes,
    bool matchFirstWithoutUid, bool occurrenceDone = false)
{
    const Place* place = findTask(a, changes.uid, matchFirstWithoutUid);
    if (!place)
        return std::nullopt;
    const Todo& current = a.file.todos[*place->todo];
    const bool repeats = current.repetition != TaskRepetition::none;
    // Completed, a series would end on every device that reads it.
    if (repeats && !occurrenceDone && changes.completion && changes.completion->first)
        throw seriesKept(*place);
    // The dates shown are one changed occurrence's: written to the series, they would move
    // every occurrence.
    if (place->showsChangedOccurrence && (changes.start || changes.due))
        throw seriesKept(*place);

    std::vector<std::size_t> own = ownLines(a.structure, place->node);
    const std::vector<std::string> ownTexts = tidemark::ics::ownTexts(a, place->node);
    FieldLines fields = changedFieldLines(ownTexts, !current.uid.empty(), changes);
    if (changes.rule)
        fields.set("RRULE", ruleLine(*place, ownTexts, *changes.rule));

    Edits edits;
    editProperties(a, place->node, own, fields, edits);
    // A task without alarms of its own gets one at its due date; a series none that would
    // ring at one occurrence alone. A series shown at a changed occurrence keeps its alarms:
    // they are the series', and the due read is the occurrence's.
    const bool alarmsChange = (changes.title || changes.due) && !place->showsChangedOccurrence;
    std::vector<Alarm> alarms = current.alarms;
    if (alarmsChange) {
        const auto& due = changes.due ? *changes.due : current.due;
        AlarmChange change;
        change.ownBefore = dueAlarm(current.due, current.title, changes.timeZone);
        change.fresh
            = dueAlarm(due, changes.title ? *changes.title : current.title, changes.timeZone);
        change.freshAt = dueMomentOf(due, changes.timeZone);
        change.addFresh = !repeats && current.alarms.empty();
        const auto before = dueMomentOf(current.due, changes.timeZone);
        if (changes.due && before && change.freshAt)
            change.shift = *change.freshAt - *before;
        alarms = editAlarms(a, place->node, change, edits);
    }
    editTimeZones(a, place->calendar, fields, edits);
    std::string result = applied(a.document, edits);

    // What the task must read as now: the new lines' values, and the rest as it was.
    const Todo written = readBack(fields, {});
    Todo expected = current;
    if (expected.uid.empty())
        expected.uid = written.uid;
    if (changes.title)
        expected.title = written.title;
    if (changes.start)
        expected.start = written.start;
    if (changes.due)
        expected.due = written.due;
    expected.stamp = written.stamp; // every write renews it
    if (changes.completion) {
        expected.completed = written.completed;
        expected.completionDate = written.completionDate;
        expected.cancelled = written.cancelled;
    }
    expected.alarms = alarms;
    if (changes.rule)
        expected.rule = validUtf8(*changes.rule);
    if (repeats && (changes.start || changes.due || changes.rule)) {
        // Whether the series can still be gone on with follows from its new dates.
        const File back = parse(result);
        if (*place->todo < back.todos.size())
            expected.repetition = back.todos[*place->todo].repetition;
    }
    std::vector<Todo> todos = a.file.todos;
    todos[*place->todo] = expected;
    check(result, todos, changes.uid);
    return result;
}

TodoChanges stampOnly(const std::string& uid, Date now)
{
    TodoChanges changes;
    changes.uid = uid;
    changes.now = now;
    return changes;
}

// The series gone on to `step`: its dates and rule, and absolute alarms (where it has any)
// at its new due date.
std::string advancedSeries(const Analysis& a, const Place& place, const series::Step& step,
    const std::string& uid, Date now)
{
    const Todo& current = a.file.todos[*place.todo];
    const std::vector<std::size_t> own = ownLines(a.structure, place.node);
    const std::vector<std::string> texts = ownTexts(a, place.node);
    FieldLines fields;
    addStampLines(texts, !current.uid.empty(), stampOnly(uid, now), fields);
    if (step.startLine)
        fields.set("DTSTART", *step.startLine);
    if (step.dueLine)
        fields.set("DUE", *step.dueLine);
    fields.set("RRULE", step.ruleLine);
    // The next occurrence starts open and afresh: what was done of this one stays with the
    // occurrence done.
    fields.set("COMPLETED", std::nullopt);
    fields.set("PERCENT-COMPLETE", std::nullopt);
    for (const std::string& line : texts) {
        if (propertyName(line) != "STATUS")
            continue;
        if (propertyValue(line) != "NEEDS-ACTION")
            fields.set(
                "STATUS", lineOf(libical().icalproperty_new_status(ICAL_STATUS_NEEDSACTION)));
        break;
    }
    Edits edits;
    editProperties(a, place.node, own, fields, edits);
    AlarmChange change;
    change.ownBefore = alarmBlock(step.dueMomentBefore, alarmText(current.title));
    change.fresh = alarmBlock(step.dueMoment, alarmText(current.title));
    change.freshAt = step.dueMoment;
    change.shift = step.dueMoment - step.dueMomentBefore;
    const std::vector<Alarm> alarms = editAlarms(a, place.node, change, edits);
    std::string result = applied(a.document, edits);

    // Every other task as it was; this one the same task at a later occurrence.
    const File back = parse(result);
    bool sound = back.readable && back.todos.size() == a.file.todos.size();
    for (std::size_t k = 0; sound && k < back.todos.size(); ++k) {
        const Todo& t = back.todos[k];
        if (k != *place.todo) {
            sound = t == a.file.todos[k];
            continue;
        }
        const auto& when = t.due ? t.due : t.start;
        sound = t.uid == current.uid && t.title == current.title && !t.completed
            && t.alarms == alarms && t.repetition == TaskRepetition::series && when
            && eventstore::dateFromComponents(*when) == step.dueMoment;
    }
    if (!sound)
        throw WriteError("the file would not read back with the task \"" + validUtf8(uid)
            + "\" at its next occurrence; it was left as it is");
    return result;
}

// A file of its own for the occurrence done: the calendar with its time zones and the task
// alone, under `doneUid`, completed, without its rule, exclusions and alarms.
std::string doneOccurrence(
    const Analysis& a, const Place& place, Date completion, const std::string& doneUid, Date now)
{
    const Structure& s = a.structure;
    const Todo& current = a.file.todos[*place.todo];
    Edits edits;
    for (std::size_t root : s.roots) {
        if (root == place.node)
            continue;
        if (kindOf(s, root) != ICAL_VCALENDAR_COMPONENT) {
            edits.removeLines(s.nodes[root].begin, s.nodes[root].end);
            continue;
        }
        for (std::size_t child : s.nodes[root].children) {
            if (child != place.node && kindOf(s, child) != ICAL_VTIMEZONE_COMPONENT)
                edits.removeLines(s.nodes[child].begin, s.nodes[child].end);
        }
    }
    for (std::size_t child : s.nodes[place.node].children)
        edits.removeLines(s.nodes[child].begin, s.nodes[child].end);
    const std::vector<std::string> texts = ownTexts(a, place.node);
    FieldLines fields;
    fields.set("UID", lineOf(libical().icalproperty_new_uid(doneUid.c_str())));
    addStampLines(texts, true, stampOnly(doneUid, now), fields);
    for (const char* name : { "RRULE", "RDATE", "EXRULE", "EXDATE" })
        fields.set(name, std::nullopt);
    addCompletionLines(texts, { true, completion }, now, fields);
    editProperties(a, place.node, ownLines(s, place.node), fields, edits);
    std::string result = applied(a.document, edits);

    const File back = parse(result);
    const bool sound = back.readable && back.todos.size() == 1 && back.todos.front().uid == doneUid
        && back.todos.front().completed && back.todos.front().repetition == TaskRepetition::none
        && back.todos.front().title == current.title && back.todos.front().start == current.start
        && back.todos.front().due == current.due;
    if (!sound)
        throw WriteError("the occurrence done of the task \"" + validUtf8(current.uid)
            + "\" would not read back as written; nothing was written");
    return result;
}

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

} // namespace

std::optional<std::string> write(
    std::string_view original, const TodoChanges& changes, bool matchFirstWithoutUid)
{
    if (!original.empty())
        return writeInto(analyse(original, true), changes, matchFirstWithoutUid);
    std::string fresh;
    try {
        fresh = serialize(newCalendar(changes.uid, changes.now));
    } catch (const IcalUnavailable& error) {
        throw WriteError::moduleMissing(error.what());
    }
    return writeInto(analyse(fresh, true), changes, matchFirstWithoutUid);
}

std::optional<std::string> remove(
    std::string_view original, const std::string& uid, bool matchFirstWithoutUid)
{
    return removeFrom(analyse(original, true), uid, matchFirstWithoutUid);
}

std::optional<OccurrenceDone> completeOccurrence(std::string_view original, const std::string& uid,
    bool matchFirstWithoutUid, Date completion, const std::string& doneUid, Date now)
{
    const Analysis a = analyse(original, true);
    const Place* place = findTask(a, uid, matchFirstWithoutUid);
    if (!place)
        return std::nullopt;
    const Todo& current = a.file.todos[*place->todo];
    if (current.repetition == TaskRepetition::none)
        throw WriteError("the task \"" + validUtf8(uid) + "\" does not repeat");
    if (current.repetition == TaskRepetition::keptSeries)
        throw seriesKept(*place);
    std::optional<series::Step> step;
    try {
        step = series::next(a.structure.nodes[place->node].component, calendarOf(a, *place),
            ownTexts(a, place->node), completion);
    } catch (const series::Refusal& refusal) {
        throw WriteError::seriesKept(refusal.what(),
            refusal.changedOccurrences() ? WriteError::Series::changedElsewhere
                                         : WriteError::Series::ruleKept);
    }
    if (!step) {
        TodoChanges last = stampOnly(uid, now);
        last.completion = std::make_pair(true, completion);
        return OccurrenceDone { *writeInto(a, last, matchFirstWithoutUid, true), std::nullopt };
    }
    return OccurrenceDone { advancedSeries(a, *place, *step, uid, now),
        doneOccurrence(a, *place, completion, doneUid, now) };
}

std::optional<std::string> restoreSeries(std::string_view current, std::string_view before,
    const std::string& uid, bool matchFirstWithoutUid, Date now)
{
    const Analysis a = analyse(current, true);
    const Analysis b = analyse(before, true);
    const Place* place = findTask(a, uid, matchFirstWithoutUid);
    const Place* was = findTask(b, uid, matchFirstWithoutUid);
    if (!place || !was)
        return std::nullopt;
    const Todo& standing = a.file.todos[*place->todo];
    const Todo& then = b.file.todos[*was->todo];
    const std::vector<std::string> texts = ownTexts(a, place->node);
    const std::vector<std::string> beforeTexts = ownTexts(b, was->node);
    FieldLines fields;
    addStampLines(texts, !standing.uid.empty(), stampOnly(uid, now), fields);
    for (const char* name :
        { "DTSTART", "DUE", "RRULE", "STATUS", "PERCENT-COMPLETE", "COMPLETED" }) {
        std::vector<std::string> lines;
        for (const std::string& line : beforeTexts) {
            if (propertyName(line) == name)
                lines.push_back(line);
        }
        if (lines.size() <= 1)
            fields.set(name, lines.empty() ? std::nullopt : std::optional(lines.front()));
    }
    Edits edits;
    editProperties(a, place->node, ownLines(a.structure, place->node), fields, edits);

    // Its alarms as they were written.
    const Structure& s = a.structure;
    std::optional<std::size_t> at;
    for (std::size_t child : s.nodes[place->node].children) {
        if (kindOf(s, child) != ICAL_VALARM_COMPONENT)
            continue;
        at = std::min(at.value_or(s.nodes[child].begin), s.nodes[child].begin);
        edits.removeLines(s.nodes[child].begin, s.nodes[child].end);
    }
    std::vector<std::string> alarms;
    for (std::size_t child : b.structure.nodes[was->node].children) {
        if (kindOf(b.structure, child) != ICAL_VALARM_COMPONENT)
            continue;
        for (std::size_t i = b.structure.nodes[child].begin; i <= b.structure.nodes[child].end; ++i)
            alarms.push_back(b.document.lines[i].text);
    }
    edits.insert(at.value_or(s.nodes[place->node].end), alarms);
    std::string result = applied(a.document, edits);

    // The task at the occurrence it stood at, every other one as it is.
    const File back = parse(result);
    bool sound = back.readable && back.todos.size() == a.file.todos.size();
    for (std::size_t k = 0; sound && k < back.todos.size(); ++k) {
        const Todo& t = back.todos[k];
        if (k != *place->todo) {
            sound = t == a.file.todos[k];
            continue;
        }
        sound = t.uid == standing.uid && t.start == then.start && t.due == then.due
            && t.rule == then.rule && t.completed == then.completed && t.alarms == then.alarms;
    }
    if (!sound)
        throw WriteError("the task \"" + validUtf8(uid)
            + "\" would not read back as it stood before its occurrence was completed; it was "
              "left as it is");
    return result;
}

struct Editor::Text {
    bool empty = true;
    Analysis analysis;
};

Editor::Editor(std::string_view original)
    : m_text(new Text { original.empty(), analyse(original, true) })
{
}

Editor::~Editor() = default;

const File& Editor::file() const
{
    return m_text->analysis.file;
}

std::optional<std::string> Editor::write(
    const TodoChanges& changes, bool matchFirstWithoutUid) const
{
    // An empty text becomes a new calendar made of the changes themselves.
    if (m_text->empty)
        return ics::write({}, changes, matchFirstWithoutUid);
    return writeInto(m_text->analysis, changes, matchFirstWithoutUid);
}

std::optional<std::string> Editor::remove(const std::string& uid, bool matchFirstWithoutUid) const
{
    return removeFrom(m_text->analysis, uid, matchFirstWithoutUid);
}

} // namespace tidemark::ics

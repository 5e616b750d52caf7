// Reading a task file in full: its map checked, each VTODO read as a task (or passed over as a
// changed occurrence or a second copy), and the task the store means found for a write.

#include "platform/eventstore/IcsTodoPrivate.hpp"

#include "platform/eventstore/ComponentsDate.hpp"
#include "platform/eventstore/IcsQuickRead.hpp"
#include "platform/foundation/UserDefaults.hpp"

#include <algorithm>
#include <set>

namespace tidemark::ics::detail {

namespace {

// Real files nest three deep (a calendar, a task, an alarm); far deeper is an attack on
// the parser's recursion.
constexpr int deepestNesting = 32;

std::string textOf(const char* value)
{
    return validUtf8(value ? value : "");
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

} // namespace

// The date components a DTSTART, DUE or COMPLETED property names, whether a `Date` can
// hold them or not.
std::optional<DateComponents> componentsOf(icalproperty* property, icalcomponent* calendar,
    std::vector<std::string>& problems, std::vector<std::string>* notes)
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
                // Read as it is meant: worth knowing once, no problem of the file's.
                const std::string note = std::string("time zone \"") + textOf(tzid)
                    + "\" is not known here; read through the file's own definition, as UTC";
                if (notes && std::find(notes->begin(), notes->end(), note) == notes->end())
                    notes->push_back(note);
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

namespace {

const char* const outOfRange = "lies outside the years 1678 to 2261, which cannot be told apart";

// The same, only when the moment they name is one a `Date` holds: every reader of a start
// or due date turns it into one.
std::optional<DateComponents> placedComponentsOf(icalproperty* property, icalcomponent* calendar,
    std::vector<std::string>& problems, std::vector<std::string>* notes)
{
    auto c = componentsOf(property, calendar, problems, notes);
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

} // namespace

Todo readTodo(icalcomponent* todo, icalcomponent* calendar, std::vector<std::string>& problems,
    std::vector<std::string>* notes)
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
                result.start = placedComponentsOf(p, calendar, problems, notes);
            break;
        case ICAL_DUE_PROPERTY:
            if (!result.due)
                result.due = placedComponentsOf(p, calendar, problems, notes);
            break;
        case ICAL_COMPLETED_PROPERTY:
            if (auto c = componentsOf(p, calendar, problems, notes)) {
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
        const auto trigger = fixedTrigger(alarm, calendar);
        if (!trigger)
            continue;
        if (!trigger->moment) {
            problems.push_back(std::string("an alarm ") + outOfRange + "; ignored");
            continue;
        }
        result.alarms.push_back(Alarm::withAbsoluteDate(*trigger->moment));
    }
    return result;
}

// A time in UTC is a moment; one in a zone (a TZID the zone database knows, or one the file
// defines) or floating (read in the local zone, as the task's own floating times are) is read
// there. A TZID known nowhere reads as UTC, as libical takes it.
std::optional<FixedTrigger> fixedTrigger(icalcomponent* alarm, icalcomponent* calendar)
{
    icalproperty* property
        = libical().icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
    if (!property)
        return std::nullopt;
    const icaltriggertype t = libical().icalproperty_get_trigger(property);
    if (libical().icaltime_is_null_time(t.time))
        return std::nullopt;
    FixedTrigger trigger;
    trigger.property = property;
    trigger.wall = t.time;
    trigger.wall.zone = nullptr;
    if (libical().icaltime_is_utc(t.time)) {
        trigger.zone = FixedTrigger::Zone::utc;
    } else if (const char* tzid = tzidOf(property)) {
        trigger.zone = FixedTrigger::Zone::named;
        trigger.iana = eventstore::resolveTimeZone(tzid);
        if (!trigger.iana && calendar)
            trigger.own = libical().icalcomponent_get_timezone(calendar, tzid);
        if (!trigger.iana && !trigger.own)
            trigger.zone = FixedTrigger::Zone::unknown;
    } else {
        trigger.zone = FixedTrigger::Zone::floating;
    }
    trigger.moment = momentOf(trigger, trigger.wall);
    return trigger;
}

std::optional<Date> momentOf(const FixedTrigger& trigger, const icaltimetype& wall)
{
    icaltimetype t = wall;
    t.zone = nullptr;
    t.is_date = 0;
    if (trigger.own) {
        return checkedDateFromTimeIntervalSince1970(
            static_cast<TimeInterval>(libical().icaltime_as_timet_with_zone(t, trigger.own)));
    }
    DateComponents c = wallComponents(t);
    switch (trigger.zone) {
    case FixedTrigger::Zone::utc:
    case FixedTrigger::Zone::unknown:
        c.timeZone = "UTC";
        break;
    case FixedTrigger::Zone::named:
        c.timeZone = trigger.iana;
        break;
    case FixedTrigger::Zone::floating:
        break;
    }
    return eventstore::dateFromComponents(c);
}

namespace {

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

} // namespace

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

namespace {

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
        Todo read = readTodo(node.component, calendar, file.problems, &file.notes);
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

} // namespace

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

} // namespace tidemark::ics::detail

namespace tidemark::ics {

using namespace detail;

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

} // namespace tidemark::ics

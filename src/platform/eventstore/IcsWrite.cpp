// Writing changed fields into a task: the property lines replaced where they stand, this
// program's alarm moved with the due date, the time zones the new lines name defined, and
// the result read back before it is given out.

#include "platform/eventstore/IcsTodoPrivate.hpp"

#include "platform/eventstore/ComponentsDate.hpp"
#include "platform/foundation/UserDefaults.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tidemark::ics::detail {

namespace {

std::string takeString(char* text)
{
    std::string result = text ? text : "";
    std::free(text);
    return result;
}

icaltimetype utcTime(Date date)
{
    const auto seconds
        = std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count();
    return libical().icaltime_from_timet_with_zone(
        static_cast<time_t>(seconds), 0, libical().icaltimezone_get_utc_timezone());
}

} // namespace

std::string lineOf(icalproperty* property)
{
    std::string text = takeString(libical().icalproperty_as_ical_string_r(property));
    libical().icalproperty_free(property);
    std::vector<std::string> lines = contentLines(text);
    return lines.empty() ? std::string() : lines.front();
}

namespace {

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

} // namespace

std::vector<std::string> alarmBlock(Date at, const std::string& description)
{
    icaltriggertype trigger = libical().icaltriggertype_from_int(0);
    trigger.time = utcTime(at);
    trigger.duration = libical().icaldurationtype_null_duration();
    return { "BEGIN:VALARM", lineOf(libical().icalproperty_new_action(ICAL_ACTION_DISPLAY)),
        lineOf(libical().icalproperty_new_description(description.c_str())),
        lineOf(libical().icalproperty_new_trigger(trigger)), "END:VALARM" };
}

namespace {

// The product that writes a new file: this program.
constexpr const char* ownProductId = "-//Tidemark//Tidemark//EN";

std::vector<std::string> newCalendar(const std::string& uid, Date now)
{
    return { "BEGIN:VCALENDAR", "VERSION:2.0", std::string("PRODID:") + ownProductId, "BEGIN:VTODO",
        lineOf(libical().icalproperty_new_uid(uid.c_str())),
        lineOf(libical().icalproperty_new_created(utcTime(now))), "END:VTODO", "END:VCALENDAR" };
}

} // namespace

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

namespace {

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

} // namespace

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

namespace {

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

} // namespace

std::string alarmText(const std::optional<std::string>& title)
{
    return title && !title->empty() ? *title : std::string("Reminder");
}

namespace {

// The alarm at the due date, described by the title; none without a due date.
std::vector<std::string> dueAlarm(const std::optional<DateComponents>& due,
    const std::optional<std::string>& title, const std::optional<std::string>& timeZone)
{
    if (auto at = dueMomentOf(due, timeZone))
        return alarmBlock(*at, alarmText(title));
    return {};
}

std::string wallText(const icaltimetype& t, bool utc)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d%s", t.year, t.month, t.day, t.hour,
        t.minute, t.second, utc ? "Z" : "");
    return text;
}

} // namespace

std::optional<MovedTrigger> movedTrigger(const FixedTrigger& trigger, Date at)
{
    icaltimetype wall = libical().icaltime_null_time();
    if (trigger.zone == FixedTrigger::Zone::utc || trigger.zone == FixedTrigger::Zone::unknown) {
        wall = utcTime(at);
    } else if (trigger.own) {
        const auto seconds
            = std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
        wall
            = libical().icaltime_from_timet_with_zone(static_cast<time_t>(seconds), 0, trigger.own);
    } else {
        const auto c = eventstore::componentsFromDate(
            at, trigger.zone == FixedTrigger::Zone::named ? trigger.iana : std::nullopt);
        if (!c)
            return std::nullopt;
        wall.year = *c->year;
        wall.month = *c->month;
        wall.day = *c->day;
        wall.hour = *c->hour;
        wall.minute = *c->minute;
        wall.second = *c->second;
    }
    wall.zone = nullptr;
    wall.is_date = 0;
    const auto moment = momentOf(trigger, wall);
    if (!moment)
        return std::nullopt;
    return MovedTrigger { wallText(wall, trigger.zone == FixedTrigger::Zone::utc), *moment };
}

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

namespace {

// Where a component's first inner component begins; its END line when it has none.
std::size_t firstInnerLine(const Structure& s, std::size_t node)
{
    std::size_t at = s.nodes[node].end;
    for (std::size_t child : s.nodes[node].children)
        at = std::min(at, s.nodes[child].begin);
    return at;
}

} // namespace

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

namespace {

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

} // namespace

// This program's own alarms give way to the fresh one, which takes the place of the first of
// them. Every other alarm is the person's and stays whole (its properties, their parameters,
// as many as there are); one at a fixed time moves with the due date, so that its lead stays.
// Returns the absolute alarms as the task reads them afterwards.
std::vector<Alarm> editAlarms(const Analysis& a, std::size_t node, icalcomponent* calendar,
    const AlarmChange& change, Edits& edits)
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
        const auto trigger = fixedTrigger(s.nodes[child].component, calendar);
        if (!trigger || !trigger->moment)
            continue;
        Date moment = *trigger->moment;
        if (change.shift && *change.shift != Date::duration::zero()) {
            for (std::size_t i : ownLines(s, child)) {
                const std::string& line = a.document.lines[i].text;
                if (propertyName(line) != "TRIGGER")
                    continue;
                const auto moved = movedTrigger(*trigger, moment + *change.shift);
                if (!moved)
                    throw WriteError("an alarm of the task could not be moved with it; the file "
                                     "was left as it is");
                moment = moved->moment;
                edits.replaced[i] = withValue(line, moved->value);
                break;
            }
        }
        result.push_back(Alarm::withAbsoluteDate(moment));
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

namespace {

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

} // namespace

// Refuses a result that does not read back as the tasks expected.
void check(std::string_view result, const std::vector<Todo>& expected, const std::string& uid)
{
    const File back = parse(result);
    if (!back.readable || back.todos != expected)
        throw WriteError("the file would not read back as written (the task \"" + validUtf8(uid)
            + "\" or another one in it would change or go); it was left as it is");
}

namespace {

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

} // namespace

namespace {

// Whether the task's file is one this program made: its calendar names this program as its
// product. A file another program wrote or rewrote names that program.
bool writtenHere(const Analysis& a, const Place& place)
{
    if (place.calendar == none)
        return false;
    for (std::size_t i : ownLines(a.structure, place.calendar)) {
        const std::string& line = a.document.lines[i].text;
        if (propertyName(line) == "PRODID")
            return propertyValue(line) == ownProductId;
    }
    return false;
}

// Whether the task has an alarm of any kind, at a fixed time or relative to it.
bool hasAnyAlarm(const Analysis& a, const Place& place)
{
    for (std::size_t child : a.structure.nodes[place.node].children) {
        if (kindOf(a.structure, child) == ICAL_VALARM_COMPONENT)
            return true;
    }
    return false;
}

} // namespace

// `occurrenceDone`: the last occurrence of a series completes the task itself.
std::optional<std::string> writeInto(
    const Analysis& a, const TodoChanges& changes, bool matchFirstWithoutUid, bool occurrenceDone)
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
    const std::vector<std::string> ownTexts = detail::ownTexts(a, place->node);
    FieldLines fields = changedFieldLines(ownTexts, !current.uid.empty(), changes);
    if (changes.rule)
        fields.set("RRULE", ruleLine(*place, ownTexts, *changes.rule));

    Edits edits;
    editProperties(a, place->node, own, fields, edits);
    // A task of this program's own without any alarm (one it makes now, say) gets one at its
    // due date, so that the person's other devices ring for it too; a series none that would
    // ring at one occurrence alone. A task another program wrote keeps exactly the alarms it
    // has: one relative to its due date (tasks.org's, Outlook's) rings as it is, and an alarm
    // added at a fixed time would ring a second time, or at midnight of an all-day task. A
    // series shown at a changed occurrence keeps its alarms: they are the series', and the due
    // read is the occurrence's.
    const bool alarmsChange = (changes.title || changes.due) && !place->showsChangedOccurrence;
    std::vector<Alarm> alarms = current.alarms;
    if (alarmsChange) {
        const auto& due = changes.due ? *changes.due : current.due;
        AlarmChange change;
        change.ownBefore = dueAlarm(current.due, current.title, changes.timeZone);
        change.fresh
            = dueAlarm(due, changes.title ? *changes.title : current.title, changes.timeZone);
        change.freshAt = dueMomentOf(due, changes.timeZone);
        change.addFresh = !repeats && writtenHere(a, *place) && !hasAnyAlarm(a, *place);
        const auto before = dueMomentOf(current.due, changes.timeZone);
        if (changes.due && before && change.freshAt)
            change.shift = *change.freshAt - *before;
        alarms = editAlarms(a, place->node, calendarOf(a, *place), change, edits);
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

} // namespace tidemark::ics::detail

namespace tidemark::ics {

using namespace detail;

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

// A series' road, from the reading of a repeating task to the completion of its occurrences
// one by one and the undoing of one: whether the task repeats and whether this store can go
// on with it (else why it is kept), the changed occurrence it is shown at, the series gone on
// to its next occurrence beside a file of the occurrence done, and the series put back as it
// stood. How the next occurrence is found is IcsSeries.cpp's.

#include "platform/eventstore/IcsTodoPrivate.hpp"

#include "platform/eventstore/ComponentsDate.hpp"
#include "platform/eventstore/IcsSeries.hpp"
#include "platform/eventstore/SeriesStanding.hpp"
#include "platform/foundation/UserDefaults.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>

namespace tidemark::ics::detail {

namespace {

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

} // namespace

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

WriteError seriesKept(const Place& place)
{
    return WriteError::seriesKept(place.seriesProblem.empty()
            ? std::string("it repeats; the occurrences of a series are completed one by one")
            : place.seriesProblem,
        place.changedOccurrences ? WriteError::Series::changedElsewhere
                                 : WriteError::Series::ruleKept);
}

namespace {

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
    const std::vector<Alarm> alarms
        = editAlarms(a, place.node, calendarOf(a, place), change, edits);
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

WriteError movedOnSince(const std::string& uid, const std::string& what)
{
    return WriteError::seriesKept("the repeating task \"" + validUtf8(uid) + "\" " + what
            + ", changed elsewhere since its occurrence was completed here; it was left as it is",
        WriteError::Series::movedOn);
}

// The lines of a property of a task's own.
std::vector<std::string> linesNamed(const Analysis& a, const Place& place, const std::string& name)
{
    std::vector<std::string> lines;
    for (const std::string& line : ownTexts(a, place.node)) {
        if (propertyName(line) == name)
            lines.push_back(line);
    }
    return lines;
}

std::string upper(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// The zone a line's TZID parameter names, if it has one.
std::optional<std::string> tzidParameter(const std::string& line)
{
    const std::size_t colon = line.size() - propertyValue(line).size() - 1;
    std::size_t at = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < colon; ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        if (quoted || line[i] != ';')
            continue;
        at = i + 1;
        if (line.size() > at + 5 && upper(line.substr(at, 5)) == "TZID=") {
            std::size_t end = at + 5;
            while (end < colon && (line[end] != ';' || quoted)) {
                if (line[end] == '"')
                    quoted = !quoted;
                ++end;
            }
            std::string value = line.substr(at + 5, end - at - 5);
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return value;
        }
    }
    return std::nullopt;
}

// What a property the completion of an occurrence writes holds, as its readers take it (so
// that a server that writes the file anew, its parts in another order, changes nothing): the
// dates as read, the rule's parts in any order, the status and progress with their defaults.
std::string fieldValue(const Analysis& a, const Place& place, const std::string& name)
{
    const Todo& todo = a.file.todos[*place.todo];
    // A date by the moment it names: a device that writes the same time in another zone
    // changed nothing.
    const auto dateText = [](const std::optional<DateComponents>& c) {
        if (!c)
            return std::string();
        const auto moment = eventstore::dateFromComponents(*c);
        return std::string(c->hour ? "T" : "D")
            + (moment ? std::to_string(moment->time_since_epoch().count()) : std::string("?"));
    };
    if (name == "DTSTART")
        return dateText(todo.start);
    if (name == "DUE")
        return dateText(todo.due);
    const std::vector<std::string> lines = linesNamed(a, place, name);
    if (lines.size() > 1)
        return "several";
    const std::string value = lines.empty() ? std::string() : upper(propertyValue(lines.front()));
    if (name == "RRULE") {
        std::vector<std::string> parts;
        std::size_t from = 0;
        while (from <= value.size()) {
            const std::size_t to = std::min(value.find(';', from), value.size());
            if (to > from)
                parts.push_back(value.substr(from, to - from));
            from = to + 1;
        }
        std::sort(parts.begin(), parts.end());
        std::string joined;
        for (const std::string& part : parts)
            joined += part + ";";
        return joined;
    }
    if (name == "STATUS")
        return value.empty() ? "NEEDS-ACTION" : value;
    if (name == "PERCENT-COMPLETE")
        return value.empty() ? "0" : std::to_string(std::atoi(value.c_str()));
    if (name == "COMPLETED") {
        return todo.completionDate ? std::to_string(todo.completionDate->time_since_epoch().count())
                                   : (lines.empty() ? std::string() : value);
    }
    return value;
}

// The lines a completion changed put back as they stood before it (`b`), where the series
// (`a`) still holds what it wrote (`w`); the rest of the series, changed elsewhere since or
// not, stays. Throws where another device changed one of them since, or the progress of the
// occurrence the completion went on to (which the undo would hand to the one it comes back
// to). Answers the zones the lines put back name.
std::vector<std::string> completionFieldsBack(const Analysis& a, const Place& place,
    const Analysis& b, const Place& was, const Analysis& w, const Place& wrote, FieldLines& fields)
{
    std::vector<std::string> zones;
    for (const std::string name :
        { "DTSTART", "DUE", "RRULE", "STATUS", "PERCENT-COMPLETE", "COMPLETED" }) {
        const std::string then = fieldValue(b, was, name);
        const std::string written = fieldValue(w, wrote, name);
        const bool progress = name == "STATUS" || name == "PERCENT-COMPLETE" || name == "COMPLETED";
        if ((then != written || progress) && fieldValue(a, place, name) != written)
            throw movedOnSince(a.file.todos[*place.todo].uid, "had its " + name + " changed");
        if (then == written)
            continue; // the completion left it as it was
        const std::vector<std::string> lines = linesNamed(b, was, name);
        if (lines.size() > 1)
            throw WriteError(
                "the task had more than one " + name + " before; it was left as it is");
        fields.set(name, lines.empty() ? std::nullopt : std::optional(lines.front()));
        for (const std::string& line : lines) {
            if (auto tzid = tzidParameter(line))
                zones.push_back(*tzid);
        }
    }
    return zones;
}

std::vector<std::size_t> alarmNodes(const Analysis& a, const Place& place)
{
    std::vector<std::size_t> nodes;
    for (std::size_t child : a.structure.nodes[place.node].children) {
        if (kindOf(a.structure, child) == ICAL_VALARM_COMPONENT)
            nodes.push_back(child);
    }
    return nodes;
}

std::optional<std::size_t> triggerLine(const Analysis& a, std::size_t alarm)
{
    for (std::size_t i : ownLines(a.structure, alarm)) {
        if (propertyName(a.document.lines[i].text) == "TRIGGER")
            return i;
    }
    return std::nullopt;
}

// What names an alarm across writes of its file: its UID (iOS's X-WR-ALARMUID beside it),
// else all its lines.
std::vector<std::string> alarmIdentity(const Analysis& a, std::size_t alarm)
{
    std::vector<std::string> lines = ownTexts(a, alarm);
    for (const std::string& line : lines) {
        const std::string name = propertyName(line);
        if (name == "UID" || name == "X-WR-ALARMUID")
            return { name, std::string(propertyValue(line)) };
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Whether two triggers ring alike: at the same moment, or (relative ones) written alike.
bool sameTrigger(const Analysis& a, const Place& place, std::size_t alarm, const Analysis& other,
    const Place& otherPlace, std::size_t otherAlarm)
{
    const auto one = fixedTrigger(a.structure.nodes[alarm].component, calendarOf(a, place));
    const auto two
        = fixedTrigger(other.structure.nodes[otherAlarm].component, calendarOf(other, otherPlace));
    if (one && two)
        return one->moment == two->moment;
    const auto lineOne = triggerLine(a, alarm);
    const auto lineTwo = triggerLine(other, otherAlarm);
    return !one && !two && lineOne && lineTwo
        && a.document.lines[*lineOne].text == other.document.lines[*lineTwo].text;
}

// The alarms the completion moved with the occurrence ring again where they rang before it,
// each as it stands now: one changed elsewhere since (rung at another time, or gone) stays as
// that device left it, and alarms added elsewhere stay. Answers the task's alarms afterwards,
// as the reader takes them.
std::vector<Alarm> alarmsBack(const Analysis& a, const Place& place, const Analysis& b,
    const Place& was, const Analysis& w, const Place& wrote, Edits& edits)
{
    const std::vector<std::size_t> before = alarmNodes(b, was);
    const std::vector<std::size_t> written = alarmNodes(w, wrote);
    const std::vector<std::size_t> standing = alarmNodes(a, place);
    std::map<std::size_t, std::size_t> back; // an alarm now → the one it was before
    // A completion writes each alarm in its place, its trigger alone changed.
    if (before.size() == written.size()) {
        for (std::size_t k = 0; k < written.size(); ++k) {
            const auto line = triggerLine(w, written[k]);
            const auto lineBefore = triggerLine(b, before[k]);
            if (!line || !lineBefore
                || w.document.lines[*line].text == b.document.lines[*lineBefore].text)
                continue;
            const std::vector<std::string> identity = alarmIdentity(w, written[k]);
            for (std::size_t alarm : standing) {
                if (back.count(alarm) || alarmIdentity(a, alarm) != identity)
                    continue;
                if (sameTrigger(a, place, alarm, w, wrote, written[k])) {
                    back.emplace(alarm, before[k]);
                    edits.replaced[*triggerLine(a, alarm)] = b.document.lines[*lineBefore].text;
                }
                break;
            }
        }
    }
    std::vector<Alarm> alarms;
    for (std::size_t alarm : standing) {
        const auto found = back.find(alarm);
        const auto trigger = found == back.end()
            ? fixedTrigger(a.structure.nodes[alarm].component, calendarOf(a, place))
            : fixedTrigger(b.structure.nodes[found->second].component, calendarOf(a, place));
        if (trigger && trigger->moment)
            alarms.push_back(Alarm::withAbsoluteDate(*trigger->moment));
    }
    return alarms;
}

// A zone the lines put back name, defined in the file before and not now: its definition
// comes back with them.
void defineZones(const Analysis& a, const Place& place, const Analysis& b,
    const std::vector<std::string>& zones, Edits& edits)
{
    if (place.calendar == none)
        return;
    const auto definitions = [](const Analysis& in, std::size_t calendar) {
        std::map<std::string, std::size_t> found;
        for (std::size_t child : in.structure.nodes[calendar].children) {
            if (kindOf(in.structure, child) != ICAL_VTIMEZONE_COMPONENT)
                continue;
            for (const std::string& line : ownTexts(in, child)) {
                if (propertyName(line) == "TZID")
                    found.emplace(std::string(propertyValue(line)), child);
            }
        }
        return found;
    };
    const auto now = definitions(a, place.calendar);
    std::map<std::string, std::size_t> then;
    for (std::size_t root : b.structure.roots) {
        if (kindOf(b.structure, root) == ICAL_VCALENDAR_COMPONENT)
            then.merge(definitions(b, root));
    }
    std::set<std::string> added;
    for (const std::string& zone : zones) {
        const auto definition = then.find(zone);
        if (now.count(zone) || definition == then.end() || !added.insert(zone).second)
            continue;
        std::vector<std::string> lines;
        for (std::size_t i = b.structure.nodes[definition->second].begin;
             i <= b.structure.nodes[definition->second].end; ++i)
            lines.push_back(b.document.lines[i].text);
        std::size_t at = a.structure.nodes[place.calendar].end;
        for (std::size_t child : a.structure.nodes[place.calendar].children)
            at = std::min(at, a.structure.nodes[child].begin);
        edits.insert(at, lines);
    }
}

} // namespace

} // namespace tidemark::ics::detail

namespace tidemark::ics {

using namespace detail;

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
    std::string_view after, const std::string& uid, bool matchFirstWithoutUid, Date now)
{
    const Analysis a = analyse(current, true);
    const Analysis b = analyse(before, true);
    const Analysis w = analyse(after, true);
    const Place* place = findTask(a, uid, matchFirstWithoutUid);
    const Place* was = findTask(b, uid, matchFirstWithoutUid);
    const Place* wrote = findTask(w, uid, matchFirstWithoutUid);
    if (!place || !was || !wrote)
        return std::nullopt;
    const Todo& standing = a.file.todos[*place->todo];
    const Todo& then = b.file.todos[*was->todo];
    const Todo& written = w.file.todos[*wrote->todo];
    if (seriesMovedOn(standingOf(standing), standingOf(written)))
        throw movedOnSince(uid, "stands elsewhere now");

    Edits edits;
    std::string result;
    std::vector<Alarm> alarms;
    if (current == after) {
        // Nothing changed it since: the text it had, as a new revision.
        FieldLines fields;
        addStampLines(ownTexts(a, place->node), !then.uid.empty(), stampOnly(uid, now), fields);
        editProperties(b, was->node, ownLines(b.structure, was->node), fields, edits);
        result = applied(b.document, edits);
        alarms = then.alarms;
    } else {
        FieldLines fields;
        addStampLines(ownTexts(a, place->node), !standing.uid.empty(), stampOnly(uid, now), fields);
        const std::vector<std::string> zones
            = completionFieldsBack(a, *place, b, *was, w, *wrote, fields);
        editProperties(a, place->node, ownLines(a.structure, place->node), fields, edits);
        alarms = alarmsBack(a, *place, b, *was, w, *wrote, edits);
        defineZones(a, *place, b, zones, edits);
        result = applied(a.document, edits);
    }

    // The task at the occurrence it stood at, every other one as it is.
    const File back = parse(result);
    bool sound = back.readable && back.todos.size() == a.file.todos.size();
    for (std::size_t k = 0; sound && k < back.todos.size(); ++k) {
        const Todo& t = back.todos[k];
        if (k != *place->todo) {
            sound = t == a.file.todos[k];
            continue;
        }
        sound = t.uid == standing.uid && t.title == standing.title && t.start == then.start
            && t.due == then.due && t.rule == then.rule && t.completed == then.completed
            && t.cancelled == then.cancelled && t.alarms == alarms;
    }
    if (!sound)
        throw WriteError("the task \"" + validUtf8(uid)
            + "\" would not read back as it stood before its occurrence was completed; it was "
              "left as it is");
    return result;
}

bool holdsSameTask(std::string_view one, std::string_view other, const std::string& uid)
{
    if (one == other)
        return true;
    const auto lines = [&uid](std::string_view text) -> std::optional<std::vector<std::string>> {
        const Analysis a = analyse(text, false);
        const Place* place = findTask(a, uid, false);
        if (!place)
            return std::nullopt;
        std::vector<std::string> all;
        const Structure& s = a.structure;
        for (std::size_t i = s.nodes[place->node].begin; i <= s.nodes[place->node].end; ++i)
            all.push_back(a.document.lines[i].text);
        std::sort(all.begin(), all.end());
        return all;
    };
    const auto first = lines(one);
    return first && first == lines(other);
}

} // namespace tidemark::ics

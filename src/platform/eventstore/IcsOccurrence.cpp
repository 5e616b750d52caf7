// A series' road, from the reading of a repeating task to the completion of its occurrences
// one by one and the undoing of one: whether the task repeats and whether this store can go
// on with it (else why it is kept), the changed occurrence it is shown at, the series gone on
// to its next occurrence beside a file of the occurrence done, and the series put back as it
// stood. How the next occurrence is found is IcsSeries.cpp's.

#include "platform/eventstore/IcsTodoPrivate.hpp"

#include "platform/eventstore/ComponentsDate.hpp"
#include "platform/eventstore/IcsSeries.hpp"
#include "platform/foundation/UserDefaults.hpp"

#include <algorithm>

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

} // namespace tidemark::ics

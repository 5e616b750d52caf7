#pragma once

#include "platform/eventstore/Reminder.hpp"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The task files' reader and writer. Each of their jobs has a file of its own, named in
// IcsTodoPrivate.hpp.

namespace tidemark::ics {

// The fields of one VTODO as this store reads them.
struct Todo {
    std::string uid; // empty when the VTODO has none
    std::optional<std::string> title;
    std::optional<DateComponents> start;
    std::optional<DateComponents> due;
    bool completed = false;
    bool cancelled = false;
    std::optional<Date> completionDate;
    // The first CREATED and the first DTSTAMP: when the task was made, and when its file was
    // last written (as a rule, the writer renews DTSTAMP at every write). None for one that
    // does not read as a moment.
    std::optional<Date> created;
    std::optional<Date> stamp;
    std::vector<Alarm> alarms; // the absolute ones
    TaskRepetition repetition = TaskRepetition::none;
    std::optional<std::string> rule; // the value of its RRULE, as written

    bool operator==(const Todo&) const = default;
};

// What one `.ics` file holds. `readable` is false when nothing could be read; `problems`
// says what was wrong (one line each), also for a file that was read in part; `notes` what
// the reading did that reads the file as it is meant and is worth knowing (a time zone read
// through the file's own definition).
//
// The components are those libical's parser makes of the file, line by line; the
// writer below works on the same components, so that a task read can be written. Text
// (titles, UIDs) is made valid UTF-8 (U+FFFD for each bad sequence); a date that a `Date`
// cannot hold (before 1678 or after 2261) reads as none, with a problem line; a COMPLETED
// property with such a date still marks the task completed. libical is loaded at the first
// file that needs it (IcalFunctions.hpp); where it cannot be, such a file is not readable
// and its problem says why, and a write or removal throws WriteError, writing nothing.
struct File {
    bool readable = false;
    std::vector<Todo> todos;
    std::vector<std::string> problems;
    std::vector<std::string> notes;
    bool holdsOtherComponents = false; // VEVENT, VJOURNAL …

    bool operator==(const File&) const = default;
};

// A file in the common shape is read without libical (IcsQuickRead.hpp), as it would read.
File parse(std::string_view bytes);

// The fields to write into a VTODO; a field left out is not touched.
struct TodoChanges {
    std::string uid;
    std::optional<std::optional<std::string>> title;
    std::optional<std::optional<DateComponents>> start;
    std::optional<std::optional<DateComponents>> due;
    // completed flag and completion date together
    std::optional<std::pair<bool, std::optional<Date>>> completion;
    std::optional<std::string> timeZone; // for components without a zone of their own
    // The value of the task's one RRULE (a task with none or several is refused).
    std::optional<std::string> rule;
    Date now;
};

// A change that cannot be written without harming the file: the result would not read
// back as the same tasks with the new values. Nothing was written.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // Refused because the iCalendar module this program writes with cannot be loaded: a fault
    // of the installation, not of the file.
    static WriteError moduleMissing(const std::string& reason)
    {
        WriteError error(reason);
        error.m_moduleMissing = true;
        return error;
    }
    bool isModuleMissing() const { return m_moduleMissing; }
    // Refused because the task repeats in a way this program leaves as it is: single
    // occurrences changed elsewhere, or a rule or dates it cannot follow; or because another
    // device moved the series on, completed or ended it, or changed what this program wrote of
    // it, since (`movedOn`).
    enum class Series { none, ruleKept, changedElsewhere, movedOn };
    static WriteError seriesKept(const std::string& reason, Series why)
    {
        WriteError error(reason);
        error.m_series = why;
        return error;
    }
    Series series() const { return m_series; }

private:
    bool m_moduleMissing = false;
    Series m_series = Series::none;
};

// The text of `original` (empty: a new file) with the task whose UID is `changes.uid` (or,
// when `matchFirstWithoutUid`, the first task without a UID) changed as `changes` says.
// Lines that do not change keep their bytes and their place; a changed property is
// replaced where it stands, and only properties the task did not have are added, after
// its other properties. When the title or the due date changes, the alarm this program
// wrote at the due date (exactly its ACTION, DESCRIPTION and TRIGGER lines for the task as it
// stood) becomes the one at the new due date and title (none without a due date); a task of a
// file this program made (its PRODID) without any alarm gets one, a series none that would
// ring at one occurrence alone. A task another program wrote keeps exactly the alarms it has.
// Every other alarm is the person's and stays whole, its properties and their parameters; one
// at a fixed time (TRIGGER;VALUE=DATE-TIME, in UTC, in a zone it names or floating) moves by as
// much as the due date, its wall time written in its own zone, so that its lead stays. A
// repeating task is never completed here (see `completeOccurrence`). DTSTAMP and
// LAST-MODIFIED become now, SEQUENCE grows by one when present. None when `original` holds no such
// task; throws WriteError when the result would not read back with the task changed and every other
// task as it was.
std::optional<std::string> write(
    std::string_view original, const TodoChanges& changes, bool matchFirstWithoutUid = false);

// The text of `original` without the task of that UID and the changed occurrences that
// share its UID; an empty string when nothing but the calendar's own lines and time zones
// would remain. None when there is no such task; throws WriteError when the rest would
// not read back as the other tasks as they were.
std::optional<std::string> remove(
    std::string_view original, const std::string& uid, bool matchFirstWithoutUid = false);

// What completing a repeating task's occurrence writes: the file's new text, with the task
// gone on to its next occurrence not yet past at the completion (its UID and rule kept,
// COUNT lowered by the occurrences left behind), open and afresh (no progress, STATUS
// NEEDS-ACTION where it had one), its alarms whole, those at a fixed time moved with the
// occurrence, and a new file's text holding the occurrence done as a completed task of its
// own: the task's properties with the UID `doneUid`, without its rule, exclusions and
// alarms. When no occurrence follows, the task itself is completed and there is no new file.
struct OccurrenceDone {
    std::string series;
    std::optional<std::string> done;
};

// The occurrence due now of the task whose UID is `uid` completed at `completion`, as
// above. None when `original` holds no such task; throws WriteError (its `series()` saying
// why) for a task this cannot go on with soundly, and as `write` for a result that would
// not read back as it should.
std::optional<OccurrenceDone> completeOccurrence(std::string_view original, const std::string& uid,
    bool matchFirstWithoutUid, Date completion, const std::string& doneUid, Date now);

// The series of that UID in `current` put back as it stood in `before`, the file's text
// before one of its occurrences was completed here, which wrote `after`. Where nothing changed
// the file since (`current` is `after`), the text is `before`'s; else what the completion
// changed goes back as `before` wrote it (the start, due date, rule, status, progress and
// completion lines, the triggers of the alarms it moved, a time zone those lines name) and
// every other line of `current` stays: properties, alarms and components changed or added
// elsewhere since, and an alarm the completion moved that was moved or removed elsewhere since.
// Either way a new revision: DTSTAMP and LAST-MODIFIED now, SEQUENCE one above `current`'s.
// None when a text lacks the task. Throws WriteError with `Series::movedOn`, writing nothing,
// where another device has moved the series on, completed or ended it (`seriesMovedOn`) or
// changed one of the lines the completion wrote since; and as `write` for a result that would
// not read back with the dates, rule and completion of `before`.
std::optional<std::string> restoreSeries(std::string_view current, std::string_view before,
    std::string_view after, const std::string& uid, bool matchFirstWithoutUid, Date now);

// Whether two texts hold the task of that UID alike: the same lines, its alarms' too, in any
// order (a CalDAV server may write a task's properties in an order of its own). False where
// either lacks it.
bool holdsSameTask(std::string_view one, std::string_view other, const std::string& uid);

// One text read once for several edits: each `write` and `remove` gives what the functions
// above give for the same text, without reading it again (what the fuzz targets and a
// caller making several edits of one file need). `file` is the text as libical's parser
// reads it (`parseInFull`), which `parse` agrees with.
class Editor {
public:
    explicit Editor(std::string_view original);
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    const File& file() const;
    std::optional<std::string> write(
        const TodoChanges& changes, bool matchFirstWithoutUid = false) const;
    std::optional<std::string> remove(
        const std::string& uid, bool matchFirstWithoutUid = false) const;

private:
    struct Text;
    std::unique_ptr<Text> m_text;
};

} // namespace tidemark::ics

#pragma once

#include "platform/eventstore/EventStoreTypes.hpp"
#include "platform/eventstore/Reminder.hpp"
#include "platform/reactive/Publisher.hpp"
#include "platform/reactive/Timer.hpp"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTimer;

namespace tidemark {

class DirectoryWatcher;

// Which reminders a fetch returns. Made by the store's `predicateFor…` operations.
struct ReminderPredicate {
    bool incompleteOnly = false;
    std::optional<Date> dueStart; // with either bound, only reminders due within them
    std::optional<Date> dueEnd;
    std::optional<std::vector<std::string>> calendarIdentifiers; // none: every list
};

// Asks the user whether this program may use the calendar task lists and calls `answer`
// once with the reply. Called on the main queue.
using EventStoreAccessPrompt
    = std::function<void(EntityType type, std::function<void(bool granted)> answer)>;

struct EventStoreOptions {
    QString rootPath; // empty: $TIDEMARK_CALENDARS_DIR, else $XDG_DATA_HOME/calendars
    QString stateDirectory; // where the user's access answer is kept; empty: not kept
    EventStoreAccessPrompt accessPrompt;
    int coalesceMilliseconds = 150;
    // Where the wait that gathers a burst of changes into one signal comes from; none: a
    // timer of the store's own thread. Tests pass a manual source to say when it ends.
    rx::TimerSource* coalesceTimers = nullptr;
};

// The user's calendar task lists, kept as a vdir tree: a folder directly under the root that
// holds lists is a source (an account, as vdirsyncer keeps a CalDAV account's lists), each
// folder below a source that holds `.ics` files or a `displayname` file is a list, and each
// `.ics` file of a list holds one task (a VTODO). A folder directly under the root that holds
// `.ics` files itself, or has a `displayname` and holds no list, is a list too (todoman keeps
// its own lists so, `path = "~/.local/share/calendars/*"`): those lists form the source ".",
// named after the root. A list's identifier is its path under the root, "<account>/<list>"
// or "<list>", so that it stays the same from one start to the next.
//
// Safe to use from any thread: every operation takes the store's lock. The `changed`
// signal and the `changes()` publisher deliver on the thread that made the store (the
// main thread), a short while after the tree changed on disk, by this store or another
// program; a burst of changes gives one signal.
//
// Files are the user's: a write changes only the lines of the properties it changes and
// keeps the file's mode and owner; a new task file takes the mode of the list's other
// task files (0600 in a list without any, so that tasks stay private unless the list says
// otherwise). A write that would not read back as written is refused (`notWritable`).
// Only regular files are read, task files up to 1 MiB; larger ones are skipped with a log
// line and never rewritten. Names and texts that are not UTF-8 read as valid UTF-8 (U+FFFD
// for bad bytes); their files and folders keep their bytes on disk.
class EventStore final : public QObject {
    Q_OBJECT
public:
    using AccessPrompt = EventStoreAccessPrompt;
    using AccessCompletion
        = std::function<void(bool granted, std::optional<EventStoreError> error)>;
    using Options = EventStoreOptions;

    explicit EventStore(Options options = {}, QObject* parent = nullptr);
    ~EventStore() override;

    static QString defaultRootPath();
    QString rootPath() const;

    // Sources and lists. Without full access they are empty.
    std::vector<Source> sources() const;
    std::vector<EventCalendar> calendars(EntityType type) const;
    std::vector<EventCalendar> calendars(const Source& source, EntityType type) const;
    std::optional<EventCalendar> calendarWithIdentifier(const std::string& identifier) const;
    // The first list in identifier order; none when there is no list.
    std::optional<EventCalendar> defaultCalendarForNewReminders() const;

    // Reading reminders. A file that cannot be read is skipped with a log line.
    ReminderPredicate predicateForReminders(
        std::optional<std::vector<EventCalendar>> calendars) const;
    ReminderPredicate predicateForIncompleteReminders(std::optional<Date> dueStart,
        std::optional<Date> dueEnd, std::optional<std::vector<EventCalendar>> calendars) const;
    std::vector<Reminder> fetchReminders(const ReminderPredicate& predicate) const;
    // The same on the background queue; `completion` runs there. The result is none
    // without full access.
    void fetchReminders(const ReminderPredicate& predicate,
        std::function<void(std::optional<std::vector<Reminder>>)> completion) const;
    std::optional<Reminder> calendarItemWithIdentifier(const std::string& identifier) const;

    // Writing. With `commit` false a change is staged until `commit()`, which writes every
    // staged change (each file atomically: temporary file, fsync, rename) or, when one of
    // them cannot be prepared, none. A reminder without a list keeps its list, or a new one
    // goes to the default list; `reminder` then names that list.
    void saveReminder(Reminder& reminder, bool commit);
    void removeReminder(const Reminder& reminder, bool commit);
    // Completes the occurrence a repeating reminder (TaskRepetition::series) stands at, at
    // `completionDate`: the task goes on to its first later occurrence not yet past then,
    // with its UID and rule (COUNT lowered by the occurrences left behind), and the
    // occurrence done is written as a completed task of its own beside it, whose identifier
    // is returned. When no occurrence follows, the task itself is completed and nothing else
    // is written. A series the store leaves as it is fails the commit with
    // `seriesRuleKept` or `seriesChangedElsewhere`.
    // The reminder must stand at the occurrence it was read at: a series that has gone on
    // elsewhere meanwhile (`seriesMovedOn`, SeriesStanding.hpp) fails the commit with
    // `seriesMovedOn`, so that no later occurrence is completed in its place.
    std::string completeOccurrence(const Reminder& reminder, Date completionDate, bool commit);
    // Takes back the completion whose occurrence done is `doneIdentifier`, as a change of the
    // file as it stands now (`ics::restoreSeries`): the series file becomes the text it had
    // before, while nothing changed it since, else what the completion changed is put back
    // onto it and what changed elsewhere stays; either way as a new revision. The occurrence
    // done goes too, where it is as the completion wrote it (changed elsewhere, it stays).
    // `reminder` is the series as read after the completion, with the dates and rule it stood
    // at before: where the completion's texts are not kept here (an undo from long ago), those
    // are written as `saveReminder` writes them. A series gone fails the commit with
    // `changedElsewhere`; one moved on, completed or ended elsewhere since it was read, or whose
    // lines the completion wrote were changed elsewhere since, with `seriesMovedOn`.
    void restoreOccurrence(
        const Reminder& reminder, const std::string& doneIdentifier, bool commit);
    // A new list (no identifier) gets one here: "<source>/<new folder>", or "<new folder>"
    // in the source ".". The source "." takes new lists also before it holds any, and the
    // place's folder is made with the first of them when it does not exist yet.
    void saveCalendar(EventCalendar& calendar, bool commit);
    // The same for a new list whose folder is named `folderName` (a name of one folder, not
    // hidden), or where something of that name is there already, the first free of
    // "<folderName>-2", "<folderName>-3", …; so a list the program makes for itself has a
    // name a person can read and type, the same on every machine.
    void saveCalendar(EventCalendar& calendar, const std::string& folderName, bool commit);
    void removeCalendar(const EventCalendar& calendar, bool commit);
    void commit();
    // Drops the staged changes.
    void reset();

    // Access: asked once, then the answer is kept.
    AuthorizationStatus authorizationStatus(EntityType type) const;
    void requestFullAccessToReminders(AccessCompletion completion);
    void requestAccessToEntityType(EntityType type, AccessCompletion completion);
    // Forgets a kept refusal, here and on disk, when the user asks to be asked again: the
    // next request puts the question once more. A grant, and a question open now, stay.
    void forgetRefusal(EntityType type);

    // The change signal as a publisher (values on the main thread). The tree is watched from
    // the first time either is asked for: most runs use no task list, and a watch costs the
    // end of the program the kernel's grace period for it.
    rx::Publisher<rx::Unit> changes() const;

Q_SIGNALS:
    void changed();

private:
    struct Private;
    void connectNotify(const QMetaMethod& signal) override;
    void scheduleChange();
    // Begins watching the tree, on the store's thread, unless it does already.
    void watchFromNowOn() const;
    Q_INVOKABLE void beginWatching();
    void refreshWatches();
    void deliverChange();
    // After this store's own commit: on the next turn of the main loop, new folders are
    // watched and the change is announced (afterCommit). Callable from any thread.
    void watchAfterCommit();
    Q_INVOKABLE void afterCommit();

    std::shared_ptr<Private> d;
    DirectoryWatcher* m_watcher;
    QTimer* m_coalesce;
    rx::Cancellable m_coalesceTimer; // with `coalesceTimers`: the wait under way, if any
    bool m_changePending = false;
    bool m_watching = false; // on the store's thread only
};

} // namespace tidemark

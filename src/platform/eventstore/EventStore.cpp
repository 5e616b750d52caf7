/*
 * Reads and writes task lists kept as folders under one root path. All shared state lives in the
 * Private object d, and every public method holds d->mutex while it works. Reads return nothing
 * when d->canRead() fails. Writes append an operation to d->staged and, when commit is true, write
 * it at once through commitStaged and then call watchAfterCommit. The directory watcher's signal
 * calls refreshWatches and scheduleChange. The single-shot m_coalesce timer calls deliverChange
 * when it fires.
 */
#include "platform/eventstore/EventStorePrivate.hpp"

#include "platform/eventstore/DirectoryWatcher.hpp"
#include "platform/foundation/XdgPlaces.hpp"
#include "platform/logging/LogCategories.hpp"
#include "platform/reactive/Executor.hpp"

#include <QDir>
#include <QTimer>
#include <QUuid>

namespace fs = std::filesystem;

namespace tidemark {

using namespace eventstore;

namespace {

// This is joined to the options' state directory; without a state directory the access file is
// never set or loaded.
const char* const accessFileName = "eventstore-access";

} // namespace

const Logger& eventstore::logger()
{
    // A function-local static is made once, on the first call; the language makes that first
    // initialisation thread-safe.
    static const Logger logger = appLogger(logcategory::eventStore);
    return logger;
}

EventStore::EventStore(Options options, QObject* parent)
    : QObject(parent)
    , d(std::make_shared<Private>())
    , m_watcher(new DirectoryWatcher(this))
    , m_coalesce(new QTimer(this))
{
    d->options = std::move(options);
    // An empty rootPath falls back to the default. The root is made absolute and cleaned, so "."
    // and ".." segments and doubled separators do not reach d->root.
    const QString root = d->options.rootPath.isEmpty() ? defaultRootPath() : d->options.rootPath;
    d->root = fs::path(QDir::cleanPath(QDir(root).absolutePath()).toStdString());
    if (!d->options.stateDirectory.isEmpty()) {
        d->access->file
            = QDir(d->options.stateDirectory).filePath(QString::fromLatin1(accessFileName));
        d->access->load();
    }
    // Single shot: each start yields one timeout, and that timeout calls deliverChange.
    m_coalesce->setSingleShot(true);
    m_coalesce->setInterval(d->options.coalesceMilliseconds);
    connect(m_coalesce, &QTimer::timeout, this, &EventStore::deliverChange);
    // The changed path is not used: every change signal runs refreshWatches before scheduleChange.
    connect(m_watcher, &DirectoryWatcher::directoryChanged, this, [this] {
        refreshWatches();
        scheduleChange();
    });
}

EventStore::~EventStore() = default;

QString EventStore::defaultRootPath()
{
    // The environment variable wins over the XDG data home's "calendars" folder.
    const QString named = qEnvironmentVariable("TIDEMARK_CALENDARS_DIR");
    if (!named.isEmpty())
        return named;
    return QString::fromStdString((XdgPlaces().dataHome() / "calendars").string());
}

QString EventStore::rootPath() const
{
    return QString::fromStdString(d->root.string());
}

std::vector<Source> EventStore::sources() const
{
    std::lock_guard lock(d->mutex);
    // Unreadable and empty look the same to callers: both give an empty list.
    if (!d->canRead())
        return {};
    return d->scanSources();
}

std::vector<EventCalendar> EventStore::calendars(EntityType type) const
{
    std::lock_guard lock(d->mutex);
    // Only reminder lists are kept, so any other entity type gives nothing.
    if (type != EntityType::reminder || !d->canRead())
        return {};
    return d->scanAllLists();
}

std::vector<EventCalendar> EventStore::calendars(const Source& source, EntityType type) const
{
    std::lock_guard lock(d->mutex);
    const bool isPlace = source.sourceIdentifier == Private::rootSourceIdentifier;
    // A source gives nothing when it is hidden (the root source excepted), when its identifier is
    // empty, or when its identifier contains '/'.
    if (type != EntityType::reminder || !d->canRead()
        || (!isPlace && isHidden(source.sourceIdentifier))
        || source.sourceIdentifier.find('/') != std::string::npos
        || source.sourceIdentifier.empty())
        return {};
    // Lists are scanned for the matching source from a fresh scan, not from the caller's Source.
    for (const Source& known : d->scanSources()) {
        if (known.sourceIdentifier == source.sourceIdentifier)
            return d->scanLists(known);
    }
    return {};
}

std::optional<EventCalendar> EventStore::calendarWithIdentifier(const std::string& identifier) const
{
    std::lock_guard lock(d->mutex);
    if (!d->canRead())
        return std::nullopt;
    return d->listWithIdentifier(identifier);
}

std::optional<EventCalendar> EventStore::defaultCalendarForNewReminders() const
{
    std::lock_guard lock(d->mutex);
    if (!d->canRead())
        return std::nullopt;
    // The first list the scan yields is the default, so the default follows the scan's order.
    auto lists = d->scanAllLists();
    if (lists.empty())
        return std::nullopt;
    return lists.front();
}

ReminderPredicate EventStore::predicateForReminders(
    std::optional<std::vector<EventCalendar>> calendars) const
{
    ReminderPredicate predicate;
    // Passing nullopt leaves calendarIdentifiers unset. An empty vector instead sets it to an
    // empty list.
    if (calendars) {
        predicate.calendarIdentifiers.emplace();
        for (const EventCalendar& c : *calendars)
            predicate.calendarIdentifiers->push_back(c.calendarIdentifier);
    }
    return predicate;
}

ReminderPredicate EventStore::predicateForIncompleteReminders(std::optional<Date> dueStart,
    std::optional<Date> dueEnd, std::optional<std::vector<EventCalendar>> calendars) const
{
    ReminderPredicate predicate = predicateForReminders(std::move(calendars));
    predicate.incompleteOnly = true;
    predicate.dueStart = dueStart;
    predicate.dueEnd = dueEnd;
    return predicate;
}

std::vector<Reminder> EventStore::fetchReminders(const ReminderPredicate& predicate) const
{
    std::lock_guard lock(d->mutex);
    if (!d->canRead())
        return {};
    return d->fetch(predicate);
}

void EventStore::fetchReminders(const ReminderPredicate& predicate,
    std::function<void(std::optional<std::vector<Reminder>>)> completion) const
{
    // The lambda holds its own shared_ptr to d, which keeps Private alive until the task has run.
    // The mutex is unlocked before completion, so the completion can call back into the store
    // without locking the same std::mutex twice.
    rx::backgroundQueue().post([d = d, predicate, completion = std::move(completion)] {
        std::unique_lock lock(d->mutex);
        if (!d->canRead()) {
            lock.unlock();
            completion(std::nullopt);
            return;
        }
        auto reminders = d->fetch(predicate);
        lock.unlock();
        completion(std::move(reminders));
    });
}

std::optional<Reminder> EventStore::calendarItemWithIdentifier(const std::string& identifier) const
{
    std::lock_guard lock(d->mutex);
    // An empty identifier gives none without any lookup.
    if (!d->canRead() || identifier.empty())
        return std::nullopt;
    return d->lookUp(identifier);
}

void EventStore::saveReminder(Reminder& reminder, bool commit)
{
    std::lock_guard lock(d->mutex);
    d->requireWrite();
    // For a list that is not known, a new reminder with no stored copy throws. A stored reminder
    // only logs and drops its list, so the next step puts it back in the list it already has.
    if (reminder.m_calendar && !d->calendarKnown(reminder.m_calendar->calendarIdentifier)) {
        if (reminder.isNew() && !d->lookUp(reminder.calendarItemIdentifier()))
            throw EventStoreError(EventStoreError::Code::calendarNotFound,
                "the list " + reminder.m_calendar->calendarIdentifier + " does not exist");
        eventstore::logger().error("the list " + reminder.m_calendar->calendarIdentifier
            + " does not exist; the reminder stays in its list");
        reminder.m_calendar.reset();
    }
    // With no list, a stored reminder keeps its stored list. Otherwise the first scanned list is
    // used, and with no lists at all the call throws.
    if (!reminder.m_calendar) {
        if (auto current = d->lookUp(reminder.calendarItemIdentifier())) {
            reminder.m_calendar = current->m_calendar;
        } else {
            auto lists = d->scanAllLists();
            if (lists.empty())
                throw EventStoreError(EventStoreError::Code::noCalendar,
                    "there is no task list to put the reminder in");
            reminder.m_calendar = lists.front();
        }
    }
    // The caller's reminder is left holding the list that was settled above.
    d->staged.push_back(
        Private::Staged { Private::Staged::Kind::saveReminder, reminder, std::nullopt });
    if (commit) {
        d->commitStaged();
        watchAfterCommit();
    }
}

void EventStore::removeReminder(const Reminder& reminder, bool commit)
{
    std::lock_guard lock(d->mutex);
    d->requireWrite();
    d->staged.push_back(
        Private::Staged { Private::Staged::Kind::removeReminder, reminder, std::nullopt });
    if (commit) {
        d->commitStaged();
        watchAfterCommit();
    }
}

std::string EventStore::completeOccurrence(
    const Reminder& reminder, Date completionDate, bool commit)
{
    std::lock_guard lock(d->mutex);
    d->requireWrite();
    // A new reminder's identifier is staged with the occurrence and returned; restoreOccurrence
    // takes that same identifier back.
    std::string done = Reminder::create().calendarItemIdentifier();
    d->staged.push_back(Private::Staged { Private::Staged::Kind::completeOccurrence, reminder,
        std::nullopt, Private::Staged::Occurrence { completionDate, done } });
    if (commit) {
        d->commitStaged();
        watchAfterCommit();
    }
    return done;
}

void EventStore::restoreOccurrence(
    const Reminder& reminder, const std::string& doneIdentifier, bool commit)
{
    std::lock_guard lock(d->mutex);
    d->requireWrite();
    d->staged.push_back(Private::Staged { Private::Staged::Kind::restoreOccurrence, reminder,
        std::nullopt, Private::Staged::Occurrence { Date {}, doneIdentifier } });
    if (commit) {
        d->commitStaged();
        watchAfterCommit();
    }
}

void EventStore::saveCalendar(EventCalendar& calendar, bool commit)
{
    std::lock_guard lock(d->mutex);
    d->stageCalendarSave(calendar, std::nullopt);
    if (commit) {
        d->commitStaged();
        watchAfterCommit();
    }
}

void EventStore::saveCalendar(EventCalendar& calendar, const std::string& folderName, bool commit)
{
    std::lock_guard lock(d->mutex);
    d->stageCalendarSave(calendar, folderName);
    if (commit) {
        d->commitStaged();
        watchAfterCommit();
    }
}

void EventStore::Private::stageCalendarSave(
    EventCalendar& calendar, const std::optional<std::string>& folderName)
{
    // stageCalendarSave checks write access itself, so both saveCalendar overloads rely on it.
    requireWrite();
    if (calendar.allowedEntityType != EntityType::reminder)
        throw EventStoreError(
            EventStoreError::Code::invalidEntityType, "only task lists are kept here");
    // An empty identifier marks a new list. Its source must be the root source or one found by a
    // scan.
    if (calendar.calendarIdentifier.empty()) {
        std::optional<Source> source;
        if (calendar.source) {
            // The place takes lists of its own whether or not it holds any yet.
            if (calendar.source->sourceIdentifier == rootSourceIdentifier)
                source = rootSource();
            // Once the root source is chosen, the loop runs over an empty vector and skips the
            // scan.
            for (const Source& known : source ? std::vector<Source> {} : scanSources()) {
                if (known.sourceIdentifier == calendar.source->sourceIdentifier)
                    source = known;
            }
        }
        if (!source)
            throw EventStoreError(
                EventStoreError::Code::sourceNotFound, "the list names no existing source");
        calendar.source = source;
        // A new list of the place's own goes directly into it, one of an account into the
        // account's folder.
        const bool inPlace = source->sourceIdentifier == rootSourceIdentifier;
        // For example, source "acct" and folder "Work" give the identifier "acct/Work". A list in
        // the place itself gets just "Work".
        const std::string prefix = inPlace ? std::string() : source->sourceIdentifier + "/";
        std::string folder;
        if (folderName) {
            // The name must be a single, non-empty path segment that is not hidden. It is then
            // made free in the source's folder.
            if (folderName->empty() || folderName->find('/') != std::string::npos
                || isHidden(*folderName))
                throw EventStoreError(EventStoreError::Code::writeFailed,
                    "\"" + *folderName + "\" is not the name of one folder");
            folder = freeFolderName(
                inPlace ? root : pathOf(source->sourceIdentifier), prefix, *folderName);
        } else {
            // Without a name, the folder is an upper-case UUID without braces.
            folder = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
        }
        calendar.calendarIdentifier = prefix + folder;
    } else if (!calendarKnown(calendar.calendarIdentifier)) {
        // An existing identifier must name a known list; otherwise the save throws.
        throw EventStoreError(EventStoreError::Code::calendarNotFound,
            "the list " + calendar.calendarIdentifier + " does not exist");
    }
    staged.push_back(Staged { Staged::Kind::saveCalendar, std::nullopt, calendar });
}

std::string EventStore::Private::freeFolderName(
    const fs::path& dir, const std::string& prefix, const std::string& wanted) const
{
    // A folder, a file or a link of the name takes it, and so does a list staged under it.
    const auto taken = [&](const std::string& name) {
        std::error_code error;
        // symlink_status counts a dangling link as taken. A status error leaves the name looking
        // free.
        if (fs::exists(fs::symlink_status(dir / name, error)))
            return true;
        // Checking staged saves too means two new lists staged with one name before a commit get
        // different folders.
        for (const Staged& s : staged) {
            if (s.kind == Staged::Kind::saveCalendar
                && s.calendar->calendarIdentifier == prefix + name)
                return true;
        }
        return false;
    };
    // Names are tried as wanted, then wanted-2 up to wanted-1000. With "Work" and "Work-2" taken,
    // the result is "Work-3". Past 1000 the call throws.
    for (int n = 1; n <= 1000; ++n) {
        std::string name = n == 1 ? wanted : wanted + "-" + std::to_string(n);
        if (!taken(name))
            return name;
    }
    throw EventStoreError(EventStoreError::Code::writeFailed,
        "no free folder name for \"" + wanted + "\" in " + dir.string());
}

void EventStore::removeCalendar(const EventCalendar& calendar, bool commit)
{
    std::lock_guard lock(d->mutex);
    d->requireWrite();
    if (!d->listWithIdentifier(calendar.calendarIdentifier))
        throw EventStoreError(EventStoreError::Code::calendarNotFound,
            "the list " + calendar.calendarIdentifier + " does not exist");
    // Removing a list removes its folder: not one that holds an account's lists as well.
    for (const auto& folder : d->rootFolders()) {
        // A folder that is also a source holds an account's lists, so removing this list would
        // remove them too; it throws instead.
        if (folder.identifier == calendar.calendarIdentifier && folder.isSource)
            throw EventStoreError(EventStoreError::Code::writeFailed,
                "the list " + calendar.calendarIdentifier
                    + " holds other lists in its folder; it stays");
    }
    d->staged.push_back(
        Private::Staged { Private::Staged::Kind::removeCalendar, std::nullopt, calendar });
    if (commit) {
        d->commitStaged();
        watchAfterCommit();
    }
}

void EventStore::commit()
{
    std::lock_guard lock(d->mutex);
    d->requireWrite();
    // commitStaged runs even with nothing staged, but watchAfterCommit only runs when something
    // was staged.
    const bool any = !d->staged.empty();
    d->commitStaged();
    if (any)
        watchAfterCommit();
}

void EventStore::reset()
{
    std::lock_guard lock(d->mutex);
    // Only operations not yet committed are dropped; anything already written stays.
    d->staged.clear();
}

} // namespace tidemark

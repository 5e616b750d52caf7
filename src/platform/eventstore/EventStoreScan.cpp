/*
 * Reads the store's folder tree into sources, lists and reminders, keeping a cache of parsed files
 * so that only changed files are parsed again. The top folders are sorted into lists and accounts
 * (rootFolders), which give the sources (sourcesOf) and their lists (placeLists, scanLists,
 * scanAllLists). scanFiles then lists each list's task files, stamps or reads them
 * (readChangedFiles, on several threads for many files) and merges the results into the cache and
 * the identifier index (takeFound). fetch and lookUp build on these. Although the methods are
 * const, they change the mutable `folders`, `files`, `index`, `reported` and `sweptLists`, and
 * pathOf only finds a folder once subfolders has recorded it.
 */
#include "platform/eventstore/EventStorePrivate.hpp"

#include "platform/eventstore/ComponentsDate.hpp"
#include "platform/eventstore/ReminderRecord.hpp"

#include <algorithm>
#include <thread>

#include <sched.h>
#include <unordered_set>

namespace fs = std::filesystem;

namespace tidemark {

using namespace eventstore;

// The folder comes from `folders`, which subfolders fills. For an unknown "work/new" whose source
// "work" is known, the result is root / (work's folder on disk) / "new". Anything else is taken as
// a path below the root as it stands.
fs::path EventStore::Private::pathOf(const std::string& identifier) const
{
    if (auto known = folders.find(identifier); known != folders.end())
        return root / known->second;
    // A list only staged so far: its source is known, its own name is new.
    const auto slash = identifier.find('/');
    if (slash != std::string::npos) {
        if (auto source = folders.find(identifier.substr(0, slash)); source != folders.end())
            return root / source->second / identifier.substr(slash + 1);
    }
    return root / identifier;
}

// The key is the full path string, so the same file under two spellings counts as two paths. A
// problem that repeats is logged only the first time. A different problem overwrites the kept one
// and is logged.
void EventStore::Private::reportOnce(const fs::path& path, const std::string& problem) const
{
    const std::string key = path.string();
    if (problem.empty()) {
        reported.erase(key);
        return;
    }
    // try_emplace stores `problem` only for a path not yet kept; a kept entry is left for the
    // comparison below.
    auto [entry, fresh] = reported.try_emplace(key, problem);
    if (!fresh && entry->second == problem)
        return;
    entry->second = problem;
    eventstore::logger().error(relative(path) + ": " + problem);
}

// The problem string stays empty when the read succeeds, so a success clears any problem kept for
// this path, and a later failure is logged again.
std::optional<std::string> EventStore::Private::readNameFile(const fs::path& path) const
{
    std::string problem;
    auto text = readSmallFile(path, &problem);
    reportOnce(path, problem);
    if (!text)
        return std::nullopt;
    return validUtf8(*text);
}

// Because the error_code overload is used, a folder that cannot be opened yields no names rather
// than throwing. Both the sort and the duplicate check below use the raw names on disk.
std::vector<std::pair<std::string, std::string>> EventStore::Private::subfolders(
    const fs::path& dir, const std::string& prefix) const
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        std::string name = entry.path().filename().string();
        std::error_code typeError;
        // directory_entry::is_directory follows symbolic links, so a link to a folder counts. An
        // entry whose type cannot be read is left out.
        if (!isHidden(name) && entry.is_directory(typeError))
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    std::vector<std::pair<std::string, std::string>> result;
    std::set<std::string> taken;
    std::string parentFolder;
    // Children are recorded under the parent's folder on disk, or under the prefix itself when the
    // parent has not been recorded yet.
    if (!prefix.empty()) {
        const auto parent = folders.find(prefix);
        parentFolder = (parent != folders.end() ? parent->second : prefix) + "/";
    }
    for (std::string& name : names) {
        // A name that is not text reads with U+FFFD in place of its bad bytes; the folder
        // keeps its own name on disk.
        std::string identifier = (prefix.empty() ? "" : prefix + "/") + validUtf8(name);
        // Two disk names can become the same identifier once validUtf8 replaces their bad bytes.
        // The first in sort order wins, and each later one is logged once and skipped.
        if (!taken.insert(identifier).second) {
            reportOnce(dir / name,
                "its name reads as that of another folder (\"" + identifier + "\"); skipped");
            continue;
        }
        // Entries are only added or overwritten here, never erased, so a folder that disappears
        // keeps its mapping.
        folders[identifier] = parentFolder + name;
        result.emplace_back(std::move(identifier), std::move(name));
    }
    return result;
}

// Each top folder is classed as a list, an account or both, from one look at its files and one at
// its subfolders.
std::vector<EventStore::Private::RootFolder> EventStore::Private::rootFolders() const
{
    std::vector<RootFolder> result;
    for (auto& [identifier, name] : subfolders(root, std::string())) {
        const fs::path dir = root / name;
        std::error_code error;
        bool holdsTasks = false;
        // One visible `.ics` file is enough, so the loop stops at the first one.
        for (const auto& entry : fs::directory_iterator(dir, error)) {
            const std::string file = entry.path().filename().string();
            if (!isHidden(file) && endsWith(file, ".ics")) {
                holdsTasks = true;
                break;
            }
        }
        bool holdsLists = false;
        // This call also records the account's subfolders in `folders`, which is why pathOf then
        // finds its lists.
        for (const auto& [list, listName] : subfolders(dir, identifier)) {
            if (isList(dir / listName)) {
                holdsLists = true;
                break;
            }
        }
        // A folder of tasks is a list (todoman's own lists, or what vdirsyncer syncs into the
        // place itself); so is one that has its name and holds no lists, a list still empty.
        // A folder that holds lists is an account, also when it holds tasks of its own.
        const bool isList = holdsTasks || (!holdsLists && fs::exists(dir / "displayname", error));
        result.push_back(RootFolder { identifier, name, isList, holdsLists || !isList });
    }
    return result;
}

// The title is taken from the place's `displayname` file when it is non-empty, otherwise from the
// root folder's own name.
Source EventStore::Private::rootSource() const
{
    const auto title = readNameFile(root / "displayname");
    if (title && !title->empty())
        return Source { std::string(rootSourceIdentifier), *title };
    return Source { std::string(rootSourceIdentifier), validUtf8(root.filename().string()) };
}

// The place's own source comes first and only when at least one top folder is a list. Accounts
// follow in the name order that subfolders gave, and an account without a usable title is titled
// by its identifier.
std::vector<Source> EventStore::Private::sourcesOf(const std::vector<RootFolder>& folders) const
{
    std::vector<Source> result;
    if (std::any_of(folders.begin(), folders.end(), [](const RootFolder& f) { return f.isList; }))
        result.push_back(rootSource());
    for (const RootFolder& folder : folders) {
        if (!folder.isSource)
            continue;
        const auto title = readNameFile(root / folder.name / "displayname");
        result.push_back(
            Source { folder.identifier, title && !title->empty() ? *title : folder.identifier });
    }
    return result;
}

std::vector<Source> EventStore::Private::scanSources() const
{
    return sourcesOf(rootFolders());
}

// A folder counts as a list when it has a `displayname` file or at least one visible `.ics` file;
// its subfolders are not looked at.
bool EventStore::Private::isList(const fs::path& dir)
{
    std::error_code error;
    if (fs::exists(dir / "displayname", error))
        return true;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename().string();
        if (!isHidden(name) && endsWith(name, ".ics"))
            return true;
    }
    return false;
}

EventCalendar EventStore::Private::listAt(const fs::path& dir, std::string identifier,
    const std::string& name, const Source& source) const
{
    EventCalendar calendar = EventCalendar::forEntityType(EntityType::reminder);
    calendar.calendarIdentifier = std::move(identifier);
    const auto title = readNameFile(dir / "displayname");
    calendar.title = title && !title->empty() ? *title : validUtf8(name);
    const auto color = readNameFile(dir / "color");
    if (color && !color->empty())
        calendar.color = *color;
    calendar.source = source;
    return calendar;
}

std::vector<EventCalendar> EventStore::Private::placeLists(
    const std::vector<RootFolder>& folders, const Source& place) const
{
    std::vector<EventCalendar> result;
    for (const RootFolder& folder : folders) {
        if (folder.isList)
            result.push_back(listAt(root / folder.name, folder.identifier, folder.name, place));
    }
    return result;
}

// For the place's source the top folders are read again. For an account, its folder comes from
// pathOf and its children are recorded by subfolders before each is checked with isList.
std::vector<EventCalendar> EventStore::Private::scanLists(const Source& source) const
{
    if (source.sourceIdentifier == rootSourceIdentifier)
        return placeLists(rootFolders(), source);
    std::vector<EventCalendar> result;
    const fs::path sourceDir = pathOf(source.sourceIdentifier);
    for (auto& [identifier, name] : subfolders(sourceDir, source.sourceIdentifier)) {
        const fs::path dir = sourceDir / name;
        if (isList(dir))
            result.push_back(listAt(dir, std::move(identifier), name, source));
    }
    return result;
}

// The sort is needed because sources come in source order, which would otherwise put all of the
// place's lists first.
std::vector<EventCalendar> EventStore::Private::scanAllLists() const
{
    // The folders in the place are read once: the place's own lists come from them as well.
    const std::vector<RootFolder> folders = rootFolders();
    std::vector<EventCalendar> result;
    for (const Source& source : sourcesOf(folders)) {
        auto lists = source.sourceIdentifier == rootSourceIdentifier ? placeLists(folders, source)
                                                                     : scanLists(source);
        result.insert(result.end(), std::make_move_iterator(lists.begin()),
            std::make_move_iterator(lists.end()));
    }
    // In identifier order, the lists of the place itself among the accounts' lists.
    std::sort(result.begin(), result.end(), [](const EventCalendar& a, const EventCalendar& b) {
        return a.calendarIdentifier < b.calendarIdentifier;
    });
    return result;
}

// The shape is checked before any disk read. "home" means source "." and list "home", and
// "work/home" means source "work" and list "home". "a/b/c", an empty or hidden list name, "..", or
// a hidden account name give none. A valid identifier costs a fresh scan of the sources and of
// that source's lists.
std::optional<EventCalendar> EventStore::Private::listWithIdentifier(
    const std::string& identifier) const
{
    // "<list>" for a list directly in the place, "<account>/<list>" for one of an account.
    const auto slash = identifier.find('/');
    if (slash != std::string::npos && identifier.find('/', slash + 1) != std::string::npos)
        return std::nullopt;
    const std::string sourceName = slash == std::string::npos ? std::string(rootSourceIdentifier)
                                                              : identifier.substr(0, slash);
    const std::string listName
        = slash == std::string::npos ? identifier : identifier.substr(slash + 1);
    if (listName.empty() || isHidden(listName) || listName == ".."
        || (slash != std::string::npos && isHidden(sourceName)))
        return std::nullopt;
    for (const Source& source : scanSources()) {
        if (source.sourceIdentifier != sourceName)
            continue;
        for (EventCalendar& calendar : scanLists(source)) {
            if (calendar.calendarIdentifier == identifier)
                return std::move(calendar);
        }
    }
    return std::nullopt;
}

// Notes are logged as info and problems as errors, with "skipped" added when the file could not be
// parsed at all. A readable file without tasks is only info when it holds other components, and an
// error otherwise.
void EventStore::Private::logProblems(const std::string& path, const ics::File& content) const
{
    const bool holdsNoTask = content.readable && content.todos.empty();
    if (content.problems.empty() && content.notes.empty() && !holdsNoTask)
        return;
    const std::string name = relative(path);
    for (const std::string& note : content.notes)
        eventstore::logger().info(name + ": " + note);
    for (const std::string& problem : content.problems) {
        if (content.readable)
            eventstore::logger().error(name + ": " + problem);
        else
            eventstore::logger().error(name + ": skipped, " + problem);
    }
    if (holdsNoTask) {
        if (content.holdsOtherComponents)
            eventstore::logger().info(name + ": holds no task (an event?); skipped");
        else
            eventstore::logger().error(name + ": holds no task; skipped");
    }
}

// `folders` keeps each OpenFolder alive while the pending files point at them. The names are
// copied into `fileNames` because `pending` dies on return and each Found points into that vector.
// The caller must therefore keep `fileNames` alive, and the cache entries unreplaced, for as long
// as it uses the result.
std::vector<EventStore::Private::Found> EventStore::Private::scanFiles(
    const std::vector<EventCalendar>& lists, std::vector<std::string>& fileNames) const
{
    std::vector<OpenFolder> folders;
    std::vector<PendingFile> pending = listTaskFiles(lists, folders);
    readChangedFiles(pending);
    fileNames.clear();
    fileNames.reserve(pending.size());
    for (PendingFile& p : pending)
        fileNames.push_back(p.fileName);
    return takeFound(lists, pending, fileNames);
}

// This program's temporary files that a killed write left behind go when a list is first
// read; one younger than a minute may belong to a write going on now.
void EventStore::Private::sweepTemporaries(const EventCalendar& list, const fs::path& dir,
    const std::vector<OpenFolder::Entry>& entries) const
{
    // Each list is swept at most once in the store's life, keyed by its identifier.
    if (!sweptLists.insert(list.calendarIdentifier).second)
        return;
    std::vector<std::string> names;
    for (const OpenFolder::Entry& entry : entries) {
        if (isOwnTemporary(entry.name))
            names.push_back(entry.name);
    }
    if (names.empty())
        return;
    // Only temporaries last changed more than a minute ago are removed.
    const auto olderThan = std::chrono::system_clock::now() - std::chrono::minutes(1);
    for (const std::string& name : removeStaleTemporaries(dir, olderThan, names))
        eventstore::logger().info(relative(dir / name) + ": removed, left by an interrupted write");
}

std::vector<EventStore::Private::PendingFile> EventStore::Private::listTaskFiles(
    const std::vector<EventCalendar>& lists, std::vector<OpenFolder>& folders) const
{
    std::vector<PendingFile> pending;
    folders.clear();
    // PendingFile keeps &folder, and a reallocation of `folders` would leave those pointers
    // dangling. Reserving one slot per list, with exactly one emplace per list, rules that out.
    folders.reserve(lists.size()); // the files point at them
    for (std::size_t i = 0; i < lists.size(); ++i) {
        const fs::path dir = pathOf(lists[i].calendarIdentifier);
        OpenFolder& folder = folders.emplace_back(dir);
        std::vector<OpenFolder::Entry> entries = folder.entries();
        sweepTemporaries(lists[i], dir, entries);
        // Only visible `.ics` entries stay, which is also why takeFound and readOne can cut the
        // last four characters off a name.
        std::erase_if(entries, [](const OpenFolder::Entry& entry) {
            return isHidden(entry.name) || !endsWith(entry.name, ".ics");
        });
        // In name order: sorted as pointers, which move cheaper than the entries.
        std::vector<OpenFolder::Entry*> sorted(entries.size());
        for (std::size_t k = 0; k < entries.size(); ++k)
            sorted[k] = &entries[k];
        std::sort(sorted.begin(), sorted.end(),
            [](const OpenFolder::Entry* a, const OpenFolder::Entry* b) {
                return a->name < b->name;
            });
        // The path `dir / name` makes, without a path object for every file.
        std::string prefix = dir.string();
        if (!prefix.empty() && prefix.back() != '/')
            prefix += '/';
        pending.reserve(pending.size() + entries.size());
        for (OpenFolder::Entry* entry : sorted) {
            // The entry's name is moved out; `entries` is local and not used after this loop.
            std::string path = prefix + entry->name;
            pending.push_back(
                PendingFile { i, std::move(entry->name), std::move(path), &folder, entry->type });
        }
    }
    return pending;
}

// The stamp is kept for `ok` and `tooLarge` reads, so an oversized file is cached as an empty file
// with a problem and is not read again until its stamp changes. `notRegular` becomes `vanished`,
// and `failed` is passed on unchanged with an empty file.
ics::File EventStore::Private::readTaskFile(const OpenFolder& folder, const std::string& name,
    unsigned char type, std::string& buffer, std::optional<FileStamp>& stamp, ReadOutcome& outcome)
{
    FileStamp read;
    outcome = folder.read(name, type, buffer, read);
    if (outcome == ReadOutcome::ok || outcome == ReadOutcome::tooLarge)
        stamp = read;
    if (outcome == ReadOutcome::ok)
        return ics::parse(buffer);
    ics::File file;
    if (outcome == ReadOutcome::tooLarge) {
        // Parsing is slow and hungry on huge files; one this large is no task of a list.
        outcome = ReadOutcome::ok;
        file.problems.push_back(
            "larger than " + std::to_string(largestTaskFile / 1024 / 1024) + " MiB; left as it is");
    } else if (outcome == ReadOutcome::notRegular) {
        outcome = ReadOutcome::vanished;
    }
    return file;
}

namespace {

// The processors this process may run on (fewer than the machine's under `taskset`).
std::size_t usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return std::size_t(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

// Stamps every file the cache holds and reads and parses those it does not hold as they
// are now, on several threads when there are many.
void EventStore::Private::readChangedFiles(std::vector<PendingFile>& pending) const
{
    // A cached file is only stamped, which is cheaper than reading it, and is skipped when its
    // stamp is unchanged; a stamp that cannot be taken means the file vanished. Every other file
    // is read and parsed, and needsParse is set even when the read fails, since takeFound checks
    // the outcome first.
    auto work = [&pending, this](std::size_t from, std::size_t to) {
        std::string buffer; // one for all the files of this thread
        for (std::size_t k = from; k < to; ++k) {
            PendingFile& p = pending[k];
            auto cached = files.find(p.path);
            if (cached != files.end()) {
                p.stamp = p.folder->stamp(p.fileName);
                if (!p.stamp) {
                    p.outcome = ReadOutcome::vanished;
                    continue;
                }
                if (cached->second.stamp == *p.stamp)
                    continue;
            }
            p.needsParse = true;
            p.parsed = readTaskFile(*p.folder, p.fileName, p.type, buffer, p.stamp, p.outcome);
        }
    };
    // The cache is only read while the workers run; they write into their own slots.
    const std::size_t threads = std::clamp<std::size_t>(
        pending.size() / 256, 1, std::min<std::size_t>(8, usableProcessors()));
    if (threads == 1) {
        work(0, pending.size());
    } else {
        // The jthreads join when `workers` goes out of scope, so every worker has finished before
        // the function returns.
        std::vector<std::jthread> workers;
        const std::size_t chunk = (pending.size() + threads - 1) / threads;
        for (std::size_t t = 0; t < threads; ++t) {
            const std::size_t from = t * chunk;
            const std::size_t to = std::min(pending.size(), from + chunk);
            if (from < to)
                workers.emplace_back(work, from, to);
        }
    }
}

// Brings the cache and the index up to date with what was read and gives the tasks found,
// the first of each identifier; `fileNames` holds the names of `pending`, in its order.
std::vector<EventStore::Private::Found> EventStore::Private::takeFound(
    const std::vector<EventCalendar>& lists, std::vector<PendingFile>& pending,
    const std::vector<std::string>& fileNames) const
{
    // Files are taken in `pending` order, which is list order and then name order within a list. A
    // task identifier already taken from an earlier file or list is dropped.
    std::vector<Found> found;
    found.reserve(pending.size());
    std::unordered_set<std::string> seen;
    seen.reserve(pending.size());
    for (std::size_t k = 0; k < pending.size(); ++k) {
        PendingFile& p = pending[k];
        // A vanished or unreadable file leaves the cache, so a later read parses it afresh; these
        // messages are logged on every scan that meets the file.
        if (p.outcome == ReadOutcome::vanished) {
            files.erase(p.path);
            eventstore::logger().info(relative(p.path) + ": vanished while reading");
            continue;
        }
        if (p.outcome == ReadOutcome::failed) {
            files.erase(p.path);
            eventstore::logger().error(relative(p.path) + ": skipped, cannot be read");
            continue;
        }
        const ics::File* read = nullptr;
        if (p.needsParse) {
            logProblems(p.path, p.parsed);
            // p.stamp is set here, since an outcome of `ok` always comes with a stamp from
            // readTaskFile.
            read = &files.insert_or_assign(p.path, CachedFile { *p.stamp, std::move(p.parsed) })
                        .first->second.content;
        } else {
            // The entry exists because needsParse stays false only when the cache held this path
            // with a matching stamp, and only other paths have been erased since.
            read = &files.at(p.path).content; // held, and unchanged on disk
        }
        const ics::File& content = *read;
        const EventCalendar& list = lists[p.listIndex];
        for (const ics::Todo& todo : content.todos) {
            const bool uidMissing = todo.uid.empty();
            // A task without a UID is identified by its file name without ".ics": "buy-milk.ics"
            // gives "buy-milk".
            std::string identifier
                = uidMissing ? validUtf8(p.fileName.substr(0, p.fileName.size() - 4)) : todo.uid;
            if (!seen.insert(identifier).second) {
                // The duplicate is reported only when the file was just parsed, so an unchanged
                // file is not logged on every scan.
                if (p.needsParse)
                    eventstore::logger().error(
                        relative(p.path) + ": a second task with UID " + identifier + "; ignored");
                continue;
            }
            // The index is overwritten, never cleared here; entries for tasks that are gone stay
            // until lookUp finds them stale.
            index[identifier] = Location { list.calendarIdentifier, p.fileName, uidMissing };
            found.push_back(
                Found { &list, &fileNames[k], &todo, std::move(identifier), uidMissing });
        }
    }
    return found;
}

// The creation date falls back to the task's stamp when it has no created date. The record is
// built from the parsed task together with its list identifier, file name and uidMissing flag.
Reminder EventStore::Private::makeReminder(const Found& f)
{
    Reminder r;
    r.m_identifier = f.identifier;
    r.m_title = f.todo->title;
    r.m_start = f.todo->start;
    r.m_due = f.todo->due;
    r.m_completed = f.todo->completed;
    r.m_completionDate = f.todo->completionDate;
    r.m_creationDate = f.todo->created ? f.todo->created : f.todo->stamp;
    r.m_calendar = *f.calendar;
    r.m_alarms = f.todo->alarms;
    r.m_repetition = f.todo->repetition;
    r.m_rule = f.todo->rule;
    r.m_record = std::make_shared<const detail::ReminderRecord>(detail::ReminderRecord {
        *f.todo, f.calendar->calendarIdentifier, *f.fileName, f.uidMissing });
    return r;
}

// Lists are filtered before any file is read, so the files of unwanted lists are never stamped or
// parsed.
std::vector<Reminder> EventStore::Private::fetch(const ReminderPredicate& predicate) const
{
    std::vector<EventCalendar> lists = scanAllLists();
    if (predicate.calendarIdentifiers) {
        const auto& wanted = *predicate.calendarIdentifiers;
        std::erase_if(lists, [&wanted](const EventCalendar& c) {
            return std::find(wanted.begin(), wanted.end(), c.calendarIdentifier) == wanted.end();
        });
    }
    std::vector<std::string> fileNames;
    const std::vector<Found> found = scanFiles(lists, fileNames);
    std::vector<Reminder> result;
    result.reserve(found.size());
    // The due window is half-open, [dueStart, dueEnd). When either bound is set, a task without a
    // due date, or one whose due components give no date, is left out.
    const bool bounded = predicate.dueStart || predicate.dueEnd;
    for (const Found& f : found) {
        if (predicate.incompleteOnly && (f.todo->completed || f.todo->cancelled))
            continue;
        if (bounded) {
            const auto due
                = f.todo->due ? eventstore::dateFromComponents(*f.todo->due) : std::nullopt;
            if (!due || (predicate.dueStart && *due < *predicate.dueStart)
                || (predicate.dueEnd && *due >= *predicate.dueEnd))
                continue;
        }
        result.push_back(makeReminder(f));
    }
    return result;
}

// The first pass trusts the index and erases a stale entry. It then rereads every list, which
// refills the index through takeFound and discards the tasks found, and the second pass tries the
// index again. A task that is still not found gives none.
std::optional<Reminder> EventStore::Private::lookUp(const std::string& identifier) const
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto it = index.find(identifier);
        if (it != index.end()) {
            if (const auto list = listWithIdentifier(it->second.calendarIdentifier)) {
                if (auto one = readOne(*list, it->second.fileName, identifier))
                    return one;
            }
            index.erase(identifier);
        }
        if (attempt == 0) {
            std::vector<std::string> fileNames;
            scanFiles(scanAllLists(), fileNames);
        }
    }
    return std::nullopt;
}

// The file is stamped first and reread only when it is not cached or its stamp changed. DT_UNKNOWN
// is passed because no listing gave the file's type.
std::optional<Reminder> EventStore::Private::readOne(
    const EventCalendar& list, const std::string& fileName, const std::string& identifier) const
{
    const fs::path dir = pathOf(list.calendarIdentifier);
    const std::string path = (dir / fileName).string();
    const OpenFolder folder(dir);
    auto stamp = folder.stamp(fileName);
    if (!stamp)
        return std::nullopt;
    auto cached = files.find(path);
    if (cached == files.end() || !(cached->second.stamp == *stamp)) {
        ReadOutcome outcome = ReadOutcome::ok;
        std::string buffer;
        ics::File content = readTaskFile(folder, fileName, DT_UNKNOWN, buffer, stamp, outcome);
        // An oversized file comes back as `ok` and empty, so it is cached but matches nothing.
        if (outcome != ReadOutcome::ok)
            return std::nullopt;
        logProblems(path, content);
        cached = files.insert_or_assign(path, CachedFile { *stamp, std::move(content) }).first;
    }
    // The identifier rule is the one takeFound uses; the first matching task in this file wins,
    // and makeReminder copies out what it needs from the local name and the cache.
    for (const ics::Todo& todo : cached->second.content.todos) {
        const bool uidMissing = todo.uid.empty();
        const std::string id
            = uidMissing ? validUtf8(fileName.substr(0, fileName.size() - 4)) : todo.uid;
        if (id == identifier)
            return makeReminder(Found { &list, &fileName, &todo, id, uidMissing });
    }
    return std::nullopt;
}

} // namespace tidemark

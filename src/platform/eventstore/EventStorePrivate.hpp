#pragma once

// The event store's inside, shared by the files that hold its parts: reading the tree
// (EventStoreScan.cpp), committing staged changes (EventStoreCommit.cpp), the access
// answer (EventStoreAccess.cpp) and watching the tree (EventStoreWatch.cpp).

#include "platform/eventstore/EventStore.hpp"
#include "platform/eventstore/EventStoreFiles.hpp"
#include "platform/eventstore/IcsTodo.hpp"
#include "platform/foundation/UserDefaults.hpp"
#include "platform/logging/Logger.hpp"

#include <QString>

#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tidemark {

namespace eventstore {

// The store's log: files skipped, answers not kept.
const Logger& logger();

} // namespace eventstore

// The user's answer to the access question, shared with pending prompts so that an answer
// that arrives after the store is gone harms nothing.
struct AccessState {
    std::mutex mutex;
    QString file;
    AuthorizationStatus reminders = AuthorizationStatus::notDetermined;
    bool asking = false;
    std::vector<EventStore::AccessCompletion> waiting;

    void load();
    void save();
    // Removes the kept answer.
    void forget();
};

// A series file as a completion of one of its occurrences found it and left it, and the file
// of the occurrence done it wrote (empty: none, the series ended), so that undo can put back
// what it changed, and only that, onto the file as it stands then.
struct SeriesTexts {
    std::string identifier;
    std::string before;
    std::string after;
    std::string done;
};

struct EventStore::Private {
    struct CachedFile {
        eventstore::FileStamp stamp;
        ics::File content;
    };
    struct Location {
        std::string calendarIdentifier;
        std::string fileName;
        bool uidMissing = false;
    };
    struct Staged {
        enum class Kind {
            saveReminder,
            removeReminder,
            completeOccurrence,
            restoreOccurrence,
            saveCalendar,
            removeCalendar
        } kind;
        std::optional<Reminder> reminder;
        std::optional<EventCalendar> calendar;
        // An occurrence completed: when, and the identifier of the task that keeps it.
        struct Occurrence {
            Date completion;
            std::string doneIdentifier;
        };
        std::optional<Occurrence> occurrence = std::nullopt;
    };
    // One task found in a list.
    struct Found {
        const EventCalendar* calendar;
        const std::string* fileName;
        const ics::Todo* todo;
        std::string identifier;
        bool uidMissing;
    };
    // One `.ics` file of a list while the lists are read.
    struct PendingFile {
        std::size_t listIndex;
        std::string fileName; // as it is on disk
        std::string path;
        const eventstore::OpenFolder* folder; // its list's, open while the lists are read
        unsigned char type; // as the listing tells it
        std::optional<eventstore::FileStamp> stamp = std::nullopt;
        bool needsParse = false;
        eventstore::ReadOutcome outcome = eventstore::ReadOutcome::ok;
        ics::File parsed = {};
    };
    // A file the commit writes: its place, its bytes, and the file whose mode and owner
    // it takes (empty: the one it replaces).
    struct Content {
        std::filesystem::path target;
        std::string bytes;
        std::filesystem::path modeFrom = {};
    };
    // What a commit does, gathered before anything on disk changes.
    struct CommitPlan {
        struct Write {
            std::filesystem::path target;
            std::filesystem::path temp;
        };
        std::vector<Write> writes;
        std::vector<Content> contents;
        std::vector<std::filesystem::path> unlinks;
        std::vector<std::filesystem::path> createdDirs;
        // The place's folder and those above it, when the commit made them.
        std::vector<std::filesystem::path> createdPlace;
        std::vector<std::filesystem::path> removedDirs;
        std::set<std::filesystem::path> claimed;
        std::vector<std::pair<std::string, Location>> indexUpdates;
        std::vector<std::string> indexRemovals;
        // The series files the completions rewrite, by the identifier of their occurrence
        // done.
        std::vector<std::pair<std::string, SeriesTexts>> seriesWritten;
    };

    Options options;
    std::filesystem::path root;
    mutable std::mutex mutex;
    mutable std::unordered_map<std::string, CachedFile> files; // by absolute path
    mutable std::unordered_map<std::string, Location> index; // by identifier
    // The folder (relative to the root, as on disk) of each source and list identifier.
    // Identifiers are valid UTF-8; a folder name that is not keeps its bytes here.
    mutable std::unordered_map<std::string, std::string> folders;
    // Lists whose leftover temporary files were looked for.
    mutable std::set<std::string> sweptLists;
    // The problem last logged for a path, so that each is logged once, not at every read.
    mutable std::unordered_map<std::string, std::string> reported;
    std::vector<Staged> staged;
    // The series files the last completions wrote, by the identifier of their occurrence
    // done, the latest last; as many as an undo is likely to reach back to, and none so large
    // that keeping it would cost much (its undo then writes the dates and rule back).
    std::deque<std::pair<std::string, SeriesTexts>> seriesWritten;
    static constexpr std::size_t seriesWrittenKept = 50;
    static constexpr std::size_t seriesTextKept = 256 * 1024;
    std::shared_ptr<AccessState> access = std::make_shared<AccessState>();
    rx::PassthroughSubject<rx::Unit> subject;

    // Access (EventStoreAccess.cpp).
    bool canRead() const;
    void requireWrite() const;

    // Reading the tree (EventStoreScan.cpp).
    std::string relative(const std::filesystem::path& path) const
    {
        return validUtf8(path.lexically_relative(root).string());
    }
    // The folder of a source or list identifier, also of a list that is only staged.
    std::filesystem::path pathOf(const std::string& identifier) const;
    // Logs `problem` for `path` unless it was the last one logged for it; an empty problem
    // forgets, so that a problem that comes back is logged again.
    void reportOnce(const std::filesystem::path& path, const std::string& problem) const;
    // A `displayname` or `color` file as text: valid UTF-8, none when it cannot be used.
    std::optional<std::string> readNameFile(const std::filesystem::path& path) const;
    // The identifiers of the folders in `dir` that are not hidden, with their names on
    // disk, in name order; a name that reads as another one's identifier is left out.
    std::vector<std::pair<std::string, std::string>> subfolders(
        const std::filesystem::path& dir, const std::string& prefix) const;
    // A task file of an open folder as read (into `buffer`) and parsed, and the stamp of
    // what was read; a file too large to read is an unreadable one.
    static ics::File readTaskFile(const eventstore::OpenFolder& folder, const std::string& name,
        unsigned char type, std::string& buffer, std::optional<eventstore::FileStamp>& stamp,
        eventstore::ReadOutcome& outcome);
    // Removes the temporary files a killed write left among a list's entries.
    void sweepTemporaries(const EventCalendar& list, const std::filesystem::path& dir,
        const std::vector<eventstore::OpenFolder::Entry>& entries) const;
    // A folder directly in the place: a list of tasks, an account that holds lists, or both.
    struct RootFolder {
        std::string identifier;
        std::string name; // as on disk
        bool isList = false;
        bool isSource = false;
    };
    // The source of the lists kept directly in the place: named "." (no folder is), titled
    // by the place's `displayname` file, else by the place's folder name.
    static constexpr std::string_view rootSourceIdentifier = ".";
    std::vector<RootFolder> rootFolders() const;
    Source rootSource() const;
    // The sources: that of the place's own lists, when there are any, then the accounts.
    std::vector<Source> sourcesOf(const std::vector<RootFolder>& folders) const;
    std::vector<Source> scanSources() const;
    std::vector<EventCalendar> placeLists(
        const std::vector<RootFolder>& folders, const Source& place) const;
    static bool isList(const std::filesystem::path& dir);
    EventCalendar listAt(const std::filesystem::path& dir, std::string identifier,
        const std::string& name, const Source& source) const;
    std::vector<EventCalendar> scanLists(const Source& source) const;
    std::vector<EventCalendar> scanAllLists() const;
    std::optional<EventCalendar> listWithIdentifier(const std::string& identifier) const;
    void logProblems(const std::string& path, const ics::File& content) const;
    // Reads the files of the lists, parsing only those that changed since the last read.
    // Files that vanished are dropped. The result points into the cache and the lists.
    std::vector<Found> scanFiles(
        const std::vector<EventCalendar>& lists, std::vector<std::string>& fileNames) const;
    // The task files of the lists, each list's in name order; `folders` keeps the lists'
    // folders open for the reads.
    std::vector<PendingFile> listTaskFiles(const std::vector<EventCalendar>& lists,
        std::vector<eventstore::OpenFolder>& folders) const;
    void readChangedFiles(std::vector<PendingFile>& pending) const;
    std::vector<Found> takeFound(const std::vector<EventCalendar>& lists,
        std::vector<PendingFile>& pending, const std::vector<std::string>& fileNames) const;
    static Reminder makeReminder(const Found& f);
    std::vector<Reminder> fetch(const ReminderPredicate& predicate) const;
    // The reminder as it stands on disk now, looked up by identifier: through the index
    // first, and when that is stale, after reading every list again.
    std::optional<Reminder> lookUp(const std::string& identifier) const;
    std::optional<Reminder> readOne(const EventCalendar& list, const std::string& fileName,
        const std::string& identifier) const;

    // Staging and committing changes (EventStoreCommit.cpp, the staging of lists in
    // EventStore.cpp).
    bool calendarKnown(const std::string& identifier) const;
    // A list to save: a new one gets its identifier and source, in a folder named
    // `folderName` (or its first free variant) when one is given.
    void stageCalendarSave(EventCalendar& calendar, const std::optional<std::string>& folderName);
    // `wanted`, or the first of "<wanted>-2", "<wanted>-3", … that nothing in `dir` and no
    // list staged under `prefix` takes.
    std::string freeFolderName(const std::filesystem::path& dir, const std::string& prefix,
        const std::string& wanted) const;
    void commitStaged();
    void makePlace(CommitPlan& plan) const;
    void planCalendarSaves(const std::vector<Staged>& batch, CommitPlan& plan) const;
    void planReminderChanges(const std::vector<Staged>& batch,
        const std::map<std::string, std::size_t>& lastOfReminder, Date now, CommitPlan& plan);
    void planReminder(const Staged& staged, Date now, CommitPlan& plan);
    void planRemoval(const std::string& id, const Location& location, const std::string& original,
        const std::filesystem::path& currentPath, CommitPlan& plan) const;
    void planOccurrenceDone(const Staged& staged, const Location& location,
        const std::string& original, const std::filesystem::path& currentPath, Date now,
        CommitPlan& plan) const;
    bool planRestore(const Staged& staged, const Location& location, const std::string& original,
        const std::filesystem::path& currentPath, Date now, CommitPlan& plan) const;
    const SeriesTexts* seriesTextsOf(const Staged& staged) const;
    void planDoneRemoval(const Staged& staged, CommitPlan& plan);
    void planNewFile(
        const Reminder& r, const std::string& targetList, Date now, CommitPlan& plan) const;
    void planRewrite(const Reminder& r, const Location& location, std::string original,
        const std::filesystem::path& currentPath, const std::string& targetList, Date now,
        CommitPlan& plan) const;
    void planCalendarRemovals(const std::vector<Staged>& batch, CommitPlan& plan) const;
    static void writeTemporaries(CommitPlan& plan);
    static void rollBack(const CommitPlan& plan);
    std::optional<EventStoreError> putInPlace(const CommitPlan& plan);
    void moveWritesIntoPlace(const CommitPlan& plan, std::set<std::filesystem::path>& touchedDirs,
        std::optional<EventStoreError>& failure);
    void removeFiles(const CommitPlan& plan, std::set<std::filesystem::path>& touchedDirs,
        std::optional<EventStoreError>& failure);
    void removeDirectories(const CommitPlan& plan, std::optional<EventStoreError>& failure);
};

} // namespace tidemark

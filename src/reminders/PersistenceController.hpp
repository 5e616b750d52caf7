#pragma once

#include "platform/foundation/PrivateFiles.hpp"
#include "platform/persistence/PersistentContainer.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/types.h>

namespace tidemark {

// What stands in the store folder's way that a person can be told of by name: a file where
// the folder (or a folder above it) must be, or a folder or store file of another user's that
// this user may not write.
struct LocalStoreObstacle {
    enum class Kind {
        fileInTheWay,
        ownedByAnother,
    };
    Kind kind = Kind::fileInTheWay;
    std::filesystem::path path;
    // For `ownedByAnother`: the owner's user name (its number where no account has it), and
    // this process's user's, whom the path should belong to.
    std::string owner;
    std::string user;

    bool operator==(const LocalStoreObstacle&) const = default;
};

// The reminder store could not be loaded, nor a new one made in the place of a broken file:
// the folder it is kept in and the store's error, whose system error says what stands in the
// way of writing there (a read-only file system, no permission, a full disk) where that is it,
// and what was found in the way, where that can be named.
class LocalStoreUnavailable : public std::runtime_error {
public:
    LocalStoreUnavailable(std::filesystem::path folder, PersistenceError error,
        std::optional<LocalStoreObstacle> obstacle = std::nullopt);

    const std::filesystem::path& folder() const { return m_folder; }
    const PersistenceError& error() const { return m_error; }
    const std::optional<LocalStoreObstacle>& obstacle() const { return m_obstacle; }

private:
    std::filesystem::path m_folder;
    PersistenceError m_error;
    std::optional<LocalStoreObstacle> m_obstacle;
};

// Looks for what stands in the way of the store in `folder` after `error` (the store's file
// is `storeFile`): the nearest path of the folder's that exists, when it is no folder; else,
// where writing was refused, the first of that nearest folder and the store's files that
// belongs to another user and may not be written. Only a path in the user's home folder, or
// the store's folder itself, is named for another user's: changing the owner of anything
// above it is no advice to give. None when nothing of the kind is found.
std::optional<LocalStoreObstacle> findLocalStoreObstacle(const std::filesystem::path& folder,
    const std::filesystem::path& storeFile, const PersistenceError& error);

// The user name of the account `uid`, or its number where no account has it.
std::string accountName(uid_t uid);

// Something of another user's among the program's own folders (`OwnFolders`) and the files in
// them, found before anything is opened there: which of the folders, and what in it belongs to
// whom. Whether the person may write it or not, what the program keeps there that user could
// read, change or take away, so the program does not start on it.
struct OwnFolderOfAnother {
    std::filesystem::path folder;
    LocalStoreObstacle obstacle;

    bool operator==(const OwnFolderOfAnother&) const = default;
};
std::optional<OwnFolderOfAnother> findOwnFolderOfAnother(const OwnFolders& folders);

// The data folder's lock file that could not be taken: opened but not locked, or not opened,
// with the system's error; for one not opened, what to make the person's own to mend it (the
// file, or the folder it would be made in where it is missing), whose that is and whose it
// should be.
struct LockNotTaken {
    std::filesystem::path file;
    bool opened = false;
    int systemErrno = 0;
    std::filesystem::path obstacle;
    std::string owner;
    std::string user;

    bool operator==(const LockNotTaken&) const = default;
};
// Looks at the disk for what stands in the way of the lock file `file`.
LockNotTaken findLockObstacle(const std::filesystem::path& file, bool opened, int systemErrno);

// Told that the store cannot be loaded. The application's handler throws the failure, so that
// the program ends after saying so rather than running without its store; tests pass one that
// records it and returns, leaving the store unloaded (every operation on it then fails with
// `storeNotLoaded`).
using LoadFailureHandler = std::function<void(const LocalStoreUnavailable& failure)>;

// Throws the failure.
[[noreturn]] void throwLoadFailure(const LocalStoreUnavailable& failure);

// The folder of the local reminder store: $XDG_DATA_HOME/tidemark.
std::filesystem::path defaultLocalStoreDirectory();

// A store file that could not be used was moved aside and a new store took its place.
struct StoreMovedAside {
    std::filesystem::path storeFile;
    std::filesystem::path movedTo;
    // Why the file could not be used.
    std::string reason;

    // One sentence for the user and the log: what happened and where the old file is.
    std::string message() const;
    bool operator==(const StoreMovedAside&) const = default;
};

struct PersistenceControllerOptions {
    std::filesystem::path directory = defaultLocalStoreDirectory();
    // How long a save waits for another connection that holds the write lock.
    int busyTimeoutMilliseconds = 5000;
    LoadFailureHandler loadFailed = throwLoadFailure;
    // Told, once the new store is loaded, where a store file that could not be used went
    // (the line on the standard error is written in any case); the application shows it.
    std::function<void(const StoreMovedAside&)> storeMovedAside;
};

// The local reminder store: the container "Tidemark" and the few operations the local
// service runs on its view context. Copies share the one container. Main thread only.
struct PersistenceController {
    std::shared_ptr<PersistentContainer> container;

    // Loads the store, in memory when asked (nothing outlives the process then). There is
    // no cloud mirroring on this system: a controller asked to mirror keeps the same local
    // store. A store file that is broken or cannot be opened is moved aside (never
    // deleted) and the controller goes on with a new, empty store in the same run; where
    // the old file went is written to the standard error and told to `storeMovedAside`.
    // A store that cannot be loaded even so (a newer version's store, a failed migration,
    // a lock held elsewhere, a folder that cannot be written) is logged as "Unresolved
    // error ", the error, ", " and its details, and told to `loadFailed`. A file that is only
    // in the way of a disk that cannot be written (full, read-only) is not moved aside:
    // nothing is wrong with it.
    explicit PersistenceController(
        bool inMemory = false, bool cloudKit = false, PersistenceControllerOptions options = {});

    ManagedObjectContext& viewContext() const { return container->viewContext(); }

    // Saves the view context when it has changes. A failed save throws, and the layer has
    // discarded the pending changes, so they never go out with a later save.
    void saveIfNeeded() const;
    // The same, handing `value` back, so new objects can be passed through the save.
    template <class T> T saveIfNeeded(T value) const
    {
        saveIfNeeded();
        return value;
    }

    // The reminders that are not completed (flag and date both say so).
    std::vector<CDReminder> fetchIncompleteReminders() const;
    // The reminders with one of the identifiers; none for an empty set.
    std::vector<CDReminder> fetchReminders(const std::set<std::string>& identifiers) const;
    // Deletes the objects, then saves when anything changed.
    void deleteObjects(const std::vector<CDReminder>& objects) const;
    // Deletes every reminder in the store in one statement, past undo, and lets the view
    // context forget them.
    void deleteAllReminders() const;

private:
    // Moves the broken store file aside and loads a new store in its place; the error that
    // remains when either cannot be done.
    std::optional<PersistenceError> startAfreshBesideBrokenStore(
        const PersistenceError& error, const PersistenceControllerOptions& options);
};

// The application's controller: on disk, not mirrored.
PersistenceController makePersistenceController();

} // namespace tidemark

#include "reminders/PersistenceController.hpp"

#include "platform/foundation/XdgPlaces.hpp"
#include "platform/logging/LogCategories.hpp"
#include "reminders/ReminderFailures.hpp"

#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace tidemark {

namespace {

// Whether the disk, not the file, is what fails: full, read-only, or refusing a write.
bool diskRefuses(const PersistenceError& error)
{
    switch (error.sqliteCode() & 0xff) {
    case SQLITE_FULL:
    case SQLITE_READONLY:
        return true;
    default:
        break;
    }
    switch (error.systemErrno()) {
    case ENOSPC:
    case EDQUOT:
    case EROFS:
        return true;
    default:
        return false;
    }
}

// A broken file, or one that cannot be opened, is in the way of every later start; moving
// it aside keeps it for the user and lets the next start make a new store. A newer
// store, a failed migration or a lock held by another program is left where it is:
// another version, a retry or the other program's end can still use it; so is a sound file
// on a disk that is full or read-only, which a new store could not take the place of anyway.
bool shouldMoveAside(const PersistenceError& error, const std::filesystem::path& file)
{
    if (file.empty())
        return false;
    std::error_code ignored;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ignored)))
        return false;
    if (error.storeFileIsUnusable())
        return true;
    if (error.code() != PersistenceError::Code::cannotOpenStore || diskRefuses(error))
        return false;
    const int primary = error.sqliteCode() & 0xff;
    return primary != SQLITE_BUSY && primary != SQLITE_LOCKED;
}

} // namespace

std::string accountName(uid_t uid)
{
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found
        && found->pw_name && found->pw_name[0] != '\0')
        return found->pw_name;
    return std::to_string(uid);
}

namespace {

// Whether `path` lies below `folder` (not the folder itself).
bool isBelow(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    const auto inside = path.lexically_normal().lexically_relative(folder.lexically_normal());
    return !inside.empty() && inside != "." && *inside.begin() != "..";
}

} // namespace

LocalStoreUnavailable::LocalStoreUnavailable(std::filesystem::path folder, PersistenceError error,
    std::optional<LocalStoreObstacle> obstacle)
    : std::runtime_error(
        "Unresolved error " + error.description() + ", " + error.userInfoDescription())
    , m_folder(std::move(folder))
    , m_error(std::move(error))
    , m_obstacle(std::move(obstacle))
{
}

std::optional<LocalStoreObstacle> findLocalStoreObstacle(const std::filesystem::path& folder,
    const std::filesystem::path& storeFile, const PersistenceError& error)
{
    using Code = PersistenceError::Code;
    if (error.code() != Code::cannotOpenStore && error.code() != Code::migrationFailed)
        return std::nullopt;
    std::error_code ignored;
    std::filesystem::path existing = folder;
    while (!std::filesystem::exists(std::filesystem::status(existing, ignored))) {
        if (existing.empty() || existing == existing.parent_path())
            return std::nullopt;
        existing = existing.parent_path();
    }
    if (!std::filesystem::is_directory(existing, ignored))
        return LocalStoreObstacle { LocalStoreObstacle::Kind::fileInTheWay, existing, {}, {} };
    if (localStoreProblem(error) != LocalStoreProblem::notPermitted)
        return std::nullopt;
    std::vector<std::filesystem::path> candidates { existing };
    if (existing == folder && !storeFile.empty()) {
        for (const char* suffix : { "", "-wal", "-shm" })
            candidates.emplace_back(storeFile.string() + suffix);
    }
    const uid_t user = ::geteuid();
    const std::filesystem::path home = XdgPlaces().home();
    for (const auto& candidate : candidates) {
        struct stat status { };
        if (::stat(candidate.c_str(), &status) != 0 || status.st_uid == user)
            continue;
        const int needed = S_ISDIR(status.st_mode) ? W_OK | X_OK : W_OK;
        if (::access(candidate.c_str(), needed) == 0)
            continue;
        if (candidate != folder && !isBelow(candidate, folder) && !isBelow(candidate, home))
            continue;
        return LocalStoreObstacle { LocalStoreObstacle::Kind::ownedByAnother, candidate,
            accountName(status.st_uid), accountName(user) };
    }
    return std::nullopt;
}

std::optional<OwnFolderOfAnother> findOwnFolderOfAnother(const OwnFolders& folders)
{
    for (const auto& folder : folders.all()) {
        if (auto found = findOwnedByAnother(folder))
            return OwnFolderOfAnother { folder,
                LocalStoreObstacle { LocalStoreObstacle::Kind::ownedByAnother, found->path,
                    accountName(found->owner), accountName(::geteuid()) } };
    }
    return std::nullopt;
}

LockNotTaken findLockObstacle(const std::filesystem::path& file, bool opened, int systemErrno)
{
    const uid_t user = ::geteuid();
    LockNotTaken lock { file, opened, systemErrno, file, accountName(user), accountName(user) };
    struct stat status { };
    // A link that leads nowhere (or in a loop) is itself what is in the way.
    if (::stat(file.c_str(), &status) != 0 && ::lstat(file.c_str(), &status) != 0) {
        lock.obstacle = file.parent_path();
        if (::stat(lock.obstacle.c_str(), &status) != 0)
            return lock;
    }
    lock.owner = accountName(status.st_uid);
    return lock;
}

void throwLoadFailure(const LocalStoreUnavailable& failure)
{
    throw failure;
}

std::filesystem::path defaultLocalStoreDirectory()
{
    return XdgPlaces().dataHome() / "tidemark";
}

PersistenceController::PersistenceController(
    bool inMemory, bool /*cloudKit*/, PersistenceControllerOptions options)
{
    StoreDescription description;
    description.directory = options.directory;
    description.inMemory = inMemory;
    description.busyTimeoutMilliseconds = options.busyTimeoutMilliseconds;
    container = std::make_shared<PersistentContainer>("Tidemark", description);

    auto error = container->loadPersistentStores();
    if (error && shouldMoveAside(*error, container->storeURL()))
        error = startAfreshBesideBrokenStore(*error, options);
    if (error) {
        const LocalStoreUnavailable failure(options.directory, *error,
            findLocalStoreObstacle(options.directory, container->storeURL(), *error));
        appLogger(logcategory::reminders).error(failure.what());
        options.loadFailed(failure);
    }
}

std::optional<PersistenceError> PersistenceController::startAfreshBesideBrokenStore(
    const PersistenceError& error, const PersistenceControllerOptions& options)
{
    const auto file = container->storeURL();
    std::filesystem::path movedTo;
    try {
        movedTo = moveStoreAside(file);
    } catch (const PersistenceError& moveError) {
        appLogger(logcategory::reminders).error(moveError.what());
        return error;
    }
    StoreMovedAside report { file, movedTo, error.description() };
    appLogger(logcategory::reminders).error(report.message());
    if (auto retried = container->loadPersistentStores())
        return retried;
    if (options.storeMovedAside)
        options.storeMovedAside(report);
    return std::nullopt;
}

std::string StoreMovedAside::message() const
{
    return "The reminder store " + storeFile.string() + " could not be used (" + reason
        + "). It was moved to " + movedTo.string()
        + ", where it is kept, and Tidemark continues with a new, empty store.";
}

void PersistenceController::saveIfNeeded() const
{
    auto& context = viewContext();
    if (!context.hasChanges())
        return;
    // What the save wrote, by identifier: once this line is in the log, the rows are in
    // the store's file, whatever happens to the process after it.
    std::string written;
    auto name = [&written](const char* what, const std::vector<CDReminder>& objects) {
        for (const auto& object : objects)
            written += std::string(written.empty() ? "" : ", ") + what + " "
                + object.identifierString();
    };
    name("inserted", context.insertedObjects());
    name("updated", context.updatedObjects());
    name("deleted", context.deletedObjects());
    context.save();
    appLogger(logcategory::reminders).debug("Saved the reminder store: " + written);
}

std::vector<CDReminder> PersistenceController::fetchIncompleteReminders() const
{
    FetchRequest request;
    // The flag is what the store queries; the date is checked too, so that a row whose
    // flag was left behind by an older version never reads back as open when completed.
    request.predicate = Predicate::allOf({ Predicate::notCompleted(),
        Predicate::equal(ReminderAttribute::completionDate, std::monostate {}) });
    return viewContext().fetch(request);
}

std::vector<CDReminder> PersistenceController::fetchReminders(
    const std::set<std::string>& identifiers) const
{
    if (identifiers.empty())
        return {};
    FetchRequest request;
    request.predicate = Predicate::identifierIn(identifiers);
    return viewContext().fetch(request);
}

void PersistenceController::deleteObjects(const std::vector<CDReminder>& objects) const
{
    auto& context = viewContext();
    for (const auto& object : objects)
        context.deleteObject(object);
    saveIfNeeded();
}

void PersistenceController::deleteAllReminders() const
{
    auto& context = viewContext();
    const auto result = context.execute(BatchDeleteRequest {});
    context.mergeChanges(result.changes());
}

PersistenceController makePersistenceController()
{
    return PersistenceController(false, false);
}

} // namespace tidemark

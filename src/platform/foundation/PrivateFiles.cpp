#include "platform/foundation/PrivateFiles.hpp"

#include "platform/foundation/XdgPlaces.hpp"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidemark {

namespace {

constexpr mode_t groupAndOthers = S_IRWXG | S_IRWXO;

std::error_code lastError()
{
    return std::error_code(errno, std::generic_category());
}

} // namespace

std::error_code makeFolders(const std::filesystem::path& folder)
{
    if (folder.empty())
        return {};
    struct stat info { };
    if (::stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? std::error_code()
                                     : std::make_error_code(std::errc::not_a_directory);
    if (errno != ENOENT)
        return lastError();
    const auto parent = folder.parent_path();
    if (parent != folder) {
        if (auto error = makeFolders(parent))
            return error;
    }
    if (::mkdir(folder.c_str(), 0700) == 0) {
        // A umask may have taken the owner's rights too; a new folder is the person's alone.
        ::chmod(folder.c_str(), 0700);
        return {};
    }
    if (errno != EEXIST)
        return lastError();
    // Made by another process meanwhile.
    return std::filesystem::is_directory(folder) ? std::error_code()
                                                 : std::make_error_code(std::errc::not_a_directory);
}

namespace {

// Narrows a folder of the program's own, or the person's own folder a link of that name leads
// to.
std::error_code narrowFolderItself(const std::filesystem::path& folder)
{
    struct stat info { };
    if (::lstat(folder.c_str(), &info) != 0)
        return errno == ENOENT ? std::error_code() : lastError();
    if (!S_ISLNK(info.st_mode))
        return S_ISDIR(info.st_mode) ? narrowToOwner(folder) : std::error_code();
    std::error_code error;
    const auto target = std::filesystem::canonical(folder, error);
    if (error || !std::filesystem::is_directory(target, error))
        return {};
    return narrowToOwner(target);
}

} // namespace

std::error_code makePrivateFolder(const std::filesystem::path& folder)
{
    if (auto error = makeFolders(folder))
        return error;
    return narrowFolderItself(folder);
}

std::error_code narrowToOwner(const std::filesystem::path& path)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT ? std::error_code() : lastError();
    if (S_ISLNK(info.st_mode) || (info.st_mode & groupAndOthers) == 0)
        return {};
    // Another user's file stays as it is (chmod would be refused anyway).
    if (info.st_uid != ::geteuid())
        return {};
    if (::chmod(path.c_str(), info.st_mode & 07700 & ~mode_t(S_ISUID | S_ISGID)) != 0)
        return lastError();
    return {};
}

void narrowOwnFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        return;
    (void)narrowFolderItself(folder);
    for (auto entry = std::filesystem::directory_iterator(folder, error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error))
        (void)narrowToOwner(entry->path());
}

OwnFolders::OwnFolders(const XdgPlaces& places)
    : data(places.dataHome() / "tidemark")
    , settings(places.configHome() / "tidemark")
    , state(places.stateHome() / "tidemark")
{
}

std::optional<OwnedByAnother> findOwnedByAnother(const std::filesystem::path& folder)
{
    const uid_t user = ::geteuid();
    // `path` itself where it is no link, else where it leads.
    const auto named = [](const std::filesystem::path& path) {
        struct stat link { };
        std::error_code error;
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            auto target = std::filesystem::canonical(path, error);
            if (!error)
                return target;
        }
        return path;
    };
    struct stat info { };
    if (folder.empty() || ::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    if (::lstat(folder.c_str(), &info) == 0 && info.st_uid != user)
        return OwnedByAnother { folder, info.st_uid };
    if (::stat(folder.c_str(), &info) == 0 && info.st_uid != user)
        return OwnedByAnother { named(folder), info.st_uid };
    std::error_code error;
    for (auto entry = std::filesystem::directory_iterator(folder, error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const auto& path = entry->path();
        if (::lstat(path.c_str(), &info) == 0 && info.st_uid != user)
            return OwnedByAnother { path, info.st_uid };
        // A link that leads nowhere holds nothing of anyone's.
        if (::stat(path.c_str(), &info) == 0 && info.st_uid != user)
            return OwnedByAnother { named(path), info.st_uid };
    }
    return std::nullopt;
}

int openPrivateFile(const std::filesystem::path& path, int flags)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0600);
    if (fd < 0)
        return fd;
    struct stat info { };
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    // A new file is empty and ours: its mode is set exactly, past a umask that took more than
    // the group's and others' rights. One that was there loses only theirs.
    const mode_t mode = info.st_size == 0 && info.st_uid == ::geteuid()
        ? mode_t(0600)
        : mode_t(info.st_mode & 0700);
    if ((info.st_mode & 07777) != mode && info.st_uid == ::geteuid() && ::fchmod(fd, mode) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

} // namespace tidemark

#include "platform/foundation/PrivateFiles.hpp"

#include "platform/foundation/XdgPlaces.hpp"

#include <cerrno>
#include <cstring>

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

std::optional<std::string> writeFileAtomically(
    const std::filesystem::path& path, std::string_view text, AtomicWrite how, int* systemErrno)
{
    // The system's error of the step that failed, kept before anything else can change it.
    const auto failedWith = [systemErrno](int error, std::string message) {
        if (systemErrno)
            *systemErrno = error;
        return std::optional<std::string>(std::move(message) + ": " + std::strerror(error));
    };
    const auto folder = path.parent_path();
    if (const std::error_code error
        = how.ownFolder ? makePrivateFolder(folder) : makeFolders(folder))
        return failedWith(error.value(), "cannot create " + folder.string());
    struct stat existing { };
    const bool replacing = ::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    // mkstemp makes the file exclusively, under a name no other writer has.
    std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return failedWith(errno, "cannot create a temporary file in " + folder.string());
    const auto fail = [&](const std::string& what) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return failedWith(error, what);
    };
    // The new file takes the old one's owner where the process may give it; where it may not,
    // it is the writer's own, as any new file would be.
    if (replacing && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()))
        (void)::fchown(fd, existing.st_uid, existing.st_gid);
    // Set after the owner, whose change can clear mode bits, and past the umask.
    const mode_t mode
        = replacing && how.keepsModeOfFileReplaced ? existing.st_mode & 07777 : how.mode;
    if (::fchmod(fd, mode) != 0)
        return fail("cannot set the mode of " + temporary);
    for (std::size_t written = 0; written < text.size();) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail("cannot write " + temporary);
        }
        written += std::size_t(n);
    }
    if (::fsync(fd) != 0)
        return fail("cannot flush " + temporary);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return failedWith(error, "cannot close " + temporary);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return failedWith(error, "cannot replace " + path.string());
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

} // namespace tidemark

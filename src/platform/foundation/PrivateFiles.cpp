#include "platform/foundation/PrivateFiles.hpp"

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

std::error_code makePrivateFolder(const std::filesystem::path& folder)
{
    if (folder.empty())
        return {};
    struct stat info { };
    if (::stat(folder.c_str(), &info) != 0) {
        if (errno != ENOENT)
            return lastError();
        const auto parent = folder.parent_path();
        if (parent != folder) {
            if (auto error = makePrivateFolder(parent))
                return error;
        }
        if (::mkdir(folder.c_str(), 0700) != 0) {
            if (errno != EEXIST)
                return lastError();
        } else {
            // A umask may have taken the owner's rights too; the folder is the program's.
            ::chmod(folder.c_str(), 0700);
            return {};
        }
    }
    if (!std::filesystem::is_directory(folder))
        return std::make_error_code(std::errc::not_a_directory);
    return narrowToOwner(folder);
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

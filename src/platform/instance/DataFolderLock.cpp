/*
 * Takes an exclusive, non-blocking flock on the lock file in the data folder, all within the
 * constructor. It records which outcome it met: held; held by another process, whose written id
 * and host are read back; or unavailable, with the failing step, errno and a message. The
 * descriptor stays open only while the lock is held, and the destructor closes it to release the
 * lock. readHolder and writeHolder share the file's one-line "pid host" format.
 */
#include "platform/instance/DataFolderLock.hpp"

#include "platform/foundation/PrivateFiles.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <sstream>
#include <system_error>

namespace tidemark {

namespace {

std::string failed(const std::string& what, const std::filesystem::path& path, int error)
{
    return what + " " + path.string() + ": " + std::strerror(error);
}

std::optional<DataFolderLock::Holder> readHolder(int descriptor)
{
    char buffer[512];
    // At most 511 bytes are read from offset 0 without moving the file offset; an empty file or a
    // failed read gives no holder.
    const ssize_t length = ::pread(descriptor, buffer, sizeof buffer - 1, 0);
    if (length <= 0)
        return std::nullopt;
    std::istringstream line(std::string(buffer, std::size_t(length)));
    DataFolderLock::Holder holder;
    long long pid = 0;
    // "4242 desk" gives pid 4242 and host "desk". A missing host, or a pid of 0 or below, gives
    // none.
    if (!(line >> pid >> holder.host) || pid <= 0)
        return std::nullopt;
    holder.pid = pid_t(pid);
    return holder;
}

void writeHolder(int descriptor)
{
    const std::string line = std::to_string(::getpid()) + " " + DataFolderLock::hostName() + "\n";
    // Truncating first keeps a shorter line from leaving the tail of an earlier, longer one. A
    // failed write leaves the lock held all the same.
    if (::ftruncate(descriptor, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(descriptor, line.data(), line.size(), 0);
    }
}

} // namespace

std::string DataFolderLock::hostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    // The buffer is zero-filled and one byte is held back, so the name stays terminated even when
    // gethostname cuts it short.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "localhost";
    return name;
}

DataFolderLock::DataFolderLock(std::filesystem::path folder)
    : m_file(folder / fileName)
{
    if (const std::error_code error = makePrivateFolder(folder)) {
        m_failure = Failure::folder;
        m_errno = error.value();
        m_problem = failed("the data folder could not be made at", folder, error.value());
        return;
    }
    bool writable = true;
    m_descriptor = ::open(m_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // Only refusals of permission or a read-only file system fall back to a read-only open; other
    // errors go on to Failure::open.
    if (m_descriptor < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        // A folder that can't be written may still hold the file from an earlier start, and a
        // lock needs no writing.
        const int refused = errno;
        writable = false;
        m_descriptor = ::open(m_file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        // Other errors of the read-only open fall through to the check below, which reports that
        // open's errno.
        if (m_descriptor < 0 && errno == ENOENT) {
            // No file, and none can be made: the folder can't be written, and the store can't
            // be made in it either.
            m_failure = Failure::folder;
            m_errno = refused;
            m_problem = failed("the lock file could not be made at", m_file, refused);
            return;
        }
    }
    if (m_descriptor < 0) {
        m_failure = Failure::open;
        m_errno = errno;
        m_problem = failed("the lock file could not be opened at", m_file, errno);
        return;
    }
    struct stat status { };
    // Modes are narrowed only on a file opened for writing and owned by this user; a failed fchmod
    // is not acted on.
    if (writable && ::fstat(m_descriptor, &status) == 0 && status.st_uid == ::geteuid()
        && (status.st_mode & 077) != 0)
        ::fchmod(m_descriptor, 0600);
    int result;
    // A signal arriving during flock is retried, not taken as a failure.
    do
        result = ::flock(m_descriptor, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    // A read-only descriptor can still hold the lock; it just gets no holder line.
    if (result == 0) {
        m_state = State::held;
        if (writable)
            writeHolder(m_descriptor);
        return;
    }
    const int error = errno;
    if (error == EWOULDBLOCK) {
        m_state = State::heldElsewhere;
        // Where another holds the lock, its line is read before the descriptor is closed.
        m_holder = readHolder(m_descriptor);
    } else {
        m_failure = Failure::lock;
        m_errno = error;
        m_problem = failed("the lock file could not be locked at", m_file, error);
    }
    ::close(m_descriptor);
    m_descriptor = -1;
}

DataFolderLock::~DataFolderLock()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor); // lets go of the lock
}

} // namespace tidemark

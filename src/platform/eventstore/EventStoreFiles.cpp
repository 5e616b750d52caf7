/*
 * Carries out the event store's file work over POSIX calls: bounded reads that open without
 * blocking and accept only regular files, stamps of modification time, size and inode for telling
 * a change without reading, and writes that go to a flushed temporary file beside their target.
 * Path reads go through openRegular and readUpTo. OpenFolder keeps one directory handle, so its
 * reads use openat and readToEnd, which sizes its buffer from fstat. Temporary names carry a
 * 12-hex-digit tag that isOwnTemporary recognises, so removeStaleTemporaries can clear what a
 * killed write left.
 */
#include "platform/eventstore/EventStoreFiles.hpp"

#include "platform/eventstore/EventStoreTypes.hpp"

#include <QUuid>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tidemark::eventstore {

bool isHidden(const std::string& name)
{
    return !name.empty() && name.front() == '.';
}

bool endsWith(const std::string& text, std::string_view suffix)
{
    // The size check comes first so that the subtraction cannot wrap.
    return text.size() >= suffix.size()
        && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

namespace {

// Opens a file for reading without waiting on anything: a FIFO or a device opens at once
// and is turned away, like anything else that is not a regular file. -1 with `errno` set,
// or with `notRegular` true.
int openRegular(const fs::path& path, struct stat& st, bool& notRegular)
{
    // Reset so that a caller can tell a rejected file from a failed open.
    notRegular = false;
    // O_NONBLOCK makes opening a FIFO with no writer return at once, and O_NOCTTY keeps a terminal
    // from becoming the controlling terminal.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0) {
        // close may change errno, so fstat's error is kept for the caller, which checks for
        // ENOENT.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        notRegular = true;
        return -1;
    }
    return fd;
}

// Reads at most `limit + 1` bytes, so that a file that grew past the limit tells.
bool readUpTo(int fd, std::string& out, std::size_t limit)
{
    char buffer[16384];
    // Stops once `out` holds limit + 1 bytes. With limit 4096 and `out` empty, the first read asks
    // for min(16384, 4097) = 4097 bytes.
    while (out.size() <= limit) {
        const std::size_t want = std::min(sizeof buffer, limit + 1 - out.size());
        const ssize_t n = ::read(fd, buffer, want);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Zero bytes means the end of the file.
        if (n == 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

FileStamp stampFrom(const struct stat& st)
{
    // With tv_sec 2 and tv_nsec 5, mtimeNs is 2000000005.
    return FileStamp { qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
        qint64(st.st_size), quint64(st.st_ino) };
}

// Reads to the end of the file, or `limit + 1` bytes so that a file grown past the limit
// tells, into `out` without a copy. `expected` is the size fstat gave: as a regular file
// gives fewer bytes than asked only at its end, a short read that reaches it is the end,
// and a file of the size it had takes one read.
bool readToEnd(int fd, std::string& out, std::size_t expected, std::size_t limit)
{
    std::size_t total = 0;
    // One byte more than fstat reported lets growth show. With expected 100, want is 101, a read
    // of 100 bytes ends the loop, and the file took one read.
    std::size_t want = std::min(expected, limit) + 1;
    out.resize(want);
    for (;;) {
        const ssize_t n = ::read(fd, out.data() + total, want - total);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            out.clear();
            return false;
        }
        total += static_cast<std::size_t>(n);
        if (n == 0 || (total < want && total >= expected))
            break;
        // The buffer filled, so the file grew. The buffer then doubles, capped at limit + 1; with
        // want 101 it becomes 202.
        if (total == want) {
            // Holding limit + 1 bytes is enough for the caller to see that the file is too large.
            if (want > limit)
                break;
            want = std::min(limit + 1, want * 2);
            out.resize(want);
        }
    }
    // Drops the unread tail of the buffer.
    out.resize(total);
    return true;
}

} // namespace

std::optional<std::string> readSmallFile(const fs::path& path, std::string* problem)
{
    struct stat st { };
    bool notRegular = false;
    const int fd = openRegular(path, st, notRegular);
    // A missing or unreadable file yields none and leaves `problem` unset.
    if (fd < 0) {
        if (notRegular && problem)
            *problem = "not a regular file; ignored";
        return std::nullopt;
    }
    std::string text;
    // The fstat size is checked first so that a large file is never read. readUpTo still catches a
    // file that grew after fstat.
    const bool read
        = st.st_size <= qint64(largestSmallFile) && readUpTo(fd, text, largestSmallFile);
    ::close(fd);
    if (!read || text.size() > largestSmallFile) {
        if (problem)
            *problem = read || st.st_size > qint64(largestSmallFile)
                ? "larger than " + std::to_string(largestSmallFile) + " bytes; ignored"
                : "cannot be read";
        return std::nullopt;
    }
    // Drops a UTF-8 byte order mark.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    // Keeps only the first line, whether it ends in LF, CR or CRLF.
    const std::size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos)
        text.resize(end);
    // Only trailing spaces and tabs are trimmed; leading ones stay.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

ReadOutcome readWholeFile(const fs::path& path, std::string& out, std::size_t limit)
{
    struct stat st { };
    bool notRegular = false;
    const int fd = openRegular(path, st, notRegular);
    if (fd < 0) {
        if (notRegular)
            return ReadOutcome::notRegular;
        // ENOENT means the file went away between being named and being opened.
        return errno == ENOENT ? ReadOutcome::vanished : ReadOutcome::failed;
    }
    // A reported size of 0 is read anyway, still bounded by `limit`.
    if (st.st_size > 0 && std::size_t(st.st_size) > limit) {
        ::close(fd);
        return ReadOutcome::tooLarge;
    }
    out.clear();
    if (st.st_size > 0)
        out.reserve(static_cast<std::size_t>(st.st_size));
    const bool read = readUpTo(fd, out, limit);
    ::close(fd);
    if (!read)
        return ReadOutcome::failed;
    // The file grew past the limit while it was being read.
    if (out.size() > limit) {
        out.clear();
        return ReadOutcome::tooLarge;
    }
    return ReadOutcome::ok;
}

// If opendir fails, m_dir stays null, and every member treats that as an empty folder.
OpenFolder::OpenFolder(const fs::path& dir)
    : m_dir(::opendir(dir.c_str()))
{
}

OpenFolder::~OpenFolder()
{
    if (m_dir)
        ::closedir(m_dir);
}

// The source is left null, so its destructor closes nothing.
OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : m_dir(std::exchange(other.m_dir, nullptr))
{
}

std::vector<OpenFolder::Entry> OpenFolder::entries()
{
    std::vector<Entry> result;
    if (!m_dir)
        return result;
    ::rewinddir(m_dir);
    while (const dirent* entry = ::readdir(m_dir)) {
        const char* name = entry->d_name;
        // Skips only "." and ".."; other dot names are listed.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        result.push_back(Entry { name, entry->d_type });
    }
    return result;
}

std::optional<FileStamp> OpenFolder::stamp(const std::string& name) const
{
    struct stat st { };
    // Flags 0 make fstatat follow a link, relative to the held folder.
    if (!m_dir || ::fstatat(::dirfd(m_dir), name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return stampFrom(st);
}

ReadOutcome OpenFolder::read(const std::string& name, unsigned char type, std::string& out,
    FileStamp& stamp, std::size_t limit) const
{
    out.clear();
    if (!m_dir)
        return ReadOutcome::vanished;
    // A directory, FIFO, socket or device is rejected from the listing's type, without a system
    // call.
    if (type != DT_REG && type != DT_LNK && type != DT_UNKNOWN)
        return ReadOutcome::notRegular;
    // stamp follows the link and accepts only a regular file, so a link to a FIFO is never opened.
    if (type != DT_REG && !this->stamp(name))
        return ReadOutcome::notRegular; // or gone: neither is opened
    const int fd
        = ::openat(::dirfd(m_dir), name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // A second stamp tells a file that disappeared from one that turned into something else.
        if (error == ENOENT || !this->stamp(name))
            return ReadOutcome::vanished; // gone, or by now no regular file (a socket)
        errno = error;
        return ReadOutcome::failed;
    }
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return ReadOutcome::failed;
    }
    // Checked again after the open, since the entry can be replaced between stamp and openat.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadOutcome::notRegular;
    }
    // The stamp comes from the opened descriptor, so it describes the file that was actually read.
    stamp = stampFrom(st);
    if (st.st_size > 0 && std::size_t(st.st_size) > limit) {
        ::close(fd);
        return ReadOutcome::tooLarge;
    }
    // A negative size is clamped to 0.
    const bool read = readToEnd(fd, out, std::size_t(std::max<off_t>(st.st_size, 0)), limit);
    ::close(fd);
    if (!read)
        return ReadOutcome::failed;
    if (out.size() > limit) {
        out.clear();
        return ReadOutcome::tooLarge;
    }
    return ReadOutcome::ok;
}

void syncDirectory(const fs::path& dir)
{
    // Fsyncing the directory makes its entries durable; failures are ignored.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

[[noreturn]] void failWrite(const std::string& what, const fs::path& path, int error)
{
    throw EventStoreError(EventStoreError::Code::writeFailed,
        what + " " + path.string() + ": " + std::strerror(error), error, path);
}

mode_t newFileMode(const fs::path& dir)
{
    std::optional<std::string> first;
    std::error_code error;
    // With the error_code overload, an unreadable folder lists nothing and gives 0600.
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        std::string name = entry.path().filename().string();
        // Keeps the lexically smallest visible .ics name; any name not smaller than the current
        // one is skipped.
        if (isHidden(name) || !endsWith(name, ".ics") || (first && *first <= name))
            continue;
        struct stat st { };
        if (::stat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
            first = std::move(name);
    }
    struct stat st { };
    // Execute and special bits are dropped: 0755 becomes 0644.
    if (first && ::stat((dir / *first).c_str(), &st) == 0)
        return st.st_mode & 0666;
    return 0600;
}

namespace {

std::string randomTag()
{
    // Id128 is 32 lowercase hex digits without braces; the first 12 make the tag that
    // isOwnTemporary expects.
    return QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString();
}

} // namespace

fs::path writeTemporary(
    const fs::path& target, const std::string& content, const fs::path& modeFrom)
{
    const fs::path& from = modeFrom.empty() ? target : modeFrom;
    struct stat source { };
    const bool existing = ::stat(from.c_str(), &source) == 0 && S_ISREG(source.st_mode);
    // An existing file's set-ID and sticky bits are kept along with its permissions.
    mode_t mode = existing ? (source.st_mode & 07777) : newFileMode(target.parent_path());

    fs::path temp;
    int fd = -1;
    // EEXIST means a name clash, so a new tag is tried. Any other error, or a 17th clash, throws.
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = target.parent_path() / (target.filename().string() + "." + randomTag() + ".tmp");
        // O_EXCL and O_NOFOLLOW never reuse a file or follow a link. Mode 0600 keeps the content
        // private until fchmod.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && (errno != EEXIST || attempt >= 16))
            failWrite("cannot create", temp, errno);
    }
    // Saves errno before close and unlink, removes the partial file, then throws.
    auto fail = [&](const char* what) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        failWrite(what, temp, error);
    };
    if (existing && ::fchown(fd, source.st_uid, source.st_gid) != 0) {
        // The owner cannot be given; the group, when the process belongs to it.
        struct stat made { };
        // Falls back to the group alone. If the file still has another group, the group bits are
        // cleared.
        if (::fchown(fd, uid_t(-1), source.st_gid) != 0 && ::fstat(fd, &made) == 0
            && made.st_gid != source.st_gid)
            mode &= ~mode_t(S_IRWXG); // another group must not read what one group could
    }
    // Done after fchown, because fchown can clear set-user-ID and set-group-ID bits.
    if (::fchmod(fd, mode) != 0)
        fail("cannot set the mode of");
    std::size_t done = 0;
    // Partial writes resume where they stopped.
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write");
        }
        done += static_cast<std::size_t>(n);
    }
    // The content reaches the disk before the path is returned.
    if (::fsync(fd) != 0)
        fail("cannot flush");
    // close can report a deferred write error, so the file is removed then too.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        failWrite("cannot flush", temp, error);
    }
    return temp;
}

bool isOwnTemporary(const std::string& name)
{
    constexpr std::size_t tag = 12;
    constexpr std::string_view suffix = ".tmp";
    // The shortest accepted name is one character, a dot, the 12-digit tag and ".tmp", 18
    // characters in all.
    if (name.size() < 1 + 1 + tag + suffix.size() || !endsWith(name, suffix))
        return false;
    // For "a.ics.0123456789ab.tmp" (22 characters), at = 22 - 4 - 12 = 6, and name[5] is the dot.
    const std::size_t at = name.size() - suffix.size() - tag;
    if (name[at - 1] != '.')
        return false;
    // Only lowercase hex digits match, as QUuid produces.
    return std::all_of(name.begin() + std::ptrdiff_t(at), name.begin() + std::ptrdiff_t(at + tag),
        [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::vector<std::string> removeStaleTemporaries(
    const fs::path& dir, std::chrono::system_clock::time_point olderThan)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error))
        names.push_back(entry.path().filename().string());
    return removeStaleTemporaries(dir, olderThan, names);
}

std::vector<std::string> removeStaleTemporaries(const fs::path& dir,
    std::chrono::system_clock::time_point olderThan, const std::vector<std::string>& names)
{
    std::vector<std::string> removed;
    // Whole seconds, compared with the mtime's seconds; a file exactly at the limit stays.
    const auto limit
        = std::chrono::duration_cast<std::chrono::seconds>(olderThan.time_since_epoch()).count();
    for (const std::string& name : names) {
        if (!isOwnTemporary(name))
            continue;
        const fs::path path = dir / name;
        struct stat st { };
        // lstat never follows a link, so only regular files with such names are removed.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_mtim.tv_sec >= limit)
            continue;
        // A failed unlink is skipped, and the name is not reported.
        if (::unlink(path.c_str()) == 0)
            removed.push_back(name);
    }
    return removed;
}

std::string newFileName(
    const fs::path& dir, const std::string& uid, const std::set<fs::path>& claimed)
{
    // A safe UID is 1 to 200 characters from this set and does not start with a dot, so it holds
    // no slash and is not hidden.
    const bool safe = !uid.empty() && uid.size() <= 200 && !isHidden(uid)
        && std::all_of(uid.begin(), uid.end(), [](unsigned char c) {
               return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '@' || c == '+';
           });
    std::string stem
        = safe ? uid : QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    std::string name = stem + ".ics";
    // Tries "x.ics", then "x-2.ics", "x-3.ics" and so on, checking both the disk and the paths
    // already claimed.
    for (int n = 2; fs::exists(dir / name) || claimed.count(dir / name); ++n)
        name = stem + "-" + std::to_string(n) + ".ics";
    return name;
}

std::optional<FileStamp> stampOf(const fs::path& path)
{
    struct stat st { };
    // stat follows links, as OpenFolder::stamp does.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return stampFrom(st);
}

} // namespace tidemark::eventstore

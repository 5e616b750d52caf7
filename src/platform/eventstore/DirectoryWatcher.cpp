#include "platform/eventstore/DirectoryWatcher.hpp"

#include <QFile>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <system_error>
#include <thread>

#include <sys/inotify.h>
#include <unistd.h>

namespace tidemark {

namespace {

// QFileSystemWatcher's events for a folder, and the end of a write to a file in it: a program
// that writes its file in place (not to another name it then renames) has the file made at
// its first bytes, and a read between those and its last finds the file cut off; the end of
// the write brings the file whole.
constexpr std::uint32_t folderEvents
    = IN_ATTRIB | IN_MOVE | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_CLOSE_WRITE;

} // namespace

DirectoryWatcher::DirectoryWatcher(QObject* parent)
    : QObject(parent)
    , m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &DirectoryWatcher::readEvents);
}

DirectoryWatcher::~DirectoryWatcher()
{
    if (m_fd < 0)
        return;
    // The notifier lets go of the descriptor first, on this thread.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_byDescriptor.isEmpty()) {
        ::close(m_fd);
        return;
    }
    try {
        std::thread([fd = m_fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(m_fd);
    }
}

void DirectoryWatcher::addPaths(const QStringList& paths)
{
    if (m_fd < 0)
        return;
    for (const QString& path : paths) {
        if (path.isEmpty() || m_byPath.contains(path))
            continue;
        const int descriptor = ::inotify_add_watch(
            m_fd, QFile::encodeName(path).constData(), folderEvents | IN_ONLYDIR);
        if (descriptor < 0)
            continue;
        m_paths.append(path);
        m_byPath.insert(path, descriptor);
        m_byDescriptor[descriptor].append(path);
    }
}

void DirectoryWatcher::removePaths(const QStringList& paths)
{
    for (const QString& path : paths) {
        const auto found = m_byPath.constFind(path);
        if (found == m_byPath.constEnd())
            continue;
        const int descriptor = *found;
        m_byPath.erase(found);
        m_paths.removeOne(path);
        QStringList& names = m_byDescriptor[descriptor];
        names.removeOne(path);
        if (names.isEmpty()) {
            m_byDescriptor.remove(descriptor);
            ::inotify_rm_watch(m_fd, descriptor);
        }
    }
}

void DirectoryWatcher::forget(int descriptor)
{
    for (const QString& path : m_byDescriptor.take(descriptor)) {
        m_byPath.remove(path);
        m_paths.removeOne(path);
    }
}

void DirectoryWatcher::readEvents()
{
    alignas(inotify_event) std::array<char, 4096> buffer {};
    QStringList changed;
    bool overflowed = false;
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer.data(), buffer.size());
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            break;
        for (std::size_t at = 0; at + sizeof(inotify_event) <= std::size_t(length);) {
            inotify_event event {};
            std::memcpy(&event, buffer.data() + at, sizeof event);
            at += sizeof(inotify_event) + event.len;
            if (event.mask & IN_Q_OVERFLOW) {
                overflowed = true;
                continue;
            }
            for (const QString& path : m_byDescriptor.value(event.wd)) {
                if (!changed.contains(path))
                    changed.append(path);
            }
            // The folder went (or its watch did): the kernel has dropped the watch.
            if (event.mask & (IN_DELETE_SELF | IN_IGNORED | IN_UNMOUNT))
                forget(event.wd);
        }
    }
    // Events were lost: every folder may have changed.
    if (overflowed) {
        for (const QString& path : m_paths) {
            if (!changed.contains(path))
                changed.append(path);
        }
    }
    for (const QString& path : changed)
        Q_EMIT directoryChanged(path);
}

} // namespace tidemark

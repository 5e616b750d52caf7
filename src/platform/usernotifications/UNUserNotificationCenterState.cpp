#include "platform/usernotifications/UNUserNotificationCenterInternal.hpp"

#include "platform/usernotifications/NotificationCoding.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <tuple>

#include <sys/statvfs.h>
#include <unistd.h>

namespace tidemark {

namespace {

// Why nothing can be written in `folder` (or, where it is missing, in the nearest folder
// above it that exists), as the system says it: EACCES, EROFS, ENOSPC, ENOTDIR; 0 where
// nothing that can be seen from outside is in the way.
int folderWriteErrno(std::filesystem::path folder)
{
    std::error_code ignored;
    while (!folder.empty() && !std::filesystem::exists(folder, ignored)
        && folder != folder.parent_path())
        folder = folder.parent_path();
    if (!std::filesystem::is_directory(folder, ignored))
        return ENOTDIR;
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return errno;
    struct statvfs disk { };
    if (::statvfs(folder.c_str(), &disk) == 0 && disk.f_bavail == 0)
        return ENOSPC;
    return 0;
}

} // namespace

using namespace usernotifications;

namespace {

// Moves a kept file that cannot be read out of the way, so the program starts without it
// and nothing of it is lost. False when it stays where it is: it must not be written then.
bool keepUnreadableAside(const StateFile& file, const std::string& problem)
{
    std::string failure;
    const auto aside = file.moveAside(failure);
    if (aside.empty()) {
        usernotifications::logger().error(file.path() + " cannot be read (" + problem
            + ") nor kept aside (" + failure + "); it is left as it is and not written");
        return false;
    }
    usernotifications::logger().error(
        file.path() + " cannot be read (" + problem + "); kept aside as " + aside);
    return true;
}

} // namespace

// Whether the file may be written from now on.
bool UNUserNotificationCenter::loadAuthorization(const StateFile& file)
{
    try {
        auto loaded = file.load();
        if (!loaded.document)
            return loaded.problem.empty() || keepUnreadableAside(file, loaded.problem);
        const auto decoded = decodeAuthorization(*loaded.document);
        if (!decoded.authorization)
            return keepUnreadableAside(file, decoded.problem);
        m_authorization = { decoded.authorization->status, decoded.authorization->options };
        return true;
    } catch (const std::exception& error) {
        return keepUnreadableAside(file, error.what());
    }
}

bool UNUserNotificationCenter::loadPending(const StateFile& file)
{
    try {
        auto loaded = file.load();
        if (!loaded.document)
            return loaded.problem.empty() || keepUnreadableAside(file, loaded.problem);
        auto decoded = decodePendingDocument(*loaded.document);
        if (decoded.unreadable)
            return keepUnreadableAside(file, decoded.problem);
        bool writable = true;
        if (!decoded.dropped.empty()) {
            for (const auto& reason : decoded.dropped) {
                usernotifications::logger().error(
                    file.path() + ": a pending notification was dropped: " + reason);
            }
            // The next write leaves them out: the file as it was is kept first.
            std::string failure;
            const auto copy = file.copyAside(loaded.text, failure);
            if (copy.empty()) {
                usernotifications::logger().error(
                    "pending notifications are not kept for the next start: " + failure);
                writable = false;
            } else {
                usernotifications::logger().error(file.path() + " as it was is kept as " + copy);
            }
        }
        for (auto& stored : decoded.requests)
            insertPending(std::move(stored.request), stored.dueDate);
        for (auto& delivery : decoded.deliveries) {
            const auto [entry, added]
                = m_deliveries.try_emplace(std::move(delivery.identifier), delivery.date);
            if (!added)
                entry->second = std::max(entry->second, delivery.date);
        }
        return writable;
    } catch (const std::exception& error) {
        return keepUnreadableAside(file, error.what());
    }
}

void UNUserNotificationCenter::loadState()
{
    if (m_authorizationFile && !loadAuthorization(*m_authorizationFile))
        m_authorizationFile.reset();
    const auto folder = m_pendingFile
        ? std::filesystem::path(m_pendingFile->path()).parent_path().string()
        : std::string();
    // What the settings tell the person: the folder, and what is in the way of writing it.
    auto keep = [keeping = m_pendingKeeping, folder](bool kept) {
        std::lock_guard lock(keeping->mutex);
        if (kept)
            keeping->problem.reset();
        else
            keeping->problem.emplace(folder, folderWriteErrno(folder));
    };
    if (m_pendingFile && loadPending(*m_pendingFile)) {
        // Says so once while writes keep failing, and again after one has worked.
        auto reported = std::make_shared<std::atomic<bool>>(false);
        m_pendingWriter = std::make_unique<StateFileWriter>(
            *m_pendingFile, [reported, keep](const std::string& problem) {
                keep(problem.empty());
                if (problem.empty()) {
                    reported->store(false);
                } else if (!reported->exchange(true)) {
                    usernotifications::logger().error(
                        "pending notifications are not kept for the next start: " + problem);
                }
            });
    } else if (m_pendingFile) {
        keep(false);
    }
    m_pendingDirty = false;
}

void UNUserNotificationCenter::savePending()
{
    forgetOldDeliveries();
    m_pendingDirty = false;
    if (!m_pendingWriter)
        return;
    // A copy is taken here; coding and writing happen on the writer's thread.
    std::vector<StoredPendingRequest> snapshot;
    snapshot.reserve(m_queue.size());
    for (const auto& [key, pending] : m_queue) {
        snapshot.push_back({ pending->request, pending->dueDate });
    }
    std::vector<StoredDelivery> deliveries;
    deliveries.reserve(m_deliveries.size());
    for (const auto& [identifier, date] : m_deliveries)
        deliveries.push_back({ identifier, date });
    // Oldest first, so that the file reads in the order things happened.
    std::sort(deliveries.begin(), deliveries.end(), [](const auto& a, const auto& b) {
        return std::tie(a.date, a.identifier) < std::tie(b.date, b.identifier);
    });
    m_pendingWriter->post([snapshot = std::move(snapshot), deliveries = std::move(deliveries)] {
        return encodePendingDocument(snapshot, deliveries);
    });
}

} // namespace tidemark

/*
 * Manages pending requests and delivered notifications on the centre's thread. Pending requests
 * live in m_pending by identifier and are indexed in m_queue by due date and sequence number, with
 * each queue entry pointing into m_pending. insertPending and erasePending keep the two in step
 * and mark the state dirty, so the next update saves it. Public calls post their work through
 * onCentreThread and reply through a completion handler. Changes to pending requests call
 * scheduleUpdate, so delivery and the wake-up time are worked out again. Delivered notifications
 * are kept in m_delivered, and m_serverIds maps the server's ids back to their identifiers.
 */
#include "platform/usernotifications/UNUserNotificationCenterInternal.hpp"

#include "platform/foundation/UserDefaults.hpp"
#include "platform/usernotifications/NotificationCoding.hpp"
#include "platform/usernotifications/NotificationServer.hpp"
#include "platform/usernotifications/WallClock.hpp"

#include <algorithm>

namespace tidemark {

using namespace usernotifications;

// The checks run in this order: the request itself, then permission, then whether now plus the
// interval fits in a Date. Only a request that passes all three is stored, and an identifier
// already pending is replaced.
void UNUserNotificationCenter::addNotificationRequest(
    UNNotificationRequest request, std::function<void(std::optional<UNError>)> completionHandler)
{
    // Text is made valid UTF-8 as it comes in: it is kept in a JSON file and sent over D-Bus.
    onCentreThread(
        [this, request = withValidText(std::move(request)), completionHandler]() mutable {
            // A rejection is reported only when a handler was given; returning fail's void result
            // also ends the lambda.
            const auto fail = [&](UNError error) {
                if (completionHandler)
                    completionHandler(std::move(error));
            };
            if (auto problem = requestProblem(request))
                return fail(std::move(*problem));
            if (!isAllowed())
                return fail(
                    { UNError::Code::notificationsNotAllowed, "notifications are not allowed" });
            // A missing trigger or a zero interval makes the request due now, so the next update
            // delivers it if a server is available.
            const auto dueDate = checkedDateByAdding(
                m_clock->now(), request.trigger ? request.trigger->timeInterval : 0);
            if (!dueDate)
                return fail({ UNError::Code::invalidTrigger,
                    "the time interval reaches beyond the dates this program can hold" });
            insertPending(std::move(request), *dueDate);
            scheduleUpdate();
            if (completionHandler)
                completionHandler(std::nullopt);
        });
}

void UNUserNotificationCenter::insertPending(UNNotificationRequest request, Date dueDate)
{
    // The counter is shared with presentation, so values are unique but not consecutive. It orders
    // equal due dates by insertion and lets the old queue key be found again.
    const auto sequence = ++m_sequence;
    auto found = m_pending.find(request.identifier);
    if (found == m_pending.end()) {
        auto identifier = request.identifier;
        found
            = m_pending
                  .emplace(std::move(identifier), Pending { std::move(request), dueDate, sequence })
                  .first;
    } else {
        // Replaced in place: one look-up, and the entry keeps its address for the queue.
        auto& pending = found->second;
        // The old key must go before the fields change, or a queue entry would stay behind under a
        // date the request no longer has.
        m_queue.erase(QueueKey { pending.dueDate, pending.sequence });
        pending = Pending { std::move(request), dueDate, sequence };
    }
    // The queue holds a pointer to the map's entry, so every removal from m_pending must also drop
    // its queue key, as erasePending does.
    m_queue.emplace(QueueKey { dueDate, sequence }, &found->second);
    m_pendingDirty = true;
}

// Returns whether anything went, so callers schedule an update only when something changed.
bool UNUserNotificationCenter::erasePending(const std::string& identifier)
{
    const auto found = m_pending.find(identifier);
    if (found == m_pending.end())
        return false;
    m_queue.erase(QueueKey { found->second.dueDate, found->second.sequence });
    m_pending.erase(found);
    m_pendingDirty = true;
    return true;
}

void UNUserNotificationCenter::getPendingNotificationRequests(
    std::function<void(std::vector<UNNotificationRequest>)> completionHandler)
{
    onCentreThread([this, completionHandler] {
        std::vector<UNNotificationRequest> requests;
        // Listed in queue order: due date first, then insertion order.
        requests.reserve(m_queue.size());
        for (const auto& [key, pending] : m_queue)
            requests.push_back(pending->request);
        completionHandler(std::move(requests));
    });
}

void UNUserNotificationCenter::getPendingNotificationRequestsWithDueDates(
    std::function<void(std::vector<std::pair<UNNotificationRequest, Date>>)> completionHandler)
{
    onCentreThread([this, completionHandler] {
        std::vector<std::pair<UNNotificationRequest, Date>> requests;
        requests.reserve(m_queue.size());
        for (const auto& [key, pending] : m_queue)
            requests.emplace_back(pending->request, pending->dueDate);
        completionHandler(std::move(requests));
    });
}

void UNUserNotificationCenter::removePendingNotificationRequests(
    const std::vector<std::string>& identifiers)
{
    onCentreThread([this, identifiers] {
        bool changed = false;
        for (const auto& identifier : identifiers)
            changed = erasePending(validUtf8(identifier)) || changed;
        if (changed)
            scheduleUpdate();
    });
}

void UNUserNotificationCenter::removeAllPendingNotificationRequests()
{
    onCentreThread([this] {
        // With nothing pending there is nothing to save, so no update is scheduled.
        if (m_pending.empty())
            return;
        m_pending.clear();
        m_queue.clear();
        m_pendingDirty = true;
        scheduleUpdate();
    });
}

void UNUserNotificationCenter::getRecentDeliveries(
    std::function<void(std::unordered_map<std::string, Date>)> completionHandler)
{
    onCentreThread([this, completionHandler] {
        // Old records are dropped first, so the caller sees only those within deliveryRecordSpan.
        forgetOldDeliveries();
        completionHandler(m_deliveries);
    });
}

void UNUserNotificationCenter::forgetOldDeliveries()
{
    // Records older than now minus deliveryRecordSpan are removed; removing any marks the state
    // dirty, so the next save leaves them out of the file.
    const auto oldest = dateByAdding(m_clock->now(), -deliveryRecordSpan);
    // A record from the future (a clock set back) stays until its time has passed.
    if (std::erase_if(m_deliveries, [&](const auto& entry) { return entry.second < oldest; }) > 0)
        m_pendingDirty = true;
}

void UNUserNotificationCenter::getDeliveredNotifications(
    std::function<void(std::vector<UNNotification>)> completionHandler)
{
    onCentreThread([this, completionHandler] {
        // Pointers are sorted by the sequence given when each was shown, so the list runs oldest
        // first whatever order the map keeps.
        std::vector<const Delivered*> ordered;
        ordered.reserve(m_delivered.size());
        for (const auto& [identifier, delivered] : m_delivered)
            ordered.push_back(&delivered);
        std::sort(ordered.begin(), ordered.end(),
            [](const Delivered* a, const Delivered* b) { return a->sequence < b->sequence; });
        std::vector<UNNotification> notifications;
        notifications.reserve(ordered.size());
        for (const auto* delivered : ordered)
            notifications.push_back(delivered->notification);
        completionHandler(std::move(notifications));
    });
}

void UNUserNotificationCenter::removeDeliveredNotifications(
    const std::vector<std::string>& identifiers)
{
    onCentreThread([this, identifiers] {
        for (const auto& identifier : identifiers)
            eraseDelivered(validUtf8(identifier), true);
    });
}

void UNUserNotificationCenter::removeAllDeliveredNotifications()
{
    onCentreThread([this] {
        // Identifiers are copied first, because eraseDelivered removes entries from m_delivered
        // and would break a loop over it.
        std::vector<std::string> identifiers;
        for (const auto& [identifier, delivered] : m_delivered)
            identifiers.push_back(identifier);
        for (const auto& identifier : identifiers)
            eraseDelivered(identifier, true);
    });
}

void UNUserNotificationCenter::eraseDelivered(const std::string& identifier, bool closeOnServer)
{
    const auto found = m_delivered.find(identifier);
    if (found == m_delivered.end())
        return;
    // A notice whose server id has not come back yet has none. Its notify callback later finds no
    // current entry and closes it on the server.
    if (const auto serverId = found->second.serverId) {
        // Forgotten first, so the server's word that it closed it is not taken as the user's.
        m_serverIds.erase(*serverId);
        if (closeOnServer)
            m_server->closeNotification(*serverId);
    }
    m_delivered.erase(found);
}

} // namespace tidemark

/*
 * Checks the notification centre's kept files using only their format, in memory. The bytes are
 * parsed once as a JSON document, and that document is decoded both as the pending-requests file
 * and as the authorization file. Each decode must either report a non-empty problem or give values
 * that obey the adding rules. Those values must also survive encode, serialize, parse and decode
 * unchanged. The pending check then appends a request built from the bytes, due an hour after the
 * fixed clock, and round-trips again. The only state shared between checks is the fixed `now`.
 */
#include "NotificationFileChecks.hpp"

#include "FuzzCheck.hpp"

#include "platform/usernotifications/NotificationCoding.hpp"
#include "platform/usernotifications/StateFile.hpp"

#include <chrono>
#include <string>
#include <vector>

namespace tidemark::fuzz {

namespace {

// Every check reads the same fixed instant, so encodings and due dates do not depend on the real
// clock.
const Date& now = notificationsNow;

// Kept due dates go through a number of seconds: they may move by a rounding step.
bool nearlyEqual(Date a, Date b)
{
    return std::chrono::abs(a - b) <= std::chrono::microseconds(1);
}

// Failure text: the request written the way the pending file stores it.
std::string describe(const UNNotificationRequest& request)
{
    return StateFile::serialize(encodePendingRequest(request, now));
}

void checkRequest(const StoredPendingRequest& stored)
{
    const auto& request = stored.request;
    // The request must pass the same validation as one being added, and its due date must survive
    // the trip to seconds since 1970 and back.
    FUZZ_CHECK_THAT(!requestProblem(request), describe(request));
    FUZZ_CHECK_THAT(checkedDateFromTimeIntervalSince1970(timeIntervalSince1970(stored.dueDate)),
        describe(request));
    if (request.trigger && request.trigger->repeats) {
        // It falls due again later, never at once and for ever.
        for (const auto at : { stored.dueDate, now, dateByAdding(stored.dueDate, 86'400) }) {
            // The instants tried are the due date, now, and a day after the due date; whenever a
            // next repeat exists, it must lie strictly after the instant asked about.
            if (const auto next = nextRepeatDate(stored.dueDate, request.trigger->timeInterval, at))
                FUZZ_CHECK_THAT(*next > at, describe(request));
        }
    }
}

// The requests and the record of shown ones written as a kept file and read back: the same.
void checkWrittenAndReadBack(const std::vector<StoredPendingRequest>& requests,
    const std::vector<StoredDelivery>& deliveries)
{
    // The whole document goes through the same serializer and parser as the file on disk.
    const auto written = StateFile::serialize(encodePendingDocument(requests, deliveries));
    const auto reread = StateFile::parse(written);
    FUZZ_CHECK_THAT(reread.has_value(), written);
    const auto again = decodePendingDocument(*reread);
    // A document just written must decode fully: it must not be unreadable, and nothing may be
    // dropped.
    FUZZ_CHECK_THAT(!again.unreadable && again.dropped.empty(), written);
    FUZZ_CHECK_THAT(again.requests.size() == requests.size(), written);
    for (std::size_t i = 0; i < again.requests.size(); ++i) {
        FUZZ_CHECK_THAT(again.requests[i].request == requests[i].request, written);
        FUZZ_CHECK_THAT(nearlyEqual(again.requests[i].dueDate, requests[i].dueDate), written);
    }
    FUZZ_CHECK_THAT(again.deliveries.size() == deliveries.size(), written);
    for (std::size_t i = 0; i < again.deliveries.size(); ++i) {
        FUZZ_CHECK_THAT(again.deliveries[i].identifier == deliveries[i].identifier, written);
        FUZZ_CHECK_THAT(nearlyEqual(again.deliveries[i].date, deliveries[i].date), written);
    }
}

// An unreadable document must say why; a readable one must give a non-empty reason for each
// dropped entry and a non-empty identifier for each delivery.
void checkPending(const nlohmann::json& document, std::string_view bytes)
{
    const auto decoded = decodePendingDocument(document);
    if (decoded.unreadable) {
        FUZZ_CHECK(!decoded.problem.empty());
        return;
    }
    for (const auto& reason : decoded.dropped)
        FUZZ_CHECK(!reason.empty());
    for (const auto& stored : decoded.requests)
        checkRequest(stored);
    for (const auto& delivery : decoded.deliveries)
        FUZZ_CHECK(!delivery.identifier.empty());
    checkWrittenAndReadBack(decoded.requests, decoded.deliveries);

    // A request whose identifier and texts are the bytes, as the centre keeps one added.
    UNNotificationRequest request = requestOfBytes(bytes);
    // The text is made valid before the problem check, so only a request that is still invalid
    // skips the second round trip.
    request = withValidText(std::move(request));
    if (requestProblem(request))
        return;
    // Copies of the decoded lists are used, so the first round trip above compared the unchanged
    // lists.
    auto requests = decoded.requests;
    requests.push_back({ request, dateByAdding(now, 3600) });
    auto deliveries = decoded.deliveries;
    deliveries.push_back({ request.identifier, now });
    checkWrittenAndReadBack(requests, deliveries);
}

void checkAuthorization(const nlohmann::json& document)
{
    const auto decoded = decodeAuthorization(document);
    if (!decoded.authorization) {
        FUZZ_CHECK(!decoded.problem.empty());
        return;
    }
    const auto written = StateFile::serialize(encodeAuthorization(*decoded.authorization));
    const auto reread = StateFile::parse(written);
    FUZZ_CHECK_THAT(reread.has_value(), written);
    const auto again = decodeAuthorization(*reread);
    FUZZ_CHECK_THAT(again.authorization == decoded.authorization, written);
}

} // namespace

void checkNotificationFiles(std::string_view bytes)
{
    // Bytes that do not parse as a document are not checked further.
    if (const auto document = StateFile::parse(std::string(bytes))) {
        checkPending(*document, bytes);
        checkAuthorization(*document);
    }
}

UNNotificationRequest requestOfBytes(std::string_view bytes)
{
    UNNotificationRequest request;
    // The identifier is at most the first 64 bytes and the category at most the first 8; the body
    // is the second half, so 10 bytes give bytes 5 to 9.
    request.identifier = std::string(bytes.substr(0, 64));
    request.content.title = std::string(bytes);
    request.content.body = std::string(bytes.substr(bytes.size() / 2));
    request.content.categoryIdentifier = std::string(bytes.substr(0, 8));
    // The interval is 3600 seconds and the trigger repeats, which gives checkRequest a repeat to
    // test.
    request.trigger = UNTimeIntervalNotificationTrigger { 3600, true };
    return request;
}

} // namespace tidemark::fuzz

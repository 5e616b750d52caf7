/*
 * Checks notification requests against the centre's rules and converts pending requests, the
 * record of shown notifications, and the user's permission answer to and from the JSON kept
 * between runs. Decoding is done entry by entry: a document of the wrong shape is reported as
 * unreadable, while a single entry that cannot be used becomes a reason string in `dropped`, and
 * the rest still load. Decoded requests go through `requestProblem`, the same check applied to
 * requests being added. Text read from disk or from callers is passed through `validUtf8`, and the
 * date helpers return none instead of producing a time a `Date` cannot hold.
 */
#include "platform/usernotifications/NotificationCoding.hpp"

#include "platform/foundation/UserDefaults.hpp"

#include <array>
#include <cmath>
#include <utility>

namespace tidemark {

namespace {

// Used in both directions: encoding writes the name whose value matches the content's level, and
// decoding maps a name back to its value. A level missing from this table is simply not written.
constexpr std::array<std::pair<UNNotificationInterruptionLevel, const char*>, 4> levelNames { {
    { UNNotificationInterruptionLevel::passive, "passive" },
    { UNNotificationInterruptionLevel::active, "active" },
    { UNNotificationInterruptionLevel::timeSensitive, "timeSensitive" },
    { UNNotificationInterruptionLevel::critical, "critical" },
} };

// `authorizationStatusName` falls back to "notDetermined" for any status not listed here, so an
// unlisted status is kept as that one.
constexpr std::array<std::pair<UNAuthorizationStatus, const char*>, 5> statusNames { {
    { UNAuthorizationStatus::notDetermined, "notDetermined" },
    { UNAuthorizationStatus::denied, "denied" },
    { UNAuthorizationStatus::authorized, "authorized" },
    { UNAuthorizationStatus::provisional, "provisional" },
    { UNAuthorizationStatus::ephemeral, "ephemeral" },
} };

// Every option the centre knows; a kept answer with other bits was not written by it.
constexpr unsigned knownAuthorizationOptions = 127;

// The one format version of the kept files.
constexpr int formatVersion = 1;

// Reads an optional text field: absent leaves `out` as it is; present, it must be text.
bool readText(const nlohmann::json& object, const char* key, std::string& out, std::string& problem)
{
    const auto found = object.find(key);
    if (found == object.end())
        return true;
    // The reason names the key, e.g. `"title" is not text`, and the decoders then prefix it with
    // the request's identifier.
    if (!found->is_string()) {
        problem = std::string("\"") + key + "\" is not text";
        return false;
    }
    out = validUtf8(found->get_ref<const std::string&>());
    return true;
}

// A document without "version" is accepted. Only an integer equal to `formatVersion` passes, so
// 1.0, which is stored as a float, is refused. The `replace` handler lets `dump` print a string
// version with bad UTF-8 instead of throwing.
bool hasFormatVersion(const nlohmann::json& document, std::string& problem)
{
    const auto version = document.find("version");
    if (version == document.end())
        return true;
    if (version->is_number_integer() && version->get<long long>() == formatVersion)
        return true;
    problem = "written in a format this version does not know (\"version\": "
        + version->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ")";
    return false;
}

std::string describeDate(double seconds)
{
    // Prints the number as the JSON library writes numbers, so the message shows the value the way
    // the file spells it.
    return nlohmann::json(seconds).dump();
}

// Holds either `stored` or a non-empty `problem`, never both.
struct DecodedDelivery {
    std::optional<StoredDelivery> stored;
    std::string problem;
};

// The identifier must be present and non-empty. A missing date, a date that is not a number, and a
// date out of range all produce the same message.
DecodedDelivery decodeDelivery(const nlohmann::json& entry)
{
    DecodedDelivery decoded;
    if (!entry.is_object()) {
        decoded.problem = "a shown notification's entry that is not an object";
        return decoded;
    }
    StoredDelivery delivery;
    if (!readText(entry, "identifier", delivery.identifier, decoded.problem))
        return decoded;
    if (delivery.identifier.empty()) {
        decoded.problem = "a shown notification without an identifier";
        return decoded;
    }
    const auto date = entry.find("date");
    const auto when = date != entry.end() && date->is_number()
        ? checkedDateFromTimeIntervalSince1970(date->get<double>())
        : std::nullopt;
    if (!when) {
        decoded.problem = "\"" + delivery.identifier + "\": shown at no date this program can hold";
        return decoded;
    }
    delivery.date = *when;
    decoded.stored = std::move(delivery);
    return decoded;
}

} // namespace

const char* authorizationStatusName(UNAuthorizationStatus status)
{
    for (const auto& [value, name] : statusNames) {
        if (value == status)
            return name;
    }
    return "notDetermined";
}

// Matches exactly and is case-sensitive: "Denied" gives none, which `decodeAuthorization` reports
// as an unknown status.
std::optional<UNAuthorizationStatus> authorizationStatusFromName(const std::string& name)
{
    for (const auto& [value, text] : statusNames) {
        if (name == text)
            return value;
    }
    return std::nullopt;
}

std::optional<Date> checkedDateByAdding(Date date, TimeInterval seconds)
{
    // NaN or infinity would pass through the sum below, so they are refused first.
    if (!std::isfinite(seconds))
        return std::nullopt;
    // Checks the sum in seconds since 1970 before `dateByAdding` is trusted with it.
    if (!checkedDateFromTimeIntervalSince1970(timeIntervalSince1970(date) + seconds))
        return std::nullopt;
    return dateByAdding(date, seconds);
}

// A due date that has passed by more than an interval skips ahead from `now` rather than stepping
// through every missed slot. For example, due 100, interval 60, now 250: 160 is not after 250, so
// the next date is 310.
std::optional<Date> nextRepeatDate(Date dueDate, TimeInterval interval, Date now)
{
    auto next = checkedDateByAdding(dueDate, interval);
    if (next && *next <= now)
        next = checkedDateByAdding(now, interval);
    // An interval too small to move the clock would make the request due for ever.
    if (!next || *next <= now)
        return std::nullopt;
    return next;
}

// Checks run in order and the first failure is the one reported. A request without a trigger is
// accepted once it has an identifier. An interval of 59 is fine for a one-off trigger and refused
// when repeating.
std::optional<UNError> requestProblem(const UNNotificationRequest& request)
{
    if (request.identifier.empty())
        return UNError { UNError::Code::invalidRequest,
            "a notification request needs an identifier" };
    if (!request.trigger)
        return std::nullopt;
    const auto interval = request.trigger->timeInterval;
    if (!std::isfinite(interval) || interval <= 0)
        return UNError { UNError::Code::invalidTrigger,
            "the time interval must be greater than 0" };
    if (request.trigger->repeats && interval < 60)
        return UNError { UNError::Code::invalidTrigger,
            "the time interval must be at least 60 seconds when repeating" };
    // An interval wider than the whole span of representable dates cannot be added to any `Date`.
    if (interval > latestTimeIntervalSince1970 - earliestTimeIntervalSince1970)
        return UNError { UNError::Code::invalidTrigger,
            "the time interval reaches beyond the dates this program can hold" };
    return std::nullopt;
}

// Takes the request by value and returns the repaired copy, so the caller's request is left
// unchanged.
UNNotificationRequest withValidText(UNNotificationRequest request)
{
    request.identifier = validUtf8(request.identifier);
    auto& content = request.content;
    content.title = validUtf8(content.title);
    content.subtitle = validUtf8(content.subtitle);
    content.body = validUtf8(content.body);
    content.categoryIdentifier = validUtf8(content.categoryIdentifier);
    content.threadIdentifier = validUtf8(content.threadIdentifier);
    if (content.sound)
        content.sound->name = validUtf8(content.sound->name);
    return request;
}

UNNotificationCategory withValidText(UNNotificationCategory category)
{
    category.identifier = validUtf8(category.identifier);
    for (auto& action : category.actions) {
        action.identifier = validUtf8(action.identifier);
        action.title = validUtf8(action.title);
    }
    for (auto& intent : category.intentIdentifiers)
        intent = validUtf8(intent);
    category.hiddenPreviewsBodyPlaceholder = validUtf8(category.hiddenPreviewsBodyPlaceholder);
    category.categorySummaryFormat = validUtf8(category.categorySummaryFormat);
    return category;
}

// Title, body and category are always written, even when empty. Subtitle, thread and sound are
// written only when set, so decoding leaves them at their defaults. A sound with an empty name is
// still written, so it stays present.
nlohmann::json encodePendingRequest(const UNNotificationRequest& request, Date dueDate)
{
    const auto& content = request.content;
    nlohmann::json entry {
        { "identifier", request.identifier },
        { "dueDate", timeIntervalSince1970(dueDate) },
        { "title", content.title },
        { "body", content.body },
        { "categoryIdentifier", content.categoryIdentifier },
    };
    if (!content.subtitle.empty())
        entry["subtitle"] = content.subtitle;
    if (!content.threadIdentifier.empty())
        entry["threadIdentifier"] = content.threadIdentifier;
    if (content.sound)
        entry["sound"] = content.sound->name;
    for (const auto& [value, name] : levelNames) {
        if (value == content.interruptionLevel)
            entry["interruptionLevel"] = name;
    }
    if (request.trigger) {
        entry["trigger"] = {
            { "timeInterval", request.trigger->timeInterval },
            { "repeats", request.trigger->repeats },
        };
    }
    return entry;
}

// Each field is validated and any failure yields `problem` with `stored` empty. A successful
// result has passed the same `requestProblem` check as a new request.
DecodedPendingRequest decodePendingRequest(const nlohmann::json& entry)
{
    DecodedPendingRequest decoded;
    auto& problem = decoded.problem;
    if (!entry.is_object()) {
        problem = "an entry that is not an object";
        return decoded;
    }
    StoredPendingRequest stored;
    auto& request = stored.request;
    if (!readText(entry, "identifier", request.identifier, problem))
        return decoded;
    // Returns a copy of `decoded` with only `problem` set, prefixed by the identifier once one is
    // known, e.g. `"tide": no due date`.
    const auto fail = [&](std::string why) {
        problem = request.identifier.empty() ? why : "\"" + request.identifier + "\": " + why;
        return decoded;
    };

    const auto due = entry.find("dueDate");
    if (due == entry.end() || !due->is_number())
        return fail("no due date");
    const auto dueDate = checkedDateFromTimeIntervalSince1970(due->get<double>());
    if (!dueDate)
        return fail("a due date (" + describeDate(due->get<double>())
            + ") outside the dates this program can hold");
    stored.dueDate = *dueDate;

    auto& content = request.content;
    // Stops at the first field that is not text. `readText` has already written the reason, and
    // `fail` only adds the identifier to it.
    if (!readText(entry, "title", content.title, problem)
        || !readText(entry, "subtitle", content.subtitle, problem)
        || !readText(entry, "body", content.body, problem)
        || !readText(entry, "categoryIdentifier", content.categoryIdentifier, problem)
        || !readText(entry, "threadIdentifier", content.threadIdentifier, problem))
        return fail(problem);
    // A present "sound" key, even an empty string, makes `content.sound` set, which mirrors how it
    // is encoded.
    if (entry.contains("sound")) {
        std::string sound;
        if (!readText(entry, "sound", sound, problem))
            return fail(problem);
        content.sound = UNNotificationSound { std::move(sound) };
    }
    if (entry.contains("interruptionLevel")) {
        std::string level;
        if (!readText(entry, "interruptionLevel", level, problem))
            return fail(problem);
        bool known = false;
        for (const auto& [value, name] : levelNames) {
            if (level == name) {
                content.interruptionLevel = value;
                known = true;
            }
        }
        if (!known)
            return fail("an unknown interruption level \"" + level + "\"");
    }
    // A trigger without "repeats" is read as not repeating, while a "repeats" that is present must
    // be a boolean.
    if (const auto trigger = entry.find("trigger"); trigger != entry.end()) {
        if (!trigger->is_object())
            return fail("a trigger that is not an object");
        const auto interval = trigger->find("timeInterval");
        if (interval == trigger->end() || !interval->is_number())
            return fail("a trigger without a time interval");
        const auto repeats = trigger->find("repeats");
        if (repeats != trigger->end() && !repeats->is_boolean())
            return fail("a trigger whose \"repeats\" is not true or false");
        request.trigger = UNTimeIntervalNotificationTrigger { interval->get<double>(),
            repeats != trigger->end() && repeats->get<bool>() };
    }
    // A hand-edited file cannot schedule what adding a request would refuse, for example a
    // repeating interval of 30 seconds.
    if (const auto refused = requestProblem(request))
        return fail(refused->message);
    decoded.stored = std::move(stored);
    return decoded;
}

// Written in the order given, and each request's interruption level and trigger are kept only as
// described in `encodePendingRequest`.
nlohmann::json encodePendingDocument(const std::vector<StoredPendingRequest>& requests,
    const std::vector<StoredDelivery>& deliveries)
{
    auto entries = nlohmann::json::array();
    for (const auto& stored : requests)
        entries.push_back(encodePendingRequest(stored.request, stored.dueDate));
    nlohmann::json document { { "version", formatVersion }, { "pending", std::move(entries) } };
    // Left out while empty, so that a file without a record reads as it did.
    if (!deliveries.empty()) {
        auto shown = nlohmann::json::array();
        for (const auto& delivery : deliveries)
            shown.push_back(nlohmann::json { { "identifier", delivery.identifier },
                { "date", timeIntervalSince1970(delivery.date) } });
        document["delivered"] = std::move(shown);
    }
    return document;
}

// Only the document's shape makes it unreadable: not an object, an unknown version, or no
// "pending" list. Each bad entry only adds to `dropped`.
DecodedPendingDocument decodePendingDocument(const nlohmann::json& document)
{
    DecodedPendingDocument decoded;
    const auto unreadable = [&](std::string why) {
        decoded.unreadable = true;
        decoded.problem = std::move(why);
        return decoded;
    };
    if (!document.is_object())
        return unreadable("not a JSON object");
    // `hasFormatVersion` has written the reason into `decoded.problem`, and `unreadable` copies it
    // back into the same field while setting the flag.
    if (!hasFormatVersion(document, decoded.problem))
        return unreadable(decoded.problem);
    const auto entries = document.find("pending");
    if (entries == document.end() || !entries->is_array())
        return unreadable("no list of pending requests");
    // Loaded requests keep their file order, and a bad entry in the middle does not stop the ones
    // after it.
    for (const auto& entry : *entries) {
        auto request = decodePendingRequest(entry);
        if (request.stored)
            decoded.requests.push_back(std::move(*request.stored));
        else
            decoded.dropped.push_back(std::move(request.problem));
    }
    // The record of what was shown is read entry by entry too: one that can't be used is
    // dropped, and the pending requests stay whatever the record holds.
    const auto delivered = document.find("delivered");
    if (delivered == document.end())
        return decoded;
    // The requests already read are kept even when the record is malformed.
    if (!delivered->is_array()) {
        decoded.dropped.push_back("a record of shown notifications that is not a list");
        return decoded;
    }
    for (const auto& entry : *delivered) {
        auto delivery = decodeDelivery(entry);
        if (delivery.stored)
            decoded.deliveries.push_back(std::move(*delivery.stored));
        else
            decoded.dropped.push_back(std::move(delivery.problem));
    }
    return decoded;
}

// Options are written as their raw bit value, which `decodeAuthorization` checks against
// `knownAuthorizationOptions`.
nlohmann::json encodeAuthorization(const StoredAuthorization& authorization)
{
    return nlohmann::json {
        { "version", formatVersion },
        { "status", authorizationStatusName(authorization.status) },
        { "options", rawValue(authorization.options) },
    };
}

// Has no unreadable flag: any failure leaves `authorization` empty with `problem` set. A document
// without "options" decodes with `none`.
DecodedAuthorization decodeAuthorization(const nlohmann::json& document)
{
    DecodedAuthorization decoded;
    const auto unreadable = [&](std::string why) {
        decoded.problem = std::move(why);
        return decoded;
    };
    if (!document.is_object())
        return unreadable("not a JSON object");
    // The reason was already written by `hasFormatVersion`, so the result is returned as it
    // stands.
    if (!hasFormatVersion(document, decoded.problem))
        return decoded;
    StoredAuthorization authorization;
    const auto status = document.find("status");
    if (status == document.end() || !status->is_string())
        return unreadable("no status");
    const auto known = authorizationStatusFromName(status->get_ref<const std::string&>());
    if (!known)
        return unreadable("an unknown status");
    authorization.status = *known;
    if (const auto options = document.find("options"); options != document.end()) {
        // Negative numbers and floats fail `is_number_unsigned`, and any value above
        // `knownAuthorizationOptions` is refused, so the narrowing `get<unsigned>` below only sees
        // values within that bound.
        if (!options->is_number_unsigned()
            || options->get<unsigned long long>() > knownAuthorizationOptions)
            return unreadable("options that are not a set of known options");
        authorization.options = static_cast<UNAuthorizationOptions>(options->get<unsigned>());
    }
    decoded.authorization = authorization;
    return decoded;
}

} // namespace tidemark

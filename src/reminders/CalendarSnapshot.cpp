/*
 * Turns the stored identities of reminder sources and calendars into JSON and back, and matches a
 * stored identity against a live one. Decoding goes through strict readers that throw nlohmann
 * errors for a missing key or a value of the wrong type. Each decoder fills a local copy and moves
 * it into the target only once every field has been read, so a failed decode leaves the target as
 * it was. Matching tries the identifier first and falls back to the title and the other
 * attributes, comparing texts after canonical decomposition. The `to_json`/`from_json` overloads
 * let plain and ordered JSON share the same templates.
 */
#include "reminders/CalendarSnapshot.hpp"

#include <nlohmann/json.hpp>
#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/utf8.h>

#include <limits>

namespace tidemark::snapshot {

namespace {

// Accepts only JSON integers that fit int64: an unsigned value above INT64_MAX, such as 2^63,
// throws instead of coming out negative. Floating values such as 1.0 are rejected, and a missing
// key throws from `at`.
template <class Json> std::int64_t signedInteger(const Json& json, const char* key)
{
    const auto& value = json.at(key);
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()
            && value.template get<std::uint64_t>()
                > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            throw Json::type_error::create(
                302, std::string(key) + " does not fit a signed 64-bit integer", &value);
        return value.template get<std::int64_t>();
    }
    throw Json::type_error::create(302, std::string(key) + " must be an integer", &value);
}

template <class Json> std::uint64_t unsignedInteger(const Json& json, const char* key)
{
    const auto& value = json.at(key);
    if (!value.is_number_unsigned())
        throw Json::type_error::create(
            302, std::string(key) + " must be an unsigned integer", &value);
    return value.template get<std::uint64_t>();
}

// Only a JSON string is accepted; numbers and null are not turned into text.
template <class Json> std::string text(const Json& json, const char* key)
{
    const auto& value = json.at(key);
    if (!value.is_string())
        throw Json::type_error::create(302, std::string(key) + " must be a string", &value);
    return value.template get<std::string>();
}

template <class Json> void encode(Json& json, const SourceIdentifier& source)
{
    // Resetting to an empty object first means no key from an earlier value survives. The keys
    // written here are the ones `decode` reads.
    json = Json::object();
    json["sourceIdentifier"] = source.sourceIdentifier;
    json["sourceType"] = source.sourceType;
    json["title"] = source.title;
}

template <class Json> void decode(const Json& json, SourceIdentifier& source)
{
    // Fields are read into `read`, so a throw on "title" leaves `source` untouched.
    SourceIdentifier read;
    read.sourceIdentifier = text(json, "sourceIdentifier");
    read.sourceType = signedInteger(json, "sourceType");
    read.title = text(json, "title");
    source = std::move(read);
}

template <class Json> void encode(Json& json, const CalendarIdentifier& calendar)
{
    json = Json::object();
    json["title"] = calendar.title;
    json["type"] = calendar.type;
    json["allowedEntityTypes"] = calendar.allowedEntityTypes;
    Json source;
    encode(source, calendar.source);
    json["source"] = std::move(source);
    json["supportedEventAvailabilities"] = calendar.supportedEventAvailabilities;
    json["calendarIdentifier"] = calendar.calendarIdentifier;
}

template <class Json> void decode(const Json& json, CalendarIdentifier& calendar)
{
    CalendarIdentifier read;
    read.title = text(json, "title");
    read.type = signedInteger(json, "type");
    read.allowedEntityTypes = unsignedInteger(json, "allowedEntityTypes");
    // The nested source must be present and complete; its own decode throws otherwise.
    decode(json.at("source"), read.source);
    read.supportedEventAvailabilities = unsignedInteger(json, "supportedEventAvailabilities");
    read.calendarIdentifier = text(json, "calendarIdentifier");
    calendar = std::move(read);
}

bool wellFormedUtf8(const std::string& text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = std::int32_t(text.size());
    // ICU's UTF-8 macros take int32 lengths, so a text longer than that is treated as not UTF-8.
    if (std::size_t(length) != text.size())
        return false;
    for (std::int32_t at = 0; at < length;) {
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        // U8_NEXT yields a negative code point for an ill-formed or truncated sequence.
        if (c < 0)
            return false;
    }
    return true;
}

// Texts that differ only in how a character is composed ("é" as one code point or as "e" and
// a combining accent) are the same name: account and list names come from other devices and
// servers, each of which may normalise differently. Texts that are no UTF-8 compare as bytes.
bool canonicallyEqual(const std::string& a, const std::string& b)
{
    // Identical bytes match at once, and this is also the only way two texts that are not UTF-8
    // can match.
    if (a == b)
        return true;
    if (!wellFormedUtf8(a) || !wellFormedUtf8(b))
        return false;
    UErrorCode status = U_ZERO_ERROR;
    // The NFD instance is a singleton owned by ICU and must not be deleted.
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return false;
    std::string normalA;
    std::string normalB;
    icu::StringByteSink<std::string> sinkA(&normalA);
    icu::StringByteSink<std::string> sinkB(&normalB);
    // Both calls share `status`. ICU calls do nothing once it holds a failure, so a failure in
    // either call makes the result false.
    nfd->normalizeUTF8(
        0, icu::StringPiece(a.data(), std::int32_t(a.size())), sinkA, nullptr, status);
    nfd->normalizeUTF8(
        0, icu::StringPiece(b.data(), std::int32_t(b.size())), sinkB, nullptr, status);
    return U_SUCCESS(status) && normalA == normalB;
}

} // namespace

bool SourceIdentifier::isEqual(const LiveSource& source) const
{
    // Equal identifiers are enough. Otherwise the source type and the title must both agree.
    if (canonicallyEqual(sourceIdentifier, source.sourceIdentifier))
        return true;
    return sourceType == source.sourceType && canonicallyEqual(title, source.title);
}

bool CalendarIdentifier::isEqual(const LiveCalendar& calendar) const
{
    if (canonicallyEqual(calendarIdentifier, calendar.calendarIdentifier))
        return true;
    // When the live calendar has no source, the fallback can never match. Every listed attribute
    // must agree.
    return canonicallyEqual(title, calendar.title) && type == calendar.type
        && allowedEntityTypes == calendar.allowedEntityTypes && calendar.source
        && source.isEqual(*calendar.source)
        && supportedEventAvailabilities == calendar.supportedEventAvailabilities;
}

// These overloads are what nlohmann finds for both JSON flavours; each one hands off to the shared
// templates.
void to_json(nlohmann::json& json, const SourceIdentifier& source)
{
    encode(json, source);
}
void to_json(nlohmann::ordered_json& json, const SourceIdentifier& source)
{
    encode(json, source);
}
void from_json(const nlohmann::json& json, SourceIdentifier& source)
{
    decode(json, source);
}
void from_json(const nlohmann::ordered_json& json, SourceIdentifier& source)
{
    decode(json, source);
}
void to_json(nlohmann::json& json, const CalendarIdentifier& calendar)
{
    encode(json, calendar);
}
void to_json(nlohmann::ordered_json& json, const CalendarIdentifier& calendar)
{
    encode(json, calendar);
}
void from_json(const nlohmann::json& json, CalendarIdentifier& calendar)
{
    decode(json, calendar);
}
void from_json(const nlohmann::ordered_json& json, CalendarIdentifier& calendar)
{
    decode(json, calendar);
}

} // namespace tidemark::snapshot

namespace tidemark {

AnyListObjectWrapper::AnyListObjectWrapper(std::string id, std::string title)
    : m_id(std::move(id))
    , m_title(std::move(title))
{
}

std::string AnyListObjectWrapper::id() const
{
    return m_id;
}
void AnyListObjectWrapper::setId(std::string id)
{
    m_id = std::move(id);
}
std::string AnyListObjectWrapper::title() const
{
    return m_title;
}
void AnyListObjectWrapper::setTitle(std::string title)
{
    m_title = std::move(title);
}

// Built through the accessors, so it carries the current id and title.
AnyList AnyListObjectWrapper::toAnyList() const
{
    return AnyList { id(), title() };
}

} // namespace tidemark

/*
 * Tests how a stored calendar or source recognises a live one. A matching identifier alone is
 * enough; otherwise every other property must agree, with texts compared by canonical Unicode
 * equivalence. Also checks the JSON coding: key order, values outside known ranges, and rejection
 * of missing or mistyped keys. Finally checks that the list wrapper's toAnyList reads through its
 * overridable title accessor.
 */
#include "reminders/CalendarSnapshot.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace tidemark::snapshot {

namespace {

const SourceIdentifier iCloud { "SRC-1", 2, "iCloud" };
// Fields in coding order: title, type, allowed entity types, source, availabilities, calendar
// identifier.
const CalendarIdentifier groceries { "Groceries", 1, 2, iCloud, 0, "CAL-1" };

LiveCalendar liveGroceries()
{
    // The same values in LiveCalendar's order (identifier first), so an unchanged copy matches
    // field for field.
    return LiveCalendar { "CAL-1", "Groceries", 1, 2, LiveSource { "SRC-1", 2, "iCloud" }, 0 };
}

} // namespace

TEST(CalendarSnapshot, MatchesByIdentifierElseByEveryOtherProperty)
{
    struct Case {
        const char* name;
        std::function<void(LiveCalendar&)> change;
        bool expected;
    };
    const Case cases[] = {
        { "the same calendar", [](LiveCalendar&) {}, true },
        { "same identifier, everything else differs",
            [](LiveCalendar& c) {
                c.title = "Other";
                c.type = 4;
                c.allowedEntityTypes = 1;
                // The source is optional; once the identifier matches, even its absence doesn't
                // matter.
                c.source.reset();
                c.supportedEventAvailabilities = 15;
            },
            true },
        { "new identifier, all else agrees",
            [](LiveCalendar& c) { c.calendarIdentifier = "CAL-2"; }, true },
        { "new identifier, source known by type and title",
            [](LiveCalendar& c) {
                c.calendarIdentifier = "CAL-2";
                c.source->sourceIdentifier = "SRC-9";
            },
            true },
        { "new identifier and title",
            [](LiveCalendar& c) {
                c.calendarIdentifier = "CAL-2";
                c.title = "groceries";
            },
            false },
        { "new identifier and type",
            [](LiveCalendar& c) {
                c.calendarIdentifier = "CAL-2";
                c.type = 0;
            },
            false },
        { "new identifier and entity types",
            [](LiveCalendar& c) {
                c.calendarIdentifier = "CAL-2";
                c.allowedEntityTypes = 3;
            },
            false },
        { "new identifier and availabilities",
            [](LiveCalendar& c) {
                c.calendarIdentifier = "CAL-2";
                c.supportedEventAvailabilities = 1;
            },
            false },
        { "new identifier, another account",
            [](LiveCalendar& c) {
                // Replaces the contents of the source that liveGroceries always sets, so the
                // dereference is valid.
                c.calendarIdentifier = "CAL-2";
                *c.source = LiveSource { "SRC-9", 2, "Work" };
            },
            false },
        { "new identifier, no account",
            [](LiveCalendar& c) {
                c.calendarIdentifier = "CAL-2";
                c.source.reset();
            },
            false },
    };
    for (const auto& c : cases) {
        // Each case starts from an unchanged calendar, so changes never add up across cases.
        auto live = liveGroceries();
        c.change(live);
        EXPECT_EQ(groceries.isEqual(live), c.expected) << c.name;
    }

    // A source matches by its identifier, or else by type and title together; the title comparison
    // keeps case ("icloud" fails).
    EXPECT_TRUE(iCloud.isEqual(LiveSource { "SRC-1", 7, "Other" }));
    EXPECT_TRUE(iCloud.isEqual(LiveSource { "SRC-2", 2, "iCloud" }));
    EXPECT_FALSE(iCloud.isEqual(LiveSource { "SRC-2", 3, "iCloud" }));
    EXPECT_FALSE(iCloud.isEqual(LiveSource { "SRC-2", 2, "icloud" }));
}

// A name written by one device with a composed "é" (U+00E9) and by another with "e" and a
// combining acute accent (U+0301) is the same name; a different letter or accent is not, and
// bytes that are no UTF-8 are compared as they stand.
TEST(CalendarSnapshot, TextsCompareByCanonicalEquivalence)
{
    const std::string composed = "Caf\xC3\xA9";
    const std::string decomposed = "Cafe\xCC\x81";
    // Uses the combining grave accent, a different accent from decomposed's.
    const std::string grave = "Cafe\xCC\x80";
    // Every text here uses the composed form, so each case tests one field against its decomposed
    // twin.
    const CalendarIdentifier cafe { composed, 1, 2,
        SourceIdentifier { "SRC-\xC3\xA9", 2, composed }, 0, "CAL-\xC3\xA9" };
    const auto live
        = [&](std::string id, std::string title, std::string sourceId, std::string sourceTitle) {
              return LiveCalendar { std::move(id), std::move(title), 1, 2,
                  LiveSource { std::move(sourceId), 2, std::move(sourceTitle) }, 0 };
          };
    struct Case {
        const char* name;
        LiveCalendar calendar;
        bool expected;
    };
    // In the first case only the identifier matches, after normalising; the "x" fields show
    // nothing else is needed. "Caf\xE9" is not UTF-8 and must not be read as the composed name.
    const Case cases[] = {
        { "identifier decomposed", live("CAL-e\xCC\x81", "x", "x", "x"), true },
        { "title and account title decomposed", live("CAL-2", decomposed, "SRC-9", decomposed),
            true },
        { "account identifier decomposed", live("CAL-2", decomposed, "SRC-e\xCC\x81", "x"), true },
        { "another accent", live("CAL-2", grave, "SRC-9", decomposed), false },
        { "the bare letter", live("CAL-2", "Cafe", "SRC-9", decomposed), false },
        { "no UTF-8", live("CAL-2", "Caf\xE9", "SRC-9", decomposed), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(cafe.isEqual(c.calendar), c.expected) << c.name;

    EXPECT_TRUE(cafe.source.isEqual(LiveSource { "SRC-9", 2, decomposed }));
    EXPECT_FALSE(cafe.source.isEqual(LiveSource { "SRC-9", 2, grave }));
    // Invalid UTF-8 titles are compared byte for byte: the same byte matches, a different byte
    // does not.
    const SourceIdentifier latin1 { "SRC-1", 2, "Caf\xE9" };
    EXPECT_TRUE(latin1.isEqual(LiveSource { "SRC-2", 2, "Caf\xE9" }));
    EXPECT_FALSE(latin1.isEqual(LiveSource { "SRC-2", 2, "Caf\xE8" }));
}

TEST(CalendarSnapshot, CodingKeepsKeyOrderAndUnknownValuesAndRejectsMissingKeys)
{
    // Values outside any known range survive the round trip: type 99, the largest unsigned 64-bit
    // mask, and source type -5.
    const CalendarIdentifier odd { "Odd", 99, 0xFFFFFFFFFFFFFFFFull,
        SourceIdentifier { "S", -5, "T" }, 7, "C" };
    // ordered_json keeps insertion order, so the dump shows the exact key order the encoder
    // writes.
    const nlohmann::ordered_json encoded = odd;
    EXPECT_EQ(encoded.dump(),
        R"({"title":"Odd","type":99,"allowedEntityTypes":18446744073709551615,)"
        R"("source":{"sourceIdentifier":"S","sourceType":-5,"title":"T"},)"
        R"("supportedEventAvailabilities":7,"calendarIdentifier":"C"})");
    EXPECT_EQ(nlohmann::ordered_json::parse(encoded.dump()).get<CalendarIdentifier>(), odd);
    // Plain json sorts its keys, so decoding must not depend on key order.
    EXPECT_EQ(nlohmann::json::parse(encoded.dump()).get<CalendarIdentifier>(), odd);

    const std::string valid = encoded.dump();
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> breakIt;
    };
    // Each case breaks one thing in a valid document: a missing key, a text or fraction where an
    // integer belongs, a type above the signed 64-bit maximum, or a negative unsigned mask.
    const Case cases[] = {
        { "source lacks sourceType", [](nlohmann::json& j) { j["source"].erase("sourceType"); } },
        { "no calendar identifier", [](nlohmann::json& j) { j.erase("calendarIdentifier"); } },
        { "type as text", [](nlohmann::json& j) { j["type"] = "1"; } },
        { "type with a fraction", [](nlohmann::json& j) { j["type"] = 1.5; } },
        { "type beyond signed 64 bits",
            [](nlohmann::json& j) { j["type"] = 9223372036854775808ull; } },
        { "negative mask", [](nlohmann::json& j) { j["allowedEntityTypes"] = -1; } },
        { "title as number", [](nlohmann::json& j) { j["title"] = 5; } },
        { "source as text", [](nlohmann::json& j) { j["source"] = "S"; } },
    };
    for (const auto& c : cases) {
        // Parsed anew from the valid text, so each case breaks only its own key.
        auto json = nlohmann::json::parse(valid);
        c.breakIt(json);
        // nlohmann::json::exception is the library's common base, so any of its error kinds
        // passes.
        EXPECT_THROW(json.get<CalendarIdentifier>(), nlohmann::json::exception) << c.name;
    }
}

namespace {

// Overrides title so the test can see whether toAnyList goes through the accessor or reads the
// stored field.
class UppercaseTitle : public AnyListObjectWrapper {
public:
    using AnyListObjectWrapper::AnyListObjectWrapper;
    std::string title() const override
    {
        auto text = AnyListObjectWrapper::title();
        // Each byte is cast to unsigned char, since std::toupper needs a value in that range.
        for (auto& ch : text)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        return text;
    }
};

} // namespace

TEST(CalendarSnapshot, ListWrapperReadsThroughItsAccessors)
{
    UppercaseTitle wrapper("L", "home");
    EXPECT_EQ(wrapper.toAnyList(), (AnyList { "L", "HOME" }));
    // After the setters the override still applies, so toAnyList gives "WORK", not the stored
    // "work".
    wrapper.setId("M");
    wrapper.setTitle("work");
    EXPECT_EQ(wrapper.toAnyList(), (AnyList { "M", "WORK" }));
}

} // namespace tidemark::snapshot

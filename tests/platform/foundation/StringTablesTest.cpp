/*
 * Tests check the built-in string tables and the `localized` lookup that formats their texts.
 * Every table's keys are listed, and each text is parsed as an ICU message pattern. Texts are
 * formatted with arguments and plural choices, the quick plain formatter is compared against ICU's
 * own output, and every text is held to one quotation style and one style of failure sentence.
 * Missing keys and tables fall back to the key itself. Further tests check the app's reported name
 * and versions, and that generated identifiers are uppercase version-four UUIDs.
 */
#include "platform/foundation/StringTables.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/Uuid.hpp"

#include <gtest/gtest.h>

#include <unicode/msgfmt.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

namespace tidemark {
namespace {

TEST(StringTablesTest, EveryNamedTableIsBuiltInAndEveryTextIsAValidPattern)
{
    // Comparing as sets makes a missing table and an extra table both fail, whatever order
    // `stringTableNames` gives them in.
    const std::set<std::string> expected { "Localizable", "Controls", "Time", "Notifications",
        "Navigation", "Settings", "Onboarding", "WhatsNew", "Reminders", "MainMenu", "Support",
        "Undo", "TaskLists" };
    const auto names = stringTableNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    for (const auto& table : names) {
        for (const auto& key : stringTableKeys(table)) {
            UErrorCode status = U_ZERO_ERROR;
            // With no arguments `localized` gives the stored text as it stands, so this parses the
            // raw pattern. A malformed one, such as an unmatched brace, leaves a failure code in
            // `status`.
            icu::MessageFormat format(icu::UnicodeString::fromUTF8(localized(table, key)),
                icu::Locale::getEnglish(), status);
            EXPECT_TRUE(U_SUCCESS(status)) << table << "/" << key;
        }
    }
}

TEST(StringTablesTest, LookUpWithArgumentsAndPlurals)
{
    EXPECT_EQ(localized("Undo", "new_reminder_label"), "New Reminder");
    // The key itself carries the source's placeholders. The count picks the plural branch: 1 takes
    // "one", 3 takes "other", and `#` becomes the number.
    EXPECT_EQ(localized("MainMenu", "remove_selected_items_label %d", 1), "Remove 1 Reminder");
    EXPECT_EQ(localized("MainMenu", "remove_selected_items_label %d", 3), "Remove 3 Reminders");
    // `%@` keys take strings, here the app's own name from `AppInfo`.
    EXPECT_EQ(localized("MainMenu", "quit_label %@", AppInfo::name()), "Quit Tidemark");
    EXPECT_EQ(localized("WhatsNew", "page_indicator %d %d", 2, 5), "2 of 5");
    EXPECT_EQ(localized("WhatsNew", "whats_new_in_app_name_title %@", "Tidemark"),
        "What's New in Tidemark");
    // A `%lld` key still takes a plain int here.
    EXPECT_EQ(localized("Localizable", "snooze_minute_button_label %lld", 15), "Snooze 15 Minutes");
    EXPECT_EQ(localized("Localizable", "snooze_hour_button_label %lld", 1), "Snooze 1 Hour");
    // A text without arguments is taken as it stands, apostrophes and all.
    EXPECT_EQ(localized("WhatsNew", "menu_item_label"), "What's New");
}

// The tables' patterns are formatted without ICU where they are plain; every text that path
// gives must be ICU's, and every pattern of the tables must take that path.
TEST(StringTablesTest, PlainPatternsAreFormattedAsIcuFormatsThem)
{
    // Each table pattern is tried against every set. Only sets the plain formatter accepts are
    // compared, so a set whose shape does not fit the pattern simply yields nothing. The sets
    // cover zero, negatives, large numbers, strings holding braces, apostrophes and `#`, an empty
    // string, and up to four arguments.
    const std::vector<std::vector<MessageArgument>> argumentSets {
        {},
        { 0 },
        { 1 },
        { -1 },
        { 2, 1 },
        { 5, "Tidemark" },
        { 21, 1000 },
        { 1234567, -1234 },
        { 999999999999999LL, 0 },
        { "Tidemark", "a {0} text’s" },
        { "it's", "#" },
        { "", 1 },
        { 1, "Tidemark", "Tidemark" },
        { "Tidemark", "~/a folder", "root", "a command" },
    };
    int plainPatterns = 0;
    for (const auto& table : stringTableNames()) {
        for (const auto& key : stringTableKeys(table)) {
            const std::string pattern = localized(table, key);
            bool plain = false;
            for (const auto& arguments : argumentSets) {
                const auto quick = detail::formatPlainMessage(pattern, arguments);
                const auto icu = detail::formatMessageWithIcu(pattern, arguments);
                // ICU's result is required and compared only where the plain path produced a text.
                if (quick) {
                    plain = true;
                    ASSERT_TRUE(icu) << table << "/" << key << ": ICU cannot format it";
                    EXPECT_EQ(*quick, *icu) << table << "/" << key;
                }
            }
            // Every table pattern must be accepted with at least one argument set, so no table
            // text reaches ICU's slower path in use.
            EXPECT_TRUE(plain) << table << "/" << key << " is not formatted without ICU";
            plainPatterns += plain;
        }
    }
    // A floor on the count keeps the loops from passing vacuously, for example if the table
    // listing came back empty.
    EXPECT_GT(plainPatterns, 100);

    // Shapes the tables may come to hold: those read without ICU give its text, the others
    // are left to it.
    struct Case {
        const char* pattern;
        std::vector<MessageArgument> arguments;
        bool plain;
    };
    // `true` marks shapes the plain formatter must accept and match ICU on. `false` marks those it
    // must decline: doubled or quoted apostrophes, a quoted `#`, plural offsets, number and select
    // formats, non-integer or string plural arguments, an index past the argument list, named or
    // zero-padded arguments, a plural without `other`, duplicate selectors, unbalanced braces, and
    // a very large integer. A lone apostrophe and a `#` outside any plural stay plain.
    const Case cases[] = {
        { "{0, plural, one {# day} other {# days}} left", { 1 }, true },
        { "{0, plural, one {# day} other {# days}} left", { -1 }, true },
        { "{0, plural, one {# day} other {# days}} left", { 1500 }, true },
        { "{0,plural,=0{none}one{one}other{#, {1}}}", { 0, "x" }, true },
        { "{0,plural,=0{none}one{one}other{#, {1}}}", { 7, "x" }, true },
        { "{0, plural, =1 {exactly one} one {# one} other {#}}", { 1 }, true },
        { "{0, plural, other {# of {1, plural, one {# item} other {# items}}}}", { 3, 1 }, true },
        { "{ 0 } and {1}", { "a", 2 }, true },
        { "Don't {0}", { "stop" }, true },
        { "Half # of {0}", { 3 }, true },
        { "It''s {0}", { "x" }, false },
        { "'{0}' is {0}", { "x" }, false },
        { "{0, plural, one {'#' one} other {#}}", { 1 }, false },
        { "{0, plural, offset:1 one {# one} other {#}}", { 2 }, false },
        { "{0, number}", { 2 }, false },
        { "{0, select, a {A} other {B}}", { "a" }, false },
        { "{0}", { 2.5 }, false },
        { "{0, plural, one {#} other {#}}", { 1.5 }, false },
        { "{0, plural, one {#} other {#}}", { "text" }, false },
        { "{1}", { "only one" }, false },
        { "{name}", { "x" }, false },
        { "{00}", { "x" }, false },
        { "{0, plural, one {#}}", { 1 }, false },
        { "{0, plural, one {#} one {#} other {#}}", { 1 }, false },
        { "unmatched {0", { "x" }, false },
        { "unmatched }", {}, false },
        { "{0}", { 1234567890123456789LL }, false },
    };
    for (const auto& c : cases) {
        const auto quick = detail::formatPlainMessage(c.pattern, c.arguments);
        // `value_or` shows the text the plain path produced when it accepted a shape it should
        // have declined.
        EXPECT_EQ(quick.has_value(), c.plain) << c.pattern << ": " << quick.value_or("");
        if (quick) {
            const auto icu = detail::formatMessageWithIcu(c.pattern, c.arguments);
            ASSERT_TRUE(icu) << c.pattern;
            EXPECT_EQ(*quick, *icu) << c.pattern;
        }
    }
    // What the shapes left to ICU give through `localized` is ICU's: a missing key in a
    // pattern of its own, quoted.
    EXPECT_EQ(localized("Undo", "no_such_key '{0}' {0}", "x"), "no_such_key {0} x");
}

// Every text writes quotations one way (“ ”, opened and closed; the apostrophe straight), and
// every text that tells of a failure is written one way: whole sentences, each begun with a
// capital and ended with a full stop (what happened, then what to do), no detail in brackets
// and no fragment of a program's own words.
TEST(StringTablesTest, OneKindOfQuotationMarksAndOneStyleOfFailureTexts)
{
    // Keys are classed by substrings. `retry` and `discard` are tested first, so a button key that
    // also contains "fail" is not counted.
    const auto isFailure = [](const std::string& key) {
        // The failure rows' buttons are no texts of a failure.
        if (key.find("retry") != std::string::npos || key.find("discard") != std::string::npos)
            return false;
        for (const char* part : { "fail", "cannot_save", "_missing_", "not_opened", "unreachable",
                 "malformed", "no_feed", "not_installed", "_broken_", "moved_aside_label" }) {
            if (key.find(part) != std::string::npos)
                return true;
        }
        return false;
    };
    // Counts overlapping matches by restarting one byte past each hit; for the multi-byte quote
    // marks this equals a plain count.
    const auto count = [](const std::string& text, std::string_view part) {
        int found = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++found;
        return found;
    };
    int failures = 0;
    for (const auto& table : stringTableNames()) {
        for (const auto& key : stringTableKeys(table)) {
            const std::string pattern = localized(table, key);
            const std::string where = table + "/" + key + ": " + pattern;
            // Straight double quotes and curly single quotes are banned outright. Curly double
            // quotes only need to balance in number.
            EXPECT_EQ(pattern.find('"'), std::string::npos) << where;
            EXPECT_EQ(pattern.find("‘"), std::string::npos) << where;
            EXPECT_EQ(pattern.find("’"), std::string::npos) << where;
            EXPECT_EQ(count(pattern, "“"), count(pattern, "”")) << where;
            // Failure titles are skipped; only the body texts must be whole sentences.
            if (!isFailure(key) || key.ends_with("_title")
                || key.find("_title ") != std::string::npos)
                continue;
            ++failures;
            // A name or a folder for each value, and a sentence for the reason a phrase ends
            // with.
            std::vector<MessageArgument> arguments(
                std::count(key.begin(), key.end(), '%'), MessageArgument("Name"));
            // One argument per `%` in the key: a key with two `%@` gets two "Name" values. A
            // phrase key's last argument becomes a full sentence, so the text can end with a full
            // stop.
            if (key.find("_phrase") != std::string::npos && !arguments.empty())
                arguments.back() = MessageArgument("What to do.");
            const std::string text = localized(table, key, arguments);
            EXPECT_EQ(text.find('('), std::string::npos) << where;
            EXPECT_EQ(text.find("unknown error"), std::string::npos) << where;
            ASSERT_FALSE(text.empty()) << where;
            EXPECT_EQ(text.back(), '.') << where;
            // Every sentence begins with a capital, or with a quotation that does.
            std::string_view rest = text;
            // Splits on ". " and checks the first byte of each sentence after an opening curly
            // quote. A sentence ended by another mark is not split off.
            while (!rest.empty()) {
                if (rest.starts_with("“"))
                    rest.remove_prefix(std::string_view("“").size());
                EXPECT_TRUE(!rest.empty() && std::isupper(static_cast<unsigned char>(rest[0])))
                    << where << " at: " << rest;
                const auto end = rest.find(". ");
                if (end == std::string_view::npos)
                    break;
                rest.remove_prefix(end + 2);
            }
        }
    }
    // A floor on the count, so a change in key naming cannot quietly leave almost no text checked.
    EXPECT_GT(failures, 20) << "the failure texts are found by their keys";
}

TEST(StringTablesTest, MissingKeysAndTablesGiveTheKey)
{
    // A key missing from its table, or a table that does not exist, gives the key itself.
    EXPECT_EQ(localized("Undo", "no_such_key"), "no_such_key");
    EXPECT_EQ(localized("NoSuchTable", "new_reminder_label"), "new_reminder_label");
    // The fallback key is still formatted, so its `{0}` is filled with 4.
    EXPECT_EQ(localized("Undo", "no_such_key {0}", 4), "no_such_key 4");
    EXPECT_FALSE(hasLocalizedString("Undo", "no_such_key"));
    EXPECT_TRUE(hasLocalizedString("Undo", "delete_reminder_label"));
}

TEST(AppInfoTest, BuildFactsAndShortVersion)
{
    EXPECT_EQ(AppInfo::name(), "Tidemark");
    EXPECT_EQ(AppInfo::shortVersion(), "1.2.5");
    EXPECT_FALSE(AppInfo::buildVersion().empty());
    EXPECT_FALSE(AppInfo::bundleIdentifier().empty());
    EXPECT_EQ(AppInfo::infoDictionary()["CFBundleName"], "Tidemark");
    // Only a text counts as a version.
    EXPECT_EQ(AppInfo::shortVersion(nlohmann::json { { "CFBundleShortVersionString", 125 } }),
        std::nullopt);
    // An empty object and a null JSON value both give no version.
    EXPECT_EQ(AppInfo::shortVersion(nlohmann::json::object()), std::nullopt);
    EXPECT_EQ(AppInfo::shortVersion(nlohmann::json()), std::nullopt);
}

TEST(UuidTest, FreshUppercaseVersionFourIdentifiers)
{
    const auto a = Uuid::make();
    const auto b = Uuid::make();
    EXPECT_NE(a, b);
    for (const auto& id : { a, b }) {
        EXPECT_TRUE(Uuid::isValid(id)) << id;
        // In the canonical 8-4-4-4-12 form, index 14 is the version digit and index 19 is the
        // variant digit. For the standard variant that digit is 8, 9, A or B.
        EXPECT_EQ(id[14], '4') << id;
        EXPECT_NE(std::string("89AB").find(id[19]), std::string::npos) << id;
    }
    // A lowercase identifier is rejected, so `isValid` requires uppercase hex.
    EXPECT_FALSE(Uuid::isValid("3f2504e0-4f89-41d3-9a0c-0305e82c3301"));
    // Each call counts one up in the last group, while the version and variant digits stay fixed.
    auto next = Uuid::sequentialGenerator();
    EXPECT_EQ(next(), "00000000-0000-4000-8000-000000000001");
    EXPECT_EQ(next(), "00000000-0000-4000-8000-000000000002");
}

} // namespace
} // namespace tidemark

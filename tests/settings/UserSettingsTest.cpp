/*
 * Tests the user settings value, its JSON stored form and two reducers. Defaults are made from a
 * Berlin calendar and a fixed moment, encoded and compared with an expected document, then decoded
 * back to check the round trip. Damaged documents show which faults throw a json exception and
 * which are read as an absent member. The automatic-removal default date is traced through
 * daylight-saving changes in several zones, and the settings and logger reducers are driven by
 * actions to check how request status and errors move.
 */
#include "settings/UserSettings.hpp"
#include "platform/foundation/Calendar.hpp"
#include "settings/LoggerSlice.hpp"
#include "settings/SettingsSlice.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tidemark;
using nlohmann::json;

namespace {

// Components are given positionally: calendar, zone, year through minute, then zero seconds.
Date berlin(int year, int month, int day, int hour, int minute)
{
    return *Calendar("Europe/Berlin")
                .date({ CalendarIdentifier::gregorian, "Europe/Berlin", year, month, day, hour,
                    minute, 0 });
}

// Every test that needs defaults uses this same moment, so the removal date in the expected stored
// document below is fixed.
UserSettings defaultSettings()
{
    return UserSettings::makeDefault(Calendar("Europe/Berlin"), berlin(2026, 3, 10, 12, 0));
}

} // namespace

TEST(UserSettings, DefaultsAndTheirStoredForm)
{
    const UserSettings settings = defaultSettings();
    const json stored = settings;
    // Dates are stored as floating seconds since the reference date; unset optional members, such
    // as the selected list, are left out of their group rather than written as null, which leaves
    // several groups as empty objects.
    const json expected = json::parse(R"({
        "general": {"openAtLogin": false},
        "gesture": {"dragGesturePointPerInterval": 4.0},
        "logging": {"isEnabled": false, "isRedacted": false},
        "notifications": {"isEnabled": false},
        "onboarding": {},
        "menubar": {"countdownIsEnabled": true, "progressBar": {"isEnabled": true, "opacity": 0.5}},
        "reminders": {"automaticRemoval": {"isEnabled": true, "date": 794804400.0}, "dataSource": "local"},
        "review": {},
        "whatsNew": {}
    })");
    EXPECT_EQ(stored, expected) << stored.dump(2);
    EXPECT_EQ(stored.at("reminders").count("selectedList"), 0u);
    // Decoding the stored form must give back equal settings, so encoding loses nothing the
    // equality compares.
    EXPECT_EQ(stored.get<UserSettings>(), settings);
}

TEST(UserSettings, DefaultRemovalDateIsFourOClockOfTheDay)
{
    const Calendar calendar("Europe/Berlin");
    struct Case {
        const char* name;
        Date now;
        Date expected;
    };
    // Whatever the time of day, the default is 04:00 of the same calendar day, even when that is
    // later than now, and also on the day Berlin's clocks move forward, since that change skips
    // only 02:00 to 03:00.
    const Case cases[] = {
        { "made at 23:59 holds 04:00 earlier that day", berlin(2026, 3, 10, 23, 59),
            berlin(2026, 3, 10, 4, 0) },
        { "made at 03:00 holds 04:00 an hour later", berlin(2026, 3, 10, 3, 0),
            berlin(2026, 3, 10, 4, 0) },
        { "the day of the forward change still has 04:00", berlin(2026, 3, 29, 12, 0),
            berlin(2026, 3, 29, 4, 0) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            UserSettings::Reminders::AutomaticRemoval::defaultDate(calendar, c.now), c.expected)
            << c.name;

    // Days whose clocks jump forward, as the zone's own calendar has them.
    const auto utc = [](int year, unsigned month, unsigned day, int hour) {
        using namespace std::chrono;
        // Builds a UTC moment from a civil date and hour, independent of any zone's rules.
        return Date(sys_days(std::chrono::year(year) / month / day) + hours(hour));
    };
    struct Jump {
        const char* name;
        const char* zone;
        Date jump; // the first moment after the jump
        int hourBefore; // the local hour of the second before it
        int hourAfter; // the local hour it jumps to
        Date expected;
    };
    const Jump jumps[] = {
        // Baku's last forward change (it kept standard time afterwards): 04:00 never came that
        // day, so the next existing time, 05:00 (+05), is taken.
        { "a zone that skips 04:00", "Asia/Baku", utc(2015, 3, 29, 0), 3, 5, utc(2015, 3, 29, 0) },
        // Havana moves from 00:00 to 01:00: its day starts at 01:00 (-04) and still has 04:00.
        { "a zone that skips midnight", "America/Havana", utc(2026, 3, 8, 5), 23, 1,
            utc(2026, 3, 8, 8) },
    };
    for (const auto& j : jumps) {
        SCOPED_TRACE(j.name);
        const Calendar zone(j.zone);
        // The two hour checks confirm the zone's rules place the jump at that moment, so the
        // expected value below rests on them.
        EXPECT_EQ(zone.component(CalendarComponent::hour, j.jump - std::chrono::seconds(1)),
            j.hourBefore);
        EXPECT_EQ(zone.component(CalendarComponent::hour, j.jump), j.hourAfter);
        // Eight hours after the jump is still the same local day in both zones: 13:00 in Baku and
        // 09:00 in Havana.
        const Date laterThatDay = j.jump + std::chrono::hours(8);
        EXPECT_EQ(
            UserSettings::Reminders::AutomaticRemoval::defaultDate(zone, laterThatDay), j.expected);
    }
}

TEST(UserSettings, DecodingRejectsWhatIsMissingOrWrong)
{
    // Each case copies the encoded defaults, damages one member, and counts any json exception
    // from decoding as refusal.
    const json good = defaultSettings();
    struct Case {
        const char* name;
        std::function<void(json&)> damage;
        bool decodes;
    };
    // A missing required group, a Boolean given as 1 and an unknown data source throw; a selected
    // list needs both id and title; a null optional version is accepted as absent; an integer
    // opacity is accepted where a floating value is stored.
    const Case cases[] = {
        { "apple reminders data source",
            [](json& j) { j["reminders"]["dataSource"] = "appleReminders"; }, true },
        { "unknown data source", [](json& j) { j["reminders"]["dataSource"] = "cloud"; }, false },
        { "selected list without title",
            [](json& j) {
                j["reminders"]["selectedList"] = { { "id", "L" } };
            },
            false },
        { "selected list present",
            [](json& j) {
                j["reminders"]["selectedList"] = { { "id", "L" }, { "title", "Home" } };
            },
            true },
        { "null optional version", [](json& j) { j["whatsNew"]["lastPresentedVersion"] = nullptr; },
            true },
        { "missing required group", [](json& j) { j.erase("gesture"); }, false },
        { "Boolean given as a number", [](json& j) { j["general"]["openAtLogin"] = 1; }, false },
        { "integer opacity", [](json& j) { j["menubar"]["progressBar"]["opacity"] = 1; }, true },
    };
    for (const auto& c : cases) {
        json damaged = good;
        c.damage(damaged);
        bool decoded = true;
        try {
            (void)damaged.get<UserSettings>();
        } catch (const json::exception&) {
            decoded = false;
        }
        EXPECT_EQ(decoded, c.decodes) << c.name;
    }
}

// What a change of data source left waiting is kept with the reminders' group by its due
// dates (seconds since 2001, as every stored date), soonest first; a stored form that cannot be
// read is none, and costs nothing else of the group.
TEST(UserSettings, TheRemindersLeftBehindAreKeptByTheirDueDates)
{
    UserSettings settings = defaultSettings();
    settings.reminders.dataSource = RemindersDataSource::appleReminders;
    // leftBehind names the previous source, local here, while the current source is
    // appleReminders.
    settings.reminders.leftBehind = RemindersLeftBehind { RemindersDataSource::local,
        { berlin(2026, 3, 10, 13, 0), berlin(2026, 3, 11, 9, 30) } };
    const json stored = settings;
    EXPECT_EQ(stored.at("reminders").at("leftBehind"),
        json::parse(R"({"dataSource": "local", "dueDates": [794836800.0, 794910600.0]})"));
    EXPECT_EQ(stored.get<UserSettings>(), settings);

    struct Case {
        const char* name;
        json leftBehind;
        std::optional<RemindersLeftBehind> read;
    };
    // Due dates stored out of order are read back sorted; an unknown source, a date stored as
    // text, a date too large for a Date, missing dates, or an array in place of an object each
    // read as no leftBehind.
    const Case cases[] = {
        { "out of order",
            json::parse(R"({"dataSource": "appleReminders", "dueDates": [3.0, 1.0]})"),
            RemindersLeftBehind { RemindersDataSource::appleReminders,
                { dateFromSecondsSinceReferenceDate(1), dateFromSecondsSinceReferenceDate(3) } } },
        { "an unknown source", json::parse(R"({"dataSource": "cloud", "dueDates": [1.0]})"),
            std::nullopt },
        { "a date as text", json::parse(R"({"dataSource": "local", "dueDates": ["1"]})"),
            std::nullopt },
        { "a date no clock holds", json::parse(R"({"dataSource": "local", "dueDates": [1e300]})"),
            std::nullopt },
        { "no dates", json::parse(R"({"dataSource": "local"})"), std::nullopt },
        { "not an object", json::array(), std::nullopt },
    };
    for (const Case& c : cases) {
        json damaged = stored;
        damaged["reminders"]["leftBehind"] = c.leftBehind;
        const auto read = damaged.get<UserSettings>();
        EXPECT_EQ(read.reminders.leftBehind, c.read) << c.name;
        EXPECT_EQ(read.reminders.dataSource, RemindersDataSource::appleReminders) << c.name;
    }
}

TEST(UserSettings, RemovalDatesDifferingByAFractionAreUnequal)
{
    UserSettings a = defaultSettings();
    UserSettings b = a;
    // One millisecond added must make the settings unequal, and the floating seconds in the stored
    // form must keep it: the decoded date differs from the original and lies within a microsecond
    // of the shifted one.
    b.reminders.automaticRemoval.date += std::chrono::milliseconds(1);
    EXPECT_NE(a, b);
    const json stored = b;
    const Date decoded = stored.get<UserSettings>().reminders.automaticRemoval.date;
    EXPECT_NE(decoded, a.reminders.automaticRemoval.date) << "the fraction survives coding";
    EXPECT_LT(std::chrono::abs(decoded - b.reminders.automaticRemoval.date),
        std::chrono::microseconds(1));
}

TEST(SettingsSlice, ReadStepsMoveOnlyTheRequestState)
{
    SettingsState state;
    EXPECT_EQ(state.selectedTab, SettingsTabs::general);
    EXPECT_TRUE(state.appearance.showDockIcon);
    // openAtLogin is set before the read so that a failed read can be seen to leave the general
    // group untouched.
    settingsReducer(state, SettingsAction::General { { true } });
    // Submitting a read puts the request into loading; its failure then stores the error and marks
    // the request completed.
    settingsReducer(state, SettingsAction::Read { SettingsReadAction::submit({}) });
    EXPECT_EQ(state.submit.status, Status::loading);
    settingsReducer(
        state, SettingsAction::Read { SettingsReadAction::failure(Error("unreadable")) });
    EXPECT_EQ(state.submit, (SubmittableState { Error("unreadable"), Status::completed }));
    EXPECT_TRUE(state.general.openAtLogin) << "a failed read leaves the group alone";

    // A fresh state's formatter must compare equal with the one in the changed state.
    SettingsState other;
    EXPECT_EQ(other.general.relativeTimeFormatter, state.general.relativeTimeFormatter)
        << "one shared formatter";
}

TEST(LoggerSlice, FlagsAndTheProgressOfBothMessages)
{
    LoggerState state;
    loggerReducer(state, LoggerAction::IsEnabled { true });
    loggerReducer(state, LoggerAction::HideReminderDescriptions { true });
    loggerReducer(state, LoggerAction::SubmitBugReport { BugReportAction::submit({}) });
    // Initializer order: the enabled flag, the description-hiding flag, then the bug-report
    // request and the feedback request, each as error and status.
    EXPECT_EQ(state,
        (LoggerState {
            true, true, { std::nullopt, Status::loading }, { std::nullopt, Status::idle } }));
    loggerReducer(state, LoggerAction::SubmitFeedback { FeedbackAction::submit({}) });
    EXPECT_EQ(state.feedback, (SubmittableState { std::nullopt, Status::loading }))
        << "under way until the mail program answers";
    EXPECT_EQ(state.submit.status, Status::loading) << "each message has its own request";

    // The pane shows failures from the state: each stays until the next try of its own
    // message, which starts without the error of the one before.
    loggerReducer(state, LoggerAction::SubmitBugReport { BugReportAction::failure(Error("no")) });
    loggerReducer(
        state, LoggerAction::SubmitFeedback { FeedbackAction::failure(Error("no mail program")) });
    EXPECT_EQ(state.submit, (SubmittableState { Error("no"), Status::completed }));
    EXPECT_EQ(state.feedback, (SubmittableState { Error("no mail program"), Status::completed }));
    loggerReducer(state, LoggerAction::SubmitBugReport { BugReportAction::submit({}) });
    EXPECT_EQ(state.feedback.error, Error("no mail program"));
    // Once both messages are retried, each request is loading with no error.
    loggerReducer(state, LoggerAction::SubmitFeedback { FeedbackAction::submit({}) });
    EXPECT_EQ(state.submit, (SubmittableState { std::nullopt, Status::loading }));
    EXPECT_EQ(state.feedback, (SubmittableState { std::nullopt, Status::loading }));
    // Success completes the feedback request without an error.
    loggerReducer(state, LoggerAction::SubmitFeedback { FeedbackAction::success({}) });
    EXPECT_EQ(state.feedback, (SubmittableState { std::nullopt, Status::completed }));
}

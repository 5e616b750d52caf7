/*
 * Converts the user settings between their struct form and nested JSON, and builds their defaults.
 * Each group has a to_json/from_json pair. The readers go through small helpers that throw
 * nlohmann exceptions for a missing key or a value of the wrong kind, so a bad stored value fails
 * the read instead of being coerced. Dates are stored as seconds since 2001-01-01 UTC through the
 * three conversion functions, and stored dates a Date cannot hold are refused. The reminders'
 * leftBehind entry is the lenient exception: it becomes none when anything in it is unreadable.
 */
#include "settings/UserSettings.hpp"

#include "platform/foundation/Calendar.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tidemark {

namespace {

// This is the number of seconds from 1970-01-01 to 2001-01-01 UTC, so a stored 0 means the
// reference date and the 1970 epoch is stored as -978307200.
constexpr double referenceDateSince1970 = 978307200.0;

template <class T> T required(const nlohmann::json& json, const char* key)
{
    // Defers to the type's own from_json: a missing key throws out_of_range from at(), and a wrong
    // kind throws type_error; both are nlohmann::json exceptions.
    return json.at(key).get<T>();
}

// A number, integer or floating; JSON does not keep "4" and "4.0" apart.
double requiredNumber(const nlohmann::json& json, const char* key)
{
    const auto& value = json.at(key);
    if (!value.is_number())
        throw nlohmann::json::type_error::create(
            302, std::string("\"") + key + "\" is not a number", &json);
    // An integer such as 4 is accepted and comes back as 4.0, because integer and floating JSON
    // numbers are both taken.
    return value.get<double>();
}

// A stored date; one no `Date` can hold is refused like a value of the wrong kind, so the
// default takes its place.
Date requiredDate(const nlohmann::json& json, const char* key)
{
    // A non-number throws in requiredNumber; a finite number outside a Date's range throws here
    // with the same error code.
    auto date = checkedDateFromSecondsSinceReferenceDate(requiredNumber(json, key));
    if (!date)
        throw nlohmann::json::type_error::create(
            302, std::string("\"") + key + "\" is not a date between 1678 and 2261", &json);
    return *date;
}

bool requiredBool(const nlohmann::json& json, const char* key)
{
    const auto& value = json.at(key);
    if (!value.is_boolean())
        throw nlohmann::json::type_error::create(
            302, std::string("\"") + key + "\" is not a Boolean", &json);
    return value.get<bool>();
}

std::optional<std::string> optionalText(const nlohmann::json& json, const char* key)
{
    auto found = json.find(key);
    // Absent and null both read as none; any other non-string value throws from get.
    if (found == json.end() || found->is_null())
        return std::nullopt;
    return found->get<std::string>();
}

void putOptional(nlohmann::json& json, const char* key, const std::optional<std::string>& value)
{
    // None writes no key at all, not null, which optionalText reads back as none.
    if (value)
        json[key] = *value;
}

// The reminders a change of data source left waiting, as stored; none where the group has
// none or holds something else.
std::optional<RemindersLeftBehind> leftBehindFrom(const nlohmann::json& reminders)
{
    const auto found = reminders.find("leftBehind");
    // A missing or non-object leftBehind is none rather than an error, unlike every other key of
    // the group.
    if (found == reminders.end() || !found->is_object())
        return std::nullopt;
    // Failures inside, such as a missing dataSource or dueDates or an unknown source, are caught,
    // so one bad entry leaves the rest of the reminders group readable.
    try {
        RemindersLeftBehind left;
        left.dataSource = required<RemindersDataSource>(*found, "dataSource");
        const auto& dates = found->at("dueDates");
        if (!dates.is_array())
            return std::nullopt;
        for (const auto& seconds : dates) {
            const auto date = seconds.is_number()
                ? checkedDateFromSecondsSinceReferenceDate(seconds.get<double>())
                : std::nullopt;
            // A single unreadable due date drops the whole entry, not just that date.
            if (!date)
                return std::nullopt;
            left.dueDates.push_back(*date);
        }
        // Dates come back sorted whatever order the file held; to_json writes them in the order
        // the value holds.
        std::sort(left.dueDates.begin(), left.dueDates.end());
        return left;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

} // namespace

double secondsSinceReferenceDate(Date date)
{
    // For example, 2001-01-01 00:00:30 UTC gives 30.0, and a moment before 2001 gives a negative
    // number.
    return timeIntervalSince1970(date) - referenceDateSince1970;
}

Date dateFromSecondsSinceReferenceDate(double seconds)
{
    return dateFromTimeIntervalSince1970(seconds + referenceDateSince1970);
}

std::optional<Date> checkedDateFromSecondsSinceReferenceDate(double seconds)
{
    // Uses the same offset, but checks the range after adding it, so a huge stored number gives
    // none instead of a wrong Date.
    return checkedDateFromTimeIntervalSince1970(seconds + referenceDateSince1970);
}

Date UserSettings::Reminders::AutomaticRemoval::defaultDate(const Calendar& calendar, Date now)
{
    return calendar
        .dateBySettingHour(4, 0, 0, now, MatchingPolicy::nextTime, RepeatedTimePolicy::first,
            SearchDirection::forward)
        .value_or(now);
}

UserSettings::Reminders UserSettings::Reminders::makeDefault(const Calendar& calendar, Date now)
{
    Reminders reminders;
    // Only automaticRemoval differs from the member defaults, because its date needs a calendar
    // and a moment.
    reminders.automaticRemoval = { true, AutomaticRemoval::defaultDate(calendar, now) };
    return reminders;
}

UserSettings UserSettings::makeDefault(const Calendar& calendar, Date now)
{
    UserSettings settings;
    // Every other group keeps the defaults declared on its members.
    settings.reminders = Reminders::makeDefault(calendar, now);
    return settings;
}

void to_json(nlohmann::json& json, const UserSettings::General& value)
{
    json = { { "openAtLogin", value.openAtLogin } };
}
void from_json(const nlohmann::json& json, UserSettings::General& value)
{
    value.openAtLogin = requiredBool(json, "openAtLogin");
}

void to_json(nlohmann::json& json, const UserSettings::Gesture& value)
{
    json = { { "dragGesturePointPerInterval", value.dragGesturePointPerInterval } };
}
void from_json(const nlohmann::json& json, UserSettings::Gesture& value)
{
    value.dragGesturePointPerInterval = requiredNumber(json, "dragGesturePointPerInterval");
}

void to_json(nlohmann::json& json, const UserSettings::Logging& value)
{
    json = { { "isEnabled", value.isEnabled }, { "isRedacted", value.isRedacted } };
}
void from_json(const nlohmann::json& json, UserSettings::Logging& value)
{
    value.isEnabled = requiredBool(json, "isEnabled");
    value.isRedacted = requiredBool(json, "isRedacted");
}

void to_json(nlohmann::json& json, const UserSettings::Notifications& value)
{
    json = { { "isEnabled", value.isEnabled } };
}
void from_json(const nlohmann::json& json, UserSettings::Notifications& value)
{
    value.isEnabled = requiredBool(json, "isEnabled");
}

void to_json(nlohmann::json& json, const UserSettings::Onboarding& value)
{
    // Starts from an empty object so that a missing version still codes as {} rather than null,
    // which from_json could not index.
    json = nlohmann::json::object();
    putOptional(json, "lastPresentedVersion", value.lastPresentedVersion);
}
void from_json(const nlohmann::json& json, UserSettings::Onboarding& value)
{
    value.lastPresentedVersion = optionalText(json, "lastPresentedVersion");
}

void to_json(nlohmann::json& json, const UserSettings::Menubar& value)
{
    json = nlohmann::json::object();
    json["countdownIsEnabled"] = value.countdownIsEnabled;
    // The progress bar is nested under its own key, and from_json requires both of its fields.
    json["progressBar"] = { { "isEnabled", value.progressBar.isEnabled },
        { "opacity", value.progressBar.opacity } };
}
void from_json(const nlohmann::json& json, UserSettings::Menubar& value)
{
    value.countdownIsEnabled = requiredBool(json, "countdownIsEnabled");
    const auto& bar = json.at("progressBar");
    value.progressBar.isEnabled = requiredBool(bar, "isEnabled");
    value.progressBar.opacity = requiredNumber(bar, "opacity");
}

void to_json(nlohmann::json& json, const UserSettings::Reminders& value)
{
    json = nlohmann::json::object();
    json["automaticRemoval"] = { { "isEnabled", value.automaticRemoval.isEnabled },
        { "date", secondsSinceReferenceDate(value.automaticRemoval.date) } };
    // Coded through RemindersDataSource's own converter; reading it back through required throws
    // for an unknown source.
    json["dataSource"] = value.dataSource;
    if (value.selectedList)
        json["selectedList"] = *value.selectedList;
    if (value.leftBehind) {
        nlohmann::json dates = nlohmann::json::array();
        for (const Date date : value.leftBehind->dueDates)
            dates.push_back(secondsSinceReferenceDate(date));
        json["leftBehind"]
            = { { "dataSource", value.leftBehind->dataSource }, { "dueDates", std::move(dates) } };
    }
}
void from_json(const nlohmann::json& json, UserSettings::Reminders& value)
{
    const auto& removal = json.at("automaticRemoval");
    value.automaticRemoval.isEnabled = requiredBool(removal, "isEnabled");
    value.automaticRemoval.date = requiredDate(removal, "date");
    value.dataSource = required<RemindersDataSource>(json, "dataSource");
    auto list = json.find("selectedList");
    // Reset explicitly, so a value read into an existing object keeps no earlier list.
    if (list == json.end() || list->is_null())
        value.selectedList.reset();
    else
        value.selectedList = list->get<AnyList>();
    // Never throws: an unreadable entry becomes none and the other reminder fields stay.
    value.leftBehind = leftBehindFrom(json);
}

void to_json(nlohmann::json& json, const UserSettings::Review& value)
{
    json = nlohmann::json::object();
    putOptional(json, "lastVersionPrompted", value.lastVersionPrompted);
}
void from_json(const nlohmann::json& json, UserSettings::Review& value)
{
    value.lastVersionPrompted = optionalText(json, "lastVersionPrompted");
}

void to_json(nlohmann::json& json, const UserSettings::WhatsNew& value)
{
    json = nlohmann::json::object();
    putOptional(json, "lastPresentedVersion", value.lastPresentedVersion);
}
void from_json(const nlohmann::json& json, UserSettings::WhatsNew& value)
{
    value.lastPresentedVersion = optionalText(json, "lastPresentedVersion");
}

void to_json(nlohmann::json& json, const UserSettings& s)
{
    // Each of the nine groups sits under a fixed key, through the overloads above.
    json = nlohmann::json::object();
    json["general"] = s.general;
    json["gesture"] = s.gesture;
    json["logging"] = s.logging;
    json["notifications"] = s.notifications;
    json["onboarding"] = s.onboarding;
    json["menubar"] = s.menubar;
    json["reminders"] = s.reminders;
    json["review"] = s.review;
    json["whatsNew"] = s.whatsNew;
}

void from_json(const nlohmann::json& json, UserSettings& s)
{
    // The groups are assigned in order, so a missing or bad group throws after the earlier groups
    // have already been written into s.
    s.general = required<UserSettings::General>(json, "general");
    s.gesture = required<UserSettings::Gesture>(json, "gesture");
    s.logging = required<UserSettings::Logging>(json, "logging");
    s.notifications = required<UserSettings::Notifications>(json, "notifications");
    s.onboarding = required<UserSettings::Onboarding>(json, "onboarding");
    s.menubar = required<UserSettings::Menubar>(json, "menubar");
    s.reminders = required<UserSettings::Reminders>(json, "reminders");
    s.review = required<UserSettings::Review>(json, "review");
    s.whatsNew = required<UserSettings::WhatsNew>(json, "whatsNew");
}

} // namespace tidemark

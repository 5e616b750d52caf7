/*
 * Converts the data source and reminder lists to and from JSON, looks reminders up by id in the
 * id-ordered `ReminderSet`, and turns dates into reminder components and back through the one
 * process-wide calendar. Lookups use a binary search for the first reminder of an id, then a short
 * forward walk, so they depend on the set being ordered by id first. `CreateReminder` sets its
 * dates through the shared date templates in a fixed order, because the due date is derived from
 * the start.
 */
#include "reminders/Reminder.hpp"

#include "platform/foundation/DateComponentsFormatter.hpp"
#include "platform/foundation/Uuid.hpp"

#include <nlohmann/json.hpp>

#include <vector>

namespace tidemark {

std::string rawValue(RemindersDataSource source)
{
    // Both enumerators return here; the return after the switch only covers a value outside the
    // enumeration, which is written as "local".
    switch (source) {
    case RemindersDataSource::local:
        return "local";
    case RemindersDataSource::appleReminders:
        return "appleReminders";
    }
    return "local";
}

std::optional<RemindersDataSource> remindersDataSourceFromRaw(const std::string& raw)
{
    // The match is exact and case-sensitive; any other text, including the empty string, gives
    // none.
    if (raw == "local")
        return RemindersDataSource::local;
    if (raw == "appleReminders")
        return RemindersDataSource::appleReminders;
    return std::nullopt;
}

void to_json(nlohmann::json& json, const RemindersDataSource& source)
{
    json = rawValue(source);
}

void from_json(const nlohmann::json& json, RemindersDataSource& source)
{
    // `get<std::string>` already throws when the value is not a string; a string that is not a raw
    // value then throws the type error below.
    auto parsed = remindersDataSourceFromRaw(json.get<std::string>());
    if (!parsed)
        throw nlohmann::json::type_error::create(
            302, "not a reminders data source: " + json.dump(), &json);
    source = *parsed;
}

void to_json(nlohmann::json& json, const AnyList& list)
{
    json = nlohmann::json::object();
    json["id"] = list.id;
    json["title"] = list.title;
}

void from_json(const nlohmann::json& json, AnyList& list)
{
    // `at` throws when a key is missing; any keys besides "id" and "title" are ignored.
    list.id = json.at("id").get<std::string>();
    list.title = json.at("title").get<std::string>();
}

std::pair<ReminderSet::const_iterator, ReminderSet::const_iterator> remindersWithID(
    const ReminderSet& reminders, std::string_view id)
{
    // This is a binary search for the first reminder whose id is not below `id`. For ids a, b, b,
    // c and `id` b, `first` is the first b and the walk stops at c, so the range holds both b
    // reminders.
    const auto first
        = reminders.partitionPoint([id](const AnyReminder& reminder) { return reminder.id < id; });
    auto last = first;
    const auto end = reminders.end();
    while (last != end && last->id == id)
        ++last;
    return { first, last };
}

const AnyReminder* findReminder(const ReminderSet& reminders, std::string_view id)
{
    const auto [first, last] = remindersWithID(reminders, id);
    // An empty range (no reminder with this id) gives null.
    return first == last ? nullptr : &*first;
}

ReminderSet membersWithIdentifiers(const ReminderSet& reminders, const std::set<std::string>& ids)
{
    ReminderSet members;
    for (const auto& id : ids) {
        const auto [first, last] = remindersWithID(reminders, id);
        // `ids` is a `std::set`, so each id is looked up once and its range is inserted once.
        members.insert(first, last);
    }
    return members;
}

void eraseMembersWithIdentifiers(ReminderSet& reminders, const std::set<std::string>& ids)
{
    for (const auto& id : ids) {
        auto [first, last] = remindersWithID(reminders, id);
        // The shared elements are collected before any erase, so the loop never walks a range of
        // the set while that set is being changed.
        std::vector<SharedReminder> found;
        for (; first != last; ++first)
            found.push_back(first.element());
        for (const auto& reminder : found)
            reminders.erase(*reminder);
    }
}

CalendarComponents RemindableConstants::components()
{
    // Second through year, plus time zone and calendar, so that stored components can be converted
    // back on their own.
    return { CalendarComponent::second, CalendarComponent::minute, CalendarComponent::hour,
        CalendarComponent::day, CalendarComponent::month, CalendarComponent::year,
        CalendarComponent::timeZone, CalendarComponent::calendar };
}

const Calendar& RemindableConstants::calendar()
{
    // A function-local static: made exactly once, also when first asked from two threads.
    static const Calendar calendar = Calendar::current();
    return calendar;
}

DateComponents reminderComponents(Date date)
{
    return reminderComponents(date, RemindableConstants::calendar());
}

DateComponents reminderComponents(Date date, const Calendar& calendar)
{
    return calendar.dateComponents(RemindableConstants::components(), date);
}

std::optional<Date> reminderDate(const std::optional<DateComponents>& components)
{
    if (!components)
        return std::nullopt;
    return dateFromComponents(*components);
}

bool isDayOnly(const std::optional<DateComponents>& components)
{
    // Day 14 with no hour counts as day-only; day 14 at hour 9 does not, and neither do absent
    // components.
    return components && components->day && !components->hour;
}

std::optional<Date> reminderDueEnd(const std::optional<DateComponents>& components)
{
    // A due with a time (or no due at all) passes at the due itself; none stays none.
    if (!isDayOnly(components))
        return reminderDate(components);
    // The day after, counted on the wall clock (a day out of range carries over into the
    // next month), so that a day of 23 or 25 hours ends at its own midnight.
    DateComponents next = *components;
    // Day 14 becomes 15, so a task due on the 14th is overdue only from the start of the 15th in
    // its zone.
    next.day = *next.day + 1;
    return dateFromComponents(next);
}

std::string durationString(const AnyReminder& reminder, const DateComponentsFormatter& formatter)
{
    const auto start = startDate(reminder);
    if (!start)
        return {};
    const auto due = dueDate(reminder);
    if (!due)
        return {};
    // A formatter that gives no text yields the empty string, the same result as a missing date.
    return formatter.string(*start, *due).value_or(std::string());
}

std::optional<std::string> AnyReminder::optionalTitle() const
{
    // An empty title and a missing one read the same, so writing an empty string reads back as
    // none.
    if (title.empty())
        return std::nullopt;
    return title;
}

void AnyReminder::setOptionalTitle(const std::optional<std::string>& value)
{
    title = value.value_or(std::string());
}

CreateReminder::CreateReminder()
    : id(Uuid::make())
{
}

CreateReminder::CreateReminder(std::optional<Date> startDate, std::optional<TimeInterval> interval,
    std::optional<std::string> title, std::optional<std::string> listID,
    std::optional<Date> completionDate)
    : CreateReminder()
{
    // The start has to be written first, because `setDuration` reads it back: start 9:00 with an
    // interval of 3600 gives a due of 10:00, whereas without a start the due stays none.
    setStartDate(*this, startDate);
    setDuration(*this, interval);
    this->title = std::move(title);
    this->listID = std::move(listID);
    // `CreateReminder` has no `isCompleted` field, so only the date is written.
    setCompletionDate(*this, completionDate);
}

AnyReminder CreateReminder::toAnyReminder() const
{
    // `repetition` and the copy count keep their defaults.
    return AnyReminder { id, startDateComponents, dueDateComponents, title.value_or(std::string()),
        listID, completionDate };
}

} // namespace tidemark

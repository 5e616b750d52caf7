/*
 * Builds and reads back the identifiers of notification requests for reminder occurrences, each
 * made of the `occurrence:` prefix, an occurrence part and the reminder's id. A due on a day alone
 * gives the date as text; any other due gives whole seconds since the epoch. Reading takes
 * everything after the occurrence part's colon as the id.
 */
#include "notifications/SnoozedOccurrence.hpp"

#include <chrono>
#include <cstdio>
#include <string_view>

namespace tidemark {

namespace {

constexpr std::string_view prefix = "occurrence:";

} // namespace

std::optional<std::string> snoozedOccurrenceIdentifier(const AnyReminder& reminder)
{
    if (hasDayOnlyDue(reminder)) {
        const auto& day = *reminder.dueDateComponents;
        if (!day.year || !day.month)
            return std::nullopt;
        char text[32];
        // Zero-padded fields: year 1, month 2, day 3 give "0001-02-03".
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", *day.year, *day.month, *day.day);
        return std::string(prefix) + text + ":" + reminder.id;
    }
    const auto due = dueDate(reminder);
    if (!due)
        return std::nullopt;
    // `duration_cast` truncates, so a due 90.5 seconds after the epoch is written as "90".
    const auto seconds
        = std::chrono::duration_cast<std::chrono::seconds>(due->time_since_epoch()).count();
    return std::string(prefix) + std::to_string(seconds) + ":" + reminder.id;
}

std::optional<std::string> reminderOfSnoozedOccurrence(const std::string& requestIdentifier)
{
    if (!requestIdentifier.starts_with(prefix))
        return std::nullopt;
    // The search starts after the prefix, so the first colon found ends the occurrence part and
    // anything after it, further colons included, is the id: in "occurrence:90:abc" the colon is
    // at index 13 and "abc" is returned. A colon right after the prefix means an empty occurrence
    // part and is rejected.
    const std::size_t end = requestIdentifier.find(':', prefix.size());
    if (end == std::string::npos || end == prefix.size())
        return std::nullopt;
    return requestIdentifier.substr(end + 1);
}

} // namespace tidemark

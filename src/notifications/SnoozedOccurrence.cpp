#include "notifications/SnoozedOccurrence.hpp"

#include <chrono>
#include <string_view>

namespace tidemark {

namespace {

constexpr std::string_view prefix = "occurrence:";

} // namespace

std::optional<std::string> snoozedOccurrenceIdentifier(const AnyReminder& reminder)
{
    const auto due = dueDate(reminder);
    if (!due)
        return std::nullopt;
    const auto seconds
        = std::chrono::duration_cast<std::chrono::seconds>(due->time_since_epoch()).count();
    return std::string(prefix) + std::to_string(seconds) + ":" + reminder.id;
}

std::optional<std::string> reminderOfSnoozedOccurrence(const std::string& requestIdentifier)
{
    if (!requestIdentifier.starts_with(prefix))
        return std::nullopt;
    const std::size_t end = requestIdentifier.find(':', prefix.size());
    if (end == std::string::npos || end == prefix.size())
        return std::nullopt;
    return requestIdentifier.substr(end + 1);
}

} // namespace tidemark

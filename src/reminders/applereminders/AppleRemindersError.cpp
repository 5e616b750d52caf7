/*
 * Turns each AppleRemindersError case into the text a person reads and into an Error that carries
 * the matching reminder failure kind, so callers can act on what the failure means without reading
 * its text.
 */
#include "reminders/applereminders/AppleRemindersError.hpp"

#include "reminders/ReminderFailures.hpp"

namespace tidemark {

std::string description(AppleRemindersError error)
{
    switch (error) {
    case AppleRemindersError::requestFailedInsufficientPermission:
        return "access to the calendar task lists was refused";
    case AppleRemindersError::listNotFound:
        return "Selected list could not be found.";
    }
    // Reached only for a value outside the enum's cases, which then gets an empty description.
    return {};
}

std::string recoverySuggestion(AppleRemindersError error)
{
    switch (error) {
    case AppleRemindersError::requestFailedInsufficientPermission:
        return "“Ask Again” in Settings → Sync asks once more.";
    case AppleRemindersError::listNotFound:
        return "Try a different list.";
    }
    return {};
}

Error toError(AppleRemindersError error)
{
    switch (error) {
    case AppleRemindersError::requestFailedInsufficientPermission:
        return Error(description(error), reminderFailure::accessRefused());
    case AppleRemindersError::listNotFound:
        return Error(description(error), reminderFailure::listGone());
    }
    // Such a value gets an Error with its empty description and no failure kind.
    return Error(description(error));
}

} // namespace tidemark

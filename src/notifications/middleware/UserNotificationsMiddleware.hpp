#pragma once

#include "core/Store.hpp"
#include "core/state/AppState.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/Uuid.hpp"

#include <memory>
#include <optional>
#include <string>

namespace tidemark {

class SystemSettingsServicable;
class UserNotificationsServicable;

using AppMiddleware = Store<AppState, AppAction>::Middleware;

struct UserNotificationsMiddlewareEnvironment {
    // The moment a snooze counts from.
    std::shared_ptr<const Clock> clock = Clock::system();
    // The identifiers of preview notifications.
    Uuid::Generator makeIdentifier = Uuid::systemGenerator();
    // Opens the desktop's notification and sound settings; none: every page fails to open.
    std::shared_ptr<SystemSettingsServicable> systemSettings;
};

// Carries the notifications slice's effects out through the service: permission and
// settings reads (a read follows every completed permission request, whose answer changed
// what the settings say), forgetting the user's answer to the permission request, the
// response subscription while notifications are on, one sync of the notification requests
// after every read of the reminders (and when notifications are switched on or permitted),
// the preview, snoozes and clicks, the notices of failed snoozes (once the update that failed
// them comes back, whether notifications are on or not), and the upgrade of a provisional
// permission after a time entry. Opens the desktop's settings pages and answers with every outcome
// as it is learnt (a settings program's failure may come long after it started), whose failure the
// slice keeps for the panes. Always answers with a publisher (empty when there is nothing to add),
// so the middlewares after it run.
AppMiddleware userNotificationsMiddleware(std::shared_ptr<UserNotificationsServicable> service,
    UserNotificationsMiddlewareEnvironment environment = {});

// The answer to the user's response `actionIdentifier` on the notification
// `requestIdentifier`: a click opens the popover; a snooze submits the reminder with its
// due date moved to `now` plus the snooze's length plus one second, as a snooze (so that its
// failure says so); anything else (a dismissal, an unknown action, a reminder that is gone,
// the snooze of a repeating reminder's occurrence or of a task due on a day alone) gives none.
std::optional<AppAction> notificationResponseAction(const std::string& actionIdentifier,
    const std::string& requestIdentifier, const RemindersStore::Items& items, Date now);

// A snooze of an occurrence of a repeating reminder leaves the series as it is: the occurrence
// comes again from a request of the notification centre's own (SnoozedOccurrence.hpp). So does
// a snooze of a task due on a day alone, which stays due that day.
struct OccurrenceSnooze {
    std::string identifier;
    AnyReminder reminder;
    TimeInterval delay = 0; // from now: the snooze's length plus one second

    bool operator==(const OccurrenceSnooze&) const = default;
};
// The snooze `actionIdentifier` on the notification `requestIdentifier` (the reminder's own
// or one of its snoozed occurrence) when the reminder repeats or is due on a day alone; none
// otherwise.
std::optional<OccurrenceSnooze> occurrenceSnooze(const std::string& actionIdentifier,
    const std::string& requestIdentifier, const RemindersStore::Items& items);

// The identifier of the notice of a reminder's failed snooze: one per reminder, so that a
// second failure replaces the first notice.
std::string snoozeFailureNoticeIdentifier(const std::string& reminderID);

} // namespace tidemark

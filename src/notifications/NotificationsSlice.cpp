/*
 * Builds the notifications state and reduces actions into it. `notificationsReducer` hands every
 * action to `userNotificationsReducer` first, then drops queued snooze-failure notices once the
 * centre has been given them; `addSnoozeFailureNotice` queues a notice, keeping one per reminder.
 * Several action cases leave the state unchanged here. Every state made by the constructor holds
 * the same formatter, so the defaulted equality compares the same pointer there.
 */
#include "notifications/NotificationsSlice.hpp"

#include "core/Overloaded.hpp"
#include "platform/foundation/DateComponentsFormatter.hpp"

namespace tidemark {

namespace {

// Made once for the process, so that every state holds the same formatter.
std::shared_ptr<DateComponentsFormatter> makeDefaultTitleFormatter()
{
    // A function-local static is initialised once, even with concurrent first calls, and each call
    // returns a copy of the same pointer.
    static const std::shared_ptr<DateComponentsFormatter> shared = [] {
        using F = DateComponentsFormatter;
        auto formatter = std::make_shared<F>();
        formatter->setAllowedUnits({ F::Unit::hour, F::Unit::minute, F::Unit::second });
        formatter->setAllowsFractionalUnits(false);
        formatter->setCalendar(Calendar::autoupdatingCurrent());
        formatter->setCollapsesLargestUnit(false);
        formatter->setFormattingContext(F::FormattingContext::standalone);
        formatter->setIncludesApproximationPhrase(false);
        formatter->setIncludesTimeRemainingPhrase(false);
        // Only hours, minutes and seconds are allowed, and at most two of them appear: 3725
        // seconds (1 h 2 min 5 s) is written with hours and minutes only.
        formatter->setMaximumUnitCount(2);
        formatter->setUnitsStyle(F::UnitsStyle::short_);
        // Zero units are left out entirely, so exactly two hours shows only the hours.
        formatter->setZeroFormattingBehavior(F::ZeroFormattingBehavior::dropAll);
        return formatter;
    }();
    return shared;
}

} // namespace

NotificationsState::NotificationsState(UserNotificationsState userState)
    : user(std::move(userState))
    , defaultTitleFormatter(makeDefaultTitleFormatter())
{
}

void userNotificationsReducer(UserNotificationsState& state, const UserNotificationsAction& action)
{
    // Cases whose handler is empty leave the state exactly as it was.
    std::visit(
        overloaded {
            [&](const UserNotificationsAction::CreateNotification&) -> void {},
            [&](const UserNotificationsAction::IsEnabled& a) -> void { state.isEnabled = a.value; },
            [&](const UserNotificationsAction::RequestAuthorization& a) -> void {
                reduce(state.requestAuthorization, a.action);
            },
            [&](const UserNotificationsAction::Settings& a) -> void {
                // The submit state follows every settings read, whether it succeeded or failed;
                // only a success replaces the stored settings.
                reduce(state.settings.submit, a.action.action);
                if (auto settings = a.action.action.successValue()) {
                    // Read before the assignment below, which overwrites the previous status;
                    // taken after it, this would compare the new status with itself and never
                    // clear the failure.
                    const bool wasDenied = state.settings.settings
                        && state.settings.settings->authorizationStatus
                            == UNAuthorizationStatus::denied;
                    state.settings.settings = *settings;
                    // A reported denial turns `isEnabled` off on every read, even when it is
                    // already off.
                    if (settings->authorizationStatus == UNAuthorizationStatus::denied)
                        state.isEnabled = false;
                    // Shown under the refusal's steps, the failure was about lifting the
                    // refusal through the desktop's settings: once it is lifted (asked again
                    // and granted), the steps are gone and so is what it was about.
                    else if (wasDenied)
                        state.systemSettingsFailures.notifications.reset();
                }
            },
            [&](const UserNotificationsAction::NotificationAction&) -> void {},
            [&](const UserNotificationsAction::ForgetAuthorization&) -> void {},
            [&](const UserNotificationsAction::OpenSystemSettings&) -> void {},
            [&](const UserNotificationsAction::OpenSystemSettingsResult& a) -> void {
                // The result's failure is assigned as is: none clears the page's message and a
                // string replaces it, so a second failure overwrites the first instead of removing
                // it.
                state.systemSettingsFailures.of(a.page) = a.failure;
            },
            [&](const UserNotificationsAction::SnoozeFailuresNoticed&) -> void {},
        },
        action);
}

void notificationsReducer(NotificationsState& state, const NotificationsAction& action)
{
    // The user part runs for every action; the clean-up below acts only on
    // `SnoozeFailuresNoticed`.
    userNotificationsReducer(state.user, action.action);
    if (const auto* noticed
        = caseOf<UserNotificationsAction::SnoozeFailuresNoticed>(action.action)) {
        // Every notice whose reminder is in the set goes; notices of other reminders stay, and ids
        // with no notice change nothing.
        std::erase_if(state.snoozeFailureNotices, [&](const SnoozeFailureNotice& notice) {
            return noticed->reminderIDs.contains(notice.reminderID);
        });
    }
}

void addSnoozeFailureNotice(NotificationsState& state, SnoozeFailureNotice notice)
{
    // Removing any earlier notice of the same reminder before appending keeps one per reminder,
    // the newest at the end of the list.
    std::erase_if(state.snoozeFailureNotices,
        [&](const SnoozeFailureNotice& told) { return told.reminderID == notice.reminderID; });
    state.snoozeFailureNotices.push_back(std::move(notice));
}

} // namespace tidemark

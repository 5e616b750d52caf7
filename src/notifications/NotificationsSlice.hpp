#pragma once

#include "core/Action.hpp"
#include "core/Error.hpp"
#include "core/Submittable.hpp"
#include "notifications/SystemSettingsPage.hpp"
#include "platform/usernotifications/NotificationTypes.hpp"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace tidemark {

class DateComponentsFormatter;

using NotificationSettingsReadAction = SubmittableAction<EquatableVoid, UNNotificationSettings>;
using NotificationAuthorizationRequestAction
    = SubmittableAction<UNAuthorizationOptions, EquatableVoid>;

struct NotificationSettingsState {
    SubmittableState submit;
    std::optional<UNNotificationSettings> settings;
    bool operator==(const NotificationSettingsState&) const = default;
};

struct NotificationSettingsAction {
    NotificationSettingsReadAction action;
    bool operator==(const NotificationSettingsAction&) const = default;
};

// Why the last attempt to open each page of the desktop's settings failed (what to install);
// none once one succeeded. The panes show it under the page's buttons.
struct SystemSettingsFailures {
    std::optional<std::string> notifications;
    std::optional<std::string> sound;

    std::optional<std::string>& of(SystemSettingsPage page)
    {
        return page == SystemSettingsPage::notifications ? notifications : sound;
    }
    bool operator==(const SystemSettingsFailures&) const = default;
};

struct UserNotificationsState {
    bool isEnabled = false;
    SubmittableState requestAuthorization;
    NotificationSettingsState settings;
    SystemSettingsFailures systemSettingsFailures;
    bool operator==(const UserNotificationsState&) const = default;
};

// A snooze asked for from a notification that the data source refused: told at once in a
// notification of its own, since the person acted on a notification and looks there, not at
// the popover's failure row.
struct SnoozeFailureNotice {
    std::string reminderID;
    std::string title; // the reminder's; empty for an untitled one
    Error error;

    bool operator==(const SnoozeFailureNotice&) const = default;
};

struct UserNotificationsActionCases {
    // A one-off notification (the preview): its body and its delay in seconds.
    struct CreateNotification {
        std::string body;
        double delay;
        bool operator==(const CreateNotification&) const = default;
    };
    struct IsEnabled {
        bool value;
        bool operator==(const IsEnabled&) const = default;
    };
    struct RequestAuthorization {
        NotificationAuthorizationRequestAction action;
        bool operator==(const RequestAuthorization&) const = default;
    };
    struct Settings {
        NotificationSettingsAction action;
        bool operator==(const Settings&) const = default;
    };
    // The user's response to a notification: the action and the request identifiers.
    struct NotificationAction {
        std::string actionIdentifier;
        std::string requestIdentifier;
        bool operator==(const NotificationAction&) const = default;
    };
    // Forget the user's answer to the permission request, so that the next request asks
    // again. A refusal is kept by the application's own notification layer, where no desktop
    // setting reaches it.
    struct ForgetAuthorization {
        bool operator==(const ForgetAuthorization&) const = default;
    };
    // Open this page of the desktop's settings (a pane's button).
    struct OpenSystemSettings {
        SystemSettingsPage page;
        bool operator==(const OpenSystemSettings&) const = default;
    };
    // What opening the page came to so far: none once its settings program runs (or ended
    // well), else what the pane shows of why the page did not open (what the person can do);
    // a program that ends badly later sends a failure after its "opened".
    struct OpenSystemSettingsResult {
        SystemSettingsPage page;
        std::optional<std::string> failure;
        bool operator==(const OpenSystemSettingsResult&) const = default;
    };
    // The notices of these reminders' failed snoozes were handed to the notification centre.
    struct SnoozeFailuresNoticed {
        std::set<std::string> reminderIDs;
        bool operator==(const SnoozeFailuresNoticed&) const = default;
    };
    using Variant = std::variant<CreateNotification, IsEnabled, RequestAuthorization, Settings,
        NotificationAction, ForgetAuthorization, OpenSystemSettings, OpenSystemSettingsResult,
        SnoozeFailuresNoticed>;
};

struct UserNotificationsAction : ActionOf<UserNotificationsActionCases> {
    using ActionOf::ActionOf;
};

struct NotificationsState {
    UserNotificationsState user;
    // Writes a reminder's span for an untitled notification; made once, never replaced.
    std::shared_ptr<DateComponentsFormatter> defaultTitleFormatter;
    // Failed snoozes still to be told in a notification, one per reminder (the latest).
    std::vector<SnoozeFailureNotice> snoozeFailureNotices;

    explicit NotificationsState(UserNotificationsState user = {});
    bool operator==(const NotificationsState&) const = default;
};

struct NotificationsAction {
    UserNotificationsAction action;
    bool operator==(const NotificationsAction&) const = default;
};

// A successful settings read that reports a denied authorization switches notifications
// off in the state (only there: the stored setting keeps its value); one that reports the
// refusal lifted (after "Ask Again", say) clears the notifications page's failure, which was
// shown under the refusal's steps. Opening the desktop's settings changes nothing until its
// result, which keeps or clears the page's failure: a second failure in a row leaves the
// message standing rather than taking it away first.
void userNotificationsReducer(UserNotificationsState& state, const UserNotificationsAction& action);
// The user's part as above; a notice handed to the centre leaves the failed snoozes to tell.
void notificationsReducer(NotificationsState& state, const NotificationsAction& action);

// A snooze failed: its notice is to be told, in the place of one of the same reminder not
// told yet.
void addSnoozeFailureNotice(NotificationsState& state, SnoozeFailureNotice notice);

} // namespace tidemark

#pragma once

#include "core/Action.hpp"
#include "core/Submittable.hpp"
#include "platform/foundation/Calendar.hpp"
#include "reminders/AutomaticRemoval.hpp"
#include "reminders/Reminder.hpp"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <variant>

namespace tidemark {

// How the remove commands take reminders away: `archive` completes them (they stay in the
// data source), `delete` deletes them. No action changes it, so it stays `archive`.
enum class ReminderRemovalMode {
    delete_,
    archive,
};

// The user's answer to the question whether the calendar task lists may be used.
enum class AppleRemindersAuthorization {
    notDetermined, // never asked, or the question is open
    denied,
    fullAccess,
};

// The request for access to the user's reminder lists on the calendar store, and what the
// access layer last said about it.
struct AppleRemindersState {
    SubmittableState requestAuthorization;
    AppleRemindersAuthorization authorization = AppleRemindersAuthorization::notDetermined;
    // The folder the task lists are read from and written to; empty until the access layer
    // reported it.
    std::string folder;

    bool operator==(const AppleRemindersState&) const = default;
};

// Reminders still to come that a change of data source left in the source it left: they
// are neither shown nor notified until that source is chosen again.
struct RemindersLeftBehind {
    RemindersDataSource dataSource = RemindersDataSource::local; // where they stay
    std::size_t count = 0;

    bool operator==(const RemindersLeftBehind&) const = default;
};

struct RemindersServicesState {
    RemindersDataSource dataSource = RemindersDataSource::local;
    AppleRemindersState appleReminders;
    // What the last change of data source left in the other one; none when it left nothing
    // still to come (or the source has not changed since the start).
    std::optional<RemindersLeftBehind> leftBehind;

    bool operator==(const RemindersServicesState&) const = default;
};

// How many of `reminders` are still to come at `now`: not completed, and due after it.
std::size_t remindersStillToCome(const ReminderSet& reminders, Date now);

// The working context around the reminders: what is selected and edited, the list in use,
// how reminders are removed, the data source, and the automatic removal's settings.
struct RemindersState {
    AutomaticRemovalState automaticRemoval;
    std::optional<ReminderSet> editing;
    ReminderRemovalMode removalMode = ReminderRemovalMode::archive;
    std::optional<AnyList> selectedList;
    std::set<std::string> selection;
    RemindersServicesState services;

    // The state at launch: automatic removal off at 04:00 of the day of `now` with an
    // interval of 480 seconds, nothing selected or edited, the local data source.
    static RemindersState initial(Date now, const Calendar& calendar);

    bool operator==(const RemindersState&) const = default;
};

using AuthorizationRequestAction = SubmittableAction<EquatableVoid, EquatableVoid>;

struct AppleRemindersActionCases {
    struct RequestAuthorization {
        AuthorizationRequestAction action;
        bool operator==(const RequestAuthorization&) const = default;
    };
    // The access layer's answer and its folder, as the storage middleware read them.
    struct Authorization {
        AppleRemindersAuthorization status = AppleRemindersAuthorization::notDetermined;
        std::string folder;
        bool operator==(const Authorization&) const = default;
    };
    // The user asks to be asked again: a kept refusal is forgotten, so that the next
    // request puts the question once more.
    struct ForgetAuthorization {
        bool operator==(const ForgetAuthorization&) const = default;
    };
    using Variant = std::variant<RequestAuthorization, Authorization, ForgetAuthorization>;
};

struct AppleRemindersAction : ActionOf<AppleRemindersActionCases> {
    using ActionOf::ActionOf;
};

struct RemindersServicesActionCases {
    struct AppleReminders {
        AppleRemindersAction action;
        bool operator==(const AppleReminders&) const = default;
    };
    // Also sent with the data source already in use: the storage middlewares react to it.
    struct DataSource {
        RemindersDataSource dataSource = RemindersDataSource::local;
        bool operator==(const DataSource&) const = default;
    };
    using Variant = std::variant<AppleReminders, DataSource>;
};

struct RemindersServicesAction : ActionOf<RemindersServicesActionCases> {
    using ActionOf::ActionOf;
};

struct RemindersActionCases {
    struct AutomaticRemoval {
        AutomaticRemovalAction action;
        bool operator==(const AutomaticRemoval&) const = default;
    };
    // Handled by the root reducer, which keeps only the reminders whose edits differ.
    struct Editing {
        std::optional<ReminderSet> editing;
        bool operator==(const Editing&) const = default;
    };
    // Handled by the root reducer: the edits of these reminders are let go, unsaved, so that
    // each shows as it was before.
    struct RevertEdits {
        std::set<std::string> ids;
        bool operator==(const RevertEdits&) const = default;
    };
    struct SelectedList {
        std::optional<AnyList> list;
        bool operator==(const SelectedList&) const = default;
    };
    struct Selection {
        std::set<std::string> selection;
        bool operator==(const Selection&) const = default;
    };
    // Handled by the root reducer, which selects the id of every stored reminder.
    struct SelectAll {
        bool operator==(const SelectAll&) const = default;
    };
    struct Services {
        RemindersServicesAction action;
        bool operator==(const Services&) const = default;
    };
    using Variant = std::variant<AutomaticRemoval, Editing, RevertEdits, SelectedList, Selection,
        SelectAll, Services>;
};

struct RemindersAction : ActionOf<RemindersActionCases> {
    using ActionOf::ActionOf;
};

// The access request's step, the access layer's answer and the forgetting of a refusal.
void appleRemindersReducer(AppleRemindersState& state, const AppleRemindersAction& action);

// Applies one action; `editing` is left to the root reducer.
void remindersReducer(RemindersState& state, const RemindersAction& action);

} // namespace tidemark

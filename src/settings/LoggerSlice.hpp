#pragma once

#include "core/Action.hpp"
#include "core/Error.hpp"
#include "core/Submittable.hpp"

#include <variant>

namespace tidemark {

struct LoggerState {
    bool isEnabled = false;
    bool hideReminderDescriptions = false;
    // The bug report: under way until the mail program has it or its opener failed, and why
    // the last one failed.
    SubmittableState submit;
    // The feedback message, the same way.
    SubmittableState feedback;
    // Why the log file can't be written while logging is on; none while it is written or
    // logging is off.
    std::optional<Error> logFileFailure;

    bool operator==(const LoggerState&) const = default;
};

using BugReportAction = SubmittableAction<EquatableVoid, EquatableVoid>;
using FeedbackAction = SubmittableAction<EquatableVoid, EquatableVoid>;

struct LoggerActionCases {
    struct IsEnabled {
        bool value;
        bool operator==(const IsEnabled&) const = default;
    };
    struct HideReminderDescriptions {
        bool value;
        bool operator==(const HideReminderDescriptions&) const = default;
    };
    struct SubmitBugReport {
        BugReportAction action;
        bool operator==(const SubmitBugReport&) const = default;
    };
    struct SubmitFeedback {
        FeedbackAction action;
        bool operator==(const SubmitFeedback&) const = default;
    };
    // The log file was opened or closed as logging was chosen (none), or could not be
    // opened, for this reason.
    struct LogFile {
        std::optional<Error> failure;
        bool operator==(const LogFile&) const = default;
    };
    using Variant = std::variant<IsEnabled, HideReminderDescriptions, SubmitBugReport,
        SubmitFeedback, LogFile>;
};

struct LoggerAction : ActionOf<LoggerActionCases> {
    using ActionOf::ActionOf;
};

void loggerReducer(LoggerState& state, const LoggerAction& action);

} // namespace tidemark

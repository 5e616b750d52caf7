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
    using Variant
        = std::variant<IsEnabled, HideReminderDescriptions, SubmitBugReport, SubmitFeedback>;
};

struct LoggerAction : ActionOf<LoggerActionCases> {
    using ActionOf::ActionOf;
};

void loggerReducer(LoggerState& state, const LoggerAction& action);

} // namespace tidemark

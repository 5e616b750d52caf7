#pragma once

#include "core/Action.hpp"
#include "core/Submittable.hpp"

#include <optional>
#include <string>
#include <variant>

namespace tidemark {

struct LoggingViewActionCases {
    struct IsEnabled {
        bool value;
        bool operator==(const IsEnabled&) const = default;
    };
    struct HideReminderDescriptions {
        bool value;
        bool operator==(const HideReminderDescriptions&) const = default;
    };
    struct SubmitBugReport {
        bool operator==(const SubmitBugReport&) const = default;
    };
    struct SendFeedback {
        bool operator==(const SendFeedback&) const = default;
    };
    // Open the support website.
    struct Help {
        bool operator==(const Help&) const = default;
    };
    using Variant
        = std::variant<IsEnabled, HideReminderDescriptions, SubmitBugReport, SendFeedback, Help>;
};

// The support section of the other pane: logging, hiding reminder texts in the log, the bug
// report, feedback and the support website.
struct LoggingView {
    struct State {
        bool isEnabled = false;
        // Why the log can't be written while logging is on, and where; shown under the switch.
        std::optional<std::string> logFileFailure;
        bool hideReminderDescriptions = false;
        // The bug report's request, and why the last one failed once it was answered so.
        Status status = Status::idle;
        std::optional<std::string> bugReportFailure;
        // The feedback message's request, the same way.
        Status feedbackStatus = Status::idle;
        std::optional<std::string> feedbackFailure;
        // Why the support website or the user's guide, asked for last here, could not be
        // opened; none once it opened.
        std::optional<std::string> helpFailure;

        bool operator==(const State&) const = default;
    };

    struct Action : ActionOf<LoggingViewActionCases> {
        using ActionOf::ActionOf;
    };

    // A report in progress shows a spinner and cannot be started again until it is answered;
    // so does a feedback message until the mail program has it or its opener failed.
    static bool isReporting(const State& state) { return state.status == Status::loading; }
    static bool bugReportButtonIsEnabled(const State& state) { return !isReporting(state); }
    static bool isSendingFeedback(const State& state)
    {
        return state.feedbackStatus == Status::loading;
    }
    static bool feedbackButtonIsEnabled(const State& state) { return !isSendingFeedback(state); }
};

} // namespace tidemark

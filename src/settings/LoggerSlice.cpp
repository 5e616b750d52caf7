#include "settings/LoggerSlice.hpp"

#include "core/Overloaded.hpp"

namespace tidemark {

namespace {

void submitStep(
    SubmittableState& state, const SubmittableAction<EquatableVoid, EquatableVoid>& step)
{
    // A new request starts afresh: the error of an earlier one would otherwise still stand
    // after this one succeeded, and be shown as its failure.
    if (step.asSubmit())
        state.error.reset();
    reduce(state, step);
}

} // namespace

void loggerReducer(LoggerState& state, const LoggerAction& action)
{
    std::visit(
        overloaded {
            [&](const LoggerAction::IsEnabled& a) -> void { state.isEnabled = a.value; },
            [&](const LoggerAction::HideReminderDescriptions& a) -> void {
                state.hideReminderDescriptions = a.value;
            },
            [&](const LoggerAction::SubmitBugReport& a) -> void {
                submitStep(state.submit, a.action);
            },
            [&](const LoggerAction::SubmitFeedback& a) -> void {
                submitStep(state.feedback, a.action);
            },
            [&](const LoggerAction::LogFile& a) -> void { state.logFileFailure = a.failure; },
        },
        action);
}

} // namespace tidemark

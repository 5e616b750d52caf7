/*
 * Builds one formatter shared by every countdown state, folds countdown and progress-bar actions
 * into that state, and picks the reminder the countdown follows. The reducers only overwrite
 * fields, and the reminder lookup reads the set without changing it.
 */
#include "menubar/CountdownState.hpp"

#include "core/Overloaded.hpp"
#include "platform/foundation/DateComponentsFormatter.hpp"

namespace tidemark {

namespace {

// One formatter for the process: every state made holds the same object, so states that
// differ in nothing else compare equal.
std::shared_ptr<DateComponentsFormatter> sharedCountdownFormatter()
{
    // Built on the first call only; the lambda sets hours and minutes, abbreviated, at most two
    // units, leading zeros dropped.
    static const std::shared_ptr<DateComponentsFormatter> shared = [] {
        using F = DateComponentsFormatter;
        auto formatter = std::make_shared<F>();
        formatter->setAllowedUnits({ F::Unit::hour, F::Unit::minute });
        formatter->setCalendar(Calendar::autoupdatingCurrent());
        formatter->setCollapsesLargestUnit(false);
        formatter->setFormattingContext(F::FormattingContext::standalone);
        formatter->setIncludesTimeRemainingPhrase(false);
        formatter->setMaximumUnitCount(2);
        formatter->setUnitsStyle(F::UnitsStyle::abbreviated);
        formatter->setZeroFormattingBehavior(F::ZeroFormattingBehavior::dropLeading);
        return formatter;
    }();
    return shared;
}

} // namespace

CountdownState::CountdownState()
    : formatter(sharedCountdownFormatter())
{
}

void countdownProgressBarReducer(
    CountdownProgressBarState& state, const CountdownProgressBarAction& action)
{
    std::visit(
        overloaded {
            [&](const CountdownProgressBarAction::IsEnabled& a) -> void {
                state.isEnabled = a.value;
            },
            [&](const CountdownProgressBarAction::Opacity& a) -> void { state.opacity = a.value; },
        },
        action);
}

// Each case writes one field; ReadDueDate leaves the state as it is.
void countdownReducer(CountdownState& state, const CountdownAction& action)
{
    std::visit(overloaded {
                   [&](const CountdownAction::IsEnabled& a) -> void { state.isEnabled = a.value; },
                   [&](const CountdownAction::ProgressBar& a) -> void {
                       countdownProgressBarReducer(state.progressBar, a.action);
                   },
                   [&](const CountdownAction::ReminderID& a) -> void { state.reminderID = a.id; },
                   [&](const CountdownAction::ReadDueDate&) -> void {},
               },
        action);
}

std::optional<SharedReminder> countdownReminder(
    const ReminderSet& reminders, const std::optional<std::string>& reminderID, Date now)
{
    // A pinned id wins whatever its due date, past ones included; with several versions under that
    // id, the first of its range is taken.
    if (reminderID) {
        if (const auto [pinned, end] = remindersWithID(reminders, *reminderID); pinned != end)
            return pinned.element();
    }
    // Linear scan for the earliest due date after now. The strict less-than keeps the first one
    // met among equal dates. Example: now 10:00, due 9:00, 10:00, 11:00 gives 11:00.
    std::optional<ReminderSet::const_iterator> soonest;
    std::optional<Date> soonestDue;
    const auto end = reminders.end();
    for (auto it = reminders.begin(); it != end; ++it) {
        const auto due = dueEndDate(*it);
        if (!due || *due <= now)
            continue;
        if (!soonestDue || *due < *soonestDue) {
            soonest = it;
            soonestDue = due;
        }
    }
    // Reached for an empty set, or when every reminder has no due date or is due at or before now.
    if (!soonest)
        return std::nullopt;
    return soonest->element();
}

} // namespace tidemark

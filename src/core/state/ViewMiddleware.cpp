#include "core/state/ViewMiddleware.hpp"

#include "menubar/CountdownState.hpp"
#include "menubar/PopoverListContainerView.hpp"

#include <optional>
#include <string>

namespace tidemark {

namespace {

// What the ticks of the store's timer are checked against: the timer whose ticks are
// followed, and, while the popover is presented, the instant after which its lists change.
struct PopoverListWait {
    std::string followedTimer;
    std::optional<Date> next;
};

// The actions that may change what the popover lists, the instant they are taken at, or
// whether the popover is presented.
bool mayMovePopoverList(const AppAction& action)
{
    return caseOf<AppAction::RemindersStore>(action) || caseOf<AppAction::Reminders>(action)
        || caseOf<AppAction::Settings>(action)
        || caseAt<AppAction::View, ViewAction::Popover>(action);
}

} // namespace

bool timerIsNeeded(const AppState& state, Date now)
{
    if (state.view.yoyo.drag.isPresented)
        return true;
    if (state.view.popover.isPresented)
        return true;
    if (!state.countdown.isEnabled)
        return false;
    // The countdown's own choice of reminder (the countdown connector makes the same one).
    const auto reminder
        = countdownReminder(state.remindersStore.items.value, state.countdown.reminderID, now);
    return reminder && dueDate(*reminder).has_value();
}

Store<AppState, AppAction>::Middleware makeViewMiddleware(std::shared_ptr<const Clock> clock)
{
    auto wait = std::make_shared<PopoverListWait>();
    return [clock = std::move(clock), wait](const AppState& state,
               const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
        if (caseOf<AppAction::Timer>(action)) {
            if (!state.timer.isRunning() || state.timer.id == wait->followedTimer)
                return rx::Empty<AppAction>();
            // A timer that has just started: the first of its ticks after a listed reminder
            // fell due moves the lists on. Its ticks end when it stops, and this answer with
            // them.
            wait->followedTimer = state.timer.id;
            return state.timer.publisher
                .filter([clock, wait](const rx::Unit&) {
                    if (!wait->next || !(clock->now() > *wait->next))
                        return false;
                    wait->next.reset(); // known again once the lists are taken
                    return true;
                })
                .map([clock](const rx::Unit&) -> AppAction {
                    return actions::viewAction(
                        ViewAction::Popover { PopoverAction::RemindersFellDue { clock->now() } });
                });
        }
        // Worked out only when it may have changed, and only while the popover is shown.
        if (mayMovePopoverList(action)) {
            wait->next = state.view.popover.isPresented
                ? popoverListNextTransition(
                    state.remindersStore, state.reminders.editing, state.view.popover.listedAt)
                : std::nullopt;
        }
        const TimerAction answer
            = timerIsNeeded(state, clock->now()) ? TimerAction::start : TimerAction::stop;
        return rx::Just<AppAction>(AppAction::Timer { answer });
    };
}

} // namespace tidemark

#include "core/state/ViewMiddleware.hpp"

#include "menubar/CountdownState.hpp"
#include "menubar/PopoverListContainerView.hpp"
#include "platform/reactive/Timer.hpp"

#include <optional>

namespace tidemark {

namespace {

// The actions that may change what the popover lists, the instant they are taken at, or
// whether the popover is presented.
bool mayMovePopoverList(const AppAction& action)
{
    return caseOf<AppAction::RemindersStore>(action) || caseOf<AppAction::Reminders>(action)
        || caseOf<AppAction::Settings>(action)
        || caseAt<AppAction::View, ViewAction::Popover>(action);
}

// The actions that may change what a change of data source left waiting.
bool mayChangeLeftBehind(const AppAction& action)
{
    return caseAt<AppAction::Reminders, RemindersAction::Services>(action)
        || caseAt<AppAction::Settings, SettingsAction::Read>(action);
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
    // Sent whenever the instant to wait for is worked out again: it ends the wait for the
    // instant worked out before.
    rx::PassthroughSubject<rx::Unit> waitReplaced;
    // The same for the soonest due date of the reminders left behind, and that date.
    rx::PassthroughSubject<rx::Unit> leftBehindWaitReplaced;
    auto leftBehindAwaited = std::make_shared<std::optional<Date>>();
    return [clock = std::move(clock), waitReplaced, leftBehindWaitReplaced, leftBehindAwaited](
               const AppState& state,
               const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
        if (caseOf<AppAction::Timer>(action))
            return rx::Empty<AppAction>();
        const TimerAction answer
            = timerIsNeeded(state, clock->now()) ? TimerAction::start : TimerAction::stop;
        auto timer = rx::Just<AppAction>(AppAction::Timer { answer });
        // The reminders a change of data source left are said to wait until their due dates
        // pass: the first to pass is waited for, whether or not anything shows it.
        if (mayChangeLeftBehind(action)) {
            const auto& left = state.reminders.services.leftBehind;
            const std::optional<Date> soonest = left && !left->dueDates.empty()
                ? std::optional(left->dueDates.front())
                : std::nullopt;
            if (soonest != *leftBehindAwaited) {
                *leftBehindAwaited = soonest;
                leftBehindWaitReplaced.send(rx::Unit {});
                if (soonest) {
                    auto fellDue = rx::timerPast([clock] { return clock->now(); }, *soonest)
                                       .prefixUntil(leftBehindWaitReplaced.publisher())
                                       .map([](const rx::Unit&) -> AppAction {
                                           return AppAction::Reminders { RemindersAction::Services {
                                               RemindersServicesAction::LeftBehindFellDue {} } };
                                       });
                    timer = rx::merge(timer, fellDue);
                }
            }
        }
        // Worked out only when it may have changed, and waited for only while the popover is
        // shown.
        if (!mayMovePopoverList(action))
            return timer;
        waitReplaced.send(rx::Unit {});
        const auto next = state.view.popover.isPresented
            ? popoverListNextTransition(
                state.remindersStore, state.reminders.editing, state.view.popover.listedAt)
            : std::nullopt;
        if (!next)
            return timer;
        auto fellDue = rx::timerPast([clock] { return clock->now(); }, *next)
                           .prefixUntil(waitReplaced.publisher())
                           .map([clock](const rx::Unit&) -> AppAction {
                               return actions::viewAction(ViewAction::Popover {
                                   PopoverAction::RemindersFellDue { clock->now() } });
                           });
        return rx::merge(timer, fellDue);
    };
}

} // namespace tidemark

#pragma once

#include "core/Store.hpp"
#include "core/state/AppState.hpp"
#include "platform/foundation/Clock.hpp"

#include <memory>

namespace tidemark {

// Whether something on screen needs the one-second tick: the drag blob, the open popover,
// or the menu-bar countdown following a reminder that has a due date (whether or not that
// date has passed). `now` decides which reminder the countdown follows.
bool timerIsNeeded(const AppState& state, Date now);

// Answers every action but a timer action with timer(start) or timer(stop), as
// timerIsNeeded says; a timer action gets no timer action in answer, so the middleware never
// reacts to its own answers. Repeated starts and stops are the timer slice's to ignore.
//
// The timer's ticks also move the popover's lists on: the timer action that started a timer
// is answered with its ticks, and the first tick after a reminder the presented popover lists
// falls due (strictly after its due date, by the clock) gives `RemindersFellDue` with the
// clock's now. The answer ends when the timer stops. The instant to wait for is worked out on
// the actions that may change it, while the popover is presented.
Store<AppState, AppAction>::Middleware makeViewMiddleware(
    std::shared_ptr<const Clock> clock = Clock::system());

} // namespace tidemark

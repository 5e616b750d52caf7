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
// It also moves the popover's lists on: while the popover is presented, the answer to an
// action that may change what it lists waits for the instant after which its lists change
// (the first whole millisecond past the soonest due date of a listed reminder, by the clock)
// and then gives `RemindersFellDue` with the clock's now. Each such action works the instant
// out again and ends the wait before; closing the popover ends it with nothing given. The wait
// is on the timer source, so a test moves it with a manual one.
//
// In the same way it waits, shown or not, for the first millisecond past the soonest due date
// of the reminders a change of data source left in the other source, and then gives
// `LeftBehindFellDue`, so that the Sync pane's line on them holds only while they wait; a
// change of what was left (a choice of source, the settings read) works it out again.
Store<AppState, AppAction>::Middleware makeViewMiddleware(
    std::shared_ptr<const Clock> clock = Clock::system());

} // namespace tidemark

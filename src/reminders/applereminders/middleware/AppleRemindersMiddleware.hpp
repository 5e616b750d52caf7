#pragma once

#include "core/Store.hpp"
#include "core/state/AppState.hpp"
#include "platform/reactive/Executor.hpp"
#include "reminders/applereminders/AppleRemindersServicable.hpp"

#include <memory>

namespace tidemark {

// Carries the reminder and source requests to the calendar task lists while they are the
// data source in use, asks for access, observes the lists while they are in use and hands
// the service the undo manager of the reminders' window. Every service call runs off the
// main thread, one after another in the order the actions came, so that an older read
// never lands after a newer one; each answer comes back through the main queue.
// Every answer to an access request is followed by what the access layer keeps now (the
// user's answer and the folder), which is what the panes show; asking again forgets a kept
// refusal first, and a request granted while the lists are in use reads them. A read of the
// sources that finds no list at all, while access is granted, has one made (once: a failure is
// tried again only at the user's word), which is then chosen for new reminders. A switch to
// the task lists asks once the answers to it have come back, and nothing where the settings
// put the data source back (their file could not keep the change). A refusal
// while the welcome is open turns the local store on again: nothing chosen there leaves the
// program unable to save.
// Answers every action with a publisher (an empty one when it has nothing to add).
//
// It keeps the reminders as the state last read them, so that an update writes only what
// the user changed onto the task as it is on disk by then (a title another device synced
// in just before a snooze stays). An update the lists write in part is answered with a
// failure for each reason they refused some reminders for, naming those alone (a series they
// leave as it is fails its own row), then with a success for the rest.
// The calls run on `background` (the program's pool unless a test passes its own queue).
Store<AppState, AppAction>::Middleware appleRemindersMiddleware(
    std::shared_ptr<AppleRemindersServicable> service,
    rx::Scheduler& background = rx::backgroundQueue());

// Asks for access, tells what the access layer keeps then, then asks for a read of the
// sources once access is granted (a failed read when it is not) and again after every
// change of the lists; and tells each undo or redo that left reminders as they are
// (`ViewAction::UndoRefused`).
rx::Publisher<AppAction> observeAppleReminderChanges(
    std::shared_ptr<AppleRemindersServicable> service);

} // namespace tidemark

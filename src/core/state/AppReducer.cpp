#include "core/state/AppReducer.hpp"

#include "core/Action.hpp"
#include "core/Overloaded.hpp"
#include "reminders/SourceOrder.hpp"

#include <algorithm>
#include <vector>

namespace tidemark {

namespace {

// The snoozes among the updates an update's failure turned into failed changes are told in a
// notification each: they were asked for from a notification.
void noticeFailedSnoozes(AppState& state, const std::optional<ReminderSet>& failedUpdates)
{
    if (!failedUpdates)
        return;
    for (const AnyReminder& reminder : *failedUpdates) {
        const auto failed = state.remindersStore.failedItems.find(reminder.id);
        if (failed == state.remindersStore.failedItems.end()
            || actOf(failed->second) != ReminderChangeAct::snooze)
            continue;
        addSnoozeFailureNotice(state.notifications,
            { reminder.id, failed->second.reminder.title, failed->second.error });
    }
}

// Whether a card shows the entry: the pull's card presented, or the scroll's card open.
bool cardShowsEntry(const AppState& state)
{
    const auto& yoyo = state.view.yoyo;
    return yoyo.drag.isPresented || (yoyo.scroll.isPresented && yoyo.scroll.dataEntryIsPresented);
}

// A card that saves its entry waits for the data source's answer, so that a failure is told
// where the person is looking: on the card, which keeps the entry to be saved again. A save
// made as the card goes (hidden by anything else) leaves its failure to the popover's row.
void dataEntrySaveStep(AppState& state, const RemindersItemsAction& action)
{
    const auto* create = action.asCreate();
    if (!create)
        return;
    if (const auto* submit = create->asSubmit()) {
        const auto& entry = state.dataEntry.editing;
        if (entry && cardShowsEntry(state) && findReminder(submit->input, entry->id))
            dataEntryReducer(state.dataEntry, DataEntryAction::SaveSubmitted { entry->id });
    } else if (const auto* result = create->asResult()) {
        std::optional<Error> failure;
        if (!result->result.isSuccess())
            failure = result->result.error();
        // The entries the answer names: another card's save, answered while this one waits,
        // neither ends its wait nor gives it its failure.
        std::optional<std::set<std::string>> ids;
        if (result->submission) {
            ids.emplace();
            for (const AnyReminder& reminder : *result->submission)
                ids->insert(reminder.id);
        }
        dataEntryReducer(state.dataEntry,
            DataEntryAction::SaveAnswered {
                std::move(ids), std::move(failure), cardShowsEntry(state) });
    }
}

void remindersStoreStep(AppState& state, const RemindersStoreAction& action)
{
    // What an update's failure fails: every update still pending (see remindersStoreReducer).
    std::optional<ReminderSet> failingUpdates;
    if (auto items = caseOf<RemindersStoreAction::Items>(action)) {
        const auto* update = items->action.asUpdate();
        const auto* result = update ? update->asResult() : nullptr;
        if (result && !result->result.isSuccess())
            failingUpdates = state.remindersStore.items.submittedValues.update;
    }
    remindersStoreReducer(state.remindersStore, action);
    noticeFailedSnoozes(state, failingUpdates);

    if (auto items = caseOf<RemindersStoreAction::Items>(action)) {
        dataEntrySaveStep(state, items->action);
        if (auto update = items->action.asUpdate(); update && update->asSubmit()) {
            state.reminders.editing.reset();
            state.reminders.selection.clear();
        } else if (auto remove = items->action.asDelete(); remove && remove->asSubmit()) {
            const auto& ids = remove->asSubmit()->input;
            if (state.reminders.editing)
                eraseMembersWithIdentifiers(*state.reminders.editing, ids);
            std::erase_if(state.reminders.selection,
                [&ids](const std::string& id) { return ids.contains(id); });
        }
        return;
    }
    auto sources = caseOf<RemindersStoreAction::Sources>(action);
    if (!sources)
        return;
    if (auto read = sources->action.asRead();
        read && read->successValue() && !state.reminders.selectedList) {
        // Sources come as a set whose order means nothing: pick by title, then identifier,
        // so that the same accounts always give the same first list.
        state.reminders.selectedList = firstList(state.remindersStore.sources.value);
    }
}

void countdownStep(AppState& state, const CountdownAction& action)
{
    countdownReducer(state.countdown, action);
}

// An animate-out of the pull has ended: the countdown, when on, shows in the icon again.
void animateOutEnded(AppState& state)
{
    if (state.countdown.isEnabled)
        state.view.statusItem.countdownIsPresented = true;
}

void dragGestureStep(
    AppState& state, const DragGestureAction& action, const ReducerEnvironment& environment)
{
    const bool withoutChange = endsWithoutChange(state.dragGesture, action);
    dragGestureReducer(state.dragGesture, action, *environment.clock);
    auto phase = caseOf<DragGestureAction::Phase>(action);
    if (!phase)
        return;
    // A begin that finds the last release still animating out has ended it.
    if (yoyoReleasePhase(state.view.yoyo.drag, phase->phase, withoutChange))
        animateOutEnded(state);
    if (withoutChange) {
        // No window opened and nothing will animate out: the begin's count is taken back
        // and no reminder is entered.
        yoyoDragReducer(state.view.yoyo.drag, YoyoDragAction::AnimateOutDidEnd {});
        return;
    }
    switch (phase->phase) {
    case DragGesturePhase::begin:
        raiseSemaphore(state.view.yoyo.drag);
        break;
    case DragGesturePhase::changed:
        state.view.yoyo.drag.blobOpacity = 1.0;
        break;
    case DragGesturePhase::ended:
        if (auto entry = endedDragEntry(state.dragGesture)) {
            std::optional<std::string> listID;
            if (state.reminders.selectedList)
                listID = state.reminders.selectedList->id;
            state.dataEntry.editing
                = CreateReminder(entry->startDate, entry->timeInterval, std::nullopt, listID)
                      .toAnyReminder();
        }
        break;
    }
}

void scrollGestureStep(AppState& state, const ScrollGestureAction& action)
{
    scrollGestureReducer(state.scrollGesture, action);
    auto delta = caseOf<ScrollGestureAction::DeltaTranslation>(action);
    if (!delta || !delta->delta || !state.dataEntry.editing)
        return;
    AnyReminder& reminder = *state.dataEntry.editing;
    setDuration(reminder,
        scrolledTimeInterval(duration(reminder), *delta->delta, state.scrollGesture.heightPerUnit));
}

// The reminders of `edited` that the stored set does not hold as they are. Both sets are in
// id order, so one walk through them finds each reminder's stored versions; most edited
// reminders are the very objects the stored set holds, and those are passed over without
// looking into them.
ReminderSet changedReminders(const ReminderSet& edited, const ReminderSet& stored)
{
    std::vector<SharedReminder> changed;
    auto version = stored.begin();
    const auto end = stored.end();
    const auto editedEnd = edited.end();
    for (auto it = edited.begin(); it != editedEnd; ++it) {
        while (version != end && version->id < it->id)
            ++version;
        bool held = false;
        for (auto same = version; same != end && same->id == it->id && !held; ++same)
            held = same.element() == it.element();
        if (!held)
            changed.push_back(it.element());
    }
    return ReminderSet::ofShared(changed.begin(), changed.end());
}

void remindersStep(
    AppState& state, const RemindersAction& action, const ReducerEnvironment& environment)
{
    const RemindersDataSource before = state.reminders.services.dataSource;
    remindersReducer(state.reminders, action);
    std::visit(
        overloaded {
            [&](const RemindersAction::Services& services) -> void {
                if (caseOf<RemindersServicesAction::LeftBehindFellDue>(services.action)) {
                    state.reminders.services.leftBehind = stillWaiting(
                        std::move(state.reminders.services.leftBehind), environment.clock->now());
                    return;
                }
                if (auto choice = caseOf<RemindersServicesAction::DataSource>(services.action)) {
                    // What the old source holds still to come is neither shown nor
                    // notified from now on: taken while it is still here, for the Sync
                    // pane to say so for as long as it waits. What the new source was
                    // left with before is in use again.
                    if (choice->dataSource != before) {
                        auto dates = dueDatesStillToCome(
                            state.remindersStore.items.value, environment.clock->now());
                        state.reminders.services.leftBehind = dates.empty()
                            ? std::nullopt
                            : std::optional(RemindersLeftBehind { before, std::move(dates) });
                    }
                    // Another data source: what was read from the old one no longer
                    // applies, the reminders as little as the sources.
                    state.remindersStore.sources.value.reset();
                    state.remindersStore.items.value.clear();
                    state.remindersStore.items.submittedValues = {};
                    state.remindersStore.submittedActs.clear();
                    state.remindersStore.replacedItems.clear();
                    // A failed creation is text the user typed and nothing holds
                    // it: it stays, to be saved into the new data source or let go.
                    // Failed changes of the old source's reminders go with them.
                    std::erase_if(state.remindersStore.failedItems, [](const auto& e) {
                        return e.second.operation != FailedReminderChange::Operation::create;
                    });
                }
            },
            [&](const RemindersAction::Editing& editing) -> void {
                if (!editing.editing) {
                    state.reminders.editing.reset();
                    return;
                }
                state.reminders.editing
                    = changedReminders(*editing.editing, state.remindersStore.items.value);
            },
            [&](const RemindersAction::RevertEdits& revert) -> void {
                if (state.reminders.editing)
                    eraseMembersWithIdentifiers(*state.reminders.editing, revert.ids);
            },
            [&](const RemindersAction::SelectAll&) -> void {
                std::set<std::string> ids;
                for (const auto& reminder : state.remindersStore.items.value)
                    ids.insert(ids.end(), reminder.id);
                state.reminders.selection = std::move(ids);
            },
            [&](const auto&) -> void {},
        },
        action);
}

// A failure under a Settings control belongs to the try it reports: once the window is closed
// none is left to greet the person when it opens again. A try still under way keeps its state,
// and so does one that ended well (nothing changes where nothing failed).
void forgetSettingsFailures(AppState& state)
{
    state.settings.general.openAtLoginFailure.reset();
    state.notifications.user.systemSettingsFailures = {};
    state.view.openingFailures.erase(OpeningPlace::settingsHelp);
    state.view.openingFailures.erase(OpeningPlace::settingsReview);
    for (SubmittableState* message : { &state.logger.submit, &state.logger.feedback }) {
        if (message->status == Status::completed && message->error)
            *message = {};
    }
}

void settingsStep(
    AppState& state, const SettingsAction& action, const ReducerEnvironment& environment)
{
    settingsReducer(state.settings, action);
    if (auto presented = caseOf<SettingsAction::IsPresented>(action);
        presented && !presented->value)
        forgetSettingsFailures(state);
    auto read = caseOf<SettingsAction::Read>(action);
    if (!read)
        return;
    const UserSettings* settings = read->action.successValue();
    if (!settings)
        return;
    // Copied into the slices without being dispatched: only the read result itself reaches
    // the middlewares.
    const UserSettings u = *settings;
    for (const auto& copy : actions::storedSettingsActions(u))
        appReducer(state, copy, environment);
    // The data source copied above left nothing read behind; what an earlier run left still
    // waits, as far as its due dates say.
    auto left = stillWaiting(u.reminders.leftBehind, environment.clock->now());
    if (left && left->dataSource == state.reminders.services.dataSource)
        left.reset();
    state.reminders.services.leftBehind = std::move(left);
}

void viewStep(AppState& state, const ViewAction& action, const ReducerEnvironment& environment)
{
    const bool releasing = state.view.yoyo.drag.release == YoyoRelease::animatingOut;
    viewStateReducer(state.view, action);
    if (auto presented = caseAt<ViewAction::Popover, PopoverAction::IsPresented>(action)) {
        if (presented->value)
            state.view.popover.listedAt = environment.clock->now();
        else
            state.reminders.selection.clear();
    }
    if (auto entry
        = caseAt<ViewAction::Yoyo, YoyoAction::Scroll, YoyoScrollAction::DataEntryIsPresented>(
            action)) {
        if (entry->dataEntryIsPresented && !state.scrollGesture.startDate) {
            state.scrollGesture.startDate = environment.clock->now();
            state.dataEntry.editing.reset();
        } else if (!entry->dataEntryIsPresented) {
            state.scrollGesture.startDate.reset();
        }
    }
    if (state.scrollGesture.startDate && !state.dataEntry.editing)
        state.dataEntry.editing
            = CreateReminder(state.scrollGesture.startDate, std::nullopt).toAnyReminder();

    if (caseAt<ViewAction::Yoyo, YoyoAction::Drag, YoyoDragAction::AnimateOutDidEnd>(action)
        || (releasing
            && caseAt<ViewAction::Yoyo, YoyoAction::Drag, YoyoDragAction::ReleaseDidEnd>(action)))
        animateOutEnded(state);
}

} // namespace

void viewStateReducer(ViewState& state, const ViewAction& action)
{
    std::visit(overloaded {
                   [&](const ViewAction::HelpIsPresented&) -> void {},
                   [&](const ViewAction::OpenReviewPage&) -> void {},
                   [&](const ViewAction::OpeningAnswered& a) -> void {
                       if (a.failure) {
                           state.openingFailures[a.place] = *a.failure;
                       } else {
                           state.openingFailures.erase(a.place);
                           if (a.place == OpeningPlace::popover)
                               state.undoRefusal.reset();
                       }
                   },
                   [&](const ViewAction::UndoRefused& a) -> void { state.undoRefusal = a.refusal; },
                   [&](const ViewAction::Onboarding& a) -> void {
                       onboardingReducer(state.onboarding, a.action);
                   },
                   [&](const ViewAction::Popover& a) -> void {
                       popoverReducer(state.popover, a.action);
                       // The icon shows the popover open however it opened (another start, a
                       // notification, the welcome's end), so that a click on it closes it.
                       if (auto presented = caseOf<PopoverAction::IsPresented>(a.action)) {
                           ZevovozoStatus& status = state.statusItem.zevovozo.status;
                           if (!presented->value) {
                               status = ZevovozoStatus::idle;
                               // Told while it was open; a popover opened again starts clean.
                               state.openingFailures.erase(OpeningPlace::popover);
                               state.undoRefusal.reset();
                           } else if (status == ZevovozoStatus::idle)
                               status = ZevovozoStatus::selected;
                       }
                   },
                   [&](const ViewAction::StatusItem& a) -> void {
                       statusItemReducer(state.statusItem, a.action);
                   },
                   [&](const ViewAction::WhatsNew& a) -> void {
                       whatsNewReducer(state.whatsNew, a.action);
                   },
                   [&](const ViewAction::Yoyo& a) -> void { yoyoReducer(state.yoyo, a.action); },
                   [&](const ViewAction::Quit&) -> void {},
                   [&](const ViewAction::QuitAnswered& a) -> void {
                       if (a.quitAnyway)
                           state.unsavedLetGo = true;
                   },
               },
        action);
}

void appReducer(AppState& state, const AppAction& action, const ReducerEnvironment& environment)
{
    std::visit(
        overloaded {
            [&](const AppAction::RemindersStore& a) -> void {
                remindersStoreStep(state, a.action);
            },
            [&](const AppAction::DataEntry& a) -> void {
                dataEntryReducer(state.dataEntry, a.action);
            },
            [&](const AppAction::Countdown& a) -> void { countdownStep(state, a.action); },
            [&](const AppAction::DragGesture& a) -> void {
                dragGestureStep(state, a.action, environment);
            },
            [&](const AppAction::Listener&) -> void {},
            [&](const AppAction::Logger& a) -> void { loggerReducer(state.logger, a.action); },
            [&](const AppAction::Notifications& a) -> void {
                notificationsReducer(state.notifications, a.action);
            },
            [&](const AppAction::Reminders& a) -> void {
                remindersStep(state, a.action, environment);
            },
            [&](const AppAction::ScrollGesture& a) -> void { scrollGestureStep(state, a.action); },
            [&](const AppAction::Settings& a) -> void {
                settingsStep(state, a.action, environment);
            },
            [&](const AppAction::Timer& a) -> void { timerReducer(state.timer, a.action); },
            [&](const AppAction::UndoManager& a) -> void {
                undoManagerReducer(state.undoManager, a.action);
            },
            [&](const AppAction::View& a) -> void { viewStep(state, a.action, environment); },
            [&](const AppAction::Update& a) -> void { updateReducer(state.update, a.action); },
        },
        action);
    // The entry a card shows now is one the person has seen: its card hidden by anything else
    // saves it.
    if (const auto& entry = state.dataEntry.editing;
        entry && state.dataEntry.shown != entry->id && cardShowsEntry(state))
        state.dataEntry.shown = entry->id;
}

} // namespace tidemark

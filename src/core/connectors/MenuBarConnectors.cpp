/*
 * Turns the app state into the state of each menu-bar view, and each view action back into one app
 * action, one connector per view. Every mapState only reads AppState, and every mapAction is a
 * std::visit over the view action's variant that builds a single root or store action. The status
 * item and popover connectors build the countdown, automatic-removal and banner connectors on each
 * call and hand over their own clock and calendar, so nested views read the same time source. The
 * popover's list and its empty check take the same store values, failures, edits and listedAt, so
 * they agree on what is listed.
 */
#include "core/connectors/MenuBarConnectors.hpp"

#include "core/Overloaded.hpp"
#include "core/connectors/RootActions.hpp"
#include "menubar/ArchivedReminders.hpp"
#include "menubar/PopoverListRows.hpp"
#include "reminders/ReminderFailures.hpp"

#include <cstdlib>

namespace tidemark::Connectors {

namespace {

// The reminders of a list as a set, shared: not one is copied.
ReminderSet editedSet(const ReminderList& list)
{
    return ReminderSet::ofShared(list.elements().begin(), list.elements().end());
}

} // namespace

// Reads the stored items, not any edits, and the countdown's pinned ID. The caller supplies `now`,
// so mapState fixes one instant for the whole state.
std::optional<SharedReminder> CountdownConnector::nextReminder(const AppState& state, Date now)
{
    return countdownReminder(state.remindersStore.items.value, state.countdown.reminderID, now);
}

CountdownView::State CountdownConnector::mapState(const AppState& state) const
{
    // The clock is read once per call, and that instant picks the reminder the view then shows.
    auto reminder = nextReminder(state, clock->now());
    // False when no reminder is found, or when the one found has no due date. Either case gives
    // isPresented false, even with the countdown enabled and the status item making room.
    const bool hasDueDate = reminder && dueDate(*reminder).has_value();
    return {
        .isPresented
        = state.countdown.isEnabled && hasDueDate && state.view.statusItem.countdownIsPresented,
        .formatter = state.countdown.formatter,
        .progressBar = state.countdown.progressBar,
        .reminder = std::move(reminder),
        .timer = state.timer,
    };
}

AppAction CountdownConnector::mapAction(const ViewAction&) const
{
    // The countdown has no actions; none can be made.
    std::abort();
}

StatusItemConnectingView::State StatusItemConnector::mapState(const AppState& state) const
{
    // The nested connectors are built here from this connector's clock, and the calendar for
    // removal, so the countdown and removal states use the same time source as the icon.
    return {
        .zevovozoStatus = state.view.statusItem.zevovozo.status,
        .automaticRemindersRemoval
        = AutomaticRemindersRemovalConnector { clock, calendar }.mapState(state),
        .countdown = CountdownConnector { clock }.mapState(state),
        .dragGestureStatus = state.dragGesture.phase,
        .dragGestureValue = state.dragGesture.value,
        .pointPerInterval = state.dragGesture.pointPerInterval,
    };
}

AppAction StatusItemConnector::mapAction(const ViewAction& action) const
{
    using A = StatusItemConnectingView::Action;
    // Each icon action maps to exactly one app action. Frame and pressed changes go to the status
    // item's reducer, gesture phase and value go to the drag-gesture reducer, and popover
    // presentation goes through the shared actions helper rather than root.
    return std::visit(
        overloaded {
            [](const A::ZevovozoStatus& a) -> AppAction { return root::zevovozoStatus(a.status); },
            [this](const A::AutomaticRemindersRemoval& a) -> AppAction {
                // Built from the same clock and calendar as mapState, so the removal view's
                // actions are read against the same source it was drawn from.
                return AutomaticRemindersRemovalConnector { clock, calendar }.mapAction(a.action);
            },
            [](const A::DragGestureStatus& a) -> AppAction {
                return root::dragGesture(DragGestureAction::Phase { a.phase });
            },
            [](const A::DragGestureValue& a) -> AppAction {
                return root::dragGesture(DragGestureAction::Value { a.value });
            },
            [](const A::IconFrame& a) -> AppAction {
                return root::statusItem(
                    StatusItemAction::Zevovozo { ZevovozoAction::Frame { a.frame } });
            },
            [](const A::PopoverIsPresented& a) -> AppAction {
                return actions::popoverIsPresented(a.isPresented);
            },
            [](const A::IsPressed& a) -> AppAction {
                return root::statusItem(StatusItemAction::IsPressed { a.isPressed });
            },
        },
        asVariant(action));
}

PopoverListContainerView::State PopoverListConnector::mapState(const AppState& state) const
{
    const auto& items = state.remindersStore.items;
    const auto& failures = state.remindersStore.failedItems;
    // When failures apply, submittedWithFailures returns a merged collection that is used in place
    // of items.submittedValues. Otherwise it returns nothing and the plain submitted values are
    // used.
    const auto withFailures = submittedWithFailures(items.value, items.submittedValues, failures);
    // The pool joins stored, submitted and edited reminders. The split then drops undated items
    // when the popover hides them and sorts the rest into current and past against listedAt rather
    // than the clock.
    auto split = splitPopoverListOf(
        popoverListPoolOf(items.value, withFailures ? *withFailures : items.submittedValues,
            state.reminders.editing),
        state.view.popover.hideItemsWithNoDueDate, state.view.popover.listedAt);
    // selectedItems is looked up in the stored values, items.value, not in the pool built above.
    return {
        .currentItems = std::move(split.currentItems),
        .pastItems = std::move(split.pastItems),
        .selection = state.reminders.selection,
        .removalMode = state.reminders.removalMode,
        .timer = state.timer,
        .formatter = state.settings.general.relativeTimeFormatter,
        .hideItemsWithNoDueDate = false,
        .failures = failures,
        .selectedItems = membersWithIdentifiers(items.value, state.reminders.selection),
    };
}

AppAction PopoverListConnector::mapAction(const ViewAction& action) const
{
    using A = PopoverListContainerView::Action;
    // Each list sends only its own items as the edited set; the other list's edits are not joined
    // in here.
    return std::visit(
        overloaded {
            [](const A::CurrentItems& a) -> AppAction { return root::editing(editedSet(a.items)); },
            [](const A::PastItems& a) -> AppAction { return root::editing(editedSet(a.items)); },
            [](const A::RevertEdit& a) -> AppAction {
                // Reverts a single reminder, its id wrapped in a one-element collection.
                return root::reminders(RemindersAction::RevertEdits { { a.id } });
            },
            [](const A::Delete& a) -> AppAction { return root::deleteItems(a.ids); },
            [](const A::Selection& a) -> AppAction { return root::selection(a.ids); },
            [](const A::Update& a) -> AppAction { return root::updateItems(a.reminders); },
            [](const A::DragGestureSourceFrame& a) -> AppAction {
                return root::dragGesture(DragGestureAction::LocalFrame { a.frame });
            },
            [](const A::DragGestureStatus& a) -> AppAction {
                return root::dragGesture(DragGestureAction::Phase { a.phase });
            },
            [](const A::DragGestureValue& a) -> AppAction {
                return root::dragGesture(DragGestureAction::Value { a.value });
            },
            [](const A::UndoManager& a) -> AppAction {
                return AppAction::UndoManager { UndoManagerAction::SetManager { a.manager } };
            },
            // Tried again as the same act, so that a second failure names it as the first. An
            // update writes what the person changed from the version they changed, and nothing
            // another device changed since.
            [](const A::Retry& a) -> AppAction {
                using Operation = FailedReminderChange::Operation;
                switch (a.change.operation) {
                case Operation::create:
                    return root::createItems({ a.change.reminder }, a.change.act);
                case Operation::update:
                    // When changedFrom is absent, an empty set is passed as the base version.
                    return root::updateItems({ a.change.reminder }, a.change.act,
                        a.change.changedFrom ? ReminderSet { *a.change.changedFrom }
                                             : ReminderSet {});
                case Operation::delete_:
                    break;
                }
                // Reached for delete_ and for any operation value outside the listed cases; both
                // are retried as a delete of the reminder's id under the same act.
                return root::deleteItems({ a.change.reminder.id }, a.change.act);
            },
            [](const A::Discard& a) -> AppAction {
                // Drops the failed changes with these ids without retrying them.
                return AppAction::RemindersStore { RemindersStoreAction::DiscardFailed { a.ids } };
            },
        },
        asVariant(action));
}

PopoverNotificationsView::State PopoverNotificationsConnector::mapState(const AppState& state) const
{
    // What an undo left as it is comes after anything else the popover was told.
    const auto& unreadable = state.remindersStore.keptUnreadable;
    // An undo refusal replaces any opening failure, so only one failure text is shown, and the
    // opening failure only while no refusal is held. keptUnreadable stays empty unless the store
    // holds a value for it.
    return { .notifications = state.view.popover.presentedNotification,
        .failure = state.view.undoRefusal
            ? std::optional(popoverUndoRefusalText(*state.view.undoRefusal))
            : openingFailureText(state.view, OpeningPlace::popover),
        .keptUnreadable = unreadable
            ? std::optional(reminderFailure::keptNotBroughtBack(*unreadable))
            : std::nullopt };
}

AppAction PopoverNotificationsConnector::mapAction(const ViewAction& action) const
{
    using A = PopoverNotificationsView::Action;
    return std::visit(
        overloaded {
            [](const A::Notifications& shown) -> AppAction {
                // Replaces the presented banners with the ones the view reports as shown.
                return root::popover(PopoverAction::PresentedNotification {
                    PresentedNotificationAction::Update { shown.notifications } });
            },
            // The review banner is the only one: it offers the review page.
            [](const A::Accept&) -> AppAction {
                return root::view(
                    tidemark::ViewAction::OpenReviewPage { ReviewPageOrigin::popoverBanner });
            },
            [](const A::DismissFailure&) -> AppAction {
                // Closing the failure banner reports the popover's opening as answered, with no
                // value.
                return root::view(
                    tidemark::ViewAction::OpeningAnswered { OpeningPlace::popover, std::nullopt });
            },
            [](const A::DismissKeptUnreadable&) -> AppAction {
                return AppAction::RemindersStore { RemindersStoreAction::DismissKeptUnreadable {} };
            },
        },
        asVariant(action));
}

PopoverView::State PopoverViewConnector::mapState(const AppState& state) const
{
    // The list connector's rule, without building the lists.
    const auto& items = state.remindersStore.items;
    // Same inputs as PopoverListConnector::mapState passes to the pool and split. A change to
    // either must be mirrored here, or the empty state and the list can disagree.
    const auto withFailures = submittedWithFailures(
        items.value, items.submittedValues, state.remindersStore.failedItems);
    const bool isEmpty = popoverListIsEmpty(items.value,
        withFailures ? *withFailures : items.submittedValues, state.reminders.editing,
        state.view.popover.hideItemsWithNoDueDate, state.view.popover.listedAt);
    // emptyStateIsPlaying follows whether the popover is presented, so it is false while the
    // popover is closed.
    return {
        .isEmpty = isEmpty,
        .emptyStateIsPlaying = state.view.popover.isPresented,
        .notifications = PopoverNotificationsConnector {}.mapState(state),
    };
}

AppAction PopoverViewConnector::mapAction(const ViewAction& action) const
{
    // Only the banners' action is passed on. std::get throws std::bad_variant_access if the
    // variant holds any other alternative.
    const auto& notifications = std::get<PopoverView::Action::Notifications>(asVariant(action));
    // The inner banner action goes through the same banners connector that mapState uses.
    return PopoverNotificationsConnector {}.mapAction(notifications.action);
}

RemoveSelectedCommandView::State RemoveSelectedCommandConnector::mapState(
    const AppState& state) const
{
    return {
        .items = state.remindersStore.items.value,
        .removalMode = state.reminders.removalMode,
        .selection = state.reminders.selection,
    };
}

AppAction RemoveSelectedCommandConnector::mapAction(const ViewAction& action) const
{
    using A = RemoveSelectedCommandView::Action;
    return std::visit(overloaded {
                          [this](const A::Archive& a) -> AppAction {
                              // Archiving sends copies of the chosen reminders, built by
                              // archivedCopies with this connector's clock, as an update rather
                              // than a deletion.
                              return root::updateItems(archivedCopies(a.reminders, *clock));
                          },
                          [](const A::Delete& a) -> AppAction { return root::deleteItems(a.ids); },
                      },
        asVariant(action));
}

PopoverToolbar::State PopoverToolbarConnector::mapState(const AppState& state) const
{
    const auto& items = state.remindersStore.items.value;
    const auto& selection = state.reminders.selection;
    // Both counts are container sizes cast to int. sources starts as nullopt and is filled only
    // below.
    PopoverToolbar::State toolbar {
        .itemCount = static_cast<int>(items.size()),
        .removalMode = state.reminders.removalMode,
        .selectedList = state.reminders.selectedList,
        .selectionCount = static_cast<int>(selection.size()),
        .selection = selection,
        .selectedItems = membersWithIdentifiers(items, selection),
        .sources = std::nullopt,
        .undoManager = state.undoManager.undoManager,
    };
    // Stays nullopt when the store has no sources value; otherwise its elements are copied into
    // the toolbar's own container.
    if (const auto& sources = state.remindersStore.sources.value)
        toolbar.sources.emplace(sources->begin(), sources->end());
    return toolbar;
}

AppAction PopoverToolbarConnector::mapAction(const ViewAction& action) const
{
    using A = PopoverToolbar::Action;
    // Archive and delete map as in the remove command. The other actions open panes, change the
    // list or selection, quit, or pass undo and redo to the undo manager.
    return std::visit(
        overloaded {
            [this](const A::Archive& a) -> AppAction {
                // Same archive mapping and clock use as RemoveSelectedCommandConnector, so both
                // paths set the completion date alike.
                return root::updateItems(archivedCopies(a.reminders, *clock));
            },
            [](const A::Delete& a) -> AppAction { return root::deleteItems(a.ids); },
            [](const A::SelectedList& a) -> AppAction {
                return root::reminders(RemindersAction::SelectedList { a.list });
            },
            [](const A::SelectAll&) -> AppAction {
                return root::reminders(RemindersAction::SelectAll {});
            },
            [](const A::OpenHelp&) -> AppAction {
                return root::view(tidemark::ViewAction::HelpIsPresented { true });
            },
            [](const A::OpenSettings&) -> AppAction {
                return AppAction::Settings { SettingsAction::IsPresented { true } };
            },
            [](const A::OpenWhatsNew&) -> AppAction {
                return root::view(tidemark::ViewAction::WhatsNew { WhatsNewAction { true } });
            },
            [](const A::Undo&) -> AppAction {
                return AppAction::UndoManager { UndoManagerAction::Undo {} };
            },
            [](const A::Redo&) -> AppAction {
                return AppAction::UndoManager { UndoManagerAction::Redo {} };
            },
            [](const A::Quit&) -> AppAction { return root::view(tidemark::ViewAction::Quit {}); },
        },
        asVariant(action));
}

} // namespace tidemark::Connectors

/*
 * Builds the application's starting state, and the short builders that wrap one feature's action
 * in the root AppAction. initial fills each slice; the drag, scroll and reminders slices get their
 * own starting values, and the popover gets a time to list from. storedSettingsActions turns
 * settings that were read into one root action per setting, and the reducer's settings step runs
 * them through appReducer one after another. openingFailureText looks up a place in the view
 * slice's failure map and turns what it finds into text.
 */
#include "core/state/AppState.hpp"

#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/StringTables.hpp"

namespace tidemark {

// `now` is used twice here: the reminders slice takes it with the calendar, and the popover takes
// it as its listed time, which viewStep otherwise sets only when the popover is presented.
AppState AppState::initial(Date now, const Calendar& calendar)
{
    AppState state {
        .remindersStore = {},
        .dataEntry = {},
        .countdown = {},
        .dragGesture = DragGestureState::initial(),
        .logger = {},
        .notifications = NotificationsState(UserNotificationsState {}),
        .reminders = RemindersState::initial(now, calendar),
        .scrollGesture = ScrollGestureState::initial(),
        .settings = {},
        .timer = {},
        .undoManager = {},
        .view = {},
        .update = {},
    };
    state.view.popover.listedAt = now;
    return state;
}

// Returns a pointer into `action` itself, so it is valid only as long as that action lives; any
// case other than the listener gives nullptr.
const AppListenerAction* listenerActionOf(const AppAction& action)
{
    auto listener = caseOf<AppAction::Listener>(action);
    return listener ? &listener->action : nullptr;
}

namespace actions {

// `act` defaults to none and `changedFrom` to an empty set, so most callers pass only the items
// action.
AppAction itemsAction(
    RemindersItemsAction action, std::optional<ReminderChangeAct> act, ReminderSet changedFrom)
{
    return AppAction::RemindersStore { RemindersStoreAction::Items {
        std::move(action), act, std::move(changedFrom) } };
}

AppAction sourcesAction(RemindersSourcesAction action)
{
    return AppAction::RemindersStore { RemindersStoreAction::Sources { std::move(action) } };
}

AppAction viewAction(ViewAction action)
{
    return AppAction::View { std::move(action) };
}

AppAction popoverIsPresented(bool isPresented)
{
    return viewAction(ViewAction::Popover { PopoverAction::IsPresented { isPresented } });
}

AppAction settingsRead(SettingsReadAction action)
{
    return AppAction::Settings { SettingsAction::Read { std::move(action) } };
}

// settingsStep runs these through appReducer in this order, so each one sees the state the earlier
// ones left. For example, the data source action clears what was read from the old source before
// the selected list is set.
std::vector<AppAction> storedSettingsActions(const UserSettings& u)
{
    using AR = AutomaticRemovalAction;
    return {
        AppAction::Notifications {
            { UserNotificationsAction::IsEnabled { u.notifications.isEnabled } } },
        AppAction::Reminders { RemindersAction::AutomaticRemoval {
            AR::IsEnabled { u.reminders.automaticRemoval.isEnabled } } },
        AppAction::Reminders {
            RemindersAction::AutomaticRemoval { AR::Date { u.reminders.automaticRemoval.date } } },
        AppAction::Reminders { RemindersAction::Services {
            RemindersServicesAction::DataSource { u.reminders.dataSource } } },
        AppAction::Reminders { RemindersAction::SelectedList { u.reminders.selectedList } },
        AppAction::Settings { SettingsAction::General { { u.general.openAtLogin } } },
        AppAction::Countdown { CountdownAction::IsEnabled { u.menubar.countdownIsEnabled } },
        AppAction::Countdown { CountdownAction::ProgressBar {
            CountdownProgressBarAction::IsEnabled { u.menubar.progressBar.isEnabled } } },
        AppAction::Countdown { CountdownAction::ProgressBar {
            CountdownProgressBarAction::Opacity { u.menubar.progressBar.opacity } } },
        AppAction::DragGesture {
            DragGestureAction::PointPerInterval { u.gesture.dragGesturePointPerInterval } },
        AppAction::Logger { LoggerAction::IsEnabled { u.logging.isEnabled } },
        AppAction::Logger { LoggerAction::HideReminderDescriptions { u.logging.isRedacted } },
    };
}

} // namespace actions

// Gives none when no failure is recorded for `place`. Otherwise it passes messageOr a localized
// sentence that names the support page.
std::optional<std::string> openingFailureText(const ViewState& state, OpeningPlace place)
{
    const auto found = state.openingFailures.find(place);
    if (found == state.openingFailures.end())
        return std::nullopt;
    return found->second.messageOr(
        localized("Support", "address_not_opened_label %@", localized("Support", "page_name")));
}

} // namespace tidemark

/*
 * Maps app state to the settings panes, the automatic removal, the onboarding controls and the
 * update and review buttons, and maps their view actions back into root actions. The general
 * connector embeds the menu-bar connector in both directions. The automatic-removal connector is
 * the one here that reads a clock and a calendar. Failure texts come from stored errors, and most
 * of them only once the matching request is no longer loading. The local taskListsAvailability
 * decides what the sync pane offers from the authorization answer and the last read of the
 * sources.
 */
#include "core/connectors/SettingsConnectors.hpp"

#include "core/Overloaded.hpp"
#include "core/connectors/RootActions.hpp"
#include "entry/DragTimeInterval.hpp"
#include "platform/foundation/StringTables.hpp"
#include "reminders/ReminderFailures.hpp"

namespace tidemark::Connectors {

MenuBarSettingsConnectingView::State MenuBarSettingsConnector::mapState(const AppState& state) const
{
    return {
        .progressBar = state.countdown.progressBar,
        .menuBarCountdownIsEnabled = state.countdown.isEnabled,
    };
}

AppAction MenuBarSettingsConnector::mapAction(const ViewAction& action) const
{
    using A = MenuBarSettingsConnectingView::Action;
    // Both cases end in countdown actions; the progress bar's own action is forwarded unchanged.
    return std::visit(overloaded {
                          [](const A::ProgressBar& a) -> AppAction {
                              return root::countdown(CountdownAction::ProgressBar { a.action });
                          },
                          [](const A::MenuBarCountdownIsEnabled& a) -> AppAction {
                              return root::countdown(CountdownAction::IsEnabled { a.isEnabled });
                          },
                      },
        asVariant(action));
}

GeneralSettingsConnectingView::State GeneralSettingsConnector::mapState(const AppState& state) const
{
    // The slider value is dragSensitivity of the stored points per interval; mapAction sends it
    // back through pointPerInterval. The menu-bar part comes from the embedded connector.
    return {
        .dataEntryIsEnabled = state.dataEntry.isEnabled,
        .dragSensitivity = dragSensitivity(state.dragGesture.pointPerInterval),
        .openAtLogin = state.settings.general.openAtLogin,
        .openAtLoginFailure = state.settings.general.openAtLoginFailure,
        .remindersAutomaticRemoval = state.reminders.automaticRemoval,
        .menuBarSettings = MenuBarSettingsConnector {}.mapState(state),
    };
}

AppAction GeneralSettingsConnector::mapAction(const ViewAction& action) const
{
    using A = GeneralSettingsConnectingView::Action;
    return std::visit(
        overloaded {
            [](const A::DataEntryIsEnabled& a) -> AppAction {
                return AppAction::DataEntry { DataEntryAction::IsEnabled { a.isEnabled } };
            },
            [](const A::DragSensitivity& a) -> AppAction {
                // Converts the slider's sensitivity back to points per interval before storing it,
                // the inverse of mapState's conversion.
                return root::dragGesture(
                    DragGestureAction::PointPerInterval { pointPerInterval(a.sensitivity) });
            },
            [](const A::OpenAtLogin& a) -> AppAction {
                return AppAction::Settings { SettingsAction::General {
                    GeneralSettingsAction { a.openAtLogin } } };
            },
            [](const A::RemindersAutomaticRemoval& a) -> AppAction {
                return root::reminders(RemindersAction::AutomaticRemoval { a.action });
            },
            [](const A::MenuBarSettings& a) -> AppAction {
                // Menu-bar actions go through the embedded connector, so both panes send the same
                // countdown actions.
                return MenuBarSettingsConnector {}.mapAction(a.action);
            },
        },
        asVariant(action));
}

AutomaticRemindersRemovalState AutomaticRemindersRemovalConnector::mapState(
    const AppState& state) const
{
    // The date is passed whether or not removal is enabled; the items are the store's last value.
    return {
        .isEnabled = state.reminders.automaticRemoval.isEnabled,
        .date = state.reminders.automaticRemoval.date,
        .items = state.remindersStore.items.value,
    };
}

AppAction AutomaticRemindersRemovalConnector::mapAction(const ViewAction& action) const
{
    // When automaticRemovalRequest makes a request from the action at the clock's now, it goes
    // straight to the store. An empty result falls back to the countdown read.
    if (auto request = automaticRemovalRequest(action, clock->now(), calendar))
        return AppAction::RemindersStore { std::move(*request) };
    return root::countdown(CountdownAction::ReadDueDate {});
}

bool AutomaticRemindersRemovalConnector::isDue(Date dueDate, Date removalTime) const
{
    // Reads now from the connector's clock, so the answer follows the clock and calendar the
    // connector holds.
    return tidemark::isDue(dueDate, removalTime, clock->now(), calendar);
}

namespace {

// From the access layer's answer and the last read of the sources. A grant shows the lists
// until a read has ended with none and no list could be made there: a read under way may
// still bring some, and where the folder holds none, one is made.
TaskListsAvailability taskListsAvailability(const AppleRemindersState& access,
    const SubmittableValueState<RemindersStore::Sources>& sources)
{
    // notDetermined and denied decide at once; fullAccess falls through to the source checks.
    switch (access.authorization) {
    case AppleRemindersAuthorization::notDetermined:
        return TaskListsAvailability::notAsked;
    case AppleRemindersAuthorization::denied:
        return TaskListsAvailability::refused;
    case AppleRemindersAuthorization::fullAccess:
        break;
    }
    // Examples: loading with any value gives lists; no value with status completed gives noList;
    // no value with any other status gives lists.
    if (sources.status == Status::loading)
        return TaskListsAvailability::lists;
    if (!sources.value)
        return sources.status == Status::completed ? TaskListsAvailability::noList
                                                   : TaskListsAvailability::lists;
    // One non-empty list in any source is enough.
    for (const AnySource& source : *sources.value) {
        if (!source.lists.empty())
            return TaskListsAvailability::lists;
    }
    // Every source is empty: the result is noList only when making a list failed and no new
    // attempt is loading. Otherwise the list being made is awaited.
    return access.makeList.error && access.makeList.status != Status::loading
        ? TaskListsAvailability::noList
        : TaskListsAvailability::lists;
}

} // namespace

AppleRemindersConnectingView::State AppleRemindersConnector::mapState(const AppState& state) const
{
    const AppleRemindersState& access = state.reminders.services.appleReminders;
    const AutomaticRemovalState& removal = state.reminders.automaticRemoval;
    // Sources start empty and are filled below. A removal date is given only while removal is
    // enabled.
    AppleRemindersConnectingView::State view(
        state.reminders.services.dataSource == RemindersDataSource::appleReminders,
        state.reminders.selectedList, {},
        taskListsAvailability(access, state.remindersStore.sources), access.folder,
        removal.isEnabled ? std::optional<Date>(removal.date) : std::nullopt);
    if (const auto& sources = state.remindersStore.sources.value)
        view.sources.assign(sources->begin(), sources->end());
    // Reports which data source was left and its count().
    if (const auto& left = state.reminders.services.leftBehind)
        view.leftBehind
            = AppleRemindersConnectingView::State::LeftBehind { left->dataSource, left->count() };
    // The list failure shows only with noList and a finished, failed list making. It falls back to
    // the unexpected-failure text through messageOr.
    if (view.availability == TaskListsAvailability::noList && access.makeList.error
        && access.makeList.status != Status::loading)
        view.listFailure = access.makeList.error->messageOr(reminderFailure::unexpected());
    return view;
}

AppAction AppleRemindersConnector::mapAction(const ViewAction& action) const
{
    using A = AppleRemindersConnectingView::Action;
    return std::visit(
        overloaded {
            [](const A::IsEnabled& a) -> AppAction {
                // The switch picks the data source: on means appleReminders, off means local.
                return root::reminders(
                    RemindersAction::Services { RemindersServicesAction::DataSource { a.isEnabled
                            ? RemindersDataSource::appleReminders
                            : RemindersDataSource::local } });
            },
            [](const A::SelectedList& a) -> AppAction {
                return root::reminders(RemindersAction::SelectedList { a.list });
            },
            [](const A::ForgetAuthorization&) -> AppAction {
                return root::reminders(
                    RemindersAction::Services { RemindersServicesAction::AppleReminders {
                        AppleRemindersAction::ForgetAuthorization {} } });
            },
            [](const A::RequestAuthorization&) -> AppAction {
                // Both authorization and list making are submitted with an empty payload.
                return root::reminders(
                    RemindersAction::Services { RemindersServicesAction::AppleReminders {
                        AppleRemindersAction::RequestAuthorization {
                            AuthorizationRequestAction::submit({}) } } });
            },
            [](const A::MakeList&) -> AppAction {
                return root::reminders(
                    RemindersAction::Services { RemindersServicesAction::AppleReminders {
                        AppleRemindersAction::MakeList { ListMakingAction::submit({}) } } });
            },
        },
        asVariant(action));
}

SettingsContainer::State SettingsContainerConnector::mapState(const AppState& state) const
{
    // With no notKept error there is no text; otherwise the error's messageOr falls back to the
    // localized phrase.
    return { .selectedTab = state.settings.selectedTab,
        .notKept = state.settings.notKept
            ? std::optional<std::string>(state.settings.notKept->messageOr(
                localized("Settings", "settings_not_kept_failure_phrase %@", std::string())))
            : std::nullopt };
}

AppAction SettingsContainerConnector::mapAction(const ViewAction& action) const
{
    using A = SettingsContainer::Action;
    return std::visit(
        overloaded {
            [](const A::SelectedTab& a) -> AppAction {
                return AppAction::Settings { SettingsAction::SelectedTab { a.tab } };
            },
            [](const A::IsPresented& a) -> AppAction {
                return AppAction::Settings { SettingsAction::IsPresented { a.value } };
            },
        },
        asVariant(action));
}

LoggingView::State LoggingConnector::mapState(const AppState& state) const
{
    const LoggerState& logger = state.logger;
    // The log-file failure shows only while logging is enabled. The two report failures start
    // empty and are filled below.
    LoggingView::State view {
        .isEnabled = logger.isEnabled,
        .logFileFailure = logger.isEnabled && logger.logFileFailure
            ? std::optional<std::string>(logger.logFileFailure->messageOr(
                localized("Settings", "log_not_written_failure_phrase %@", std::string())))
            : std::nullopt,
        .hideReminderDescriptions = logger.hideReminderDescriptions,
        .status = logger.submit.status,
        .bugReportFailure = std::nullopt,
        .feedbackStatus = logger.feedback.status,
        .feedbackFailure = std::nullopt,
    };
    // What a person can do about it; the log has what went wrong. A failure that knows no more
    // than that the message did not open says so, not to report it by the same road.
    const std::string notOpened = localized("Support", "mail_not_opened_failure_label");
    // Only a completed submission shows its error; a loading one shows none. Feedback follows the
    // same rule.
    if (logger.submit.status == Status::completed && logger.submit.error)
        view.bugReportFailure = logger.submit.error->messageOr(notOpened);
    if (logger.feedback.status == Status::completed && logger.feedback.error)
        view.feedbackFailure = logger.feedback.error->messageOr(notOpened);
    // The help failure is the view slice's opening failure for the settings help place.
    view.helpFailure = openingFailureText(state.view, OpeningPlace::settingsHelp);
    return view;
}

AppAction LoggingConnector::mapAction(const ViewAction& action) const
{
    using A = LoggingView::Action;
    return std::visit(
        overloaded {
            [](const A::IsEnabled& a) -> AppAction {
                return AppAction::Logger { LoggerAction::IsEnabled { a.value } };
            },
            [](const A::HideReminderDescriptions& a) -> AppAction {
                return AppAction::Logger { LoggerAction::HideReminderDescriptions { a.value } };
            },
            [](const A::SubmitBugReport&) -> AppAction {
                return AppAction::Logger { LoggerAction::SubmitBugReport {
                    BugReportAction::submit(EquatableVoid {}) } };
            },
            [](const A::SendFeedback&) -> AppAction {
                return AppAction::Logger { LoggerAction::SubmitFeedback {
                    FeedbackAction::submit(EquatableVoid {}) } };
            },
            [](const A::Help&) -> AppAction {
                // Asks for help at the settings help place, the same place mapState reads the
                // failure for.
                return actions::viewAction(
                    tidemark::ViewAction::HelpIsPresented { true, OpeningPlace::settingsHelp });
            },
        },
        asVariant(action));
}

CheckForUpdatesButton::State CheckForUpdatesConnector::mapState(const AppState& state) const
{
    return { .canCheck = state.update.canCheck, .hasFeed = state.update.hasFeed };
}

AppAction CheckForUpdatesConnector::mapAction(const ViewAction&) const
{
    // The view action is ignored: any press asks for an update check.
    return AppAction::Update { UpdateAction::Check {} };
}

ReviewButtonConnectingView::State ReviewButtonConnector::mapState(const AppState& state) const
{
    return { .failure = openingFailureText(state.view, OpeningPlace::settingsReview) };
}

AppAction ReviewButtonConnector::mapAction(const ViewAction&) const
{
    // The review page is opened with the settings origin; its failure is read back in mapState by
    // the settings review place.
    return actions::viewAction(tidemark::ViewAction::OpenReviewPage { ReviewPageOrigin::settings });
}

DebugSettingsView::State DebugSettingsConnector::mapState(const AppState&) const
{
    return {};
}

AppAction DebugSettingsConnector::mapAction(const ViewAction& action) const
{
    // The action is read as its onboarding case, the only case this connector maps.
    const auto& presented
        = std::get<DebugSettingsView::Action::OnboardingIsPresented>(asVariant(action));
    return root::onboarding(OnboardingAction::IsPresented { presented.isPresented });
}

OnboardingLeadingItems::State OnboardingLeadingItemsConnector::mapState(const AppState& state) const
{
    const auto page = state.view.onboarding.selection;
    // Hidden on the root and completion pages, shown on every page between them.
    return { .isHidden = page == OnboardingPage::root || page == OnboardingPage::completion };
}

AppAction OnboardingLeadingItemsConnector::mapAction(const ViewAction&) const
{
    // Any press moves on to the next page.
    return root::onboarding(OnboardingAction::Next {});
}

} // namespace tidemark::Connectors

/*
 * Checks the connectors behind the Settings window, its panes, the onboarding and the update
 * button. Each connector's mapState reads slices of the application state into a view state, and
 * its mapAction turns a view action into a root action. Most tests build a state by hand or
 * dispatch mapped actions into a store from the ConnectorsTest fixture, then read the result back
 * through mapState, so both directions are tested together. Free helpers are pinned alongside the
 * connectors: they turn view states into notices, enabling flags, slider positions and removal
 * times. The test that sets a time-of-day locale clears it again at its end.
 */
#include "ConnectorsTestSupport.hpp"

#include "core/connectors/NotificationConnectors.hpp"
#include "core/connectors/SettingsConnectors.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/TimeOfDayText.hpp"
#include "settings/GeneralSettingsRules.hpp"

#include <gmock/gmock.h>

using namespace tidemark;
using namespace tidemark::Connectors;
using test::ConnectorsTest;
using test::reminder;
using test::utc;

namespace {

class SettingsConnectors : public ConnectorsTest { };

// `count` reminders left in `source`, each due an hour after the tests' clock.
RemindersLeftBehind leftBehind(RemindersDataSource source, std::size_t count)
{
    // The same due date is repeated count times; only the count and the source matter to the
    // notice.
    return { source, std::vector<Date>(count, utc(2024, 6, 10, 11, 0)) };
}

} // namespace

TEST_F(SettingsConnectors, TheSensitivitySliderMirrorsThePointsPerInterval)
{
    struct Case {
        double pointPerInterval;
        double sensitivity;
    };
    // Each pair sums to 21, so the slider shows 21 minus the points per interval. A sensitivity of
    // 17 stores 4, and 10.5 maps to itself.
    const Case cases[] = { { 4, 17 }, { 1, 20 }, { 20, 1 }, { 10.5, 10.5 } };
    const GeneralSettingsConnector general;
    for (const auto& c : cases) {
        // A fresh store per case, so one dispatch cannot affect the next case's read.
        auto store = makeStore();
        store->dispatch(general.mapAction(
            GeneralSettingsConnectingView::Action::DragSensitivity { c.sensitivity }));
        EXPECT_EQ(store->state().dragGesture.pointPerInterval, c.pointPerInterval) << c.sensitivity;
        EXPECT_EQ(general.mapState(store->state()).dragSensitivity, c.sensitivity)
            << c.pointPerInterval;
    }
}

TEST_F(SettingsConnectors, TheGeneralPaneReadsAndWritesItsSlices)
{
    auto store = makeStore();
    const GeneralSettingsConnector general;
    using A = GeneralSettingsConnectingView::Action;
    using M = MenuBarSettingsConnectingView::Action;
    // Six view actions reach different slices: data entry, general settings, automatic removal,
    // the countdown and its progress bar. State and view are then checked together.
    store->dispatch(general.mapAction(A::DataEntryIsEnabled { false }));
    store->dispatch(general.mapAction(A::OpenAtLogin { true }));
    store->dispatch(general.mapAction(
        A::RemindersAutomaticRemoval { AutomaticRemovalAction::IsEnabled { true } }));
    store->dispatch(
        general.mapAction(A::MenuBarSettings { M::MenuBarCountdownIsEnabled { false } }));
    store->dispatch(general.mapAction(
        A::MenuBarSettings { M::ProgressBar { CountdownProgressBarAction::Opacity { 0.8 } } }));
    store->dispatch(general.mapAction(
        A::MenuBarSettings { M::ProgressBar { CountdownProgressBarAction::IsEnabled { false } } }));

    const auto& state = store->state();
    EXPECT_FALSE(state.dataEntry.isEnabled);
    EXPECT_TRUE(state.settings.general.openAtLogin);
    EXPECT_TRUE(state.reminders.automaticRemoval.isEnabled);
    EXPECT_FALSE(state.countdown.isEnabled);
    EXPECT_EQ(state.countdown.progressBar, (CountdownProgressBarState { false, 0.8 }));

    // The view is read from the state just written, so the view side of each action is checked
    // too.
    const auto view = general.mapState(state);
    EXPECT_FALSE(view.dataEntryIsEnabled);
    EXPECT_TRUE(view.openAtLogin);
    // The pane gets the whole automatic-removal state, not just its switch.
    EXPECT_EQ(view.remindersAutomaticRemoval, state.reminders.automaticRemoval)
        << "the whole removal state";
    EXPECT_EQ(
        view.menuBarSettings, (MenuBarSettingsConnectingView::State { { false, 0.8 }, false }));
}

// Removal at 04:00, opened at 10:00 on 10 June.
TEST_F(SettingsConnectors, TheAutomaticRemovalCompletesWhatIsDueAtTheClocksNow)
{
    const Date fourToday = utc(2024, 6, 10, 4, 0);
    const auto yesterday = reminder("yesterday", utc(2024, 6, 9, 15, 0), "kept title");
    const auto early = reminder("early", utc(2024, 6, 10, 3, 0));
    const auto atFourToday = reminder("atFour", fourToday);
    const auto later = reminder("later", utc(2024, 6, 10, 5, 0));
    const auto undated = reminder("undated", std::nullopt);
    AnyReminder malformed = reminder("malformed", std::nullopt);
    DateComponents noCalendar;
    noCalendar.hour = 1;
    malformed.dueDateComponents = noCalendar; // names no calendar: no date

    AppState state = initialState();
    state.reminders.automaticRemoval.isEnabled = true;
    state.reminders.automaticRemoval.date = fourToday;
    // Six reminders placed around the removal time. Two are due before 04:00 today, one at it and
    // one after it. Two have no due date, one because its components name no calendar.
    state.remindersStore.items.value = { yesterday, early, atFourToday, later, undated, malformed };
    const AutomaticRemindersRemovalConnector removal { clock, calendar };
    // mapState passes every item through unfiltered, with the switch and the removal date.
    // Choosing which items are due happens only on Remove.
    const auto view = removal.mapState(state);
    EXPECT_EQ(view,
        (AutomaticRemindersRemovalState { true, fourToday, state.remindersStore.items.value }));

    auto store = makeStore(state);
    store->dispatch(
        removal.mapAction(AutomaticRemindersRemovalAction::Remove { view.items, view.date }));
    std::set<AnyReminder> expected;
    // Only yesterday's reminder and the 03:00 one are due by 04:00 today. Each is expected back
    // with its completion date set to the clock's now.
    for (auto r : { yesterday, early }) {
        r.completionDate = now();
        expected.insert(r);
    }
    // Completed reminders go out as submitted updates, with only the completion date changed.
    EXPECT_EQ(store->state().remindersStore.items.submittedValues.update, expected)
        << "due before today's 04:00 only; id, title, list and dates kept";
    // The value keeps what was not sent: the reminder due exactly at 04:00, the later one and both
    // without a date.
    EXPECT_EQ(store->state().remindersStore.items.value,
        (std::set<AnyReminder> { atFourToday, later, undated, malformed }));

    struct Case {
        const char* name;
        Date due;
        Date now;
        bool due_;
    };
    // isDue reads the clock, so each case sets it first. A due time of exactly 04:00 waits for the
    // next day's 04:00, which is why 10:00 the same day gives false and 04:00:01 the next day
    // gives true. A 05:00 due time is past once the next morning's 04:00 has gone, so 04:01 gives
    // true.
    const Case cases[] = {
        { "due at the removal time, same day", fourToday, utc(2024, 6, 10, 10, 0), false },
        { "due at the removal time, a day later", fourToday, utc(2024, 6, 11, 4, 0, 1), true },
        { "due at 05:00, next morning", utc(2024, 6, 10, 5, 0), utc(2024, 6, 11, 4, 1), true },
    };
    for (const auto& c : cases) {
        clock->set(c.now);
        EXPECT_EQ(removal.isDue(c.due, fourToday), c.due_) << c.name;
    }
}

TEST_F(SettingsConnectors, TheSyncPaneSwitchesTheDataSourceAndListsTheSources)
{
    AppState state = initialState();
    const AppleRemindersConnector sync;
    // With nothing read, the view lists no sources and the switch reads off.
    EXPECT_TRUE(sync.mapState(state).sources.empty()) << "nothing read yet";
    EXPECT_FALSE(sync.mapState(state).isEnabled);

    const AnySource account { "s", "Account", { AnyList { "l", "List" } } };
    state.remindersStore.sources.value = std::set { account };
    state.reminders.services.dataSource = RemindersDataSource::appleReminders;
    state.reminders.selectedList = AnyList { "l", "List" };
    // With the task lists chosen, the switch is on and the selected list and sources pass through.
    // Availability stays notAsked in the initial state, and the last field is empty.
    EXPECT_EQ(sync.mapState(state),
        (AppleRemindersConnectingView::State {
            true, AnyList { "l", "List" }, { account }, TaskListsAvailability::notAsked, {} }));

    using A = AppleRemindersConnectingView::Action;
    auto dataSource = [](RemindersDataSource source) {
        return AppAction(AppAction::Reminders {
            RemindersAction::Services { RemindersServicesAction::DataSource { source } } });
    };
    // The switch maps to a data-source change both ways: on picks the task lists, off the local
    // store.
    EXPECT_EQ(
        sync.mapAction(A::IsEnabled { true }), dataSource(RemindersDataSource::appleReminders));
    EXPECT_EQ(sync.mapAction(A::IsEnabled { false }), dataSource(RemindersDataSource::local));
    EXPECT_EQ(sync.mapAction(A::SelectedList { std::nullopt }),
        AppAction(AppAction::Reminders { RemindersAction::SelectedList { std::nullopt } }));
    // Wraps an Apple-reminders action in the two layers of root action the connector is expected
    // to produce.
    auto appleReminders = [](AppleRemindersAction action) {
        return AppAction(AppAction::Reminders { RemindersAction::Services {
            RemindersServicesAction::AppleReminders { std::move(action) } } });
    };
    EXPECT_EQ(sync.mapAction(A::ForgetAuthorization {}),
        appleReminders(AppleRemindersAction::ForgetAuthorization {}));
    // Asking for access starts a submittable action with an empty payload; the view sends nothing
    // with it.
    EXPECT_EQ(sync.mapAction(A::RequestAuthorization {}),
        appleReminders(
            AppleRemindersAction::RequestAuthorization { AuthorizationRequestAction::submit({}) }));
    EXPECT_EQ(sync.mapAction(A::MakeList {}),
        appleReminders(AppleRemindersAction::MakeList { ListMakingAction::submit({}) }))
        << "\"Try Again\" where no list could be made";
    // The order matters, and askAgainActions gives the view both actions to dispatch one after the
    // other.
    EXPECT_EQ(AppleRemindersConnectingView::askAgainActions(),
        (std::vector<A> { A::ForgetAuthorization {}, A::RequestAuthorization {} }))
        << "the refusal is forgotten before the question";
}

// What the task lists offer follows the access layer's answer and the last read of the
// sources; a grant shows the lists until a finished read found none and none could be made
// (where there is none, one is being made), or the read failed.
TEST_F(SettingsConnectors, TheTaskListsAvailabilityFollowsTheAnswerAndTheLastRead)
{
    using Auth = AppleRemindersAuthorization;
    using Availability = TaskListsAvailability;
    const AnySource withList { "s", "Account", { AnyList { "l", "List" } } };
    const AnySource bare { "b", "Bare", {} };
    // Has a technical description and a message for the person. Only the message reaches the view,
    // as listFailure.
    const Error readOnly("cannot create /data/calendars/tidemark: Read-only file system",
        "The task lists' folder is read-only.");
    struct Case {
        const char* name;
        Auth authorization;
        Status status;
        std::optional<std::set<AnySource>> sources;
        Availability availability;
        bool unusable;
        // By default list making is idle with no error and no failure text, so most cases give
        // only the first six fields.
        SubmittableState making = {};
        std::optional<std::string> listFailure = std::nullopt;
    };
    // Only a grant can show the lists. Under a grant, availability drops to noList in two cases.
    // One is a completed read that found only sources without lists while making one failed and
    // finished. The other is a completed read with no value, taken as a failed read. A making
    // still loading, even after a failure, keeps the lists.
    const Case cases[] = {
        { "never asked", Auth::notDetermined, Status::idle, std::nullopt, Availability::notAsked,
            false },
        { "refused", Auth::denied, Status::completed, std::nullopt, Availability::refused, true },
        { "refused, lists read before", Auth::denied, Status::completed, std::set { withList },
            Availability::refused, true },
        { "allowed, not read yet", Auth::fullAccess, Status::idle, std::nullopt,
            Availability::lists, false },
        { "allowed, reading", Auth::fullAccess, Status::loading, std::set<AnySource> {},
            Availability::lists, false },
        { "allowed, read: nothing, a list being made", Auth::fullAccess, Status::completed,
            std::set<AnySource> {}, Availability::lists, false, { std::nullopt, Status::loading } },
        { "allowed, read: accounts without lists, a list to be made", Auth::fullAccess,
            Status::completed, std::set { bare }, Availability::lists, false },
        { "allowed, read: nothing, and none could be made", Auth::fullAccess, Status::completed,
            std::set { bare }, Availability::noList, true, { readOnly, Status::completed },
            readOnly.message },
        { "allowed, read: nothing, made again after a failure", Auth::fullAccess, Status::completed,
            std::set<AnySource> {}, Availability::lists, false, { readOnly, Status::loading } },
        { "allowed, the read failed", Auth::fullAccess, Status::completed, std::nullopt,
            Availability::noList, true },
        { "allowed, lists", Auth::fullAccess, Status::completed, std::set { bare, withList },
            Availability::lists, false },
    };
    const AppleRemindersConnector sync;
    for (const auto& c : cases) {
        AppState state = initialState();
        state.reminders.services.dataSource = RemindersDataSource::appleReminders;
        state.reminders.services.appleReminders.authorization = c.authorization;
        // The folder is passed through unchanged into every view.
        state.reminders.services.appleReminders.folder = "/data/calendars";
        state.remindersStore.sources.status = c.status;
        state.remindersStore.sources.value = c.sources;
        state.reminders.services.appleReminders.makeList = c.making;
        const auto view = sync.mapState(state);
        EXPECT_EQ(view.availability, c.availability) << c.name;
        EXPECT_EQ(view.listFailure, c.listFailure) << c.name;
        EXPECT_EQ(view.folder, "/data/calendars") << c.name;
        // Per the table, taskListsAreUnusable is true for a refusal and for noList, and false
        // otherwise.
        EXPECT_EQ(taskListsAreUnusable(view), c.unusable) << c.name;
        // The same state switched to the local store clears the flag, whatever the task lists say.
        state.reminders.services.dataSource = RemindersDataSource::local;
        EXPECT_FALSE(taskListsAreUnusable(sync.mapState(state)))
            << c.name << ": nothing stands in the way of the local store";
    }
}

// Automatic removal completes overdue tasks in the lists' files, which other programs share:
// while it is on and the task lists are chosen, the sync pane (and the welcome's sync page,
// on the same state) says so, with the removal time and where to switch it off.
TEST_F(SettingsConnectors, TheSyncPaneTellsWhatAutomaticRemovalDoesWhileBothAreOn)
{
    const Date fourOClock = utc(2024, 6, 10, 4, 0);
    struct Case {
        const char* name;
        RemindersDataSource dataSource;
        bool removal;
        bool told;
    };
    const Case cases[] = {
        { "task lists, removal on", RemindersDataSource::appleReminders, true, true },
        { "task lists, removal off", RemindersDataSource::appleReminders, false, false },
        { "local store, removal on", RemindersDataSource::local, true, false },
        { "local store, removal off", RemindersDataSource::local, false, false },
    };
    const AppleRemindersConnector sync;
    // Pins the time-of-day format so the notice's time text is predictable; cleared at the end of
    // the test.
    setTimeOfDayLocale(std::string("en_GB"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppState state = initialState();
        state.reminders.services.dataSource = c.dataSource;
        state.reminders.automaticRemoval.isEnabled = c.removal;
        state.reminders.automaticRemoval.date = fourOClock;
        const auto view = sync.mapState(state);
        // The view carries the removal time whenever removal is on, for either data source. The
        // notice also needs the task lists.
        EXPECT_EQ(view.automaticRemoval, c.removal ? std::optional(fourOClock) : std::nullopt);
        const auto notice = automaticRemovalNotice(view);
        // ASSERT ends the test when presence differs, so *notice is only read when present.
        ASSERT_EQ(notice.has_value(), c.told);
        if (!notice)
            continue;
        // The time is built with timeOfDayText in the pinned locale rather than as a literal, so
        // it matches however that locale writes 04:00.
        EXPECT_THAT(*notice,
            testing::HasSubstr("marked completed at your first click on the icon in the menu bar "
                               "after the next "
                + timeOfDayText(fourOClock) + " following their due time"))
            << "when it happens: at the click after the removal time, a time of day as every "
               "one is written";
        EXPECT_THAT(
            *notice, testing::HasSubstr("“Remove overdue reminders automatically” under General"))
            << "where to switch it off";
    }
    // Clears the locale override set above.
    setTimeOfDayLocale(std::nullopt);
}

// After a change of data source, the Sync pane says how many reminders still to come stayed
// in the other source, that they are neither shown nor notified meanwhile, and that they come
// back with it.
TEST_F(SettingsConnectors, TheSyncPaneNamesTheRemindersStillToComeLeftInTheOtherSource)
{
    struct Case {
        const char* name;
        RemindersDataSource inUse;
        std::optional<RemindersLeftBehind> left;
        std::optional<std::string> notice;
    };
    // The name comes from AppInfo, so the expected sentences follow whatever name it reports.
    const std::string app = AppInfo::name();
    // The wording differs in number ("One reminder … stays", "N reminders … stay") and in
    // direction. Reminders left in the local store come back when the switch is turned off; ones
    // left in the task list come back when it is turned on.
    const Case cases[] = {
        { "nothing left behind", RemindersDataSource::appleReminders, std::nullopt, std::nullopt },
        { "two in the local store", RemindersDataSource::appleReminders,
            leftBehind(RemindersDataSource::local, 2),
            "2 reminders still to come stay in " + app
                + "'s own store: they are neither shown nor notified while your reminders are "
                  "kept in a task list, and come back when you turn this switch off." },
        { "one in the local store", RemindersDataSource::appleReminders,
            leftBehind(RemindersDataSource::local, 1),
            "One reminder still to come stays in " + app
                + "'s own store: it is neither shown nor notified while your reminders are kept "
                  "in a task list, and comes back when you turn this switch off." },
        { "one in the task list", RemindersDataSource::local,
            leftBehind(RemindersDataSource::appleReminders, 1),
            "One reminder still to come stays in your task list: it is neither shown nor "
            "notified while "
                + app
                + " keeps your reminders itself, and comes back when you turn this switch on." },
        { "twelve in the task list", RemindersDataSource::local,
            leftBehind(RemindersDataSource::appleReminders, 12),
            "12 reminders still to come stay in your task list: they are neither shown nor "
            "notified while "
                + app
                + " keeps your reminders itself, and come back when you turn this switch on." },
    };
    const AppleRemindersConnector sync;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppState state = initialState();
        state.reminders.services.dataSource = c.inUse;
        state.reminders.services.leftBehind = c.left;
        const auto view = sync.mapState(state);
        // The view carries the left-behind record exactly when the state has one, and
        // leftBehindNotice gives nothing without it.
        EXPECT_EQ(view.leftBehind.has_value(), c.left.has_value());
        EXPECT_EQ(leftBehindNotice(view), c.notice);
    }
}

TEST_F(SettingsConnectors, TheOnboardingsLeadingButtonShowsBetweenTheFirstAndTheLastPage)
{
    struct Case {
        OnboardingPage page;
        bool hidden;
    };
    // Only the first and the last page hide the leading button.
    const Case cases[] = {
        { OnboardingPage::root, true },
        { OnboardingPage::notifications, false },
        { OnboardingPage::sync, false },
        { OnboardingPage::general, false },
        { OnboardingPage::completion, true },
    };
    const OnboardingLeadingItemsConnector leading;
    for (const auto& c : cases) {
        AppState state = initialState();
        state.view.onboarding.selection = c.page;
        EXPECT_EQ(leading.mapState(state).isHidden, c.hidden) << static_cast<int>(c.page);
    }

    auto store = makeStore();
    // The debug pane presents the onboarding on its first page, and Skip then moves it to the next
    // page.
    store->dispatch(DebugSettingsConnector {}.mapAction(
        DebugSettingsView::Action::OnboardingIsPresented { true }));
    EXPECT_TRUE(store->state().view.onboarding.isPresented);
    store->dispatch(leading.mapAction(OnboardingLeadingItems::Action::Skip {}));
    EXPECT_EQ(store->state().view.onboarding.selection, OnboardingPage::notifications)
        << "skip moves to the next page";
    // After these steps the debug pane's view state equals a default-constructed one.
    EXPECT_EQ(DebugSettingsConnector {}.mapState(store->state()), DebugSettingsView::State {});
}

TEST_F(SettingsConnectors, TheWindowKeepsItsTabInTheSliceAndReportsItsPresence)
{
    auto store = makeStore();
    const SettingsContainerConnector window;
    using A = SettingsContainer::Action;
    // The window starts on the general tab.
    EXPECT_EQ(window.mapState(store->state()).selectedTab, SettingsTabs::general);
    store->dispatch(window.mapAction(A::SelectedTab { SettingsTabs::sync }));
    store->dispatch(window.mapAction(A::IsPresented { true }));
    EXPECT_EQ(store->state().settings.selectedTab, SettingsTabs::sync);
    EXPECT_TRUE(store->state().settings.isPresented);
    store->dispatch(window.mapAction(A::IsPresented { false }));
    EXPECT_FALSE(store->state().settings.isPresented);
    // Presence and tab are separate fields, so closing leaves the tab as it was.
    EXPECT_EQ(window.mapState(store->state()).selectedTab, SettingsTabs::sync)
        << "closing keeps the tab";

    // The four tabs in order; stepping goes round; values that name no tab show the first.
    EXPECT_EQ(SettingsContainer::tabs(),
        (std::vector { SettingsTabs::general, SettingsTabs::notifications, SettingsTabs::sync,
            SettingsTabs::other }));
    struct Step {
        SettingsTabs from;
        int steps;
        SettingsTabs to;
    };
    // tabAfter wraps at both ends: one step on from other gives general, one step back from
    // general gives other. A tab outside the four, debug here, counts as general's position, so
    // one step on gives notifications.
    const Step steps[] = {
        { SettingsTabs::general, 1, SettingsTabs::notifications },
        { SettingsTabs::other, 1, SettingsTabs::general },
        { SettingsTabs::general, -1, SettingsTabs::other },
        { SettingsTabs::sync, -1, SettingsTabs::notifications },
        { SettingsTabs::debug, 1, SettingsTabs::notifications },
    };
    for (const Step& s : steps)
        EXPECT_EQ(SettingsContainer::tabAfter(s.from, s.steps), s.to) << int(s.from) << s.steps;
    // tabIndex likewise gives 0, the first tab, for a tab outside the four.
    EXPECT_EQ(SettingsContainer::tabIndex(SettingsTabs::appearance), 0);

    // The title: name, one blank, version; a missing build number leaves the blank.
    EXPECT_EQ(SettingsContainer::title("Tidemark", "1.2.5 (125)"), "Tidemark 1.2.5 (125)");
    EXPECT_EQ(SettingsContainer::title("Tidemark", ""), "Tidemark ");
    EXPECT_EQ(SettingsContainer::title("", ""), " ");
    // A computed double, so it is compared within 1e-9.
    EXPECT_NEAR(SettingsContainer::minimumHeight, 309.017, 1e-9);
}

// What couldn't be kept travels as state and shows in words: a change of a setting above the
// panes, a log that can't be written under the logging switch (while logging is on).
TEST_F(SettingsConnectors, WhatCantBeKeptShowsInTheWindowAndThePane)
{
    AppState state = initialState();
    // Each error has a technical part and a message; only the message is expected in the views.
    const Error notKept("EACCES", "Your change couldn't be saved, so the setting is back.");
    const Error noLog("EACCES", "The log can't be written, so nothing is logged.");
    // With no change lost, the window shows nothing above the panes.
    EXPECT_EQ(SettingsContainerConnector().mapState(state).notKept, std::nullopt);
    state.settings.notKept = notKept;
    EXPECT_EQ(SettingsContainerConnector().mapState(state).notKept, notKept.message);

    state.logger.logFileFailure = noLog;
    // A log-file failure in the state stays hidden while logging is off.
    EXPECT_EQ(LoggingConnector().mapState(state).logFileFailure, std::nullopt)
        << "said only while logging is on";
    // Switching logging on is enough to show the same failure's message.
    state.logger.isEnabled = true;
    EXPECT_EQ(LoggingConnector().mapState(state).logFileFailure, noLog.message);
}

// A failure under a Settings control is the try's it reports: closing the window lets it go, so
// the window opened again minutes later shows none. What the popover shows of its own stays.
TEST_F(SettingsConnectors, AFailureUnderAControlGoesWhenTheWindowCloses)
{
    // Each case raises a failure under a different control and reads it back through that
    // control's connector. The std::function field lets one table hold different connectors.
    const Error notOpened("xdg-email ended with status 3", "No mail program is set up.");
    const auto notifications = [](UserNotificationsAction action) {
        return AppAction::Notifications { NotificationsAction { std::move(action) } };
    };
    struct Case {
        const char* name;
        AppAction failure;
        std::function<std::optional<std::string>(const AppState&)> shown;
    };
    const Case cases[] = {
        { "the bug report's mail",
            AppAction::Logger {
                LoggerAction::SubmitBugReport { BugReportAction::failure(notOpened) } },
            [](const AppState& s) { return LoggingConnector {}.mapState(s).bugReportFailure; } },
        { "the feedback's mail",
            AppAction::Logger {
                LoggerAction::SubmitFeedback { FeedbackAction::failure(notOpened) } },
            [](const AppState& s) { return LoggingConnector {}.mapState(s).feedbackFailure; } },
        { "the user's guide",
            actions::viewAction(
                ViewAction::OpeningAnswered { OpeningPlace::settingsHelp, notOpened }),
            [](const AppState& s) { return LoggingConnector {}.mapState(s).helpFailure; } },
        { "the review page",
            actions::viewAction(
                ViewAction::OpeningAnswered { OpeningPlace::settingsReview, notOpened }),
            [](const AppState& s) { return ReviewButtonConnector {}.mapState(s).failure; } },
        { "the desktop's notification settings",
            notifications(UserNotificationsAction::OpenSystemSettingsResult {
                SystemSettingsPage::notifications, "Install the desktop's settings program." }),
            [](const AppState& s) {
                return UserNotificationsSettingsConnector {}
                    .mapState(s)
                    .notificationSettingsFailure;
            } },
        { "the desktop's sound settings",
            notifications(UserNotificationsAction::OpenSystemSettingsResult {
                SystemSettingsPage::sound, "Install the desktop's settings program." }),
            [](const AppState& s) {
                return UserNotificationsSettingsConnector {}.mapState(s).soundSettingsFailure;
            } },
        { "open at login",
            AppAction::Settings {
                SettingsAction::OpenAtLoginFailed { "The folder is read-only." } },
            [](const AppState& s) {
                return GeneralSettingsConnector {}.mapState(s).openAtLoginFailure;
            } },
    };
    const SettingsContainerConnector window;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = makeStore();
        // The window is opened first, so each failure arrives while it shows.
        store->dispatch(window.mapAction(SettingsContainer::Action::IsPresented { true }));
        store->dispatch(c.failure);
        // The popover's own Help failure is not the window's.
        store->dispatch(
            actions::viewAction(ViewAction::OpeningAnswered { OpeningPlace::popover, notOpened }));
        // ASSERT ends the case if the failure never showed, since checking that it went would then
        // prove nothing.
        ASSERT_TRUE(c.shown(store->state())) << "shown under its control";

        // Closing and reopening the window clears the control's failure, while the popover's entry
        // in openingFailures stays.
        store->dispatch(window.mapAction(SettingsContainer::Action::IsPresented { false }));
        store->dispatch(window.mapAction(SettingsContainer::Action::IsPresented { true }));
        EXPECT_EQ(c.shown(store->state()), std::nullopt) << "gone with the window that showed it";
        EXPECT_TRUE(store->state().view.openingFailures.contains(OpeningPlace::popover));
    }
}

TEST_F(SettingsConnectors, TheLoggingPaneShowsItsStatesAndSendsItsActions)
{
    // Each message, the bug report and feedback alike: its button and spinner, its failure.
    struct Case {
        const char* name;
        Status status;
        std::optional<Error> error;
        bool buttonEnabled;
        bool spinner;
        std::optional<std::string> failure;
    };
    // The button is enabled except while loading, and the spinner shows only while loading. A
    // failure shows only once completed. An error with a known message shows that message; one
    // with only a technical description gets a general hint about the mail program.
    const Case cases[] = {
        { "idle", Status::idle, {}, true, false, {} },
        { "loading disables and spins", Status::loading, {}, false, true, {} },
        { "answered", Status::completed, {}, true, false, {} },
        // What the person can do about it shows, never what went wrong in the program's words.
        { "answered with a failure", Status::completed,
            Error("xdg-email ended with status 3", "No mail program is set up."), true, false,
            "No mail program is set up." },
        { "answered with a failure of no known kind", Status::completed, Error("std::bad_alloc"),
            true, false,
            "The mail program couldn't open the message. Try again, or choose another default "
            "mail application in your desktop's settings." },
        { "a failure stays hidden while the message is under way", Status::loading, Error("old"),
            false, true, {} },
    };
    const LoggingConnector logging;
    for (const Case& c : cases) {
        // Each case runs for the bug report and the feedback alike, writing the same error and
        // status pair into the matching slice.
        for (const bool feedback : { false, true }) {
            SCOPED_TRACE(feedback ? "feedback" : "bug report");
            AppState state = initialState();
            state.logger.isEnabled = true;
            (feedback ? state.logger.feedback : state.logger.submit) = { c.error, c.status };
            // Logging was switched on above, so the pane is enabled and failures may show.
            const auto view = logging.mapState(state);
            EXPECT_TRUE(view.isEnabled) << c.name;
            EXPECT_EQ(feedback ? view.feedbackStatus : view.status, c.status) << c.name;
            EXPECT_EQ(feedback ? LoggingView::feedbackButtonIsEnabled(view)
                               : LoggingView::bugReportButtonIsEnabled(view),
                c.buttonEnabled)
                << c.name;
            EXPECT_EQ(
                feedback ? LoggingView::isSendingFeedback(view) : LoggingView::isReporting(view),
                c.spinner)
                << c.name;
            EXPECT_EQ(feedback ? view.feedbackFailure : view.bugReportFailure, c.failure) << c.name;
            // The other message's button stays as it was.
            EXPECT_TRUE(feedback ? LoggingView::bugReportButtonIsEnabled(view)
                                 : LoggingView::feedbackButtonIsEnabled(view))
                << c.name;
            // The other message's slice stays at its initial state, so it shows no failure.
            EXPECT_FALSE(feedback ? view.bugReportFailure : view.feedbackFailure) << c.name;
            EXPECT_EQ(view.helpFailure, std::nullopt) << c.name;
        }
    }

    // The website or guide that could not be opened from this pane's button shows under it;
    // one asked for in the popover does not.
    AppState failed = initialState();
    const Error notOpened("file:///usr/share/doc/tidemark/guide.html could not be opened: "
                          "xdg-open ended with status 1.",
        "The user's guide couldn't be opened. Check that a web browser is installed and chosen "
        "as the default in your desktop's settings, then try again.");
    // Failures are keyed by place. This pane ignores the popover's key and shows the settingsHelp
    // one.
    failed.view.openingFailures[OpeningPlace::popover] = notOpened;
    EXPECT_EQ(logging.mapState(failed).helpFailure, std::nullopt);
    failed.view.openingFailures[OpeningPlace::settingsHelp] = notOpened;
    EXPECT_EQ(logging.mapState(failed).helpFailure, notOpened.message);

    using A = LoggingView::Action;
    // Each pane action paired with the one root action it must become.
    const std::pair<A, AppAction> actions[] = {
        { A::IsEnabled { true }, AppAction::Logger { LoggerAction::IsEnabled { true } } },
        { A::HideReminderDescriptions { true },
            AppAction::Logger { LoggerAction::HideReminderDescriptions { true } } },
        { A::SubmitBugReport {},
            AppAction::Logger {
                LoggerAction::SubmitBugReport { BugReportAction::submit(EquatableVoid {}) } } },
        { A::SendFeedback {},
            AppAction::Logger {
                LoggerAction::SubmitFeedback { FeedbackAction::submit(EquatableVoid {}) } } },
        // The support website is the application's help, not a logger action.
        { A::Help {},
            actions::viewAction(ViewAction::HelpIsPresented { true, OpeningPlace::settingsHelp }) },
    };
    // Checks every pair; the failing pair's values appear in the gtest output.
    for (const auto& [view, root] : actions)
        EXPECT_EQ(logging.mapAction(view), root);

    const CheckForUpdatesConnector updates;
    AppState state = initialState();
    // canCheck and hasFeed start false and map one-to-one into the button's state, which has these
    // two fields in this order.
    EXPECT_FALSE(updates.mapState(state).canCheck);
    state.update.canCheck = true;
    EXPECT_TRUE(updates.mapState(state).canCheck);
    EXPECT_FALSE(updates.mapState(state).hasFeed);
    state.update.hasFeed = true;
    EXPECT_EQ(updates.mapState(state), (CheckForUpdatesButton::State { true, true }));
    EXPECT_EQ(updates.mapAction(CheckForUpdatesButton::Action::Check {}),
        AppAction(AppAction::Update { UpdateAction::Check {} }));
}

TEST_F(SettingsConnectors, TheGeneralPaneEnablesItsRowsByWhatTheyDependOn)
{
    struct Case {
        bool removal;
        bool countdown;
        bool progressBar;
        GeneralSettingsEnabling expected;
    };
    // Each triple is removal, countdown and progress bar, for the state and for the expected
    // enabling alike. The removal row follows only its own switch.
    const Case cases[] = {
        { true, true, true, { true, true, true } },
        { false, true, true, { false, true, true } },
        // The countdown off disables the bar's switch and opacity, whatever the bar says.
        { true, false, true, { true, false, false } },
        { true, false, false, { true, false, false } },
        // The bar off disables only its opacity.
        { true, true, false, { true, true, false } },
        { false, false, false, { false, false, false } },
    };
    for (const Case& c : cases) {
        AppState state = initialState();
        state.reminders.automaticRemoval.isEnabled = c.removal;
        state.countdown.isEnabled = c.countdown;
        state.countdown.progressBar.isEnabled = c.progressBar;
        const auto view = GeneralSettingsConnector {}.mapState(state);
        // Enabling is worked out from the view state alone, so it changes with no further access
        // to the store.
        EXPECT_EQ(generalSettingsEnabling(view.remindersAutomaticRemoval, view.menuBarSettings),
            c.expected)
            << c.removal << c.countdown << c.progressBar;
    }
}

TEST_F(SettingsConnectors, TheSlidersStepAsTheirControlsDo)
{
    // Sensitivity: continuous in hundredths over 1…20, clamped.
    EXPECT_EQ(SensitivitySlider::maximumPosition(), 1900);
    struct Sensitivity {
        double value;
        int position;
    };
    const Sensitivity sensitivities[]
        = { { 1, 0 }, { 17, 1600 }, { 20, 1900 }, { 10.555, 956 }, { 0, 0 }, { 25, 1900 } };
    for (const auto& s : sensitivities)
        EXPECT_EQ(SensitivitySlider::position(s.value), s.position) << s.value;
    EXPECT_EQ(SensitivitySlider::value(1600), 17);
    // value(955) is 1 + 9.55 = 10.55; DOUBLE_EQ allows for the rounding of that sum.
    EXPECT_DOUBLE_EQ(SensitivitySlider::value(955), 10.55);

    // Opacity: ten stops, never 0, exactly the tenths at both ends.
    struct Opacity {
        double value;
        int position;
    };
    // Position is the value in tenths, rounded and clamped to 1…10. So 0.34 gives 3, 0.0 rises to
    // 1 and 1.7 stops at 10.
    const Opacity opacities[]
        = { { 0.5, 5 }, { 0.1, 1 }, { 1.0, 10 }, { 0.0, 1 }, { 0.34, 3 }, { 1.7, 10 } };
    for (const auto& o : opacities)
        EXPECT_EQ(OpacitySlider::position(o.value), o.position) << o.value;
    // value is the position over ten, so both ends give exactly 0.1 and 1.0.
    EXPECT_EQ(OpacitySlider::value(1), 0.1);
    EXPECT_EQ(OpacitySlider::value(10), 1.0);
    EXPECT_EQ(OpacitySlider::value(3), 0.3);
}

TEST_F(SettingsConnectors, ThePickedRemovalTimeIsSetOnTheStoredDayByTheCalendar)
{
    // Berlin: the clocks go from 02:00 to 03:00 on 31 March 2024 and from 03:00 back to 02:00
    // on 27 October 2024.
    const Calendar berlin("Europe/Berlin");
    struct Case {
        const char* name;
        Date stored;
        TimeOfDay picked;
        Date expected;
    };
    // Berlin is two hours ahead of UTC in summer time and one in winter. On 10 June, 05:30 there
    // is 03:30 UTC. On 31 March 02:30 does not exist, so 03:00, which is 01:00 UTC, is taken, and
    // 04:00 is 02:00 UTC. On 27 October 02:30 happens twice, and the first, still summer time, is
    // 00:30 UTC. The last stored moment is 00:30 on the 25th in Berlin, so 04:00 there, 03:00 UTC,
    // is the result.
    const Case cases[] = {
        { "an ordinary day", utc(2024, 6, 10, 2, 0), { 5, 30 }, utc(2024, 6, 10, 3, 30) },
        { "a skipped time takes the next that exists", utc(2024, 3, 31, 0, 0), { 2, 30 },
            utc(2024, 3, 31, 1, 0) },
        { "after the change on the same day", utc(2024, 3, 31, 0, 0), { 4, 0 },
            utc(2024, 3, 31, 2, 0) },
        { "a time shown twice takes the first", utc(2024, 10, 27, 0, 0), { 2, 30 },
            utc(2024, 10, 27, 0, 30) },
        // 23:30 UTC is already the 25th in Berlin: the calendar's day counts.
        { "the day of the stored moment in the calendar's zone", utc(2024, 12, 24, 23, 30),
            { 4, 0 }, utc(2024, 12, 25, 3, 0) },
    };
    for (const Case& c : cases) {
        // Compared as seconds since 1970, so only the instant counts.
        EXPECT_EQ(timeIntervalSince1970(removalDate(c.picked, c.stored, berlin)),
            timeIntervalSince1970(c.expected))
            << c.name;
        // The round trip back to the picked time holds for every case except the skipped time,
        // whose result reads 03:00.
        if (std::string(c.name) != "a skipped time takes the next that exists") {
            EXPECT_EQ(removalTimeOfDay(c.expected, berlin), c.picked) << c.name;
        }
    }
    // 01:00 UTC on 31 March is 03:00 in Berlin, which is why the skipped case cannot round-trip.
    EXPECT_EQ(removalTimeOfDay(utc(2024, 3, 31, 1, 0), berlin), (TimeOfDay { 3, 0 }));
}

#pragma once

#include "core/Action.hpp"
#include "core/Error.hpp"
#include "core/ListenerService.hpp"
#include "core/TimerSlice.hpp"
#include "core/UndoManagerSlice.hpp"
#include "entry/DataEntrySlice.hpp"
#include "entry/DragGesture.hpp"
#include "entry/ScrollGesture.hpp"
#include "entry/YoyoState.hpp"
#include "menubar/CountdownState.hpp"
#include "menubar/PopoverState.hpp"
#include "menubar/StatusItemState.hpp"
#include "notifications/NotificationsSlice.hpp"
#include "onboarding/OnboardingSlice.hpp"
#include "onboarding/WhatsNewSlice.hpp"
#include "reminders/RemindersSlice.hpp"
#include "reminders/RemindersStore.hpp"
#include "reminders/UndoRefusal.hpp"
#include "settings/LoggerSlice.hpp"
#include "settings/SettingsSlice.hpp"
#include "settings/UpdateSlice.hpp"

#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace tidemark {

class Calendar;

// Where a page shown by another program (the user's guide, the website, the review page) is
// asked for: a failure to open it shows there. The popover shows one of its menu's Help and of
// its review banner alike.
enum class OpeningPlace {
    popover,
    settingsHelp,
    settingsReview,
};

// The application's own slice for its windows, the popover, the status item, what's new
// and the blob overlay.
struct ViewState {
    OnboardingState onboarding;
    PopoverState popover;
    StatusItemState statusItem;
    WhatsNewState whatsNew;
    YoyoState yoyo;
    // Why the page last asked for at each place could not be opened; none once one opened there.
    std::map<OpeningPlace, Error> openingFailures;
    // What the last undo or redo left as it is, told at the top of the popover where Undo was
    // pressed, until it is let go or the popover closes.
    std::optional<UndoRefusal> undoRefusal;
    // The person chose to quit without what was typed and never saved: the end keeps nothing.
    bool unsavedLetGo = false;

    bool operator==(const ViewState&) const = default;
};

// What a person reads of the failure to open the page asked for at `place`; none where there
// is none.
std::optional<std::string> openingFailureText(const ViewState& state, OpeningPlace place);

// The whole state of the application, one slice per feature.
struct AppState {
    RemindersStore remindersStore;
    DataEntryState dataEntry;
    CountdownState countdown;
    DragGestureState dragGesture;
    LoggerState logger;
    NotificationsState notifications;
    RemindersState reminders;
    ScrollGestureState scrollGesture;
    SettingsState settings;
    TimerState timer;
    UndoManagerState undoManager;
    ViewState view;
    // Whether a check for updates can be offered; the update action reaches the updater.
    UpdateState update;

    // The state at start; `now` and `calendar` place the automatic removal's default time,
    // and the popover's lists are taken at `now`.
    static AppState initial(Date now, const Calendar& calendar);

    bool operator==(const AppState&) const = default;
};

struct AppAction;

using AppListenerAction = ListenerAction<AppState, AppAction>;

// Where the review page was asked for: the popover's review banner goes once it has opened.
enum class ReviewPageOrigin {
    popoverBanner,
    settings,
};

struct ViewActionCases {
    struct HelpIsPresented {
        bool value;
        // The control used: the popover's menu, or the settings' button.
        OpeningPlace from = OpeningPlace::popover;
        bool operator==(const HelpIsPresented&) const = default;
    };
    // What came of opening a page asked for at `place`: none once it opened (its failure there
    // goes), a failure whenever its opener ends with one, or none to let a failure shown go
    // (at the popover, with it what an undo left as it is).
    struct OpeningAnswered {
        OpeningPlace place;
        std::optional<Error> failure;
        bool operator==(const OpeningAnswered&) const = default;
    };
    // An undo or redo left reminders as another device has them, or could not write them.
    struct UndoRefused {
        UndoRefusal refusal;
        bool operator==(const UndoRefused&) const = default;
    };
    // The page where the user can review the application is asked for.
    struct OpenReviewPage {
        ReviewPageOrigin origin;
        bool operator==(const OpenReviewPage&) const = default;
    };
    struct Onboarding {
        OnboardingAction action;
        bool operator==(const Onboarding&) const = default;
    };
    struct Popover {
        PopoverAction action;
        bool operator==(const Popover&) const = default;
    };
    struct StatusItem {
        StatusItemAction action;
        bool operator==(const StatusItem&) const = default;
    };
    struct WhatsNew {
        WhatsNewAction action;
        bool operator==(const WhatsNew&) const = default;
    };
    struct Yoyo {
        YoyoAction action;
        bool operator==(const Yoyo&) const = default;
    };
    struct Quit {
        bool operator==(const Quit&) const = default;
    };
    // The answer to the question Quit asks while something typed was never saved: quit without
    // it, or go back to the list to save it.
    struct QuitAnswered {
        bool quitAnyway = false;
        bool operator==(const QuitAnswered&) const = default;
    };
    using Variant = std::variant<HelpIsPresented, OpenReviewPage, OpeningAnswered, UndoRefused,
        Onboarding, Popover, StatusItem, WhatsNew, Yoyo, Quit, QuitAnswered>;
};

struct ViewAction : ActionOf<ViewActionCases> {
    using ActionOf::ActionOf;
};

struct AppActionCases {
    struct RemindersStore {
        RemindersStoreAction action;
        bool operator==(const RemindersStore&) const = default;
    };
    struct DataEntry {
        DataEntryAction action;
        bool operator==(const DataEntry&) const = default;
    };
    struct Countdown {
        CountdownAction action;
        bool operator==(const Countdown&) const = default;
    };
    struct DragGesture {
        DragGestureAction action;
        bool operator==(const DragGesture&) const = default;
    };
    struct Listener {
        AppListenerAction action;
        bool operator==(const Listener&) const = default;
    };
    struct Logger {
        LoggerAction action;
        bool operator==(const Logger&) const = default;
    };
    struct Notifications {
        NotificationsAction action;
        bool operator==(const Notifications&) const = default;
    };
    struct Reminders {
        RemindersAction action;
        bool operator==(const Reminders&) const = default;
    };
    struct ScrollGesture {
        ScrollGestureAction action;
        bool operator==(const ScrollGesture&) const = default;
    };
    struct Settings {
        SettingsAction action;
        bool operator==(const Settings&) const = default;
    };
    struct Timer {
        TimerAction action;
        bool operator==(const Timer&) const = default;
    };
    struct UndoManager {
        UndoManagerAction action;
        bool operator==(const UndoManager&) const = default;
    };
    struct View {
        ViewAction action;
        bool operator==(const View&) const = default;
    };
    struct Update {
        UpdateAction action;
        bool operator==(const Update&) const = default;
    };
    using Variant
        = std::variant<RemindersStore, DataEntry, Countdown, DragGesture, Listener, Logger,
            Notifications, Reminders, ScrollGesture, Settings, Timer, UndoManager, View, Update>;
};

// The one action of the main store; each case carries one feature's action.
struct AppAction : ActionOf<AppActionCases> {
    using ActionOf::ActionOf;
};

// The listener action an action carries, if it is the listener case.
const AppListenerAction* listenerActionOf(const AppAction& action);

// Short builders for the actions the program sends most.
namespace actions {
// `act`: what the person did, where the change alone does not say it (a snooze).
AppAction itemsAction(RemindersItemsAction action,
    std::optional<ReminderChangeAct> act = std::nullopt, ReminderSet changedFrom = {});
AppAction sourcesAction(RemindersSourcesAction action);
AppAction viewAction(ViewAction action);
AppAction popoverIsPresented(bool isPresented);
AppAction settingsRead(SettingsReadAction action);
// The actions that set what the stored settings `u` hold in the slices, one per setting, in
// the same order whatever the values: a read applies them all, and a change that could not be
// kept puts back those it changed.
std::vector<AppAction> storedSettingsActions(const UserSettings& u);
} // namespace actions

} // namespace tidemark

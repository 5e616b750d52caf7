/*
 * Maps app actions onto the persisted `UserSettings` value and saves it through the service.
 * `applyingToSettings` dispatches on the action's case. Each helper changes only the fields its
 * action covers on a copy, or returns none when nothing stored is touched.
 * `userSettingsMiddleware` answers a submitted read with the loaded result. Any other action is
 * applied to `service->data()` and saved only when it really changes something. After a failed
 * save, the value held for each setting the change touched is sent back, followed by `Kept` with
 * the error.
 */
#include "settings/middleware/UserSettingsMiddleware.hpp"

#include "core/Action.hpp"
#include "core/Overloaded.hpp"
#include "platform/foundation/AppInfo.hpp"

namespace tidemark {

namespace {

// `s` arrives as a copy; the function returns the changed copy, and the caller's value stays as it
// was.
std::optional<UserSettings> applyingReminders(
    UserSettings s, const AppState& state, const RemindersAction& action)
{
    if (auto removal = caseOf<RemindersAction::AutomaticRemoval>(action)) {
        if (auto enabled = caseOf<AutomaticRemovalAction::IsEnabled>(removal->action)) {
            s.reminders.automaticRemoval.isEnabled = enabled->isEnabled;
            return s;
        }
        if (auto date = caseOf<AutomaticRemovalAction::Date>(removal->action)) {
            s.reminders.automaticRemoval.date = date->date;
            return s;
        }
        // Other automatic-removal actions store nothing.
        return std::nullopt;
    }
    if (auto list = caseOf<RemindersAction::SelectedList>(action)) {
        s.reminders.selectedList = list->list;
        return s;
    }
    if (auto services = caseOf<RemindersAction::Services>(action)) {
        // What the source left waits in the other one for as long as the state says so,
        // across starts too.
        if (auto source = caseOf<RemindersServicesAction::DataSource>(services->action)) {
            s.reminders.dataSource = source->dataSource;
            // `leftBehind` is taken from the state after the reducer, so switching source stores
            // what it left together with the new source.
            s.reminders.leftBehind = state.reminders.services.leftBehind;
            return s;
        }
        // Saves only when the state's `leftBehind` differs from the stored one; otherwise this
        // falls through to none.
        if (caseOf<RemindersServicesAction::LeftBehindFellDue>(services->action)
            && s.reminders.leftBehind != state.reminders.services.leftBehind) {
            s.reminders.leftBehind = state.reminders.services.leftBehind;
            return s;
        }
    }
    return std::nullopt;
}

std::optional<UserSettings> applyingCountdown(UserSettings s, const CountdownAction& action)
{
    if (auto enabled = caseOf<CountdownAction::IsEnabled>(action)) {
        s.menubar.countdownIsEnabled = enabled->value;
        return s;
    }
    if (auto bar = caseOf<CountdownAction::ProgressBar>(action)) {
        if (auto enabled = caseOf<CountdownProgressBarAction::IsEnabled>(bar->action)) {
            s.menubar.progressBar.isEnabled = enabled->value;
            return s;
        }
        if (auto opacity = caseOf<CountdownProgressBarAction::Opacity>(bar->action)) {
            s.menubar.progressBar.opacity = opacity->value;
            return s;
        }
    }
    return std::nullopt;
}

std::optional<UserSettings> applyingView(
    UserSettings s, const AppState& state, const ViewAction& action)
{
    // Only presenting onboarding records the version; dismissing it stores nothing.
    if (auto onboarding = caseOf<ViewAction::Onboarding>(action)) {
        if (auto presented = caseOf<OnboardingAction::IsPresented>(onboarding->action);
            presented && presented->value) {
            s.onboarding.lastPresentedVersion = AppInfo::shortVersion();
            return s;
        }
        return std::nullopt;
    }
    if (auto whatsNew = caseOf<ViewAction::WhatsNew>(action);
        whatsNew && whatsNew->action.isPresented) {
        // The version comes from the reduced state, not from the running app.
        s.whatsNew.lastPresentedVersion = state.view.whatsNew.version;
        return s;
    }
    return std::nullopt;
}

} // namespace

std::optional<UserSettings> applyingToSettings(
    UserSettings s, const AppState& state, const AppAction& action)
{
    // Cases with no handler of their own reach the generic lambda and store nothing.
    return std::visit(
        overloaded {
            [&](const AppAction::Logger& a) -> std::optional<UserSettings> {
                if (auto enabled = caseOf<LoggerAction::IsEnabled>(a.action)) {
                    s.logging.isEnabled = enabled->value;
                    return s;
                }
                // Hiding reminder titles works, so the choice is kept like the others.
                if (auto hide = caseOf<LoggerAction::HideReminderDescriptions>(a.action)) {
                    s.logging.isRedacted = hide->value;
                    return s;
                }
                return std::nullopt;
            },
            [&](const AppAction::Notifications& a) -> std::optional<UserSettings> {
                // Only `IsEnabled` under the user-notifications case is stored.
                if (auto enabled
                    = caseAt<NotificationsAction, UserNotificationsAction::IsEnabled>(a.action)) {
                    s.notifications.isEnabled = enabled->value;
                    return s;
                }
                return std::nullopt;
            },
            [&](const AppAction::View& a) -> std::optional<UserSettings> {
                return applyingView(s, state, a.action);
            },
            [&](const AppAction::Reminders& a) -> std::optional<UserSettings> {
                return applyingReminders(s, state, a.action);
            },
            [&](const AppAction::Settings& a) -> std::optional<UserSettings> {
                // Only the General pane is stored here; `Read` is answered by the middleware
                // before this runs.
                if (auto general = caseOf<SettingsAction::General>(a.action)) {
                    s.general.openAtLogin = general->action.openAtLogin;
                    return s;
                }
                return std::nullopt;
            },
            [&](const AppAction::Countdown& a) -> std::optional<UserSettings> {
                return applyingCountdown(s, a.action);
            },
            [&](const AppAction::DragGesture& a) -> std::optional<UserSettings> {
                if (auto points = caseOf<DragGestureAction::PointPerInterval>(a.action)) {
                    s.gesture.dragGesturePointPerInterval = points->pointPerInterval;
                    return s;
                }
                return std::nullopt;
            },
            [&](const auto&) -> std::optional<UserSettings> { return std::nullopt; },
        },
        action);
}

AppMiddleware userSettingsMiddleware(std::shared_ptr<UserSettingsServicable> service)
{
    return [service](const AppState& state,
               const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
        // The loaded answer comes back as a `Read` that is not a submit, so it reaches the early
        // return below and triggers no second load.
        if (auto read = caseAt<AppAction::Settings, SettingsAction::Read>(action)) {
            if (!read->action.asSubmit())
                return rx::Empty<AppAction>();
            auto loaded = service->load();
            auto answer = loaded.isSuccess() ? SettingsReadAction::success(loaded.value())
                                             : SettingsReadAction::failure(loaded.error());
            return rx::Just<AppAction>(actions::settingsRead(std::move(answer)));
        }
        // Read fresh for every action, so each change builds on what was last saved.
        const UserSettings kept = service->data();
        // Comparing with `kept` also drops an action that sets a field to the value it already
        // has, e.g. a repeated `LeftBehindFellDue`.
        auto changed = applyingToSettings(kept, state, action);
        // A setting put back as it is kept changes nothing to keep.
        if (!changed || *changed == kept)
            return rx::Empty<AppAction>();
        auto saved = service->save(*changed);
        if (saved.isSuccess()) {
            // After a success, `Kept` goes out only while an earlier failure is still shown, which
            // it clears; otherwise nothing is sent.
            if (!state.settings.notKept)
                return rx::Empty<AppAction>();
            return rx::Just<AppAction>(AppAction::Settings { SettingsAction::Kept {} });
        }
        // A failed save leaves the stored value and `data` as they were. A change that would
        // come undone at the next start is undone now: the slices take back what the file
        // holds for each setting the change touched, so that the switch shows what will
        // hold, and the settings window says why.
        std::vector<rx::Publisher<AppAction>> answers;
        // Both lists are built the same way from each value and paired by position up to the
        // shorter one. Only positions whose actions differ are replayed from `kept`. For example,
        // a failed countdown toggle sends back only the countdown's held action.
        const auto held = actions::storedSettingsActions(kept);
        const auto tried = actions::storedSettingsActions(*changed);
        for (std::size_t i = 0; i < held.size() && i < tried.size(); ++i) {
            if (held[i] != tried[i])
                answers.push_back(rx::Just<AppAction>(AppAction(held[i])));
        }
        // The failure goes last, after the settings have been put back.
        answers.push_back(
            rx::Just<AppAction>(AppAction::Settings { SettingsAction::Kept { saved.error() } }));
        // The put-back actions and the failure go out as one merged publisher.
        return rx::merge(std::move(answers));
    };
}

} // namespace tidemark

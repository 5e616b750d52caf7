#include "app/shell/AppMiddlewares.hpp"

#include "core/Action.hpp"
#include "entry/views/YoyoBackWidget.hpp"
#include "entry/views/YoyoDragWindows.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/logging/LogCategories.hpp"
#include "platform/reactive/Timer.hpp"
#include "platform/workspace/UserGuide.hpp"
#include "platform/workspace/Workspace.hpp"
#include "reminders/views/UnsavedRemindersDialog.hpp"
#include "settings/PageOpening.hpp"

#include <QPointer>
#include <QUrl>

namespace tidemark {

namespace {

rx::Publisher<AppAction> just(AppAction action)
{
    return rx::Just<AppAction>(std::move(action));
}

rx::Publisher<AppAction> none()
{
    return rx::Empty<AppAction>();
}

AppAction onboardingPresented(bool value)
{
    return actions::viewAction(ViewAction::Onboarding { OnboardingAction::IsPresented { value } });
}

void dispatchWindows(const AppWindowsStoreRef& windowsStore, AppWindowsAction action)
{
    windowsStore->dispatch(action);
}

void hideDragOverlays(const AppWindowsStoreRef& windowsStore)
{
    dispatchWindows(
        windowsStore, AppWindowsAction::YoyoDragFront { YoyoDragFrontWindowAction { false } });
    dispatchWindows(windowsStore,
        AppWindowsAction::YoyoDragBack { YoyoDragBackWindowAction::IsPresented { false } });
}

// Whether the blob's window shows the pull: shown, and not standing by for one.
bool pullShown(const AppWindowsStoreRef& windowsStore)
{
    const auto& back = windowsStore->state().yoyoDragBack;
    if (!back || !back->window || !back->window->isVisible())
        return false;
    const YoyoBackWidget* view = yoyoBackView(back->window);
    return !view || !view->isStandingBy();
}

// The pull's windows show it: the blob's, and the card's where the begin did not show it.
void presentPull(const AppWindowsStoreRef& windowsStore)
{
    dispatchWindows(windowsStore,
        AppWindowsAction::YoyoDragBack { YoyoDragBackWindowAction::IsPresented { true } });
    const auto& front = windowsStore->state().yoyoDragFront;
    if (!front || !front->window || !front->window->isVisible())
        dispatchWindows(
            windowsStore, AppWindowsAction::YoyoDragFront { YoyoDragFrontWindowAction { true } });
}

} // namespace

AppCommandsEnvironment AppCommandsEnvironment::standard()
{
    return {
        .terminate =
            [] {
                if (Application* application = Application::shared())
                    application->terminate();
            },
        .openPage =
            [](const std::string& address) {
                const OpenedPage page = AppInfo::supportWebsite().empty() ? OpenedPage::userGuide
                                                                          : OpenedPage::website;
                return tidemark::openPage(
                    std::make_shared<Workspace>(), address, page, logcategory::application);
            },
        .supportAddress = helpAddress(AppInfo::supportWebsite(), userGuideAddress()),
        .confirmQuit = [](std::vector<std::string> titles) { return askBeforeQuitting(titles); },
    };
}

rx::Publisher<QuitAnswer> askBeforeQuitting(std::vector<std::string> titles)
{
    return rx::Publisher<QuitAnswer>([titles](rx::Subscriber<QuitAnswer> subscriber) {
        static QPointer<UnsavedRemindersDialog> asking;
        // Never destroyed: a question still open as the program ends (a logout) holds the
        // store's subscriber, which must not be let go after the store.
        static auto& waiting = *new std::shared_ptr<rx::Subscriber<QuitAnswer>>();
        if (auto earlier = std::exchange(waiting, nullptr))
            earlier->complete(rx::Completion<rx::Never>::finished());
        waiting = std::make_shared<rx::Subscriber<QuitAnswer>>(std::move(subscriber));
        if (asking) {
            asking->setTitles(titles);
        } else {
            asking = new UnsavedRemindersDialog(titles);
            asking->setAttribute(Qt::WA_DeleteOnClose);
            QObject::connect(asking, &QDialog::finished, asking, [](int result) {
                auto answered = std::exchange(waiting, nullptr);
                if (!answered)
                    return;
                answered->receive(
                    result == QDialog::Accepted ? QuitAnswer::quitAnyway : QuitAnswer::goBack);
                answered->complete(rx::Completion<rx::Never>::finished());
            });
        }
        asking->show();
        asking->raise();
        asking->activateWindow();
        return rx::Cancellable();
    });
}

std::string helpAddress(const std::string& website, const std::optional<std::string>& guide)
{
    if (!website.empty())
        return website;
    return guide.value_or(std::string());
}

bool isOpenableAddress(const std::string& address)
{
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    if (url.isLocalFile())
        return url.path().startsWith(QLatin1Char('/'));
    return !url.host().isEmpty();
}

std::optional<rx::Publisher<AppAction>> whatsNewPresentationPublisher(
    const UserSettings& settings, const AppState& state)
{
    const std::optional<std::string>& stored = settings.whatsNew.lastPresentedVersion;
    if (!stored)
        return std::nullopt;
    if (compareVersions(*stored, state.view.whatsNew.version) >= 0)
        return std::nullopt;
    return just(actions::viewAction(ViewAction::WhatsNew { WhatsNewAction { true } }));
}

std::optional<rx::Publisher<AppAction>> launchPresentationsPublisher(
    const UserSettings& settings, const AppState& state)
{
    std::vector<rx::Publisher<AppAction>> presentations;
    if (!settings.onboarding.lastPresentedVersion)
        presentations.push_back(just(onboardingPresented(true)));
    if (auto whatsNew = whatsNewPresentationPublisher(settings, state))
        presentations.push_back(std::move(*whatsNew));
    if (presentations.empty())
        return std::nullopt;
    return rx::merge(std::move(presentations));
}

AppMiddleware makeAppCommandsMiddleware(AppCommandsEnvironment environment)
{
    return [environment](const AppState& state,
               const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
        if (caseAt<AppAction::View, ViewAction::Quit>(action)) {
            // What was typed and never saved, or is still waiting for the data source's
            // answer: the person is asked first.
            const ReminderSet unsaved = entriesNotYetSaved(state.remindersStore);
            if (!unsaved.empty() && environment.confirmQuit) {
                std::vector<std::string> titles;
                for (const AnyReminder& reminder : unsaved)
                    titles.push_back(reminder.title);
                return environment.confirmQuit(std::move(titles)).map([](QuitAnswer answer) {
                    return actions::viewAction(
                        ViewAction::QuitAnswered { answer == QuitAnswer::quitAnyway });
                });
            }
            if (environment.terminate)
                environment.terminate();
            return none();
        }
        if (const auto* answered = caseAt<AppAction::View, ViewAction::QuitAnswered>(action)) {
            if (answered->quitAnyway) {
                if (environment.terminate)
                    environment.terminate();
                return none();
            }
            // Back to the list, at the first of them (the first the question named).
            const ReminderSet unsaved = entriesNotYetSaved(state.remindersStore);
            std::vector<rx::Publisher<AppAction>> steps { just(actions::popoverIsPresented(true)) };
            if (!unsaved.empty())
                steps.push_back(just(AppAction::Reminders {
                    RemindersAction::Selection { { unsaved.begin()->id } } }));
            return rx::merge(std::move(steps));
        }
        if (const auto* help = caseAt<AppAction::View, ViewAction::HelpIsPresented>(action)) {
            if (!help->value || !environment.openPage)
                return none();
            const OpeningPlace place = help->from;
            if (!isOpenableAddress(environment.supportAddress)) {
                // Built without a website, and installed without the guide.
                const Error missing("Help has nothing to open: the program was built without a "
                                    "support website, and no user's guide was found beside it.",
                    localized("Support", "user_guide_missing_label %@", AppInfo::name()));
                appLogger(logcategory::application).error(missing.description);
                return just(actions::viewAction(ViewAction::OpeningAnswered { place, missing }));
            }
            return environment.openPage(environment.supportAddress)
                .map([place](const std::optional<Error>& outcome) {
                    return actions::viewAction(ViewAction::OpeningAnswered { place, outcome });
                });
        }
        if (const auto* read = caseAt<AppAction::Settings, SettingsAction::Read>(action)) {
            if (const UserSettings* settings = read->action.successValue()) {
                // Copied: the publisher outlives this call and `state` changes with the next
                // dispatch.
                const UserSettings stored = *settings;
                if (auto presentations = launchPresentationsPublisher(stored, state))
                    return presentations;
            }
        }
        return none();
    };
}

ActivationPolicy activationPolicyFor(const AppState& state)
{
    const bool presentsWindow = state.view.onboarding.isPresented || state.view.whatsNew.isPresented
        || state.settings.isPresented;
    return presentsWindow ? ActivationPolicy::regular : ActivationPolicy::accessory;
}

AppMiddleware activationPolicyMiddleware()
{
    return [](const AppState& state,
               const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
        const bool triggers = caseAt<AppAction::Settings, SettingsAction::IsPresented>(action)
            || caseAt<AppAction::View, ViewAction::Onboarding, OnboardingAction::IsPresented>(
                action)
            || caseAt<AppAction::View, ViewAction::WhatsNew>(action);
        if (triggers) {
            if (Application* application = Application::shared())
                application->setActivationPolicy(activationPolicyFor(state));
        }
        return none();
    };
}

AppMiddleware windowActivationMiddleware(AppWindowsStoreRef windowsStore)
{
    return [windowsStore](const AppState& state,
               const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
        if (const auto* presented
            = caseAt<AppAction::View, ViewAction::Onboarding, OnboardingAction::IsPresented>(
                action)) {
            dispatchWindows(windowsStore,
                AppWindowsAction::Onboarding {
                    SingleInstanceWindowAction::IsPresented { presented->value } });
            return none();
        }
        const auto* read = caseAt<AppAction::RemindersStore, RemindersStoreAction::Sources,
            RemindersSourcesAction::Read>(action);
        if (read && read->action.asResult()
            && state.view.onboarding.selection == OnboardingPage::sync) {
            // One tick of a timer, then the timer is let go.
            auto token = std::make_shared<rx::Cancellable>();
            auto fired = std::make_shared<bool>(false);
            *token = rx::timerSource().start(
                onboardingReactivationDelay, [windowsStore, token, fired] {
                    if (*fired)
                        return;
                    *fired = true;
                    if (Application* application = Application::shared())
                        application->activate(true);
                    if (const WindowRef& window = windowsStore->state().onboarding.window)
                        window->makeKeyAndOrderFront();
                    rx::mainQueue().post([token] { token->cancel(); });
                });
        }
        return none();
    };
}

AppMiddleware popoverPresentationMiddleware(AppWindowsStoreRef windowsStore)
{
    return [windowsStore](const AppState& state,
               const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
        if (const auto* onboarding
            = caseAt<AppAction::View, ViewAction::Onboarding, OnboardingAction::IsPresented>(
                action);
            onboarding && !onboarding->value)
            return just(actions::popoverIsPresented(true));
        if (const auto* presented
            = caseAt<AppAction::View, ViewAction::Popover, PopoverAction::IsPresented>(action)) {
            dispatchWindows(windowsStore,
                AppWindowsAction::Popover { PopoverWindowAction { presented->value } });
            return none();
        }
        if (caseAt<AppAction::View, ViewAction::StatusItem, StatusItemAction::DragFrame>(action)
            && popoverOpensByItself(state.view))
            return just(actions::popoverIsPresented(true));
        return none();
    };
}

bool popoverOpensByItself(const ViewState& view)
{
    return view.popover.launchedAsLoginItem == false && !view.popover.wasPresentedSinceAppLaunch
        && !view.onboarding.isPresented && !view.whatsNew.isPresented;
}

AppMiddleware whatsNewMiddleware(AppWindowsStoreRef windowsStore)
{
    return [windowsStore](const AppState&,
               const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
        if (const auto* whatsNew = caseAt<AppAction::View, ViewAction::WhatsNew>(action))
            dispatchWindows(windowsStore,
                AppWindowsAction::WhatsNew {
                    SingleInstanceWindowAction::IsPresented { whatsNew->action.isPresented } });
        return none();
    };
}

AppMiddleware makeDragGestureMiddleware(AppWindowsStoreRef windowsStore)
{
    return [windowsStore](const AppState& state,
               const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
        if (const auto* pressed
            = caseAt<AppAction::View, ViewAction::StatusItem, StatusItemAction::IsPressed>(
                action)) {
            if (pressed->value) {
                // A press on the icon may become a pull. Showing the blob's window costs Qt
                // round trips to the X server (and the window manager its map): paid now, the
                // pull's first change only sends its frame. Until then it stands by, showing
                // nothing and taking neither the pointer nor the keyboard. The card's window
                // waits for the pull to begin: it takes the keyboard, and a window manager
                // gives such a window the focus as it maps it, so shown for a press that ends
                // as a click it would take the focus from the window the person was in, and
                // hidden again hand it on to whichever window the window manager picks
                // (rather than the popover the click opens). Windows a card or an animate-out
                // still shows stay as they are.
                const Rect icon = state.view.statusItem.zevovozo.frame;
                dispatchWindows(windowsStore, AppWindowsAction::PrepareDragOverlays {});
                dispatchWindows(windowsStore,
                    AppWindowsAction::YoyoDragBack { YoyoDragBackWindowAction::PreparePresentation {
                        icon.isEmpty() ? std::nullopt : std::optional<Point>(icon.center()) } });
                dispatchWindows(windowsStore,
                    AppWindowsAction::YoyoDragBack { YoyoDragBackWindowAction::StandBy {} });
            } else if (state.view.yoyo.drag.semaphore == 0) {
                // The press ended as a click, or as a pull without a change: nothing holds the
                // windows it showed.
                hideDragOverlays(windowsStore);
            }
            return none();
        }
        if (const auto* drag = caseOf<AppAction::DragGesture>(action)) {
            const auto* phase = caseOf<DragGestureAction::Phase>(drag->action);
            // A pull that comes before the start made its windows makes them now, before the
            // status item's drag middleware measures the icon in them.
            // Where the press readied the back one, the front one comes with the begin and
            // takes the keyboard. The icon's capture sends the first change with the begin, in
            // the same turn: it presents the back one, whose frame then goes out.
            const bool shownAtPress = state.view.statusItem.isPressed;
            if (phase && phase->phase == DragGesturePhase::begin) {
                dispatchWindows(windowsStore, AppWindowsAction::PrepareDragOverlays {});
                if (shownAtPress)
                    dispatchWindows(windowsStore,
                        AppWindowsAction::YoyoDragFront { YoyoDragFrontWindowAction { true } });
            }
            if (phase && phase->phase == DragGesturePhase::changed
                && state.view.statusItem.dragFrame) {
                dispatchWindows(windowsStore,
                    AppWindowsAction::YoyoDragBack {
                        YoyoDragBackWindowAction::IsPresented { true } });
                if (!shownAtPress)
                    dispatchWindows(windowsStore,
                        AppWindowsAction::YoyoDragFront { YoyoDragFrontWindowAction { true } });
            }
            return none();
        }
        // The icon measured in windows the pull's begin had to make: the first change, which
        // comes with the begin, found no place for the blob yet and showed nothing. The pull
        // shows now, not at the pointer's next move.
        if (caseAt<AppAction::View, ViewAction::StatusItem, StatusItemAction::DragFrame>(action)
            && state.dragGesture.phase == DragGesturePhase::changed && !pullShown(windowsStore)) {
            presentPull(windowsStore);
            return none();
        }
        const bool animateOutEnded = caseAt<AppAction::View, ViewAction::Yoyo, YoyoAction::Drag,
                                         YoyoDragAction::AnimateOutDidEnd>(action)
            || caseAt<AppAction::View, ViewAction::Yoyo, YoyoAction::Drag,
                YoyoDragAction::ReleaseDidEnd>(action);
        // A press held on the icon keeps them for the pull it may become; its end hides them.
        if (animateOutEnded && state.view.yoyo.drag.semaphore == 0
            && !state.view.statusItem.isPressed)
            hideDragOverlays(windowsStore);
        return none();
    };
}

AppMiddleware viewActionMiddleware(AppWindowsStoreRef windowsStore)
{
    return [windowsStore](const AppState& state,
               const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
        const auto* presented = caseAt<AppAction::View, ViewAction::Yoyo, YoyoAction::Scroll,
            YoyoScrollAction::IsPresented>(action);
        if (presented && presented->isPresented && state.view.statusItem.scrollFrame)
            dispatchWindows(windowsStore,
                AppWindowsAction::YoyoScroll { YoyoScrollWindowAction::IsPresented {
                    true, state.view.statusItem.scrollBounds } });
        // The entry is over (its card back at rest, or dismissed): nothing is left to show.
        if (presented && !presented->isPresented)
            dispatchWindows(windowsStore,
                AppWindowsAction::YoyoScroll { YoyoScrollWindowAction::IsPresented { false } });
        return none();
    };
}

} // namespace tidemark

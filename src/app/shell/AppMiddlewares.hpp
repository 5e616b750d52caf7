#pragma once

#include "app/shell/AppWindows.hpp"
#include "core/Error.hpp"
#include "core/state/AppState.hpp"
#include "platform/ui/Application.hpp"

#include <chrono>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tidemark {

using AppMiddleware = AppStore::Middleware;

// What the person answers when Quit asks about reminders typed and never saved.
enum class QuitAnswer {
    // Back to the list, to save them again from there.
    goBack,
    // End the program without them.
    quitAnyway,
};

// What the application commands do outside the store.
struct AppCommandsEnvironment {
    // Ends the application.
    std::function<void()> terminate;
    // Opens an address in the desktop's browser and tells on the main queue what came of it as
    // it is learnt: none once it opened, a failure whenever its opener ends with one.
    std::function<rx::Publisher<std::optional<Error>>(const std::string&)> openPage;
    // What Help opens: the support page, or the user's guide.
    std::string supportAddress;
    // Asks whether to end the application although the reminders of these titles were typed
    // and never saved, and answers once with the person's choice. Asked again while the
    // question is open, the question names the titles of the new ask, which takes the answer;
    // the earlier ask ends without one. None: it ends without asking.
    std::function<rx::Publisher<QuitAnswer>(std::vector<std::string> titles)> confirmQuit = {};

    // The shared application, the desktop's browser and the help of `helpAddress`.
    static AppCommandsEnvironment standard();
};

// The question before quitting in its window (`UnsavedRemindersDialog`), one at a time: asked
// again while it is open, it comes back to the front naming `titles`, and the new ask takes
// the answer (the earlier one ends without an answer).
rx::Publisher<QuitAnswer> askBeforeQuitting(std::vector<std::string> titles);

// What Help opens: the support website the program was built with, else the user's guide
// installed with it (a file: address); empty when it has neither.
std::string helpAddress(const std::string& website, const std::optional<std::string>& guide);

// True for an absolute address with a scheme and a host, or a file: address of an absolute
// path: the only kinds worth opening.
bool isOpenableAddress(const std::string& address);

// The windows to present once the stored settings are read: onboarding on a first start,
// what's new after an update, onboarding first when both apply; none when neither does.
std::optional<rx::Publisher<AppAction>> launchPresentationsPublisher(
    const UserSettings& settings, const AppState& state);
// What's new after an update: only when a version was presented before and it is lower than
// the current one, compared number by number (1.10 is above 1.9).
std::optional<rx::Publisher<AppAction>> whatsNewPresentationPublisher(
    const UserSettings& settings, const AppState& state);

// Quits (asking first while something typed was never saved: going back opens the popover's
// list at the first of them, quitting anyway ends the program keeping nothing of them), opens
// the support page (answering with what came of it at the control used: a failure
// shows there, also where there is nothing to open), and answers a successful settings read
// with the launch presentations.
AppMiddleware makeAppCommandsMiddleware(
    AppCommandsEnvironment environment = AppCommandsEnvironment::standard());

// The policy the application should have: regular while onboarding, what's new or the
// settings window is presented, accessory otherwise.
ActivationPolicy activationPolicyFor(const AppState& state);
// Applies that policy whenever one of those three presentations is changed.
AppMiddleware activationPolicyMiddleware();

// How long after a read of the reminder sources the onboarding window is brought back to
// the front on its sync page (the access prompt of the sources may have covered it).
inline constexpr std::chrono::milliseconds onboardingReactivationDelay { 400 };

// Shows and closes the onboarding window, and fronts it again after a sources read on its
// sync page.
AppMiddleware windowActivationMiddleware(AppWindowsStoreRef windowsStore);
// Forwards popover presentations to the windows store, asks for the popover when onboarding
// closes, and opens it once after a start by the user when the status item has reported
// where it is.
AppMiddleware popoverPresentationMiddleware(AppWindowsStoreRef windowsStore);
// Whether the popover opens by itself once the status item is on screen: after a start by the
// user (not at login, nor before it is known how the program started), the first time, over
// neither onboarding nor what's new.
bool popoverOpensByItself(const ViewState& view);
// Shows and closes the what's-new window.
AppMiddleware whatsNewMiddleware(AppWindowsStoreRef windowsStore);
// Shows the drag overlay windows, empty and without the keyboard, as the button goes down on
// the icon (making them where the start has not made them yet), gives the front one the
// keyboard as the drag begins, presents the back one (its blob) when the drag changes, and
// hides both when the press ends without a pull or the last animate-out has ended (whichever
// comes last while the press is held). A drag that begins without a press on the icon makes
// them at its begin and shows both at its change.
AppMiddleware makeDragGestureMiddleware(AppWindowsStoreRef windowsStore);
// Opens the scroll entry's window when the scroll entry is presented (once its scroll frame
// is known) and closes it when the entry is no longer presented.
AppMiddleware viewActionMiddleware(AppWindowsStoreRef windowsStore);

} // namespace tidemark

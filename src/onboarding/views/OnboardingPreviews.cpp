/*
 * Registers three preview groups: onboarding pages over fixed application states, the drag
 * demonstration at each of its steps, and the What's New pages. Every entry is a lambda, so a
 * fresh widget is built each time a preview is asked for. The onboarding helpers start from the
 * initial application state, apply an optional change, and wrap the result in a store that never
 * changes, so a preview stays on the state it names. The keyboard-focus variants build the same
 * widget first and then move focus onto one control inside it.
 */
#include "onboarding/views/OnboardingPreviews.hpp"

#include "core/state/AppState.hpp"
#include "onboarding/views/ChevronButton.hpp"
#include "onboarding/views/DragInteractionDemoView.hpp"
#include "onboarding/views/FadingButton.hpp"
#include "onboarding/views/OnboardingContainerView.hpp"
#include "onboarding/views/OnboardingControlsWidget.hpp"
#include "onboarding/views/OnboardingTrailingItemsWidget.hpp"
#include "onboarding/views/OnboardingViewWidget.hpp"
#include "onboarding/views/WhatsNewContainerView.hpp"
#include "onboarding/views/WhatsNewControls.hpp"
#include "onboarding/views/WhatsNewView.hpp"
#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/Clock.hpp"
#include "toolkit/PageControllerView.hpp"
#include "toolkit/PreviewRegistry.hpp"
#include "toolkit/UIElementPreview.hpp"

#include <QCheckBox>

#include <cmath>
#include <functional>

namespace tidemark {

namespace {

// The onboarding window's content over a main store that holds `state` and never changes.
QWidget* onboardingOn(OnboardingPage page, std::function<void(AppState&)> change = {})
{
    // The state is built from the current time and a UTC calendar, so every preview uses the same
    // calendar whatever the machine's time zone is.
    AppState state = AppState::initial(Clock::system()->now(), Calendar("UTC"));
    state.view.onboarding.isPresented = true;
    state.view.onboarding.selection = page;
    // The presentation and the page are set before `change` runs, so a change may still override
    // either one. An empty function is skipped here because calling it would throw
    // std::bad_function_call.
    if (change)
        change(state);
    return new OnboardingContainerView(AppStore::constant(std::move(state)));
}

// The onboarding on `page` with the keyboard on the button `pick` finds in its controls.
QWidget* onboardingFocusedOn(
    OnboardingPage page, std::function<QWidget*(OnboardingControlsWidget&)> pick)
{
    // The cast holds because onboardingOn only ever builds an OnboardingContainerView.
    auto* container = static_cast<OnboardingContainerView*>(onboardingOn(page));
    // The view's constructor has already placed focus on its own, so this call runs after that and
    // overrides it with the control `pick` returns.
    previewKeyboardFocus(pick(*container->view()->controls()));
    return container;
}

// The welcome on `page` with the keyboard on the page's first switch, as Tab leaves it.
QWidget* onboardingSwitchFocused(OnboardingPage page)
{
    auto* container = static_cast<OnboardingContainerView*>(onboardingOn(page));
    // The page's check boxes are taken in the order findChildren returns them. A page without any
    // keeps whatever focus the view gave it.
    const auto boxes = container->view()->page(page)->findChildren<QCheckBox*>();
    if (!boxes.empty())
        previewKeyboardFocus(boxes.front());
    return container;
}

// Builds the What's New window on page `index`, fixed at the smallest size its layout allows for
// the standard height.
QWidget* whatsNewOn(int index)
{
    auto* container = new WhatsNewContainerView;
    WhatsNewView* view = container->view();
    // The selection is set first so the view's state and the pager agree on the page.
    view->setSelectedIndex(index);
    // Not on screen yet: the pager stands on the page at once.
    view->pager()->animateToIndex(index);
    // The size is rounded to whole pixels. For example, a width of 412.5 becomes 413, because
    // std::lround rounds halves away from zero.
    const Size smallest = whatsNewMinimumSize(WhatsNewLayout::height, std::nullopt);
    container->setFixedSize(int(std::lround(smallest.width)), int(std::lround(smallest.height)));
    return container;
}

// The demonstration resting at the end of one step, at the size the last page gives it.
QWidget* demonstrationAt(DragDemonstrationStep step)
{
    auto* view = new DragInteractionDemoView(false);
    view->setInView(false);
    view->setFixedSize(324, 200);
    view->showStep(step);
    return view;
}

// The task lists chosen and access granted, in the usual place of a user's calendars.
void withTaskListsGranted(AppState& s)
{
    // The data source alone is not enough. The service also needs full access and a folder before
    // the page treats the lists as reachable. The first member is left default-constructed.
    s.reminders.services.dataSource = RemindersDataSource::appleReminders;
    s.reminders.services.appleReminders
        = { {}, AppleRemindersAuthorization::fullAccess, "/home/ada/.local/share/calendars" };
}

} // namespace

// Adds the groups in the order given. The title strings become the preview names shown to the
// user.
void registerOnboardingPreviews(PreviewRegistry& registry)
{
    registry.add({ "Onboarding",
        {
            { "Welcome", [] { return onboardingOn(OnboardingPage::root); } },
            { "Welcome, keyboard focus on Get Started",
                [] {
                    return onboardingFocusedOn(
                        OnboardingPage::root, [](OnboardingControlsWidget& controls) {
                            // The Get Started face is reached through the trailing items, because
                            // the primary button has three faces and only one of them is asked for
                            // here.
                            return controls.trailing()->primaryButton(
                                OnboardingPrimaryButton::getStarted);
                        });
                } },
            { "Notifications, not asked yet",
                [] { return onboardingOn(OnboardingPage::notifications); } },
            { "Notifications, keyboard focus on Back",
                [] {
                    return onboardingFocusedOn(
                        OnboardingPage::notifications, [](OnboardingControlsWidget& controls) {
                            return controls.trailing()->backButton();
                        });
                } },
            { "Notifications, keyboard focus on the switch",
                [] { return onboardingSwitchFocused(OnboardingPage::notifications); } },
            { "Notifications, allowed",
                [] {
                    // Both the user's own switch and the system's authorization status are set, so
                    // the page shows notifications as fully allowed.
                    return onboardingOn(OnboardingPage::notifications, [](AppState& s) {
                        s.notifications.user.isEnabled = true;
                        UNNotificationSettings settings;
                        settings.authorizationStatus = UNAuthorizationStatus::authorized;
                        s.notifications.user.settings.settings = settings;
                    });
                } },
            { "Sync, local", [] { return onboardingOn(OnboardingPage::sync); } },
            { "Sync, task lists",
                [] {
                    // Only the data source changes. Authorization stays as it is in the initial
                    // state.
                    return onboardingOn(OnboardingPage::sync, [](AppState& s) {
                        s.reminders.services.dataSource = RemindersDataSource::appleReminders;
                    });
                } },
            { "Sync, task lists refused",
                [] {
                    // The data source is chosen and authorization is refused.
                    return onboardingOn(OnboardingPage::sync, [](AppState& s) {
                        s.reminders.services.dataSource = RemindersDataSource::appleReminders;
                        s.reminders.services.appleReminders.authorization
                            = AppleRemindersAuthorization::denied;
                    });
                } },
            { "Sync, task lists without a list",
                [] {
                    // Access is granted and the source fetch is marked completed with an empty
                    // set, so the page shows a finished search that found no list instead of one
                    // still loading.
                    return onboardingOn(OnboardingPage::sync, [](AppState& s) {
                        withTaskListsGranted(s);
                        s.remindersStore.sources.value = std::set<AnySource> {};
                        s.remindersStore.sources.status = Status::completed;
                    });
                } },
            { "Sync, task lists found",
                [] {
                    // One source holds two lists, and the first of them is the selected list.
                    return onboardingOn(OnboardingPage::sync, [](AppState& s) {
                        const AnyList home { "personal/home", "Home" };
                        withTaskListsGranted(s);
                        s.reminders.selectedList = home;
                        s.remindersStore.sources.value = std::set<AnySource> { { "personal",
                            "Personal", { home, { "personal/work", "Work" } } } };
                        s.remindersStore.sources.status = Status::completed;
                    });
                } },
            // As on a first start, where the default settings have automatic removal on.
            { "Sync, task lists found, automatic removal on",
                [] {
                    return onboardingOn(OnboardingPage::sync, [](AppState& s) {
                        const AnyList home { "personal/home", "Home" };
                        withTaskListsGranted(s);
                        s.reminders.selectedList = home;
                        s.remindersStore.sources.value
                            = std::set<AnySource> { { "personal", "Personal", { home } } };
                        s.remindersStore.sources.status = Status::completed;
                        s.reminders.automaticRemoval.isEnabled = true;
                    });
                } },
            { "General, open at login off", [] { return onboardingOn(OnboardingPage::general); } },
            { "General, keyboard focus on open at login",
                [] { return onboardingSwitchFocused(OnboardingPage::general); } },
            { "General, open at login on",
                [] {
                    return onboardingOn(OnboardingPage::general,
                        [](AppState& s) { s.settings.general.openAtLogin = true; });
                } },
            { "Set up complete", [] { return onboardingOn(OnboardingPage::completion); } },
        } });
    // The numbers in the titles follow the order of the demonstration's steps, from moving the
    // pointer to the icon through to resting.
    registry.add({ "Drag demonstration",
        {
            { "1 Pointer on the icon",
                [] { return demonstrationAt(DragDemonstrationStep::moveCursorToIcon); } },
            { "2 Hovering", [] { return demonstrationAt(DragDemonstrationStep::hover); } },
            { "3 Pulled down", [] { return demonstrationAt(DragDemonstrationStep::drag); } },
            { "4 Let go", [] { return demonstrationAt(DragDemonstrationStep::dragBackUp); } },
            { "5 Blob gone", [] { return demonstrationAt(DragDemonstrationStep::hideBlob); } },
            { "6 Resting", [] { return demonstrationAt(DragDemonstrationStep::rest); } },
        } });
    registry.add({ "What's New",
        {
            { "Title page", [] { return whatsNewOn(0); } },
            { "Redesign", [] { return whatsNewOn(1); } },
            { "Redesign, keyboard focus on the forward chevron",
                [] {
                    // The cast holds because whatsNewOn only ever builds a WhatsNewContainerView.
                    // Focus is moved after the widget is built and sized.
                    auto* container = static_cast<WhatsNewContainerView*>(whatsNewOn(1));
                    previewKeyboardFocus(container->view()->controls()->forwardButton());
                    return container;
                } },
            { "Reminder lists", [] { return whatsNewOn(2); } },
        } });
}

} // namespace tidemark

/*
 * Tests the app's middlewares through test stores. It covers the launch presentations chosen from
 * stored versions, how quitting asks about unsaved reminders, how help opening reports its outcome
 * at each place, the activation policy, when the popover opens by itself, and the onboarding,
 * what's-new, drag and scroll windows that the windows store makes and closes. Most tests build a
 * store from one or more middlewares and an initial state, send actions, and check both the
 * expected state changes and the actions received back. The fixture tears its windows store down
 * after each test.
 */
#include "AppTestSupport.hpp"

#include "app/shell/StatusItemDragMiddleware.hpp"
#include "onboarding/views/FadingButton.hpp"
#include "onboarding/views/OnboardingContainerView.hpp"
#include "onboarding/views/OnboardingControlsWidget.hpp"
#include "onboarding/views/OnboardingTrailingItemsWidget.hpp"
#include "onboarding/views/OnboardingViewWidget.hpp"
#include "platform/ui/StatusItem.hpp"
#include "reminders/views/UnsavedRemindersDialog.hpp"

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <deque>

namespace tidemark {
namespace {

using test::onboardingPresented;
using test::readingNotificationSettings;
using test::readNotificationSettings;
using test::settingsPresented;
using test::whatsNewPresented;

// Gathers the actions the publisher emits while sink subscribes; no publisher gives an empty list.
// The comparison below therefore sees only actions emitted at once.
std::vector<AppAction> collect(const std::optional<rx::Publisher<AppAction>>& publisher)
{
    std::vector<AppAction> values;
    if (publisher)
        publisher->sink([&values](const AppAction& action) { values.push_back(action); });
    return values;
}

// Settings with only the two last-presented versions set; nullopt, as on a first start, means that
// presentation was never recorded.
UserSettings storedSettings(
    std::optional<std::string> onboarding, std::optional<std::string> whatsNew)
{
    UserSettings settings;
    settings.onboarding.lastPresentedVersion = std::move(onboarding);
    settings.whatsNew.lastPresentedVersion = std::move(whatsNew);
    return settings;
}

TEST(LaunchPresentations, FollowTheStoredVersions)
{
    // Each case gives the stored onboarding and what's-new versions, the running version, and the
    // actions expected in order.
    struct Case {
        const char* name;
        std::optional<std::string> onboarding;
        std::optional<std::string> whatsNew;
        std::string current;
        std::vector<AppAction> expected;
    };
    // Versions compare part by part as numbers, so with 1.9 running a stored 1.10 counts as later;
    // both presentations, when due, come with onboarding first.
    const Case cases[] = {
        { "first start: onboarding only", std::nullopt, std::nullopt, "1.2.5",
            { onboardingPresented(true) } },
        { "an update: what's new", "1.0", "1.2.4", "1.2.5", { whatsNewPresented(true) } },
        { "the same version: nothing", "1.0", "1.2.5", "1.2.5", {} },
        { "a later version was shown: nothing", "1.0", "1.3", "1.2.5", {} },
        { "numbers, not text: 1.10 is above 1.9", "1.0", "1.10", "1.9", {} },
        { "numbers, not text: 1.9 is below 1.10", "1.0", "1.9", "1.10",
            { whatsNewPresented(true) } },
        { "both: onboarding first", std::nullopt, "1.2.4", "1.2.5",
            { onboardingPresented(true), whatsNewPresented(true) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the fixture's initial state and changes only the running version.
        AppState state = test::ShellFixture::initialState();
        // The running version comes from the state, the stored ones from the settings passed
        // beside it.
        state.view.whatsNew.version = c.current;
        EXPECT_EQ(
            collect(launchPresentationsPublisher(storedSettings(c.onboarding, c.whatsNew), state)),
            c.expected);
    }
}

// Adds a windows store built over the fixture's windows; TearDown takes it down before the base
// fixture's own teardown runs.
class AppMiddlewaresTest : public test::ShellFixture {
protected:
    AppWindowsStoreRef m_windowsStore = makeAppWindowsStore(m_windows);

    void TearDown() override
    {
        m_windowsStore->dispatch(AppWindowsAction::TearDown {});
        ShellFixture::TearDown();
    }
};

TEST_F(AppMiddlewaresTest, TheSettingsReadPresentsOnceItSucceeds)
{
    // An empty environment serves here: a settings read neither terminates nor opens anything.
    auto store = makeTestStore({ makeAppCommandsMiddleware(AppCommandsEnvironment {}) });
    // Submitting marks the read as loading.
    store.send(actions::settingsRead(SettingsReadAction::submit({})),
        [](AppState& s) { s.settings.submit.status = Status::loading; });
    // A failure completes the read with its error.
    store.send(actions::settingsRead(SettingsReadAction::failure(Error { "unreadable" })),
        [](AppState& s) {
            s.settings.submit = { Error { "unreadable" }, Status::completed };
        });

    // A first start after an update: onboarding, then what's new. (A success leaves the
    // error of the failure before it.)
    const UserSettings stored = storedSettings(std::nullopt, "1.2.4");
    // Of the stored settings, only the automatic-removal flag and date reach the state in this
    // step.
    store.send(actions::settingsRead(SettingsReadAction::success(stored)), [&](AppState& s) {
        s.reminders.automaticRemoval.isEnabled = stored.reminders.automaticRemoval.isEnabled;
        s.reminders.automaticRemoval.date = stored.reminders.automaticRemoval.date;
    });
    // Onboarding was never recorded and what's new was last shown at 1.2.4, so both follow,
    // onboarding first.
    store.receive(
        onboardingPresented(true), [](AppState& s) { s.view.onboarding.isPresented = true; });
    store.receive(whatsNewPresented(true), [](AppState& s) { s.view.whatsNew.isPresented = true; });
}

// Quit ends the application at once, unless what the person typed no data source holds: a
// failed creation or edit (which only the popover's list holds), or a creation still waiting
// for the data source's answer (a slow first list). Then it asks first, naming them, and ends
// only if the person says so. A failed removal or snooze loses nothing typed.
TEST_F(AppMiddlewaresTest, QuitAsksFirstWhileTypedRemindersAreNotSaved)
{
    using Operation = FailedReminderChange::Operation;
    // The one error every failed change below carries.
    const Error full("database or disk is full", "The disk is full.");
    // A reminder with only an id and a title; every other field is empty.
    const auto typed = [](const char* id, const char* title) {
        return AnyReminder { id, std::nullopt, std::nullopt, title, std::nullopt, std::nullopt };
    };
    // One entry of failedItems, keyed by the reminder's id; the optional act marks an update as a
    // snooze.
    const auto failed = [&](const char* id, const char* title, Operation operation,
                            std::optional<ReminderChangeAct> act = std::nullopt) {
        return std::pair { std::string(id),
            FailedReminderChange { operation, typed(id, title), full, act } };
    };
    // Each case combines failed changes with creations still waiting for an answer, and gives the
    // titles the question should name.
    struct Case {
        const char* name;
        std::map<std::string, FailedReminderChange> failures;
        // Creations submitted and not answered.
        std::optional<ReminderSet> waiting;
        // The titles it asks about; none: it ends without asking.
        std::optional<std::vector<std::string>> asked;
    };
    // Failed creations and updates are named; removals and snoozed updates are not; waiting
    // creations follow after the failed ones.
    const Case cases[] = {
        { "nothing failed", {}, std::nullopt, std::nullopt },
        { "a typed reminder not saved", { failed("a", "Tea", Operation::create) }, std::nullopt,
            std::vector<std::string> { "Tea" } },
        { "an edit not saved, a removal not made",
            { failed("b", "Milk", Operation::update), failed("c", "Post", Operation::delete_) },
            std::nullopt, std::vector<std::string> { "Milk" } },
        { "only a removal and a snooze not made",
            { failed("c", "Post", Operation::delete_),
                failed("d", "Bins", Operation::update, ReminderChangeAct::snooze) },
            std::nullopt, std::nullopt },
        { "a creation waiting for its answer, beside a failed one",
            { failed("a", "Tea", Operation::create) }, ReminderSet { typed("e", "Call the bank") },
            std::vector<std::string> { "Tea", "Call the bank" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // terminated counts the calls of the terminate closure; answer is what confirmQuit
        // returns, so the test decides when and how the question is answered.
        int terminated = 0;
        std::optional<std::vector<std::string>> asked;
        rx::PassthroughSubject<QuitAnswer> answer;
        // The environment's first field is the terminate closure; the opener and the support
        // address are left empty.
        AppCommandsEnvironment environment { [&terminated] { ++terminated; }, {}, "" };
        environment.confirmQuit = [&](std::vector<std::string> titles) {
            asked = std::move(titles);
            return answer.publisher();
        };
        AppState state = initialState();
        state.remindersStore.failedItems = c.failures;
        // A waiting creation is one held in submittedValues.create while the list is still
        // loading.
        if (c.waiting) {
            state.remindersStore.items.status = Status::loading;
            state.remindersStore.items.submittedValues.create = c.waiting;
        }
        auto store = makeTestStore({ makeAppCommandsMiddleware(environment) }, state);
        // Quit either terminates at once or calls confirmQuit with the unsaved titles, recorded in
        // asked.
        store.send(actions::viewAction(ViewAction::Quit {}));
        EXPECT_EQ(asked, c.asked);
        if (!c.asked) {
            EXPECT_EQ(terminated, 1);
            continue;
        }
        EXPECT_EQ(terminated, 0) << "nothing ends before the answer";
        // Quit Anyway, then the answer's completion, produces QuitAnswered true, which sets
        // unsavedLetGo; the application then terminates exactly once.
        answer.send(QuitAnswer::quitAnyway);
        answer.send(rx::Completion<rx::Never>::finished());
        store.receive(actions::viewAction(ViewAction::QuitAnswered { true }),
            [](AppState& s) { s.view.unsavedLetGo = true; });
        EXPECT_EQ(terminated, 1) << "Quit Anyway";
    }
}

// Going back opens the popover's list at the first reminder the question named, selected (the
// list brings it into view): the question said to save it again from there. Nothing ends.
TEST_F(AppMiddlewaresTest, GoingBackOpensTheListAtTheFirstReminderNotSaved)
{
    int terminated = 0;
    std::vector<std::string> asked;
    rx::PassthroughSubject<QuitAnswer> answer;
    AppCommandsEnvironment environment { [&terminated] { ++terminated; }, {}, "" };
    environment.confirmQuit = [&](std::vector<std::string> titles) {
        asked = std::move(titles);
        return answer.publisher();
    };
    AppState state = initialState();
    const AnyReminder tea { "a", std::nullopt, std::nullopt, "Tea", std::nullopt, std::nullopt };
    const AnyReminder milk { "b", std::nullopt, std::nullopt, "Milk", std::nullopt, std::nullopt };
    // Keys are ids: b goes in before a, yet Tea (a) is named before Milk (b), so the order follows
    // the map's sorted ids, not insertion.
    state.remindersStore.failedItems["b"]
        = { FailedReminderChange::Operation::create, milk, Error("full"), std::nullopt };
    state.remindersStore.failedItems["a"]
        = { FailedReminderChange::Operation::create, tea, Error("full"), std::nullopt };
    auto store = makeTestStore({ makeAppCommandsMiddleware(environment) }, state);
    store.send(actions::viewAction(ViewAction::Quit {}));
    // ASSERT stops the test here if the titles differ, since the steps below depend on them.
    ASSERT_EQ(asked, (std::vector<std::string> { "Tea", "Milk" }));
    // Go Back produces QuitAnswered false, then the popover opens and selects a, the first id
    // named.
    answer.send(QuitAnswer::goBack);
    answer.send(rx::Completion<rx::Never>::finished());
    store.receive(actions::viewAction(ViewAction::QuitAnswered { false }));
    // Presenting the popover also records that it was shown since launch and marks the status
    // item's zevovozo as selected.
    store.receive(actions::popoverIsPresented(true), [](AppState& s) {
        s.view.popover.isPresented = true;
        s.view.popover.wasPresentedSinceAppLaunch = true;
        s.view.statusItem.zevovozo.status = ZevovozoStatus::selected;
    });
    store.receive(AppAction::Reminders { RemindersAction::Selection { { "a" } } },
        [](AppState& s) { s.reminders.selection = { "a" }; });
    // Going back never terminates.
    EXPECT_EQ(terminated, 0);
}

// The question is one window: asked again while it is open, it names what is unsaved now (not
// the titles of the first ask), and the answer goes to the new ask; the first ends without one.
TEST_F(AppMiddlewaresTest, ASecondQuitAsksAboutTheCurrentReminders)
{
    // first records answers to the first ask, and firstEnded whether its publisher completed.
    std::vector<std::optional<QuitAnswer>> first;
    bool firstEnded = false;
    std::vector<QuitAnswer> second;
    auto one = askBeforeQuitting({ "Tea" }).sink(
        [&](QuitAnswer a) { first.push_back(a); }, [&](const auto&) { firstEnded = true; });
    UnsavedRemindersDialog* dialog = nullptr;
    // The dialog is found among the top-level widgets by its object name; only a visible one
    // counts.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("UnsavedRemindersDialog") && widget->isVisible())
            dialog = static_cast<UnsavedRemindersDialog*>(widget);
    }
    ASSERT_TRUE(dialog);
    // Each title is shown in curly quotes, one per line.
    EXPECT_EQ(dialog->titlesLabel()->text(), QString::fromUtf8("“Tea”"));

    // A second ask while the dialog is open reuses that dialog: the first subscription completes
    // without an answer, and the dialog shows the new titles.
    auto two = askBeforeQuitting({ "Tea", "Call the bank" }).sink([&](QuitAnswer a) {
        second.push_back(a);
    });
    EXPECT_TRUE(firstEnded);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(dialog->titlesLabel()->text(), QString::fromUtf8("“Tea”\n“Call the bank”"));
    // The heading begins with the number of titles, here 2; on failure the message prints the
    // heading.
    EXPECT_TRUE(dialog->headingLabel()->text().startsWith(QStringLiteral("2 ")))
        << dialog->headingLabel()->text().toStdString();
    // Clicking Back answers only the second ask, with goBack.
    dialog->backButton()->click();
    EXPECT_EQ(second, std::vector { QuitAnswer::goBack });
    // Flushes the deferred deletions posted during the test before it ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Help opens the support page when asked, and what came of it shows at the control used: a
// failure, told whenever the page's opener ends with it, until the page opens there; nothing
// to open at all is a failure there too. Quit ends the application.
TEST_F(AppMiddlewaresTest, HelpOpensTheSupportPageAndItsOutcomeShowsWhereItWasAsked)
{
    int terminated = 0;
    std::vector<std::string> opened;
    // Each opening's outcomes, as its opener tells them.
    std::deque<rx::PassthroughSubject<std::optional<Error>>> openings;
    // The opener records each address and returns a fresh subject, so the test sends each
    // opening's outcomes itself. A deque keeps earlier subjects at their place while new ones are
    // added.
    AppCommandsEnvironment environment { [&terminated] { ++terminated; },
        [&opened, &openings](const std::string& address) {
            opened.push_back(address);
            return openings.emplace_back().publisher();
        },
        "https://tidemark.example/support" };
    // The action the middleware sends back for each outcome of an opening at a place; nullopt
    // means it opened.
    const auto answered = [](OpeningPlace place, std::optional<Error> failure) {
        return actions::viewAction(ViewAction::OpeningAnswered { place, std::move(failure) });
    };
    // A failure with a detailed text and a message for people; the middleware records it in the
    // state as it was given.
    const Error failed("https://tidemark.example/support could not be opened: xdg-open ended "
                       "with status 4",
        "The website couldn't be opened. Check that a web browser is installed and chosen as "
        "the default in your desktop's settings, then try again.");
    {
        auto store = makeTestStore({ makeAppCommandsMiddleware(environment) });
        // HelpIsPresented false opens nothing.
        store.send(actions::viewAction(ViewAction::HelpIsPresented { false }));
        EXPECT_TRUE(opened.empty());
        // Asked from the settings' help, the outcome belongs to settingsHelp.
        store.send(
            actions::viewAction(ViewAction::HelpIsPresented { true, OpeningPlace::settingsHelp }));
        EXPECT_EQ(opened, std::vector<std::string> { "https://tidemark.example/support" });
        // A failure from the opener comes back as OpeningAnswered and is stored under that place.
        openings.back().send(failed);
        store.receive(answered(OpeningPlace::settingsHelp, failed),
            [&](AppState& s) { s.view.openingFailures[OpeningPlace::settingsHelp] = failed; });
        openings.back().send(rx::Completion<rx::Never>::finished());

        // From the popover's menu: its answers are the popover's. The opener said it opened
        // the page, then failed after all (the browser it started could not run).
        store.send(actions::viewAction(ViewAction::HelpIsPresented { true }));
        // Without a place, the popover is used; a success there changes no state while nothing has
        // failed there yet.
        openings.back().send(std::nullopt);
        store.receive(answered(OpeningPlace::popover, std::nullopt));
        // A failure after a success still reaches the store and is recorded.
        openings.back().send(failed);
        store.receive(answered(OpeningPlace::popover, failed),
            [&](AppState& s) { s.view.openingFailures[OpeningPlace::popover] = failed; });
        openings.back().send(rx::Completion<rx::Never>::finished());
        // Asked again, it opens: the failure there goes; the settings' stays.
        store.send(actions::viewAction(ViewAction::HelpIsPresented { true }));
        openings.back().send(std::nullopt);
        // A later success at a place clears only that place's failure.
        store.receive(answered(OpeningPlace::popover, std::nullopt),
            [](AppState& s) { s.view.openingFailures.erase(OpeningPlace::popover); });
        openings.back().send(rx::Completion<rx::Never>::finished());
        // Each request opens the address once: three in all.
        EXPECT_EQ(opened.size(), 3u);

        // With nothing unsaved, Quit terminates at once, without asking.
        store.send(actions::viewAction(ViewAction::Quit {}));
        EXPECT_EQ(terminated, 1);
    }

    // Nothing to open (no website built in, no guide installed): said where it was asked, and
    // nothing is started.
    environment.supportAddress = "";
    // A new store with an empty support address: the failure is matched by its message alone.
    auto nothing = makeTestStore({ makeAppCommandsMiddleware(environment) });
    nothing.send(
        actions::viewAction(ViewAction::HelpIsPresented { true, OpeningPlace::settingsHelp }));
    nothing.receiveMatching(
        "a failure saying the guide is not installed",
        [](const AppAction& action) {
            const auto* answer = caseAt<AppAction::View, ViewAction::OpeningAnswered>(action);
            return answer && answer->place == OpeningPlace::settingsHelp && answer->failure
                && answer->failure->message
                == "Tidemark's user's guide isn't installed. Reinstall Tidemark, then try again.";
        },
        [](AppState& s, const AppState& actual) {
            // The expected state takes the failures as they actually are, since only the message
            // was checked.
            s.view.openingFailures = actual.view.openingFailures;
        });
    // The opener was not called for the empty address.
    EXPECT_EQ(opened.size(), 3u);
}

TEST(HelpAddress, TheWebsiteWhenBuiltWithOneElseTheInstalledGuide)
{
    // Each case gives a website and an optional installed guide, and the address Help should use.
    const struct {
        const char* name;
        std::string website;
        std::optional<std::string> guide;
        std::string expected;
    } cases[] = {
        { "website", "https://help.test/tidemark", "file:///usr/share/doc/tidemark/guide.html",
            "https://help.test/tidemark" },
        { "guide", "", "file:///usr/share/doc/tidemark/guide.html",
            "file:///usr/share/doc/tidemark/guide.html" },
        { "neither", "", std::nullopt, "" },
    };
    // A non-empty website is used first, then the guide; with neither, the address is empty.
    for (const auto& c : cases)
        EXPECT_EQ(helpAddress(c.website, c.guide), c.expected) << c.name;

    // Openable addresses tested here have a scheme and either a host or an absolute file path;
    // percent-encoded spaces are accepted.
    const struct {
        const char* address;
        bool openable;
    } addresses[] = {
        { "https://help.test/tidemark", true },
        { "file:///usr/share/doc/tidemark/guide.html", true },
        { "file:///opt/My%20Apps/share/doc/tidemark/guide.html", true },
        { "file:guide.html", false },
        { "https:///no-host", false },
        { "not an address", false },
        { "", false },
    };
    // A relative file URL, an https URL without a host, plain text and the empty string are all
    // rejected.
    for (const auto& a : addresses)
        EXPECT_EQ(isOpenableAddress(a.address), a.openable) << a.address;
}

TEST_F(AppMiddlewaresTest, HelpOpensTheInstalledGuideWhenThereIsNoWebsite)
{
    std::vector<std::string> opened;
    const std::string guide = "file:///usr/share/doc/tidemark/guide.html";
    // terminate does nothing; only what the opener is given matters in this test.
    AppCommandsEnvironment environment { [] {},
        [&opened](const std::string& address) {
            opened.push_back(address);
            // An empty publisher gives no outcome, so no OpeningAnswered follows.
            return rx::Empty<std::optional<Error>>();
        },
        helpAddress("", guide) };
    auto store = makeTestStore({ makeAppCommandsMiddleware(environment) });
    store.send(actions::viewAction(ViewAction::HelpIsPresented { true }));
    // With no website, helpAddress gives the guide, and Help opens exactly that address.
    EXPECT_EQ(opened, std::vector<std::string> { guide });
}

TEST_F(AppMiddlewaresTest, TheApplicationIsRegularWhileOneOfItsWindowsIsPresented)
{
    // makeStore dispatches for real, so the application's policy is read back after each action
    // rather than through expected states.
    auto store = makeStore({ activationPolicyMiddleware() });
    // Starts as accessory; the middleware makes it regular while onboarding, settings or what's
    // new is presented, and accessory once the last of them closes.
    m_application.setActivationPolicy(ActivationPolicy::accessory);
    const struct {
        AppAction action;
        ActivationPolicy expected;
    } script[] = {
        { onboardingPresented(true), ActivationPolicy::regular },
        { settingsPresented(true), ActivationPolicy::regular },
        { settingsPresented(false), ActivationPolicy::regular }, // onboarding still shows
        { whatsNewPresented(true), ActivationPolicy::regular },
        { onboardingPresented(false), ActivationPolicy::regular }, // what's new still shows
        { whatsNewPresented(false), ActivationPolicy::accessory },
        { settingsPresented(true), ActivationPolicy::regular },
        { settingsPresented(false), ActivationPolicy::accessory },
    };
    for (std::size_t i = 0; i < std::size(script); ++i) {
        // The step's index names the step that failed.
        SCOPED_TRACE(i);
        store->dispatch(script[i].action);
        EXPECT_EQ(m_application.activationPolicy(), script[i].expected);
    }
    // Other actions leave the policy alone, even when it no longer matches.
    m_application.setActivationPolicy(ActivationPolicy::regular);
    // A popover presentation is none of the three windows, so the regular policy stays.
    store->dispatch(actions::popoverIsPresented(true));
    EXPECT_EQ(m_application.activationPolicy(), ActivationPolicy::regular);
}

TEST_F(AppMiddlewaresTest, ThePopoverOpensByItselfOnlyAfterAStartByTheUser)
{
    // Each case sets how the program started, whether the popover was shown since launch, and
    // which window is up, and whether the popover should open.
    struct Case {
        const char* name;
        std::optional<bool> launchedAsLoginItem;
        bool wasPresented;
        bool onboarding;
        bool whatsNew;
        bool opens;
    };
    // It opens only when the start is known to be the user's, it has not been shown since launch,
    // and neither onboarding nor what's new is presented.
    const Case cases[] = {
        { "started by the user", false, false, false, false, true },
        { "not known yet how it started", std::nullopt, false, false, false, false },
        { "started at login", true, false, false, false, false },
        { "already opened since the start", false, true, false, false, false },
        { "over onboarding", false, false, true, false, false },
        { "over what's new", false, false, false, true, false },
    };
    // The frame given with the drag-frame action; the expected state records it.
    const Rect frame { 10, 0, 24, 24 };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState state = initialState();
        state.view.popover.launchedAsLoginItem = c.launchedAsLoginItem;
        state.view.popover.wasPresentedSinceAppLaunch = c.wasPresented;
        state.view.onboarding.isPresented = c.onboarding;
        state.view.whatsNew.isPresented = c.whatsNew;
        auto store = makeTestStore({ popoverPresentationMiddleware(m_windowsStore) }, state);
        // Setting the drag frame is what prompts the check; a case that should stay closed expects
        // nothing further.
        store.send(test::statusItem(StatusItemAction::DragFrame { frame }),
            [&](AppState& s) { s.view.statusItem.dragFrame = frame; });
        if (c.opens) {
            store.receive(actions::popoverIsPresented(true), [](AppState& s) {
                s.view.popover.isPresented = true;
                s.view.popover.wasPresentedSinceAppLaunch = true;
                s.view.statusItem.zevovozo.status = ZevovozoStatus::selected;
            });
        }
    }
}

TEST_F(AppMiddlewaresTest, TheIconIsMeasuredAgainOnceItIsKnownHowTheProgramStarted)
{
    // The icon was laid out, and measured, before the start was known: without a second
    // measure the popover would never open by itself.
    auto store = makeStore({ makeStatusItemDragMiddleware(m_windowsStore),
        popoverPresentationMiddleware(m_windowsStore) });
    // The windows store is given the app store and the drag menu-bar extra, so the icon's frame
    // can be measured.
    m_windowsStore->dispatch(AppWindowsAction::Store { store });
    m_windowsStore->dispatch(
        AppWindowsAction::DragDropMenuBarExtra { MenuBarExtraAction::IsEnabled { true } });
    // Measures the icon before the start is known: the frame is set, yet the popover stays closed.
    store->dispatch(test::statusItem(StatusItemAction::UpdateDragFrame {}));
    // Runs the work the middlewares scheduled on the main queue.
    test::mainQueue().drain();
    ASSERT_TRUE(store->state().view.statusItem.dragFrame);
    EXPECT_FALSE(store->state().view.popover.isPresented);

    // Once the start is known to be the user's, the icon is measured again and the popover opens.
    store->dispatch(
        actions::viewAction(ViewAction::Popover { PopoverAction::LaunchedAsLoginItem { false } }));
    test::mainQueue().drain();
    EXPECT_TRUE(store->state().view.popover.isPresented);
}

TEST_F(AppMiddlewaresTest, ClosingOnboardingAsksForThePopoverWhichTheWindowsStoreShows)
{
    // Starts with onboarding presented, so closing it below is what asks for the popover.
    AppState state = initialState();
    state.view.onboarding.isPresented = true;
    auto store = makeTestStore({ popoverPresentationMiddleware(m_windowsStore) }, state);
    m_windowsStore->dispatch(AppWindowsAction::Store { store.store() });
    m_windowsStore->dispatch(
        AppWindowsAction::DragDropMenuBarExtra { MenuBarExtraAction::IsEnabled { true } });
    // The status item tells the store where it stands once it is placed.
    Rect placed;
    // Waits for a zevovozo frame with a width, passing over earlier zero-size ones, and records it
    // in the expected state.
    store.receiveMatching(
        "the status item's frame",
        [&](const AppAction& action) {
            const auto* frame = caseAt<AppAction::View, ViewAction::StatusItem,
                StatusItemAction::Zevovozo, ZevovozoAction::Frame>(action);
            if (frame)
                placed = frame->frame;
            return frame && frame->frame.size.width > 0;
        },
        [&](AppState& s) { s.view.statusItem.zevovozo.frame = placed; });

    // Closing onboarding, with the status item placed, asks for the popover.
    store.send(
        onboardingPresented(false), [](AppState& s) { s.view.onboarding.isPresented = false; });
    store.receive(actions::popoverIsPresented(true), [](AppState& s) {
        s.view.popover.isPresented = true;
        s.view.popover.wasPresentedSinceAppLaunch = true;
        s.view.statusItem.zevovozo.status = ZevovozoStatus::selected;
    });
    // The windows store shows the popover's window and highlights the status item's button.
    EXPECT_TRUE(m_windowsStore->state().popover->window->isVisible());
    EXPECT_TRUE(m_windowsStore->state().dragDropMenuBarExtra.item->button()->isHighlighted());

    // Closing the popover sets the zevovozo status back to idle and hides the window.
    store.send(actions::popoverIsPresented(false), [](AppState& s) {
        s.view.popover.isPresented = false;
        s.view.statusItem.zevovozo.status = ZevovozoStatus::idle;
    });
    EXPECT_FALSE(m_windowsStore->state()
                     .popover->window->isVisible()); // The panel's views hear the store on the main
                                                     // queue; they send it nothing.
    test::mainQueue().drain();
}

TEST_F(AppMiddlewaresTest, OnboardingAndWhatsNewWindowsFollowTheirPresentation)
{
    // Both middlewares act on the windows store the app store is handed below.
    auto store = makeTestStore(
        { windowActivationMiddleware(m_windowsStore), whatsNewMiddleware(m_windowsStore) });
    m_windowsStore->dispatch(AppWindowsAction::Store { store.store() });

    store.send(
        onboardingPresented(true), [](AppState& s) { s.view.onboarding.isPresented = true; });
    // Presenting onboarding also asks for the notification settings to be read.
    store.receive(readNotificationSettings(), readingNotificationSettings);
    store.send(whatsNewPresented(true), [](AppState& s) { s.view.whatsNew.isPresented = true; });
    // Both windows exist while both are presented.
    ASSERT_TRUE(m_windowsStore->state().onboarding.window);
    ASSERT_TRUE(m_windowsStore->state().whatsNew.window);
    EXPECT_TRUE(m_windowsStore->state().whatsNew.window->isVisible());

    store.send(
        onboardingPresented(false), [](AppState& s) { s.view.onboarding.isPresented = false; });
    store.send(whatsNewPresented(false), [](AppState& s) { s.view.whatsNew.isPresented = false; });
    // Closing both removes their windows from the windows store, not just hides them.
    EXPECT_FALSE(m_windowsStore->state().onboarding.window);
    EXPECT_FALSE(m_windowsStore->state().whatsNew.window);
    test::drainMainQueue(); // the closes' own checks run, and dispatch nothing
}

TEST_F(AppMiddlewaresTest, EachWayOfClosingOnboardingEndsItOnceAndOpensThePopoverOnce)
{
    struct Case {
        const char* name;
        // Each case closes the onboarding window on its completion page in one of three ways.
        std::function<void(QWidget& window, OnboardingControlsWidget& controls)> close;
    };
    const Case cases[] = {
        { "the Close button",
            [](QWidget&, OnboardingControlsWidget& controls) {
                controls.trailing()->primaryButton(OnboardingPrimaryButton::close)->click();
            } },
        { "Return on Close",
            [](QWidget&, OnboardingControlsWidget& controls) {
                EXPECT_TRUE(controls.trailing()->pressDefaultButton());
            } },
        { "the title bar's close button",
            [](QWidget& window, OnboardingControlsWidget&) { window.close(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh windows store for each case, torn down at the end of the case.
        AppWindowsStoreRef windows = makeAppWindowsStore(m_windows);
        std::vector<AppAction> dispatched;
        AppState state = initialState();
        state.view.onboarding.selection = OnboardingPage::completion;
        auto store = makeStore(
            { [&dispatched](const AppState&,
                  const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
                 dispatched.push_back(action);
                 return rx::Publisher<AppAction>(rx::Empty<AppAction>());
             },
                windowActivationMiddleware(windows), popoverPresentationMiddleware(windows) },
            state);
        windows->dispatch(AppWindowsAction::Store { store });
        windows->dispatch(
            AppWindowsAction::DragDropMenuBarExtra { MenuBarExtraAction::IsEnabled { true } });
        store->dispatch(onboardingPresented(true));
        store->dispatch(actions::viewAction(
            ViewAction::Onboarding { OnboardingAction::Selection { OnboardingPage::completion } }));
        // Waits until the windows store has made the onboarding window.
        ASSERT_TRUE(test::settleUntil([&] { return windows->state().onboarding.window != nullptr; },
            "the onboarding window made"));
        QWidget* window = windows->state().onboarding.window.get();
        ASSERT_TRUE(window);
        // The views are plain widgets without meta-objects: found by their place.
        OnboardingControlsWidget* controls = nullptr;
        // The container is found by dynamic_cast among all descendants; the last match wins.
        for (QWidget* child : window->findChildren<QWidget*>()) {
            if (auto* container = dynamic_cast<OnboardingContainerView*>(child))
                controls = container->view()->controls();
        }
        ASSERT_TRUE(controls);
        // On the completion page the primary button is Close, which the first two ways use.
        ASSERT_EQ(controls->trailing()->shownPrimaryButton(), OnboardingPrimaryButton::close);
        // Drops the setup's actions, so only those from the close are counted.
        dispatched.clear();

        c.close(*window, *controls);
        // Waits until both the window and the store's flag are gone, however the close travels.
        ASSERT_TRUE(test::settleUntil(
            [&] {
                return !windows->state().onboarding.window
                    && !store->state().view.onboarding.isPresented;
            },
            "the onboarding window closed and its close in the store"));
        // Each way dispatches exactly one onboarding close and one popover request.
        EXPECT_EQ(std::count(dispatched.begin(), dispatched.end(), onboardingPresented(false)), 1);
        EXPECT_EQ(
            std::count(dispatched.begin(), dispatched.end(), actions::popoverIsPresented(true)), 1);
        EXPECT_FALSE(store->state().view.onboarding.isPresented);
        EXPECT_FALSE(windows->state().onboarding.window);
        // Tears down this case's windows store before the next case makes its own.
        windows->dispatch(AppWindowsAction::TearDown {});
    }
}

TEST_F(AppMiddlewaresTest, ASourcesReadOnTheSyncPageFrontsOnboardingAgainAfterADelay)
{
    auto store = makeTestStore({ windowActivationMiddleware(m_windowsStore) });
    m_windowsStore->dispatch(AppWindowsAction::Store { store.store() });
    store.send(
        onboardingPresented(true), [](AppState& s) { s.view.onboarding.isPresented = true; });
    store.receive(readNotificationSettings(), readingNotificationSettings);
    // A failed sources read, sent once off the sync page and once on it.
    const AppAction answered = actions::sourcesAction(RemindersSourcesAction::Read {
        SubmittableAction<EquatableVoid, RemindersStore::Sources>::failure(Error { "denied" }) });

    // Not on the sync page: nothing is scheduled.
    const int before = m_activations.count();
    // Off the sync page, the read schedules no activation.
    store.send(answered, [](AppState& s) {
        s.remindersStore.sources.status = Status::completed;
        s.remindersStore.sources.error = Error { "denied" };
    });
    // Runs the scheduled timers; none were scheduled, so the activation count stays.
    test::timers().fire();
    EXPECT_EQ(m_activations.count(), before);

    store.send(actions::viewAction(
                   ViewAction::Onboarding { OnboardingAction::Selection { OnboardingPage::sync } }),
        [](AppState& s) { s.view.onboarding.selection = OnboardingPage::sync; });
    // Hidden so the delayed activation can be seen to show it again.
    m_windowsStore->state().onboarding.window->hide(); // covered by the access prompt
    store.send(answered);
    // Nothing happens before the timer fires.
    EXPECT_EQ(m_activations.count(), before);
    test::timers().fire();
    EXPECT_EQ(m_activations.count(), before + 1);
    EXPECT_TRUE(m_windowsStore->state().onboarding.window->isVisible());
    // Showing the pane again reads the notification settings.
    store.receive(readNotificationSettings()); // the pane is shown again: it reads again
    // One step only.
    test::drainMainQueue();
    test::timers().fire();
    EXPECT_EQ(m_activations.count(), before + 1);
    // After the single activation, no timer is left running.
    EXPECT_EQ(test::timers().running(), 0u);
}

TEST_F(AppMiddlewaresTest, APullThatBeginsBeforeTheOverlaysAreMadeMakesThemAndIsMeasuredInThem)
{
    auto store = makeStore({ makeDragGestureMiddleware(m_windowsStore),
        makeStatusItemDragMiddleware(m_windowsStore) });
    m_windowsStore->dispatch(AppWindowsAction::Store { store });
    m_windowsStore->dispatch(
        AppWindowsAction::DragDropMenuBarExtra { MenuBarExtraAction::IsEnabled { true }, true });
    // A status item frame before the pull: without the overlays, no drag frame is measured.
    store->dispatch(test::statusItem(
        StatusItemAction::Zevovozo { ZevovozoAction::Frame { Rect(1416, 2, 20, 20) } }));
    test::mainQueue().drain();
    ASSERT_FALSE(m_windowsStore->state().yoyoDragBack);
    EXPECT_FALSE(store->state().view.statusItem.dragFrame);

    // Beginning the pull makes both overlay windows, and the icon's drag frame is measured in
    // them.
    store->dispatch(
        AppAction::DragGesture { DragGestureAction::Phase { DragGesturePhase::begin } });
    test::mainQueue().drain();
    ASSERT_TRUE(m_windowsStore->state().yoyoDragBack);
    EXPECT_TRUE(m_windowsStore->state().yoyoDragFront);
    EXPECT_TRUE(store->state().view.statusItem.dragFrame)
        << "the icon is measured in the windows the pull just made";
}

TEST_F(AppMiddlewaresTest, DragOverlaysOpenWithAKnownFrameAndCloseAfterTheLastAnimateOut)
{
    auto store = makeStore({ makeDragGestureMiddleware(m_windowsStore) });
    m_windowsStore->dispatch(AppWindowsAction::Store { store });
    m_windowsStore->dispatch(
        AppWindowsAction::DragDropMenuBarExtra { MenuBarExtraAction::IsEnabled { true } });
    // Both overlay windows exist as soon as the drag menu-bar extra is enabled.
    const WindowRef back = m_windowsStore->state().yoyoDragBack->window;
    const WindowRef front = m_windowsStore->state().yoyoDragFront->window;
    const AppAction changed
        = AppAction::DragGesture { DragGestureAction::Phase { DragGesturePhase::changed } };
    const AppAction animateOutDidEnd = actions::viewAction(
        ViewAction::Yoyo { YoyoAction::Drag { YoyoDragAction::AnimateOutDidEnd {} } });

    // A change shows neither window while the drag frame is unknown.
    store->dispatch(changed);
    EXPECT_FALSE(back->isVisible());
    EXPECT_FALSE(front->isVisible());

    // With a frame known, two begins count two drags before the change shows both windows.
    store->dispatch(test::statusItem(StatusItemAction::DragFrame { { 10, 0, 24, 24 } }));
    store->dispatch(
        AppAction::DragGesture { DragGestureAction::Phase { DragGesturePhase::begin } });
    store->dispatch(
        AppAction::DragGesture { DragGestureAction::Phase { DragGesturePhase::begin } });
    store->dispatch(changed);
    EXPECT_TRUE(back->isVisible());
    EXPECT_TRUE(front->isVisible());

    // Two drags began; the first animate-out leaves the windows open, the second closes them.
    store->dispatch(animateOutDidEnd);
    // The first end brings the count down to 1, and the windows stay open.
    EXPECT_EQ(store->state().view.yoyo.drag.semaphore, 1);
    EXPECT_TRUE(back->isVisible());
    store->dispatch(animateOutDidEnd);
    // The second end brings it to zero, and both windows hide.
    EXPECT_FALSE(back->isVisible());
    EXPECT_FALSE(front->isVisible());
}

TEST_F(AppMiddlewaresTest, TheScrollWindowOpensOnlyWithAKnownScrollFrameAndClosesAfterTheEntry)
{
    auto store = makeStore({ viewActionMiddleware(m_windowsStore) });
    m_windowsStore->dispatch(AppWindowsAction::Store { store });
    m_windowsStore->dispatch(
        AppWindowsAction::ScrollMenuBarExtra { MenuBarExtraAction::IsEnabled { true } });
    // The scroll window exists as soon as the scroll menu-bar extra is enabled.
    const WindowRef window = m_windowsStore->state().yoyoScroll->window;
    const AppAction present = actions::viewAction(
        ViewAction::Yoyo { YoyoAction::Scroll { YoyoScrollAction::IsPresented { true } } });

    store->dispatch(present);
    // Without a scroll frame, presenting shows nothing.
    EXPECT_FALSE(window->isVisible());
    store->dispatch(test::statusItem(StatusItemAction::ScrollFrame { { 10, 0, 24, 24 } }));
    store->dispatch(present);
    // The same request, once the scroll frame is known, shows the window.
    EXPECT_TRUE(window->isVisible());
    // The entry is over: its window closes (else it would stay over the screen for good).
    store->dispatch(actions::viewAction(
        ViewAction::Yoyo { YoyoAction::Scroll { YoyoScrollAction::IsPresented { false } } }));
    EXPECT_FALSE(window->isVisible());
}

} // namespace
} // namespace tidemark

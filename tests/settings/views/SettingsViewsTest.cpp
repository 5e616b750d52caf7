// The settings window and its panes on a real main store (the root reducer, no effects): what
// each control sends, what it shows once the store has changed, and what the window tells.
#include "core/connectors/SettingsConnectors.hpp"
#include "core/state/AppReducer.hpp"
#include "core/state/AppState.hpp"
#include "notifications/UserNotificationReminderActionIdentifier.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/foundation/TestDates.hpp"
#include "platform/logging/LogSystem.hpp"
#include "platform/ui/ColorScheme.hpp"
#include "platform/ui/ManualFrameClock.hpp"
#include "platform/ui/TransitionPresenter.hpp"
#include "platform/workspace/Workspace.hpp"
#include "settings/LoggerService.hpp"
#include "settings/middleware/LoggerMiddleware.hpp"
#include "settings/views/GeneralSettingsView.hpp"
#include "settings/views/LoggingViewWidget.hpp"
#include "settings/views/MenuBarSettingsView.hpp"
#include "settings/views/Mnemonics.hpp"
#include "settings/views/OtherSettingsView.hpp"
#include "settings/views/SettingsContainerView.hpp"
#include "settings/views/SettingsForm.hpp"
#include "settings/views/SettingsWindowHandle.hpp"
#include "support/SettleUntil.hpp"
#include "support/TestMainQueue.hpp"
#include "toolkit/Availability.hpp"
#include "toolkit/FormPane.hpp"
#include "toolkit/SymbolArtwork.hpp"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tidemark {
namespace {

using test::utc;

// A main store over the root reducer that records every action it is sent.
class SettingsViewsTest : public testing::Test {
protected:
    // Each test starts from a store that has only the recording middleware; a test that needs the
    // real logger middleware calls makeStore again, which replaces this store.
    void SetUp() override { makeStore({}); }

    // The store over the root reducer, recording every action, then the middlewares given.
    void makeStore(std::vector<AppMiddleware> middlewares)
    {
        // Both update flags start true, so the about section opens with an enabled check button
        // and a hidden package-manager line; the other-pane test relies on that before it turns
        // them off.
        AppState state = AppState::initial(utc(2024, 6, 10, 10, 0), Calendar("UTC"));
        state.update.canCheck = true;
        state.update.hasFeed = true;
        // The reducer's environment gets a manual clock set to the same instant as the initial
        // state, so reducing never reads the real time.
        auto clock = std::make_shared<ManualClock>(utc(2024, 6, 10, 10, 0));
        // The recorder is put before any middleware passed in, so it sees each action first; it
        // answers with an empty publisher and sends nothing of its own.
        middlewares.insert(middlewares.begin(),
            [this](const AppState&,
                const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
                sent.push_back(action);
                return rx::Empty<AppAction>();
            });
        // The reducer lambda holds the environment by value, so the clock lives as long as the
        // store keeps the lambda.
        store = AppStore::make(
            std::move(state),
            [reducing = ReducerEnvironment { clock }](
                AppState& s, const AppAction& a) { appReducer(s, a, reducing); },
            std::move(middlewares));
    }

    // Fails the test if the queues do not settle after its last step, so an update still pending
    // is reported here rather than spilling into the next test.
    void TearDown() override { EXPECT_TRUE(test::settleUntilIdle("the views' last updates")); }

    // The derived stores take the new state on later turns of the main queue, and the views
    // show it on later turns of Qt's: each step waits for what it needs to see.
    template <class Condition> static void settleUntil(Condition condition, std::string_view what)
    {
        // A failed ASSERT in this helper returns only from the helper; the calling test goes on,
        // and its later EXPECTs report what followed.
        ASSERT_TRUE(test::settleUntil(condition, what));
    }
    // For a step that must change or send nothing.
    static void settleIdle(std::string_view what) { ASSERT_TRUE(test::settleUntilIdle(what)); }

    // Opens the container, waits until it has the keyboard and has settled, then forgets what
    // opening sent, so each test counts only the actions its own steps caused.
    std::unique_ptr<SettingsContainerView> container()
    {
        auto view = std::make_unique<SettingsContainerView>(
            store, SettingsPaneFactory {}, Calendar("UTC"));
        view->show();
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        settleIdle("the settings container opened");
        sent.clear();
        return view;
    }

    // Counts only settings actions whose inner action is the given case; logger, update or view
    // actions in the record are skipped.
    template <class Case> int countOf() const
    {
        int count = 0;
        for (const AppAction& action : sent) {
            if (auto settings = caseOf<AppAction::Settings>(action);
                settings && caseOf<Case>(settings->action))
                ++count;
        }
        return count;
    }

    // Replaced by each makeStore call; views made before that keep whatever store they were given.
    AppStoreRef store;
    // Every action the store was sent, in order; tests clear it before a step whose actions they
    // count exactly.
    std::vector<AppAction> sent;
};

TEST_F(SettingsViewsTest, EachPickSendsOneSelectedTabAndTheTabIsKeptForTheNextOpening)
{
    auto view = container();
    QTabWidget* tabs = view->tabWidget();
    // The later checks pair the indices with tabs: 0 general, 1 notifications, 2 sync, 3 other.
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->currentIndex(), 0) << "the first opening shows the general tab";

    // A click on the tab bar, then the keys.
    const QRect syncTab = tabs->tabBar()->tabRect(2);
    // Clicks the centre of the third tab's rectangle; the index changes only once the store has
    // taken the pick, hence the wait.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, syncTab.center());
    settleUntil([&] { return tabs->currentIndex() == 2; }, "the clicked sync tab shown");
    EXPECT_EQ(countOf<SettingsAction::SelectedTab>(), 1);
    EXPECT_EQ(store->state().settings.selectedTab, SettingsTabs::sync);
    EXPECT_EQ(tabs->currentIndex(), 2);

    QTest::keyClick(tabs, Qt::Key_PageDown, Qt::ControlModifier);
    settleUntil([&] { return tabs->currentIndex() == 3; }, "Ctrl+PageDown showing the next tab");
    EXPECT_EQ(store->state().settings.selectedTab, SettingsTabs::other);
    QTest::keyClick(tabs, Qt::Key_PageDown, Qt::ControlModifier);
    // From the last tab, index 3, Ctrl+PageDown wraps to index 0, and the Ctrl+PageUp below wraps
    // back to 3.
    settleUntil([&] { return tabs->currentIndex() == 0; }, "Ctrl+PageDown going round");
    EXPECT_EQ(store->state().settings.selectedTab, SettingsTabs::general) << "round again";
    QTest::keyClick(tabs, Qt::Key_PageUp, Qt::ControlModifier);
    settleUntil([&] { return tabs->currentIndex() == 3; }, "Ctrl+PageUp going back round");
    EXPECT_EQ(store->state().settings.selectedTab, SettingsTabs::other);
    // Four picks in all: one click, two Ctrl+PageDown and one Ctrl+PageUp, each sending exactly
    // one SelectedTab.
    EXPECT_EQ(countOf<SettingsAction::SelectedTab>(), 4) << "one per pick";
    EXPECT_EQ(tabs->currentIndex(), 3);

    // The tab view never changes the selection itself: a selection the store does not take
    // is not shown.
    auto fixed = AppStore::constant(store->state());
    SettingsContainerView refusing(fixed, {}, Calendar("UTC"));
    refusing.pickTab(SettingsTabs::general);
    EXPECT_EQ(refusing.tabWidget()->currentIndex(), 3);

    // Another opening shows the tab last picked; a change of the store from elsewhere shows.
    view.reset();
    // container() clears the record, so the single SelectedTab counted below is the dispatch
    // itself.
    auto again = container();
    EXPECT_EQ(again->tabWidget()->currentIndex(), 3);
    store->dispatch(
        AppAction::Settings { SettingsAction::SelectedTab { SettingsTabs::notifications } });
    settleUntil([&] { return again->tabWidget()->currentIndex() == 1; },
        "the tab the store selected shown");
    // Settling before counting gives any action echoed by the tab widget time to be recorded.
    settleIdle("the shown tab's echo, if any");
    EXPECT_EQ(again->tabWidget()->currentIndex(), 1);
    EXPECT_EQ(countOf<SettingsAction::SelectedTab>(), 1) << "showing it sends nothing back";
}

TEST_F(SettingsViewsTest, TheWindowSaysItIsPresentedWhenKeyAndNotOnceWhenClosed)
{
    WindowRef window = makeSettingsWindow(store);
    settleIdle("the settings window made");
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Activating the window sends IsPresented true; the idle wait lets a duplicate arrive before
    // the count of exactly one.
    settleUntil([&] { return store->state().settings.isPresented; }, "the window said presented");
    settleIdle("a second presented, if any");
    EXPECT_EQ(countOf<SettingsAction::IsPresented>(), 1);
    EXPECT_TRUE(store->state().settings.isPresented);

    // Another window taking the keyboard says nothing; coming back says presented again.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Losing activation to another window must send nothing, so the count stays at one.
    settleIdle("the settings window losing the keyboard");
    EXPECT_EQ(countOf<SettingsAction::IsPresented>(), 1);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Coming back to the front sends a second IsPresented true, hence the count of two.
    settleUntil([&] { return countOf<SettingsAction::IsPresented>() >= 2; },
        "the window said presented again");
    settleIdle("a third presented, if any");
    EXPECT_EQ(countOf<SettingsAction::IsPresented>(), 2);

    // Ctrl+W closes; closing what is closed already says nothing more.
    sent.clear();
    // The record was cleared just before, so the count of one below is the single IsPresented
    // false sent by closing.
    QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
    settleUntil([&] { return !store->state().settings.isPresented; },
        "Ctrl+W closing the window and saying so");
    settleIdle("a second not-presented, if any");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(countOf<SettingsAction::IsPresented>(), 1);
    EXPECT_FALSE(store->state().settings.isPresented);
    // The window is already hidden; closing it again must not send a second IsPresented false.
    window->close();
    settleIdle("closing a closed window");
    EXPECT_EQ(countOf<SettingsAction::IsPresented>(), 1);

    // Reused: shown again, Escape closes it the same way.
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    settleUntil(
        [&] { return store->state().settings.isPresented; }, "the reused window said presented");
    settleIdle("the reused window shown");
    // Cleared after the reused window said presented, so the exact vector below holds only what
    // Escape caused.
    sent.clear();
    QTest::keyClick(window.get(), Qt::Key_Escape);
    settleUntil([&] { return !store->state().settings.isPresented; },
        "Escape closing the window and saying so");
    settleIdle("a second not-presented, if any");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(sent,
        std::vector<AppAction> {
            AppAction(AppAction::Settings { SettingsAction::IsPresented { false } }) });
}

TEST_F(SettingsViewsTest, RaisingTheWindowForThePopoverLeavesTheKeyboardWhereItIs)
{
    WindowRef window = makeSettingsWindow(store);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QWidget popover;
    popover.show();
    popover.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&popover));
    settleIdle("the popover taking the keyboard");
    // Cleared once the popover holds the keyboard, so raising the window must add nothing to the
    // record.
    sent.clear();

    SettingsWindowHandle handle(window);
    EXPECT_TRUE(handle.isVisible());
    // Raises the window without making it active: the popover stays the application's active
    // window.
    handle.orderFrontRegardless();
    settleIdle("the window raised");
    EXPECT_EQ(QApplication::activeWindow(), &popover);
    EXPECT_TRUE(sent.empty());

    // The handle does not keep the window: once the owner lets go, it reaches nothing.
    window.reset();
    settleIdle("the window let go");
    EXPECT_FALSE(handle.isVisible());
    handle.makeKeyAndOrderFront();
}

TEST_F(SettingsViewsTest, TheTitleIsTheNameAndVersionAndTheWindowFitsItsPane)
{
    auto view = container();
    // The expected title is the about section's name text and version text, checked later, joined
    // by a space.
    EXPECT_EQ(view->title(), QStringLiteral("Tidemark 1.2.5 (125)"));
    EXPECT_GE(view->width(), 500);
    EXPECT_GE(view->height(), 310);
    const QSize general = view->size();
    view->pickTab(SettingsTabs::other);
    // The window resizes to the other pane on a later turn, so the step waits for any change from
    // the general size.
    settleUntil([&] { return view->size() != general; }, "the window taking the other pane's size");
    EXPECT_NE(view->size(), general) << "the window takes the selected pane's size";
    EXPECT_GE(view->height(), 310);
}

// A failure that appears under its button while the window is open gets the room its lines
// need: the window grows with its pane, and no line of the failure, nor of the texts around
// it, is cut off.
TEST_F(SettingsViewsTest, AFailureShownWhileOpenGrowsTheWindowAndIsReadInFull)
{
    // Long enough to wrap over several lines in every pane, so a label kept at one line's height
    // would show as cut off.
    const std::string long_
        = "No mail program is set up to open the message (xdg-email ended with status 3). "
          "Choose a default mail application in the desktop's settings, then try again.";
    struct Case {
        const char* name;
        SettingsTabs tab;
        AppAction failure;
        // Looked up after the view is made, since the pane and its label exist only once the
        // container is built.
        std::function<QLabel*(SettingsContainerView&)> label;
    };
    const Case cases[] = {
        { "feedback", SettingsTabs::other,
            AppAction::Logger {
                LoggerAction::SubmitFeedback { FeedbackAction::failure(Error(long_)) } },
            [](SettingsContainerView& v) {
                return static_cast<OtherSettingsView*>(v.pane(SettingsTabs::other))
                    ->logging()
                    ->feedbackFailure();
            } },
        { "bug report", SettingsTabs::other,
            AppAction::Logger {
                LoggerAction::SubmitBugReport { BugReportAction::failure(Error(long_)) } },
            [](SettingsContainerView& v) {
                return static_cast<OtherSettingsView*>(v.pane(SettingsTabs::other))
                    ->logging()
                    ->bugReportFailure();
            } },
        { "open at login", SettingsTabs::general,
            AppAction::Settings { SettingsAction::OpenAtLoginFailed { long_ } },
            [](SettingsContainerView& v) {
                return static_cast<GeneralSettingsView*>(v.pane(SettingsTabs::general))
                    ->openAtLoginFailure();
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp builds a fresh store for each case, so no failure from an earlier case is held;
        // the previous case's view was destroyed at the end of its iteration.
        SetUp();
        // Dispatched before opening, because a new container shows the tab the store last
        // selected, as the first test checks.
        store->dispatch(AppAction::Settings { SettingsAction::SelectedTab { c.tab } });
        auto view = container();
        const int before = view->height();
        store->dispatch(c.failure);
        QLabel* label = c.label(*view);
        settleUntil([&] { return !label->isHidden(); }, "the failure shown");
        settleIdle("the window fitted");
        EXPECT_GT(view->height(), before) << "the window grows with its pane";
        ASSERT_TRUE(label->hasHeightForWidth());
        // heightForWidth at the label's current width is the height all its wrapped lines need, so
        // a shorter label has lost a line.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()))
            << "every line of the failure shows";
        // Every visible wrapping label in the pane is checked the same way, since the grown
        // failure must not squeeze its neighbours.
        for (QLabel* text : view->pane(c.tab)->findChildren<QLabel*>()) {
            if (text->isVisible() && text->hasHeightForWidth() && text->wordWrap())
                EXPECT_GE(text->height(), text->heightForWidth(text->width()))
                    << text->text().toStdString();
        }
    }
}

TEST_F(SettingsViewsTest, EveryControlHasANameAndAMnemonic)
{
    auto view = container();
    const QTabBar* bar = view->tabWidget()->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        // Each tab has an accessible name, and its text holds an ampersand, Qt's marker for the
        // mnemonic letter.
        EXPECT_FALSE(bar->accessibleTabName(i).isEmpty()) << i;
        EXPECT_TRUE(bar->tabText(i).contains(QLatin1Char('&'))) << bar->tabText(i).toStdString();
    }
    EXPECT_FALSE(view->tabWidget()->accessibleName().isEmpty());
    int controls = 0;
    for (const SettingsTabs tab : { SettingsTabs::general, SettingsTabs::other }) {
        for (QWidget* control : view->pane(tab)->findChildren<QWidget*>()) {
            // Only buttons, sliders and time edits count as controls; labels and container widgets
            // are skipped.
            if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QAbstractSlider*>(control)
                && !qobject_cast<QTimeEdit*>(control))
                continue;
            ++controls;
            EXPECT_FALSE(control->accessibleName().isEmpty())
                << control->metaObject()->className() << " in tab " << int(tab);
            // Only buttons are checked for a mnemonic marker, as sliders and time edits carry no
            // text of their own.
            if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                EXPECT_TRUE(button->text().contains(QLatin1Char('&')))
                    << button->text().toStdString();
            }
        }
    }
    EXPECT_GE(controls, 12);

    // One Mnemonics serves all four calls: "Show" takes S, so "Sync" gets y; a literal ampersand
    // is doubled so it is not read as a marker; "Sy" then has no free letter and comes back
    // unmarked.
    Mnemonics mnemonics;
    EXPECT_EQ(mnemonics.mark(QStringLiteral("Show")), QStringLiteral("&Show"));
    EXPECT_EQ(mnemonics.mark(QStringLiteral("Sync")), QStringLiteral("S&ync"));
    EXPECT_EQ(mnemonics.mark(QStringLiteral("R & D")), QStringLiteral("&R && D"));
    EXPECT_EQ(mnemonics.mark(QStringLiteral("Sy")), QStringLiteral("Sy")) << "nothing left";
}

TEST_F(SettingsViewsTest, TheGeneralPaneSendsEachChangeAndShowsOnlyWhatTheStoreHolds)
{
    auto view = container();
    auto* general = static_cast<GeneralSettingsView*>(view->pane(SettingsTabs::general));

    // A switch shows the store's value: clicking sends the action, the store decides.
    general->openAtLoginToggle()->click();
    settleUntil([&] { return general->openAtLoginToggle()->isChecked(); },
        "the login switch showing the stored value");
    EXPECT_TRUE(store->state().settings.general.openAtLogin);
    EXPECT_TRUE(general->openAtLoginToggle()->isChecked());
    // A snapshot with openAtLogin already true; the view on it still shows checked after its
    // click, because it shows only the store's value.
    auto fixed = AppStore::constant(store->state());
    GeneralSettingsView refusing(
        fixed->connect(Connectors::GeneralSettingsConnector {}), std::nullopt, Calendar("UTC"));
    refusing.openAtLoginToggle()->click();
    EXPECT_TRUE(refusing.openAtLoginToggle()->isChecked()) << "the store did not change";

    // The desktop's refusal shows under the switch until the next change.
    EXPECT_TRUE(general->openAtLoginFailure()->isHidden());
    store->dispatch(
        AppAction::Settings { SettingsAction::OpenAtLoginFailed { "no autostart folder" } });
    settleUntil(
        [&] { return !general->openAtLoginFailure()->isHidden(); }, "the desktop's refusal shown");
    EXPECT_FALSE(general->openAtLoginFailure()->isHidden());
    EXPECT_EQ(general->openAtLoginFailure()->text(), QStringLiteral("no autostart folder"));
    // Turning the switch back off is the next change, and it clears the failure shown under it.
    general->openAtLoginToggle()->click();
    settleUntil([&] { return general->openAtLoginFailure()->isHidden(); },
        "the refusal hidden on the next change");

    // The sensitivity: one step of the slider, one action, the points mirrored.
    sent.clear();
    QSlider* sensitivity = general->sensitivitySlider();
    EXPECT_EQ(sensitivity->value(), 1600) << "4 points per interval show as 17";
    // One page step up is expected to lower the stored points per interval from 4 to 3, sent as a
    // single action.
    sensitivity->triggerAction(QAbstractSlider::SliderPageStepAdd);
    settleUntil([&] { return store->state().dragGesture.pointPerInterval == 3; },
        "the slider's step stored");
    settleIdle("a second action, if any");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_DOUBLE_EQ(store->state().dragGesture.pointPerInterval, 3);

    // The removal time: disabled while the removal is off, set on the stored day.
    store->dispatch(AppAction::Reminders {
        RemindersAction::AutomaticRemoval { AutomaticRemovalAction::IsEnabled { false } } });
    settleUntil([&] { return !general->removalTimeEdit()->isEnabled(); },
        "the removal time disabled with the removal off");
    EXPECT_FALSE(general->removalTimeEdit()->isEnabled());
    EXPECT_EQ(general->removalTimeEdit()->time(), QTime(4, 0)) << "still showing the stored time";
    // Clicking the removal switch turns it back on and must leave the shown time at 4:00.
    general->removalToggle()->click();
    settleUntil([&] { return general->removalTimeEdit()->isEnabled(); },
        "the removal time enabled with the removal on");
    EXPECT_TRUE(general->removalTimeEdit()->isEnabled());
    EXPECT_EQ(general->removalTimeEdit()->time(), QTime(4, 0)) << "switching on keeps the time";
    // Kept to compare against: the new time must move the stored date, not replace its day.
    const Date stored = store->state().reminders.automaticRemoval.date;
    general->removalTimeEdit()->setTime(QTime(5, 30));
    settleUntil([&] { return store->state().reminders.automaticRemoval.date != stored; },
        "the new removal time stored");
    // 5:30 less 4:00 is 90 minutes, so the stored date moves forward by 90 × 60 = 5400 seconds.
    EXPECT_EQ(store->state().reminders.automaticRemoval.date, dateByAdding(stored, 90 * 60));

    // The menu-bar section: the countdown off disables what depends on it.
    MenuBarSettingsView* menuBar = general->menuBarSettings();
    // Turning the countdown off disables its progress-bar switch and opacity slider, while the
    // switch keeps showing its stored state.
    menuBar->countdownToggle()->click();
    settleUntil([&] { return !menuBar->opacitySlider()->isEnabled(); },
        "the countdown's dependants disabled with it off");
    EXPECT_FALSE(store->state().countdown.isEnabled);
    EXPECT_FALSE(menuBar->progressBarToggle()->isEnabled());
    EXPECT_FALSE(menuBar->opacitySlider()->isEnabled());
    EXPECT_TRUE(menuBar->progressBarToggle()->isChecked()) << "disabled, still showing";
    menuBar->countdownToggle()->click();
    settleUntil([&] { return menuBar->opacitySlider()->isEnabled(); },
        "the opacity enabled with the countdown on");
    // Slider value 1 is expected to be stored as an opacity of 0.1; the store's value of 0.7 later
    // shows as 7.
    menuBar->opacitySlider()->setValue(1);
    settleUntil(
        [&] { return store->state().countdown.progressBar.opacity == 0.1; }, "the opacity stored");
    EXPECT_EQ(store->state().countdown.progressBar.opacity, 0.1);
    // With the countdown on, the progress-bar switch stays enabled; turning it off disables only
    // the opacity slider below it.
    menuBar->progressBarToggle()->click();
    settleUntil([&] { return !menuBar->opacitySlider()->isEnabled(); },
        "the opacity disabled with the progress bar off");
    EXPECT_TRUE(menuBar->progressBarToggle()->isEnabled());
    EXPECT_FALSE(menuBar->opacitySlider()->isEnabled());

    // Showing the store's values sends nothing back.
    sent.clear();
    store->dispatch(AppAction::DragGesture { DragGestureAction::PointPerInterval { 10 } });
    store->dispatch(AppAction::Countdown {
        CountdownAction::ProgressBar { CountdownProgressBarAction::Opacity { 0.7 } } });
    settleUntil(
        [&] { return menuBar->opacitySlider()->value() == 7 && sensitivity->value() == 1000; },
        "the store's new values shown");
    settleIdle("anything the shown values sent back");
    EXPECT_EQ(sensitivity->value(), 1000) << "10 points per interval: sensitivity 11";
    EXPECT_EQ(menuBar->opacitySlider()->value(), 7);
    EXPECT_EQ(sent.size(), 2u) << "only the two dispatched here";
}

TEST_F(SettingsViewsTest, TheOtherPaneShowsTheReportsStatesAndFailures)
{
    auto view = container();
    auto* other = static_cast<OtherSettingsView*>(view->pane(SettingsTabs::other));
    LoggingViewWidget* logging = other->logging();

    // The hiding switch works and is sent like the logging switch.
    logging->hideDescriptionsToggle()->click();
    // The hiding switch is clicked first; waiting on the logging switch, clicked second, covers
    // both.
    logging->loggingToggle()->click();
    settleUntil([&] { return logging->loggingToggle()->isChecked(); },
        "the logging switch showing the stored value");
    EXPECT_TRUE(logging->hideDescriptionsToggle()->isEnabled());
    EXPECT_TRUE(store->state().logger.hideReminderDescriptions);
    EXPECT_TRUE(store->state().logger.isEnabled);

    // A report under way: spinner, button disabled; answered with a failure: shown.
    logging->bugReportButton()->click();
    settleUntil([&] { return !logging->bugReportButton()->isEnabled(); },
        "the report button disabled while a report is under way");
    EXPECT_EQ(store->state().logger.submit.status, Status::loading);
    EXPECT_FALSE(logging->bugReportButton()->isEnabled());
    EXPECT_FALSE(logging->bugReportProgress()->isHidden());
    // What the person can do shows; the opener's own words stay in the log.
    const Error noMailProgram("xdg-email ended with status 3", "No mail program is set up.");
    store->dispatch(AppAction::Logger {
        LoggerAction::SubmitBugReport { BugReportAction::failure(noMailProgram) } });
    settleUntil(
        [&] { return !logging->bugReportFailure()->isHidden(); }, "the report's failure shown");
    EXPECT_TRUE(logging->bugReportButton()->isEnabled());
    // The spinner shrinks away before it is hidden, so it is awaited separately from the failure
    // label.
    settleUntil([&] { return logging->bugReportProgress()->isHidden(); },
        "the spinner gone once it shrank away");
    EXPECT_FALSE(logging->bugReportFailure()->isHidden());
    EXPECT_EQ(logging->bugReportFailure()->text(), QStringLiteral("No mail program is set up."));

    // Feedback the same way, beside it.
    sent.clear();
    logging->feedbackButton()->click();
    settleUntil([&] { return !logging->feedbackButton()->isEnabled(); },
        "the feedback button disabled while its message is under way");
    EXPECT_FALSE(logging->feedbackProgress()->isHidden());
    EXPECT_TRUE(logging->bugReportButton()->isEnabled());
    store->dispatch(AppAction::Logger {
        LoggerAction::SubmitFeedback { FeedbackAction::failure(noMailProgram) } });
    settleUntil(
        [&] { return !logging->feedbackFailure()->isHidden(); }, "the feedback's failure shown");
    EXPECT_TRUE(logging->feedbackButton()->isEnabled());
    EXPECT_EQ(logging->feedbackFailure()->text(), QStringLiteral("No mail program is set up."));
    logging->supportButton()->click();
    // Three actions: the feedback submit from the click, the failure dispatched here, and the help
    // request from the support button.
    settleUntil([&] { return sent.size() >= 3; }, "the support button's action sent");
    settleIdle("a fourth action, if any");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0],
        AppAction(AppAction::Logger {
            LoggerAction::SubmitFeedback { FeedbackAction::submit(EquatableVoid {}) } }));
    EXPECT_EQ(sent[2],
        actions::viewAction(ViewAction::HelpIsPresented { true, OpeningPlace::settingsHelp }))
        << "the website is help, not a logger action";

    // The guide that could not be opened: why, under its button, until it opens. The pane is
    // shown, so that its rows are laid out.
    view->pickTab(SettingsTabs::other);
    const std::string notOpened = "The user's guide couldn't be opened. Check that a web browser "
                                  "is installed and chosen as the default in your desktop's "
                                  "settings, then try again.";
    store->dispatch(actions::viewAction(ViewAction::OpeningAnswered {
        OpeningPlace::settingsHelp, Error("xdg-open ended with status 1", notOpened) }));
    // Compares the failure's top edge with the button's bottom edge, both mapped into the pane's
    // coordinates.
    const auto underItsButton = [&] {
        return logging->supportFailure()->mapTo(other, QPoint()).y()
            >= logging->supportButton()
                   ->mapTo(other, QPoint(0, logging->supportButton()->height()))
                   .y();
    };
    settleUntil([&] { return !logging->supportFailure()->isHidden() && underItsButton(); },
        "the guide's failure shown under its button");
    EXPECT_EQ(logging->supportFailure()->text().toStdString(), notOpened);
    // An answer without an error means the guide opened, which hides the failure.
    store->dispatch(actions::viewAction(
        ViewAction::OpeningAnswered { OpeningPlace::settingsHelp, std::nullopt }));
    settleUntil([&] { return logging->supportFailure()->isHidden(); }, "the failure gone");

    // Checking for updates, while the updater can.
    sent.clear();
    QPushButton* check = other->about()->checkForUpdatesButton();
    EXPECT_TRUE(check->isEnabled());
    // Checked without settling: the click's action must reach the recording middleware before
    // click() returns.
    check->click();
    EXPECT_EQ(
        sent, std::vector<AppAction> { AppAction(AppAction::Update { UpdateAction::Check {} }) });
    // Without permission to check, the button stays visible but disabled, and the package-manager
    // line stays hidden.
    store->dispatch(AppAction::Update { UpdateAction::CanCheck { false } });
    settleUntil([&] { return !check->isEnabled(); }, "the check button disabled");
    EXPECT_FALSE(check->isEnabled());
    EXPECT_FALSE(check->isHidden());
    EXPECT_TRUE(other->about()->packageManagerLabel()->isHidden());

    // Without an update feed there is no button, only where updates come from.
    store->dispatch(AppAction::Update { UpdateAction::HasFeed { false } });
    settleUntil([&] { return check->isHidden(); }, "the check button hidden without a feed");
    EXPECT_TRUE(check->isHidden());
    EXPECT_FALSE(other->about()->packageManagerLabel()->isHidden());
    EXPECT_EQ(other->about()->packageManagerLabel()->text(),
        QStringLiteral("Updates come through your system's package manager."));

    // The review button opens nothing itself: it asks the store for the review page.
    sent.clear();
    // The record is compared right after the click, so the review button must send exactly this
    // one action.
    other->reviewButton()->click();
    EXPECT_EQ(sent,
        std::vector<AppAction> {
            actions::viewAction(ViewAction::OpenReviewPage { ReviewPageOrigin::settings }) });

    // The about section: the icon at 128, the name and the version.
    EXPECT_EQ(other->about()->icon()->size(), QSize(128, 128));
    EXPECT_EQ(other->about()->nameLabel()->text(), QStringLiteral("Tidemark"));
    EXPECT_EQ(other->about()->versionLabel()->text(), QStringLiteral("1.2.5 (125)"));
}

// Send Feedback with a mail program slow to take the message, through the real middleware and
// opener: a stand-in xdg-email that waits for a file, then ends with the status written in
// it. Until it has ended the button is disabled with a spinner beside it, and a second click
// (one made before the button showed it, one after) opens no second message; then the button
// is back, with the failure under it where the opener failed.
TEST_F(SettingsViewsTest, FeedbackIsBusyUntilTheMailProgramHasAnswered)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::filesystem::path root = folder.path().toStdString();
    const auto started = root / "started";
    const auto release = root / "release";
    std::filesystem::create_directories(root / "bin");
    {
        // The script appends its process id as one line to the started file, polls for the release
        // file every 0.05 s up to 1200 times, about a minute, then exits with the number in that
        // file.
        std::ofstream script(root / "bin" / "xdg-email");
        script << "#!/bin/sh\necho $$ >> '" << started.string() << "'\ni=0\n"
               << "while [ ! -e '" << release.string() << "' ] && [ $i -lt 1200 ]; do\n"
               << "    sleep 0.05; i=$((i + 1))\ndone\nexit $(cat '" << release.string() << "')\n";
    }
    // Without execute permission the launcher could not run the script.
    std::filesystem::permissions(root / "bin" / "xdg-email", std::filesystem::perms::owner_all);
    // Logging writes into the temporary folder and not to standard error, so the test leaves no
    // log behind.
    auto logs = std::make_shared<LogSystem>();
    LoggingConfiguration logging;
    logging.stateDirectory = root / "state";
    logging.writesToStandardError = false;
    ASSERT_TRUE(logs->configure(logging).isSuccess());
    LoggerMiddlewareEnvironment environment;
    environment.logger = std::make_shared<LoggerService>("AppState", logs, root / "Documents");
    // The launcher is given the temporary bin folder to search, so xdg-email names the script
    // written above.
    environment.workspace = std::make_shared<Workspace>(
        std::make_shared<SystemProcessLauncher>(std::vector { root / "bin" }));
    // The real logger middleware runs after the recorder, so it sees each submit and runs the
    // script.
    makeStore({ loggerMiddleware(environment) });

    auto view = container();
    LoggingViewWidget* pane
        = static_cast<OtherSettingsView*>(view->pane(SettingsTabs::other))->logging();
    QPushButton* button = pane->feedbackButton();
    // Counts lines in the started file, one per run of the script; before the first run the file
    // is missing and the count is 0.
    const auto openers = [&] {
        std::ifstream in(started);
        return int(std::count(std::istreambuf_iterator<char>(in), {}, '\n'));
    };
    struct Case {
        const char* name;
        int status;
        QString failure; // the beginning of what shows under the button; empty: nothing
    };
    const Case cases[] = {
        { "the message opened", 0, {} },
        { "no mail program set up", 3, QStringLiteral("No mail program is set up") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are removed so the count restarts at zero and the next run waits for a new
        // release.
        std::filesystem::remove(started);
        std::filesystem::remove(release);
        button->click();
        // The second click lands before the disabled state has reached the pane, so only the
        // middleware can keep it from opening a second message.
        button->click(); // before the pane heard of the first
        settleUntil([&] { return !button->isEnabled() && !pane->feedbackProgress()->isHidden(); },
            "the button disabled with a spinner beside it");
        settleUntil([&] { return openers() > 0; }, "the opener started");
        button->click(); // disabled: nothing
        settleIdle("the opener still running");
        EXPECT_FALSE(button->isEnabled()) << "still busy while the opener runs";
        EXPECT_EQ(store->state().logger.feedback.status, Status::loading);

        // Writing the status lets the waiting script end with it: 0 for the message opened, 3 for
        // the failure case.
        std::ofstream(release) << c.status;
        settleUntil([&] { return button->isEnabled(); }, "the button back once the opener ended");
        settleUntil([&] { return pane->feedbackProgress()->isHidden(); }, "the spinner gone");
        // Three clicks across the case, yet exactly one run of the script.
        EXPECT_EQ(openers(), 1) << "one message, however many clicks";
        EXPECT_EQ(pane->feedbackFailure()->isHidden(), c.failure.isEmpty());
        if (!c.failure.isEmpty())
            EXPECT_TRUE(pane->feedbackFailure()->text().startsWith(c.failure))
                << pane->feedbackFailure()->text().toStdString();
    }
}

// The guide names the settings as the window has them: one entry per tab, by the tab's name,
// with the Menu Bar a section of General, not a pane of its own. And it says that GNOME Shell
// shows only the first three of a notification's snooze buttons, by the labels they carry.
TEST_F(SettingsViewsTest, TheGuideNamesThePanesTheWindowHasAndWhatGnomeShows)
{
    QFile file(QStringLiteral(TIDEMARK_USER_GUIDE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString guide = QString::fromUtf8(file.readAll());
    // The settings list runs from its heading to the first closing list tag after it.
    const int start = guide.indexOf(QStringLiteral("<h2 id=\"settings\">"));
    ASSERT_GE(start, 0);
    const int end = guide.indexOf(QStringLiteral("</ul>"), start);
    const QString list = guide.mid(start, end - start);
    QStringList named;
    QString generalEntry;
    // Captures each item's bold name and, lazily and across newlines, the rest of the item, so
    // each list item yields one name.
    const QRegularExpression entry(
        QStringLiteral("<li><strong>([^<]+)</strong>((?:.|\\n)*?)</li>"));
    for (auto match = entry.globalMatch(list); match.hasNext();) {
        const auto found = match.next();
        named << found.captured(1);
        if (found.captured(1) == QStringLiteral("General"))
            generalEntry = found.captured(2);
    }

    auto view = container();
    QStringList tabs;
    for (int i = 0; i < view->tabWidget()->count(); ++i)
        tabs << view->tabWidget()->tabText(i).remove(QLatin1Char('&'));
    EXPECT_EQ(named, tabs);
    // The menu bar is named inside the General entry, by its title from the Settings table.
    EXPECT_TRUE(generalEntry.contains(settingsText("Settings", "menu_bar_settings_title")))
        << generalEntry.toStdString();

    const int snooze = guide.indexOf(QStringLiteral("<h2 id=\"snooze\">"));
    // The snooze section ends at the next level-two heading; simplified() collapses line breaks so
    // phrases split across lines still match.
    const QString snoozing
        = guide.mid(snooze, guide.indexOf(QStringLiteral("<h2"), snooze + 1) - snooze).simplified();
    EXPECT_TRUE(snoozing.contains(QStringLiteral("GNOME Shell shows only the first three")));
    const auto& actions = allReminderActionIdentifiers();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const QString label
            = QStringLiteral("<em>%1</em>").arg(QString::fromStdString(localizedTitle(actions[i])));
        // Only the first three action labels may appear in the section; each later one must be
        // absent.
        EXPECT_EQ(snoozing.contains(label), i < 3) << label.toStdString();
    }
}

// The bug report's spinner comes and goes by scaling about its centre, on a critically damped
// spring of half a second: a third of the way (0.358) a tenth of a second in, nine tenths
// (0.91) at a third of a second, and its place beside the button grows and shrinks with it.
TEST_F(SettingsViewsTest, TheBugReportsSpinnerScalesInAndOutOnTheSpring)
{
    ManualFrameClock frames;
    // Installs the manual clock so the spinner's spring advances only when the test moves it.
    setFrameClock(&frames);
    {
        Mnemonics mnemonics;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // The logging section is built alone in the grouped style, so its spinner can be measured
        // without the settings window.
        auto* logging = new LoggingViewWidget(store->connect(Connectors::LoggingConnector {}),
            FormStyle::grouped, mnemonics, &window);
        layout->addWidget(logging);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        settleIdle("the section shown");
        const TransitionPresenter& spinner = logging->bugReportProgressTransition();
        EXPECT_TRUE(logging->bugReportProgress()->isHidden());

        // The spring's way from 0 to 1 (and back), 1 − (1 + ωt)·e^(−ωt) with ω = 2π / 0.5.
        const auto springAt = [](double t) {
            // ω is about 12.57 per second; at 0.1 s, ωt ≈ 1.257, e^(−ωt) ≈ 0.285, so 1 − 2.257 ×
            // 0.285 ≈ 0.358.
            const double w = 2 * 3.141592653589793 / 0.5;
            return 1 - (1 + w * t) * std::exp(-w * t);
        };
        const auto followsTheSpring = [&](bool coming) {
            for (const double t : { 0.1, 1.0 / 3 }) {
                // Advances are cumulative: first 0.1 s, then 1/3 − 0.1 ≈ 0.233 s, bringing the
                // total to 1/3 s.
                frames.advance(t - (t > 0.1 ? 0.1 : 0));
                const double expected = coming ? springAt(t) : 1 - springAt(t);
                EXPECT_NEAR(spinner.presence().value(), expected, 0.03) << "at " << t << " s";
                const auto look = spinner.appearance();
                EXPECT_NEAR(look.scale, spinner.presence().value(), 1e-9);
                EXPECT_EQ(look.anchor, (Point { 0.5, 0.5 })) << "about its centre";
                EXPECT_EQ(look.opacity, 1) << "scaled, not faded";
                // At 0.1 s the spinner's place should be about 22 × 0.358 ≈ 7.9 px wide, to within
                // one pixel.
                EXPECT_NEAR(logging->bugReportProgress()->sizeHint().width(),
                    22 * spinner.presence().value(), 1.0)
                    << "its place the width it shows";
            }
        };

        store->dispatch(
            AppAction::Logger { LoggerAction::SubmitBugReport { BugReportAction::submit({}) } });
        settleUntil([&] { return spinner.isPresented(); }, "the spinner coming");
        EXPECT_FALSE(logging->bugReportProgress()->isHidden());
        followsTheSpring(true);
        // Runs the remaining frames so the spring settles at exactly 1.
        frames.runUntilIdle();
        EXPECT_EQ(spinner.presence().value(), 1);
        settleUntil([&] { return logging->bugReportProgress()->width() == 22; },
            "the spinner's place as wide as the spinner");

        store->dispatch(AppAction::Logger {
            LoggerAction::SubmitBugReport { BugReportAction::success(EquatableVoid {}) } });
        settleUntil([&] { return !spinner.isPresented(); }, "the spinner going");
        // The spinner is not hidden at once; it shrinks on the same spring in reverse first.
        EXPECT_FALSE(logging->bugReportProgress()->isHidden()) << "shrinking, not gone at once";
        followsTheSpring(false);
        frames.runUntilIdle();
        EXPECT_TRUE(logging->bugReportProgress()->isHidden()) << "gone once shrunk away";
        window.hide();
    }
    // The block has destroyed the widgets while the manual clock was still installed; the clock is
    // uninstalled before it goes out of scope.
    setFrameClock(nullptr);
}

// The support section writes only the support table's texts, in both form styles: a key
// that table lacks would show as the key itself, one read from another table as whatever
// that table holds, or nothing.
TEST_F(SettingsViewsTest, TheSupportSectionsTextsAreAllTheSupportTables)
{
    const std::string name = AppInfo::name();
    std::set<QString> expected;
    for (const char* key : { "title_label", "enable_logging_toggle_label", "logging_description",
             "redact_reminder_descriptions", "submit_bug_report_button_label",
             "submit_bug_report_description", "send_feedback_button_label", "feedback_button_label",
             "app_user_guide_description", "app_support_website_description" }) {
        // localized returns the key itself where the table lacks it, which is what the inequality
        // rules out.
        const std::string text = localized("Support", key);
        EXPECT_NE(text, key) << "the support table holds " << key;
        expected.insert(QString::fromStdString(text));
    }
    // These keys take the program's name as their argument, so the expected text is the formatted
    // one.
    for (const char* key :
        { "app_user_guide_button_label %@", "app_support_website_button_label %@" })
        expected.insert(QString::fromStdString(localized("Support", key, name)));

    // Both the grouped style and no form style are built, since each lays the section out
    // differently.
    for (const std::optional<FormStyle> style :
        { std::optional(FormStyle::grouped), std::optional<FormStyle>() }) {
        SCOPED_TRACE(style ? "grouped" : "plain");
        Mnemonics mnemonics;
        LoggingViewWidget section(
            store->connect(Connectors::LoggingConnector {}), style, mnemonics);
        // The section's accessible name must also come from the support table.
        std::vector<QString> shown { section.accessibleName() };
        for (const QLabel* label : section.findChildren<QLabel*>())
            shown.push_back(label->text());
        for (const QAbstractButton* button : section.findChildren<QAbstractButton*>())
            shown.push_back(button->text());
        int texts = 0;
        for (QString text : shown) {
            // Mnemonic markers are removed so each shown text compares with the table's plain
            // text.
            text.remove(QLatin1Char('&'));
            if (text.isEmpty())
                continue; // the failures' lines, empty until something fails
            ++texts;
            EXPECT_TRUE(expected.contains(text)) << text.toStdString();
        }
        EXPECT_GE(texts, 9) << "the title, two switches, three buttons and their captions";
    }
}

TEST_F(SettingsViewsTest, BothFormStylesBuildEveryPane)
{
    for (const bool older : { false, true }) {
        SCOPED_TRACE(older ? "plain" : "grouped");
        QWidget host;
        // A preview version of 12.0.0 on the host makes the container pick no form style with 20
        // px margins; without it the style is grouped with no margin.
        if (older)
            setEnvironmentValue(
                &host, availablePreviewVersionKey, OperatingSystemVersion { 12, 0, 0 });
        // The host owns the view, so each iteration's view is destroyed with its host.
        auto* view = new SettingsContainerView(store, {}, Calendar("UTC"), &host);
        EXPECT_EQ(view->formStyle(), older ? std::nullopt : std::optional(FormStyle::grouped));
        const int padding = view->layout()->contentsMargins().left();
        EXPECT_EQ(padding, older ? 20 : 0);
        for (const SettingsTabs tab : SettingsContainer::tabs())
            ASSERT_NE(view->pane(tab), nullptr);
    }
}

// Every pane, whichever made it, frames its sections with the one form frame, and in each
// form style every pane's sections stand the same distance from the tab's edges.
TEST_F(SettingsViewsTest, EveryPaneHasTheSameFormInsetInEachStyle)
{
    // The first entry makes a bare FormPane with one section; a pane may be a FormPane or hold
    // one, and the loop below accepts either.
    const SettingsPaneFactory panes {
        [](const AppStoreRef&, std::optional<FormStyle>) -> QWidget* {
            auto* pane = new FormPane;
            pane->addSection();
            return pane;
        },
        {},
    };
    for (const bool older : { false, true }) {
        SCOPED_TRACE(older ? "plain" : "grouped");
        QWidget host;
        if (older)
            setEnvironmentValue(
                &host, availablePreviewVersionKey, OperatingSystemVersion { 12, 0, 0 });
        auto* view = new SettingsContainerView(store, panes, Calendar("UTC"), &host);
        settleIdle("the container's panes made");
        // The inset each pane must have comes from the container's style, the same for every tab.
        const int expected = FormPane::padding(view->formStyle());
        for (const SettingsTabs tab :
            { SettingsTabs::general, SettingsTabs::notifications, SettingsTabs::other }) {
            QWidget* pane = view->pane(tab);
            auto* form = qobject_cast<FormPane*>(pane);
            if (!form)
                form = pane->findChild<FormPane*>();
            ASSERT_NE(form, nullptr) << int(tab);
            EXPECT_EQ(form->formStyle(), view->formStyle()) << int(tab);
            EXPECT_EQ(
                form->layout()->contentsMargins(), QMargins(expected, expected, expected, expected))
                << int(tab);
        }
    }
}

// Where the icon theme has no notifications icon, the tab shows the program's bell in the
// text colour, never the style's warning sign; it follows a dark palette.
TEST_F(SettingsViewsTest, TheNotificationsTabShowsABellWhereTheThemeHasNoIcon)
{
    // The theme name is saved so it can be restored after the check.
    const QString theme = QIcon::themeName();
    // A theme name that matches no installed theme, so no theme icon is found and the tab falls
    // back to its own icon.
    QIcon::setThemeName(QStringLiteral("tidemark-no-such-theme"));
    SettingsContainerView view(store, {}, Calendar("UTC"));
    const int index = SettingsContainer::tabIndex(SettingsTabs::notifications);
    auto image = [&] {
        return view.tabWidget()
            ->tabIcon(index)
            .pixmap(QSize(32, 32), 1.0)
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    };
    auto drawn = [](const QColor& colour) {
        QImage bell(32, 32, QImage::Format_ARGB32);
        bell.fill(Qt::transparent);
        QPainter painter(&bell);
        paintSymbol(painter, Symbol::bellBadge, QRectF(0, 0, 32, 32), colour);
        return bell;
    };
    const QImage warning = view.style()
                               ->standardIcon(QStyle::SP_MessageBoxWarning)
                               .pixmap(QSize(32, 32), 1.0)
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32);
    EXPECT_NE(image(), warning);
    // The icon must match, pixel for pixel, the bell painted in the palette's window-text colour.
    EXPECT_EQ(image(), drawn(view.palette().color(QPalette::WindowText)));
    // After a dark palette is set, the icon is redrawn in that palette's text colour.
    view.setPalette(darkPalette());
    EXPECT_EQ(image(), drawn(darkPalette().color(QPalette::WindowText)));
    QIcon::setThemeName(theme);
}

} // namespace
} // namespace tidemark

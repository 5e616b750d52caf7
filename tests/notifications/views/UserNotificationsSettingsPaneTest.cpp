// The notification pane sends what the user does, in order, and nothing when it only shows a
// state, a completed permission request included (the store reads the settings again); its
// buttons ask the store to open the desktop's settings, and why a page did not open is shown
// under its button from the state. On the main store, with the notifications middleware, the
// buttons start the settings program or say what to install.
#include "notifications/views/UserNotificationsSettingsPane.hpp"
#include "core/Store.hpp"
#include "notifications/SystemSettings.hpp"
#include "notifications/UserNotificationsServicable.hpp"
#include "notifications/UserNotificationsSettings.hpp"
#include "notifications/middleware/UserNotificationsMiddleware.hpp"
#include "notifications/views/SecondaryLabel.hpp"
#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/Uuid.hpp"
#include "support/AppTestStore.hpp"
#include "support/SettleUntil.hpp"
#include "support/TestMainQueue.hpp"
#include "toolkit/Style.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

#include <gmock/gmock.h>

#include <map>
#include <set>
#include <variant>
#include <vector>

namespace tidemark {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Pane = UserNotificationsSettingsConnectingView;
using A = Pane::Action;

// A store of the pane's state that also takes whole states from the test, standing for the
// settings window's or the onboarding's store; the pane's actions are only recorded.
struct PaneStores {
    using Input = std::variant<Pane::State, Pane::Action>;
    std::shared_ptr<std::vector<Pane::Action>> sent = std::make_shared<std::vector<Pane::Action>>();
    std::shared_ptr<Store<Pane::State, Input>> parent;
    std::shared_ptr<UserNotificationsSettingsStore> pane;

    explicit PaneStores(Pane::State initial)
    {
        auto log = sent;
        parent
            = Store<Pane::State, Input>::make(initial, [log](Pane::State& state, const Input& in) {
                  if (const auto* whole = std::get_if<Pane::State>(&in))
                      state = *whole;
                  else
                      log->push_back(std::get<Pane::Action>(in));
              });
        pane = parent->derived<Pane::State, Pane::Action>(
            [](const Pane::State& s) { return s; }, [](const Pane::Action& a) { return Input(a); });
    }

    void set(Pane::State state)
    {
        parent->dispatch(Input(std::move(state)));
        test::drainMainQueue();
    }

    std::vector<Pane::Action> take() { return std::exchange(*sent, {}); }
};

// Finds programs in a list and records what it starts.
class FakeLauncher final : public ProcessLauncher {
public:
    std::set<std::string> installed;
    std::vector<std::string> started;

    std::optional<std::filesystem::path> findExecutable(const std::string& name) const override
    {
        if (!installed.count(name))
            return std::nullopt;
        return std::filesystem::path("/usr/bin") / name;
    }
    rx::Result<int, WorkspaceError> startDetached(
        const std::filesystem::path& program, const std::vector<std::string>&) override
    {
        ADD_FAILURE() << "a settings program is followed to its end: " << program;
        return rx::Result<int, WorkspaceError>::failure({ "unexpected" });
    }
    // Ends on the next main-queue turn with the status `exitStatus` gives it (0 by default).
    rx::Publisher<ProcessEnd, WorkspaceError> run(
        const std::filesystem::path& program, const std::vector<std::string>& arguments) override
    {
        std::string call = program.filename().string();
        for (const auto& argument : arguments)
            call += " " + argument;
        started.push_back(call);
        const auto status = exitStatus.find(program.filename().string());
        return rx::Just<ProcessEnd, WorkspaceError>(
            ProcessEnd { status == exitStatus.end() ? 0 : status->second, std::nullopt })
            .receiveOnMain();
    }
    std::map<std::string, int> exitStatus;
};

Pane::State allowed()
{
    Pane::State state;
    state.isEnabled = true;
    state.authorizationStatus = UNAuthorizationStatus::authorized;
    state.alertStyle = UNAlertStyle::alert;
    state.soundSetting = true;
    state.requestAuthorizationStatus = Status::completed;
    return state;
}

Pane::State refused()
{
    Pane::State state;
    state.authorizationStatus = UNAuthorizationStatus::denied;
    state.requestAuthorizationStatus = Status::completed;
    return state;
}

// A notification centre that allows everything and shows alerts with sound, answering at once.
class AllowingNotifications final : public UserNotificationsServicable {
public:
    void getNotificationSettings(SettingsCompletion completion) override
    {
        UNNotificationSettings settings;
        settings.authorizationStatus = UNAuthorizationStatus::authorized;
        settings.alertStyle = UNAlertStyle::alert;
        settings.soundSetting = UNNotificationSetting::enabled;
        settings.isServerAvailable = true;
        completion(settings);
    }
    void requestAuthorization(UNAuthorizationOptions, AuthorizationCompletion completion) override
    {
        completion(true, std::nullopt);
    }
    void resetAuthorization() override { }
    rx::Publisher<UserNotificationResponse> receiveResponsePublisher() override
    {
        return rx::Empty<UserNotificationResponse>();
    }
    void finishResponsePublisher() override { }
    void syncNotifications(
        ReminderSet, std::shared_ptr<const DateComponentsFormatter>, SyncCompletion) override
    {
    }
    void addNotification(const std::string&, const std::string&, TimeInterval,
        const UNNotificationSound&, AddCompletion) override
    {
    }
    void removePendingNotifications() override { }
    void showNotice(const std::string&, const std::string&, const std::string&) override { }
};

class UserNotificationsSettingsPaneTest : public testing::Test {
protected:
    void SetUp() override { qputenv("XDG_CURRENT_DESKTOP", "GNOME"); }
    void TearDown() override { test::drainMainQueue(); }

    // Shows the pane in a window of its own, made active as the user would see it.
    static void show(QWidget& pane)
    {
        pane.setAttribute(Qt::WA_DontShowOnScreen);
        pane.show();
        pane.activateWindow();
        EXPECT_TRUE(test::settleUntilIdle("the pane shown"));
    }
};

TEST_F(UserNotificationsSettingsPaneTest, TheSwitchSendsItsTwoActionsInOrderAndShowsOnlyTheStore)
{
    PaneStores stores({});
    UserNotificationsSettingsPane pane(stores.pane);
    EXPECT_THAT(stores.take(), IsEmpty()) << "building shows the state, sending nothing";
    show(pane);
    EXPECT_THAT(stores.take(), testing::Contains(A(A::ReadNotificationSettings {})))
        << "shown and active: the settings are read";
    pane.toggle()->click();
    EXPECT_THAT(
        stores.take(), ElementsAre(A(A::IsEnabled { true }), A(A::RequestAuthorization {})));
    EXPECT_FALSE(pane.toggle()->isChecked()) << "on only once the store says so";

    stores.set(allowed());
    EXPECT_THAT(stores.take(), IsEmpty())
        << "the request completed: the store reads the settings again, not the pane";
    EXPECT_TRUE(pane.toggle()->isChecked());
    EXPECT_TRUE(pane.previewButton()->isVisible());
    pane.toggle()->click();
    EXPECT_THAT(
        stores.take(), ElementsAre(A(A::IsEnabled { false }), A(A::ResetAuthorizationStatus {})));
    pane.previewButton()->click();
    EXPECT_THAT(stores.take(), ElementsAre(A(A::PreviewNotification {})));
}

TEST_F(UserNotificationsSettingsPaneTest, ShowingStatesSendsNothingNotEvenACompletedRequest)
{
    Pane::State waiting;
    waiting.isEnabled = true;
    waiting.requestAuthorizationStatus = Status::loading;
    PaneStores stores(waiting);
    UserNotificationsSettingsPane pane(stores.pane);
    show(pane);
    stores.take();
    EXPECT_TRUE(pane.waiting()->isVisible());
    EXPECT_FALSE(pane.alertStyleSection()->isVisible()) << "no checklist while asking";

    // What was decided is read by the store after the request (the middleware's tests).
    stores.set(refused());
    EXPECT_FALSE(pane.waiting()->isVisible());
    EXPECT_TRUE(pane.deniedSection()->isVisible());
    stores.set(allowed());
    stores.set(refused());
    Pane::State idle = refused();
    idle.requestAuthorizationStatus = Status::idle;
    stores.set(idle);
    Pane::State failed = allowed();
    failed.notificationSettingsFailure = "nothing installed";
    stores.set(failed);
    EXPECT_THAT(stores.take(), IsEmpty());
}

TEST_F(UserNotificationsSettingsPaneTest, ARefusalOffersTheStepsAndAskingAgain)
{
    PaneStores stores(refused());
    UserNotificationsSettingsPane pane(stores.pane);
    show(pane);
    stores.take();
    EXPECT_FALSE(pane.toggle()->isEnabled());
    EXPECT_TRUE(pane.deniedSection()->isVisible());
    EXPECT_FALSE(pane.previewButton()->isVisible());
    EXPECT_FALSE(pane.alertStyleSection()->isVisible());
    pane.askAgainButton()->click();
    EXPECT_THAT(stores.take(),
        ElementsAre(
            A(A::ForgetAuthorization {}), A(A::IsEnabled { true }), A(A::RequestAuthorization {})));

    stores.set(allowed());
    EXPECT_FALSE(pane.deniedSection()->isVisible());
    EXPECT_TRUE(pane.toggle()->isEnabled());
    EXPECT_TRUE(pane.alertStyleSection()->isVisible());
    EXPECT_TRUE(pane.alertStyleIndicator()->isGood());
    EXPECT_TRUE(pane.soundIndicator()->isGood());
}

// The waiting line and the steps after a refusal are small print beside the captions: the
// footnote size, a step below the captions' callout size.
TEST_F(UserNotificationsSettingsPaneTest, SmallPrintIsInTheFootnoteSizeAndCaptionsInTheCallouts)
{
    // A body text in points, as desktops set it, so that each size is exact.
    const QFont before = QApplication::font();
    QFont body = before;
    body.setPointSizeF(13);
    QApplication::setFont(body);
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    PaneStores stores(refused());
    UserNotificationsSettingsPane pane(stores.pane);
    show(pane);
    // A text's size as a share of its surroundings' (the pane's body text).
    auto scale = [](const SecondaryLabel* label) {
        const QFont around = label->parentWidget()->font();
        return label->font().pointSizeF() / around.pointSizeF();
    };
    const struct {
        const char* texts;
        QWidget* within;
        double scale;
    } cases[] = {
        { "the waiting line", pane.waiting(), textScale::footnote },
        { "the steps after a refusal", pane.deniedSection(), textScale::footnote },
        { "the alert style's captions", pane.alertStyleSection(), textScale::callout },
        { "the sound's captions", pane.soundSection(), textScale::callout },
        { "the missing server's explanation", pane.serverSection(), textScale::callout },
    };
    for (const auto& c : cases) {
        // The secondary texts (the titles beside them are in the body size).
        std::vector<const SecondaryLabel*> labels;
        for (const QLabel* label : c.within->findChildren<QLabel*>()) {
            if (const auto* secondary = dynamic_cast<const SecondaryLabel*>(label))
                labels.push_back(secondary);
        }
        ASSERT_FALSE(labels.empty()) << c.texts;
        for (const SecondaryLabel* label : labels)
            EXPECT_NEAR(scale(label), c.scale, 0.005)
                << c.texts << ": " << label->text().toStdString();
    }
}

TEST_F(UserNotificationsSettingsPaneTest, WithoutAServerThePaneSaysWhatToInstall)
{
    Pane::State state = allowed();
    state.isServerAvailable = false;
    PaneStores stores(state);
    UserNotificationsSettingsPane pane(stores.pane);
    show(pane);
    stores.take();
    EXPECT_TRUE(pane.serverSection()->isVisible());
    EXPECT_FALSE(pane.alertStyleSection()->isVisible());
    stores.set(allowed());
    EXPECT_FALSE(pane.serverSection()->isVisible());
}

TEST_F(UserNotificationsSettingsPaneTest, SettingsButtonsSendTheirPageAndShowWhyOneDidNotOpen)
{
    PaneStores stores(allowed());
    UserNotificationsSettingsPane pane(stores.pane);
    show(pane);
    stores.take();
    EXPECT_FALSE(pane.notificationSettingsProblem()->isVisible());
    EXPECT_FALSE(pane.soundSettingsProblem()->isVisible());

    pane.notificationSettingsButton()->click();
    pane.soundSettingsButton()->click();
    EXPECT_THAT(stores.take(),
        ElementsAre(A(A::OpenSystemSettings { SystemSettingsPage::notifications }),
            A(A::OpenSystemSettings { SystemSettingsPage::sound })));
    EXPECT_FALSE(pane.notificationSettingsProblem()->isVisible())
        << "nothing shown before the store says so";

    // Each failure under its own button, in the checklist.
    Pane::State failed = allowed();
    failed.notificationSettingsFailure = "install gnome-control-center";
    stores.set(failed);
    QLabel* problem = pane.notificationSettingsProblem();
    EXPECT_TRUE(problem->isVisible());
    EXPECT_EQ(problem->text(), QStringLiteral("install gnome-control-center"));
    EXPECT_TRUE(pane.alertStyleSection()->isAncestorOf(problem));
    EXPECT_FALSE(pane.soundSettingsProblem()->isVisible());
    failed.soundSettingsFailure = "install pavucontrol";
    stores.set(failed);
    EXPECT_TRUE(pane.soundSettingsProblem()->isVisible());
    EXPECT_EQ(pane.soundSettingsProblem()->text(), QStringLiteral("install pavucontrol"));
    EXPECT_TRUE(pane.soundSection()->isAncestorOf(pane.soundSettingsProblem()));
    failed.notificationSettingsFailure.reset();
    stores.set(failed);
    EXPECT_FALSE(problem->isVisible()) << "opened since: the message goes";
    EXPECT_TRUE(pane.soundSettingsProblem()->isVisible());

    // After a refusal the steps' button leads to the same page, its failure under it.
    Pane::State denied = refused();
    denied.notificationSettingsFailure = "install gnome-control-center";
    stores.set(denied);
    problem = pane.notificationSettingsProblem();
    EXPECT_TRUE(pane.deniedSection()->isAncestorOf(problem));
    EXPECT_TRUE(problem->isVisible());
    EXPECT_EQ(problem->text(), QStringLiteral("install gnome-control-center"));
    pane.deniedSettingsButton()->click();
    EXPECT_THAT(
        stores.take(), ElementsAre(A(A::OpenSystemSettings { SystemSettingsPage::notifications })));
}

// On the main store with the notifications middleware over the real settings opener on GNOME
// (its programs looked up in a list): the user clicks, the program runs or the pane says what
// to install or how the program ended, and a later success takes the message away.
TEST_F(UserNotificationsSettingsPaneTest, SettingsButtonsOpenTheDesktopsProgramOrSayWhatIsMissing)
{
    auto launcher = std::make_shared<FakeLauncher>();
    const Date now = dateFromTimeIntervalSince1970(1'750'000'000);
    auto clock = std::make_shared<ManualClock>(now);
    auto store = AppStore::make(AppState::initial(now, Calendar("UTC")), test::rootReducer(clock),
        { userNotificationsMiddleware(std::make_shared<AllowingNotifications>(),
            { clock, Uuid::sequentialGenerator(),
                std::make_shared<SystemSettings>(launcher, "GNOME") }) });
    std::unique_ptr<QWidget> widget(makeNotificationSettingsPane(store));
    auto& pane = dynamic_cast<UserNotificationsSettingsPane&>(*widget);
    show(pane);
    pane.toggle()->click();
    ASSERT_TRUE(test::settleUntil([&] { return pane.notificationSettingsButton()->isVisible(); },
        "the checklist shown once allowed"));

    pane.notificationSettingsButton()->click();
    ASSERT_TRUE(test::settleUntil([&] { return pane.notificationSettingsProblem()->isVisible(); },
        "nothing installed: the pane says so"));
    EXPECT_EQ(pane.notificationSettingsProblem()->text().toStdString(),
        "GNOME's notification settings are in gnome-control-center, which is not installed. "
        "Install it with “sudo apt install gnome-control-center”.");
    EXPECT_THAT(launcher->started, IsEmpty());

    // Installed, but it ends badly: what to do shows, the program's status is the log's.
    launcher->installed = { "gnome-control-center" };
    launcher->exitStatus = { { "gnome-control-center", 1 } };
    pane.notificationSettingsButton()->click();
    const QString notOpened = QStringLiteral("The notification settings couldn't be opened. Try "
                                             "again, or open them from your desktop's menu.");
    ASSERT_TRUE(
        test::settleUntil([&] { return pane.notificationSettingsProblem()->text() == notOpened; },
            "the program's bad end under the button"));
    EXPECT_TRUE(pane.notificationSettingsProblem()->isVisible());

    launcher->exitStatus.clear();
    launcher->started.clear();
    pane.notificationSettingsButton()->click();
    pane.soundSettingsButton()->click();
    ASSERT_TRUE(test::settleUntil([&] { return !pane.notificationSettingsProblem()->isVisible(); },
        "the message gone once the program started"));
    EXPECT_THAT(launcher->started,
        ElementsAre("gnome-control-center notifications", "gnome-control-center sound"));
    EXPECT_FALSE(pane.soundSettingsProblem()->isVisible());
}

// On the main store, through the connector: the switch reaches the notifications slice, and
// the answers coming back through the slice are what the pane shows.
TEST_F(UserNotificationsSettingsPaneTest, OnTheMainStoreThePaneFollowsTheNotificationsSlice)
{
    const Date now = dateFromTimeIntervalSince1970(1'750'000'000);
    auto store = AppStore::make(AppState::initial(now, Calendar("UTC")),
        test::rootReducer(std::make_shared<ManualClock>(now)));
    std::unique_ptr<QWidget> widget(makeNotificationSettingsPane(store));
    auto& pane = dynamic_cast<UserNotificationsSettingsPane&>(*widget);
    show(pane);
    const auto& user
        = [&]() -> const UserNotificationsState& { return store->state().notifications.user; };
    EXPECT_EQ(user().settings.submit.status, Status::loading) << "shown: the settings are read";

    pane.toggle()->click();
    test::drainMainQueue();
    EXPECT_TRUE(user().isEnabled);
    EXPECT_EQ(user().requestAuthorization.status, Status::loading);
    EXPECT_TRUE(pane.waiting()->isVisible());

    auto notifications = [&](UserNotificationsAction action) {
        store->dispatch(AppAction::Notifications { NotificationsAction { std::move(action) } });
        test::drainMainQueue();
    };
    notifications(UserNotificationsAction::RequestAuthorization {
        NotificationAuthorizationRequestAction::success(EquatableVoid {}) });
    EXPECT_FALSE(pane.waiting()->isVisible());
    UNNotificationSettings granted;
    granted.authorizationStatus = UNAuthorizationStatus::authorized;
    granted.alertStyle = UNAlertStyle::alert;
    granted.isServerAvailable = true;
    notifications(UserNotificationsAction::Settings {
        NotificationSettingsAction { NotificationSettingsReadAction::success(granted) } });
    EXPECT_TRUE(pane.toggle()->isChecked());
    EXPECT_TRUE(pane.alertStyleSection()->isVisible());
    EXPECT_FALSE(pane.soundIndicator()->isGood()) << "the server plays no sound";
}

} // namespace
} // namespace tidemark

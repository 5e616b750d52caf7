// The welcome on a desktop whose notification server is installed but not running: the session
// bus starts it on demand (it has a service file for it), so the welcome must not say that no
// server runs, and the first notification must start it and be shown.
//
// The bus is the test's own (dbus-run-session), with a service file for a small stand-in
// server (standin/), which each test has either start slowly (the bus holds the calls made
// meanwhile) or fail its first start, as a server started before the desktop's session is
// ready does. Where the bus can start no server at all, the warning stays: the centre's own
// tests and the pane's show that.
#include "core/state/AppState.hpp"
#include "notifications/UserNotificationsService.hpp"
#include "notifications/middleware/UserNotificationsMiddleware.hpp"
#include "notifications/views/UserNotificationsSettingsPane.hpp"
#include "onboarding/views/OnboardingContainerView.hpp"
#include "platform/foundation/Calendar.hpp"
#include "platform/usernotifications/UNUserNotificationCenter.hpp"
#include "platform/usernotifications/WallClock.hpp"
#include "support/AppTestStore.hpp"
#include "support/LogCapture.hpp"
#include "support/SettleUntil.hpp"

#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/types.h>

namespace tidemark {
namespace {

constexpr auto standInFolderVariable = "TIDEMARK_STAND_IN_DIR";

// How the stand-in's first start goes.
struct StartCase {
    const char* name;
    // The order file the stand-in finds at its first start (see standin/).
    const char* order;
    // What its starts file reads once the first notification has been shown.
    QStringList startsAfterTheFirstNotice;
};

void PrintTo(const StartCase& c, std::ostream* out)
{
    *out << c.name;
}

// The centre's wall clock as the middleware's clock.
class WallClockTime final : public Clock {
public:
    explicit WallClockTime(std::shared_ptr<WallClock> clock)
        : m_clock(std::move(clock))
    {
    }
    Date now() const override { return m_clock->now(); }

private:
    std::shared_ptr<WallClock> m_clock;
};

class WelcomeWithAServerTheBusStarts : public testing::TestWithParam<StartCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_standIn.isValid() && m_state.isValid());
        // What the stand-in reads is passed as a desktop's session passes DISPLAY to the
        // servers its bus starts.
        qDBusRegisterMetaType<QMap<QString, QString>>();
        auto update = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("UpdateActivationEnvironment"));
        update << QVariant::fromValue(QMap<QString, QString> {
            { QString::fromLatin1(standInFolderVariable), m_standIn.path() } });
        const QDBusMessage answer = QDBusConnection::sessionBus().call(update);
        ASSERT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
    }

    void TearDown() override
    {
        m_view.reset();
        m_store.reset();
        m_service.reset();
        m_center.reset();
        // The stand-in the bus started ends with the test.
        for (const QString& pid : standInLines("pid"))
            ::kill(pid_t(pid.toInt()), SIGTERM);
    }

    QString standInFile(const char* name) const { return QDir(m_standIn.path()).filePath(name); }

    QStringList standInLines(const char* name) const
    {
        QFile file(standInFile(name));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    void order(const char* name) const
    {
        QFile file(standInFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // The centre, the service and the store as the program makes them; the centre asks the
    // bus for a server as it is made, which starts the stand-in.
    void makeProgram()
    {
        UNUserNotificationCenter::Configuration configuration;
        configuration.stateDirectory = m_state.path();
        configuration.clock = m_clock;
        configuration.applicationName = QStringLiteral("Tidemark");
        m_center = std::make_unique<UNUserNotificationCenter>(std::move(configuration));
        auto time = std::make_shared<WallClockTime>(m_clock);
        m_service = std::make_shared<UserNotificationsService>(*m_center, time);
        m_service->attachNotificationDelegate();

        AppState state = AppState::initial(m_clock->now(), Calendar("UTC"));
        state.view.onboarding.isPresented = true;
        state.view.onboarding.selection = OnboardingPage::notifications;
        UserNotificationsMiddlewareEnvironment environment;
        environment.clock = time;
        m_store = AppStore::make(std::move(state), test::rootReducer(time),
            { userNotificationsMiddleware(m_service, environment) });
    }

    // The welcome on its notifications page, in front, as the user sees it: the page reads
    // the settings as it is shown.
    UserNotificationsSettingsPane& showWelcome()
    {
        m_view = std::make_unique<OnboardingContainerView>(m_store);
        m_view->resize(700, 600);
        m_view->show();
        m_view->activateWindow();
        auto* pane = m_view->findChild<UserNotificationsSettingsPane*>();
        EXPECT_NE(pane, nullptr);
        EXPECT_TRUE(test::settleUntil(
            [&] { return m_store->state().notifications.user.settings.settings.has_value(); },
            "the welcome reading the notification settings"));
        return *pane;
    }

    QTemporaryDir m_standIn;
    QTemporaryDir m_state;
    std::shared_ptr<ManualWallClock> m_clock
        = std::make_shared<ManualWallClock>(dateFromTimeIntervalSince1970(1'750'000'000));
    test::LogCapture m_logs;
    std::unique_ptr<UNUserNotificationCenter> m_center;
    std::shared_ptr<UserNotificationsService> m_service;
    AppStoreRef m_store;
    std::unique_ptr<OnboardingContainerView> m_view;
};

TEST_P(WelcomeWithAServerTheBusStarts, saysNothingIsMissingAndTheFirstNoticeIsShown)
{
    const StartCase& c = GetParam();
    const bool held = std::string_view(c.order) == "held";
    order(c.order);
    makeProgram();
    // The bus has started the stand-in for the centre's first question, and holds the
    // question while it starts; or the start has failed, and the centre has heard so.
    if (held) {
        ASSERT_TRUE(test::settleUntil(
            [&] { return !standInLines("starts").isEmpty(); }, "the bus starting the stand-in"));
        ASSERT_FALSE(m_center->isServerAvailable()) << "held, it cannot have answered";
    } else {
        ASSERT_TRUE(test::settleUntil([&] { return m_logs.count("does not answer") == 1; },
            "the centre hearing that the server did not start"));
        EXPECT_EQ(m_logs.count("install"), 0) << "the log sends nobody to install a server";
    }

    UserNotificationsSettingsPane& pane = showWelcome();
    EXPECT_TRUE(m_store->state().notifications.user.settings.settings->isServerAvailable);
    EXPECT_FALSE(pane.serverSection()->isVisibleTo(&pane))
        << "the welcome says no notification server is running";

    if (held)
        ASSERT_TRUE(QFile::remove(standInFile("held")));
    // The user switches notifications on and asks for a preview, which falls due.
    pane.toggle()->click();
    ASSERT_TRUE(test::settleUntil([&] { return pane.previewButton()->isVisibleTo(&pane); },
        "notifications allowed and the preview offered"));
    EXPECT_FALSE(pane.serverSection()->isVisibleTo(&pane));
    pane.previewButton()->click();
    std::vector<std::string> pending;
    ASSERT_TRUE(test::settleUntil(
        [&] {
            m_center->getPendingNotificationRequests([&](std::vector<UNNotificationRequest> r) {
                pending.clear();
                for (const auto& request : r)
                    pending.push_back(request.identifier);
            });
            return !pending.empty();
        },
        "the preview waiting to fall due"));
    m_clock->advance(1);
    ASSERT_TRUE(test::settleUntil([&] { return !standInLines("shown").isEmpty(); },
        "the preview shown by the server the bus started"))
        << "starts: " << standInLines("starts").join(u',').toStdString() << "\nlog:\n"
        << testing::PrintToString(m_logs.lines());
    EXPECT_EQ(standInLines("starts"), c.startsAfterTheFirstNotice);
}

INSTANTIATE_TEST_SUITE_P(Starts, WelcomeWithAServerTheBusStarts,
    testing::Values(
        // The welcome reads the settings while the bus waits for the server to take its name.
        StartCase { "a slow start", "held", { QStringLiteral("started") } },
        // Started too early, the server failed: the notice that falls due starts it again.
        StartCase { "a failed first start", "fails-to-start",
            { QStringLiteral("failed"), QStringLiteral("started") } }),
    [](const testing::TestParamInfo<StartCase>& info) {
        return std::string(std::string_view(info.param.order) == "held" ? "slow" : "failed");
    });

} // namespace
} // namespace tidemark

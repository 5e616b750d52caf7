/*
 * Exercises UNUserNotificationCenter end to end against a FakeNotificationServer on the D-Bus
 * session bus, with time driven by a ManualWallClock, plus the free function isIconInstalled and
 * SystemWallClock on their own. The fixture builds a server and a centre from fields a test sets
 * first, then the test adds requests, moves the clock on, waits for the Notify calls the server
 * saw and checks the centre's pending and delivered lists, the delegate's responses, the captured
 * log lines and the state files. The order matters: a server is started before
 * waitForServer(true), requests are added once a centre exists, and settle() is called before
 * server signals whose ids the centre must already know. Some tests write
 * notifications-pending.json or notifications-authorization.json into the temporary state folder
 * themselves, so a new centre reads them at construction.
 */
#include "FakeNotificationServer.hpp"

#include "platform/usernotifications/NotificationServer.hpp"
#include "platform/usernotifications/UNUserNotificationCenter.hpp"
#include "platform/usernotifications/WallClock.hpp"
#include "support/LogCapture.hpp"
#include "support/SettleUntil.hpp"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <gmock/gmock.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <unordered_map>

namespace tidemark {
namespace {

using test::FakeNotificationServer;
using test::LogCapture;
using testing::ElementsAre;
using testing::IsEmpty;

// What the fake server reports by default; with "body-markup" the centre escapes the body, and
// without "actions" it sends no actions (see the markup and actions tests).
const QStringList fullCapabilities { QStringLiteral("actions"), QStringLiteral("body"),
    QStringLiteral("body-markup"), QStringLiteral("persistence"), QStringLiteral("sound") };

// A fixed starting time for the manual clock, so due times can be written as start plus seconds,
// e.g. a 60-second trigger added at once is due at dateByAdding(start, 60).
const Date start = dateFromTimeIntervalSince1970(1'700'000'000);

// Defaults to customDismissAction, so a user's close is reported as the dismiss action;
// mapsTheUsersAnswersToResponses also builds it with none to see that response disappear.
UNNotificationCategory remindersCategory(
    UNNotificationCategoryOptions options = UNNotificationCategoryOptions::customDismissAction)
{
    // Each action is an identifier and a title; the Notify call must list them in this order,
    // followed by the default action (see the first test's expected actions).
    return { "reminders",
        { { "snooze1Min", "1 minute" }, { "snooze5Min", "5 minutes" },
            { "snooze1Hour", "1 hour" } },
        {}, "", "", options };
}

// Every request built here is time-sensitive, has the default sound, belongs to the "reminders"
// category and fires once after interval seconds; tests that change one of these copy the result
// and edit it.
UNNotificationRequest reminderRequest(
    std::string identifier, std::string body, TimeInterval interval)
{
    UNNotificationRequest request;
    request.identifier = std::move(identifier);
    request.content.title = "Reminder";
    request.content.body = std::move(body);
    request.content.sound = UNNotificationSound::defaultSound();
    request.content.interruptionLevel = UNNotificationInterruptionLevel::timeSensitive;
    request.content.categoryIdentifier = "reminders";
    // Non-repeating; refusesRequestsItCannotSchedule sets repeats on a copy to build its
    // under-a-minute case.
    request.trigger = UNTimeIntervalNotificationTrigger { interval, false };
    return request;
}

// Answers both completion handlers at once, within the call, so the centre's work on a notice ends
// before the delegate method returns.
struct RecordingDelegate final : UNUserNotificationCenterDelegate {
    // One pair per response, in the order received, so tests can compare whole vectors.
    std::vector<std::pair<std::string, std::string>> responses; // (action, request)
    // Counts willPresentNotification calls; the first test expects one per shown notice.
    int presented = 0;

    void willPresentNotification(UNUserNotificationCenter&, const UNNotification&,
        std::function<void(UNNotificationPresentationOptions)> completionHandler) override
    {
        ++presented;
        // Asks for banner, list and sound, so a due request is shown with its sound; a delegate
        // answering with less would change what the server receives.
        completionHandler(UNNotificationPresentationOptions::banner
            | UNNotificationPresentationOptions::list | UNNotificationPresentationOptions::sound);
    }
    void didReceiveNotificationResponse(UNUserNotificationCenter&,
        const UNNotificationResponse& response, std::function<void()> completionHandler) override
    {
        // Records the request's identifier, not the server's numeric id, so expectations stay
        // independent of the ids the server hands out.
        responses.emplace_back(response.actionIdentifier, response.notification.request.identifier);
        completionHandler();
    }
};

// Each test gets a fresh temporary state folder, manual clock and delegate; the server and centre
// are created only through startServer and makeCenter.
class UserNotificationCenterTest : public testing::Test {
protected:
    // Every centre keeps its state here unless m_stateDirectory is set, so a test can't go on
    // without it.
    void SetUp() override { ASSERT_TRUE(m_stateDir.isValid()); }

    void TearDown() override
    {
        // The centre goes before the server it talks to, the same order tests use when they
        // restart both within one test.
        m_center.reset();
        m_server.reset();
    }

    // Replaces any server already held; tests that loop reset m_center and m_server first so each
    // case starts with neither.
    FakeNotificationServer& startServer(QStringList capabilities = fullCapabilities)
    {
        m_server = std::make_unique<FakeNotificationServer>(std::move(capabilities));
        // An EXPECT rather than an ASSERT because the helper returns a reference; a server that
        // failed to start shows up as a later wait timing out.
        EXPECT_TRUE(m_server->start());
        return *m_server;
    }

    // Reads the fixture's fields at this moment, so a test sets them before calling; with
    // authorize true it asks for alert and sound, which prompts only when no answer is kept in the
    // state folder.
    UNUserNotificationCenter& makeCenter(bool authorize = true)
    {
        UNUserNotificationCenter::Configuration configuration;
        // An empty m_stateDirectory means the temporary folder;
        // aStateFolderThatCantBeWrittenIsToldInTheSettings points it at a path below a regular
        // file.
        configuration.stateDirectory
            = m_stateDirectory.isEmpty() ? m_stateDir.path() : m_stateDirectory;
        // The centre and the test share this clock, so advance() in the test moves the centre's
        // time.
        configuration.clock = m_clock;
        configuration.applicationName = QStringLiteral("Tidemark");
        configuration.applicationIcon = m_applicationIcon;
        configuration.applicationImage = m_applicationImage;
        configuration.makeApplicationImage = m_makeApplicationImage;
        configuration.callTimeoutMs = m_callTimeoutMs;
        // Left unset, the configuration keeps its own default connection.
        if (m_connection)
            configuration.connection = *m_connection;
        configuration.authorizationPrompt
            = [this](UNAuthorizationOptions, std::function<void(bool)> answer) {
                  ++m_prompts;
                  answer(m_promptAnswer);
              };
        m_center = std::make_unique<UNUserNotificationCenter>(std::move(configuration));
        // Categories are set before any request is added, so the first due notice already carries
        // the reminders actions.
        m_center->setNotificationCategories({ remindersCategory() });
        m_center->setDelegate(m_delegate);
        if (authorize) {
            // The completion is ignored; tests judge the outcome by m_prompts, add() errors and
            // the settings.
            m_center->requestAuthorization(
                UNAuthorizationOptions::alert | UNAuthorizationOptions::sound, [](bool, auto) {});
        }
        return *m_center;
    }

    // Waits until the centre has asked the bus whether a server is there: until one answers,
    // or until none did and the bus said it can start none.
    void waitForServer(bool available)
    {
        // Polls for up to 30 seconds, as D-Bus name lookups answer asynchronously.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return available ? m_center->isServerAvailable() : m_center->isServerMissing(); },
            30000));
        // Lets anything queued behind the state change run before the test goes on.
        QCoreApplication::processEvents();
    }

    std::optional<UNError> add(UNNotificationRequest request)
    {
        // Starts as an error so that a completion not called before addNotificationRequest returns
        // reads as a failure, not as success.
        std::optional<UNError> result { UNError { UNError::Code::invalidRequest, "no answer" } };
        m_center->addNotificationRequest(
            std::move(request), [&](std::optional<UNError> error) { result = error; });
        // Relies on the completion having run synchronously; the lambda wrote into result by
        // reference.
        return result;
    }

    std::vector<std::string> pendingIdentifiers()
    {
        std::vector<std::string> identifiers;
        // Also relies on a synchronous callback; the order is the centre's, which tests compare
        // with ElementsAre.
        m_center->getPendingNotificationRequests([&](std::vector<UNNotificationRequest> requests) {
            for (const auto& request : requests)
                identifiers.push_back(request.identifier);
        });
        return identifiers;
    }

    std::vector<std::string> deliveredIdentifiers()
    {
        std::vector<std::string> identifiers;
        // Same pattern as pendingIdentifiers, taking each notification's request identifier.
        m_center->getDeliveredNotifications([&](std::vector<UNNotification> notifications) {
            for (const auto& notification : notifications)
                identifiers.push_back(notification.request.identifier);
        });
        return identifiers;
    }

    void advance(TimeInterval seconds)
    {
        // Moving the manual clock fires its alarm when a due time is passed; processEvents lets
        // the centre handle it, but the resulting Notify call may still be on the bus, hence
        // waitForNotifyCalls.
        m_clock->advance(seconds);
        QCoreApplication::processEvents();
    }

    bool waitForNotifyCalls(std::size_t count)
    {
        // Calls accumulate over a whole test, so callers pass the running total, e.g. i + 1 in the
        // response-mapping loop.
        return QTest::qWaitFor([&] { return m_server->notifyCalls().size() >= count; }, 30000);
    }

    // Waits until the centre has taken everything the server sent it (the ids of the
    // notifications it showed, so the server's signals can be matched; the user's answers),
    // and the server everything the centre sent.
    void settle()
    {
        // roundTrip is static: it uses the bus itself, not the server object held by the fixture.
        ASSERT_TRUE(FakeNotificationServer::roundTrip())
            << "the bus did not answer a round trip to the notification server";
        // Runs what the round trip's answer left queued on this thread.
        QCoreApplication::processEvents();
    }

    // Removed with the fixture, so state files never carry over between tests.
    QTemporaryDir m_stateDir;
    // The centre's state folder where not the temporary one.
    QString m_stateDirectory;
    // Starts at start, so tests compute due dates as dateByAdding(start, seconds).
    std::shared_ptr<ManualWallClock> m_clock = std::make_shared<ManualWallClock>(start);
    // Shared with the centre through setDelegate, so the test reads what the centre reported.
    std::shared_ptr<RecordingDelegate> m_delegate = std::make_shared<RecordingDelegate>();
    std::unique_ptr<FakeNotificationServer> m_server;
    std::unique_ptr<UNUserNotificationCenter> m_center;
    // The session bus unless a test gives the centre a connection of its own.
    std::optional<QDBusConnection> m_connection;
    // Counts of captured log lines are how tests check that a fault is logged once, e.g. "no
    // notification server".
    LogCapture m_logs;
    // Empty means no installed icon: the centre then sends a picture, if it has one.
    QString m_applicationIcon;
    NotificationImage m_applicationImage;
    // Called by the centre to draw the picture on demand; unset unless a test gives one.
    std::function<NotificationImage()> m_makeApplicationImage;
    // What the authorization prompt answers; keepsTheUsersAnswerToThePermissionRequest starts with
    // false.
    bool m_promptAnswer = true;
    // Number of prompts across every centre of a test, since the fixture outlives each centre.
    int m_prompts = 0;
    // Milliseconds the centre waits for a server's answer; the hung-server tests cut it to 300 so
    // the timeout comes quickly.
    int m_callTimeoutMs = 5000;
};

// Checks the whole Notify call for one due request: the title as summary, the body, the actions,
// the hints and the timeout.
TEST_F(UserNotificationCenterTest, showsADueRequestWithItsCategoryActionsInOrderAndTheDefault)
{
    auto& server = startServer();
    makeCenter();
    waitForServer(true);
    ASSERT_EQ(add(reminderRequest("r1", "Water the plants", 60)), std::nullopt);

    // One second short of the 60-second trigger: nothing shown yet and the request still pending.
    advance(59);
    EXPECT_THAT(deliveredIdentifiers(), IsEmpty());
    EXPECT_THAT(pendingIdentifiers(), ElementsAre("r1"));

    // The 60th second makes it due; it then moves from pending to delivered.
    advance(1);
    ASSERT_TRUE(waitForNotifyCalls(1));
    const auto& call = server.notifyCalls().front();
    EXPECT_EQ(call.appName, "Tidemark");
    EXPECT_EQ(call.summary, "Reminder");
    EXPECT_EQ(call.body, "Water the plants");
    // Alternating identifier and title, the category's three actions in their order, then the
    // default action titled "Open".
    EXPECT_EQ(call.actions,
        QStringList({ "snooze1Min", "1 minute", "snooze5Min", "5 minutes", "snooze1Hour", "1 hour",
            "default", "Open" }));
    // The hints this time-sensitive request with the default sound produces under alert and sound
    // authorization; provisionalAuthorizationIsQuietUntilTheUserAgrees expects urgency 0 and no
    // sound hint instead.
    EXPECT_EQ(call.hints.value("urgency").toUInt(), 2u);
    EXPECT_EQ(call.hints.value("sound-name").toString(), "message-new-instant");
    EXPECT_EQ(call.expireTimeout, 0);
    EXPECT_EQ(m_delegate->presented, 1);
    EXPECT_THAT(pendingIdentifiers(), IsEmpty());
    EXPECT_THAT(deliveredIdentifiers(), ElementsAre("r1"));
}

// An installed icon goes by its name; without one the picture itself goes along, as the
// structure the servers read, row by row.
TEST_F(UserNotificationCenterTest, sendsTheIconByItsNameOrElseThePictureItself)
{
    // A 2-by-1 picture whose rowStride of 8 makes the data exactly rowStride times height, 8
    // bytes.
    NotificationImage picture;
    picture.width = 2;
    picture.height = 1;
    picture.rowStride = 8;
    picture.data = QByteArray("\xff\x00\x00\xff\x00\x80\xff\x40", 8);
    struct Case {
        const char* what;
        QString icon;
        NotificationImage image;
        QString sentIcon;
        std::optional<NotificationImage> sentImage;
    };
    // An installed icon sends only its name; without one the picture goes as the "image-data"
    // hint; with neither, no icon name and no hint.
    const std::vector<Case> cases {
        { "installed", QStringLiteral("org.example.Tidemark"), picture,
            QStringLiteral("org.example.Tidemark"), std::nullopt },
        { "not installed", QString(), picture, QString(), picture },
        { "neither", QString(), NotificationImage {}, QString(), std::nullopt },
    };
    for (const Case& c : cases) {
        // Both are rebuilt per case so the icon and picture fields, read at construction, take
        // effect.
        m_center.reset();
        m_server.reset();
        auto& server = startServer();
        m_applicationIcon = c.icon;
        m_applicationImage = c.image;
        makeCenter();
        waitForServer(true);
        // A one-second trigger keeps each case short; one advance(1) makes it due.
        ASSERT_EQ(add(reminderRequest("r1", "Water the plants", 1)), std::nullopt) << c.what;
        advance(1);
        ASSERT_TRUE(waitForNotifyCalls(1)) << c.what;
        const auto& call = server.notifyCalls().front();
        EXPECT_EQ(call.appIcon, c.sentIcon) << c.what;
        // The hint's presence must match the case exactly, so an extra picture beside an installed
        // icon fails too.
        ASSERT_EQ(call.hints.contains("image-data"), c.sentImage.has_value()) << c.what;
        if (c.sentImage) {
            const QVariant hint = call.hints.value("image-data");
            ASSERT_TRUE(hint.canConvert<QDBusArgument>()) << c.what;
            // The structure's D-Bus signature as sent, checked before reading it back.
            EXPECT_EQ(hint.value<QDBusArgument>().currentSignature(), "(iiibiiay)");
            NotificationImage received;
            // Reads the structure back through NotificationImage's D-Bus operator and compares the
            // whole picture, size, stride and bytes.
            hint.value<QDBusArgument>() >> received;
            EXPECT_EQ(received, *c.sentImage) << c.what;
        }
    }
}

// The picture drawn on demand is drawn at the first notice that sends it, not before and
// not again; with the icon installed, never.
TEST_F(UserNotificationCenterTest, drawsThePictureAtTheFirstNoticeThatSendsItOnce)
{
    // A 1-by-1 picture with a 4-byte row, used only through the factory.
    NotificationImage picture;
    picture.width = 1;
    picture.height = 1;
    picture.rowStride = 4;
    picture.data = QByteArray("\x10\x20\x30\xff", 4);
    struct Case {
        const char* what;
        QString icon;
        // How many times the factory should have run once both notices are shown.
        int drawnAtTheEnd;
    };
    const std::vector<Case> cases {
        { "not installed", QString(), 1 },
        { "installed", QStringLiteral("org.example.Tidemark"), 0 },
    };
    for (const Case& c : cases) {
        m_center.reset();
        m_server.reset();
        auto& server = startServer();
        // Held by shared pointer because the factory lambda is copied into the configuration and
        // may outlive this loop body.
        auto drawn = std::make_shared<int>(0);
        m_applicationIcon = c.icon;
        m_makeApplicationImage = [drawn, picture] {
            ++*drawn;
            return picture;
        };
        makeCenter();
        waitForServer(true);
        ASSERT_EQ(add(reminderRequest("r1", "Water the plants", 1)), std::nullopt) << c.what;
        // r2 falls due one second after r1, so the two notices go out on separate advances.
        ASSERT_EQ(add(reminderRequest("r2", "Feed the cat", 2)), std::nullopt) << c.what;
        // Adding requests must not draw the picture.
        EXPECT_EQ(*drawn, 0) << c.what << ": drawn before any notice";
        advance(1);
        ASSERT_TRUE(waitForNotifyCalls(1)) << c.what;
        advance(1);
        ASSERT_TRUE(waitForNotifyCalls(2)) << c.what;
        // One for the case without an icon: drawn for r1 and reused for r2; none when the icon
        // name is sent.
        EXPECT_EQ(*drawn, c.drawnAtTheEnd) << c.what;
        for (const auto& call : server.notifyCalls()) {
            EXPECT_EQ(call.appIcon, c.icon) << c.what;
            ASSERT_EQ(call.hints.contains("image-data"), c.icon.isEmpty()) << c.what;
            if (c.icon.isEmpty()) {
                NotificationImage received;
                call.hints.value("image-data").value<QDBusArgument>() >> received;
                EXPECT_EQ(received, picture) << c.what;
            }
        }
    }
}

// A notice whose picture goes with it, left unanswered by a hung server while the centre
// goes away: Qt's D-Bus thread holds the sent message last and lets go of it (the picture
// with it) when the server's end fails the call. (It gets the message under Qt's locks,
// which ThreadSanitizer cannot see: without the hint's own word for the hand-over, the
// picture's end there is reported as a race with its making on this thread.)
TEST_F(UserNotificationCenterTest, aPictureLeftWithQtsDBusThreadEndsThere)
{
    // Set as a ready picture, not a factory, so the first notice carries it as a hint.
    m_applicationImage.width = 2;
    m_applicationImage.height = 1;
    m_applicationImage.rowStride = 8;
    m_applicationImage.data = QByteArray("\xff\x00\x00\xff\x00\x80\xff\x40", 8);
    auto& server = startServer();
    makeCenter();
    waitForServer(true);
    // The server takes the next Notify call without answering it.
    server.setHangs(true);
    ASSERT_EQ(add(reminderRequest("r1", "Water the plants", 1)), std::nullopt);
    advance(1);
    ASSERT_TRUE(waitForNotifyCalls(1));
    // Confirms the unanswered call is the one carrying the picture.
    ASSERT_TRUE(server.notifyCalls().front().hints.contains("image-data"));
    // Centre and server go while that call is still outstanding.
    m_center.reset();
    m_server.reset();
    // The bus fails the call as the server's connection ends; a round trip afterwards is
    // answered once Qt's D-Bus thread has handled that failure.
    ASSERT_TRUE(FakeNotificationServer::roundTrip())
        << "the bus did not answer a round trip after the server went";
}

// The lookup is given a list of data folders; the first is always empty here, so a hit must come
// from a later folder in the list.
TEST(IconInstalledTest, findsAnIconInTheFallbackThemeOrThePixmapsFolder)
{
    struct Case {
        const char* file;
        bool found;
    };
    // Found under hicolor apps at a size folder or scalable, or in pixmaps; not for another name,
    // another icon context folder or an .xpm file.
    const std::vector<Case> cases {
        { "icons/hicolor/48x48/apps/org.example.Tidemark.png", true },
        { "icons/hicolor/scalable/apps/org.example.Tidemark.svg", true },
        { "pixmaps/org.example.Tidemark.png", true },
        { "icons/hicolor/48x48/apps/org.example.Other.png", false },
        { "icons/hicolor/48x48/mimetypes/org.example.Tidemark.png", false },
        { "icons/hicolor/48x48/apps/org.example.Tidemark.xpm", false },
    };
    for (const Case& c : cases) {
        // Fresh folders per case, so no earlier case's file is found.
        QTemporaryDir empty;
        QTemporaryDir data;
        // Creates the file's parent folders inside the data folder.
        ASSERT_TRUE(QDir(data.path()).mkpath(QFileInfo(data.filePath(c.file)).path()));
        // An empty file is enough, since the lookup is tested on its path.
        QFile file(data.filePath(c.file));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        EXPECT_EQ(isIconInstalled("org.example.Tidemark", { empty.path(), data.path() }), c.found)
            << c.file;
    }
    // An empty name is never reported as installed, even with a real data folder.
    EXPECT_FALSE(isIconInstalled(QString(), { QStringLiteral("/usr/share") }));
}

// Adding under a pending identifier replaces content and due time, and the identifier keeps its
// place ahead of r2.
TEST_F(UserNotificationCenterTest, addingAPendingIdentifierReplacesTheRequest)
{
    auto& server = startServer();
    makeCenter();
    waitForServer(true);
    ASSERT_EQ(add(reminderRequest("r1", "Old title", 60)), std::nullopt);
    ASSERT_EQ(add(reminderRequest("r2", "Other", 300)), std::nullopt);
    // Added at start with 120 seconds, so the new due time is start + 120 and the old one, start +
    // 60, no longer fires.
    ASSERT_EQ(add(reminderRequest("r1", "New title", 120)), std::nullopt);
    EXPECT_THAT(pendingIdentifiers(), ElementsAre("r1", "r2"));

    advance(60);
    EXPECT_THAT(deliveredIdentifiers(), IsEmpty()); // the old due time is gone

    advance(60);
    ASSERT_TRUE(waitForNotifyCalls(1));
    // Lets any second Notify for the replaced request arrive before counting calls.
    settle();
    ASSERT_EQ(server.notifyCalls().size(), 1u);
    EXPECT_EQ(server.notifyCalls().front().body, "New title");
    // r2 is due at start + 300 and stays pending.
    EXPECT_THAT(pendingIdentifiers(), ElementsAre("r2"));
}

// Removing unknown identifiers is ignored; removing a delivered one also asks the server to close
// it.
TEST_F(UserNotificationCenterTest, removesPendingAndDeliveredRequests)
{
    auto& server = startServer();
    makeCenter();
    waitForServer(true);
    for (const auto* id : { "a", "b", "c" })
        ASSERT_EQ(add(reminderRequest(id, id, 60)), std::nullopt);
    // "unknown" matches nothing, and the call still removes "b".
    m_center->removePendingNotificationRequests({ "b", "unknown" });
    EXPECT_THAT(pendingIdentifiers(), ElementsAre("a", "c"));

    advance(60);
    ASSERT_TRUE(waitForNotifyCalls(2));
    settle();
    EXPECT_THAT(deliveredIdentifiers(), ElementsAre("a", "c"));

    // The server's id for a's notice, which the CloseNotification call must carry.
    const auto idOfA = server.notifyCalls().at(0).id;
    m_center->removeDeliveredNotifications({ "a" });
    EXPECT_THAT(deliveredIdentifiers(), ElementsAre("c"));
    // The close call goes out asynchronously, so the test waits for the server to see it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.closeCalls().empty(); }, 30000));
    settle();
    EXPECT_THAT(server.closeCalls(), ElementsAre(idOfA));
    // The server's word that it closed the notification is not the user dismissing it.
    EXPECT_THAT(m_delegate->responses, IsEmpty());

    // Clears both lists; only the delivered one is checked afterwards.
    m_center->removeAllDeliveredNotifications();
    m_center->removeAllPendingNotificationRequests();
    EXPECT_THAT(deliveredIdentifiers(), IsEmpty());
}

// One centre and server serve every case in turn; each case shows a fresh request and answers it
// as a user would, then compares the delegate's responses and whether the request still counts as
// delivered.
TEST_F(UserNotificationCenterTest, mapsTheUsersAnswersToResponses)
{
    struct Case {
        const char* name;
        UNNotificationCategoryOptions categoryOptions;
        // Acts on the server with the id the server gave the case's notice.
        std::function<void(FakeNotificationServer&, uint id)> user;
        std::vector<std::string> expectedActions;
        // True only where the signal names an id this centre never sent, so its own notice is
        // untouched.
        bool stillDelivered;
    };
    // Expected action identifiers for a click and for a close by the user.
    const std::string defaultAction(UNNotificationResponse::defaultActionIdentifier);
    const std::string dismissAction(UNNotificationResponse::dismissActionIdentifier);
    const auto custom = UNNotificationCategoryOptions::customDismissAction;
    const auto none = UNNotificationCategoryOptions::none;
    // Close reason 1 is the case named expired and 2 the one named closed by the user; only the
    // latter maps to a response, and only with customDismissAction.
    const std::vector<Case> cases {
        // Servers close a notification after an action: that close is no dismissal.
        { "snooze action", custom, [](auto& s, uint id) { s.invokeAction(id, "snooze5Min"); },
            { "snooze5Min" }, false },
        { "click", custom, [](auto& s, uint id) { s.invokeAction(id, "default"); },
            { defaultAction }, false },
        { "closed by the user", custom, [](auto& s, uint id) { s.close(id, 2); }, { dismissAction },
            false },
        { "closed by the user, no custom dismissal", none, [](auto& s, uint id) { s.close(id, 2); },
            {}, false },
        { "expired", custom, [](auto& s, uint id) { s.close(id, 1); }, {}, false },
        { "another program's notification", custom,
            [](auto& s, uint id) { s.invokeAction(id + 1000, "snooze5Min"); }, {}, true },
    };

    auto& server = startServer();
    makeCenter();
    waitForServer(true);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        // Category options can change between cases; they apply to the request added after.
        m_center->setNotificationCategories({ remindersCategory(c.categoryOptions) });
        // Responses and delivered notices from the previous case would otherwise be counted in
        // this one.
        m_delegate->responses.clear();
        m_center->removeAllDeliveredNotifications();
        // A distinct identifier per case, r0, r1 and so on, so responses can't be confused between
        // cases.
        const auto identifier = "r" + std::to_string(i);
        ASSERT_EQ(add(reminderRequest(identifier, "Call Anna", 10)), std::nullopt);
        advance(10);
        // Notify calls add up across cases, so case i waits for i + 1 calls in all.
        ASSERT_TRUE(waitForNotifyCalls(i + 1));
        // The centre must know the server's id for the notice before the user's signal comes, or
        // it could not match it.
        settle();

        c.user(server, server.notifyCalls().back().id);
        settle();
        std::vector<std::pair<std::string, std::string>> expected;
        for (const auto& action : c.expectedActions)
            expected.emplace_back(action, identifier);
        EXPECT_EQ(m_delegate->responses, expected);
        EXPECT_EQ(
            deliveredIdentifiers() == std::vector<std::string> { identifier }, c.stillDelivered);
    }
}

// With no server on the bus, due requests stay pending and one log line says so, then a server
// that appears later gets them.
TEST_F(UserNotificationCenterTest, withoutAServerRequestsStayPendingAndTheLogSaysSoOnce)
{
    makeCenter();
    waitForServer(false);
    // Added without a server: add still succeeds, as authorization was granted in makeCenter.
    ASSERT_EQ(add(reminderRequest("r1", "Call Anna", 60)), std::nullopt);
    ASSERT_EQ(add(reminderRequest("r2", "Call Ben", 120)), std::nullopt);
    // Two separate advances make r1 and then r2 due, each with no server.
    advance(60);
    advance(60);
    settle();

    EXPECT_THAT(pendingIdentifiers(), ElementsAre("r1", "r2"));
    EXPECT_THAT(deliveredIdentifiers(), IsEmpty());
    // The log holds exactly one line for the whole run, so the two due requests did not each log.
    EXPECT_THAT(m_logs.lines(), testing::SizeIs(1));
    EXPECT_EQ(m_logs.count("no notification server"), 1);

    // A server that appears later shows what fell due meanwhile.
    auto& server = startServer();
    waitForServer(true);
    // Both requests due meanwhile are sent once the server appears, in due order.
    ASSERT_TRUE(waitForNotifyCalls(2));
    EXPECT_EQ(server.notifyCalls().at(0).body, "Call Anna");
    EXPECT_EQ(server.notifyCalls().at(1).body, "Call Ben");
    EXPECT_THAT(pendingIdentifiers(), IsEmpty());
}

// Follows the server leaving and returning: a request due while it was gone is shown on its
// return.
TEST_F(UserNotificationCenterTest, aServerThatGoesAwayAndComesBackIsFollowed)
{
    startServer();
    makeCenter();
    waitForServer(true);
    // Stopping the server keeps the object, so start() below brings the same fake back.
    m_server->stop();
    waitForServer(false);
    ASSERT_EQ(add(reminderRequest("r1", "Call Anna", 30)), std::nullopt);
    advance(30);
    EXPECT_THAT(pendingIdentifiers(), ElementsAre("r1"));

    ASSERT_TRUE(m_server->start());
    waitForServer(true);
    ASSERT_TRUE(waitForNotifyCalls(1));
    // One log line for the absence, whatever the number of due requests.
    EXPECT_EQ(m_logs.count("no notification server"), 1);
}

TEST_F(UserNotificationCenterTest, aServerWithoutActionsStillShowsTheNotification)
{
    // Reports only "body", with no actions capability.
    auto& server = startServer({ QStringLiteral("body") });
    makeCenter();
    waitForServer(true);
    ASSERT_EQ(add(reminderRequest("r1", "Call Anna", 5)), std::nullopt);
    advance(5);
    ASSERT_TRUE(waitForNotifyCalls(1));
    EXPECT_EQ(server.notifyCalls().front().body, "Call Anna");
    // No actions are sent to it, the category's included.
    EXPECT_THAT(server.notifyCalls().front().actions, IsEmpty());
}

// The body is escaped only for a server reporting "body-markup"; the summary is sent unchanged in
// both cases.
TEST_F(UserNotificationCenterTest, escapesMarkupOnlyForServersThatReadIt)
{
    struct Case {
        QStringList capabilities;
        QString expectedBody;
    };
    const std::vector<Case> cases {
        { fullCapabilities, "Tom &amp; Jerry &lt;b&gt;" },
        { { "actions", "body" }, "Tom & Jerry <b>" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capabilities.join(' ').toStdString());
        m_center.reset();
        m_server.reset();
        auto& server = startServer(c.capabilities);
        makeCenter();
        waitForServer(true);
        auto request = reminderRequest("r1", "Tom & Jerry <b>", 5);
        // The title is set to the same text so the summary check below compares like with like.
        request.content.title = "Tom & Jerry <b>";
        ASSERT_EQ(add(request), std::nullopt);
        advance(5);
        ASSERT_TRUE(waitForNotifyCalls(1));
        EXPECT_EQ(server.notifyCalls().front().body, c.expectedBody);
        // The summary is plain text on every server.
        EXPECT_EQ(server.notifyCalls().front().summary, "Tom & Jerry <b>");
    }
}

// Pending requests are written to the state folder and read back by the next centre, which shows
// what fell due while it was gone as soon as a server answers.
TEST_F(UserNotificationCenterTest, keepsPendingRequestsAcrossARestartAndShowsOverdueOnesAtOnce)
{
    // No server yet: both requests are only kept.
    makeCenter();
    ASSERT_EQ(add(reminderRequest("during-downtime", "Due while off", 60)), std::nullopt);
    ASSERT_EQ(add(reminderRequest("later", "Due later", 7200)), std::nullopt);
    m_center.reset(); // the program quits

    m_clock->advance(600); // and is started again ten minutes later
    auto& server = startServer();
    // No request for permission this time: the notice below still goes out, so the kept answer
    // from the first centre was used.
    makeCenter(false);
    waitForServer(true);
    ASSERT_TRUE(waitForNotifyCalls(1));
    EXPECT_EQ(server.notifyCalls().front().body, "Due while off");
    EXPECT_THAT(pendingIdentifiers(), ElementsAre("later"));
    EXPECT_EQ(m_prompts, 1); // the answer was kept

    // 7200 - 600 - 1 = 6599 seconds puts the clock at start + 7199, one second before "later" is
    // due.
    advance(7200 - 600 - 1);
    settle();
    // Only the overdue notice so far; "later" is not shown early.
    EXPECT_EQ(server.notifyCalls().size(), 1u); // still due at its own time
    // start + 7200: "later" is due.
    advance(1);
    ASSERT_TRUE(waitForNotifyCalls(2));
    EXPECT_EQ(server.notifyCalls().back().body, "Due later");
}

// What the centre showed, with when, whatever became of it on screen (answered, closed by the
// user), across a restart and a crash after the write, for three days: kept in the same file and
// write as the pending requests. A request that fell due unseen (notifications not allowed)
// was not shown.
TEST_F(UserNotificationCenterTest, remembersWhatItShowedForThreeDaysAcrossRestarts)
{
    // Reads the record of shown notifications through a synchronous callback: identifier to the
    // time it was shown.
    const auto deliveries = [&] {
        std::unordered_map<std::string, Date> found;
        m_center->getRecentDeliveries([&](auto record) { found = std::move(record); });
        return found;
    };
    using Record = std::unordered_map<std::string, Date>;
    auto& server = startServer();
    makeCenter();
    waitForServer(true);
    EXPECT_EQ(deliveries(), Record {});
    ASSERT_EQ(add(reminderRequest("answered", "Call Anna", 60)), std::nullopt);
    ASSERT_EQ(add(reminderRequest("closed", "Water the plants", 120)), std::nullopt);
    // Due a day after start, long after the other two.
    ASSERT_EQ(add(reminderRequest("unseen", "Pay the rent", 86400)), std::nullopt);
    advance(60);
    ASSERT_TRUE(waitForNotifyCalls(1));
    settle();
    // Answered with an action at start + 60.
    server.invokeAction(server.notifyCalls().back().id, QStringLiteral("snooze5Min"));
    advance(60);
    ASSERT_TRUE(waitForNotifyCalls(2));
    settle();
    // Closed by the user, close reason 2, at start + 120; neither answer removes the entry from
    // the record.
    server.close(server.notifyCalls().back().id, 2);
    settle();
    EXPECT_THAT(deliveredIdentifiers(), IsEmpty());
    const Record shown { { "answered", dateByAdding(start, 60) },
        { "closed", dateByAdding(start, 120) } };
    EXPECT_EQ(deliveries(), shown);

    // Shown again later: the later time counts.
    ASSERT_EQ(add(reminderRequest("answered", "Call Anna", 600)), std::nullopt);
    advance(600);
    ASSERT_TRUE(waitForNotifyCalls(3));
    settle();
    Record again = shown;
    again["answered"] = dateByAdding(start, 720);
    EXPECT_EQ(deliveries(), again);

    // Writes the state before the centre goes, so the next one reads the record.
    m_center->flush();
    m_center.reset();
    makeCenter(false);
    waitForServer(true);
    EXPECT_EQ(deliveries(), again) << "kept across a restart";

    // Then 86400 - 720 seconds put the clock at start + 86400, the moment "unseen" is due: it
    // leaves pending without being recorded.
    m_center->resetAuthorization(); // notifications not allowed: "unseen" falls due unseen
    advance(86400 - 720);
    settle();
    EXPECT_THAT(pendingIdentifiers(), IsEmpty());
    EXPECT_EQ(deliveries(), again);

    // Three days after it was shown, "closed" is forgotten; "answered" was shown later.
    advance(2 * 86400 + 121);
    EXPECT_EQ(deliveries(), (Record { { "answered", dateByAdding(start, 720) } }));
    // start + 259921: "answered" is now 259201 seconds old and goes too.
    advance(600);
    EXPECT_EQ(deliveries(), Record {});
    // The empty record is written, so a new centre reads none back.
    m_center->flush();
    m_center.reset();
    makeCenter(false);
    EXPECT_EQ(deliveries(), Record {});
}

// A record that can't be read entry by entry drops what can't be used and keeps the rest, the
// pending requests whole; the file as it was is kept beside it. One written before the centre
// kept a record reads as an empty one.
TEST_F(UserNotificationCenterTest, aRecordOfShownNotificationsWithBrokenEntriesKeepsTheRest)
{
    // Writes the pending-state file directly before a centre reads it, truncating whatever was
    // there.
    const QDir dir(m_stateDir.path());
    const auto write = [&](const std::string& document) {
        QFile file(dir.filePath("notifications-pending.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(document.c_str());
    };
    const std::string pending
        = R"("pending": [{"identifier": "kept", "title": "Reminder", "dueDate": 1700000600}])";
    const auto deliveries = [&] {
        std::unordered_map<std::string, Date> found;
        m_center->getRecentDeliveries([&](auto record) { found = std::move(record); });
        return found;
    };

    // A file with no "delivered" key reads as an empty record and is not set aside.
    write(R"({"version": 1, )" + pending + "}");
    makeCenter();
    EXPECT_THAT(pendingIdentifiers(), ElementsAre("kept"));
    EXPECT_TRUE(deliveries().empty());
    EXPECT_TRUE(dir.entryList({ "notifications-pending.json.*.unreadable" }).isEmpty());
    m_center.reset();

    struct Case {
        const char* name;
        std::string record;
        std::unordered_map<std::string, Date> kept;
        std::vector<std::string> logged;
    };
    // start - 3600, matching the "ok" entry's date of 1699996400.
    const Date shown = dateByAdding(start, -3600);
    // Every unusable entry is dropped with its own log line and the rest kept; a record that is
    // not a list is dropped whole.
    const Case cases[] = {
        { "entries that can't be used",
            R"([{"identifier": "ok", "date": 1699996400}, {"identifier": "", "date": 1699996400},
                {"identifier": "no-date"}, {"identifier": "text-date", "date": "yesterday"},
                {"identifier": "far", "date": 1e300}, 7, {"identifier": 5, "date": 1699996400}])",
            { { "ok", shown } },
            { "a shown notification without an identifier", R"("no-date": shown at no date)",
                R"("text-date": shown at no date)", R"("far": shown at no date)",
                "a shown notification's entry that is not an object",
                R"("identifier" is not text)" } },
        { "a record that is not a list", R"({"ok": 1699996400})", {},
            { "a record of shown notifications that is not a list" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes copies set aside by the previous case, so each case can expect exactly one.
        for (const auto& aside : dir.entryList({ "notifications-pending.json.*" }))
            ASSERT_TRUE(QFile::remove(dir.filePath(aside)));
        write(R"({"version": 1, )" + pending + R"(, "delivered": )" + c.record + "}");
        // Not authorizing keeps the prompt out of the picture; only reading is tested.
        makeCenter(false);
        EXPECT_THAT(pendingIdentifiers(), ElementsAre("kept"));
        EXPECT_EQ(deliveries(), c.kept);
        for (const auto& line : c.logged)
            EXPECT_EQ(m_logs.count("a pending notification was dropped: " + line), 1u) << line;
        // One copy because the next write would leave the dropped entries out.
        EXPECT_EQ(dir.entryList({ "notifications-pending.json.*.unreadable" }).size(), 1);
        m_center.reset();
    }
}

// Notifications due while the program is closed are kept in its state folder; where that
// can't be written, the settings say so, with the folder and the cause, for the pane to tell.
TEST_F(UserNotificationCenterTest, aStateFolderThatCantBeWrittenIsToldInTheSettings)
{
    // A regular file in the state folder; a state folder below it can't be created.
    const QString blocker = QDir(m_stateDir.path()).filePath("a-file");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A path under a file, so creating it fails with ENOTDIR.
    m_stateDirectory = blocker + "/tidemark";
    makeCenter();
    (void)add(reminderRequest("r1", "Due later", 3600));
    std::optional<UNNotificationSettings> settings;
    // The write happens asynchronously, so the settings are polled until they name the folder.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            m_center->getNotificationSettings([&](UNNotificationSettings s) { settings = s; });
            return settings && settings->pendingNotKeptFolder;
        },
        30000));
    EXPECT_EQ(*settings->pendingNotKeptFolder, m_stateDirectory.toStdString());
    // The cause as errno, for the settings pane to tell.
    EXPECT_EQ(settings->pendingNotKeptErrno, ENOTDIR);

    // Kept again: nothing more to tell.
    m_center.reset();
    m_stateDirectory.clear();
    // Back to the writable temporary folder.
    makeCenter();
    (void)add(reminderRequest("r1", "Due later", 3600));
    settings.reset();
    m_center->getNotificationSettings([&](UNNotificationSettings s) { settings = s; });
    ASSERT_TRUE(settings);
    // A successful write leaves nothing to report.
    EXPECT_EQ(settings->pendingNotKeptFolder, std::nullopt);
}

// A file that is not JSON is copied aside with an ".unreadable" name and left alone, while the
// centre starts empty and writes a fresh file.
TEST_F(UserNotificationCenterTest, anUnreadableStateFileIsKeptAsideAndNotOverwritten)
{
    const QDir dir(m_stateDir.path());
    {
        QFile file(dir.filePath("notifications-pending.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"pending\": [ this is not json");
    }
    makeCenter();
    // Nothing is read from the broken file.
    EXPECT_THAT(pendingIdentifiers(), IsEmpty());
    EXPECT_EQ(m_logs.count("kept aside"), 1);
    const auto aside = dir.entryList({ "notifications-pending.json.*.unreadable" });
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir.filePath(aside.front()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The copy holds the original bytes unchanged.
    EXPECT_EQ(kept.readAll(), "{\"pending\": [ this is not json");

    ASSERT_EQ(add(reminderRequest("r1", "Call Anna", 60)), std::nullopt);
    m_center.reset();
    // The fresh file now holds r1, read back by the next centre.
    makeCenter(false);
    EXPECT_THAT(pendingIdentifiers(), ElementsAre("r1"));
}

// A kept request is read by the rules for adding one: a repeating one with an interval of
// 0 would otherwise fall due again at once, for ever, at every start.
TEST_F(UserNotificationCenterTest, keptRequestsThatCouldNotBeAddedAreDroppedWithALogLine)
{
    // Builds a pending entry with a title and the given extra fields.
    const auto entry = [](const std::string& identifier, const std::string& rest) {
        return R"({"identifier": ")" + identifier + R"(", "title": "Reminder", )" + rest + "}";
    };
    // start + 60.
    const std::string dueSoon = R"("dueDate": 1700000060)";
    struct Case {
        std::string logged; // what the log line says of it
        std::string json;
    };
    // Each of these breaks a rule for adding a request or can't be read: repeat intervals of 0,
    // negative and under a minute, a one-shot interval of 0, intervals and due dates beyond what a
    // Date holds, a non-text title, a non-object trigger and a missing identifier.
    const std::vector<Case> dropped {
        { R"("repeats-every-0")",
            entry("repeats-every-0",
                dueSoon + R"(, "trigger": {"timeInterval": 0, "repeats": true})") },
        { R"("repeats-every--60")",
            entry("repeats-every--60",
                dueSoon + R"(, "trigger": {"timeInterval": -60, "repeats": true})") },
        { R"("repeats-every-30")",
            entry("repeats-every-30",
                dueSoon + R"(, "trigger": {"timeInterval": 30, "repeats": true})") },
        { R"("once-after-0")",
            entry("once-after-0", dueSoon + R"(, "trigger": {"timeInterval": 0})") },
        { R"("repeats-beyond-2261")",
            entry("repeats-beyond-2261",
                dueSoon + R"(, "trigger": {"timeInterval": 1e300, "repeats": true})") },
        { R"("due-after-2261")", entry("due-after-2261", R"("dueDate": 1e13)") },
        { R"("due-before-1678")", entry("due-before-1678", R"("dueDate": -1e11)") },
        { R"("title-not-text")",
            R"({"identifier": "title-not-text", "title": 5, )" + dueSoon + "}" },
        { R"("trigger-not-an-object")",
            entry("trigger-not-an-object", dueSoon + R"(, "trigger": 60)") },
        { "a notification request needs an identifier", "{" + dueSoon + "}" },
    };
    // "kept" goes first, then every dropped entry, all in one list.
    std::string document = R"({"version": 1, "pending": [)" + entry("kept", dueSoon);
    for (const auto& c : dropped)
        document += ", " + c.json;
    document += "]}";
    const QDir dir(m_stateDir.path());
    {
        QFile file(dir.filePath("notifications-pending.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(document.c_str());
    }

    makeCenter();
    EXPECT_THAT(pendingIdentifiers(), ElementsAre("kept"));
    for (const auto& c : dropped) {
        SCOPED_TRACE(c.logged);
        // One log line per dropped entry, named by its identifier or, without one, by what it
        // lacks.
        EXPECT_EQ(m_logs.count("a pending notification was dropped: " + c.logged), 1u);
    }
    // The next write leaves them out, so the file as it was is kept beside it.
    const auto copies = dir.entryList({ "notifications-pending.json.*.unreadable" });
    ASSERT_EQ(copies.size(), 1);
    QFile copy(dir.filePath(copies.front()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The copy is the whole document byte for byte, dropped entries included.
    EXPECT_EQ(copy.readAll().toStdString(), document);
}

TEST_F(UserNotificationCenterTest, anUnreadableKeptAnswerIsKeptAsideAndTheProgramStarts)
{
    // Each document is rejected for a different reason: a number where text is expected, null,
    // text options, options out of what the centre accepts, an unknown status, an unknown version,
    // or a list instead of an object.
    const std::vector<const char*> documents {
        R"({"version": 1, "status": 2, "options": 6})",
        R"({"version": 1, "status": null, "options": 6})",
        R"({"version": 1, "status": "authorized", "options": "sound"})",
        R"({"version": 1, "status": "authorized", "options": -1})",
        R"({"version": 1, "status": "authorized", "options": 1e300})",
        R"({"version": 1, "status": "authorized", "options": 1024})",
        R"({"version": 1, "status": "maybe"})",
        R"({"version": 7, "status": "authorized", "options": 6})",
        R"(["authorized"])",
    };
    const QDir dir(m_stateDir.path());
    const QString path = dir.filePath("notifications-authorization.json");
    for (const auto* document : documents) {
        SCOPED_TRACE(document);
        {
            QFile file(path);
            // Truncate, since the documents differ in length.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(document);
        }
        // Log counts add up over the loop, so the count is taken relative.
        const auto before = m_logs.count("kept aside");
        makeCenter(false);
        std::optional<UNNotificationSettings> settings;
        m_center->getNotificationSettings([&](UNNotificationSettings s) { settings = s; });
        ASSERT_TRUE(settings);
        // A rejected answer reads as none given.
        EXPECT_EQ(settings->authorizationStatus, UNAuthorizationStatus::notDetermined);
        EXPECT_EQ(m_logs.count("kept aside"), before + 1);
        // The rejected file is moved, not left in place.
        EXPECT_FALSE(QFile::exists(path));
        const auto aside = dir.entryList({ "notifications-authorization.json.*.unreadable" });
        ASSERT_EQ(aside.size(), 1);
        QFile kept(dir.filePath(aside.front()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray(document));
        // Removed so the next case again finds exactly one copy.
        ASSERT_TRUE(kept.remove());
        m_center.reset();
    }

    // The user is asked again, and the new answer is kept.
    makeCenter();
    EXPECT_EQ(m_prompts, 1);
    m_center.reset();
    // The answer from the line above was kept: no second prompt.
    makeCenter();
    EXPECT_EQ(m_prompts, 1);
}

// Titles and identifiers come from the user's reminders and other programs' files: bytes
// that are not UTF-8 must not stop the writer (which runs on a thread of its own).
TEST_F(UserNotificationCenterTest, textThatIsNotUtf8IsKeptAsValidUtf8)
{
    // The UTF-8 sequence each invalid byte run is expected to become.
    const std::string replacement = "\xEF\xBF\xBD";
    makeCenter();
    // Split so the hex escape stops after FF; "\xFF1" would read the 1 as another hex digit.
    auto request = reminderRequest("r\xFF"
                                   "1",
        "Caf\xE9 at 10", 3600);
    // A lead byte without its continuation: it becomes one replacement, and "(" stays.
    request.content.title = "\xC3(";
    request.content.categoryIdentifier = "remi\x80nders";
    ASSERT_EQ(add(request), std::nullopt);
    // Forces the write so the file can be read here.
    m_center->flush();

    QFile file(QDir(m_stateDir.path()).filePath("notifications-pending.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Parses without exceptions; an invalid document comes back discarded.
    const auto document = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    ASSERT_FALSE(document.is_discarded());

    m_center.reset();
    // A new centre reads the file back, so the checks below see what was written.
    makeCenter(false);
    std::vector<UNNotificationRequest> pending;
    m_center->getPendingNotificationRequests(
        [&](std::vector<UNNotificationRequest> requests) { pending = std::move(requests); });
    ASSERT_EQ(pending.size(), 1u);
    // Each field's invalid byte is replaced, the rest kept.
    EXPECT_EQ(pending[0].identifier, "r" + replacement + "1");
    EXPECT_EQ(pending[0].content.title, replacement + "(");
    EXPECT_EQ(pending[0].content.body, "Caf" + replacement + " at 10");
    EXPECT_EQ(pending[0].content.categoryIdentifier, "remi" + replacement + "nders");

    // The caller's own bytes still name it.
    m_center->removePendingNotificationRequests({ "r\xFF"
                                                  "1" });
    // The test expects removal by the caller's original bytes to find the request stored under the
    // replaced form.
    EXPECT_THAT(pendingIdentifiers(), IsEmpty());
}

// The clock is armed for the next due time; when it jumps past it at once, the overdue request
// fires and the clock is armed for the next one.
TEST_F(UserNotificationCenterTest, anOverdueRequestFiresAtOnceWhenTheClockJumpsOverASuspend)
{
    auto& server = startServer();
    makeCenter();
    waitForServer(true);
    ASSERT_EQ(add(reminderRequest("soon", "Due during the suspend", 60)), std::nullopt);
    ASSERT_EQ(add(reminderRequest("later", "Due after waking", 7200)), std::nullopt);
    // Waits until the centre has armed the clock for start + 60, so the jump below really skips an
    // armed time.
    ASSERT_TRUE(test::settleUntil(
        [&] { return m_clock->armedAt() == std::optional(dateByAdding(start, 60)); },
        "the wall clock armed for the first request"));

    // From start to start + 3600 in one step, past "soon" but before "later".
    advance(3600); // an hour asleep: the wall clock jumps on waking
    ASSERT_TRUE(waitForNotifyCalls(1));
    EXPECT_EQ(server.notifyCalls().front().body, "Due during the suspend");
    EXPECT_THAT(pendingIdentifiers(), ElementsAre("later"));
    // Re-armed for "later" at start + 7200.
    EXPECT_EQ(m_clock->armedAt(), dateByAdding(start, 7200));
}

// With a 300 ms timeout, an unanswered Notify puts the request back among the pending and counts
// as no server, logged once.
TEST_F(UserNotificationCenterTest, aHungServerTimesOutAndTheRequestStaysPending)
{
    m_callTimeoutMs = 300;
    auto& server = startServer();
    makeCenter();
    waitForServer(true);
    server.setHangs(true);
    ASSERT_EQ(add(reminderRequest("r1", "Call Anna", 5)), std::nullopt);
    advance(5);
    ASSERT_TRUE(waitForNotifyCalls(1));
    // Polls until the timed-out request is listed as pending again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pendingIdentifiers().empty(); }, 30000));
    EXPECT_THAT(pendingIdentifiers(), ElementsAre("r1"));
    EXPECT_THAT(deliveredIdentifiers(), IsEmpty());
    EXPECT_EQ(m_logs.count("no notification server"), 1);
}

// A loaded machine can leave a running server too slow to answer once; it says nothing when it
// answers again, so the centre asks it again while requests are overdue, and only then.
TEST_F(UserNotificationCenterTest, aServerThatWasTooSlowIsAskedAgainWhileRequestsAreOverdue)
{
    // Short timeout, so the server counts as too slow within the test.
    m_callTimeoutMs = 300;
    auto& server = startServer();
    makeCenter();
    waitForServer(true);
    // The clock's own time, still equal to the file's start since nothing has advanced.
    const auto start = m_clock->now();
    server.setHangs(true);
    ASSERT_EQ(add(reminderRequest("r1", "Call Anna", 5)), std::nullopt);
    ASSERT_EQ(add(reminderRequest("r2", "Water the plants", 3600)), std::nullopt);
    advance(5);
    ASSERT_TRUE(waitForNotifyCalls(1));
    // r1 was due at start + 5; the centre arms the clock 30 seconds later, at start + 35, to ask
    // the silent server again.
    ASSERT_TRUE(test::settleUntil(
        [&] { return m_clock->armedAt() == std::optional(dateByAdding(start, 35)); },
        "the wall clock armed to ask the silent server again"));
    // Nothing delivered while the server stays silent.
    EXPECT_THAT(deliveredIdentifiers(), IsEmpty());

    server.setHangs(false);
    // From start + 5 to start + 35, the retry time: the second Notify is answered.
    advance(30);
    ASSERT_TRUE(waitForNotifyCalls(2));
    ASSERT_TRUE(test::settleUntil(
        [&] { return deliveredIdentifiers() == std::vector<std::string> { "r1" }; },
        "the overdue request delivered once the server answers"));
    // Nothing overdue any more: the clock waits for the next request, not for the server.
    ASSERT_TRUE(test::settleUntil(
        [&] { return m_clock->armedAt() == std::optional(dateByAdding(start, 3600)); },
        "the wall clock armed for the next request"));
}

// Each bad request is refused with a code, and none of them is left pending.
TEST_F(UserNotificationCenterTest, refusesRequestsItCannotSchedule)
{
    struct Case {
        const char* name;
        UNNotificationRequest request;
        UNError::Code code;
    };
    auto repeating = reminderRequest("r", "x", 30);
    // The trigger is held optionally; this one is set by reminderRequest.
    repeating.trigger->repeats = true;
    // An empty identifier is an invalid request; every bad interval is an invalid trigger, as is
    // repeating every 30 seconds.
    const std::vector<Case> cases {
        { "no identifier", reminderRequest("", "x", 60), UNError::Code::invalidRequest },
        { "zero interval", reminderRequest("r", "x", 0), UNError::Code::invalidTrigger },
        { "negative interval", reminderRequest("r", "x", -5), UNError::Code::invalidTrigger },
        { "not a number", reminderRequest("r", "x", std::nan("")), UNError::Code::invalidTrigger },
        { "infinite", reminderRequest("r", "x", std::numeric_limits<double>::infinity()),
            UNError::Code::invalidTrigger },
        { "repeating under a minute", repeating, UNError::Code::invalidTrigger },
        // Its due date would overflow a `Date` and wrap round to a moment long past.
        { "beyond the dates a Date holds", reminderRequest("r", "x", 1e12),
            UNError::Code::invalidTrigger },
    };
    // Authorized, so refusals come from the requests themselves.
    makeCenter();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = add(c.request);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code, c.code);
    }
    // Refused requests leave nothing pending.
    EXPECT_THAT(pendingIdentifiers(), IsEmpty());
}

// A denial is kept like a grant; only resetAuthorization lets the user be asked again.
TEST_F(UserNotificationCenterTest, keepsTheUsersAnswerToThePermissionRequest)
{
    m_promptAnswer = false;
    makeCenter();
    EXPECT_EQ(m_prompts, 1);
    auto error = add(reminderRequest("r1", "x", 60));
    ASSERT_TRUE(error.has_value());
    // Adding is refused while notifications are not allowed.
    EXPECT_EQ(error->code, UNError::Code::notificationsNotAllowed);

    m_center.reset();
    // requestAuthorization runs again, yet the kept denial answers it without a prompt.
    makeCenter(); // asks again, but the answer is known
    EXPECT_EQ(m_prompts, 1);
    std::optional<UNNotificationSettings> settings;
    m_center->getNotificationSettings([&](UNNotificationSettings s) { settings = s; });
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->authorizationStatus, UNAuthorizationStatus::denied);

    // Forgets the kept answer, so the next request prompts again.
    m_center->resetAuthorization();
    m_promptAnswer = true;
    bool granted = false;
    m_center->requestAuthorization(
        UNAuthorizationOptions::alert, [&](bool g, auto) { granted = g; });
    EXPECT_TRUE(granted);
    EXPECT_EQ(m_prompts, 2);
}

// A provisional request is granted without asking; notices then go out quietly until a full
// request, which prompts once, makes the status authorized.
TEST_F(UserNotificationCenterTest, provisionalAuthorizationIsQuietUntilTheUserAgrees)
{
    auto& server = startServer();
    makeCenter(false);
    waitForServer(true);
    bool granted = false;
    m_center->requestAuthorization(UNAuthorizationOptions::alert | UNAuthorizationOptions::sound
            | UNAuthorizationOptions::provisional,
        [&](bool g, auto) { granted = g; });
    EXPECT_TRUE(granted);
    // No prompt for provisional authorization.
    EXPECT_EQ(m_prompts, 0);

    ASSERT_EQ(add(reminderRequest("r1", "Call Anna", 5)), std::nullopt);
    advance(5);
    ASSERT_TRUE(waitForNotifyCalls(1));
    // Quiet while provisional: urgency 0 and no sound hint, although the request is time-sensitive
    // and has a sound.
    EXPECT_EQ(server.notifyCalls().front().hints.value("urgency").toUInt(), 0u);
    EXPECT_FALSE(server.notifyCalls().front().hints.contains("sound-name"));

    // A full request prompts now.
    m_center->requestAuthorization(
        UNAuthorizationOptions::alert | UNAuthorizationOptions::sound, [](bool, auto) {});
    EXPECT_EQ(m_prompts, 1);
    std::optional<UNNotificationSettings> settings;
    m_center->getNotificationSettings([&](UNNotificationSettings s) { settings = s; });
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->authorizationStatus, UNAuthorizationStatus::authorized);
    EXPECT_EQ(settings->alertStyle, UNAlertStyle::alert);
    EXPECT_EQ(settings->soundSetting, UNNotificationSetting::enabled);
}

// The settings report whether a server answers; each subscription here gets the value current at
// that moment.
TEST_F(UserNotificationCenterTest, settingsSayWhetherAServerAnswers)
{
    makeCenter();
    waitForServer(false);
    std::vector<UNNotificationSettings> seen;
    // The token keeps the subscription alive to the end of the test.
    auto token = m_center->notificationSettings().sink(
        [&](const UNNotificationSettings& s) { seen.push_back(s); });
    startServer();
    waitForServer(true);
    auto again = m_center->notificationSettings().sink(
        [&](const UNNotificationSettings& s) { seen.push_back(s); });

    // The test expects exactly two values: one from each subscription, taken before and after the
    // server appears.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].isServerAvailable);
    // No server means no alert style, even when authorized.
    EXPECT_EQ(seen[0].alertStyle, UNAlertStyle::none);
    EXPECT_TRUE(seen[1].isServerAvailable);
    EXPECT_EQ(seen[1].alertStyle, UNAlertStyle::alert);
    EXPECT_EQ(seen[1].authorizationStatus, UNAuthorizationStatus::authorized);
    EXPECT_THAT(seen[1].serverCapabilities, testing::Contains("actions"));
}

// A connection of its own that nobody else holds serves the centre and ends with it: Qt's
// D-Bus thread tears it down once the centre lets go, and must then find nothing of the
// centre's still connected to it (under ThreadSanitizer, a read of the centre's objects from
// that thread while they are freed fails this test).
TEST_F(UserNotificationCenterTest, keepsWorkingOnAConnectionOnlyItHoldsAndEndsWithIt)
{
    // A private connection under its own name, handed to the centre through m_connection.
    const auto name = QStringLiteral("tidemark-test-centre-connection");
    m_connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    ASSERT_TRUE(m_connection->isConnected());
    auto& server = startServer();
    makeCenter();
    waitForServer(true);
    // The test drops its handle and then the bus's named one, so the centre's copy keeps the
    // connection alive.
    m_connection.reset();
    QDBusConnection::disconnectFromBus(name); // the centre holds the only references now

    ASSERT_EQ(add(reminderRequest("r1", "Water the plants", 1)), std::nullopt);
    advance(1);
    ASSERT_TRUE(waitForNotifyCalls(1));
    // The answer comes back over the centre's own connection.
    server.invokeAction(server.notifyCalls().back().id, QStringLiteral("default"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_delegate->responses.empty(); }, 30000))
        << "the user's answer did not reach the delegate";
    EXPECT_EQ(m_delegate->responses.front().second, "r1");

    // The centre's copy of the connection goes with it.
    m_center.reset();
}

// The real clock rings at once for a time already past and shortly for one 50 ms ahead.
TEST(SystemWallClockTest, ringsForAnAlarmThatIsDueAndAtOnceForOneThatIsOverdue)
{
    SystemWallClock clock;
    // Counts each alarm signal; wait() returns when a new one arrives.
    QSignalSpy rang(&clock, &WallClock::alarm);

    // An hour in the past must still ring, as after a suspend.
    clock.wakeAt(dateByAdding(clock.now(), -3600)); // missed while asleep
    ASSERT_TRUE(rang.wait(30000));

    clock.wakeAt(dateByAdding(clock.now(), 0.05));
    ASSERT_TRUE(rang.wait(30000));
    // One ring per wakeAt, two in all.
    EXPECT_EQ(rang.count(), 2);
}

} // namespace
} // namespace tidemark

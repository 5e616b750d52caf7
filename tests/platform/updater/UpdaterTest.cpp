/*
 * Tests the updater from version ordering and feed parsing up to checks, dialogs and scheduling. A
 * FeedServer answers HTTP requests on loopback with whatever response the test has set for each
 * path. Each Updater is built from configurationFor and pointed at that server, and check() runs
 * one check to its end by spinning the event loop. RecordingUserDriver records what a check chose
 * to show, as strings in order. StepTimers replaces the rx timer source while it lives, so
 * automatic checks can be fired by hand instead of waited for.
 */
#include "platform/updater/Updater.hpp"
#include "platform/reactive/Timer.hpp"
#include "platform/updater/Appcast.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <chrono>
#include <map>

namespace tidemark {
namespace {

// Each pair is checked both ways, so the result must change sign when the arguments swap and must
// be exactly -1, 0 or 1. The cases expect numeric segments to compare as numbers ("1.10" after
// "1.9", "000100" after "99") and missing trailing segments to count as zero. They also expect a
// pre-release tag to sort before its release, with rc after beta, a leading v in either case to be
// ignored, and the empty string to come first.
TEST(VersionTest, comparesLikePeopleRead)
{
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    // The 30-digit pair is far past any 64-bit integer and differs only in its last three digits,
    // 890 against 889, so the segments cannot simply be parsed into a fixed-size number.
    const Case cases[] = {
        { "1.10", "1.9", 1 },
        { "1.2.5", "1.2.5", 0 },
        { "1.2", "1.2.0", 0 },
        { "1.2.0.1", "1.2", 1 },
        { "126", "125", 1 },
        { "2", "10", -1 },
        { "1.0b2", "1.0", -1 },
        { "1.0b2", "1.0b10", -1 },
        { "1.0.1", "1.0b1", 1 },
        { "1.0rc1", "1.0beta3", 1 },
        { "v1.3", "V1.3", 0 },
        { "000100", "99", 1 },
        { "123456789012345678901234567890", "123456789012345678901234567889", 1 },
        { "", "1", -1 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(compareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}

// The channel declares the sparkle prefix that both item builders use for their version fields.
// feedHead without feedTail gives a document that is not well formed, and a case below uses it
// that way.
const char* const feedHead = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
<channel><title>Tidemark</title>)";
const char* const feedTail = "</channel></rss>";

std::string feed(const std::string& items)
{
    return feedHead + items + feedTail;
}

// Puts both versions as sparkle attributes on the enclosure, with the download URL derived from
// the short version.
std::string enclosureItem(const std::string& version, const std::string& shortVersion)
{
    return "<item><title>Version " + shortVersion + "</title>"
        + "<enclosure url=\"https://tidemark.app/Tidemark-" + shortVersion + ".tar.gz\" "
        + "sparkle:version=\"" + version + "\" sparkle:shortVersionString=\"" + shortVersion
        + "\" length=\"100\" type=\"application/octet-stream\"/></item>";
}

// Puts both versions as sparkle child elements and adds a link element; the enclosure here is
// fixed and carries no version.
std::string elementItem(const std::string& version, const std::string& shortVersion)
{
    return "<item><title>Version " + shortVersion + "</title><sparkle:version>" + version
        + "</sparkle:version><sparkle:shortVersionString>" + shortVersion
        + "</sparkle:shortVersionString><link>https://tidemark.app</link>"
        + "<enclosure url=\"https://tidemark.app/t.tar.gz\" length=\"1\" type=\"x\"/></item>";
}

// Three items go in, but the one with no version in either form is dropped, leaving two. For the
// enclosure form, the title, both versions and the download URL are read, and the last two fields
// stay empty. The 1.2.6 item is both the last and the highest here, and its link element becomes
// infoUrl.
TEST(AppcastTest, readsBothFormsOfVersion)
{
    auto appcast = parseAppcast(feed(enclosureItem("124", "1.2.4") + elementItem("126", "1.2.6")
        + "<item><title>No version</title></item>"));
    ASSERT_TRUE(appcast.isSuccess()) << appcast.error();
    ASSERT_EQ(appcast.value().items.size(), 2u);
    EXPECT_EQ(appcast.value().items[0],
        (AppcastItem { "Version 1.2.4", "124", "1.2.4",
            "https://tidemark.app/Tidemark-1.2.4.tar.gz", "", "" }));
    EXPECT_EQ(appcast.value().newestItem()->displayVersionString, "1.2.6");
    EXPECT_EQ(appcast.value().newestItem()->infoUrl, "https://tidemark.app");
}

// Answers every request on loopback with the response set for its path.
class FeedServer {
public:
    // Status defaults to 200, so a response given only a body is served as a success.
    struct Response {
        int status = 200;
        std::string body;
    };

    // The proxy setting is application-wide and is not restored afterwards, so later tests in the
    // same process also connect directly.
    FeedServer()
    {
        // Loopback only, even where the environment names a proxy.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // Listening without a port lets the system pick a free one, which url() then reads back.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One newConnection signal can stand for several waiting sockets, so the loop drains
            // them all.
            while (auto* socket = m_server.nextPendingConnection()) {
                QObject::connect(
                    socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_server.serverPort()) + path;
    }

    // Responses are looked up per request, so a test may change them between checks. requests
    // counts complete request heads, not connections.
    std::map<std::string, Response> responses;
    int requests = 0;

private:
    // Bytes are collected per socket until the blank line that ends the head, because a head may
    // arrive over several readyRead signals; any request body is ignored. A path with no set
    // response gets 404 "Not here". Only 200 and 404 get their usual reason phrase, and every
    // other status says "Error".
    void answer(QTcpSocket* socket)
    {
        auto& buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        ++requests;
        // For "GET /appcast.xml HTTP/1.1" the second space-separated token is "/appcast.xml"; any
        // query string would stay part of that key.
        auto path = buffer.split(' ').value(1).toStdString();
        // Clearing the buffer once a head is complete means a later request would start from empty
        // bytes.
        m_buffers.erase(socket);
        auto it = responses.find(path);
        Response response = it == responses.end() ? Response { 404, "Not here" } : it->second;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status)
            + (response.status == 200        ? " OK"
                    : response.status == 404 ? " Not Found"
                                             : " Error")
            + "\r\nContent-Type: application/rss+xml\r\nContent-Length: "
            + QByteArray::number(static_cast<qsizetype>(response.body.size()))
            + "\r\nConnection: close\r\n\r\n" + QByteArray::fromStdString(response.body);
        // Content-Length and Connection: close, followed by closing the socket, tell the client
        // where the body ends.
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    std::map<QTcpSocket*, QByteArray> m_buffers;
};

// The "error " prefix lets tests below pick out failures with starts_with and then search the
// message.
class RecordingUserDriver : public UpdaterUserDriver {
public:
    std::vector<std::string> shown;
    void showUpdateFound(const AppcastItem& item) override
    {
        shown.push_back("found " + item.displayVersionString);
    }
    void showUpdateNotFound() override { shown.push_back("up to date"); }
    void showUpdaterError(const UpdaterError& error) override
    {
        shown.push_back("error " + error.message);
    }
};

// By default the installed build is "125" shown as "1.2.5", matching the feed items: "125" is up
// to date and "126" is newer.
UpdaterConfiguration configurationFor(std::string url, std::string version = "125")
{
    UpdaterConfiguration configuration;
    configuration.feedUrl = std::move(url);
    configuration.currentVersion = std::move(version);
    configuration.currentDisplayVersion = "1.2.5";
    return configuration;
}

// The result arrives through the callback while the event loop spins. After 20 seconds without it,
// the test records a failure and this returns an empty optional, which callers assert on.
std::optional<UpdateCheckResult> check(Updater& updater)
{
    std::optional<UpdateCheckResult> result;
    updater.checkForUpdateInformation([&](const UpdateCheckResult& r) { result = r; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 20000))
        ADD_FAILURE() << "the check did not end";
    return result;
}

// One server serves every case at the same path, each with its own response and a fresh Updater.
// Statuses 403, 404 and 500 count as notServed, while 502 and 504 count as unreachable.
TEST(UpdaterTest, checksFeedsServedOnLoopback)
{
    using Kind = UpdaterError::Kind;
    struct Case {
        const char* name;
        FeedServer::Response response;
        const char* currentVersion;
        // A newer display version, "" for up to date, or the error's kind.
        std::variant<std::string, Kind> expected;
        const char* messagePart = "";
    };
    const Case cases[] = {
        { "newer on the enclosure",
            { 200, feed(enclosureItem("124", "1.2.4") + enclosureItem("126", "1.2.6")) }, "125",
            std::string("1.2.6") },
        { "newer in elements, 1.10 after 1.9",
            { 200, feed(elementItem("1.9", "1.9") + elementItem("1.10", "1.10")) }, "1.9",
            std::string("1.10") },
        { "the same version", { 200, feed(enclosureItem("125", "1.2.5")) }, "125", std::string() },
        { "only older ones", { 200, feed(enclosureItem("99", "0.9")) }, "125", std::string() },
        { "no releases yet", { 200, feed("") }, "125", std::string() },
        { "not well formed", { 200, feedHead + enclosureItem("126", "1.2.6") }, "125",
            Kind::malformed, "could not be read" },
        { "a web page", { 200, "<html><body>Moved</body></html>" }, "125", Kind::malformed,
            "not an RSS feed" },
        { "empty", { 200, "" }, "125", Kind::malformed, "could not be read" },
        { "no versions", { 200, feed("<item><title>1.3</title></item>") }, "125", Kind::malformed,
            "gives a version" },
        // The server answered: it has nothing there, which is not a network that failed.
        { "not found", { 404, "Not found" }, "125", Kind::notServed, "the server answered 404" },
        { "forbidden", { 403, "No" }, "125", Kind::notServed, "the server answered 403" },
        { "server error", { 500, "Oops" }, "125", Kind::notServed, "the server answered 500" },
        // A gateway answered for a server it could not reach.
        { "bad gateway", { 502, "" }, "125", Kind::unreachable,
            "a gateway on the way answered 502" },
        { "gateway timeout", { 504, "" }, "125", Kind::unreachable,
            "a gateway on the way answered 504" },
    };
    FeedServer server;
    for (const auto& c : cases) {
        server.responses["/appcast.xml"] = c.response;
        Updater updater(configurationFor(server.url("/appcast.xml"), c.currentVersion), nullptr);
        auto result = check(updater);
        ASSERT_TRUE(result) << c.name;
        if (auto* version = std::get_if<std::string>(&c.expected)) {
            ASSERT_TRUE(result->isSuccess()) << c.name << ": " << result->error().message;
            if (version->empty()) {
                EXPECT_TRUE(result->value().isUpToDate()) << c.name;
            } else {
                ASSERT_FALSE(result->value().isUpToDate()) << c.name;
                EXPECT_EQ(result->value().update->displayVersionString, *version) << c.name;
            }
        } else {
            ASSERT_FALSE(result->isSuccess()) << c.name;
            EXPECT_EQ(result->error().kind, std::get<Kind>(c.expected)) << c.name;
            EXPECT_NE(result->error().message.find(c.messagePart), std::string::npos)
                << c.name << ": " << result->error().message;
            // Every error message names the feed path, so the address appears in the message even
            // though the dialog texts tested later leave it out.
            EXPECT_NE(result->error().message.find("/appcast.xml"), std::string::npos) << c.name;
        }
    }
}

// The server below takes a free port and closes again at the end of its block, so connecting to
// that port afterwards is refused and the check fails as unreachable.
TEST(UpdaterTest, anUnreachableOrMissingFeedIsAClearError)
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    quint16 closedPort = 0;
    {
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        closedPort = server.serverPort();
    }
    Updater unreachable(
        configurationFor("http://127.0.0.1:" + std::to_string(closedPort) + "/a.xml"), nullptr);
    auto result = check(unreachable);
    ASSERT_TRUE(result && !result->isSuccess());
    EXPECT_EQ(result->error().kind, UpdaterError::Kind::unreachable);
    EXPECT_NE(result->error().message.find("could not be reached"), std::string::npos)
        << result->error().message;

    // An empty address, a non-HTTP scheme and text that is no URL all count as having no feed.
    // Even after startUpdater, such an updater cannot check, and an explicit check still ends with
    // a noFeed result rather than never ending.
    for (const char* address : { "", "ftp://tidemark.app/appcast.xml", "not a url at all" }) {
        Updater updater(configurationFor(address), nullptr);
        updater.startUpdater();
        EXPECT_FALSE(updater.canCheckForUpdates()) << address;
        auto noFeed = check(updater);
        ASSERT_TRUE(noFeed && !noFeed->isSuccess()) << address;
        EXPECT_EQ(noFeed->error().kind, UpdaterError::Kind::noFeed) << address;
    }
}

// The network part is a module loaded at the first check: the standard one is found from
// the build tree, and one that cannot be loaded fails that check as this installation's
// fault, not the feed's: the log says which module and why, the person that a reinstall
// mends it; no request is made.
TEST(UpdaterTest, theNetworkModuleIsLoadedAtTheFirstCheckAndAMissingOneIsAClearError)
{
    // With no override, the standard module must already exist at the path updaterNetworkModule()
    // returns in the build tree.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(updaterNetworkModule())))
        << updaterNetworkModule();

    FeedServer server;
    server.responses["/appcast.xml"] = { 200, feed(enclosureItem("126", "1.2.6")) };
    auto configuration = configurationFor(server.url("/appcast.xml"));
    configuration.networkModule = "/nonexistent/tidemark-updater-network.so";
    auto driver = std::make_shared<RecordingUserDriver>();
    Updater updater(configuration, driver);
    updater.startUpdater();
    // A check the user starts goes through the driver, which must show exactly one entry. That
    // entry names the module and its path but never the feed, because loading the module fails
    // before any request is made.
    updater.checkForUpdates();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !driver->shown.empty(); }, 20000))
        << "the check without its module did not end";
    ASSERT_EQ(driver->shown.size(), 1u);
    EXPECT_NE(driver->shown[0].find("error"), std::string::npos) << driver->shown[0];
    EXPECT_NE(driver->shown[0].find("/nonexistent/tidemark-updater-network.so"), std::string::npos)
        << driver->shown[0];
    EXPECT_NE(driver->shown[0].find("network module"), std::string::npos) << driver->shown[0];
    EXPECT_EQ(driver->shown[0].find("feed"), std::string::npos)
        << "the feed was never asked: " << driver->shown[0];
    ASSERT_TRUE(updater.lastResult() && !updater.lastResult()->isSuccess());
    EXPECT_EQ(updater.lastResult()->error().kind, UpdaterError::Kind::notInstalled);
    const auto shown = updaterErrorText(configuration, updater.lastResult()->error());
    EXPECT_EQ(shown.text,
        "Part of Tidemark is missing from this installation, so it can't check for updates. "
        "Reinstalling Tidemark mends it.");
    // No request reached the server, yet checking stays possible, so the person can try again
    // after reinstalling.
    EXPECT_EQ(server.requests, 0);
    EXPECT_TRUE(updater.canCheckForUpdates());

    // The same check with the standard module reaches the feed.
    Updater standard(configurationFor(server.url("/appcast.xml")), nullptr);
    auto found = check(standard);
    ASSERT_TRUE(found && found->isSuccess()) << (found ? found->error().message : "");
    ASSERT_FALSE(found->value().isUpToDate());
    // The one request proves that the standard module loaded and fetched the feed.
    EXPECT_EQ(server.requests, 1);
}

TEST(UpdaterTest, theUserDriverShowsWhatTheKindOfCheckCallsFor)
{
    FeedServer server;
    server.responses["/new.xml"] = { 200, feed(enclosureItem("126", "1.2.6")) };
    server.responses["/same.xml"] = { 200, feed(enclosureItem("125", "1.2.5")) };
    auto driver = std::make_shared<RecordingUserDriver>();

    Updater updater(configurationFor(server.url("/same.xml")), driver);
    // Before startUpdater no check is possible. Starting, running a check and finishing it each
    // emit canCheckForUpdatesChanged, which gives the count of three below.
    QSignalSpy canCheck(&updater, &Updater::canCheckForUpdatesChanged);
    QSignalSpy finished(&updater, &Updater::checkFinished);
    EXPECT_FALSE(updater.canCheckForUpdates());
    updater.startUpdater();
    EXPECT_TRUE(updater.canCheckForUpdates());

    updater.checkForUpdates();
    EXPECT_FALSE(updater.canCheckForUpdates());
    // One request and one "up to date" entry show that this second call started nothing.
    updater.checkForUpdates(); // while one runs: ignored
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 20000));
    EXPECT_TRUE(updater.canCheckForUpdates());
    EXPECT_EQ(server.requests, 1);
    EXPECT_EQ(driver->shown, std::vector<std::string> { "up to date" });
    EXPECT_EQ(canCheck.count(), 3); // started, checking, done

    updater.checkForUpdatesInBackground();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }, 20000));
    // A background check that finds nothing new shows nothing; the one found by the next
    // controller is shown.
    EXPECT_EQ(driver->shown.size(), 1u); // nothing new: a background check stays quiet

    StandardUpdaterController controller(configurationFor(server.url("/new.xml")), true, driver);
    // The controller's check is observed through the updater it exposes.
    QSignalSpy controllerFinished(&controller.updater(), &Updater::checkFinished);
    controller.checkForUpdates();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controllerFinished.count() == 1; }, 20000));
    EXPECT_EQ(driver->shown.back(), "found 1.2.6");

    // A check the user asked for that fails says why, whether the feed is no feed or out
    // of reach.
    server.responses["/page.xml"] = { 200, "<html>maintenance</html>" };
    // A port closed the same way as above gives the refused connection for the second failure
    // case.
    quint16 closedPort = 0;
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        closedPort = closed.serverPort();
    }
    const std::pair<std::string, std::string> failures[] = {
        { server.url("/page.xml"), "not an RSS feed" },
        { "http://127.0.0.1:" + std::to_string(closedPort) + "/a.xml", "could not be reached" },
    };
    // Each failing check the user asked for adds exactly one error entry, and that entry carries
    // the reason phrase for its kind.
    for (const auto& [address, why] : failures) {
        StandardUpdaterController failing(configurationFor(address), true, driver);
        QSignalSpy failingFinished(&failing.updater(), &Updater::checkFinished);
        const auto shownBefore = driver->shown.size();
        failing.checkForUpdates();
        ASSERT_TRUE(QTest::qWaitFor([&] { return failingFinished.count() == 1; }, 20000));
        ASSERT_EQ(driver->shown.size(), shownBefore + 1) << address;
        EXPECT_TRUE(driver->shown.back().starts_with("error ")) << driver->shown.back();
        EXPECT_NE(driver->shown.back().find(why), std::string::npos) << driver->shown.back();
    }
}

// What the dialogs say, from the string tables, for each outcome: the program's name and
// versions, what went wrong in the person's terms (never the feed's address, a module's path
// or the network's own words), and buttons named for what they do.
TEST(UpdaterTest, theDialogsSayWhatHappenedAndWhatCanBeDone)
{
    using Kind = UpdaterError::Kind;
    const auto configuration = configurationFor("https://updates.test/appcast.xml");
    // The detail message holds the feed address and the network's own words. Only the kind decides
    // the dialog text, and for each kind the text must leave the host out.
    const UpdaterError detail { Kind::unreachable,
        "The update feed at https://updates.test/appcast.xml could not be reached: Connection "
        "refused." };
    struct Case {
        Kind kind;
        std::string text;
    };
    const Case cases[] = {
        { Kind::unreachable,
            "The update server couldn't be reached. Check the internet connection, or try again "
            "later." },
        { Kind::notServed,
            "The update server answered, but it has no update information for Tidemark. Try "
            "again later." },
        { Kind::malformed,
            "The update server sent something other than update information. Try again later." },
        { Kind::noFeed,
            "This copy of Tidemark has no update server to ask. Updates come through your "
            "system's package manager." },
        { Kind::notInstalled,
            "Part of Tidemark is missing from this installation, so it can't check for updates. "
            "Reinstalling Tidemark mends it." },
    };
    for (const Case& c : cases) {
        const auto shown = updaterErrorText(configuration, { c.kind, detail.message });
        EXPECT_EQ(shown.title, "Couldn't check for updates");
        EXPECT_EQ(shown.text, c.text);
        EXPECT_EQ(shown.text.find("updates.test"), std::string::npos);
    }
    AppcastItem newer;
    newer.versionString = "126";
    newer.displayVersionString = "1.2.6";
    EXPECT_EQ(updateFoundText(configuration, newer),
        (UpdateDialogText { "Tidemark 1.2.6 is available",
            "You have version 1.2.5. Download the new one from its page, or install it through "
            "your system's package manager." }));
    EXPECT_EQ(upToDateText(configuration),
        (UpdateDialogText { "Tidemark is up to date", "Tidemark 1.2.5 is the newest version." }));

    // The desktop's message boxes show those texts, with their buttons.
    MessageBoxUserDriver driver(configuration);
    // Snapshots the top-level widgets, runs the call, and returns the first message box that was
    // not there before. It returns nullptr when the call opened none.
    const auto shownBox = [](auto show) -> QMessageBox* {
        const auto before = QApplication::topLevelWidgets();
        show();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && !before.contains(box))
                return box;
        }
        return nullptr;
    };
    QMessageBox* found = shownBox([&] { driver.showUpdateFound(newer); });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->windowTitle().toStdString(), "Tidemark");
    EXPECT_EQ(found->text().toStdString(), "<b>Tidemark 1.2.6 is available</b>");
    EXPECT_EQ(found->informativeText().toStdString(), updateFoundText(configuration, newer).text);
    QStringList buttons;
    for (QAbstractButton* button : found->buttons())
        buttons << button->text();
    // Sorting makes the check independent of the order the platform lays the buttons out in.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList { QStringLiteral("Download"), QStringLiteral("Not Now") }));
    EXPECT_EQ(found->defaultButton()->text(), QStringLiteral("Download"));
    // Each box is closed before the next call so that only the next call's box can be new.
    found->close();
    QMessageBox* failed = shownBox([&] { driver.showUpdaterError(detail); });
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->text().toStdString(), "<b>Couldn't check for updates</b>");
    // The detail is of kind unreachable, so the box shows the first case's text and not the detail
    // message.
    EXPECT_EQ(failed->informativeText().toStdString(), cases[0].text);
    failed->close();
    QMessageBox* none = shownBox([&] { driver.showUpdateNotFound(); });
    ASSERT_TRUE(none);
    EXPECT_EQ(none->informativeText().toStdString(), "Tidemark 1.2.5 is the newest version.");
    none->close();
}

// Timers that run only when the test fires them, one by one, and say how long they wait.
class StepTimers final : public rx::TimerSource {
public:
    struct Timer {
        std::chrono::milliseconds interval;
        std::shared_ptr<std::function<void()>> tick;
        bool running = true;
    };

    // The source in place before is saved and put back by the destructor, so only timers started
    // in this object's lifetime land here.
    StepTimers()
        : m_previous(&rx::timerSource())
    {
        rx::setTimerSource(this);
    }
    ~StepTimers() override { rx::setTimerSource(m_previous); }

    rx::Cancellable start(std::chrono::milliseconds interval, std::function<void()> tick) override
    {
        const std::size_t index = m_timers->size();
        m_timers->push_back({ interval, std::make_shared<std::function<void()>>(std::move(tick)) });
        // The weak pointer makes cancelling after this object is gone do nothing instead of
        // touching a freed list.
        return rx::Cancellable([timers = std::weak_ptr(m_timers), index] {
            if (auto list = timers.lock())
                (*list)[index].running = false;
        });
    }

    // The intervals of the timers still running, in the order they were started.
    std::vector<std::chrono::milliseconds> running() const
    {
        std::vector<std::chrono::milliseconds> intervals;
        for (const auto& timer : *m_timers) {
            if (timer.running)
                intervals.push_back(timer.interval);
        }
        return intervals;
    }

    // Ticks the running timer that waits `interval`; false when there is none.
    bool fire(std::chrono::milliseconds interval)
    {
        for (std::size_t i = 0; i < m_timers->size(); ++i) {
            // Copying the entry keeps the tick alive even if it starts new timers and the
            // push_back moves the list's storage.
            const auto timer = (*m_timers)[i];
            if (timer.running && timer.interval == interval) {
                (*timer.tick)();
                return true;
            }
        }
        return false;
    }

private:
    rx::TimerSource* m_previous;
    std::shared_ptr<std::vector<Timer>> m_timers = std::make_shared<std::vector<Timer>>();
};

// Starting schedules only the 30-second first wait and fetches nothing. Firing that wait must
// leave only the 24-hour timer running, so the first timer was cancelled when the daily one
// replaced it. A found update is shown even though the check was automatic.
TEST(UpdaterTest, withAFeedItChecksShortlyAfterTheStartThenOnceADay)
{
    using namespace std::chrono_literals;
    FeedServer server;
    server.responses["/appcast.xml"] = { 200, feed(enclosureItem("126", "1.2.6")) };
    auto driver = std::make_shared<RecordingUserDriver>();
    StepTimers timers;

    auto configuration = configurationFor(server.url("/appcast.xml"));
    configuration.automaticCheckInterval = 24h;
    configuration.firstAutomaticCheckDelay = 30s;
    Updater updater(configuration, driver);
    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.startUpdater();
    EXPECT_TRUE(updater.checksAutomatically());
    EXPECT_EQ(timers.running(), std::vector<std::chrono::milliseconds> { 30s });
    EXPECT_EQ(server.requests, 0) << "nothing is fetched before the first timer ends";

    // The start's wait ends: a quiet check, and the daily round in its place.
    ASSERT_TRUE(timers.fire(30s));
    EXPECT_EQ(timers.running(), std::vector<std::chrono::milliseconds> { 24h });
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 20000));
    EXPECT_EQ(server.requests, 1);
    EXPECT_EQ(driver->shown, std::vector<std::string> { "found 1.2.6" });

    // A day later, again; the round goes on.
    ASSERT_TRUE(timers.fire(24h));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }, 20000));
    EXPECT_EQ(server.requests, 2);
    EXPECT_EQ(timers.running(), std::vector<std::chrono::milliseconds> { 24h });
}

// A new StepTimers per case means running() sees only that case's updater. An empty or non-HTTP
// feed address, or a zero interval, leaves automatic checks off and no timer started.
TEST(UpdaterTest, withoutAFeedOrAnIntervalNothingIsScheduled)
{
    using namespace std::chrono_literals;
    FeedServer server;
    const struct {
        const char* name;
        std::string feed;
        std::chrono::seconds interval;
    } cases[] = {
        { "no feed", "", 24h },
        { "not a feed address", "ftp://127.0.0.1/appcast.xml", 24h },
        { "no interval", server.url("/appcast.xml"), 0s },
    };
    for (const auto& c : cases) {
        StepTimers timers;
        auto configuration = configurationFor(c.feed);
        configuration.automaticCheckInterval = c.interval;
        Updater updater(configuration, nullptr);
        updater.startUpdater();
        EXPECT_FALSE(updater.checksAutomatically()) << c.name;
        EXPECT_TRUE(timers.running().empty()) << c.name;
        // For these three addresses, isUpdateFeed holds just for the non-empty one that starts
        // with "http".
        EXPECT_EQ(isUpdateFeed(c.feed), !c.feed.empty() && c.feed.starts_with("http")) << c.name;
    }
    // Without a schedule the server is never asked, even in the case whose feed address is valid.
    EXPECT_EQ(server.requests, 0);
}

} // namespace
} // namespace tidemark

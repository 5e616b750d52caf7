#include "CalDavFixture.hpp"

#include "core/state/AppReducer.hpp"
#include "notifications/middleware/UserNotificationsMiddleware.hpp"
#include "platform/eventstore/ComponentsDate.hpp"
#include "platform/eventstore/IcsTodo.hpp"
#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/Uuid.hpp"
#include "reminders/applereminders/middleware/AppleRemindersMiddleware.hpp"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cstdio>

namespace tidemark::test {

namespace {

// 120000 ms is two minutes; this is the limit for child commands, HTTP answers and the wait for
// radicale.
constexpr int commandLimitMs = 120000;
// Sent as both user name and password; the server paths under /tidemark/ belong to this user.
const QByteArray user = "tidemark";

// A failed open returns only from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
// stop the test.
void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text.toUtf8());
}

// Gives the upper-cased text before the first ';' or ':', for example "due;VALUE=DATE:20300102"
// gives "DUE"; a line with neither character is returned whole, upper-cased.
QString propertyName(const QString& line)
{
    const qsizetype end = line.indexOf(QRegularExpression("[;:]"));
    return (end < 0 ? line : line.left(end)).toUpper();
}

} // namespace

void CalDavFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_NO_FATAL_FAILURE(findPrograms());

    // Every child process gets this copied environment, not the test's own.
    m_environment = QProcessEnvironment::systemEnvironment();
    // Only loopback is reached, never through a proxy.
    for (const char* name :
        { "http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY" })
        m_environment.remove(name);
    // Both spellings are set because different programs read different ones.
    m_environment.insert("no_proxy", "127.0.0.1,localhost");
    m_environment.insert("NO_PROXY", "127.0.0.1,localhost");
    // HOME and the XDG folders point inside the temporary folder, so the children's config, data
    // and cache never touch the real user's files.
    const QString home = m_dir.path() + "/home";
    ASSERT_TRUE(QDir().mkpath(home));
    m_environment.insert("HOME", home);
    m_environment.insert("XDG_CONFIG_HOME", home + "/.config");
    m_environment.insert("XDG_DATA_HOME", home + "/.local/share");
    m_environment.insert("XDG_CACHE_HOME", home + "/.cache");
    // The time zone and locale are fixed so the children's dates and text do not depend on the
    // host.
    m_environment.insert("TZ", "Europe/Berlin");
    m_environment.insert("LC_ALL", "C.UTF-8");
    // This is the file configureSync writes.
    m_environment.insert("VDIRSYNCER_CONFIG", m_dir.path() + "/vdirsyncer.conf");
    // The fixture's own HTTP requests bypass any proxy as well.
    m_network.setProxy(QNetworkProxy::NoProxy);

    ASSERT_NO_FATAL_FAILURE(startRadicale());
    ASSERT_NO_FATAL_FAILURE(makeServerList());
    ASSERT_NO_FATAL_FAILURE(configureSync());
}

// Observation stops before the store is released. The main queue is drained before the services
// go. The notification server and radicale are stopped last.
void CalDavFixture::TearDown()
{
    if (m_reminders)
        m_reminders->stopObserving();
    m_store.reset();
    drainMainQueue();
    m_reminders.reset();
    m_notifications.reset();
    m_center.reset();
    m_server.reset();
    stopRadicale();
}

void CalDavFixture::findPrograms()
{
    QStringList missing;
    m_radicaleProgram = QStandardPaths::findExecutable("radicale");
    if (m_radicaleProgram.isEmpty())
        missing << "radicale";
    m_vdirsyncerProgram = QStandardPaths::findExecutable("vdirsyncer");
    if (m_vdirsyncerProgram.isEmpty())
        missing << "vdirsyncer";
    m_todomanProgram = QStandardPaths::findExecutable("todo");
    if (m_todomanProgram.isEmpty())
        m_todomanProgram = QStandardPaths::findExecutable("todoman");
    if (m_todomanProgram.isEmpty())
        missing << "todoman";
    if (!missing.isEmpty()) {
        FAIL() << "not installed: " << missing.join(", ").toStdString()
               << ". Install the Debian package" << (missing.size() > 1 ? "s" : "")
               << " with `apt-get install " << missing.join(" ").toStdString()
               << "` (scripts/setup installs everything scripts/packages.txt lists).";
    }
}

void CalDavFixture::startRadicale()
{
    // A port found free can be taken by another program before radicale binds it: then
    // radicale ends, and another port is tried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Up to five ports are tried; a failed attempt leaves no radicale running before the next
        // one.
        if (tryRadicaleOnFreePort())
            return;
        stopRadicale();
    }
    FAIL() << "radicale did not start on loopback:\n"
           << readFile(m_dir.path() + "/radicale.log").toStdString();
}

bool CalDavFixture::tryRadicaleOnFreePort()
{
    // Port 0 lets the system choose a free port; the probe is closed so radicale can bind it,
    // which leaves a short window for a race.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return false;
    m_port = probe.serverPort();
    probe.close();

    const QString config = m_dir.path() + "/radicale.conf";
    // No authentication, owner-only rights, storage inside the temporary folder, and no web
    // interface.
    writeText(config,
        QString("[server]\nhosts = 127.0.0.1:%1\n"
                "[auth]\ntype = none\n"
                "[rights]\ntype = owner_only\n"
                "[storage]\nfilesystem_folder = %2/radicale\n"
                "[web]\ntype = none\n"
                "[logging]\nlevel = warning\n")
            .arg(m_port)
            .arg(m_dir.path()));
    // Standard output and standard error both go to radicale.log, which is shown if every attempt
    // fails.
    m_radicale = std::make_unique<ChildProcess>(m_radicaleProgram.toStdString(),
        std::vector<std::string> { "--config", config.toStdString() },
        ChildProcess::Options { environment(), (m_dir.path() + "/radicale.log").toStdString(),
            (m_dir.path() + "/radicale.log").toStdString(), true });
    if (!m_radicale->started())
        return false;

    // Ready once its port takes a connection; ended, it lost the port.
    const QDeadlineTimer deadline(commandLimitMs);
    // Each round waits up to 5 s for a connection, then up to 100 ms for radicale to end. An ended
    // radicale means the port was lost. A connection while radicale is not running means another
    // program holds the port.
    while (!deadline.hasExpired()) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (socket.waitForConnected(5000))
            return m_radicale->running();
        if (m_radicale->waitForEnd(std::chrono::milliseconds(100)))
            return false;
    }
    return false;
}

void CalDavFixture::stopRadicale()
{
    if (!m_radicale)
        return;
    // Terminate first; kill only if it has not ended within 30 s.
    if (m_radicale->running()) {
        m_radicale->terminate();
        if (!m_radicale->waitForEnd(std::chrono::seconds(30))) {
            m_radicale->kill();
            m_radicale->waitForEnd(std::chrono::seconds(30));
        }
    }
    m_radicale.reset();
}

std::pair<int, QByteArray> CalDavFixture::request(
    const QByteArray& method, const QString& path, const QByteArray& body)
{
    QNetworkRequest request(QUrl(QString("http://127.0.0.1:%1%2").arg(m_port).arg(path)));
    // The server takes any password; the user owns the collections under its name.
    request.setRawHeader("Authorization", "Basic " + (user + ":" + user).toBase64());
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/xml; charset=utf-8");
    // The reply is owned here, so it is deleted when this function returns on either path.
    std::unique_ptr<QNetworkReply> reply(m_network.sendCustomRequest(request, method, body));
    // On timeout the status is 0, which no real HTTP answer carries.
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, commandLimitMs))
        return { 0, "no answer" };
    // A reply without a status code gives 0.
    return { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll() };
}

void CalDavFixture::makeServerList()
{
    // Creates the "Errands" collection for VTODO components only, with a display name and colour
    // that metasync later copies down; 201 means it was created.
    const auto [status, answer] = request("MKCALENDAR", "/tidemark/errands/",
        R"(<?xml version="1.0" encoding="utf-8"?>
<C:mkcalendar xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"
    xmlns:I="http://apple.com/ns/ical/">
  <D:set><D:prop>
    <D:displayname>Errands</D:displayname>
    <I:calendar-color>#FF9500</I:calendar-color>
    <C:supported-calendar-component-set><C:comp name="VTODO"/></C:supported-calendar-component-set>
  </D:prop></D:set>
</C:mkcalendar>)");
    ASSERT_EQ(status, 201) << answer.toStdString();
}

QByteArray CalDavFixture::serverCalendar()
{
    // EXPECT rather than ASSERT, so the caller still gets whatever body came back.
    const auto [status, answer] = request("GET", "/tidemark/errands/");
    EXPECT_EQ(status, 200) << answer.toStdString();
    return answer;
}

void CalDavFixture::configureSync()
{
    // Collections that exist on both sides: discovery asks nothing.
    ASSERT_TRUE(QDir().mkpath(tidemarkList()));
    // Both local collections are created first, so discovery finds them on both sides and never
    // asks a question, which a command without input would fail on.
    ASSERT_TRUE(QDir().mkpath(secondList()));
    const QString dir = m_dir.path();
    ASSERT_NO_FATAL_FAILURE(writeText(dir + "/vdirsyncer.conf",
        QString(R"([general]
status_path = "%1/vdirsyncer-status/"

[storage server]
type = "caldav"
url = "http://127.0.0.1:%2/tidemark/"
username = "tidemark"
password = "tidemark"
item_types = ["VTODO"]

[storage tidemark_vdir]
type = "filesystem"
path = "%1/calendars/caldav/"
fileext = ".ics"

[storage second_vdir]
type = "filesystem"
path = "%1/second/caldav/"
fileext = ".ics"

[pair tidemark]
a = "tidemark_vdir"
b = "server"
collections = ["from b"]
metadata = ["displayname", "color"]

[pair second]
a = "second_vdir"
b = "server"
collections = ["from b"]
metadata = ["displayname", "color"]
)")
            .arg(dir)
            .arg(m_port)));
    // Discovery must run for each pair before metasync.
    ASSERT_NO_FATAL_FAILURE(vdirsyncer({ "discover", "tidemark" }));
    ASSERT_NO_FATAL_FAILURE(vdirsyncer({ "discover", "second" }));
    // The list's name and colour come down from the server into both trees.
    ASSERT_NO_FATAL_FAILURE(vdirsyncer({ "metasync" }));

    ASSERT_NO_FATAL_FAILURE(writeText(dir + "/todoman.py",
        QString("path = \"%1/second/caldav/*\"\ndate_format = \"%Y-%m-%d\"\n"
                "time_format = \"%H:%M\"\ncache_path = \"%1/todoman-cache.sqlite3\"\n")
            .arg(dir)));
}

// The environment in NAME=value form, as ChildProcess takes it.
std::vector<std::string> CalDavFixture::environment() const
{
    std::vector<std::string> entries;
    for (const QString& entry : m_environment.toStringList())
        entries.push_back(entry.toStdString());
    return entries;
}

CommandResult CalDavFixture::run(const QString& program, const QStringList& arguments)
{
    std::vector<std::string> argumentList;
    for (const QString& argument : arguments)
        argumentList.push_back(argument.toStdString());
    // Every command writes to the same two files, so each run overwrites the previous run's
    // output.
    const QString output = m_dir.path() + "/command.out";
    const QString errors = m_dir.path() + "/command.err";
    // Nobody answers a question: a command that asks one fails (its input is /dev/null).
    ChildProcess process(program.toStdString(), argumentList,
        ChildProcess::Options { environment(), output.toStdString(), errors.toStdString() });
    CommandResult result;
    // A program that cannot start leaves finished false, and its start error becomes the errors
    // text.
    if (!process.started()) {
        result.errors = QByteArray::fromStdString(process.error());
        return result;
    }
    result.finished = process.waitForEnd(std::chrono::milliseconds(commandLimitMs));
    // A command that runs past the limit is killed; the exit code is taken only from a process
    // that ended with one.
    if (!result.finished) {
        process.kill();
        process.waitForEnd(std::chrono::seconds(30));
    } else if (const auto code = process.exitCode()) {
        result.exitCode = *code;
    }
    result.output = readFile(output);
    result.errors = readFile(errors);
    return result;
}

void CalDavFixture::vdirsyncer(const QStringList& arguments)
{
    const CommandResult result = run(m_vdirsyncerProgram, arguments);
    // A fatal failure, since later steps rely on the sync having worked.
    ASSERT_TRUE(result.succeeded())
        << "vdirsyncer " << arguments.join(' ').toStdString()
        << (result.finished ? " failed" : " did not end within two minutes") << ":\n"
        << result.errors.toStdString() << result.output.toStdString();
}

QByteArray CalDavFixture::todoman(const QStringList& arguments)
{
    const CommandResult result = run(
        m_todomanProgram, QStringList { "--config", m_dir.path() + "/todoman.py" } + arguments);
    // Not fatal: the output is returned even when the command failed.
    EXPECT_TRUE(result.succeeded())
        << "todoman " << arguments.join(' ').toStdString()
        << (result.finished ? " failed" : " did not end within two minutes") << ":\n"
        << result.errors.toStdString() << result.output.toStdString();
    return result.output;
}

QJsonArray CalDavFixture::todomanTasks()
{
    return QJsonDocument::fromJson(todoman({ "--porcelain", "list" })).array();
}

QString CalDavFixture::onlyTaskFile(const QString& folder) const
{
    const QStringList names = QDir(folder).entryList({ "*.ics" }, QDir::Files, QDir::Name);
    // Exactly one .ics file is expected; otherwise a failure is recorded and an empty path
    // returned.
    if (names.size() != 1) {
        ADD_FAILURE() << "expected one task file in " << folder.toStdString() << ", found "
                      << names.size() << ": " << names.join(", ").toStdString();
        return {};
    }
    return folder + "/" + names.front();
}

QByteArray CalDavFixture::readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void CalDavFixture::replaceFile(const QString& path, const QByteArray& bytes)
{
    // The bytes are written beside the target and renamed over it, so a reader sees either the old
    // file or the whole new one.
    const QString temporary = path + ".new";
    {
        QFile file(temporary);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << temporary.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // The original's permissions are copied to the new file before the rename.
    ASSERT_TRUE(QFile::setPermissions(temporary, QFile::permissions(path)));
    ASSERT_EQ(
        std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()),
        0);
}

void CalDavFixture::startTidemark()
{
    // The manual clock starts at 08:00 on the fixed test day.
    m_wallClock = std::make_shared<ManualWallClock>(at(8, 0));
    auto clock = std::make_shared<WallClockTime>(m_wallClock);

    m_server = std::make_unique<FakeNotificationServer>(
        QStringList { "actions", "body", "body-markup", "persistence", "sound" });
    // The fake server advertises actions, body, markup, persistence and sound, and must take its
    // bus name before the centre starts.
    ASSERT_TRUE(m_server->start()) << "the notification server cannot take its name on the bus";
    UNUserNotificationCenter::Configuration configuration;
    configuration.stateDirectory = m_dir.path() + "/notifications";
    configuration.clock = m_wallClock;
    configuration.applicationName = "Tidemark";
    m_center = std::make_unique<UNUserNotificationCenter>(std::move(configuration));
    m_notifications = std::make_shared<UserNotificationsService>(*m_center, clock);
    m_notifications->attachNotificationDelegate();
    // The user allowed notifications on an earlier run.
    m_center->requestAuthorization(UNAuthorizationOptions::alert | UNAuthorizationOptions::sound,
        [](bool, std::optional<UNError>) {});
    // Waits until the centre sees the fake server on the bus.
    ASSERT_TRUE(waitUntil([&] { return m_center->isServerAvailable(); }));

    EventStoreOptions options;
    options.rootPath = tidemarkRoot();
    options.stateDirectory = m_dir.path() + "/state";
    // The user grants the access when asked.
    options.accessPrompt = [](EntityType, std::function<void(bool)> answer) { answer(true); };
    m_reminders = std::make_shared<AppleRemindersService>(std::move(options));

    const ReducerEnvironment environment { clock };
    // The program's order: the task lists' middleware before the notifications' one.
    m_store = AppStore::make(AppState::initial(clock->now(), Calendar("UTC")),
        [environment](
            AppState& state, const AppAction& action) { appReducer(state, action, environment); },
        { appleRemindersMiddleware(m_reminders),
            userNotificationsMiddleware(m_notifications, { clock, Uuid::sequentialGenerator() }) });
    // Notifications are enabled before the data source is chosen; the wait below succeeds only
    // once the lists have loaded without an error.
    dispatch(AppAction::Notifications {
        NotificationsAction { UserNotificationsAction::IsEnabled { true } } });
    dispatch(AppAction::Reminders { RemindersAction::Services {
        RemindersServicesAction::DataSource { RemindersDataSource::appleReminders } } });
    ASSERT_TRUE(waitUntil([&] {
        const auto& items = state().remindersStore.items;
        return items.status == Status::completed && !items.error;
    })) << "Tidemark did not read its task lists";
}

std::optional<AnyReminder> CalDavFixture::onlyReminder() const
{
    const auto& items = state().remindersStore.items.value;
    // Gives no reminder unless there is exactly one.
    if (items.size() != 1)
        return std::nullopt;
    return *items.begin();
}

Date at(int hour, int minute, int second)
{
    using namespace std::chrono;
    // sys_days counts in UTC, so the result is that wall time in UTC, whatever TZ the children
    // have.
    return Date(
        sys_days(year(2030) / January / 2) + hours(hour) + minutes(minute) + seconds(second));
}

QStringList contentLines(const QByteArray& text)
{
    QStringList lines;
    // Unfolds content lines: a trailing CR is dropped, a line starting with a space or tab joins
    // the previous line without that first character, and empty lines are skipped. For example,
    // "SUMMARY:Buy" then " milk" gives "SUMMARY:Buymilk".
    for (QString line : QString::fromUtf8(text).split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if ((line.startsWith(' ') || line.startsWith('\t')) && !lines.isEmpty())
            lines.last() += line.mid(1);
        else if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

// Returns the lines of the first VTODO only, without its BEGIN and END lines, without its alarms,
// and without the properties in `renewed` at its own level. Properties with those names inside
// other nested components are kept.
std::vector<std::string> linesADueChangeKeeps(const QByteArray& text)
{
    static const QStringList renewed { "DUE", "DTSTAMP", "LAST-MODIFIED", "SEQUENCE" };
    std::vector<std::string> kept;
    int depth = 0; // 1 inside the VTODO, more inside what it nests
    bool inAlarm = false;
    for (const QString& line : contentLines(text)) {
        const QString name = propertyName(line);
        if (depth == 0) {
            if (line.compare("BEGIN:VTODO", Qt::CaseInsensitive) == 0)
                depth = 1;
            continue;
        }
        if (name == "BEGIN") {
            // Only a direct child of the VTODO decides whether the lines are inside an alarm.
            if (++depth == 2)
                inAlarm = line.compare("BEGIN:VALARM", Qt::CaseInsensitive) == 0;
        } else if (name == "END") {
            // Reaching depth 0 closes the first VTODO; anything after it is ignored.
            if (--depth == 0)
                break;
            // The alarm's END line is skipped too, together with everything since its BEGIN.
            if (depth == 1 && inAlarm) {
                inAlarm = false;
                continue;
            }
        }
        if (inAlarm || (depth == 1 && renewed.contains(name)))
            continue;
        kept.push_back(line.toStdString());
    }
    return kept;
}

std::vector<std::string> inAnyOrder(std::vector<std::string> lines)
{
    // Sorting lets two line lists be compared regardless of order.
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::optional<Date> dueOf(const QByteArray& text)
{
    const ics::File file = ics::parse(text.toStdString());
    // Gives no date unless the text holds exactly one task and that task has a due date.
    if (file.todos.size() != 1 || !file.todos.front().due)
        return std::nullopt;
    return eventstore::dateFromComponents(*file.todos.front().due);
}

qint64 epochSeconds(Date date)
{
    // duration_cast truncates toward zero, so 1.9 s after the epoch gives 1.
    return std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count();
}

std::optional<qint64> epochSeconds(const std::optional<Date>& date)
{
    if (!date)
        return std::nullopt;
    return epochSeconds(*date);
}

} // namespace tidemark::test

#include "VdirFixture.hpp"

#include "entry/TimeView.hpp"
#include "menubar/PopoverListContainerView.hpp"
#include "platform/eventstore/ComponentsDate.hpp"
#include "reminders/Reminder.hpp"
#include "support/ScopedTimeZone.hpp"

#include <gmock/gmock.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <map>

namespace tidemark::test {
namespace {

// todoman, the command-line task manager, over the same tree: what one writes the other reads.
class TodomanInteropTest : public VdirFixture {
protected:
    void SetUp() override
    {
        VdirFixture::SetUp();
        m_todo = QStandardPaths::findExecutable("todo");
        if (m_todo.isEmpty())
            m_todo = QStandardPaths::findExecutable("todoman");
        if (m_todo.isEmpty())
            GTEST_SKIP() << "todoman is not installed: `apt-get install todoman` (listed in "
                            "scripts/packages.txt)";
        makeDir("acc/work");
        writeFile("acc/work/displayname", "Work\n");
        QFile config(m_dir.path() + "/todoman.py");
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(
            QString("path = \"%1/*/*\"\ndate_format = \"%Y-%m-%d\"\ntime_format = \"%H:%M\"\n"
                    "cache_path = \"%2/todoman-cache.sqlite3\"\n")
                .arg(root(), m_dir.path())
                .toUtf8());
    }

    // Runs todoman; listings come as JSON.
    QByteArray todo(const QStringList& arguments)
    {
        const bool listing = arguments.value(0) == "list";
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TZ", "Europe/Berlin");
        process.setProcessEnvironment(environment);
        process.start(m_todo,
            (listing ? QStringList { "--porcelain" } : QStringList {})
                + QStringList { "--config", m_dir.path() + "/todoman.py" } + arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }

    QString m_todo;
};

TEST_F(TodomanInteropTest, listsAReminderWeWrite)
{
    auto store = makeStore();
    Reminder r = Reminder::create();
    r.setTitle("Call Grüße & co, today");
    r.setDueDateComponents(components(2030, 1, 2, 10, 0, "Europe/Berlin"));
    r.setCalendar(store->calendarWithIdentifier("acc/work"));
    store->saveReminder(r, true);

    const QJsonArray tasks = QJsonDocument::fromJson(todo({ "list" })).array();
    ASSERT_EQ(tasks.size(), 1);
    const QJsonObject task = tasks[0].toObject();
    EXPECT_EQ(task["summary"].toString().toStdString(), "Call Grüße & co, today");
    EXPECT_EQ(task["list"].toString(), "Work");
    const auto due = eventstore::dateFromComponents(components(2030, 1, 2, 9, 0, "UTC"));
    EXPECT_EQ(task["due"].toInteger(),
        std::chrono::duration_cast<std::chrono::seconds>(due->time_since_epoch()).count());
    EXPECT_FALSE(task["completed"].toBool());

    // Completed by us, it leaves todoman's list of open tasks too.
    r = *store->calendarItemWithIdentifier(r.calendarItemIdentifier());
    r.setCompleted(true);
    store->saveReminder(r, true);
    EXPECT_EQ(QJsonDocument::fromJson(todo({ "list" })).array().size(), 0);
}

TEST_F(TodomanInteropTest, readsATaskTodomanCreates)
{
    using namespace std::chrono;
    const Date before = time_point_cast<Date::duration>(floor<seconds>(system_clock::now()));
    todo({ "new", "--list", "Work", "--due", "2030-01-02 10:00", "Buy milk" });
    const Date after = time_point_cast<Date::duration>(system_clock::now());
    auto store = makeStore();
    const auto reminders = store->fetchReminders(store->predicateForIncompleteReminders(
        {}, {}, std::vector { *store->calendarWithIdentifier("acc/work") }));
    ASSERT_EQ(reminders.size(), 1u);
    EXPECT_EQ(reminders[0].title(), "Buy milk");
    ASSERT_TRUE(reminders[0].dueDateComponents());
    EXPECT_EQ(eventstore::dateFromComponents(*reminders[0].dueDateComponents()),
        eventstore::dateFromComponents(components(2030, 1, 2, 9, 0, "UTC")));
    // By default todoman writes no start; when the task was made is in the file all the same.
    EXPECT_FALSE(reminders[0].startDateComponents());
    ASSERT_TRUE(reminders[0].creationDate());
    EXPECT_GE(*reminders[0].creationDate(), before);
    EXPECT_LE(*reminders[0].creationDate(), after);

    // Our change reaches todoman, which still knows the task.
    Reminder changed = reminders[0];
    changed.setTitle("Buy oat milk");
    store->saveReminder(changed, true);
    const QJsonArray tasks = QJsonDocument::fromJson(todo({ "list" })).array();
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_EQ(tasks[0].toObject()["summary"].toString(), "Buy oat milk");
}

// Repeating tasks as phones write them: a daily one in Berlin across the change to summer
// time, and a weekly all-day one. With an occurrence of each completed here, todoman lists
// each series open at its next occurrence, and the occurrences done as completed tasks.
TEST_F(TodomanInteropTest, listsTheNextOccurrenceOfASeriesCompletedHere)
{
    writeFile("acc/work/pills.ics",
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:+//IDN bitfire.at//ical4android (org.tasks)\r\n"
        "BEGIN:VTODO\r\nDTSTAMP:20270301T070000Z\r\nUID:4711-pills\r\n"
        "SUMMARY:Take the pills\r\nSTATUS:NEEDS-ACTION\r\n"
        "DTSTART;TZID=Europe/Berlin:20270327T080000\r\n"
        "DUE;TZID=Europe/Berlin:20270327T080000\r\nRRULE:FREQ=DAILY\r\n"
        "BEGIN:VALARM\r\nTRIGGER;RELATED=END:PT0S\r\nACTION:DISPLAY\r\n"
        "DESCRIPTION:Take the pills\r\nEND:VALARM\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    writeFile("acc/work/bins.ics",
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Apple Inc.//iOS 17.4//EN\r\n"
        "CALSCALE:GREGORIAN\r\nBEGIN:VTODO\r\nCREATED:20270101T090000Z\r\n"
        "DTSTAMP:20270101T090000Z\r\nDUE;VALUE=DATE:20270104\r\n"
        "RRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=MO\r\nSEQUENCE:0\r\nSTATUS:NEEDS-ACTION\r\n"
        "SUMMARY:Put the bins out\r\nUID:F1A2B3C4\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    auto store = makeStore();
    for (const char* id : { "4711-pills", "F1A2B3C4" }) {
        const auto series = store->calendarItemWithIdentifier(id);
        ASSERT_TRUE(series);
        ASSERT_EQ(series->repetition(), TaskRepetition::series);
        store->completeOccurrence(*series,
            *eventstore::dateFromComponents(components(2027, 3, 27, 9, 0, "Europe/Berlin")), true);
    }

    auto seconds = [](const DateComponents& c) {
        return std::chrono::duration_cast<std::chrono::seconds>(
            eventstore::dateFromComponents(c)->time_since_epoch())
            .count();
    };
    std::map<QString, qint64> open; // summary: due
    for (const auto& task : QJsonDocument::fromJson(todo({ "list" })).array())
        open[task.toObject()["summary"].toString()] = task.toObject()["due"].toInteger();
    ASSERT_EQ(open.size(), 2u);
    // 08:00 in summer time, 06:00 UTC.
    EXPECT_EQ(open["Take the pills"], seconds(components(2027, 3, 28, 6, 0, "UTC")));
    // The first Monday after the completion, a date (todoman reads it at local midnight).
    EXPECT_EQ(open["Put the bins out"], seconds(components(2027, 3, 29, 0, 0, "Europe/Berlin")));

    std::map<QString, int> completed; // summary: how many
    for (const auto& task :
        QJsonDocument::fromJson(todo({ "list", "--status", "COMPLETED" })).array())
        ++completed[task.toObject()["summary"].toString()];
    EXPECT_EQ(completed["Take the pills"], 1);
    EXPECT_EQ(completed["Put the bins out"], 1);
}

// A phone's series in progress, with its own alarm 15 minutes before the due time: completed
// here, todoman lists it at its next occurrence with no progress, and the occurrence done as
// it was done; the file todoman reads keeps the phone's alarm, moved with the occurrence.
TEST_F(TodomanInteropTest, readsTheNextOccurrenceAfreshWithThePhonesAlarm)
{
    writeFile("acc/work/call.ics",
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Apple Inc.//iOS 18.1//EN\r\n"
        "BEGIN:VTODO\r\nCREATED:20271201T090000Z\r\nDTSTAMP:20271201T090000Z\r\n"
        "DTSTART:20271210T090000Z\r\nDUE:20271210T090000Z\r\nRRULE:FREQ=WEEKLY;BYDAY=FR\r\n"
        "STATUS:IN-PROCESS\r\nPERCENT-COMPLETE:40\r\nSUMMARY:Read a chapter\r\n"
        "UID:7C1A-CALL\r\nBEGIN:VALARM\r\nUID:7C1A-ALARM\r\nX-WR-ALARMUID:7C1A-ALARM\r\n"
        "ACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\n"
        "TRIGGER;VALUE=DATE-TIME:20271210T084500Z\r\nEND:VALARM\r\n"
        "END:VTODO\r\nEND:VCALENDAR\r\n");
    auto store = makeStore();
    const auto series = store->calendarItemWithIdentifier("7C1A-CALL");
    ASSERT_TRUE(series);
    store->completeOccurrence(
        *series, *eventstore::dateFromComponents(components(2027, 12, 10, 10, 0, "UTC")), true);

    const QJsonArray open = QJsonDocument::fromJson(todo({ "list" })).array();
    ASSERT_EQ(open.size(), 1);
    const QJsonObject next = open[0].toObject();
    EXPECT_EQ(next["summary"].toString(), "Read a chapter");
    EXPECT_EQ(next["due"].toInteger(),
        std::chrono::duration_cast<std::chrono::seconds>(
            eventstore::dateFromComponents(components(2027, 12, 17, 9, 0, "UTC"))
                ->time_since_epoch())
            .count());
    EXPECT_EQ(next["percent"].toInt(), 0);
    EXPECT_FALSE(next["completed"].toBool());

    const QJsonArray done
        = QJsonDocument::fromJson(todo({ "list", "--status", "COMPLETED" })).array();
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].toObject()["summary"].toString(), "Read a chapter");
    EXPECT_EQ(done[0].toObject()["percent"].toInt(), 100);

    const QByteArray file = readFile("acc/work/call.ics");
    for (const char* kept : { "UID:7C1A-ALARM", "X-WR-ALARMUID:7C1A-ALARM", "DESCRIPTION:Reminder",
             "TRIGGER;VALUE=DATE-TIME:20271217T084500Z" })
        EXPECT_TRUE(file.contains(kept)) << kept << "\n" << file.toStdString();
}

// A date due today is due today, here as in todoman: for all-day tasks as tasks.org (a due date
// alone) and iOS (a start and a due date) write them, todoman's humanized list names the day
// as our row does, and the task it calls today's is listed here with the current reminders,
// not the late ones; yesterday's, and a task due an hour ago, are late for both. (todoman reads
// the clock of the computer, so the files are written around today.)
TEST_F(TodomanInteropTest, agreesOnWhatIsDueTodayAndWhatIsLate)
{
    const test::ScopedTimeZone zone("Europe/Berlin");
    const Calendar berlin("Europe/Berlin");
    using namespace std::chrono;
    const Date now = time_point_cast<Date::duration>(system_clock::now());
    auto day = [&](int offset) {
        const DateComponents c = berlin.dateComponents(
            { CalendarComponent::year, CalendarComponent::month, CalendarComponent::day },
            *berlin.dateByAdding(CalendarComponent::day, offset, now));
        char text[16];
        std::snprintf(text, sizeof text, "%04d%02d%02d", *c.year, *c.month, *c.day);
        return std::string(text);
    };
    const std::string today = day(0);
    auto androidTask
        = [](const std::string& uid, const std::string& title, const std::string& due) {
              return QByteArray::fromStdString(crlf({ "BEGIN:VCALENDAR", "VERSION:2.0",
                  "PRODID:+//IDN bitfire.at//ical4android (org.tasks)", "BEGIN:VTODO",
                  "DTSTAMP:20261201T090000Z", "UID:" + uid, "CREATED:20261201T090000Z",
                  "SUMMARY:" + title, "STATUS:NEEDS-ACTION", due, "END:VTODO", "END:VCALENDAR" }));
          };
    writeFile("acc/work/plants.ics",
        androidTask("plants", "Water the plants", "DUE;VALUE=DATE:" + today));
    writeFile(
        "acc/work/rent.ics", androidTask("rent", "Pay the rent", "DUE;VALUE=DATE:" + day(-1)));
    writeFile("acc/work/dentist.ics",
        androidTask("dentist", "Call the dentist", "DUE;VALUE=DATE:" + day(1)));
    const DateComponents hourAgo
        = berlin.dateComponents(RemindableConstants::components(), dateByAdding(now, -3600), "UTC");
    char utcText[32];
    std::snprintf(utcText, sizeof utcText, "%04d%02d%02dT%02d%02d%02dZ", *hourAgo.year,
        *hourAgo.month, *hourAgo.day, *hourAgo.hour, *hourAgo.minute, *hourAgo.second);
    writeFile("acc/work/report.ics",
        androidTask("report", "Send the report", std::string("DUE:") + utcText));
    writeFile("acc/work/bins.ics",
        QByteArray::fromStdString(crlf({ "BEGIN:VCALENDAR", "VERSION:2.0",
            "PRODID:-//Apple Inc.//iOS 17.4//EN", "CALSCALE:GREGORIAN", "BEGIN:VTODO",
            "CREATED:20261130T090000Z", "DTSTAMP:20261130T090000Z", "DTSTART;VALUE=DATE:" + today,
            "DUE;VALUE=DATE:" + today, "SEQUENCE:0", "STATUS:NEEDS-ACTION",
            "SUMMARY:Put the bins out", "UID:bins", "END:VTODO", "END:VCALENDAR" })));

    // todoman's humanized list: "[ ] 1  today Water the plants @Work".
    const QString listed = QString::fromUtf8(todo({ "--color", "never", "--humanize", "list" }));
    std::map<std::string, std::string> todomanDay; // title: the line todoman lists it on
    for (const QString& line : listed.split('\n')) {
        for (const char* title : { "Water the plants", "Put the bins out", "Pay the rent",
                 "Call the dentist", "Send the report" }) {
            if (line.contains(title))
                todomanDay[title] = line.toStdString();
        }
    }

    auto store = makeStore();
    std::vector<AnyReminder> pool;
    for (const Reminder& read : store->fetchReminders(store->predicateForIncompleteReminders(
             {}, {}, std::vector { *store->calendarWithIdentifier("acc/work") }))) {
        AnyReminder r;
        r.id = read.title().value_or("");
        r.title = r.id;
        r.startDateComponents = read.startDateComponents()
            ? read.startDateComponents()
            : std::optional(reminderComponents(*read.creationDate()));
        r.dueDateComponents = read.dueDateComponents();
        pool.push_back(r);
    }
    ASSERT_EQ(pool.size(), 5u);
    const auto split = splitPopoverList(pool, true, now);
    std::set<std::string> current;
    for (const auto& r : split.currentItems)
        current.insert(r.id);
    std::set<std::string> late;
    for (const auto& r : split.pastItems)
        late.insert(r.id);
    if (day(0) != today)
        GTEST_SKIP() << "the day changed while the test ran";

    struct Case {
        const char* title;
        const char* todoman; // the day as todoman names it
        bool isLate;
    };
    const Case cases[] = {
        { "Water the plants", "today", false },
        { "Put the bins out", "today", false },
        { "Call the dentist", "tomorrow", false },
        { "Pay the rent", "yesterday", true },
        { "Send the report", "ago", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_THAT(todomanDay[c.title], testing::HasSubstr(c.todoman)) << listed.toStdString();
        EXPECT_EQ(late.contains(c.title), c.isLate);
        EXPECT_EQ(current.contains(c.title), !c.isLate);
        const auto read = std::find_if(
            pool.begin(), pool.end(), [&c](const AnyReminder& r) { return r.id == c.title; });
        ASSERT_NE(read, pool.end());
        if (hasDayOnlyDue(*read))
            EXPECT_EQ(TimeView::absoluteDayLine(*dueDate(*read), now, "en_US").value, c.todoman)
                << "the row names the day as todoman does";
    }
}

// todoman as Debian ships it: its sample configuration, copied as it is to where todoman
// looks for its configuration, keeps each list as a folder directly in ~/.local/share/calendars
// (`path = "~/.local/share/calendars/*"`), beside the account folders of lists vdirsyncer writes.
// Both programs read the same files, find the same tasks, and the list keeps its identifier from
// one start to the next.
TEST_F(TodomanInteropTest, debiansSampleConfigurationReadsTheSameLists)
{
    const QString sample = "/usr/share/doc/todoman/config.py.sample";
    if (!QFile::exists(sample))
        GTEST_SKIP() << sample.toStdString() << " is missing (Debian's todoman package has it)";
    const QString home = m_dir.path() + "/home";
    const QString place = home + "/.local/share/calendars";
    ASSERT_TRUE(QDir().mkpath(place + "/personal"));
    ASSERT_TRUE(QDir().mkpath(place + "/server/work"));
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    };
    ASSERT_TRUE(QDir().mkpath(home + "/.config/todoman"));
    ASSERT_TRUE(QFile::copy(sample, home + "/.config/todoman/config.py"));
    write(place + "/personal/displayname", "Personal\n"); // the sample's default list
    write(place + "/server/work/displayname", "Work\n");
    write(place + "/server/work/w1.ics", todoFile("UID:w1\r\nSUMMARY:Synced task\r\n"));

    auto sampleTodo = [&](const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home);
        environment.insert("XDG_CACHE_HOME", home + "/.cache");
        environment.insert("XDG_CONFIG_HOME", home + "/.config");
        environment.insert("TZ", "Europe/Berlin");
        process.setProcessEnvironment(environment);
        const bool listing = arguments.value(0) == "list";
        process.start(
            m_todo, (listing ? QStringList { "--porcelain" } : QStringList {}) + arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    };
    sampleTodo({ "new", "--list", "Personal", "--due", "2030-01-02 10:00", "Buy milk" });

    makeStore(); // keeps the answer "allowed" in the state folder the stores below share
    EventStoreOptions options;
    options.rootPath = place;
    options.stateDirectory = stateDir();
    auto store = std::make_unique<EventStore>(options);
    const auto personal = store->calendarWithIdentifier("personal");
    ASSERT_TRUE(personal) << "todoman's own list is found where todoman keeps it";
    EXPECT_EQ(personal->title, "Personal");
    ASSERT_TRUE(store->calendarWithIdentifier("server/work")) << "beside vdirsyncer's";
    auto read = store->fetchReminders(store->predicateForReminders(std::vector { *personal }));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].title(), "Buy milk");

    Reminder ours = Reminder::create();
    ours.setTitle("Call Ann");
    ours.setDueDateComponents(components(2030, 1, 3, 9, 0, "Europe/Berlin"));
    ours.setCalendar(personal);
    store->saveReminder(ours, true);

    std::map<QString, QString> listed; // summary: list
    for (const auto& task : QJsonDocument::fromJson(sampleTodo({ "list" })).array())
        listed[task.toObject()["summary"].toString()] = task.toObject()["list"].toString();
    EXPECT_EQ(listed["Buy milk"], "Personal");
    EXPECT_EQ(listed["Call Ann"], "Personal") << "what we write, todoman reads";

    // A restart finds the same list under the same identifier, with both tasks.
    store = std::make_unique<EventStore>(options);
    ASSERT_EQ(store->calendarWithIdentifier("personal"), personal);
    EXPECT_EQ(
        store->fetchReminders(store->predicateForReminders(std::vector { *personal })).size(), 2u);
}

} // namespace
} // namespace tidemark::test

#include "TaskListsFixture.hpp"

#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "reminders/ReminderFailures.hpp"
#include "reminders/applereminders/AppleRemindersError.hpp"
#include "reminders/applereminders/EventStoreAdapters.hpp"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>

#include <sys/stat.h>

namespace tidemark::test {
namespace {

using testing::ElementsAre;
using testing::SizeIs;

// A wall time in Berlin as a task file's components read.
DateComponents berlin(int year, int month, int day, int hour, int minute)
{
    DateComponents c;
    c.calendar = CalendarIdentifier::gregorian;
    c.timeZone = "Europe/Berlin";
    c.year = year;
    c.month = month;
    c.day = day;
    c.hour = hour;
    c.minute = minute;
    c.second = 0;
    return c;
}

// A task file's lines but those every revision renews (DTSTAMP, LAST-MODIFIED, SEQUENCE).
QList<QByteArray> withoutRevision(const QByteArray& text)
{
    QList<QByteArray> lines;
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith("DTSTAMP:") && !line.startsWith("LAST-MODIFIED:")
            && !line.startsWith("SEQUENCE:"))
            lines.push_back(line);
    }
    return lines;
}

class AppleRemindersServiceTest : public TaskListsFixture {
protected:
    std::optional<AnyReminder> stored(AppleRemindersService& service, const std::string& id)
    {
        auto found = service.appleReminders().eventStore().calendarItemWithIdentifier(id);
        return found ? std::optional(anyReminder(*found)) : std::nullopt;
    }
    std::vector<Alarm> alarmsOf(AppleRemindersService& service, const std::string& id)
    {
        return service.appleReminders().eventStore().calendarItemWithIdentifier(id)->alarms();
    }
    std::set<std::string> titles(const std::set<AnyReminder>& reminders)
    {
        std::set<std::string> result;
        for (const auto& r : reminders)
            result.insert(r.title);
        return result;
    }
};

TEST_F(AppleRemindersServiceTest, readsEverySourceWithItsOwnLists)
{
    auto service = makeService();
    const std::set<AnySource> expected {
        AnySource { "bare", "bare", {} },
        AnySource { "personal", "Personal",
            { AnyList { "personal/home", "Home" }, AnyList { "personal/work", "Work" } } },
    };
    EXPECT_EQ(service->sources(), expected);
}

TEST_F(AppleRemindersServiceTest, createsInTheNamedOrDefaultListUnderNewIdentifiers)
{
    auto service = makeService();
    const auto formatter = titleFormatter();
    const AnyReminder call = reminder("Call", at(9, 0), 30, "personal/work");
    const AnyReminder untitled = reminder("", at(10, 0), 15);
    const AnyReminder stray = reminder("Stray", at(11, 0), 5, "personal/nowhere", "other");

    const auto created = service->create({ call, untitled, stray }, formatter);

    ASSERT_THAT(created, SizeIs(3));
    for (const AnyReminder& r : created) {
        EXPECT_NE(r.id, "given");
        EXPECT_NE(r.id, "other");
        EXPECT_EQ(r.startDateComponents.has_value(), true);
    }
    EXPECT_EQ(titles(created),
        (std::set<std::string> { "Call", defaultTitle(untitled, *formatter), "Stray" }))
        << "an untitled reminder is stored with its span as title";
    EXPECT_FALSE(defaultTitle(untitled, *formatter).empty());
    EXPECT_THAT(icsFiles("personal/work"), SizeIs(1));
    EXPECT_THAT(icsFiles("personal/home"), SizeIs(3))
        << "no list, or an unknown one: the default list";

    // Read back: the span title reads as empty with the formatter, as stored without.
    const auto home = service->fetchReminders({ "personal/home" }, formatter);
    EXPECT_EQ(titles(home), (std::set<std::string> { "Seed", "", "Stray" }));
    EXPECT_EQ(titles(service->fetchReminders({ "personal/home" }, nullptr)),
        (std::set<std::string> { "Seed", defaultTitle(untitled, *formatter), "Stray" }));

    const auto work = service->fetchReminders({ "personal/work" }, formatter);
    ASSERT_THAT(work, SizeIs(1));
    const AnyReminder& read = *work.begin();
    EXPECT_EQ(read.title, "Call");
    EXPECT_EQ(read.listID, "personal/work");
    EXPECT_EQ(startDate(read), at(9, 0));
    EXPECT_EQ(dueDate(read), at(9, 30));
    EXPECT_TRUE(std::any_of(
        created.begin(), created.end(), [&](const AnyReminder& r) { return r.id == read.id; }));
}

// Folder names, name files, UIDs and titles whose bytes are not UTF-8 reach the rest of
// the application as text, which the settings and the logs write as JSON.
TEST_F(AppleRemindersServiceTest, readsBytesThatAreNotTextAsTextTheSettingsCanStore)
{
    const std::string list = (root() + "/personal/").toStdString() + "l\xFF";
    ASSERT_EQ(::mkdir(list.c_str(), 0700), 0);
    {
        std::FILE* file = std::fopen((list + "/displayname").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("Caf\xE9\n", file);
        std::fclose(file);
        file = std::fopen((list + "/t.ics").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(taskFile("UID:t\xFE\r\nSUMMARY:Th\xE9\r\n").constData(), file);
        std::fclose(file);
    }
    auto service = makeService();
    const auto sources = service->sources();
    std::optional<AnyList> found;
    for (const AnySource& source : sources)
        for (const AnyList& l : source.lists)
            if (l.title != "Home" && l.title != "Work")
                found = l;
    ASSERT_TRUE(found);
    EXPECT_NO_THROW(nlohmann::json(*found).dump());
    const auto reminders = service->fetchReminders({ found->id }, nullptr);
    ASSERT_THAT(reminders, SizeIs(1));
    const AnyReminder& r = *reminders.begin();
    EXPECT_EQ(r.title, "Th\xEF\xBF\xBD");
    EXPECT_NO_THROW((nlohmann::json { r.id, r.title, *r.listID }.dump()));
    std::filesystem::remove_all(list);
}

TEST_F(AppleRemindersServiceTest, fetchFallsBackToTheDefaultListAndSkipsCompletedTasks)
{
    auto service = makeService();
    writeFile("personal/home/done.ics",
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//T//T//"
        "EN\r\nBEGIN:VTODO\r\nUID:done\r\nSUMMARY:Done\r\n"
        "STATUS:COMPLETED\r\nCOMPLETED:20300101T000000Z\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    for (const std::vector<std::string>& ids :
        { std::vector<std::string> {}, std::vector<std::string> { "personal/nowhere" },
            std::vector<std::string> { "personal/home" } }) {
        const auto read = service->fetchReminders(ids, nullptr);
        EXPECT_EQ(titles(read), (std::set<std::string> { "Seed" })) << ids.size();
    }
    EXPECT_THAT(service->fetchReminders({ "personal/work" }, nullptr), SizeIs(0));
}

TEST_F(AppleRemindersServiceTest, withoutAnyListNothingIsReadAndACreateFailsWithoutUndo)
{
    QDir(pathOf("personal")).removeRecursively();
    auto service = makeService();
    auto undo = std::make_shared<UndoManager>();
    service->setUndoManager(undo);
    EXPECT_THAT(service->fetchReminders({}, nullptr), SizeIs(0));
    EXPECT_THROW(service->create({ reminder("Lost", at(9, 0), 5) }, nullptr), std::exception);
    drainMainQueue();
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(AppleRemindersServiceTest, updatesKeepOneAlarmAtTheDueDateAndTheListWhenTheNamedOneIsUnknown)
{
    auto service = makeService();
    const AnyReminder created
        = *service->create({ reminder("Call", at(9, 0), 30, "personal/work") }, nullptr).begin();
    EXPECT_THAT(alarmsOf(*service, created.id), ElementsAre(Alarm::withAbsoluteDate(at(9, 30))));

    AnyReminder later = created;
    later.title = "Call back";
    setDueDate(later, at(10, 0));
    service->update({ later }, {}, nullptr);
    service->update({ later }, {}, nullptr);
    EXPECT_THAT(alarmsOf(*service, created.id), ElementsAre(Alarm::withAbsoluteDate(at(10, 0))))
        << "every write keeps exactly one alarm, at the due date";
    EXPECT_EQ(stored(*service, created.id)->title, "Call back");

    AnyReminder astray = later;
    astray.listID = "personal/nowhere";
    astray.title = "Astray";
    service->update({ astray }, {}, nullptr);
    EXPECT_EQ(stored(*service, created.id)->listID, "personal/work")
        << "an unknown list keeps the reminder's list";
    EXPECT_EQ(stored(*service, created.id)->title, "Astray");

    AnyReminder moved = astray;
    moved.listID = "personal/home";
    service->update({ moved }, {}, nullptr);
    EXPECT_EQ(stored(*service, created.id)->listID, "personal/home");
    EXPECT_THAT(icsFiles("personal/work"), SizeIs(0));
}

// A task with a due date and no start (todoman's default shape) is read as started when it
// was made, so that its due time shows and counts down like a reminder made here; the file
// keeps its shape through every change the user makes here.
TEST_F(AppleRemindersServiceTest, aTaskDueWithoutAStartStartsWhenItWasMadeAndIsWrittenWithoutOne)
{
    struct Case {
        const char* name;
        QByteArray lines;
        std::optional<Date> start;
    };
    const QByteArray due = "DUE:20300101T120000Z\r\n";
    const Case cases[] = {
        { "made, stamped", due + "CREATED:20300101T080000Z\r\nDTSTAMP:20300101T081500Z\r\n",
            at(8, 0) },
        { "stamped only", due + "DTSTAMP:20300101T081500Z\r\n", at(8, 15) },
        { "made after it fell due", due + "CREATED:20300101T130000Z\r\n", at(12, 0) },
        { "a start of its own", due + "DTSTART:20300101T110000Z\r\nCREATED:20300101T080000Z\r\n",
            at(11, 0) },
        { "no due date", "CREATED:20300101T080000Z\r\n", std::nullopt },
        { "neither made nor stamped", due, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        replaceFile("personal/work/t.ics", taskFile("UID:t\r\nSUMMARY:Water plants\r\n" + c.lines));
        auto service = makeService();
        const auto read = service->fetchReminders({ "personal/work" }, nullptr);
        ASSERT_THAT(read, SizeIs(1));
        EXPECT_EQ(startDate(*read.begin()), c.start);
    }

    // A rename, a snooze and a completion write what changed, and no start.
    replaceFile("personal/work/t.ics",
        taskFile("UID:t\r\nSUMMARY:Water plants\r\n" + due + "CREATED:20300101T080000Z\r\n"));
    auto service = makeService();
    const std::function<void(AnyReminder&)> changes[] = {
        [](AnyReminder& r) { r.title = "Water the plants"; },
        [](AnyReminder& r) { setDueDate(r, at(13, 0)); },
        [](AnyReminder& r) { setCompletionDate(r, at(12, 30)); },
    };
    for (const auto& change : changes) {
        AnyReminder request = *stored(*service, "t");
        change(request);
        service->update({ request }, {}, nullptr);
        const AnyReminder now = *stored(*service, "t");
        EXPECT_EQ(now.title, request.title);
        EXPECT_EQ(dueDate(now), dueDate(request));
        EXPECT_EQ(now.completionDate, request.completionDate);
        EXPECT_EQ(startDate(now), at(8, 0)) << "still the moment it was made";
        const QByteArray file = readFile("personal/work/t.ics");
        EXPECT_FALSE(file.contains("DTSTART")) << file.toStdString();
        EXPECT_TRUE(file.contains("CREATED:20300101T080000Z")) << file.toStdString();
    }
    EXPECT_EQ(dueDate(*stored(*service, "t")), at(13, 0));

    // A start the user sets is the task's own from then on.
    AnyReminder started = *stored(*service, "t");
    setStartDate(started, at(9, 0));
    service->update({ started }, {}, nullptr);
    EXPECT_EQ(startDate(*stored(*service, "t")), at(9, 0));
    EXPECT_TRUE(readFile("personal/work/t.ics").contains("DTSTART"));
}

// Another device's change, synced in between the read the user acted on and the update,
// stays; the field the user changed takes the user's value, also over the other device's.
// Undo takes back the user's change, and only that.
TEST_F(AppleRemindersServiceTest, anUpdateWritesWhatTheUserChangedOntoTheTaskAsItIsNow)
{
    struct Case {
        const char* name;
        QByteArray synced; // the task after the other device's change
        std::function<void(AnyReminder&)> userChange;
        std::string title;
        Date due;
        bool completed;
    };
    const QByteArray start = "UID:call\r\nDTSTART:20300101T090000Z\r\n";
    const Case cases[] = {
        { "a snooze keeps a title synced in",
            start + "SUMMARY:Call back\r\nDUE:20300101T093000Z\r\n",
            [](AnyReminder& r) { setDueDate(r, at(10, 0)); }, "Call back", at(10, 0), false },
        { "a rename wins over a title synced in",
            start + "SUMMARY:Call back\r\nDUE:20300101T093000Z\r\n",
            [](AnyReminder& r) { r.title = "Ring"; }, "Ring", at(9, 30), false },
        { "a completion keeps a due date synced in",
            start + "SUMMARY:Call\r\nDUE:20300101T110000Z\r\n",
            [](AnyReminder& r) { r.completionDate = at(9, 45); }, "Call", at(11, 0), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        replaceFile(
            "personal/work/call.ics", taskFile(start + "SUMMARY:Call\r\nDUE:20300101T093000Z\r\n"));
        auto service = makeService();
        auto undo = std::make_shared<UndoManager>();
        service->setUndoManager(undo);
        const AnyReminder read = *service->fetchReminders({ "personal/work" }, nullptr).begin();
        replaceFile("personal/work/call.ics", taskFile(c.synced));
        const AnyReminder synced = *stored(*service, "call");

        AnyReminder request = read;
        c.userChange(request);
        service->update({ request }, { { read.id, read } }, nullptr);
        const AnyReminder now = *stored(*service, "call");
        EXPECT_EQ(now.title, c.title);
        EXPECT_EQ(dueDate(now), c.due);
        EXPECT_EQ(now.completionDate.has_value(), c.completed);

        ASSERT_TRUE(waitUntil([&] { return undo->canUndo(); }));
        undo->undo();
        EXPECT_EQ(stored(*service, "call"), synced);
    }
}

// A change tried again long after it was made (kept over the end of a session) writes the fields
// the person changed from the version they changed, and nothing of the rest: another device's
// later change of another field stays. A field another device changed too, to another value,
// refuses the reminder, saying so, and writes nothing; one it changed to the person's own value
// is no conflict. A task deleted meanwhile is refused as gone.
TEST_F(AppleRemindersServiceTest, aChangeTriedAgainWritesWhatThePersonChangedFromTheirVersion)
{
    const QByteArray start = "UID:call\r\nDTSTART:20300101T090000Z\r\n";
    struct Case {
        const char* name;
        std::optional<QByteArray> overnight; // the task as another device left it; none: deleted
        std::optional<std::string> refusal;
        const char* title;
        Date due;
    };
    const Case cases[] = {
        { "another device moved the due date", start + "SUMMARY:Call\r\nDUE:20300101T110000Z\r\n",
            std::nullopt, "Ring", at(11, 0) },
        { "another device renamed it too", start + "SUMMARY:Call back\r\nDUE:20300101T093000Z\r\n",
            reminderFailure::changedOnAnotherDevice(), "Call back", at(9, 30) },
        { "another device renamed it the same", start + "SUMMARY:Ring\r\nDUE:20300101T110000Z\r\n",
            std::nullopt, "Ring", at(11, 0) },
        { "another device deleted it", std::nullopt, reminderFailure::gone(), "", at(0, 0) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        replaceFile(
            "personal/work/call.ics", taskFile(start + "SUMMARY:Call\r\nDUE:20300101T093000Z\r\n"));
        auto service = makeService();
        const AnyReminder yesterday
            = *service->fetchReminders({ "personal/work" }, nullptr).begin();
        AnyReminder renamed = yesterday;
        renamed.title = "Ring";
        if (c.overnight)
            replaceFile("personal/work/call.ics", taskFile(*c.overnight));
        else
            QFile::remove(pathOf("personal/work/call.ics"));
        const auto refused
            = service->updateTriedAgain({ renamed }, { { "call", yesterday } }, nullptr);
        if (c.refusal) {
            ASSERT_TRUE(refused.contains("call"));
            EXPECT_EQ(refused.at("call").message, *c.refusal);
        } else {
            EXPECT_TRUE(refused.empty());
        }
        if (!c.overnight)
            continue;
        const AnyReminder now = *stored(*service, "call");
        EXPECT_EQ(now.title, c.title);
        EXPECT_EQ(dueDate(now), c.due);
    }
}

// A new task takes the entry's own identifier as its UID (one of the program's UUIDs), so that a
// creation written once already, and asked for again, is found instead of made twice: in the
// same service, and by another one over the same lists, as the next start's.
TEST_F(AppleRemindersServiceTest, aCreationAskedForTwiceMakesOneTask)
{
    const AnyReminder entry = reminder(
        "Water the plants", at(9, 0), 30, "personal/work", "3F2504E0-4F89-41D3-9A0C-0305E82C3301");
    auto service = makeService();
    const auto created = service->create({ entry }, nullptr);
    ASSERT_THAT(created, SizeIs(1));
    EXPECT_EQ(created.begin()->id, entry.id);
    EXPECT_EQ(created.begin()->title, "Water the plants");
    EXPECT_THAT(icsFiles("personal/work"), SizeIs(1));

    for (const auto& again :
        { service->create({ entry }, nullptr), makeService()->create({ entry }, nullptr) }) {
        ASSERT_THAT(again, SizeIs(1));
        EXPECT_EQ(again.begin()->id, entry.id);
        EXPECT_EQ(again.begin()->title, "Water the plants");
    }
    EXPECT_THAT(icsFiles("personal/work"), SizeIs(1)) << "made twice";
}

TEST_F(AppleRemindersServiceTest, completesAndDeletes)
{
    auto service = makeService();
    const auto created = service->create({ reminder("A", at(9, 0), 5, "personal/work"),
                                             reminder("B", at(9, 0), 10, "personal/work") },
        nullptr);
    ASSERT_THAT(created, SizeIs(2));
    const AnyReminder a = *created.begin();
    const AnyReminder b = *std::next(created.begin());

    service->complete({ a });
    EXPECT_TRUE(stored(*service, a.id)->completionDate.has_value());
    const auto open = service->fetchReminders({ "personal/work" }, nullptr);
    ASSERT_THAT(open, SizeIs(1));
    EXPECT_EQ(open.begin()->id, b.id);

    service->delete_({ b.id, "unknown" }, nullptr);
    EXPECT_EQ(stored(*service, b.id), std::nullopt);
    EXPECT_THAT(service->fetchReminders({ "personal/work" }, nullptr), SizeIs(0));
    EXPECT_THAT(icsFiles("personal/work"), SizeIs(1)) << "the completed one stays";
}

TEST_F(AppleRemindersServiceTest, writesNothingAndRegistersNothingWhenNothingChanges)
{
    auto service = makeService();
    auto undo = std::make_shared<UndoManager>();
    service->setUndoManager(undo);
    const auto seed = *service->fetchReminders({ "personal/home" }, nullptr).begin();
    const QByteArray before = readFile("personal/home/seed.ics");

    service->update({}, {}, nullptr);
    service->update({ seed }, {}, nullptr); // the same values
    service->update(
        { reminder("Ghost", at(9, 0), 5, std::nullopt, "ghost") }, {}, nullptr); // unknown
    service->delete_({ "ghost" }, nullptr);
    EXPECT_THAT(service->create({}, nullptr), SizeIs(0));
    drainMainQueue();

    EXPECT_EQ(readFile("personal/home/seed.ics"), before);
    EXPECT_FALSE(undo->canUndo());

    // Without write access an empty request still succeeds: it sends nothing.
    auto denied = makeService(AuthorizationStatus::denied);
    EXPECT_NO_THROW(denied->update({}, {}, nullptr));
    EXPECT_NO_THROW(denied->delete_({ "seed" }, nullptr));
}

// Each write can be undone and redone; the undo step is named from the "Undo" table.
TEST_F(AppleRemindersServiceTest, undoesAndRedoesCreateUpdateAndDelete)
{
    auto service = makeService();
    auto undo = std::make_shared<UndoManager>();
    service->setUndoManager(undo);
    auto workTitles = [&] { return titles(service->fetchReminders({ "personal/work" }, nullptr)); };

    // create
    service->create({ reminder("Made", at(9, 0), 5, "personal/work") }, nullptr);
    ASSERT_TRUE(waitUntil([&] { return undo->canUndo(); }));
    undo->closeEventGroup();
    EXPECT_EQ(undo->undoActionName(), localized("Undo", "new_reminder_label"));
    undo->undo();
    EXPECT_EQ(workTitles(), std::set<std::string> {});
    EXPECT_EQ(undo->redoActionName(), localized("Undo", "new_reminder_label"));
    undo->redo();
    EXPECT_EQ(workTitles(), std::set<std::string> { "Made" });
    undo->undo();
    EXPECT_EQ(workTitles(), std::set<std::string> {});
    undo->removeAllActions();

    // update
    AnyReminder seed = *service->fetchReminders({ "personal/home" }, nullptr).begin();
    AnyReminder renamed = seed;
    renamed.title = "Renamed";
    service->update({ renamed }, {}, nullptr);
    ASSERT_TRUE(waitUntil([&] { return undo->canUndo(); }));
    undo->closeEventGroup();
    EXPECT_EQ(undo->undoActionName(), localized("Undo", "update_reminder_label"));
    undo->undo();
    EXPECT_EQ(stored(*service, seed.id)->title, "Seed");
    undo->redo();
    EXPECT_EQ(stored(*service, seed.id)->title, "Renamed");
    undo->undo();
    EXPECT_EQ(stored(*service, seed.id)->title, "Seed");
    undo->removeAllActions();

    // delete: undo makes it anew under a new identifier, redo deletes that one
    service->delete_({ seed.id }, nullptr);
    ASSERT_TRUE(waitUntil([&] { return undo->canUndo(); }));
    undo->closeEventGroup();
    EXPECT_EQ(undo->undoActionName(), localized("Undo", "delete_reminder_label"));
    EXPECT_THAT(icsFiles("personal/home"), SizeIs(0));
    undo->undo();
    const auto back = service->fetchReminders({ "personal/home" }, nullptr);
    ASSERT_THAT(back, SizeIs(1));
    EXPECT_EQ(back.begin()->title, "Seed");
    EXPECT_NE(back.begin()->id, seed.id);
    EXPECT_EQ(undo->redoActionName(), localized("Undo", "delete_reminder_label"));
    undo->redo();
    EXPECT_THAT(service->fetchReminders({ "personal/home" }, nullptr), SizeIs(0));
    EXPECT_THAT(icsFiles("personal/home"), SizeIs(0));
}

// A daily task written by a phone, due at 08:00 in Berlin: archived from the popover (an
// update that completes it), its occurrence is done and the series goes on.
TEST_F(AppleRemindersServiceTest, completingARepeatingTaskCompletesItsOccurrenceAndUndoPutsItBack)
{
    const QByteArray series = taskFile("UID:pills\r\nSUMMARY:Take the pills\r\n"
                                       "DTSTART;TZID=Europe/Berlin:20291231T080000\r\n"
                                       "DUE;TZID=Europe/Berlin:20291231T080000\r\n"
                                       "RRULE:FREQ=DAILY;COUNT=5\r\n");
    writeFile("personal/work/pills.ics", series);
    auto service = makeService();
    auto undo = std::make_shared<UndoManager>();
    service->setUndoManager(undo);
    auto open = service->fetchReminders({ "personal/work" }, nullptr);
    ASSERT_THAT(open, SizeIs(1));
    EXPECT_EQ(open.begin()->repetition, ReminderRepetition::series);

    AnyReminder archived = *open.begin();
    archived.completionDate = at(9, 0); // 1 January 2030, 09:00 UTC
    service->update({ archived }, {}, nullptr);

    // The series is open at its next occurrence, its COUNT lowered; the occurrence done is
    // a completed task beside it.
    open = service->fetchReminders({ "personal/work" }, nullptr);
    ASSERT_THAT(open, SizeIs(1));
    EXPECT_EQ(open.begin()->id, "pills");
    EXPECT_EQ(open.begin()->dueDateComponents, berlin(2030, 1, 2, 8, 0));
    EXPECT_TRUE(readFile("personal/work/pills.ics").contains("RRULE:FREQ=DAILY;COUNT=3"));
    ASSERT_THAT(icsFiles("personal/work"), SizeIs(2));
    std::optional<AnyReminder> done;
    for (const QString& file : icsFiles("personal/work")) {
        if (file != "pills.ics")
            done = stored(*service, QString(file).chopped(4).toStdString());
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title, "Take the pills");
    EXPECT_EQ(done->completionDate, at(9, 0));
    EXPECT_EQ(done->dueDateComponents, berlin(2029, 12, 31, 8, 0));
    EXPECT_EQ(done->repetition, ReminderRepetition::none);

    // Undo: the series as it was, the occurrence done gone; redo does it again.
    ASSERT_TRUE(waitUntil([&] { return undo->canUndo(); }));
    undo->closeEventGroup();
    EXPECT_EQ(undo->undoActionName(), localized("Undo", "update_reminder_label"));
    undo->undo();
    EXPECT_THAT(icsFiles("personal/work"), ElementsAre("pills.ics"));
    const auto back = stored(*service, "pills");
    EXPECT_EQ(back->dueDateComponents, berlin(2029, 12, 31, 8, 0));
    EXPECT_EQ(back->completionDate, std::nullopt);
    EXPECT_TRUE(readFile("personal/work/pills.ics").contains("RRULE:FREQ=DAILY;COUNT=5"));
    EXPECT_FALSE(readFile("personal/work/pills.ics").contains("VALARM"));
    undo->redo();
    EXPECT_THAT(icsFiles("personal/work"), SizeIs(2));
    EXPECT_EQ(stored(*service, "pills")->dueDateComponents, berlin(2030, 1, 2, 8, 0));
    undo->undo();
    EXPECT_THAT(icsFiles("personal/work"), ElementsAre("pills.ics"));
}

// Files as Outlook (a zone of its own, progress) and iOS (alarms of its own at a fixed time)
// write them: undo puts the file back as it was, byte for byte but for its new revision.
TEST_F(AppleRemindersServiceTest, undoPutsASeriesFileBackAsItWasWritten)
{
    const QByteArray outlook
        = "BEGIN:VCALENDAR\r\n"
          "PRODID:-//Microsoft Corporation//Outlook 16.0 MIMEDIR//EN\r\n"
          "VERSION:2.0\r\nBEGIN:VTIMEZONE\r\nTZID:Customized Time Zone\r\n"
          "BEGIN:STANDARD\r\nDTSTART:16011028T030000\r\n"
          "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\nTZOFFSETFROM:+0200\r\n"
          "TZOFFSETTO:+0100\r\nEND:STANDARD\r\nBEGIN:DAYLIGHT\r\n"
          "DTSTART:16010325T020000\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\n"
          "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nEND:DAYLIGHT\r\n"
          "END:VTIMEZONE\r\nBEGIN:VTODO\r\nUID:report\r\n"
          "DTSTAMP:20291201T070000Z\r\nSUMMARY:Weekly report\r\n"
          "DTSTART;TZID=\"Customized Time Zone\":20291231T080000\r\n"
          "DUE;TZID=\"Customized Time Zone\":20291231T080000\r\n"
          "RRULE:FREQ=WEEKLY\r\nSTATUS:IN-PROCESS\r\nPERCENT-COMPLETE:40\r\n"
          "END:VTODO\r\nEND:VCALENDAR\r\n";
    const QByteArray ios = taskFile("UID:report\r\nDTSTAMP:20291201T070000Z\r\n"
                                    "SUMMARY:Weekly report\r\nDTSTART:20291231T070000Z\r\n"
                                    "DUE:20291231T070000Z\r\nRRULE:FREQ=WEEKLY\r\n"
                                    "BEGIN:VALARM\r\nUID:A1\r\nX-WR-ALARMUID:A1\r\n"
                                    "ACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\n"
                                    "TRIGGER;VALUE=DATE-TIME:20291231T064500Z\r\nEND:VALARM\r\n");
    for (const QByteArray& file : { outlook, ios }) {
        SCOPED_TRACE(file.contains("Outlook") ? "Outlook" : "iOS");
        writeFile("personal/work/report.ics", file);
        auto service = makeService();
        auto undo = std::make_shared<UndoManager>();
        service->setUndoManager(undo);
        auto open = service->fetchReminders({ "personal/work" }, nullptr);
        ASSERT_THAT(open, SizeIs(1));
        AnyReminder archived = *open.begin();
        archived.completionDate = at(9, 0);
        service->update({ archived }, {}, nullptr);
        ASSERT_THAT(icsFiles("personal/work"), SizeIs(2));

        ASSERT_TRUE(waitUntil([&] { return undo->canUndo(); }));
        undo->closeEventGroup();
        undo->undo();
        EXPECT_EQ(withoutRevision(readFile("personal/work/report.ics")), withoutRevision(file));
        EXPECT_TRUE(readFile("personal/work/report.ics").contains("LAST-MODIFIED:"));
        EXPECT_THAT(icsFiles("personal/work"), ElementsAre("report.ics"));
        undo->redo();
        EXPECT_THAT(icsFiles("personal/work"), SizeIs(2));
        undo->undo();
        EXPECT_EQ(withoutRevision(readFile("personal/work/report.ics")), withoutRevision(file));
        QFile::remove(pathOf("personal/work/report.ics"));
    }
}

// The list showed an occurrence the series has since gone on from on another device (or the
// completion is redone after another device completed it): no later occurrence is completed
// in its place, and the row says the task was changed elsewhere.
TEST_F(AppleRemindersServiceTest, aCompletionActsOnTheOccurrenceThePersonSaw)
{
    const QByteArray series = taskFile("UID:pills\r\nSUMMARY:Take the pills\r\n"
                                       "DTSTART;TZID=Europe/Berlin:20291231T080000\r\n"
                                       "DUE;TZID=Europe/Berlin:20291231T080000\r\n"
                                       "RRULE:FREQ=DAILY\r\n");
    QByteArray movedOn = series;
    movedOn.replace("20291231T080000", "20300101T080000");
    writeFile("personal/work/pills.ics", series);
    auto service = makeService();
    auto undo = std::make_shared<UndoManager>();
    service->setUndoManager(undo);
    auto open = service->fetchReminders({ "personal/work" }, nullptr);
    ASSERT_THAT(open, SizeIs(1));
    AnyReminder seen = *open.begin();
    seen.completionDate = at(9, 0);

    writeFile("personal/work/pills.ics", movedOn); // the phone completed it
    const auto refused = service->update({ seen }, {}, nullptr);
    ASSERT_THAT(refused, SizeIs(1));
    EXPECT_EQ(refused.begin()->first, "pills");
    EXPECT_EQ(refused.begin()->second.message, reminderFailure::seriesMovedOn());
    EXPECT_EQ(readFile("personal/work/pills.ics"), movedOn);
    EXPECT_THAT(icsFiles("personal/work"), SizeIs(1));

    // Completed here, undone, then completed on the phone: redo leaves the phone's series, and
    // says so.
    std::vector<UndoRefusal> told;
    auto token = service->undoRefusals().sink(
        [&](const UndoRefusal& refusal) { told.push_back(refusal); });
    writeFile("personal/work/pills.ics", series);
    service->update({ seen }, {}, nullptr);
    ASSERT_TRUE(waitUntil([&] { return undo->canUndo(); }));
    undo->closeEventGroup();
    undo->undo();
    ASSERT_EQ(withoutRevision(readFile("personal/work/pills.ics")), withoutRevision(series));
    replaceFile("personal/work/pills.ics", movedOn);
    undo->redo();
    EXPECT_EQ(readFile("personal/work/pills.ics"), movedOn);
    EXPECT_THAT(icsFiles("personal/work"), SizeIs(1));
    ASSERT_THAT(told, SizeIs(1));
    EXPECT_TRUE(told[0].redo);
    ASSERT_THAT(told[0].reminders, SizeIs(1));
    EXPECT_EQ(told[0].reminders[0].title, "Take the pills");
    EXPECT_EQ(told[0].reminders[0].error.message, reminderFailure::changedSince());
}

// Undo is a change of the files as they stand: what the change wrote goes back where no one
// changed it since (a phone's alarm added since stays), and a task another device moved on,
// completed, ended, deleted or changed in what the undo would write back is left as that device
// has it, with the occurrence done beside it, and the person is told which, by the title they
// knew it by.
TEST_F(AppleRemindersServiceTest, anUndoLeavesWhatAnotherDeviceChangedSinceAndSaysSo)
{
    // A daily series as iOS writes it: its alarm with a UID of its own, at a fixed time.
    const QByteArray ios = taskFile("UID:pills\r\nDTSTAMP:20291201T070000Z\r\n"
                                    "SUMMARY:Take the pills\r\nDTSTART:20291231T070000Z\r\n"
                                    "DUE:20291231T070000Z\r\nRRULE:FREQ=DAILY\r\nSEQUENCE:3\r\n"
                                    "BEGIN:VALARM\r\nUID:A1\r\nX-WR-ALARMUID:A1\r\n"
                                    "ACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\n"
                                    "TRIGGER;VALUE=DATE-TIME:20291231T064500Z\r\nEND:VALARM\r\n");
    const QByteArray phoneAlarm = "BEGIN:VALARM\r\nUID:A2\r\nX-WR-ALARMUID:A2\r\n"
                                  "ACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\n"
                                  "TRIGGER:-PT1H\r\nEND:VALARM\r\n";
    const auto withPhoneAlarm = [&](QByteArray text) {
        text.replace("SEQUENCE:4", "SEQUENCE:5");
        return text.replace("END:VTODO", phoneAlarm + "END:VTODO");
    };
    struct Case {
        const char* name;
        QByteArray file; // the task as it is first read
        std::function<void(AnyReminder&)> change; // the person's change
        // What the other device does afterwards, to the file the change left.
        std::function<std::optional<QByteArray>(const QByteArray&)> elsewhere;
        bool undone;
        std::vector<QByteArray> holds; // what the file holds after the undo
    };
    const Case cases[] = {
        { "the phone added an alarm", ios, [](AnyReminder& r) { r.completionDate = at(9, 0); },
            withPhoneAlarm, true,
            { "DUE:20291231T070000Z", "UID:A2", "TRIGGER:-PT1H", "UID:A1",
                "TRIGGER;VALUE=DATE-TIME:20291231T064500Z", "SEQUENCE:6" } },
        { "the phone added an alarm and went on", ios,
            [](AnyReminder& r) { r.completionDate = at(9, 0); },
            [&](const QByteArray& text) {
                return std::optional(withPhoneAlarm(text)
                                         .replace("20300102T07", "20300103T07")
                                         .replace("20300102T06", "20300103T06"));
            },
            false, { "DUE:20300103T070000Z", "UID:A2" } },
        { "completed with todoman", ios, [](AnyReminder& r) { r.completionDate = at(9, 0); },
            [](QByteArray text) {
                return std::optional(text.replace("RRULE:FREQ=DAILY\r\n", "")
                                         .replace("SEQUENCE:4",
                                             "SEQUENCE:5\r\nSTATUS:COMPLETED\r\n"
                                             "PERCENT-COMPLETE:100\r\n"
                                             "COMPLETED:20300101T100000Z"));
            },
            false, { "STATUS:COMPLETED", "DUE:20300102T070000Z" } },
        { "deleted on the phone", ios, [](AnyReminder& r) { r.completionDate = at(9, 0); },
            [](const QByteArray&) { return std::optional<QByteArray>(); }, false, {} },
        { "renamed here, then on the phone",
            taskFile("UID:call\r\nSUMMARY:Call\r\nDUE:20300101T093000Z\r\n"),
            [](AnyReminder& r) { r.title = "Call back"; },
            [](QByteArray text) {
                return std::optional(text.replace("SUMMARY:Call back", "SUMMARY:Call Anna"));
            },
            false, { "SUMMARY:Call Anna" } },
        { "renamed here, snoozed on the phone",
            taskFile("UID:call\r\nSUMMARY:Call\r\nDUE:20300101T093000Z\r\n"),
            [](AnyReminder& r) { r.title = "Call back"; },
            [](QByteArray text) {
                return std::optional(text.replace("DUE:20300101T093000Z", "DUE:20300101T100000Z"));
            },
            true, { "SUMMARY:Call", "DUE:20300101T100000Z" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& file : icsFiles("personal/work"))
            QFile::remove(pathOf("personal/work/" + file));
        writeFile("personal/work/task.ics", c.file);
        auto service = makeService();
        auto undo = std::make_shared<UndoManager>();
        service->setUndoManager(undo);
        std::vector<UndoRefusal> told;
        auto token = service->undoRefusals().sink(
            [&](const UndoRefusal& refusal) { told.push_back(refusal); });
        const auto open = service->fetchReminders({ "personal/work" }, nullptr);
        ASSERT_THAT(open, SizeIs(1));
        AnyReminder changed = *open.begin();
        c.change(changed);
        ASSERT_THAT(
            service->update({ changed }, { { changed.id, *open.begin() } }, nullptr), SizeIs(0));
        ASSERT_TRUE(waitUntil([&] { return undo->canUndo(); }));
        undo->closeEventGroup();
        const QStringList written = icsFiles("personal/work");

        const auto now = c.elsewhere(readFile("personal/work/task.ics"));
        if (now)
            replaceFile("personal/work/task.ics", *now);
        else
            QFile::remove(pathOf("personal/work/task.ics"));
        undo->undo();

        const QByteArray after = readFile("personal/work/task.ics");
        for (const QByteArray& line : c.holds)
            EXPECT_TRUE(after.contains(line + "\r\n")) << line.toStdString() << "\n"
                                                       << after.toStdString();
        if (c.undone) {
            EXPECT_THAT(told, SizeIs(0));
            EXPECT_THAT(icsFiles("personal/work"), ElementsAre("task.ics"));
            continue;
        }
        if (now)
            EXPECT_EQ(after, *now) << "left as the other device has it";
        EXPECT_EQ(icsFiles("personal/work").size(), written.size() - (now ? 0 : 1))
            << "the occurrence done stays beside it";
        ASSERT_THAT(told, SizeIs(1));
        EXPECT_FALSE(told[0].redo);
        ASSERT_THAT(told[0].reminders, SizeIs(1));
        EXPECT_EQ(told[0].reminders[0].title,
            open.begin()->title == "Call" ? "Call back" : "Take the pills");
        EXPECT_EQ(told[0].reminders[0].error.message, reminderFailure::changedSince());
    }
}

// Made here, then changed on the phone: the undo of its making does not remove it.
TEST_F(AppleRemindersServiceTest, anUndoOfAMakingLeavesATaskChangedElsewhereSince)
{
    auto service = makeService();
    auto undo = std::make_shared<UndoManager>();
    service->setUndoManager(undo);
    std::vector<UndoRefusal> told;
    auto token = service->undoRefusals().sink(
        [&](const UndoRefusal& refusal) { told.push_back(refusal); });
    const auto made = service->create({ reminder("Tea", at(9, 0), 5, "personal/work") }, nullptr);
    ASSERT_THAT(made, SizeIs(1));
    ASSERT_TRUE(waitUntil([&] { return undo->canUndo(); }));
    undo->closeEventGroup();
    const QString file = icsFiles("personal/work").front();
    QByteArray text = readFile("personal/work/" + file);
    replaceFile("personal/work/" + file, text.replace("SUMMARY:Tea", "SUMMARY:Green tea"));

    undo->undo();
    EXPECT_EQ(stored(*service, made.begin()->id)->title, "Green tea");
    ASSERT_THAT(told, SizeIs(1));
    ASSERT_THAT(told[0].reminders, SizeIs(1));
    EXPECT_EQ(told[0].reminders[0].title, "Tea");
    EXPECT_EQ(told[0].reminders[0].error.message, reminderFailure::changedSince());
}

// A series with a changed occurrence is left as it is, and the failure says why.
TEST_F(AppleRemindersServiceTest, aSeriesChangedElsewhereIsNotCompleted)
{
    const QByteArray file = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//Test//EN\r\n"
                            "BEGIN:VTODO\r\nUID:pills\r\nSUMMARY:Take the pills\r\n"
                            "DTSTART:20291231T080000Z\r\nRRULE:FREQ=DAILY\r\nEND:VTODO\r\n"
                            "BEGIN:VTODO\r\nUID:pills\r\nRECURRENCE-ID:20300101T080000Z\r\n"
                            "DTSTART:20300101T100000Z\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    writeFile("personal/work/pills.ics", file);
    auto service = makeService();
    auto open = service->fetchReminders({ "personal/work" }, nullptr);
    ASSERT_THAT(open, SizeIs(1));
    EXPECT_EQ(open.begin()->repetition, ReminderRepetition::keptSeries);
    AnyReminder archived = *open.begin();
    archived.completionDate = at(9, 0);
    const auto refused = service->update({ archived }, {}, nullptr);
    ASSERT_THAT(refused, SizeIs(1));
    EXPECT_EQ(refused.begin()->first, "pills");
    EXPECT_EQ(refused.begin()->second.message, reminderFailure::seriesChangedElsewhere());
    EXPECT_EQ(readFile("personal/work/pills.ics"), file);
    EXPECT_THAT(icsFiles("personal/work"), SizeIs(1));
}

// A removal of several tasks from the popover, as the phone's files stand: a plain task, a
// daily series and a weekly series whose Friday occurrence the phone moved (RECURRENCE-ID),
// which this program leaves as it is. The plain task and the daily series are completed;
// the moved series alone is refused, with its own reason, and its file stays byte for byte.
// One undo takes back what was written, and redo writes it again.
TEST_F(AppleRemindersServiceTest, aRefusedSeriesFailsAloneAndTheOthersAreCompletedAndUndoneAsOne)
{
    writeFile("personal/work/tea.ics",
        taskFile("UID:tea\r\nDTSTAMP:20291230T120000Z\r\nSUMMARY:Buy tea\r\n"
                 "DUE:20291231T170000Z\r\nSTATUS:NEEDS-ACTION\r\n"));
    writeFile("personal/work/pills.ics",
        taskFile("UID:pills\r\nDTSTAMP:20291230T120000Z\r\nSUMMARY:Take the pills\r\n"
                 "DTSTART;TZID=Europe/Berlin:20291231T080000\r\n"
                 "DUE;TZID=Europe/Berlin:20291231T080000\r\nRRULE:FREQ=DAILY;COUNT=5\r\n"));
    // As iOS writes a series with one occurrence moved: the override beside the master.
    const QByteArray moved
        = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Apple Inc.//iOS 17.2//EN\r\n"
          "BEGIN:VTODO\r\nUID:call\r\nDTSTAMP:20291230T120000Z\r\n"
          "SUMMARY:Team call\r\nDTSTART:20291228T090000Z\r\n"
          "DUE:20291228T090000Z\r\nRRULE:FREQ=WEEKLY\r\n"
          "STATUS:NEEDS-ACTION\r\nEND:VTODO\r\n"
          "BEGIN:VTODO\r\nUID:call\r\nDTSTAMP:20291230T120000Z\r\n"
          "RECURRENCE-ID:20300104T090000Z\r\nSUMMARY:Team call\r\n"
          "DTSTART:20300104T150000Z\r\nDUE:20300104T150000Z\r\n"
          "STATUS:NEEDS-ACTION\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    writeFile("personal/work/call.ics", moved);
    auto service = makeService();
    auto undo = std::make_shared<UndoManager>();
    service->setUndoManager(undo);

    std::set<AnyReminder> removed;
    for (AnyReminder r : service->fetchReminders({ "personal/work" }, nullptr)) {
        r.completionDate = at(9, 0);
        removed.insert(r);
    }
    ASSERT_THAT(removed, SizeIs(3));

    const auto refused = service->update(removed, {}, nullptr);

    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused.begin()->first, "call");
    EXPECT_EQ(refused.begin()->second.message, reminderFailure::seriesChangedElsewhere());
    EXPECT_EQ(readFile("personal/work/call.ics"), moved);
    EXPECT_EQ(stored(*service, "tea")->completionDate, at(9, 0));
    EXPECT_EQ(stored(*service, "pills")->dueDateComponents, berlin(2030, 1, 2, 8, 0));
    EXPECT_THAT(icsFiles("personal/work"), SizeIs(4)) << "the occurrence done is kept beside";

    ASSERT_TRUE(waitUntil([&] { return undo->canUndo(); }));
    undo->closeEventGroup();
    EXPECT_EQ(undo->undoActionName(), localized("Undo", "update_reminder_label"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        undo->undo();
        EXPECT_FALSE(undo->canUndo()) << "one step";
        EXPECT_THAT(icsFiles("personal/work"), SizeIs(3));
        EXPECT_EQ(stored(*service, "tea")->completionDate, std::nullopt);
        EXPECT_EQ(stored(*service, "pills")->dueDateComponents, berlin(2029, 12, 31, 8, 0));
        EXPECT_TRUE(readFile("personal/work/pills.ics").contains("RRULE:FREQ=DAILY;COUNT=5"));
        EXPECT_EQ(readFile("personal/work/call.ics"), moved);
        undo->redo();
        EXPECT_FALSE(undo->canRedo()) << "one step";
        EXPECT_EQ(stored(*service, "tea")->completionDate, at(9, 0));
        EXPECT_EQ(stored(*service, "pills")->dueDateComponents, berlin(2030, 1, 2, 8, 0));
        EXPECT_THAT(icsFiles("personal/work"), SizeIs(4));
        EXPECT_EQ(readFile("personal/work/call.ics"), moved);
    }
    undo->undo();
    EXPECT_EQ(stored(*service, "tea")->completionDate, std::nullopt);
}

// The occurrence a series stands at, moved to 15:00 on the phone (a VTODO with its RECURRENCE-ID
// beside the series): the reminder is due then, so it is listed and notified at its own time.
// Completing it stays refused with the row's text; a new title is written to the series, whose
// own dates and the changed occurrence stay as they were.
TEST_F(AppleRemindersServiceTest, aChangedOccurrenceIsDueAtItsOwnTime)
{
    const QByteArray file
        = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Apple Inc.//iOS 17.4//EN\r\n"
          "BEGIN:VTODO\r\nUID:call\r\nSUMMARY:Team call\r\n"
          "DTSTART;TZID=Europe/Berlin:20261213T090000\r\n"
          "DUE;TZID=Europe/Berlin:20261213T090000\r\nRRULE:FREQ=WEEKLY\r\n"
          "END:VTODO\r\n"
          "BEGIN:VTODO\r\nUID:call\r\n"
          "RECURRENCE-ID;TZID=Europe/Berlin:20261213T090000\r\n"
          "SUMMARY:Team call\r\nDTSTART;TZID=Europe/Berlin:20261213T150000\r\n"
          "DUE;TZID=Europe/Berlin:20261213T150000\r\nEND:VTODO\r\n"
          "END:VCALENDAR\r\n";
    writeFile("personal/work/call.ics", file);
    auto service = makeService();
    auto open = service->fetchReminders({ "personal/work" }, nullptr);
    ASSERT_THAT(open, SizeIs(1));
    const AnyReminder read = *open.begin();
    EXPECT_EQ(read.repetition, ReminderRepetition::keptSeries);
    EXPECT_EQ(read.dueDateComponents, berlin(2026, 12, 13, 15, 0));
    EXPECT_EQ(read.startDateComponents, berlin(2026, 12, 13, 15, 0));

    AnyReminder archived = read;
    archived.completionDate = at(9, 0);
    const auto refused = service->update({ archived }, { { read.id, read } }, nullptr);
    ASSERT_THAT(refused, SizeIs(1));
    EXPECT_EQ(refused.begin()->second.message, reminderFailure::seriesChangedElsewhere());
    EXPECT_EQ(readFile("personal/work/call.ics"), file);

    AnyReminder renamed = read;
    renamed.title = "Team call (video)";
    service->update({ renamed }, { { read.id, read } }, nullptr);
    const QByteArray written = readFile("personal/work/call.ics");
    EXPECT_TRUE(written.contains("SUMMARY:Team call (video)"));
    EXPECT_TRUE(written.contains("DUE;TZID=Europe/Berlin:20261213T090000\r\nRRULE:FREQ=WEEKLY"));
    EXPECT_TRUE(
        written.contains("RECURRENCE-ID;TZID=Europe/Berlin:20261213T090000\r\n"
                         "SUMMARY:Team call\r\nDTSTART;TZID=Europe/Berlin:20261213T150000"));
    EXPECT_EQ(stored(*service, "call")->dueDateComponents, berlin(2026, 12, 13, 15, 0));
}

TEST_F(AppleRemindersServiceTest, accessIsGrantedOnceOrRefusedAsAFailure)
{
    struct Case {
        const char* name;
        std::optional<bool> answer; // none: nobody can be asked
        bool granted;
        std::string error;
    };
    const Case cases[] = {
        { "granted", true, true, "" },
        { "refused", false, false,
            description(AppleRemindersError::requestFailedInsufficientPermission) },
        { "no prompt", std::nullopt, false,
            "access to the calendar task lists cannot be asked for here" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(stateDir() + "/eventstore-access");
        int asked = 0;
        EventStoreAccessPrompt prompt;
        if (c.answer) {
            prompt = [&asked, answer = *c.answer](EntityType, std::function<void(bool)> reply) {
                ++asked;
                reply(answer);
            };
        }
        auto service = makeService(AuthorizationStatus::notDetermined, prompt);
        for (int round = 0; round < 2; ++round) {
            std::optional<rx::Completion<Error>> completion;
            int values = 0;
            auto token = service->requestAccess().sink([&](const EquatableVoid&) { ++values; },
                [&](const rx::Completion<Error>& done) { completion = done; });
            ASSERT_TRUE(waitUntil([&] { return completion.has_value(); }));
            EXPECT_EQ(values, c.granted ? 1 : 0);
            EXPECT_EQ(completion->failure.has_value(), !c.granted);
            if (completion->failure) {
                EXPECT_EQ(completion->failure->description, c.error);
            }
        }
        EXPECT_EQ(asked, c.answer ? 1 : 0) << "the user is asked once";
        EXPECT_EQ(service->hasFullAccess(), c.granted);
    }
}

TEST_F(AppleRemindersServiceTest, changesArriveWhileObservedAndEndAfterStopObserving)
{
    auto service = makeService();
    int changes = 0;
    bool finished = false;
    auto token = service->changes().sink([&](const rx::Unit&) { ++changes; },
        [&](const rx::Completion<rx::Never>&) { finished = true; });
    writeTask("personal/work", "outside", "From another program");
    ASSERT_TRUE(waitUntil([&] { return changes > 0; }));

    service->stopObserving();
    writeTask("personal/work", "again", "Again");
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_EQ(changes, 1);
}

TEST_F(AppleRemindersServiceTest, createsAndRemovesLists)
{
    auto service = makeService();
    const auto made = service->createLists(
        { AnyList { "", "Groceries" } }, AnySource { "personal", "Personal", {} });
    ASSERT_THAT(made, SizeIs(1));
    EXPECT_EQ(made[0].title, "Groceries");
    EXPECT_EQ(made[0].id.rfind("personal/", 0), 0u);
    EXPECT_THAT(service->createLists({ AnyList { "", "Orphan" } }, AnySource { "nobody", "", {} }),
        SizeIs(0));
    service->removeLists({ made[0].id, "personal/nowhere" });
    EXPECT_EQ(service->sources().rbegin()->lists,
        (std::set<AnyList> {
            AnyList { "personal/home", "Home" }, AnyList { "personal/work", "Work" } }));
}

// Where the folder holds no list, one is made directly in it, titled for the program's
// reminders, and a new reminder without a list goes there; where a list is there (the one
// made, or one another program brought), nothing more is made, however many ask at once.
TEST_F(AppleRemindersServiceTest, makesAFirstListOnlyWhereThereIsNone)
{
    ASSERT_TRUE(QDir(root()).removeRecursively());
    auto service = makeService();
    // Asked from several threads at once, as two reads that both found no list would.
    std::vector<std::future<std::optional<AnyList>>> asked;
    for (int i = 0; i < 4; ++i)
        asked.push_back(std::async(std::launch::async, [&] { return service->makeFirstList(); }));
    std::vector<AnyList> made;
    for (auto& answer : asked) {
        if (auto list = answer.get())
            made.push_back(*list);
    }
    const AnyList expected { "tidemark",
        localized("TaskLists", "first_list_title %@", AppInfo::name()) };
    ASSERT_EQ(made, std::vector { expected });
    EXPECT_EQ(readFile("tidemark/displayname"), QByteArray::fromStdString(expected.title) + "\n");
    EXPECT_EQ(QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList { "tidemark" });
    EXPECT_EQ(
        service->sources(), (std::set<AnySource> { AnySource { ".", "calendars", { expected } } }));

    const auto saved = service->create({ reminder("Tea", at(9, 0), 5) }, nullptr);
    ASSERT_THAT(saved, SizeIs(1));
    EXPECT_EQ(saved.begin()->listID, "tidemark");
    EXPECT_THAT(icsFiles("tidemark"), SizeIs(1));

    // Another start: the list is there.
    auto again = makeService();
    EXPECT_EQ(again->makeFirstList(), std::nullopt);

    // A list another program put there meanwhile (vdirsyncer's first sync) stands in for one.
    ASSERT_TRUE(QDir(pathOf("tidemark")).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(pathOf("server/family")));
    writeFile("server/family/displayname", "Family\n");
    EXPECT_EQ(again->makeFirstList(), std::nullopt);
    EXPECT_FALSE(QFile::exists(pathOf("tidemark")));
}

// A folder where no list can be made fails with why, and makes nothing; a refusal says so too.
TEST_F(AppleRemindersServiceTest, aListThatCannotBeMadeSaysWhy)
{
    const auto failureOf = [](AppleRemindersService& service) -> std::optional<Error> {
        try {
            service.makeFirstList();
        } catch (const ErrorException& error) {
            return error.error();
        }
        return std::nullopt;
    };
    ASSERT_TRUE(QDir(root()).removeRecursively());
    QFile blocker(m_dir.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("a file where a folder would be\n");
    blocker.close();
    EventStoreOptions options;
    options.rootPath = m_dir.path() + "/blocker/calendars";
    options.stateDirectory = stateDir();
    makeService(); // keeps the grant in the state folder
    AppleRemindersService blocked(options);
    const auto failure = failureOf(blocked);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, reminderFailure::unexpected());
    EXPECT_THAT(failure->description, testing::HasSubstr("blocker"));

    auto refused = makeService(AuthorizationStatus::denied);
    const auto notAllowed = failureOf(*refused);
    ASSERT_TRUE(notAllowed);
    EXPECT_EQ(notAllowed->message, reminderFailure::accessRefused());
    EXPECT_FALSE(QFile::exists(root()));
}

} // namespace
} // namespace tidemark::test

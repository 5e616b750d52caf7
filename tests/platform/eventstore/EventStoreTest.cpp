#include "VdirFixture.hpp"

#include "platform/eventstore/ComponentsDate.hpp"
#include "support/FileModes.hpp"
#include "support/SettleUntil.hpp"

#include <QDirIterator>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <fstream>
#include <future>
#include <map>
#include <thread>

namespace tidemark::test {
namespace {

using eventstore::dateFromComponents;

Date utc(int year, int month, int day, int hour, int minute)
{
    return *dateFromComponents(components(year, month, day, hour, minute, "UTC"));
}

class EventStoreTest : public VdirFixture { };

TEST_F(EventStoreTest, readsSourcesAndListsFromTheFolderTree)
{
    makeUsualTree();
    makeDir("personal/empty"); // neither tasks nor a name: not a list
    makeDir("personal/.hidden"); // hidden: ignored
    writeFile("personal/.hidden/a.ics", todoFile("UID:h\r\n"));
    makeDir(".cache"); // hidden source: ignored
    auto store = makeStore();

    const auto sources = store->sources();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0], (Source { "bare", "bare" }));
    EXPECT_EQ(sources[1], (Source { "personal", "Personal" }));

    const auto lists = store->calendars(EntityType::reminder);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].calendarIdentifier, "personal/home");
    EXPECT_EQ(lists[0].title, "home");
    EXPECT_EQ(lists[0].color, std::nullopt);
    EXPECT_EQ(lists[1].calendarIdentifier, "personal/work");
    EXPECT_EQ(lists[1].title, "Work");
    EXPECT_EQ(lists[1].color, "#ff0000");
    EXPECT_EQ(lists[1].source, sources[1]);

    EXPECT_TRUE(store->calendars(sources[0], EntityType::reminder).empty());
    EXPECT_EQ(store->calendars(sources[1], EntityType::reminder), lists);
    EXPECT_TRUE(store->calendars(EntityType::event).empty());
    EXPECT_EQ(store->calendarWithIdentifier("personal/work"), lists[1]);
    EXPECT_EQ(store->calendarWithIdentifier("personal/empty"), std::nullopt);
    EXPECT_EQ(store->calendarWithIdentifier("personal/../personal/work"), std::nullopt);
    EXPECT_EQ(store->calendarWithIdentifier("nothing"), std::nullopt);
    EXPECT_EQ(store->defaultCalendarForNewReminders(), lists[0]);
}

// Every file and folder under the root, with its bytes and its time of change: a store that
// only reads leaves this as it found it.
std::map<std::string, std::pair<QByteArray, std::filesystem::file_time_type>> treeOf(
    const QString& root)
{
    std::map<std::string, std::pair<QByteArray, std::filesystem::file_time_type>> tree;
    const std::filesystem::path base = root.toStdString();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(base)) {
        QByteArray bytes;
        if (entry.is_regular_file()) {
            QFile file(QString::fromStdString(entry.path().string()));
            if (file.open(QIODevice::ReadOnly))
                bytes = file.readAll();
        }
        tree[entry.path().lexically_relative(base).string()]
            = { bytes, std::filesystem::last_write_time(entry.path()) };
    }
    return tree;
}

// The layouts people keep their lists in: a list folder directly in the place (todoman's own,
// `path = "~/.local/share/calendars/*"`, or vdirsyncer syncing into the place itself), an
// account's folder of lists (vdirsyncer's, one account per server), both side by side, and
// the mixed and empty cases between. Each list is found under the identifier its path gives,
// the same after a restart; reading moves and changes nothing.
TEST_F(EventStoreTest, findsListsDirectlyInThePlaceBesideAccountsFoldersOfLists)
{
    struct List {
        std::string identifier;
        std::string title;
        std::string source;
        bool operator==(const List&) const = default;
    };
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QByteArray>> files; // a path ending in "/" is a folder
        std::vector<std::string> sources;
        std::vector<List> lists;
    };
    const QByteArray task = todoFile("UID:t1\r\nSUMMARY:Task\r\n");
    const QByteArray other = todoFile("UID:t2\r\nSUMMARY:Other\r\n");
    const Case cases[] = {
        { "a list directly in the place",
            { { "personal/displayname", "Personal\n" }, { "personal/t1.ics", task } }, { "." },
            { { "personal", "Personal", "." } } },
        { "an account's folder of lists",
            { { "server/work/displayname", "Work\n" }, { "server/work/t2.ics", other } },
            { "server" }, { { "server/work", "Work", "server" } } },
        { "both side by side",
            { { "personal/displayname", "Personal\n" }, { "personal/t1.ics", task },
                { "server/work/displayname", "Work\n" }, { "server/work/t2.ics", other },
                { "bare/", "" } },
            { ".", "bare", "server" },
            { { "personal", "Personal", "." }, { "server/work", "Work", "server" } } },
        { "tasks without a name file", { { "inbox/t1.ics", task } }, { "." },
            { { "inbox", "inbox", "." } } },
        { "a list still empty, with its name", { { "later/displayname", "Later\n" } }, { "." },
            { { "later", "Later", "." } } },
        { "an account with tasks of its own",
            { { "mixed/t1.ics", task }, { "mixed/sub/displayname", "Sub\n" },
                { "mixed/sub/t2.ics", other } },
            { ".", "mixed" }, { { "mixed", "mixed", "." }, { "mixed/sub", "Sub", "mixed" } } },
        { "an empty folder", { { "bare/", "" }, { "bare/empty/", "" } }, { "bare" }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(root()).removeRecursively());
        makeDir("");
        for (const auto& [path, bytes] : c.files) {
            if (path.endsWith('/'))
                makeDir(path);
            else {
                makeDir(QFileInfo(path).path());
                writeFile(path, bytes);
            }
        }
        const auto before = treeOf(root());

        std::map<std::string, std::vector<std::string>> tasks; // list identifier: UIDs
        for (int start = 0; start < 2; ++start) {
            auto store = makeStore();
            std::vector<std::string> sources;
            for (const Source& source : store->sources())
                sources.push_back(source.sourceIdentifier);
            std::sort(sources.begin(), sources.end());
            EXPECT_EQ(sources, c.sources) << "start " << start;
            std::vector<List> lists;
            for (const EventCalendar& list : store->calendars(EntityType::reminder)) {
                lists.push_back({ list.calendarIdentifier, list.title,
                    list.source ? list.source->sourceIdentifier : std::string() });
                EXPECT_EQ(store->calendarWithIdentifier(list.calendarIdentifier), list);
            }
            EXPECT_EQ(lists, c.lists) << "start " << start;
            std::map<std::string, std::vector<std::string>> found;
            for (const Reminder& reminder : store->fetchReminders(store->predicateForReminders({})))
                found[reminder.calendar()->calendarIdentifier].push_back(
                    reminder.calendarItemIdentifier());
            if (start == 0)
                tasks = found;
            EXPECT_EQ(found, tasks) << "the same lists hold the same tasks after a restart";
        }
        EXPECT_EQ(treeOf(root()), before) << "reading moved or changed nothing";
    }

    // The place's own source is named after the place, or after its name file.
    ASSERT_TRUE(QDir(root()).removeRecursively());
    makeDir("personal");
    writeFile("personal/t1.ics", task);
    EXPECT_EQ(makeStore()->sources(), (std::vector { Source { ".", "calendars" } }));
    writeFile("displayname", "My Lists\n");
    EXPECT_EQ(makeStore()->sources(), (std::vector { Source { ".", "My Lists" } }));
}

// A list directly in the place is written where it is; a new one of the place's own goes
// directly into it; a list whose folder also holds an account's lists is not removed with
// them.
TEST_F(EventStoreTest, writesListsDirectlyInThePlaceWhereTheyAre)
{
    makeDir("personal");
    writeFile("personal/displayname", "Personal\n");
    makeDir("mixed/sub");
    writeFile("mixed/t1.ics", todoFile("UID:t1\r\nSUMMARY:Task\r\n"));
    writeFile("mixed/sub/displayname", "Sub\n");
    auto store = makeStore();

    Reminder created = Reminder::create();
    created.setTitle("Into the place's own list");
    created.setCalendar(store->calendarWithIdentifier("personal"));
    store->saveReminder(created, true);
    EXPECT_EQ(icsFiles("personal"),
        QStringList { QString::fromStdString(created.calendarItemIdentifier()) + ".ics" });
    EXPECT_EQ(store->calendarItemWithIdentifier(created.calendarItemIdentifier())
                  ->calendar()
                  ->calendarIdentifier,
        "personal");

    EventCalendar fresh = EventCalendar::forEntityType(EntityType::reminder);
    fresh.title = "Fresh";
    fresh.source = Source { ".", "calendars" };
    store->saveCalendar(fresh, true);
    EXPECT_EQ(fresh.calendarIdentifier.find('/'), std::string::npos) << fresh.calendarIdentifier;
    EXPECT_EQ(
        readFile(QString::fromStdString(fresh.calendarIdentifier) + "/displayname"), "Fresh\n");
    ASSERT_TRUE(store->calendarWithIdentifier(fresh.calendarIdentifier));
    store->removeCalendar(fresh, true);
    EXPECT_FALSE(exists(QString::fromStdString(fresh.calendarIdentifier)));

    try {
        store->removeCalendar(*store->calendarWithIdentifier("mixed"), true);
        FAIL() << "a list holding an account's lists was removed";
    } catch (const EventStoreError& error) {
        EXPECT_EQ(error.code(), EventStoreError::Code::writeFailed);
    }
    EXPECT_TRUE(exists("mixed/sub/displayname"));
    EXPECT_TRUE(exists("mixed/t1.ics"));
}

TEST_F(EventStoreTest, aMissingRootHasNoSourcesAndNoDefaultList)
{
    EventStoreOptions options;
    options.rootPath = m_dir.path() + "/does/not/exist";
    options.accessPrompt = [](EntityType, std::function<void(bool)> answer) { answer(true); };
    EventStore store(options);
    bool done = false;
    store.requestFullAccessToReminders(
        [&](bool granted, std::optional<EventStoreError>) { done = granted; });
    drainMainQueue();
    ASSERT_TRUE(done);
    EXPECT_TRUE(store.sources().empty());
    EXPECT_EQ(store.defaultCalendarForNewReminders(), std::nullopt);
    Reminder r = Reminder::create();
    EXPECT_THROW(store.saveReminder(r, true), EventStoreError);
}

TEST_F(EventStoreTest, createsReadsUpdatesCompletesAndDeletesAReminder)
{
    makeUsualTree();
    auto store = makeStore();
    const auto work = store->calendarWithIdentifier("personal/work");
    ASSERT_TRUE(work);

    Reminder created = Reminder::create();
    created.setTitle("Tea is ready");
    created.setStartDateComponents(components(2030, 5, 1, 9, 0, "Europe/Berlin"));
    created.setDueDateComponents(components(2030, 5, 1, 9, 5, "Europe/Berlin"));
    created.setCalendar(work);
    created.addAlarm(Alarm::withAbsoluteDate(utc(2030, 5, 1, 7, 5)));
    created.addAlarm(Alarm::withAbsoluteDate(utc(2030, 5, 1, 7, 5)));
    store->saveReminder(created, true);
    const std::string id = created.calendarItemIdentifier();

    // A new file is named after its UID.
    EXPECT_EQ(icsFiles("personal/work"), QStringList { QString::fromStdString(id) + ".ics" });

    auto fetched = store->fetchReminders(
        store->predicateForIncompleteReminders({}, {}, std::vector { *work }));
    ASSERT_EQ(fetched.size(), 1u);
    const Reminder& read = fetched[0];
    EXPECT_EQ(read.calendarItemIdentifier(), id);
    EXPECT_EQ(read.title(), "Tea is ready");
    EXPECT_EQ(read.startDateComponents(), components(2030, 5, 1, 9, 0, "Europe/Berlin"));
    EXPECT_EQ(read.dueDateComponents(), components(2030, 5, 1, 9, 5, "Europe/Berlin"));
    EXPECT_FALSE(read.isCompleted());
    EXPECT_EQ(read.calendar(), work);
    EXPECT_EQ(read.alarms(), std::vector { Alarm::withAbsoluteDate(utc(2030, 5, 1, 7, 5)) });
    EXPECT_EQ(store->calendarItemWithIdentifier(id)->title(), "Tea is ready");

    // An update adds no second alarm: the one alarm follows the due date.
    Reminder changed = *store->calendarItemWithIdentifier(id);
    changed.setTitle("Tea, really ready");
    changed.setDueDateComponents(components(2030, 5, 1, 9, 10, "Europe/Berlin"));
    changed.addAlarm(Alarm::withAbsoluteDate(utc(2030, 5, 1, 7, 10)));
    store->saveReminder(changed, true);
    Reminder again = *store->calendarItemWithIdentifier(id);
    EXPECT_EQ(again.title(), "Tea, really ready");
    EXPECT_EQ(again.alarms(), std::vector { Alarm::withAbsoluteDate(utc(2030, 5, 1, 7, 10)) });
    EXPECT_EQ(icsFiles("personal/work").size(), 1);

    // Without a due date there is no alarm.
    again.setDueDateComponents(std::nullopt);
    store->saveReminder(again, true);
    EXPECT_TRUE(store->calendarItemWithIdentifier(id)->alarms().empty());
    EXPECT_FALSE(
        readFile("personal/work/" + QString::fromStdString(id) + ".ics").contains("VALARM"));

    // Completing hides it from the incomplete ones and keeps the completion date.
    Reminder done = *store->calendarItemWithIdentifier(id);
    done.setCompleted(true);
    store->saveReminder(done, true);
    EXPECT_TRUE(
        store->fetchReminders(store->predicateForIncompleteReminders({}, {}, std::vector { *work }))
            .empty());
    auto all = store->fetchReminders(store->predicateForReminders(std::vector { *work }));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(all[0].isCompleted());
    ASSERT_TRUE(all[0].completionDate());
    EXPECT_LT(std::chrono::abs(*all[0].completionDate() - std::chrono::system_clock::now()),
        std::chrono::minutes(5));

    // And back to incomplete.
    Reminder undone = all[0];
    undone.setCompleted(false);
    store->saveReminder(undone, true);
    EXPECT_EQ(
        store->fetchReminders(store->predicateForIncompleteReminders({}, {}, std::vector { *work }))
            .size(),
        1u);

    store->removeReminder(undone, true);
    EXPECT_TRUE(icsFiles("personal/work").isEmpty());
    EXPECT_EQ(store->calendarItemWithIdentifier(id), std::nullopt);
    // Removing what is gone already changes nothing and fails nothing.
    EXPECT_NO_THROW(store->removeReminder(undone, true));
}

TEST_F(EventStoreTest, aFileKeepsItsNameAndItsOtherPropertiesWhenItChanges)
{
    makeUsualTree();
    const QByteArray original
        = todoFile("UID:abc-123\r\n"
                   "SUMMARY:Old title\r\n"
                   "DESCRIPTION:Some notes\\, with a comma\r\n"
                   "CATEGORIES:home,errands\r\n"
                   "X-SORT-ORDER:42\r\n"
                   "FOO-BAR;X=1:kept even though libical does not know it\r\n"
                   "DUE;TZID=Europe/Berlin:20300101T100000\r\n"
                   "SEQUENCE:3\r\n"
                   "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER;VALUE=DATE-TIME:"
                   "20300101T090000Z\r\nEND:VALARM\r\n"
                   "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER;VALUE=DATE-TIME:"
                   "20300101T090000Z\r\nEND:VALARM\r\n"
                   "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n");
    writeFile("personal/work/some-other-name.ics", original);
    auto store = makeStore();

    Reminder r = *store->calendarItemWithIdentifier("abc-123");
    EXPECT_EQ(r.alarms().size(), 2u);
    r.setTitle("New title");
    store->saveReminder(r, true);

    EXPECT_EQ(icsFiles("personal/work"), QStringList { "some-other-name.ics" });
    const QByteArray written = readFile("personal/work/some-other-name.ics");
    for (const char* kept : { "DESCRIPTION:Some notes\\, with a comma", "CATEGORIES:home,errands",
             "X-SORT-ORDER:42", "FOO-BAR;X=1:kept even though libical does not know it",
             "DUE;TZID=Europe/Berlin:20300101T100000", "TRIGGER:-PT15M", "SEQUENCE:4",
             "SUMMARY:New title" })
        EXPECT_TRUE(written.contains(kept)) << kept << "\n" << written.toStdString();
    EXPECT_FALSE(written.contains("Old title"));
    EXPECT_FALSE(written.contains("X-LIC-ERROR"));
    // Alarms this program did not write are the person's: a title edit leaves both whole.
    EXPECT_EQ(written.count("VALUE=DATE-TIME:20300101T090000Z"), 2) << written.toStdString();
    EXPECT_TRUE(
        written.contains("BEGIN:VTIMEZONE") == false || written.count("TZID:Europe/Berlin") == 1);

    const Reminder back = *store->calendarItemWithIdentifier("abc-123");
    EXPECT_EQ(back.alarms(), std::vector(2, Alarm::withAbsoluteDate(utc(2030, 1, 1, 9, 0))));

    // Saving what did not change writes nothing.
    const QByteArray before = readFile("personal/work/some-other-name.ics");
    Reminder same = back;
    store->saveReminder(same, true);
    EXPECT_EQ(readFile("personal/work/some-other-name.ics"), before);
}

TEST_F(EventStoreTest, aNewZoneGetsItsDefinitionInTheFile)
{
    makeUsualTree();
    auto store = makeStore();
    Reminder r = Reminder::create();
    r.setTitle("Zoned");
    r.setDueDateComponents(components(2030, 7, 1, 8, 0, "America/New_York"));
    r.setCalendar(store->calendarWithIdentifier("personal/work"));
    store->saveReminder(r, true);
    const QByteArray text
        = readFile("personal/work/" + QString::fromStdString(r.calendarItemIdentifier()) + ".ics");
    EXPECT_TRUE(text.contains("DUE;TZID=America/New_York:20300701T080000")) << text.toStdString();
    EXPECT_TRUE(text.contains("BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\n"))
        << text.toStdString();
    EXPECT_EQ(store->calendarItemWithIdentifier(r.calendarItemIdentifier())->alarms(),
        std::vector { Alarm::withAbsoluteDate(utc(2030, 7, 1, 12, 0)) });
}

TEST_F(EventStoreTest, stagedChangesWaitForTheCommitAndResetDropsThem)
{
    makeUsualTree();
    auto store = makeStore();
    const auto home = store->calendarWithIdentifier("personal/home");

    Reminder a = Reminder::create();
    a.setTitle("A");
    Reminder b = Reminder::create();
    b.setTitle("B");
    b.setCalendar(home);
    store->saveReminder(a, false);
    store->saveReminder(b, false);
    Reminder seed = *store->calendarItemWithIdentifier("seed");
    store->removeReminder(seed, false);
    EXPECT_EQ(icsFiles("personal/home"), QStringList { "seed.ics" });

    store->commit();
    EXPECT_EQ(icsFiles("personal/home").size(), 2);
    EXPECT_FALSE(exists("personal/home/seed.ics"));
    // Without a list, a new reminder went to the default list, and says so.
    EXPECT_EQ(a.calendar(), home);
    EXPECT_TRUE(store->calendarItemWithIdentifier(a.calendarItemIdentifier()));

    Reminder c = Reminder::create();
    store->saveReminder(c, false);
    store->reset();
    store->commit();
    EXPECT_EQ(store->calendarItemWithIdentifier(c.calendarItemIdentifier()), std::nullopt);
}

TEST_F(EventStoreTest, anUnknownListKeepsTheReminderWhereItIsAndAKnownOneMovesIt)
{
    makeUsualTree();
    auto store = makeStore();
    Reminder seed = *store->calendarItemWithIdentifier("seed");

    EventCalendar gone = *store->calendarWithIdentifier("personal/work");
    gone.calendarIdentifier = "personal/gone";
    seed.setCalendar(gone);
    seed.setTitle("Still at home");
    store->saveReminder(seed, true);
    EXPECT_EQ(
        store->calendarItemWithIdentifier("seed")->calendar()->calendarIdentifier, "personal/home");

    Reminder moving = *store->calendarItemWithIdentifier("seed");
    moving.setCalendar(store->calendarWithIdentifier("personal/work"));
    store->saveReminder(moving, true);
    EXPECT_EQ(icsFiles("personal/home"), QStringList {});
    EXPECT_EQ(icsFiles("personal/work"), QStringList { "seed.ics" });
    const Reminder moved = *store->calendarItemWithIdentifier("seed");
    EXPECT_EQ(moved.calendar()->calendarIdentifier, "personal/work");
    EXPECT_EQ(moved.title(), "Still at home");

    // A new reminder in a list that does not exist is refused.
    Reminder lost = Reminder::create();
    lost.setCalendar(gone);
    EXPECT_THROW(store->saveReminder(lost, true), EventStoreError);
}

TEST_F(EventStoreTest, createsAndRemovesLists)
{
    makeUsualTree();
    auto store = makeStore();
    const auto sources = store->sources();

    EventCalendar groceries = EventCalendar::forEntityType(EntityType::reminder);
    groceries.title = "Groceries";
    groceries.color = "#00ff00";
    groceries.source = sources[0]; // "bare"
    store->saveCalendar(groceries, false);
    ASSERT_FALSE(groceries.calendarIdentifier.empty());
    EXPECT_EQ(groceries.calendarIdentifier.rfind("bare/", 0), 0u);

    // A reminder can go into the new list in the same batch.
    Reminder milk = Reminder::create();
    milk.setTitle("Milk");
    milk.setCalendar(groceries);
    store->saveReminder(milk, false);
    store->commit();

    const auto made = store->calendarWithIdentifier(groceries.calendarIdentifier);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->title, "Groceries");
    EXPECT_EQ(made->color, "#00ff00");
    EXPECT_EQ(made->source, sources[0]);
    EXPECT_EQ(readFile(QString::fromStdString(groceries.calendarIdentifier) + "/displayname"),
        "Groceries\n");
    EXPECT_EQ(
        store->fetchReminders(store->predicateForIncompleteReminders({}, {}, std::vector { *made }))
            .size(),
        1u);

    // Renaming writes the name file.
    EventCalendar renamed = *made;
    renamed.title = "Food";
    store->saveCalendar(renamed, true);
    EXPECT_EQ(store->calendarWithIdentifier(groceries.calendarIdentifier)->title, "Food");

    store->removeCalendar(renamed, true);
    EXPECT_EQ(store->calendarWithIdentifier(groceries.calendarIdentifier), std::nullopt);
    EXPECT_FALSE(QDir(pathOf(QString::fromStdString(groceries.calendarIdentifier))).exists());
    EXPECT_EQ(
        QDir(pathOf("bare")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {});

    EventCalendar orphan = EventCalendar::forEntityType(EntityType::reminder);
    orphan.source = Source { "nowhere", "Nowhere" };
    try {
        store->saveCalendar(orphan, true);
        FAIL() << "a list without an existing source was saved";
    } catch (const EventStoreError& error) {
        EXPECT_EQ(error.code(), EventStoreError::Code::sourceNotFound);
    }
    EventCalendar events = EventCalendar::forEntityType(EntityType::event);
    events.source = sources[0];
    EXPECT_THROW(store->saveCalendar(events, true), EventStoreError);
}

// A list named by the caller goes directly into the place, also before the place holds a list
// or exists at all; a name something there takes already gets the first free number, and
// what was there stays as it was.
TEST_F(EventStoreTest, aNamedNewListGoesIntoThePlaceUnderTheFirstFreeName)
{
    struct Case {
        const char* name;
        bool placeExists;
        std::map<QString, QByteArray> files; // what the place holds, by path in it
        std::vector<std::string> made; // the folders of the lists saved in one batch
    };
    const Case cases[] = {
        { "no place and no data folder above it", false, {}, { "tidemark" } },
        { "an empty place", true, {}, { "tidemark" } },
        { "a file and an account's folder of the name", true,
            { { "tidemark", "mine\n" }, { "tidemark-2/errands/displayname", "Errands\n" } },
            { "tidemark-3" } },
        { "two in one batch", true, {}, { "tidemark", "tidemark-2" } },
    };
    auto store = makeStore(); // keeps the grant in the state folder the stores below share
    store.reset();
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString place
            = m_dir.path() + "/case" + QString::number(++number) + "/data/calendars";
        if (c.placeExists)
            ASSERT_TRUE(QDir().mkpath(place));
        for (const auto& [path, bytes] : c.files) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(place + "/" + path).path()));
            QFile file(place + "/" + path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        EventStoreOptions options;
        options.rootPath = place;
        options.stateDirectory = stateDir();
        EventStore placeStore(options);

        std::vector<EventCalendar> saved;
        for (std::size_t i = 0; i < c.made.size(); ++i) {
            EventCalendar list = EventCalendar::forEntityType(EntityType::reminder);
            list.title = "Tidemark Reminders";
            list.source = Source { ".", "" };
            placeStore.saveCalendar(list, "tidemark", false);
            saved.push_back(list);
        }
        placeStore.commit();

        for (std::size_t i = 0; i < c.made.size(); ++i) {
            EXPECT_EQ(saved[i].calendarIdentifier, c.made[i]);
            EXPECT_EQ(saved[i].source->sourceIdentifier, ".");
            QFile name(place + "/" + QString::fromStdString(c.made[i]) + "/displayname");
            ASSERT_TRUE(name.open(QIODevice::ReadOnly));
            EXPECT_EQ(name.readAll(), "Tidemark Reminders\n");
            const auto read = placeStore.calendarWithIdentifier(c.made[i]);
            ASSERT_TRUE(read);
            EXPECT_EQ(read->title, "Tidemark Reminders");
        }
        // A task goes into it as into any list.
        Reminder task = Reminder::create();
        task.setTitle("First");
        task.setCalendar(placeStore.calendarWithIdentifier(c.made.front()));
        placeStore.saveReminder(task, true);
        EXPECT_EQ(QDir(place + "/" + QString::fromStdString(c.made.front()))
                      .entryList({ "*.ics" }, QDir::Files)
                      .size(),
            1);
        for (const auto& [path, bytes] : c.files) {
            QFile file(place + "/" + path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), bytes) << path.toStdString();
        }
        // Folders it made are private, as the XDG base folders are.
        if (!c.placeExists) {
            for (const QString& made : { place, QFileInfo(place).path() })
                EXPECT_EQ(QFileInfo(made).permissions()
                        & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
                    QFile::Permissions {})
                    << made.toStdString();
        }
    }
}

// A name that is not one visible folder is refused before anything is written.
TEST_F(EventStoreTest, aListNameThatIsNoFolderNameIsRefused)
{
    auto store = makeStore();
    for (const std::string name : { "", "a/b", ".hidden", ".." }) {
        EventCalendar list = EventCalendar::forEntityType(EntityType::reminder);
        list.title = "List";
        list.source = Source { ".", "" };
        try {
            store->saveCalendar(list, name, true);
            ADD_FAILURE() << "\"" << name << "\" was taken as a folder name";
        } catch (const EventStoreError& error) {
            EXPECT_EQ(error.code(), EventStoreError::Code::writeFailed) << name;
        }
    }
    EXPECT_EQ(QDir(root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {});
}

// Where the place cannot be made (here a file stands where a folder above it would be), the
// commit fails with the file system's reason and leaves nothing behind.
TEST_F(EventStoreTest, aPlaceThatCannotBeMadeFailsTheCommitAndLeavesNothing)
{
    writeFile("blocker", "not a folder\n");
    EventStoreOptions options;
    options.rootPath = pathOf("blocker/calendars");
    options.stateDirectory = stateDir();
    auto granted = makeStore(); // writes the kept grant into the state folder
    granted.reset();
    EventStore store(options);
    EventCalendar list = EventCalendar::forEntityType(EntityType::reminder);
    list.title = "List";
    list.source = Source { ".", "" };
    try {
        store.saveCalendar(list, "tidemark", true);
        FAIL() << "a list was made under a file";
    } catch (const EventStoreError& error) {
        EXPECT_EQ(error.code(), EventStoreError::Code::writeFailed);
        EXPECT_EQ(error.systemError(), ENOTDIR);
    }
    EXPECT_EQ(readFile("blocker"), "not a folder\n");
    EXPECT_TRUE(store.calendars(EntityType::reminder).empty());
}

TEST_F(EventStoreTest, aFailingCommitWritesNothing)
{
    makeUsualTree();
    auto store = makeStore();
    Reminder a = Reminder::create();
    a.setTitle("A");
    a.setCalendar(store->calendarWithIdentifier("personal/home"));
    Reminder b = Reminder::create();
    b.setTitle("B");
    b.setCalendar(store->calendarWithIdentifier("personal/work"));
    store->saveReminder(a, false);
    store->saveReminder(b, false);
    // Another program removes the second list before the commit.
    ASSERT_TRUE(QDir(pathOf("personal/work")).removeRecursively());
    try {
        store->commit();
        FAIL() << "the commit succeeded";
    } catch (const EventStoreError& error) {
        EXPECT_EQ(error.code(), EventStoreError::Code::writeFailed);
        // What the file system refused, for the person to be told which folder to look at.
        EXPECT_EQ(error.path().parent_path(), pathOf("personal/work").toStdString())
            << error.what();
    }
    EXPECT_EQ(icsFiles("personal/home"), QStringList { "seed.ics" });
    EXPECT_TRUE(
        QDir(pathOf("personal/home")).entryList({ "*.tmp" }, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(EventStoreTest, fetchesOnlyWhatThePredicateAsksFor)
{
    makeUsualTree();
    writeFile("personal/work/early.ics",
        todoFile("UID:early\r\nSUMMARY:Early\r\nDUE:20300101T080000Z\r\n"));
    writeFile(
        "personal/work/late.ics", todoFile("UID:late\r\nSUMMARY:Late\r\nDUE:20300301T080000Z\r\n"));
    writeFile("personal/work/done.ics",
        todoFile("UID:done\r\nSUMMARY:Done\r\nSTATUS:COMPLETED\r\nCOMPLETED:20291231T080000Z\r\n"));
    writeFile("personal/work/cancelled.ics", todoFile("UID:cancelled\r\nSTATUS:CANCELLED\r\n"));
    auto store = makeStore();
    const auto work = *store->calendarWithIdentifier("personal/work");

    auto ids = [&](const ReminderPredicate& p) {
        std::vector<std::string> result;
        for (const Reminder& r : store->fetchReminders(p))
            result.push_back(r.calendarItemIdentifier());
        std::sort(result.begin(), result.end());
        return result;
    };
    EXPECT_EQ(ids(store->predicateForIncompleteReminders({}, {}, std::vector { work })),
        (std::vector<std::string> { "early", "late" }));
    EXPECT_EQ(ids(store->predicateForIncompleteReminders({}, {}, std::nullopt)),
        (std::vector<std::string> { "early", "late", "seed" }));
    EXPECT_EQ(ids(store->predicateForIncompleteReminders({}, {}, std::vector<EventCalendar> {})),
        std::vector<std::string> {});
    EXPECT_EQ(ids(store->predicateForIncompleteReminders(utc(2030, 2, 1, 0, 0), {}, std::nullopt)),
        std::vector<std::string> { "late" });
    EXPECT_EQ(ids(store->predicateForReminders(std::vector { work })),
        (std::vector<std::string> { "cancelled", "done", "early", "late" }));
    const auto done = store->calendarItemWithIdentifier("done");
    EXPECT_TRUE(done->isCompleted());
    EXPECT_EQ(done->completionDate(), utc(2029, 12, 31, 8, 0));

    // The same from the background queue.
    std::promise<std::optional<std::vector<Reminder>>> promise;
    store->fetchReminders(store->predicateForIncompleteReminders({}, {}, std::vector { work }),
        [&promise](
            std::optional<std::vector<Reminder>> result) { promise.set_value(std::move(result)); });
    const auto background = promise.get_future().get();
    ASSERT_TRUE(background);
    EXPECT_EQ(background->size(), 2u);
}

// The store's change signal waits on a manual timer here, so that a test says when the wait
// that gathers a burst ends, and a late second signal cannot slip past a fixed wait.
class EventStoreChangesTest : public EventStoreTest {
protected:
    // Waits (with a generous limit) until the store has seen a change on disk and started
    // the wait that gathers it with whatever follows.
    testing::AssertionResult changeNoticed(std::string_view what)
    {
        return settleUntil([this] { return m_timers.running() > 0; }, what);
    }

    // Ends the store's wait and returns how many signals that gave.
    int endWait(const QSignalSpy& spy)
    {
        const auto before = spy.count();
        m_timers.fire();
        return static_cast<int>(spy.count() - before);
    }

    rx::ManualTimerSource m_timers;
};

TEST_F(EventStoreChangesTest, signalsChangesOfItsOwnAndOfOtherPrograms)
{
    makeUsualTree();
    auto store = makeStore(AuthorizationStatus::fullAccess, 200, &m_timers);
    QSignalSpy spy(store.get(), &EventStore::changed);
    int published = 0;
    auto token = store->changes().sink([&published](const rx::Unit&) { ++published; });

    // Our own write: its commit and the watcher's report are one change.
    Reminder r = Reminder::create();
    r.setTitle("Ours");
    store->saveReminder(r, true);
    ASSERT_TRUE(changeNoticed("the store notices its own write"));
    EXPECT_EQ(spy.count(), 0) << "nothing is signalled before the wait ends";
    EXPECT_EQ(endWait(spy), 1);
    EXPECT_EQ(published, 1);
    EXPECT_EQ(m_timers.running(), 0u) << "the wait ends with its signal";

    // Another program writes a burst of files: however many reports the watcher gives
    // while the wait runs, one wait and one signal.
    spy.clear();
    for (int i = 0; i < 20; ++i)
        writeFile(QString("personal/work/other-%1.ics").arg(i),
            todoFile(QString("UID:o%1\r\n").arg(i).toUtf8()));
    ASSERT_TRUE(changeNoticed("the store notices the burst of files"));
    EXPECT_EQ(m_timers.running(), 1u) << "the burst starts one wait";
    EXPECT_EQ(spy.count(), 0) << "nothing is signalled before the wait ends";
    EXPECT_EQ(endWait(spy), 1);
    EXPECT_EQ(published, 2);

    // A list another program makes is watched too.
    makeDir("bare/new-list");
    ASSERT_TRUE(changeNoticed("the store notices the new list"));
    endWait(spy);
    spy.clear();
    writeFile("bare/new-list/x.ics", todoFile("UID:x\r\n"));
    ASSERT_TRUE(settleUntil(
        [&] {
            m_timers.fire();
            return store->calendarItemWithIdentifier("x").has_value() && spy.count() > 0;
        },
        "a change in the new list is signalled"));
    EXPECT_EQ(
        store->calendarItemWithIdentifier("x")->calendar()->calendarIdentifier, "bare/new-list");

    // A change in place by another program, written atomically as vdir tools do.
    spy.clear();
    writeFile("personal/work/other-0.ics.tmp", todoFile("UID:o0\r\nSUMMARY:Renamed\r\n"));
    QFile::remove(pathOf("personal/work/other-0.ics"));
    ASSERT_TRUE(QFile::rename(
        pathOf("personal/work/other-0.ics.tmp"), pathOf("personal/work/other-0.ics")));
    ASSERT_TRUE(settleUntil(
        [&] {
            m_timers.fire();
            return spy.count() > 0;
        },
        "the change in place is signalled"));
    EXPECT_EQ(store->calendarItemWithIdentifier("o0")->title(), "Renamed");
    token.cancel();
}

// The folders the process's inotify descriptors watch, all of them.
int inotifyWatches()
{
    int count = 0;
    QDirIterator fds("/proc/self/fdinfo");
    while (fds.hasNext()) {
        QFile info(fds.next());
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : info.readAll().split('\n'))
            count += line.startsWith("inotify wd:") ? 1 : 0;
    }
    return count;
}

// Most runs use no task list: a store nobody listens to watches no folder (the watches
// would cost the end of the program the kernel's grace period), and the first listener,
// by the publisher or the signal, has the whole tree watched from then on.
TEST_F(EventStoreChangesTest, watchesTheTreeFromItsFirstListenerOn)
{
    makeUsualTree();
    const int before = inotifyWatches();
    auto store = makeStore(AuthorizationStatus::fullAccess, 200, &m_timers);
    Reminder r = Reminder::create();
    r.setTitle("Ours");
    store->saveReminder(r, true);
    QCoreApplication::processEvents();
    m_timers.fire(); // the wait for its own commit's news ends, unheard
    ASSERT_EQ(m_timers.running(), 0u);
    EXPECT_EQ(inotifyWatches(), before) << "a store nobody listens to watches nothing";

    int published = 0;
    auto token = store->changes().sink([&published](const rx::Unit&) { ++published; });
    // The root, its two sources and the two lists in them.
    EXPECT_EQ(inotifyWatches(), before + 5);
    writeFile("personal/work/other.ics", todoFile("UID:o\r\n"));
    ASSERT_TRUE(changeNoticed("the first listener hears of another program's file"));
    QSignalSpy spy(store.get(), &EventStore::changed);
    endWait(spy);
    EXPECT_EQ(published, 1);
    token.cancel();

    // The signal alone, connected on another thread, starts the watch on the store's thread.
    auto quiet = makeStore(AuthorizationStatus::fullAccess, 200, &m_timers);
    const int withOne = inotifyWatches();
    std::thread([&quiet] { QObject::connect(quiet.get(), &EventStore::changed, [] {}); }).join();
    ASSERT_TRUE(settleUntil([&] { return inotifyWatches() == withOne + 5; },
        "a connection to the signal made on another thread has the tree watched"));
}

// Commits on another thread (the task lists' queue) are announced on the store's thread,
// and the news of the first is handled there while that thread still runs, so that its end
// hands nothing over: the store itself brings the news across. (A functor in Qt's event
// would cross under Qt's locks only, which ThreadSanitizer cannot see, and it reports the
// read of it as a race.)
TEST_F(EventStoreChangesTest, commitsOnAnotherThreadAreSignalledOnTheStoresThread)
{
    makeUsualTree();
    auto store = makeStore(AuthorizationStatus::fullAccess, 200, &m_timers);
    QSignalSpy spy(store.get(), &EventStore::changed);
    std::promise<void> handled;
    std::jthread writer([&store, done = handled.get_future()] {
        for (const char* title : { "First from the queue", "Second from the queue" }) {
            Reminder r = Reminder::create();
            r.setTitle(title);
            store->saveReminder(r, true);
        }
        done.wait();
    });
    const auto taskFiles = [this] {
        int count = 0;
        for (QDirIterator it(root(), { "*.ics" }, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext(); it.next())
            ++count;
        return count;
    };
    // The seed and both commits on disk: the first commit's news was posted before the
    // second file was written, and this thread handles it now.
    const auto written = settleUntil([&] { return taskFiles() == 3; }, "both commits on disk");
    QCoreApplication::sendPostedEvents();
    handled.set_value();
    writer.join();
    ASSERT_TRUE(written);
    ASSERT_TRUE(changeNoticed("the store notices the commits"));
    EXPECT_GE(endWait(spy), 1);
    EXPECT_EQ(
        store->fetchReminders(store->predicateForIncompleteReminders({}, {}, std::nullopt)).size(),
        3u);
}

TEST_F(EventStoreChangesTest, aRootThatAppearsLaterIsWatched)
{
    QDir(root()).removeRecursively();
    auto store = makeStore(AuthorizationStatus::fullAccess, 50, &m_timers);
    QSignalSpy spy(store.get(), &EventStore::changed);
    makeDir("");
    ASSERT_TRUE(changeNoticed("the store notices its root appear"));
    EXPECT_EQ(endWait(spy), 1);
    spy.clear();
    makeDir("acc");
    ASSERT_TRUE(changeNoticed("the store notices a source appear in the new root"));
    EXPECT_EQ(endWait(spy), 1);
    EXPECT_EQ(store->sources().size(), 1u);
}

// The access answer is kept in the program's own state folder, private as all it keeps there.
TEST_F(EventStoreTest, theAccessAnswerIsTheOwnersAloneWhateverTheUmask)
{
    const test::PermissiveUmask umask;
    makeUsualTree();
    const std::filesystem::path state = (stateDir() + "/fresh/tidemark").toStdString();
    const auto answerFile = state / "eventstore-access";
    auto ask = [&] {
        EventStoreOptions options;
        options.rootPath = root();
        options.stateDirectory = QString::fromStdString(state.string());
        options.accessPrompt = [](EntityType, std::function<void(bool)> reply) { reply(true); };
        EventStore store(options);
        store.requestFullAccessToReminders([](bool, std::optional<EventStoreError>) {});
        drainMainQueue();
    };
    ask();
    EXPECT_EQ(test::fileMode(answerFile), 0600);
    EXPECT_EQ(test::fileMode(state), 0700);

    // As an earlier version left it: the next answer narrows it.
    std::filesystem::remove(answerFile);
    std::ofstream(answerFile) << "reminders=notDetermined\n";
    ::chmod(answerFile.c_str(), 0644);
    ask();
    EXPECT_EQ(test::fileMode(answerFile), 0600);
}

TEST_F(EventStoreTest, asksForAccessOnceAndKeepsTheAnswer)
{
    makeUsualTree();
    int asked = 0;
    auto open = [&](bool answer) {
        EventStoreOptions options;
        options.rootPath = root();
        options.stateDirectory = stateDir();
        options.accessPrompt = [&asked, answer](EntityType type, std::function<void(bool)> reply) {
            EXPECT_EQ(type, EntityType::reminder);
            ++asked;
            reply(answer);
        };
        return std::make_unique<EventStore>(options);
    };

    auto refused = open(false);
    EXPECT_EQ(
        refused->authorizationStatus(EntityType::reminder), AuthorizationStatus::notDetermined);
    std::optional<bool> granted;
    refused->requestFullAccessToReminders([&](bool g, std::optional<EventStoreError> error) {
        EXPECT_FALSE(error);
        granted = g;
    });
    drainMainQueue();
    EXPECT_EQ(granted, false);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(refused->authorizationStatus(EntityType::reminder), AuthorizationStatus::denied);
    EXPECT_EQ(static_cast<int>(refused->authorizationStatus(EntityType::reminder)), 2);
    EXPECT_TRUE(refused->sources().empty());
    EXPECT_TRUE(refused->fetchReminders(refused->predicateForReminders(std::nullopt)).empty());
    EXPECT_EQ(refused->calendarItemWithIdentifier("seed"), std::nullopt);
    Reminder r = Reminder::create();
    try {
        refused->saveReminder(r, true);
        FAIL() << "a refused store wrote";
    } catch (const EventStoreError& error) {
        EXPECT_EQ(error.code(), EventStoreError::Code::accessDenied);
    }
    refused.reset();

    // The answer is kept: a new store does not ask again, even with another prompt.
    auto later = open(true);
    EXPECT_EQ(later->authorizationStatus(EntityType::reminder), AuthorizationStatus::denied);
    granted.reset();
    later->requestAccessToEntityType(
        EntityType::reminder, [&](bool g, std::optional<EventStoreError>) { granted = g; });
    drainMainQueue();
    EXPECT_EQ(granted, false);
    EXPECT_EQ(asked, 1);
    later.reset();

    // A fresh state asks, and a grant opens the lists.
    QFile::remove(stateDir() + "/eventstore-access");
    auto granting = open(true);
    granting->requestFullAccessToReminders(
        [&](bool g, std::optional<EventStoreError>) { granted = g; });
    drainMainQueue();
    EXPECT_EQ(granted, true);
    EXPECT_EQ(granting->authorizationStatus(EntityType::reminder), AuthorizationStatus::fullAccess);
    EXPECT_EQ(granting->sources().size(), 2u);
    EXPECT_EQ(granting->authorizationStatus(EntityType::event), AuthorizationStatus::restricted);
}

TEST_F(EventStoreTest, anUndeterminedStoreWithoutPromptReportsAnError)
{
    EventStoreOptions options;
    options.rootPath = root();
    EventStore store(options);
    std::optional<EventStoreError> failure;
    store.requestFullAccessToReminders(
        [&](bool, std::optional<EventStoreError> error) { failure = error; });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), EventStoreError::Code::noAccessPrompt);
    EXPECT_EQ(store.authorizationStatus(EntityType::reminder), AuthorizationStatus::notDetermined);
}

TEST_F(EventStoreTest, servesSeveralThreadsAtOnce)
{
    makeUsualTree();
    auto store = makeStore();
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&store, t] {
            for (int i = 0; i < 10; ++i) {
                Reminder r = Reminder::create();
                r.setTitle("t" + std::to_string(t) + "-" + std::to_string(i));
                store->saveReminder(r, i % 2 == 0);
                store->fetchReminders(store->predicateForIncompleteReminders({}, {}, std::nullopt));
            }
            store->commit();
        });
    }
    threads.clear();
    EXPECT_EQ(
        store->fetchReminders(store->predicateForIncompleteReminders({}, {}, std::nullopt)).size(),
        41u);
}

// Enough task files that a scan reads them on several threads: each is read under its own
// UID and title, and a later scan that finds a quarter of them changed on disk reads those
// again and keeps the rest.
TEST_F(EventStoreTest, readsAListOfManyFilesOnSeveralThreads)
{
    makeUsualTree();
    constexpr int count = 1200;
    for (int i = 0; i < count; ++i) {
        writeFile(QString("personal/work/many-%1.ics").arg(i),
            todoFile(QString("UID:many-%1\r\nSUMMARY:Task %1\r\n").arg(i).toUtf8()));
    }
    auto store = makeStore();
    const auto titles = [&store] {
        std::map<std::string, std::string> result;
        for (const auto& reminder :
            store->fetchReminders(store->predicateForReminders(std::nullopt)))
            result[reminder.calendarItemIdentifier()] = reminder.title().value_or("");
        return result;
    };
    const auto first = titles();
    ASSERT_EQ(first.size(), count + 1u);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(first.at("many-" + std::to_string(i)), "Task " + std::to_string(i));

    // Rewritten as vdir tools do: a new file renamed over the old one.
    QSignalSpy spy(store.get(), &EventStore::changed);
    for (int i = 0; i < count; i += 4) {
        const QString name = QString("personal/work/many-%1.ics").arg(i);
        writeFile(name + ".tmp",
            todoFile(QString("UID:many-%1\r\nSUMMARY:Changed %1\r\n").arg(i).toUtf8()));
        QFile::remove(pathOf(name));
        ASSERT_TRUE(QFile::rename(pathOf(name + ".tmp"), pathOf(name)));
    }
    ASSERT_TRUE(spy.wait(30000)) << "the changes on disk were not seen";
    const auto second = titles();
    ASSERT_EQ(second.size(), count + 1u);
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(second.at("many-" + std::to_string(i)),
            (i % 4 == 0 ? "Changed " : "Task ") + std::to_string(i));
    }
}

TEST(ComponentsDate, readsSkippedAndRepeatedWallTimesAsTheStandardSays)
{
    // 02:30 does not exist in Berlin on 2024-03-31: the offset before the gap applies.
    EXPECT_EQ(dateFromComponents(components(2024, 3, 31, 2, 30, "Europe/Berlin")),
        dateFromComponents(components(2024, 3, 31, 1, 30, "UTC")));
    // 02:30 happens twice on 2024-10-27: the first one counts.
    EXPECT_EQ(dateFromComponents(components(2024, 10, 27, 2, 30, "Europe/Berlin")),
        dateFromComponents(components(2024, 10, 27, 0, 30, "UTC")));
    EXPECT_EQ(dateFromComponents(components(2024, 7, 1, 12, 0, "Europe/Berlin")),
        dateFromComponents(components(2024, 7, 1, 10, 0, "UTC")));
    EXPECT_EQ(dateFromComponents(components(2024, 3, 31, 0, 0, "Mars/Olympus")), std::nullopt);
    DateComponents noDay;
    noDay.year = 2024;
    EXPECT_EQ(dateFromComponents(noDay), std::nullopt);
}

} // namespace
} // namespace tidemark::test

/*
 * Tests how the vdir-backed event store writes task files to disk. The checks cover file modes,
 * the bytes of untouched lines, its own leftover temporary files, names and text that are not
 * UTF-8, unusual component layouts, refused writes, and files that are not regular or are
 * oversized. Each test builds a folder tree with the VdirFixture helpers, then opens a store with
 * makeStore. It checks both what the store reports and the raw bytes on disk. The store is made
 * only after the files are in place, because a new store reads the tree as it stands.
 */
#include "VdirFixture.hpp"

#include "platform/eventstore/ComponentsDate.hpp"
#include "platform/foundation/UserDefaults.hpp"

#include <QDateTime>
#include <QRegularExpression>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidemark::test {
namespace {

namespace fs = std::filesystem;

// Header and trailer lines with CR LF endings; tests that build a calendar by hand put their
// components between these two.
const QByteArray calendarHead = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//Test//EN\r\n";
const QByteArray calendarTail = "END:VCALENDAR\r\n";

class RewriteTest : public VdirFixture {
protected:
    // Masks with 07777 so the file-type bits stay out of the comparison with modes like 0640. A
    // failed stat gives 0, which matches no expected mode.
    mode_t modeOf(const QString& relative) const
    {
        struct stat st { };
        if (::stat(QFile::encodeName(pathOf(relative)).constData(), &st) != 0)
            return 0;
        return st.st_mode & 07777;
    }
    // ASSERT_EQ inside a void helper ends only this helper on failure, not the calling test, so a
    // failed chmod also shows up as a wrong mode later.
    void setMode(const QString& relative, mode_t mode) const
    {
        ASSERT_EQ(::chmod(QFile::encodeName(pathOf(relative)).constData(), mode), 0);
    }
    QStringList leftovers(const QString& list) const
    {
        // QDir::Hidden is included so that temporary files whose names start with a dot are
        // counted too.
        return QDir(pathOf(list)).entryList({ "*.tmp" }, QDir::Files | QDir::Hidden);
    }
    // Paths as bytes, for names that are not UTF-8.
    fs::path rawPath(const std::string& relative) const
    {
        // Goes through std::filesystem with a std::string so that bytes such as \x80 reach the
        // file system unchanged. Converting through QString would turn them into U+FFFD.
        return fs::path(root().toStdString()) / relative;
    }
    void writeRaw(const std::string& relative, const std::string& bytes) const
    {
        // The stream is a temporary, so it is closed and flushed at the end of this statement,
        // before the store reads the file.
        std::ofstream(rawPath(relative), std::ios::binary) << bytes;
    }
    std::string readRaw(const std::string& relative) const
    {
        std::ifstream in(rawPath(relative), std::ios::binary);
        // Reads the whole file as bytes; a file that cannot be opened yields an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void retitle(EventStore& store, const std::string& id, const std::string& title) const
    {
        // Starts from the task as the store holds it, so the save changes only the title.
        Reminder r = *store.calendarItemWithIdentifier(id);
        r.setTitle(title);
        store.saveReminder(r, true);
    }
};

bool isText(const std::string& text)
{
    // True when validUtf8 leaves the string exactly as it is.
    return validUtf8(text) == text;
}

TEST_F(RewriteTest, keepsTheModeOfEveryFileItRewritesAndMakesNewFilesPrivate)
{
    makeDir("src/list");
    makeDir("src/shared");
    makeDir("src/empty");
    writeFile("src/empty/displayname", "Empty\n");
    const mode_t modes[] = { 0600, 0640, 0604 };
    for (mode_t mode : modes) {
        // The identifier is the mode in octal: 0600 gives "m600", 0640 "m640", 0604 "m604".
        const QString id = QString("m%1").arg(mode, 0, 8);
        writeFile(
            "src/list/" + id + ".ics", todoFile("UID:" + id.toUtf8() + "\r\nSUMMARY:Old\r\n"));
        // The mode is set after writeFile, so the fixture's own write does not decide it.
        setMode("src/list/" + id + ".ics", mode);
    }
    writeFile("src/shared/a.ics", todoFile("UID:shared\r\n"));
    setMode("src/shared/a.ics", 0640);
    auto store = makeStore();

    for (mode_t mode : modes) {
        SCOPED_TRACE(mode);
        const QString id = QString("m%1").arg(mode, 0, 8);
        retitle(*store, id.toStdString(), "New");
        EXPECT_TRUE(readFile("src/list/" + id + ".ics").contains("SUMMARY:New"));
        // The rewritten file must still carry the mode it had before the rewrite.
        EXPECT_EQ(modeOf("src/list/" + id + ".ics"), mode);
    }

    // Moved to another list, a task keeps its mode.
    Reminder moving = *store->calendarItemWithIdentifier("m640");
    // Moves m640 from src/list into src/empty, which so far holds only its displayname file.
    moving.setCalendar(store->calendarWithIdentifier("src/empty"));
    store->saveReminder(moving, true);
    EXPECT_EQ(modeOf("src/empty/m640.ics"), 0640u);

    // A new task takes the mode of the list's task files; without any, it is private.
    auto create = [&](const std::string& list) {
        Reminder r = Reminder::create();
        r.setCalendar(store->calendarWithIdentifier(list));
        store->saveReminder(r, true);
        return QString::fromStdString(list + "/" + r.calendarItemIdentifier() + ".ics");
    };
    // The only task file in src/shared is 0640, so a new task there gets 0640.
    EXPECT_EQ(modeOf(create("src/shared")), 0640u);
    // With m640.ics gone, src/empty has no task file to take a mode from, and the new file must be
    // 0600.
    ASSERT_TRUE(QFile::remove(pathOf("src/empty/m640.ics")));
    EXPECT_EQ(modeOf(create("src/empty")), 0600u);

    // Every write above must leave no "*.tmp" file in any of the three lists.
    for (const char* list : { "src/list", "src/shared", "src/empty" })
        EXPECT_TRUE(leftovers(list).isEmpty()) << list;
}

// A change writes the lines it changes, in their places; every other line keeps its
// bytes (here: line feeds alone, and a fold well before 75 octets).
TEST_F(RewriteTest, keepsTheBytesAndPlacesOfTheLinesItDoesNotChange)
{
    // Uses line feeds alone and a continuation line folded early. A rewrite that re-serialised the
    // whole file would change both, so an exact comparison catches it.
    const QByteArray before = "BEGIN:VCALENDAR\n"
                              "VERSION:2.0\n"
                              "PRODID:-//Other//Other//EN\n"
                              "BEGIN:VTODO\n"
                              "DTSTAMP:20240101T000000Z\n"
                              "UID:keep\n"
                              "SUMMARY:Old\n"
                              "DESCRIPTION:A description that another program folded well before\n"
                              "  seventy-five octets\\, and which keeps its fold\n"
                              "SEQUENCE:3\n"
                              "DUE:20300101T100000Z\n"
                              "LAST-MODIFIED:20240101T000000Z\n"
                              "X-ORDER:1\n"
                              "BEGIN:VALARM\n"
                              "ACTION:DISPLAY\n"
                              "DESCRIPTION:Old\n"
                              "TRIGGER;VALUE=DATE-TIME:20300101T100000Z\n"
                              "END:VALARM\n"
                              "BEGIN:VALARM\n"
                              "ACTION:AUDIO\n"
                              "TRIGGER:-PT5M\n"
                              "END:VALARM\n"
                              "END:VTODO\n"
                              "END:VCALENDAR\n";
    auto changed = [&](const char* from, const char* to) {
        QByteArray text = before;
        // QByteArray::replace changes the copy in place and returns it, so the calls chain. Every
        // case expects fresh stamps, with SEQUENCE going from 3 to 4.
        return text.replace("DTSTAMP:20240101T000000Z", "DTSTAMP:NOW")
            .replace("LAST-MODIFIED:20240101T000000Z", "LAST-MODIFIED:NOW")
            .replace("SEQUENCE:3", "SEQUENCE:4")
            .replace(from, to);
    };
    struct Case {
        const char* name;
        std::function<void(Reminder&)> change;
        QByteArray expected;
    };
    // For the title, the alarm's DESCRIPTION follows the title. For the due date, the fixed-time
    // trigger moves by the same hour. For completion, three lines are inserted after X-ORDER:1,
    // and every other line stays in place.
    const std::vector<Case> cases {
        { "title", [](Reminder& r) { r.setTitle("New"); },
            changed("SUMMARY:Old\nDESCRIPTION:A", "SUMMARY:New\nDESCRIPTION:A")
                .replace("DESCRIPTION:Old", "DESCRIPTION:New") },
        { "due", [](Reminder& r) { r.setDueDateComponents(components(2030, 1, 1, 11, 0, "UTC")); },
            changed("DUE:20300101T100000Z", "DUE:20300101T110000Z")
                .replace("DATE-TIME:20300101T100000Z", "DATE-TIME:20300101T110000Z") },
        { "completion",
            [](Reminder& r) {
                r.setCompletionDate(
                    *eventstore::dateFromComponents(components(2030, 1, 2, 0, 0, "UTC")));
            },
            changed("X-ORDER:1\n",
                "X-ORDER:1\nSTATUS:COMPLETED\nCOMPLETED:20300102T000000Z\nPERCENT-COMPLETE:"
                "100\n") },
    };
    makeDir("src/list");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the original bytes and a new store, so no case sees an earlier
        // case's write.
        writeFile("src/list/keep.ics", before);
        auto store = makeStore();
        Reminder r = *store->calendarItemWithIdentifier("keep");
        c.change(r);
        store->saveReminder(r, true);
        QString after = QString::fromUtf8(readFile("src/list/keep.ics"));
        // Stamps carry the write time. For example, "DTSTAMP:20300102T000000Z" becomes
        // "DTSTAMP:NOW". COMPLETED is not matched, so its value is still compared exactly.
        after.replace(QRegularExpression("(DTSTAMP|LAST-MODIFIED):\\d{8}T\\d{6}Z"), "\\1:NOW");
        // Compared as std::string so that a failure prints both whole texts.
        EXPECT_EQ(after.toStdString(), c.expected.toStdString());
    }
}

TEST_F(RewriteTest, removesItsOwnStaleTemporaryFilesWhenAListIsFirstRead)
{
    makeDir("src/list");
    writeFile("src/list/a.ics", todoFile("UID:a\r\n"));
    // The shape is the file name, twelve lowercase hex digits, then ".tmp". The names in `others`
    // use uppercase hex, a name without a task file, or only four digits, and must survive.
    const QString stale = "src/list/a.ics.0123456789ab.tmp"; // a write killed long ago
    const QString young = "src/list/a.ics.abcdef012345.tmp"; // maybe a write going on now
    const QStringList others { "src/list/a.ics.0123456789AB.tmp", "src/list/notes.tmp",
        "src/list/a.ics.0123.tmp" };
    // Two minutes back. The young file keeps its fresh modification time and must be left alone.
    const QDateTime longAgo = QDateTime::currentDateTimeUtc().addSecs(-120);
    for (const QString& name : QStringList { stale, young } + others) {
        writeFile(name, "half a task");
        if (name != young) {
            QFile file(pathOf(name));
            // The file is opened read-write because QFile sets a modification time only on an open
            // file.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
        }
    }

    LogCapture log;
    auto store = makeStore();
    // The first read of the list triggers the cleanup. The ".tmp" files are not counted as tasks,
    // so only a.ics is found.
    EXPECT_EQ(store->fetchReminders(store->predicateForReminders(std::nullopt)).size(), 1u);
    EXPECT_FALSE(exists(stale));
    EXPECT_TRUE(log.mentions("a.ics.0123456789ab.tmp"));
    EXPECT_TRUE(exists(young));
    for (const QString& name : others)
        EXPECT_TRUE(exists(name)) << name.toStdString();
}

// Bytes that are not UTF-8 in folder names, file names, name files, UIDs and titles read
// as text (U+FFFD), the identifiers still find their files, and a write keeps the bytes
// of what it does not change.
TEST_F(RewriteTest, readsTextThatIsNotUtf8AsTextAndKeepsItsBytes)
{
    makeDir("src");
    // The folder is created through rawPath because its name holds a byte that is not UTF-8.
    fs::create_directories(rawPath("src/li\x80st"));
    writeRaw("src/li\x80st/displayname", "Na\xFEme\n");
    // This file has no UID line. The test finds its task under the file name with \xFF read as
    // U+FFFD ("t\xEF\xBF\xBD").
    writeRaw("src/li\x80st/t\xFF.ics",
        todoFile("SUMMARY:Ti\xFFtle\r\nDUE:20300101T100000Z\r\n").toStdString());
    writeRaw("src/li\x80st/u.ics", todoFile("UID:u\xFE\r\nSUMMARY:Fine\r\n").toStdString());
    // A second folder whose name reads the same: left out, with a word.
    fs::create_directories(rawPath("src/li\xFFst"));
    writeRaw("src/li\xFFst/other.ics", todoFile("UID:other\r\n").toStdString());
    // Qt cannot name these folders to remove them with the temporary folder.
    struct Cleanup {
        fs::path src;
        ~Cleanup()
        {
            std::error_code ignored;
            // Uses the error_code overload so that the destructor does not throw. Declared before
            // `log` and `store`, it runs last, after the store is gone.
            fs::remove_all(src, ignored);
        }
    } cleanup { rawPath("src") };
    LogCapture log;
    auto store = makeStore();

    const auto lists = store->calendars(EntityType::reminder);
    ASSERT_EQ(lists.size(), 1u);
    const EventCalendar& list = lists[0];
    // EF BF BD is the UTF-8 encoding of U+FFFD.
    EXPECT_EQ(list.calendarIdentifier, "src/li\xEF\xBF\xBDst");
    EXPECT_EQ(list.title, "Na\xEF\xBF\xBDme");
    EXPECT_TRUE(log.mentions("reads as that of another folder"));

    const auto reminders = store->fetchReminders(store->predicateForReminders(std::nullopt));
    ASSERT_EQ(reminders.size(), 2u);
    // Every identifier, title and list identifier the store hands out must be valid UTF-8.
    for (const Reminder& r : reminders) {
        EXPECT_TRUE(isText(r.calendarItemIdentifier()));
        EXPECT_TRUE(isText(r.title().value_or("")));
        EXPECT_TRUE(isText(r.calendar()->calendarIdentifier));
    }
    const std::string nameless = "t\xEF\xBF\xBD";
    Reminder r = *store->calendarItemWithIdentifier(nameless);
    EXPECT_EQ(r.title(), "Ti\xEF\xBF\xBDtle");

    // Another field changes; the title keeps its bytes, the file its name.
    r.setDueDateComponents(components(2030, 1, 1, 11, 0, "UTC"));
    // Only the due date changes here. The raw \xFF in SUMMARY must survive, and the identifier
    // must still reach the same file.
    store->saveReminder(r, true);
    const std::string written = readRaw("src/li\x80st/t\xFF.ics");
    EXPECT_NE(written.find("SUMMARY:Ti\xFFtle\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("DUE:20300101T110000Z"), std::string::npos) << written;
    EXPECT_EQ(store->calendarItemWithIdentifier(nameless)->title(), "Ti\xEF\xBF\xBDtle");

    // The list keeps its name file while its name does not change.
    EventCalendar recoloured = list;
    // Only the colour changes, so the displayname file keeps its raw bytes, and the colour is
    // written with a trailing line feed.
    recoloured.color = "#00ff00";
    store->saveCalendar(recoloured, true);
    EXPECT_EQ(readRaw("src/li\x80st/displayname"), "Na\xFEme\n");
    EXPECT_EQ(readRaw("src/li\x80st/color"), "#00ff00\n");

    // Removing by the text identifier deletes the file whose name holds the raw byte; its
    // neighbour stays.
    store->removeReminder(*store->calendarItemWithIdentifier("u\xEF\xBF\xBD"), true);
    EXPECT_FALSE(fs::exists(rawPath("src/li\x80st/u.ics")));
    EXPECT_TRUE(fs::exists(rawPath("src/li\x80st/t\xFF.ics")));
}

// Every task the reader lists can be changed and removed: the writer finds it where the
// parser found it, and the file reads back with it changed, then without it.
TEST_F(RewriteTest, changesAndRemovesEveryTaskTheReaderLists)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        std::string id;
        // Null means the removed task was the file's only component, so the file itself must be
        // gone.
        const char* staysAfterRemoval; // a line of another component, or none
    };
    const Case cases[] = {
        { "a BEGIN line without a colon in an alarm",
            todoFile("UID:stray\r\nSUMMARY:Old\r\nBEGIN:VALARM\r\nBEGIN\r\nACTION:DISPLAY\r\n"
                     "TRIGGER:-PT5M\r\nEND:VALARM\r\n"),
            "stray", nullptr },
        { "an END that names another component",
            todoFile("UID:mismatch\r\nSUMMARY:Old\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nEND:FOO\r\n"
                     "X-AFTER:1\r\nEND:VALARM\r\n"),
            "mismatch", nullptr },
        // The parser drops blanks before a colon: the line is the task's title all the same.
        { "blanks between a name and its colon",
            todoFile("UID:blank\r\nSUMMARY \x0C:Old\r\nSTATUS\t:NEEDS-ACTION\r\n"), "blank",
            nullptr },
        { "BEGIN:VTODOX",
            calendarHead + "BEGIN:VTODOX\r\nUID:todox\r\nSUMMARY:Old\r\nEND:VTODOX\r\n"
                + calendarTail,
            "todox", nullptr },
        { "BEGIN:VTODO:",
            calendarHead + "BEGIN:VTODO:\r\nUID:colon\r\nSUMMARY:Old\r\nEND:VTODO\r\n"
                + calendarTail,
            "colon", nullptr },
        { "a bare task before an event",
            "BEGIN:VTODO\r\nUID:bare\r\nSUMMARY:Old\r\nEND:VTODO\r\nBEGIN:VEVENT\r\nUID:event\r\n"
            "SUMMARY:Meeting\r\nEND:VEVENT\r\n",
            "bare", "SUMMARY:Meeting" },
        { "a bare task whose own END is left outside it by an END naming another component",
            "BEGIN:VTODO\r\nUID:strayend\r\nSUMMARY:Old\r\nEND:VSUMMARY\r\nEND:VTODO\r\n"
            "BEGIN:VEVENT\r\nUID:event\r\nSUMMARY:Meeting\r\nEND:VEVENT\r\n",
            "strayend", "SUMMARY:Meeting" },
        { "a bare task after an event, a line outside both",
            "BEGIN:VEVENT\r\nUID:event\r\nSUMMARY:Meeting\r\nEND:VEVENT\r\nX-STRAY:1\r\n"
            "BEGIN:VTODO\r\nUID:last\r\nSUMMARY:Old\r\nEND:VTODO\r\n",
            "last", "SUMMARY:Meeting" },
        { "an occurrence whose RECURRENCE-ID does not parse",
            calendarHead
                + "BEGIN:VTODO\r\nUID:master\r\nSUMMARY:Old\r\nEND:VTODO\r\nBEGIN:VTODO\r\nUID:"
                  "master\r\nRECURRENCE-ID:garbage\r\nSUMMARY:Occurrence\r\nEND:VTODO\r\n"
                  "BEGIN:VTODO\r\nUID:neighbour\r\nSUMMARY:Neighbour\r\nEND:VTODO\r\n"
                + calendarTail,
            "master", "SUMMARY:Neighbour" },
    };
    makeDir("src/list");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("src/list/case.ics", c.bytes);
        auto store = makeStore();
        // ASSERT here stops the whole test at the first layout whose task the reader does not
        // find.
        ASSERT_TRUE(store->calendarItemWithIdentifier(c.id));
        EXPECT_EQ(store->calendarItemWithIdentifier(c.id)->title(), "Old");

        // A store made afterwards reads the file from disk, which proves the writer changed the
        // same lines the parser read.
        retitle(*store, c.id, "New");
        // A store that has read nothing yet reads the file as it is now.
        EXPECT_EQ(makeStore()->calendarItemWithIdentifier(c.id)->title(), "New")
            << readFile("src/list/case.ics").toStdString();

        store->removeReminder(*store->calendarItemWithIdentifier(c.id), true);
        EXPECT_EQ(makeStore()->calendarItemWithIdentifier(c.id), std::nullopt)
            << readFile("src/list/case.ics").toStdString();
        // When another component shares the file, the file stays and still holds that component's
        // line.
        if (c.staysAfterRemoval)
            EXPECT_TRUE(readFile("src/list/case.ics").contains(c.staysAfterRemoval));
        else
            EXPECT_FALSE(exists("src/list/case.ics"));
        // Clears the file for the next case; the result is ignored because the removal above may
        // already have deleted it.
        QFile::remove(pathOf("src/list/case.ics"));
    }
}

TEST_F(RewriteTest, refusesAWriteThatWouldNotReadBackAndWritesNothing)
{
    // The task is saved in a zone only the file itself defines: a due date written there
    // would read back two hours off, so nothing is written.
    makeDir("src/list");
    // The zone has a fixed +0200 offset with no daylight rule, and the file defines it itself.
    const QByteArray before = calendarHead
        + "BEGIN:VTIMEZONE\r\nTZID:Custom Plus Two\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
          "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0200\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
          "BEGIN:VTODO\r\nUID:zoned\r\nSUMMARY:Zoned\r\nEND:VTODO\r\n"
        + calendarTail;
    writeFile("src/list/zoned.ics", before);
    auto store = makeStore();
    Reminder r = *store->calendarItemWithIdentifier("zoned");
    r.setTimeZone("Custom Plus Two");
    // No zone is given in the components, so the due time stands in the task's zone, "Custom Plus
    // Two".
    r.setDueDateComponents(components(2030, 1, 2, 10, 0, std::nullopt));
    try {
        store->saveReminder(r, true);
        FAIL() << "a write that does not read back was made";
    } catch (const EventStoreError& error) {
        EXPECT_EQ(error.code(), EventStoreError::Code::notWritable);
        // The error must name the file it refused to write.
        EXPECT_NE(std::string(error.what()).find("zoned.ics"), std::string::npos) << error.what();
    }
    // The file stays byte for byte the same and no temporary file is left behind.
    EXPECT_EQ(readFile("src/list/zoned.ics"), before);
    EXPECT_TRUE(leftovers("src/list").isEmpty());

    // A task whose file grew too large since it was read is not written either, nor
    // copied into a second file.
    Reminder later = *store->calendarItemWithIdentifier("zoned");
    const QByteArray grown
        = todoFile("UID:zoned\r\nX-FILLER:" + QByteArray(1024 * 1024, 'x') + "\r\n");
    writeFile("src/list/zoned.ics", grown);
    later.setTitle("Later");
    EXPECT_THROW(store->saveReminder(later, true), EventStoreError);
    EXPECT_EQ(readFile("src/list/zoned.ics"), grown);
    // No second .ics file appears, so the task is not written anywhere else.
    EXPECT_EQ(icsFiles("src/list"), QStringList { "zoned.ics" });
}

// A FIFO, a socket or a device named like a list's files is passed over without waiting
// for a writer that never comes, and so is a name file too large to be a name.
TEST_F(RewriteTest, readsOnlyRegularFilesOfBoundedSize)
{
    makeDir("src/list");
    writeFile("src/list/a.ics", todoFile("UID:a\r\nSUMMARY:A\r\n"));
    // A FIFO opened for reading blocks until a writer arrives. These four sit where the source
    // name, a list's name, a list's colour and a task file would be.
    const QStringList fifos { "src/displayname", "src/list/displayname", "src/list/color",
        "src/list/fifo.ics" };
    for (const QString& fifo : fifos)
        ASSERT_EQ(::mkfifo(QFile::encodeName(pathOf(fifo)).constData(), 0600), 0);
    makeDir("src/long");
    // 5000 bytes: the test expects this name to be passed over and the list titled after its
    // folder, "long".
    writeFile("src/long/displayname", QByteArray(5000, 'n'));
    writeFile("src/long/b.ics", todoFile("UID:b\r\n"));

    LogCapture log;
    auto store = makeStore();
    // Reads on another thread so that a blocked open cannot hang the test thread. The store is
    // captured by reference, so the task must finish before the store goes away.
    auto reading = std::async(std::launch::async, [&store] {
        return std::make_pair(store->calendars(EntityType::reminder),
            store->fetchReminders(store->predicateForReminders(std::nullopt)));
    });
    if (reading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Let a blocked reader go before failing.
        while (reading.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            for (const QString& fifo : fifos) {
                const int fd
                    = ::open(QFile::encodeName(pathOf(fifo)).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        }
        FAIL() << "reading the lists waited on a FIFO";
    }
    const auto [lists, reminders] = reading.get();
    // Both lists are present. The source's displayname FIFO falls back to the folder name "src",
    // and the colour FIFO leaves the colour unset.
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].title, "list");
    EXPECT_EQ(lists[0].color, std::nullopt);
    EXPECT_EQ(lists[0].source->title, "src");
    EXPECT_EQ(lists[1].title, "long");
    // The tasks are a.ics and b.ics; fifo.ics is skipped.
    EXPECT_EQ(reminders.size(), 2u);
    EXPECT_TRUE(log.mentions("src/list/displayname"));
    EXPECT_TRUE(log.mentions("src/long/displayname"));
    // Said once, not at every read.
    store->calendars(EntityType::reminder);
    EXPECT_EQ(log.count("src/long/displayname"), 1u);
}

} // namespace
} // namespace tidemark::test

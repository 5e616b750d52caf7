/*
 * Sets up an event-store test over a vdir tree that lives in a temporary directory, with a
 * "calendars" root and a "state" folder beside it. SetUp checks the temporary directory and
 * creates the root; later helpers write and read files by paths relative to that root. makeStore
 * writes the access answer into the state folder before it builds the EventStore. Free helpers
 * build CRLF iCalendar text and Gregorian DateComponents for the tests.
 */
#include "VdirFixture.hpp"

#include <QDirIterator>

namespace tidemark::test {

void VdirFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    // pathOf("") is the root plus a trailing slash, so this creates the root itself before any
    // list folders are added.
    makeDir("");
}

void VdirFixture::makeDir(const QString& relative) const
{
    // mkpath also creates missing parents, so "personal/work" creates "personal" too; a failed
    // ASSERT only leaves this helper, not the calling test.
    ASSERT_TRUE(QDir().mkpath(pathOf(relative)));
}

void VdirFixture::writeFile(const QString& relative, const QByteArray& bytes) const
{
    QFile file(pathOf(relative));
    // WriteOnly truncates an existing file; the relative path is added to the failure message.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << relative.toStdString();
    file.write(bytes);
}

QByteArray VdirFixture::readFile(const QString& relative) const
{
    QFile file(pathOf(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList VdirFixture::icsFiles(const QString& list) const
{
    // Only regular files ending in ".ics" are listed; the sort gives a fixed order that tests can
    // compare.
    QStringList names = QDir(pathOf(list)).entryList({ "*.ics" }, QDir::Files);
    names.sort();
    return names;
}

std::unique_ptr<EventStore> VdirFixture::makeStore(
    AuthorizationStatus status, int coalesceMilliseconds, rx::TimerSource* coalesceTimers) const
{
    QDir().mkpath(stateDir());
    QFile answer(stateDir() + "/eventstore-access");
    // With notDetermined nothing is written, so an answer left by an earlier call in the same test
    // stays in place.
    if (status != AuthorizationStatus::notDetermined) {
        const char* name = status == AuthorizationStatus::fullAccess ? "fullAccess"
            : status == AuthorizationStatus::denied                  ? "denied"
            : status == AuthorizationStatus::writeOnly               ? "writeOnly"
                                                                     : "restricted";
        if (answer.open(QIODevice::WriteOnly))
            answer.write(QByteArray("reminders=") + name + "\n");
        answer.close();
    }
    EventStoreOptions options;
    options.rootPath = root();
    options.stateDirectory = stateDir();
    options.coalesceMilliseconds = coalesceMilliseconds;
    options.coalesceTimers = coalesceTimers;
    return std::make_unique<EventStore>(options);
}

void VdirFixture::makeUsualTree() const
{
    makeDir("personal/work");
    makeDir("personal/home");
    makeDir("bare");
    writeFile("personal/displayname", "Personal\n");
    writeFile("personal/work/displayname", "Work\n");
    writeFile("personal/work/color", "#ff0000\n");
    // "bare" gets no displayname, and "home" starts with exactly one .ics file, seed.ics.
    writeFile("personal/home/seed.ics", todoFile("UID:seed\r\nSUMMARY:Seed\r\n"));
}

std::string crlf(const std::vector<std::string>& lines)
{
    std::string text;
    // Every line, the last one included, gets CRLF: {"A","B"} gives "A\r\nB\r\n", and an empty
    // list gives "".
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

const std::string berlinZone = crlf(
    { "BEGIN:VTIMEZONE", "TZID:Europe/Berlin", "X-LIC-LOCATION:Europe/Berlin", "BEGIN:DAYLIGHT",
        "TZOFFSETFROM:+0100", "TZOFFSETTO:+0200", "TZNAME:CEST", "DTSTART:19700329T020000",
        "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", "END:DAYLIGHT", "BEGIN:STANDARD",
        "TZOFFSETFROM:+0200", "TZOFFSETTO:+0100", "TZNAME:CET", "DTSTART:19701025T030000",
        "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU", "END:STANDARD", "END:VTIMEZONE" });

QByteArray todoFile(const QByteArray& body)
{
    // The body goes directly before END:VTODO, so each of its lines must already end in CRLF.
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//Test//EN\r\nBEGIN:VTODO\r\n" + body
        + "END:VTODO\r\nEND:VCALENDAR\r\n";
}

DateComponents components(int year, int month, int day, std::optional<int> hour,
    std::optional<int> minute, std::optional<std::string> zone)
{
    DateComponents c;
    c.calendar = CalendarIdentifier::gregorian;
    c.timeZone = std::move(zone);
    c.year = year;
    c.month = month;
    c.day = day;
    c.hour = hour;
    c.minute = minute;
    // A second of 0 is set only with an hour, so date-only components keep an empty second.
    if (hour)
        c.second = 0;
    return c;
}

} // namespace tidemark::test

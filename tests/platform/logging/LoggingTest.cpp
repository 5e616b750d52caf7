/*
 * Checks the one-line log format and the log system built on it. formatLogLine and parseLogLine
 * must round-trip every entry in any time zone, and dateFromIso8601 must accept only full ISO 8601
 * times with milliseconds and an explicit offset. The LogSystemTest fixture gives each test a
 * fresh LogSystem with its state folder in a temporary directory and standard error off. Loggers
 * write through it, the file rotates, and the exported entries are read back through its LogStore.
 * Other tests cover redaction, entries held until logging is chosen, file modes, and failures to
 * open or write the file, some run as an ordinary user or as root.
 */
#include "platform/foundation/UserDefaults.hpp"
#include "platform/logging/LogCategories.hpp"
#include "platform/logging/LogStore.hpp"
#include "platform/logging/Logger.hpp"
#include "support/FileModes.hpp"
#include "support/LogCapture.hpp"
#include "support/OrdinaryUser.hpp"
#include "support/PrivateMounts.hpp"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace tidemark {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Turns a signed count of milliseconds since 1970 into a Date; a negative count lies before 1970,
// so -86400000 is one day earlier.
Date at(std::int64_t millisecondsSince1970)
{
    return Date(std::chrono::milliseconds(millisecondsSince1970));
}

TEST(LogLineTest, entriesSurviveTheirLine)
{
    // Each entry stresses the line format: leading spaces, an embedded newline and CRLF,
    // backslashes and text shaped like the bracketed fields, an empty message, the epoch, a date
    // before it, and spaces and non-ASCII text in names and message.
    const LogEntry entries[] = {
        { at(1714559696789), 4242, LogLevel::notice, "com.tidemark.Tidemark", "AppState",
            "  isEnabled(true)" },
        { at(1714559696000), 1, LogLevel::fault, "s", "c", "State: AppState(\n  view: …\n)\r\n" },
        { at(0), 99999, LogLevel::debug, "s", "c", R"(back\slash \n and "] [x] " inside)" },
        { at(1714559696001), 7, LogLevel::error, "s", "c", "" },
        { at(-86400000), 7, LogLevel::info, "sub system", "Cat egory", "Erinnerung: Milch – ☕" },
    };
    // Local time is written with its offset, whichever zone the user is in.
    std::string savedZone = std::getenv("TZ") ? std::getenv("TZ") : "";
    // These are POSIX TZ strings: UTC, then three and a half hours west of UTC, then five hours
    // forty-five minutes east. The half- and quarter-hour offsets fail any code that assumes
    // whole-hour zones.
    for (const char* zone : { "UTC0", "<-0330>3:30", "<+0545>-5:45" }) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        for (const auto& entry : entries) {
            auto line = formatLogLine(entry);
            // However many newlines the message holds, the written entry must stay on a single
            // line.
            EXPECT_EQ(line.find('\n'), std::string::npos) << line;
            // Equality of the whole entry shows that escaping loses nothing and that the written
            // local offset brings back the same instant.
            EXPECT_EQ(parseLogLine(line), entry) << zone << " " << line;
        }
    }
    ::setenv("TZ", "<+0545>-5:45", 1);
    ::tzset();
    // The instant is 10:34:56.789 in UTC (see the parse checks below); adding 5 h 45 min gives
    // 16:19:56.789, written with its +05:45 offset.
    EXPECT_EQ(iso8601String(at(1714559696789)), "2024-05-01T16:19:56.789+05:45");
    // Restores the caller's zone so later tests don't run at +05:45; an unset TZ is unset again,
    // not set to empty.
    if (savedZone.empty())
        ::unsetenv("TZ");
    else
        ::setenv("TZ", savedZone.c_str(), 1);
    ::tzset();
}

TEST(LogLineTest, namesThatCouldBreakTheLineAreMadeSafe)
{
    // Subsystem and category are bracketed fields of the line, so brackets, spaces between them
    // and newlines could split them.
    LogEntry entry { at(1714559696789), 5, LogLevel::info, "a] [b", "c\nd", "message" };
    auto parsed = parseLogLine(formatLogLine(entry));
    ASSERT_TRUE(parsed);
    // Each unsafe character becomes one underscore: "a] [b" keeps its space and becomes "a_ _b",
    // while the message still round-trips unchanged.
    EXPECT_EQ(parsed->subsystem, "a_ _b");
    EXPECT_EQ(parsed->category, "c_d");
    EXPECT_EQ(parsed->message, "message");
}

TEST(LogLineTest, timesAreIsoWithMillisecondsAndAnyOffset)
{
    // These three strings are the same instant written with different offsets; 05:04:56.789 at
    // -05:30 plus 5 h 30 min is 10:34:56.789Z.
    EXPECT_EQ(dateFromIso8601("2024-05-01T10:34:56.789Z"), at(1714559696789));
    EXPECT_EQ(dateFromIso8601("2024-05-01T12:34:56.789+02:00"), at(1714559696789));
    EXPECT_EQ(dateFromIso8601("2024-05-01T05:04:56.789-05:30"), at(1714559696789));
    // The refused strings are: empty, no milliseconds, month 13, 30 February, a space for T, no
    // offset, an offset without a colon, trailing text, and signs in digit fields that a lenient
    // number parser would accept.
    for (const char* bad : { "", "2024-05-01T10:34:56Z", "2024-13-01T10:34:56.789Z",
             "2024-02-30T10:34:56.789Z", "2024-05-01 10:34:56.789Z", "2024-05-01T10:34:56.789",
             "2024-05-01T10:34:56.789+0200", "2024-05-01T10:34:56.789Zjunk",
             // Signs where digits belong.
             "2024-05-01T-1:34:56.789Z", "2024-05-01T10:34:56.-07Z", "1678-01-01T00:00:00.-07Z",
             "2024-05-01T10:34:56.789+-1:00" })
        EXPECT_EQ(dateFromIso8601(bad), std::nullopt) << bad;
    // Flooring to milliseconds matters because the format keeps only milliseconds, so an unfloored
    // clock value would not come back equal.
    auto now = std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
    EXPECT_EQ(dateFromIso8601(iso8601String(now)), Date(now));
    // Refused lines: a process identifier that is not a number, an unknown level name, and a line
    // that stops before its subsystem, category and message.
    for (const char* bad : { "", "not a line", "2024-05-01T10:34:56.789Z [x] [info] [s] [c] m",
             "2024-05-01T10:34:56.789Z [1] [loud] [s] [c] m",
             "2024-05-01T10:34:56.789Z [1] [info]" })
        EXPECT_EQ(parseLogLine(bad), std::nullopt) << bad;
}

TEST(LogLineTest, timesNoDateCanHoldAreRefused)
{
    // The earliest and latest times accepted here bracket the refused ones below, which lie just
    // outside them or far beyond.
    EXPECT_TRUE(dateFromIso8601("1678-01-01T00:00:00.000Z"));
    EXPECT_TRUE(dateFromIso8601("2261-12-31T23:59:59.999Z"));
    for (const char* far : { "0000-01-01T00:00:00.000Z", "1677-09-21T00:12:44.000Z",
             "2262-04-11T23:47:17.000Z", "9999-12-31T23:59:59.999+14:00" }) {
        EXPECT_EQ(dateFromIso8601(far), std::nullopt) << far;
        // A line whose time is out of range is refused as a whole, not read with a clamped or
        // wrapped date.
        EXPECT_EQ(parseLogLine(std::string(far) + " [1] [info] [s] [c] m"), std::nullopt) << far;
    }
}

// What this process writes to its standard error while it lives, read back from a file.
class StandardErrorCapture {
public:
    // Standard error is flushed before the swap so text buffered earlier goes to the real stream,
    // not into the capture.
    StandardErrorCapture()
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        // The descriptor duplicated from the temporary file keeps that file open after its stream
        // is closed. If no file can be made, m_file stays -1, standard error is left alone and
        // text() returns an empty string.
        std::FILE* file = std::tmpfile();
        m_file = file ? ::dup(::fileno(file)) : -1;
        if (file)
            std::fclose(file);
        if (m_file >= 0)
            ::dup2(m_file, STDERR_FILENO);
    }
    // Flushes first so text still buffered lands in the capture, then puts the saved descriptor
    // back as standard error.
    ~StandardErrorCapture()
    {
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        if (m_file >= 0)
            ::close(m_file);
    }
    // Copies are refused because two objects would close and restore the same descriptors twice.
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    std::string text() const
    {
        std::fflush(stderr);
        std::string text;
        char buffer[4096];
        for (off_t at = 0;;) {
            // pread reads from an explicit offset and leaves the shared file offset alone, so
            // writes that standard error makes later still append after the text read here.
            const ssize_t n = ::pread(m_file, buffer, sizeof buffer, at);
            if (n <= 0)
                break;
            text.append(buffer, std::size_t(n));
            at += n;
        }
        return text;
    }

private:
    // m_saved is the original standard error, restored on destruction; m_file is the capture file
    // now installed as descriptor 2.
    int m_saved = -1;
    int m_file = -1;
};

class LogSystemTest : public testing::Test {
protected:
    // Each test gets its own temporary state folder. Standard error is turned off so that only the
    // file and the export carry entries.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        configuration.stateDirectory = fs::path(m_dir.path().toStdString()) / "state" / "tidemark";
        configuration.writesToStandardError = false;
        ASSERT_TRUE(system->configure(configuration).isSuccess());
    }

    // Entries from the store dated at or after `since`; a failed read is recorded as a non-fatal
    // failure and gives an empty list.
    std::vector<LogEntry> exported(Date since = Date()) const
    {
        auto entries = system->store().entries(since);
        EXPECT_TRUE(entries.isSuccess());
        return entries.isSuccess() ? entries.value() : std::vector<LogEntry> {};
    }

    // The raw text of the current log file, used to check what reached the disk as distinct from
    // the export.
    std::string fileText() const
    {
        std::ifstream file(system->logFilePath());
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    QTemporaryDir m_dir;
    LoggingConfiguration configuration;
    // The system is shared because Loggers hold it; a test may replace it to act as a fresh start
    // over the same files.
    std::shared_ptr<LogSystem> system = std::make_shared<LogSystem>();
};

TEST_F(LogSystemTest, loggersWriteLinesThatReadBack)
{
    // The file name defaults to Tidemark.log inside the configured state folder.
    EXPECT_EQ(system->logFilePath(), configuration.stateDirectory / "Tidemark.log");
    Logger logger("com.tidemark.Tidemark", "AppState", system);
    Logger other("com.tidemark.Tidemark", "Sync", system);
    logger.log("  isEnabled(true)");
    other.debug("two\nlines");
    logger.fault("Unable to log.");
    // A disabled logger writes nothing, so only three of the four calls reach the file.
    other.setEnabled(false);
    other.error("not written");

    auto entries = exported();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].level, LogLevel::notice);
    EXPECT_EQ(entries[0].category, "AppState");
    EXPECT_EQ(entries[0].message, "  isEnabled(true)");
    EXPECT_EQ(entries[1].category, "Sync");
    // The newline in the message comes back intact, although the file still gets exactly one line
    // per entry.
    EXPECT_EQ(entries[1].message, "two\nlines");
    EXPECT_EQ(entries[2].level, LogLevel::fault);
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.processIdentifier, ::getpid());
        EXPECT_EQ(entry.subsystem, "com.tidemark.Tidemark");
        // Every entry is stamped with this process and a time no earlier than when logging
        // started.
        EXPECT_GE(entry.date, loggingStartDate());
    }
    // One line per entry in the file.
    auto text = fileText();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    // `since` filters by date, so asking from an hour ahead yields nothing.
    EXPECT_TRUE(exported(std::chrono::system_clock::now() + 1h).empty());
}

// The export keeps only lines of this process since logging started. Lines of another process
// identifier, lines of this identifier from before the start, and lines that don't parse are all
// skipped.
TEST_F(LogSystemTest, theExportHoldsThisProcesssLinesOnly)
{
    auto file = system->logFilePath();
    auto now = std::chrono::system_clock::now();
    {
        std::ofstream out(file, std::ios::app);
        // Another process, now; this identifier in an earlier process's life; noise.
        out << formatLogLine({ now, ::getpid() + 1, LogLevel::notice, "s", "c", "other" }) << "\n";
        // This line carries this process's own identifier but a time before logging started, so
        // only its date rules it out.
        out << formatLogLine(
            { loggingStartDate() - 1s, ::getpid(), LogLevel::notice, "s", "c", "earlier process" })
            << "\n";
        out << "a line someone else wrote\n\n";
    }
    Logger logger("s", "c", system);
    logger.notice("mine");
    auto entries = exported();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "mine");
}

TEST_F(LogSystemTest, redactionHidesMessagesInTheFileAndInTheExport)
{
    Logger logger("s", "c", system);
    // This line reaches the file before any redaction is set, so the file keeps it in full.
    logger.notice("create(Call mom)"); // written before the user hid descriptions
    // Redaction here replaces every occurrence of each title; the find restarts from the beginning
    // after each replacement.
    system->setRedaction([](std::string_view message) {
        std::string text(message);
        for (const char* title : { "Buy milk", "Call mom" }) {
            for (auto at = text.find(title); at != std::string::npos; at = text.find(title))
                text.replace(at, std::string_view(title).size(), "<redacted>");
        }
        return text;
    });
    logger.notice("create(Buy milk)");

    // Text logged after redaction is set is redacted before it is written, so it never reaches the
    // file.
    EXPECT_EQ(fileText().find("Buy milk"), std::string::npos);
    auto entries = exported();
    ASSERT_EQ(entries.size(), 2u);
    // The first entry is stored in full but redacted as it is exported, so both show the
    // placeholder.
    EXPECT_EQ(entries[0].message, "create(<redacted>)");
    EXPECT_EQ(entries[1].message, "create(<redacted>)");

    system->setRedaction({});
    // With no redaction, the first entry comes back as stored; only text that was redacted on
    // write stays hidden.
    EXPECT_EQ(exported()[0].message, "create(Call mom)");
}

TEST_F(LogSystemTest, rotatedFilesAreReadOldestFirst)
{
    // A 400-byte limit forces the twelve lines into several generations, of which at most three
    // older files are kept.
    configuration.maximumFileSize = 400;
    configuration.maximumOlderFiles = 3;
    ASSERT_TRUE(system->configure(configuration).isSuccess());
    Logger logger("s", "c", system);
    for (int i = 0; i < 12; ++i)
        logger.notice("entry " + std::to_string(i));
    // logFileGenerations lists the current file with its rotated predecessors; more than one shows
    // that rotation happened.
    EXPECT_GT(logFileGenerations(system->logFilePath()).size(), 1u);
    auto entries = exported();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().message, "entry 11");
    // Older generations may have been dropped, so the first number can be above 0. Consecutive
    // numbers show the files are read oldest first with no gap; substr(6) skips "entry ".
    for (std::size_t i = 1; i < entries.size(); ++i) {
        auto previous = std::stoi(entries[i - 1].message.substr(6));
        EXPECT_EQ(std::stoi(entries[i].message.substr(6)), previous + 1);
    }
}

// The log holds what the person typed: no other user may read it, whatever the umask, also
// where an earlier version left it readable by everyone.
TEST_F(LogSystemTest, theLogIsTheOwnersAloneWhateverTheUmask)
{
    // The whole state path is removed so that configure makes the folders itself under the
    // permissive umask.
    const test::PermissiveUmask umask;
    fs::remove_all(configuration.stateDirectory);
    configuration.maximumFileSize = 400;
    configuration.maximumOlderFiles = 2;
    ASSERT_TRUE(system->configure(configuration).isSuccess());
    Logger logger("s", "c", system);
    for (int i = 0; i < 12; ++i)
        logger.notice("Private doctor appointment " + std::to_string(i));
    const auto generations = logFileGenerations(system->logFilePath());
    // Three files: the current one and the two older generations the limit allows.
    ASSERT_EQ(generations.size(), 3u);
    for (const auto& file : generations)
        EXPECT_EQ(test::fileMode(file), 0600) << file;
    EXPECT_EQ(test::fileMode(configuration.stateDirectory), 0700);
    // The folder above the state folder is made owner-only as well, not just the state folder.
    EXPECT_EQ(test::fileMode(configuration.stateDirectory.parent_path()), 0700);

    // A new system configured over files widened to 0644 and 0755 must narrow them again to 0600
    // and 0700.
    system = std::make_shared<LogSystem>();
    for (const auto& file : generations)
        ::chmod(file.c_str(), 0644);
    ::chmod(configuration.stateDirectory.c_str(), 0755);
    ASSERT_TRUE(system->configure(configuration).isSuccess());
    for (const auto& file : generations)
        EXPECT_EQ(test::fileMode(file), 0600) << file;
    EXPECT_EQ(test::fileMode(configuration.stateDirectory), 0700);
}

// "Enable logging" off means nothing reaches the file. Until the person's choice is known,
// what is logged is held, and then written (redacted as the choice stands) or dropped.
TEST_F(LogSystemTest, aFileThatAwaitsTheChoiceGetsOnlyWhatIsLoggedWhileLoggingIsOn)
{
    // Each pass starts with no state folder and no redaction, so nothing from the previous pass
    // counts.
    const auto file = configuration.stateDirectory / configuration.fileName;
    configuration.fileAwaitsChoice = true;
    Logger logger("s", "c", system);
    for (const bool chosen : { false, true }) {
        SCOPED_TRACE(chosen);
        fs::remove_all(configuration.stateDirectory);
        system->setRedaction({});
        ASSERT_TRUE(system->configure(configuration).isSuccess());
        logger.notice("Saved the reminder store: inserted Call mom");
        // While the choice is awaited, a line is held in memory: no file is made and the export is
        // empty.
        EXPECT_FALSE(fs::exists(file));
        EXPECT_TRUE(exported().empty());
        // The redaction is set after the first line was held, so it is applied when the held line
        // is written, not when it was logged. The 8 passed to replace is the length of "Call mom".
        system->setRedaction([](std::string_view message) {
            std::string text(message);
            if (auto at = text.find("Call mom"); at != std::string::npos)
                text.replace(at, 8, "<hidden>");
            return text;
        });
        ASSERT_TRUE(system->setWritesFile(chosen).isSuccess());
        logger.notice("Saved the reminder store: updated");
        // Choosing off drops what was held, and the line logged afterwards is not written either.
        if (!chosen) {
            EXPECT_FALSE(fs::exists(file)) << "nothing is written while logging is off";
            EXPECT_TRUE(exported().empty());
            continue;
        }
        const auto entries = exported();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].message, "Saved the reminder store: inserted <hidden>");
        EXPECT_EQ(entries[1].message, "Saved the reminder store: updated");
        EXPECT_EQ(fileText().find("Call mom"), std::string::npos)
            << "held as it came, hidden as written";

        // Turned off: the file gets nothing more; turned on again, it goes on.
        ASSERT_TRUE(system->setWritesFile(false).isSuccess());
        // Logged while writing is off, this line is lost for good, not held for when writing
        // resumes.
        logger.notice("Saved the reminder store: deleted");
        ASSERT_TRUE(system->setWritesFile(true).isSuccess());
        logger.notice("again");
        const auto text = fileText();
        EXPECT_EQ(text.find("deleted"), std::string::npos) << text;
        EXPECT_NE(text.find("again"), std::string::npos) << text;
    }
}

// Beyond maximumHeldEntries, held lines are dropped and only counted. On writing, the kept lines
// are followed by one line giving the count, here 3.
TEST_F(LogSystemTest, entriesHeldBeyondTheLimitAreCountedNotKept)
{
    configuration.fileAwaitsChoice = true;
    ASSERT_TRUE(system->configure(configuration).isSuccess());
    Logger logger("s", "c", system);
    for (std::size_t i = 0; i < LogSystem::maximumHeldEntries + 3; ++i)
        logger.notice("line " + std::to_string(i));
    ASSERT_TRUE(system->setWritesFile(true).isSuccess());
    const auto entries = exported();
    ASSERT_EQ(entries.size(), LogSystem::maximumHeldEntries + 1);
    EXPECT_EQ(entries.front().message, "line 0");
    EXPECT_EQ(
        entries.back().message, "3 later lines logged before logging was chosen are left out");
}

// A state folder the person may not write in: the file can't be had, and the failure says
// where and why, for the settings to tell.
TEST_F(LogSystemTest, aStateFolderThatCantBeWrittenIsToldWithItsFolderAndCause)
{
    // The ordinary user owns the locked folder and its parent. Mode 0500 lets them list and enter
    // it, but not create the log file.
    const auto state = fs::path(m_dir.path().toStdString()) / "locked";
    fs::create_directories(state);
    const auto user = test::ordinaryUser();
    ASSERT_EQ(::chown(state.c_str(), user.uid, user.gid), 0);
    ASSERT_EQ(::chown(state.parent_path().c_str(), user.uid, user.gid), 0);
    ASSERT_EQ(::chmod(state.c_str(), 0500), 0);
    // The lambda runs as the ordinary user and returns a description of what went wrong, or an
    // empty string on success.
    EXPECT_EQ(test::runAsOrdinaryUser([&]() -> std::string {
        LoggingConfiguration locked;
        locked.stateDirectory = state;
        locked.writesToStandardError = false;
        locked.fileAwaitsChoice = true;
        auto ordinary = std::make_shared<LogSystem>();
        // With the choice awaited, configure opens nothing, so it must succeed; the failure may
        // only come when writing is chosen.
        if (!ordinary->configure(locked).isSuccess())
            return "the choice awaited, nothing is opened yet";
        const auto chosen = ordinary->setWritesFile(true);
        if (chosen.isSuccess())
            return "wrote into a folder of mode 0500";
        // The error names the folder it couldn't write and the errno, here EACCES, for the
        // settings to show.
        if (chosen.error().folder != state)
            return "named " + chosen.error().folder.string();
        if (chosen.error().systemErrno != EACCES)
            return "cause " + std::to_string(chosen.error().systemErrno);
        // After a failure there is no path, so nothing takes a missing file for a log.
        if (!ordinary->logFilePath().empty())
            return "a log file path without a file";
        return {};
    }),
        "");
    ::chmod(state.c_str(), 0700);
}

// What stands where the log file must be is named as the cause, not its folder: a loop of
// two links, a folder, a file the person may not write. Nothing of it is changed, and what
// is logged still reaches the standard error.
TEST_F(LogSystemTest, aFileThatCantBeOpenedIsToldWithWhatIsInTheWay)
{
    // Each case puts something at the log file's own path. The error must name that path with this
    // errno, not the folder.
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> place;
        int systemErrno;
    };
    const Case cases[] = {
        { "a loop of two links",
            [](const fs::path& file) {
                // Two links pointing at each other: opening either fails with ELOOP.
                fs::create_symlink("Tidemark.log.other", file);
                fs::create_symlink("Tidemark.log", file.parent_path() / "Tidemark.log.other");
            },
            ELOOP },
        { "a folder", [](const fs::path& file) { fs::create_directory(file); }, EISDIR },
        // Root's file where the test runs as root, else one its owner made read-only.
        { "a file the person may not write",
            [](const fs::path& file) {
                // As root, the file is root's with 0600, which the ordinary user can't write.
                // Otherwise the test user owns it and makes it read-only with 0400.
                std::ofstream(file) << "kept as it is\n";
                ::chmod(file.c_str(), test::runsAsRoot() ? 0600 : 0400);
            },
            EACCES },
    };
    const auto user = test::ordinaryUser();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = fs::path(m_dir.path().toStdString()) / c.name / "tidemark";
        const auto file = folder / "Tidemark.log";
        fs::create_directories(folder);
        // The temporary folder, the case folder and the state folder are all given to the ordinary
        // user, so only the thing at the file's path stands in the way.
        for (const auto& mine :
            { folder.parent_path().parent_path(), folder.parent_path(), folder })
            ASSERT_EQ(::chown(mine.c_str(), user.uid, user.gid), 0);
        c.place(file);
        EXPECT_EQ(test::runAsOrdinaryUser([&]() -> std::string {
            LoggingConfiguration blocked;
            blocked.stateDirectory = folder;
            blocked.writesToStandardError = false;
            auto ordinary = std::make_shared<LogSystem>();
            const auto configured = ordinary->configure(blocked);
            if (configured.isSuccess())
                return "opened";
            // fileFailure must keep exactly the error that configure returned.
            const auto failure = ordinary->fileFailure();
            if (!failure || *failure != configured.error())
                return "the failure isn't kept";
            if (failure->place != file)
                return "named " + failure->place.string();
            if (failure->systemErrno != c.systemErrno)
                return std::string("cause ") + std::strerror(failure->systemErrno);
            // A retry must see the same obstacle and report the same failure, proving it neither
            // removed nor replaced it.
            if (ordinary->retryFile() != failure)
                return "a retry changed what is in the way";
            return {};
        }),
            "");
        // symlink_status does not follow links, so only the read-only file case is checked for
        // unchanged contents.
        if (fs::is_regular_file(fs::symlink_status(file))) {
            std::ifstream kept(file);
            std::ostringstream text;
            text << kept.rdbuf();
            EXPECT_EQ(text.str(), "kept as it is\n");
        }
    }
}

// A disk that fills is found as a line is written, not only as the file is opened: the
// file that opened well is a device that refuses every write for want of room, as /dev/full
// does. The lines go to the standard error then, and the file is tried again: when asked,
// or with the first line logged once the retry interval has passed, never before; once a
// line can be written the failure goes, and the file says what it lacks.
TEST_F(LogSystemTest, aFullDiskIsFoundAsLinesAreWrittenAndTheFileIsTriedAgain)
{
    const auto file = configuration.stateDirectory / configuration.fileName;
    // Replaces the log file with a character device that, as the comment above describes, accepts
    // the open but refuses every write for lack of room. mknod needs root, so failure means the
    // test is skipped.
    const auto fillDisk = [&] {
        fs::remove(file);
        return ::mknod(file.c_str(), S_IFCHR | 0600, ::makedev(1, 7)) == 0;
    };
    if (!fillDisk())
        GTEST_SKIP() << "a full disk is made here as a device like /dev/full where the log is, "
                        "which only root may make: "
                     << std::strerror(errno);
    // On the first pass the retry interval is an hour, so only retryFile reopens the file. On the
    // second pass it is zero, so the next logged line reopens it. The device must be made again
    // there, because the first pass left a regular file.
    for (const bool waits : { true, false }) {
        SCOPED_TRACE(waits ? "retried when asked" : "retried with the next line");
        if (!waits)
            ASSERT_TRUE(fillDisk());
        configuration.fileRetryInterval = waits ? std::chrono::milliseconds(1h) : 0ms;
        ASSERT_TRUE(system->configure(configuration).isSuccess()) << "it opens well";
        EXPECT_EQ(system->fileFailure(), std::nullopt);
        Logger logger("s", "c", system);
        // The capture starts after configure, so it holds only what is written after the failure;
        // the refused line goes to standard error even though that output is configured off.
        const StandardErrorCapture standardError;
        logger.notice("Saved the reminder store: inserted R1");
        const auto failure = system->fileFailure();
        ASSERT_TRUE(failure) << "a line the disk refused";
        EXPECT_EQ(failure->systemErrno, ENOSPC);
        EXPECT_EQ(failure->place, file);
        // While the file is failing, there is no log file path.
        EXPECT_TRUE(system->logFilePath().empty());
        EXPECT_NE(standardError.text().find("inserted R1"), std::string::npos)
            << "the refused line goes where the rest goes now";

        ASSERT_TRUE(fs::remove(file)); // room is made
        if (waits) {
            logger.notice("Saved the reminder store: updated R1");
            // Within the hour interval, logging does not touch the file, so the failure stays and
            // no new file appears.
            EXPECT_EQ(system->fileFailure(), failure) << "tried again before the interval";
            EXPECT_FALSE(fs::exists(file));
            // retryFile returns no failure once the file can be opened again.
            EXPECT_EQ(system->retryFile(), std::nullopt);
        }
        logger.notice("Saved the reminder store: deleted R1");
        EXPECT_EQ(system->fileFailure(), std::nullopt);
        ASSERT_EQ(system->logFilePath(), file);
        const auto text = fileText();
        // On recovery, the file first gets a note that it is written again, naming the cause by
        // strerror of ENOSPC.
        EXPECT_NE(text.find("The log is written again; what was logged since "), std::string::npos)
            << text;
        EXPECT_NE(text.find(std::strerror(ENOSPC)), std::string::npos) << text;
        EXPECT_NE(text.find("deleted R1"), std::string::npos) << text;
    }
}

// The file's lines, each without its line end; the last one as it ends.
std::vector<std::string> linesOf(const std::string& text)
{
    // getline drops each '\n' and still returns a last line that has no line end; a trailing
    // newline adds no empty line.
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// A log whose last line was cut short, as a disk that filled in the middle of it or a process
// killed while writing it leaves the file: the lines written next start lines of their own, so
// each reads back as the entry it is, and the cut one stays as it was.
TEST_F(LogSystemTest, aLineCutShortIsEndedBeforeTheNextIsWritten)
{
    const auto file = configuration.stateDirectory / configuration.fileName;
    const std::string written = formatLogLine(
        { at(1797193572000), 7, LogLevel::notice, "s", "AppState", "Saved the reminder store" });
    // Cuts the line inside its category field, six letters into "AppState", so it ends "AppSta"
    // with no newline.
    const std::string cut = written.substr(0, written.find("AppState") + 6);
    for (const bool awaitsChoice : { false, true }) {
        SCOPED_TRACE(awaitsChoice ? "opened as logging is chosen" : "opened as it is configured");
        {
            std::ofstream(file, std::ios::binary | std::ios::trunc) << written << "\n" << cut;
        }
        // Both ways of opening the file must end the cut line first, whether at configure or when
        // the awaited choice is made and the held line is written.
        if (awaitsChoice) {
            configuration.fileAwaitsChoice = true;
            ASSERT_TRUE(system->configure(configuration).isSuccess());
            Logger("s", "c", system).notice("held until logging is chosen");
            ASSERT_TRUE(system->setWritesFile(true).isSuccess());
        } else {
            configuration.fileAwaitsChoice = false;
            ASSERT_TRUE(system->configure(configuration).isSuccess());
        }
        Logger("s", "c", system).notice("The next line");
        const auto lines = linesOf(fileText());
        ASSERT_GE(lines.size(), 3u) << fileText();
        // The whole line stays first and the cut one second, as they were, so only a newline was
        // added after the cut.
        EXPECT_EQ(lines[0], written);
        EXPECT_EQ(lines[1], cut) << "the cut line stays as it was, alone";
        // Every later line, including any held line, must parse, so none of them ran into the cut
        // text.
        for (std::size_t i = 2; i < lines.size(); ++i)
            EXPECT_TRUE(parseLogLine(lines[i])) << "not an entry: " << lines[i];
        EXPECT_NE(lines.back().find("The next line"), std::string::npos) << lines.back();
    }
}

// On a real disk that fills in the middle of a line: the part of it the disk took stays, and
// once there is room the note that the log is written again starts a line of its own.
TEST_F(LogSystemTest, aLineADiskCutShortRunsIntoNoOther)
{
    // In private mounts, the test returns without checking anything.
    if (test::ranInPrivateMounts())
        return;
    // A 64k disk fills quickly; after fill(), only the rest of the file's last page is left for
    // writing.
    test::SmallDisk disk("64k");
    configuration.stateDirectory = disk.path() / "tidemark";
    configuration.fileRetryInterval = 0ms;
    ASSERT_TRUE(system->configure(configuration).isSuccess());
    Logger logger("com.tidemark.Tidemark", "AppState", system);
    logger.notice("Saved the reminder store: inserted R1");
    const auto filler = disk.fill();
    // Longer than what is left of the file's last page, which the disk still gives.
    logger.notice("State: " + std::string(9000, 'x'));
    const auto failure = system->fileFailure();
    ASSERT_TRUE(failure) << "the line was not refused";
    EXPECT_EQ(failure->systemErrno, ENOSPC);
    const auto cutText = [&] {
        std::ifstream in(configuration.stateDirectory / configuration.fileName);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }();
    // If the text ends with a newline, the disk took all of the line or none of it, and the case
    // this test is about did not arise.
    ASSERT_FALSE(cutText.ends_with("\n")) << "the disk took the whole line or none of it";

    fs::remove(filler);
    // With the filler removed and a zero retry interval, this line reopens the file; the note and
    // this line must each start a new line.
    logger.notice("Saved the reminder store: deleted R1");
    ASSERT_EQ(system->fileFailure(), std::nullopt);
    const auto lines = linesOf(fileText());
    // Four lines: the first entry, the cut line, the recovery note, and the last entry.
    ASSERT_EQ(lines.size(), 4u) << fileText();
    EXPECT_TRUE(parseLogLine(lines[0]));
    // The cut line is everything after the first newline, exactly as the disk left it.
    EXPECT_EQ(lines[1], cutText.substr(cutText.find('\n') + 1))
        << "the cut line stays as the disk took it";
    const auto cut = parseLogLine(lines[1]);
    ASSERT_TRUE(cut) << "the cut line's beginning reads as its entry";
    // The cut line parses, but its message is shorter than the one logged.
    EXPECT_LT(cut->message.size(), std::string("State: ").size() + 9000) << "nothing was cut";
    const auto note = parseLogLine(lines[2]);
    ASSERT_TRUE(note) << lines[2];
    EXPECT_TRUE(note->message.starts_with("The log is written again")) << note->message;
    const auto last = parseLogLine(lines[3]);
    ASSERT_TRUE(last) << lines[3];
    EXPECT_EQ(last->message, "Saved the reminder store: deleted R1");
}

TEST_F(LogSystemTest, aStateFolderThatCannotBeMadeKeepsLoggingToStandardError)
{
    // A regular file where a parent folder must be makes the state folder impossible to create.
    auto blocker = fs::path(m_dir.path().toStdString()) / "file";
    std::ofstream(blocker) << "not a folder";
    configuration.stateDirectory = blocker / "tidemark";
    auto result = system->configure(configuration);
    ASSERT_FALSE(result.isSuccess());
    // The error message names the log file it could not have.
    EXPECT_NE(result.error().message.find("Tidemark.log"), std::string::npos);
    EXPECT_TRUE(system->logFilePath().empty());
    Logger("s", "c", system).notice("still fine");
    // The log went to no file, so the export is empty, though logging goes on without failing.
    EXPECT_TRUE(exported().empty());
}

TEST(LogStoreTest, aMissingFileHoldsNoEntriesAndAnUnreadableOneIsAnError)
{
    QTemporaryDir dir;
    auto folder = fs::path(dir.path().toStdString());
    // A file that does not exist is read as an empty log, not as an error.
    LogStore missing(folder / "none.log", ::getpid(), Date());
    ASSERT_TRUE(missing.entries(Date()).isSuccess());
    EXPECT_TRUE(missing.entries(Date()).value().empty());

    fs::create_directories(folder / "folder.log");
    // A folder at the file's path can't be read as a log, so the read fails.
    LogStore unreadable(folder / "folder.log", ::getpid(), Date());
    EXPECT_FALSE(unreadable.entries(Date()).isSuccess());
}

// The foundation stands below the log; what it cannot do must still reach the exported log,
// under the application's subsystem and the category of the subsystem it concerns.
TEST(LogCategoriesTest, aBrokenSettingsFileIsLoggedUnderSettings)
{
    // The helper must report that it is capturing before the settings file is read.
    test::LogCapture log;
    ASSERT_TRUE(log.isCapturing());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto folder = fs::path(dir.path().toStdString());
    std::ofstream(folder / "broken.json") << "{ not json";

    // Reading a suite whose file is not JSON records one error, and the file is moved aside.
    const auto defaults = UserDefaults::suite("broken", folder);
    ASSERT_EQ(defaults->errors().size(), 1u);

    // Reads the shared system's own export, the same place where the foundation's logging must
    // arrive.
    auto entries = LogSystem::shared()->store().entries(Date());
    ASSERT_TRUE(entries.isSuccess());
    ASSERT_EQ(entries.value().size(), 1u) << testing::PrintToString(log.lines());
    const LogEntry& entry = entries.value().front();
    // Filed under the application's subsystem and the settings category at error level; the
    // message says where the broken file was moved.
    EXPECT_EQ(entry.subsystem, appLogger(logcategory::settings).subsystem());
    EXPECT_EQ(entry.category, logcategory::settings);
    EXPECT_EQ(entry.level, LogLevel::error);
    EXPECT_NE(entry.message.find("moved to"), std::string::npos) << entry.message;
}

} // namespace
} // namespace tidemark

// The quick reader of task files against libical's: wherever the quick one reads a file, it
// reads it exactly as the full one does; and it does read the shapes that the programs
// sharing the folder write, so that those never wait for libical.

#include "VdirFixture.hpp"

#include "platform/eventstore/IcsQuickRead.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tidemark::ics {

void PrintTo(const Todo& todo, std::ostream* out)
{
    *out << "Todo{uid=\"" << todo.uid
         << "\" title=" << (todo.title ? "\"" + *todo.title + "\"" : "none")
         << " start=" << todo.start.has_value() << " due=" << todo.due.has_value()
         << " completed=" << todo.completed << " cancelled=" << todo.cancelled
         << " completionDate=" << todo.completionDate.has_value()
         << " created=" << todo.created.has_value() << " stamp=" << todo.stamp.has_value()
         << " alarms=" << todo.alarms.size() << "}";
}

// Prints a whole `File` in one line for failure messages, with each task through the overload
// above and each problem followed by "; ", so the two readers' results can be compared by eye.
void PrintTo(const File& file, std::ostream* out)
{
    *out << "File{readable=" << file.readable << " others=" << file.holdsOtherComponents
         << " todos=[";
    for (const Todo& todo : file.todos)
        PrintTo(todo, out);
    *out << "] problems=[";
    // A problem text that contains "; " itself cannot be told apart from two problems in this
    // output.
    for (const std::string& problem : file.problems)
        *out << problem << "; ";
    *out << "]}";
}

namespace {

using test::berlinZone;
using test::crlf;

// A calendar holding one task of `body` lines.
std::string task(const std::vector<std::string>& body)
{
    // Every calendar built here has the same header and holds exactly one VTODO, so a row that
    // needs a second task or component edits the text after building it.
    std::vector<std::string> lines { "BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Test//Test//EN",
        "BEGIN:VTODO" };
    lines.insert(lines.end(), body.begin(), body.end());
    lines.insert(lines.end(), { "END:VTODO", "END:VCALENDAR" });
    return crlf(lines);
}

// Replaces every occurrence of `from`. The search resumes after the inserted text, so a
// replacement that contains `from` is not replaced again. Example: "a\r\nb" with "\r\n" becoming
// "\r\n\r\n" matches at 1, gives "a\r\n\r\nb", then searches from 1 + 4 = 5 and stops.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// One row of the table: the same bytes go to both readers, and `name` also becomes the test's
// name.
struct Case {
    const char* name;
    std::string bytes;
    // True where `readCommonShape` must return a file. False where it must return nothing, which
    // leaves the file to libical.
    bool quick; // whether the quick reader reads it
};

// What other programs write, and the format's corners, each on the side of the line it
// belongs to.
std::vector<Case> cases()
{
    // A task with a title, Berlin-zoned start and due dates, a status and one absolute alarm.
    // Several rows below are this text with one edit made by `replaced`.
    const std::string bench = task({ "UID:task-1", "DTSTAMP:20300101T000000Z",
        "CREATED:20300101T000000Z", "SUMMARY:Task number 1 with a longer title",
        "DTSTART;TZID=Europe/Berlin:20300101T090000", "DUE;TZID=Europe/Berlin:20300101T091500",
        "STATUS:NEEDS-ACTION", "BEGIN:VALARM", "ACTION:DISPLAY", "DESCRIPTION:Task",
        "TRIGGER;VALUE=DATE-TIME:20300101T081500Z", "END:VALARM" });
    // Every date carries VALUE=DATE-TIME, and the location and title hold escaped commas,
    // semicolons and a backslash, so the quick reader's unescaping is checked against libical's.
    const std::string todoman = task({ "COMPLETED;VALUE=DATE-TIME:20261212T112304Z",
        "CREATED;VALUE=DATE-TIME:20261212T112302Z", "DTSTAMP;VALUE=DATE-TIME:20261212T112302Z",
        "DUE;VALUE=DATE-TIME:20261213T112302Z", "LAST-MODIFIED;VALUE=DATE-TIME:20261212T112304Z",
        "LOCATION:Desk\\, top", "PERCENT-COMPLETE:100", "PRIORITY:4", "SEQUENCE:2",
        "STATUS:COMPLETED", "SUMMARY:Buy milk\\; eggs\\, and \\\\ more",
        "UID:521f599422144a6b9a662793537d792f@vm" });
    // Puts berlinZone's text before the task, so the file holds more than the task while its dates
    // still name a zone known here. The row "a zone only the file defines" renames the zone in
    // this same text.
    const std::string zoned = replaced(bench, "BEGIN:VTODO\r\n", berlinZone + "BEGIN:VTODO\r\n");
    // Rows that must be read quickly come first, then those left to libical. Names must stay
    // distinct once every non-alphanumeric character becomes '_', since the tests are named from
    // them.
    return {
        // The shapes written by this store, todoman, vdirsyncer's servers and the like.
        { "bench", bench, true },
        { "todoman", todoman, true },
        { "todoman date only",
            task({ "DTSTAMP;VALUE=DATE-TIME:20261212T112300Z", "DUE;VALUE=DATE:20300102",
                "SEQUENCE:1", "STATUS:NEEDS-ACTION", "SUMMARY:Date only", "UID:e00e@vm" }),
            true },
        { "with its zone's definition", zoned, true },
        { "line feeds", replaced(bench, "\r\n", "\n"), true },
        { "carriage returns", replaced(bench, "\r\n", "\r"), true },
        { "byte-order mark", "\xEF\xBB\xBF" + bench, true },
        { "empty lines", replaced(bench, "\r\n", "\r\n\r\n"), true },
        { "folded, inside a character and with a tab",
            task({ "UID:folded",
                "SUMMARY:Gr\xC3\r\n \xBC\xC3\x9F"
                "e an\r\n\t alle" }),
            true },
        { "a fold after an empty line", task({ "UID:f", "SUMMARY:One\r\n\r\n  two" }), true },
        { "escapes", task({ "UID:a\\,b", "SUMMARY:a\\,b\\;c\\\\d\\ne\\Nf" }), true },
        { "a colon and quotes in a title", task({ "UID:q", "SUMMARY:Call: \"Bob\"; at 10" }),
            true },
        { "not UTF-8", task({ "UID:bad\xFF", "SUMMARY:Caf\xE9 au lait" }), true },
        { "UTF-8",
            task({ "UID:u",
                "SUMMARY:Gr\xC3\xBC\xC3\x9F"
                "e \xE2\x9C\x93" }),
            true },
        { "UTC and floating", task({ "UID:t", "DTSTART:20300102T090000Z", "DUE:20300331T023000" }),
            true },
        { "VALUE then TZID, TZID then VALUE",
            task({ "UID:t", "DTSTART;VALUE=DATE-TIME;TZID=Europe/Berlin:20300102T090000",
                "DUE;TZID=America/New_York;VALUE=DATE-TIME:20300102T090000" }),
            true },
        { "zones by other names",
            task({ "UID:t", "DTSTART;TZID=W. Europe Standard Time:20300102T100000",
                "DUE;TZID=/freeassociation.sourceforge.net/Europe/Berlin:20300102T100000" }),
            true },
        { "UTC by name", task({ "UID:t", "DUE;TZID=UTC:20300102T100000" }), true },
        { "leap day", task({ "UID:t", "DUE;VALUE=DATE:20280229" }), true },
        { "the edges of the years read without conversion",
            task({ "UID:t", "DTSTART:16790101T000000Z", "DUE:22601231T235959" }), true },
        { "completed, floating", task({ "UID:t", "COMPLETED:20300102T100000" }), true },
        { "made and stamped, floating and in UTC",
            task({ "UID:t", "CREATED:20300101T080000", "DTSTAMP:20300101T081500Z" }), true },
        { "the first of two creation dates counts",
            task({ "UID:t", "CREATED:20300101T080000Z", "DTSTAMP:20300101T081500Z",
                "CREATED:20290101T080000Z", "DTSTAMP:20290101T081500Z" }),
            true },
        { "cancelled", task({ "UID:t", "STATUS:CANCELLED" }), true },
        { "in process", task({ "UID:t", "STATUS:IN-PROCESS", "PERCENT-COMPLETE:40" }), true },
        { "no UID", task({ "SUMMARY:Nameless" }), true },
        { "the first title and dates count",
            task({ "UID:t", "SUMMARY:First", "SUMMARY:Second", "DUE:20300102T100000Z",
                "DUE:20310102T100000Z" }),
            true },
        { "alarms: absolute, relative, several, none",
            task({ "UID:t", "BEGIN:VALARM", "ACTION:DISPLAY",
                "TRIGGER;VALUE=DATE-TIME:20300101T081500Z", "END:VALARM", "BEGIN:VALARM",
                "TRIGGER;RELATED=END:-PT15M", "ACTION:AUDIO", "END:VALARM", "BEGIN:VALARM",
                "TRIGGER:PT0S", "END:VALARM", "BEGIN:VALARM", "TRIGGER;VALUE=DURATION:-P1DT2H",
                "END:VALARM", "BEGIN:VALARM", "ACTION:DISPLAY", "END:VALARM", "BEGIN:VALARM",
                "TRIGGER;VALUE=DATE-TIME:20300102T081500Z", "END:VALARM", "SUMMARY:After" }),
            true },
        { "an unparsable duration is no alarm either",
            task({ "UID:t", "BEGIN:VALARM", "TRIGGER:-PXYZ", "END:VALARM" }), false },
        { "a duration of designators only",
            task({ "UID:t", "BEGIN:VALARM", "TRIGGER:-PT", "END:VALARM" }), true },
        { "properties nobody reads",
            task({ "UID:t", "CLASS:PUBLIC", "CATEGORIES:Home,Garden", "X-APPLE-SORT-ORDER:42",
                "X-MOZ-GENERATION:3", "RELATED-TO;RELTYPE=PARENT:parent-uid", "RELATED-TO:other",
                "DESCRIPTION:Line one\\nline two", "COMMENT:Note", "LOCATION:Desk" }),
            true },
        { "the calendar's own properties",
            replaced(bench, "VERSION:2.0\r\n",
                "VERSION:2.0\r\nCALSCALE:GREGORIAN\r\nMETHOD:PUBLISH\r\nX-WR-CALNAME;X-A=\"b:c\":"
                "Tasks\r\n"),
            true },

        // Everything else goes to libical.
        { "empty", "", false },
        { "garbage", "this is not a calendar\n", false },
        { "cut off", replaced(bench, "END:VCALENDAR\r\n", ""), false },
        { "a line after the calendar", bench + "X-AFTER:1\r\n", false },
        { "two calendars", bench + bench, false },
        { "two tasks",
            replaced(
                bench, "END:VTODO\r\n", "END:VTODO\r\nBEGIN:VTODO\r\nUID:two\r\nEND:VTODO\r\n"),
            false },
        { "an event", replaced(bench, "BEGIN:VTODO", "BEGIN:VEVENT\r\nEND:VEVENT\r\nBEGIN:VTODO"),
            false },
        { "a bare task", "BEGIN:VTODO\r\nUID:bare\r\nEND:VTODO\r\n", false },
        { "NUL", task({ "UID:t", std::string("SUMMARY:a\0b", 11) }), false },
        { "lower-case names", task({ "uid:t" }), false },
        { "lower-case component", replaced(bench, "BEGIN:VALARM", "begin:valarm"), false },
        { "lower-case trigger", replaced(bench, "TRIGGER;", "trigger;"), false },
        { "a line named like BEGIN in the calendar", replaced(bench, "VERSION:2.0", "BEGINNER:yes"),
            false },
        { "END with parameters", replaced(bench, "END:VALARM", "END;X=1:VALARM"), false },
        { "a component inside a task", task({ "UID:t", "BEGIN:X-INNER", "END:X-INNER" }), false },
        { "END naming another component", replaced(bench, "END:VALARM", "END:FOO"), false },
        { "a recurrence", task({ "UID:t", "RRULE:FREQ=DAILY" }), false },
        { "a changed occurrence", task({ "UID:t", "RECURRENCE-ID:20300101T000000Z" }), false },
        { "an unknown property", task({ "UID:t", "FOO:bar" }), false },
        { "an error property", task({ "UID:t", "X-LIC-ERROR:made up" }), false },
        { "two UIDs", task({ "UID:a", "UID:b" }), false },
        { "an empty title", task({ "UID:t", "SUMMARY:" }), false },
        { "a title with a space at its end", task({ "UID:t", "SUMMARY:Milk " }), false },
        { "a title with a space at its start", task({ "UID:t", "SUMMARY: Milk" }), false },
        { "a title with a language", task({ "UID:t", "SUMMARY;LANGUAGE=de:Milch" }), false },
        { "an escape the quick reader does not know", task({ "UID:t", "SUMMARY:a\\tb" }), false },
        { "a backslash at the end", task({ "UID:t", "SUMMARY:a\\" }), false },
        { "an empty start", task({ "UID:t", "DTSTART:" }), false },
        { "a date without VALUE=DATE", task({ "UID:t", "DUE:20300315" }), false },
        { "a date and time with VALUE=DATE", task({ "UID:t", "DUE;VALUE=DATE:20300315T100000" }),
            false },
        { "a zone and a Z", task({ "UID:t", "DUE;TZID=Europe/Berlin:20300102T100000Z" }), false },
        { "a zone not known here", task({ "UID:t", "DUE;TZID=Mars/Olympus:20300102T100000" }),
            false },
        { "a zone only the file defines", replaced(zoned, "TZID=Europe/Berlin", "TZID=Custom Zone"),
            false },
        { "a quoted zone", task({ "UID:t", "DUE;TZID=\"Europe/Berlin\":20300102T100000" }), false },
        { "a zone with a colon", task({ "UID:t", "DUE;TZID=GMT+05:30:20300102T100000" }), false },
        { "31 February", task({ "UID:t", "DUE:20300231T100000Z" }), false },
        { "a leap second", task({ "UID:t", "DUE:20301231T235960Z" }), false },
        { "the year 2500", task({ "UID:t", "DUE:25000101T000000Z" }), false },
        { "the year 1500", task({ "UID:t", "DTSTART:15000101T000000Z" }), false },
        { "dashes in a date", task({ "UID:t", "DUE;VALUE=DATE:2030-03-15" }), false },
        { "a DTSTAMP that is not a date", task({ "UID:t", "DTSTAMP:yesterday" }), false },
        { "a creation date in a zone",
            task({ "UID:t", "CREATED;TZID=Europe/Berlin:20300101T080000" }), false },
        { "a creation date of 1500", task({ "UID:t", "CREATED:15000101T000000Z" }), false },
        { "a stamp that is only a date", task({ "UID:t", "DTSTAMP;VALUE=DATE:20300101" }), false },
        { "a status of our own", task({ "UID:t", "STATUS:X-WAITING" }), false },
        { "a priority that is not a number", task({ "UID:t", "PRIORITY:high" }), false },
        { "an empty category", task({ "UID:t", "CATEGORIES:,Home" }), false },
        { "two triggers in an alarm",
            task({ "UID:t", "BEGIN:VALARM", "TRIGGER:-PT5M", "TRIGGER:20300101T081500Z",
                "END:VALARM" }),
            false },
        // libical takes it for a duration, and drops it.
        { "an alarm at a moment without VALUE=DATE-TIME",
            task({ "UID:t", "BEGIN:VALARM", "TRIGGER:20300101T081500Z", "END:VALARM" }), false },
        { "a floating alarm",
            task({ "UID:t", "BEGIN:VALARM", "TRIGGER;VALUE=DATE-TIME:20300101T081500",
                "END:VALARM" }),
            false },
        { "an alarm in 2500",
            task({ "UID:t", "BEGIN:VALARM", "TRIGGER;VALUE=DATE-TIME:25000101T081500Z",
                "END:VALARM" }),
            false },
        { "an absolute alarm relative to the end",
            task({ "UID:t", "BEGIN:VALARM", "TRIGGER;RELATED=END:20300101T081500Z", "END:VALARM" }),
            false },
    };
}

// One test per row of `cases()`, each reached through GetParam.
class IcsQuickReadTest : public testing::TestWithParam<Case> { };

// Checks three things per row. The quick reader decides as the row says, and when it reads, it
// gives exactly libical's result. `parse` gives libical's result whichever path it takes. And
// every quickly read row is a clean single-task file to libical.
TEST_P(IcsQuickReadTest, readsAsLibicalOrLeavesTheFileToIt)
{
    const Case& c = GetParam();
    // Returns nothing to mean "not mine"; a file returned here must be complete, with problems and
    // flags as libical would set them.
    const std::optional<File> quick = readCommonShape(c.bytes);
    const File full = parseInFull(c.bytes);
    EXPECT_EQ(quick.has_value(), c.quick) << (quick ? "read quickly" : "left to libical");
    if (quick) {
        EXPECT_EQ(*quick, full);
    }
    // Holds for both kinds of row, so `parse` may use the quick path only where it agrees with the
    // full one.
    EXPECT_EQ(parse(c.bytes), full);
    if (c.quick) {
        // What the quick reader takes is what the full one reads without a word.
        EXPECT_TRUE(full.readable);
        // The streamed message is evaluated only when the check fails, that is when `problems` is
        // not empty, so `front()` always has an element to return.
        EXPECT_TRUE(full.problems.empty()) << full.problems.front();
        // Each row builds exactly one VTODO, so libical must read one task from every row marked
        // quick.
        EXPECT_EQ(full.todos.size(), 1u);
    }
}

// Test names come from each row's name; gtest accepts only letters, digits and underscores there,
// and needs them unique.
INSTANTIATE_TEST_SUITE_P(Table, IcsQuickReadTest, testing::ValuesIn(cases()),
    [](const testing::TestParamInfo<Case>& info) {
        std::string name;
        // Example: "31 February" becomes "31_February" and "UTC by name" becomes "UTC_by_name".
        for (const char ch : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// Reads every regular file of the corpus directory in name order. The order keeps each file's
// index, and with it the seed of its mutants, the same from run to run.
std::vector<std::string> corpus()
{
    std::vector<std::string> files;
    const QDir dir(QStringLiteral(TIDEMARK_ICS_CORPUS));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        // Files of 65536 bytes or more, and files that fail to open, are skipped without a word.
        // This keeps down the number of mutants and full parses each seed costs.
        if (file.size() < 65536 && file.open(QIODevice::ReadOnly))
            files.push_back(file.readAll().toStdString());
    }
    return files;
}

// Small edits of a file, each where a reader could slip: every line dropped, doubled,
// folded, cased, padded or cut at its colon, and bytes of the format's own alphabet put
// in, changed or taken out at places a fixed seed picks.
std::vector<std::string> mutants(const std::string& text, std::uint32_t seed)
{
    // Splits into lines that keep their '\n', so joining them back gives the text unchanged.
    // Example: "A\r\nB" becomes "A\r\n" and "B", with the last line lacking a terminator.
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    // Rebuilds the whole text with line i replaced by `with`; an empty `with` drops the line.
    auto joined = [&lines](std::size_t i, const std::string& with) {
        std::string out;
        for (std::size_t k = 0; k < lines.size(); ++k)
            out += k == i ? with : lines[k];
        return out;
    };
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        std::string lower = line;
        std::string upper = line;
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // The first colon, which may sit inside a quoted parameter value rather than end the name.
        const std::size_t colon = line.find(':');
        // The length of the line without its trailing CR and LF. For "UID:x\r\n" it is 5. For a
        // line of only "\r\n", find_last_not_of gives npos, and npos + 1 wraps to 0.
        const std::size_t body = line.find_last_not_of("\r\n") + 1;
        out.push_back(joined(i, ""));
        out.push_back(joined(i, line + line));
        out.push_back(joined(i, lower));
        out.push_back(joined(i, upper));
        // A leading space makes the line a fold continuation of the one before.
        out.push_back(joined(i, " " + line));
        // Puts a space at the end of the value, before the line ending.
        out.push_back(joined(i, line.substr(0, body) + " " + line.substr(body)));
        // Folds the line at half its length, which may fall inside a name or a multi-byte
        // character. Example: "UID:x\r\n" has body 5 and becomes "UI\r\n D:x\r\n".
        out.push_back(joined(i, line.substr(0, body / 2) + "\r\n " + line.substr(body / 2)));
        // Only lines with a colon get the insertions: before the colon, into the name or
        // parameters; just after it, at the start of the value; and at the value's end.
        if (colon != std::string::npos) {
            for (const char* insert : { " ", ";", ";X=1", "\\", "\\t", ",", "Z", "0" }) {
                out.push_back(joined(i, line.substr(0, colon) + insert + line.substr(colon)));
                out.push_back(
                    joined(i, line.substr(0, colon + 1) + insert + line.substr(colon + 1)));
                out.push_back(joined(i, line.substr(0, body) + insert + line.substr(body)));
            }
        }
    }
    const std::string alphabet = ":;,=\\\" \t\r\nZTP-+0129^aA\xC3\xFF";
    // An xorshift generator with shifts 13, 17 and 5, seeded from `seed`. The same seed gives the
    // same mutants every run, so a failure reported with its seed index can be reproduced.
    std::uint32_t state = seed * 2654435761u + 1;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    // Makes 150 random mutants of a non-empty text. An empty text gets none, since `next() %
    // mutant.size()` would divide by zero.
    for (int k = 0; k < 150 && !text.empty(); ++k) {
        std::string mutant = text;
        // Each mutant gets one to three edits, each chosen by `next() % 3`: a byte replaced, a
        // byte inserted, or a byte removed.
        for (int edits = 1 + int(next() % 3); edits > 0; --edits) {
            const std::size_t at = next() % mutant.size();
            switch (next() % 3) {
            case 0:
                mutant[at] = alphabet[next() % alphabet.size()];
                break;
            case 1:
                mutant.insert(at, 1, alphabet[next() % alphabet.size()]);
                break;
            default:
                // A one-byte mutant keeps its byte, so the text never empties and the next edit's
                // modulo never takes zero.
                if (mutant.size() > 1)
                    mutant.erase(at, 1);
            }
        }
        out.push_back(std::move(mutant));
    }
    return out;
}

// The fuzz corpus, the table above and thousands of near misses of both: wherever the quick
// reader reads, it reads as libical does. And it is no reader that never reads: many of
// them are its to read.
TEST(IcsQuickRead, agreesWithLibicalOnTheCorpusAndItsNearMisses)
{
    // Seeds are the corpus files plus every table row. Each is checked itself and through its
    // mutants, seeded by its index plus one.
    std::vector<std::string> seeds = corpus();
    ASSERT_FALSE(seeds.empty()) << "no corpus in " << TIDEMARK_ICS_CORPUS;
    for (const Case& c : cases())
        seeds.push_back(c.bytes);
    std::size_t inputs = 0;
    std::size_t readQuickly = 0;
    for (std::size_t s = 0; s < seeds.size(); ++s) {
        std::vector<std::string> all = mutants(seeds[s], std::uint32_t(s) + 1);
        all.push_back(seeds[s]);
        for (const std::string& input : all) {
            ++inputs;
            const std::optional<File> quick = readCommonShape(input);
            if (!quick)
                continue;
            ++readQuickly;
            // Stops at the first disagreement and prints the seed's index and the exact input,
            // which `mutants` can make again from that index.
            ASSERT_EQ(*quick, parseInFull(input)) << "seed " << s << ":\n" << input;
        }
    }
    // Guards against a quick reader that returns nothing for almost everything, which would pass
    // the equality check without testing it.
    EXPECT_GT(readQuickly, 2000u) << readQuickly << " of " << inputs;
}

// What a write or a removal gives: the text, none, or the writer's refusal.
std::string outcome(const std::function<std::optional<std::string>()>& edit)
{
    // Maps each result to one comparable string. Only WriteError is caught, so any other exception
    // fails the test. A refusal includes its message, so the two paths must refuse in the same
    // words.
    try {
        const auto text = edit();
        // The "text:" prefix keeps an empty written text apart from "none".
        return text ? "text:" + *text : std::string("none");
    } catch (const WriteError& error) {
        return std::string("refused: ") + error.what();
    }
}

// An editor reads a text once for several edits: each gives what `write` and `remove` give
// on the text alone, whatever edits came before it on the same editor (a removal first,
// then a change, then the removal again), on the corpus and its near misses.
TEST(IcsEditor, editsAsWriteAndRemoveDoOnTheCorpusAndItsNearMisses)
{
    std::vector<std::string> seeds = corpus();
    ASSERT_FALSE(seeds.empty()) << "no corpus in " << TIDEMARK_ICS_CORPUS;
    std::size_t edited = 0;
    for (std::size_t s = 0; s < seeds.size(); ++s) {
        // Seeds differ from the other test's by using index + 7. At most 40 mutants are kept per
        // file, since each input runs three editor edits for every task in it.
        std::vector<std::string> all = mutants(seeds[s], std::uint32_t(s) + 7);
        all.resize(std::min<std::size_t>(all.size(), 40));
        all.push_back(seeds[s]);
        for (const std::string& input : all) {
            // One editor per input, reused for every UID and every edit below; this reuse is what
            // the test is about.
            const Editor editor(input);
            // The editor's own read must already equal libical's before any edit is made.
            ASSERT_EQ(editor.file(), parseInFull(input)) << "seed " << s << ":\n" << input;
            // The tasks read, and one UID no task has.
            std::vector<std::string> uids { "no such task" };
            for (const Todo& todo : editor.file().todos)
                uids.push_back(todo.uid);
            for (const std::string& uid : uids) {
                // A task read without a UID is edited under the UID "task", and `missing` is
                // passed along to every call, both on the editor and through `ics::remove` and
                // `ics::write`.
                const bool missing = uid.empty();
                TodoChanges changes;
                changes.uid = missing ? "task" : uid;
                changes.title = "New, title; \\ with escapes";
                DateComponents due;
                due.year = 2030;
                due.month = 5;
                due.day = 1;
                due.hour = 9;
                due.timeZone = "Europe/Berlin";
                changes.due = due;
                // Both paths get the same moment, so whatever time a write records is the same in
                // the two texts compared.
                changes.now = dateFromTimeIntervalSince1970(1'700'000'000);
                // Expected outcomes come from the plain functions on the untouched input, computed
                // once and compared against each editor call.
                const auto removed = outcome([&] { return ics::remove(input, uid, missing); });
                const auto written = outcome([&] { return ics::write(input, changes, missing); });
                // Remove, write, then remove again on the same editor. Each must match the plain
                // outcome, so no edit may change the text the editor read.
                ASSERT_EQ(outcome([&] { return editor.remove(uid, missing); }), removed) << input;
                ASSERT_EQ(outcome([&] { return editor.write(changes, missing); }), written)
                    << input;
                ASSERT_EQ(outcome([&] { return editor.remove(uid, missing); }), removed) << input;
                // Counts edits that produced a text; `rfind(prefix, 0) == 0` tests whether the
                // string starts with "text:".
                edited += written.rfind("text:", 0) == 0;
            }
        }
    }
    // Ensures the comparisons did not all end in refusals or "none".
    EXPECT_GT(edited, 100u);
    // An empty text: the change makes a new calendar, as `write` makes one.
    TodoChanges changes;
    changes.uid = "new";
    changes.title = "First";
    changes.now = dateFromTimeIntervalSince1970(1'700'000'000);
    // The editor's `write` is called here with its third argument left to its default, just like
    // `ics::write`.
    EXPECT_EQ(outcome([&] { return Editor("").write(changes); }),
        outcome([&] { return ics::write("", changes); }));
}

} // namespace
} // namespace tidemark::ics

#include "platform/eventstore/IcsQuickRead.hpp"

#include "platform/eventstore/ComponentsDate.hpp"
#include "platform/eventstore/IcalFunctions.hpp"
#include "platform/foundation/UserDefaults.hpp"

#include <array>
#include <cctype>
#include <cstring>
#include <cwctype>
#include <utility>

// Every rule below is one under which libical's parser, fed the same unfolded lines
// (IcsStructure.cpp), makes the same components and properties and says nothing; where a rule
// would need more than a few lines to follow libical exactly, the quick reader gives up.
// tests/platform/eventstore/IcsQuickReadTest.cpp holds both readers side by side on a
// table of such inputs and on the fuzz corpus.

namespace tidemark::ics {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

char toUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// `word` is upper case.
bool startsWithNoCase(std::string_view text, std::string_view word)
{
    if (text.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (toUpper(text[i]) != word[i])
            return false;
    }
    return true;
}

bool equalsNoCase(std::string_view text, std::string_view word)
{
    return text.size() == word.size() && startsWithNoCase(text, word);
}

// The parser trims a value at both ends: with isspace() at its start, and with isspace()
// and iswspace() of the (signed) byte at its end, in the process's locale.
bool trimmedAtStart(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool trimmedAtEnd(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0
        || std::iswspace(static_cast<wint_t>(c)) != 0;
}

// A value the parser takes whole: not empty, nothing at its ends to trim.
bool untrimmed(std::string_view value)
{
    return !value.empty() && !trimmedAtStart(value.front()) && !trimmedAtEnd(value.back());
}

// A content line as the parser splits one: a name of letters, digits and dashes ended by
// a colon (the value follows) or a semicolon (parameters follow).
struct Split {
    std::string_view name;
    std::string_view rest;
    bool hasParameters = false;
};

// Letters, digits and dashes: the characters of a name.
constexpr auto nameChars = [] {
    std::array<bool, 256> table {};
    for (int c = 0; c < 256; ++c)
        table[std::size_t(c)] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
            || (c >= '0' && c <= '9') || c == '-';
    return table;
}();

bool split(std::string_view line, Split& s)
{
    std::size_t i = 0;
    while (i < line.size() && nameChars[static_cast<unsigned char>(line[i])])
        ++i;
    if (i == 0 || i == line.size() || (line[i] != ':' && line[i] != ';'))
        return false;
    s.name = line.substr(0, i);
    s.rest = line.substr(i + 1);
    s.hasParameters = line[i] == ';';
    return true;
}

// A property line of a component whose properties nobody reads (the calendar's, a time
// zone's, an alarm's other than its trigger): whatever its value, it can be no BEGIN or
// END, nor a line that the nesting check counts as one.
bool isOtherProperty(std::string_view line)
{
    Split s;
    return split(line, s) && !startsWithNoCase(s.name, "BEGIN") && !equalsNoCase(s.name, "END");
}

struct Parameter {
    std::string_view name;
    std::string_view value;
};

// A parameter value with nothing the parser would unquote, decode, split or trim.
bool isPlainParameterChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x7F && c != '"' && c != ',' && c != ':' && c != ';' && c != '\\'
        && c != '^' && c != '=';
}

constexpr int mostParameters = 3;

// The parameters after the name, each NAME=VALUE in upper case with a plain value, and
// the line's value after the colon that ends them.
bool splitParameters(std::string_view rest, Parameter (&parameters)[mostParameters], int& count,
    std::string_view& value)
{
    count = 0;
    std::size_t i = 0;
    while (count < mostParameters) {
        const std::size_t nameStart = i;
        while (i < rest.size() && (isUpper(rest[i]) || rest[i] == '-'))
            ++i;
        if (i == nameStart || i == rest.size() || rest[i] != '=')
            return false;
        const std::size_t valueStart = ++i;
        while (i < rest.size() && isPlainParameterChar(rest[i]))
            ++i;
        if (i == valueStart || i == rest.size())
            return false;
        Parameter& p = parameters[count++];
        p.name = rest.substr(nameStart, valueStart - 1 - nameStart);
        p.value = rest.substr(valueStart, i - valueStart);
        if (p.value.front() == ' ' || p.value.back() == ' ')
            return false;
        if (rest[i] == ':') {
            value = rest.substr(i + 1);
            return true;
        }
        ++i; // a semicolon: another parameter
    }
    return false;
}

// The escapes of a TEXT value that libical and the format agree on: a backslash, comma or
// semicolon taken literally, and a line break.
bool unescapeText(std::string_view value, std::string& out)
{
    out.clear();
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out.push_back(value[i]);
            continue;
        }
        if (++i == value.size())
            return false;
        switch (value[i]) {
        case '\\':
        case ',':
        case ';':
            out.push_back(value[i]);
            break;
        case 'n':
        case 'N':
            out.push_back('\n');
            break;
        default:
            return false;
        }
    }
    return true;
}

// A TEXT value as the reader keeps it: unescaped, then made valid UTF-8.
bool readText(std::string_view value, std::string& scratch, std::string& out)
{
    if (!untrimmed(value))
        return false;
    bool plain = true;
    for (const char c : value) {
        if (c == '\\' || static_cast<unsigned char>(c) >= 0x80) {
            plain = false;
            break;
        }
    }
    if (plain) {
        out.assign(value);
        return true;
    }
    if (!unescapeText(value, scratch))
        return false;
    out = validUtf8(scratch);
    return true;
}

// A list of values (CATEGORIES, X- properties), which the parser may split at commas:
// each part plain and not empty.
bool isPlainList(std::string_view value)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = value.find(',', start);
        const std::string_view part
            = value.substr(start, comma == std::string_view::npos ? value.npos : comma - start);
        if (!untrimmed(part) || part.find_first_of("\\\"") != std::string_view::npos)
            return false;
        if (comma == std::string_view::npos)
            return true;
        start = comma + 1;
    }
}

struct Moment {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool hasTime = false;
    bool utc = false;
};

int number(std::string_view text, std::size_t at, std::size_t length)
{
    int n = 0;
    for (std::size_t i = at; i < at + length; ++i)
        n = n * 10 + (text[i] - '0');
    return n;
}

bool digitsAt(std::string_view text, std::size_t at, std::size_t length)
{
    for (std::size_t i = at; i < at + length; ++i) {
        if (!isDigit(text[i]))
            return false;
    }
    return true;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// A real day and time of the years that every reader of a start, due or alarm date takes
// without asking: no conversion at the edges of what a `Date` holds, no day 31 of a short
// month and no leap second, each of which the full reader has more to say about.
bool isOrdinary(const Moment& m)
{
    return m.year > 1678 && m.year < 2261 && m.month >= 1 && m.month <= 12 && m.day >= 1
        && m.day <= daysInMonth(m.year, m.month) && m.hour < 24 && m.minute < 60 && m.second < 60;
}

// "YYYYMMDD"
bool readDate(std::string_view value, Moment& m)
{
    if (value.size() != 8 || !digitsAt(value, 0, 8))
        return false;
    m = Moment { number(value, 0, 4), number(value, 4, 2), number(value, 6, 2), 0, 0, 0, false,
        false };
    return isOrdinary(m);
}

// "YYYYMMDDTHHMMSS", with "Z" for UTC.
bool readDateTime(std::string_view value, Moment& m)
{
    const bool utc = value.size() == 16 && value[15] == 'Z';
    if ((value.size() != 15 && !utc) || value[8] != 'T' || !digitsAt(value, 0, 8)
        || !digitsAt(value, 9, 6))
        return false;
    m = Moment { number(value, 0, 4), number(value, 4, 2), number(value, 6, 2), number(value, 9, 2),
        number(value, 11, 2), number(value, 13, 2), true, utc };
    return isOrdinary(m);
}

DateComponents componentsOf(const Moment& m, std::optional<std::string> zone)
{
    DateComponents c;
    c.calendar = CalendarIdentifier::gregorian;
    c.timeZone = std::move(zone);
    c.year = m.year;
    c.month = m.month;
    c.day = m.day;
    if (m.hasTime) {
        c.hour = m.hour;
        c.minute = m.minute;
        c.second = m.second;
    }
    return c;
}

// DTSTART or DUE: a date (VALUE=DATE), or a date and time that is floating, in UTC, or in
// a zone (TZID) known here. Only the first of each counts.
bool readWhen(const Split& s, std::optional<DateComponents>& out)
{
    std::string_view value = s.rest;
    std::string_view tzid;
    std::string_view kind;
    if (s.hasParameters) {
        Parameter parameters[mostParameters];
        int count = 0;
        if (!splitParameters(s.rest, parameters, count, value))
            return false;
        for (int i = 0; i < count; ++i) {
            const Parameter& p = parameters[i];
            if (p.name == "TZID" && tzid.empty())
                tzid = p.value;
            else if (p.name == "VALUE" && kind.empty())
                kind = p.value;
            else
                return false;
        }
    }
    Moment m;
    if (kind == "DATE") {
        if (!tzid.empty() || !readDate(value, m))
            return false;
    } else if (!(kind.empty() || kind == "DATE-TIME") || !readDateTime(value, m)
        || (m.utc && !tzid.empty())) {
        return false;
    }
    std::optional<std::string> zone;
    if (!tzid.empty()) {
        // A list's files name the same zone over and over: the last one is kept at hand.
        thread_local std::string lastTzid;
        thread_local std::optional<std::string> lastZone;
        if (tzid != lastTzid || lastTzid.empty()) {
            lastTzid.assign(tzid);
            lastZone = eventstore::resolveTimeZone(lastTzid);
        }
        zone = lastZone;
        if (!zone)
            return false; // read through the file's own definition, if it has one
    } else if (m.utc) {
        zone = "UTC";
    }
    if (!out)
        out = componentsOf(m, std::move(zone));
    return true;
}

// The value of a date-time property without parameters, or with VALUE=DATE-TIME alone (as
// todoman writes them).
bool dateTimeValue(const Split& s, std::string_view& value)
{
    value = s.rest;
    if (!s.hasParameters)
        return true;
    Parameter parameters[mostParameters];
    int count = 0;
    return splitParameters(s.rest, parameters, count, value) && count == 1
        && parameters[0].name == "VALUE" && parameters[0].value == "DATE-TIME";
}

// A date-time property nobody reads (LAST-MODIFIED).
bool isPlainDateTime(const Split& s)
{
    std::string_view value;
    Moment m;
    return dateTimeValue(s, value) && readDateTime(value, m);
}

// A plain date and time, floating or in UTC, as the moment it names; none where the value is
// not one.
std::optional<Date> momentValue(const Split& s)
{
    std::string_view value;
    Moment m;
    if (!dateTimeValue(s, value) || !readDateTime(value, m))
        return std::nullopt;
    return eventstore::dateFromComponents(
        componentsOf(m, m.utc ? std::optional<std::string>("UTC") : std::nullopt));
}

// CREATED or DTSTAMP, as the moment it names.
// Only the first of each counts.
bool readMoment(const Split& s, std::optional<Date>& out)
{
    const auto date = momentValue(s);
    if (!date)
        return false;
    if (!out)
        out = date;
    return true;
}

bool isPlainInteger(const Split& s)
{
    return !s.hasParameters && !s.rest.empty() && s.rest.size() <= 9
        && digitsAt(s.rest, 0, s.rest.size());
}

bool isOneOf(std::string_view value, std::initializer_list<std::string_view> words)
{
    for (const std::string_view word : words) {
        if (value == word)
            return true;
    }
    return false;
}

struct Reading {
    Todo todo;
    int uids = 0;
    std::string scratch;
    std::string text;
};

bool readTodoProperty(std::string_view line, Reading& r)
{
    Split s;
    if (!split(line, s))
        return false;
    for (const char c : s.name) {
        if (!(isUpper(c) || isDigit(c) || c == '-'))
            return false; // libical knows its names in any case; the quick reader does not
    }
    const std::string_view name = s.name;
    Todo& todo = r.todo;
    if (name == "UID") {
        if (s.hasParameters || ++r.uids > 1 || !readText(s.rest, r.scratch, r.text))
            return false;
        todo.uid = std::move(r.text);
        return true;
    }
    if (name == "SUMMARY") {
        if (s.hasParameters || !readText(s.rest, r.scratch, r.text))
            return false;
        if (!todo.title)
            todo.title = std::move(r.text);
        return true;
    }
    if (name == "DTSTART")
        return readWhen(s, todo.start);
    if (name == "DUE")
        return readWhen(s, todo.due);
    if (name == "STATUS") {
        if (s.hasParameters
            || !isOneOf(s.rest, { "NEEDS-ACTION", "IN-PROCESS", "COMPLETED", "CANCELLED" }))
            return false;
        todo.completed = todo.completed || s.rest == "COMPLETED";
        todo.cancelled = todo.cancelled || s.rest == "CANCELLED";
        return true;
    }
    if (name == "COMPLETED") {
        const auto date = momentValue(s);
        if (!date)
            return false;
        todo.completionDate = date;
        todo.completed = true;
        return true;
    }
    if (name == "CREATED")
        return readMoment(s, todo.created);
    if (name == "DTSTAMP")
        return readMoment(s, todo.stamp);
    if (name == "LAST-MODIFIED")
        return isPlainDateTime(s);
    if (name == "SEQUENCE" || name == "PRIORITY" || name == "PERCENT-COMPLETE")
        return isPlainInteger(s);
    if (name == "CLASS")
        return !s.hasParameters && isOneOf(s.rest, { "PUBLIC", "PRIVATE", "CONFIDENTIAL" });
    if (name == "DESCRIPTION" || name == "LOCATION" || name == "COMMENT")
        return !s.hasParameters && readText(s.rest, r.scratch, r.text);
    if (name == "RELATED-TO") {
        std::string_view value = s.rest;
        if (s.hasParameters) {
            Parameter parameters[mostParameters];
            int count = 0;
            if (!splitParameters(s.rest, parameters, count, value) || count != 1
                || parameters[0].name != "RELTYPE"
                || !isOneOf(parameters[0].value, { "PARENT", "CHILD", "SIBLING" }))
                return false;
        }
        return readText(value, r.scratch, r.text);
    }
    if (name == "CATEGORIES"
        || (name.starts_with("X-") && !name.starts_with("X-LIC-") && name != "X-NO-BIG-BANG"
            && name != "X-PROLEPTIC-TZNAME"))
        return !s.hasParameters && isPlainList(s.rest);
    return false;
}

// An alarm's TRIGGER: at a moment in UTC (VALUE=DATE-TIME), or relative to the task (a
// duration), which the reader does not list. False for anything else.
bool readTrigger(const Split& s, std::optional<Alarm>& alarm)
{
    std::string_view value = s.rest;
    std::string_view kind;
    bool related = false;
    if (s.hasParameters) {
        Parameter parameters[mostParameters];
        int count = 0;
        if (!splitParameters(s.rest, parameters, count, value))
            return false;
        for (int i = 0; i < count; ++i) {
            const Parameter& p = parameters[i];
            if (p.name == "VALUE" && kind.empty()
                && (p.value == "DATE-TIME" || p.value == "DURATION"))
                kind = p.value;
            else if (p.name == "RELATED" && !related && (p.value == "START" || p.value == "END"))
                related = true;
            else
                return false;
        }
    }
    // A duration is never read as a moment, however it parses: such an alarm is not listed.
    const bool signed_ = !value.empty() && (value[0] == '+' || value[0] == '-');
    const std::string_view duration = value.substr(signed_ ? 1 : 0);
    if (duration.size() > 1 && duration[0] == 'P') {
        constexpr std::string_view designators = "WDTHMS";
        for (const char c : duration.substr(1)) {
            if (!isDigit(c) && designators.find(c) == std::string_view::npos)
                return false;
        }
        return true;
    }
    Moment m;
    // Without VALUE=DATE-TIME libical takes the value for a duration and drops the line.
    if (related || kind != "DATE-TIME" || !readDateTime(value, m) || !m.utc)
        return false;
    // The moment as libical's own conversion makes it, as the full reader does. Without
    // libical the full reader takes the file and says why it cannot read it.
    const IcalFunctions* ical = nullptr;
    try {
        ical = &libical();
    } catch (const IcalUnavailable&) {
        return false;
    }
    icaltimetype t = ical->icaltime_null_time();
    t.year = m.year;
    t.month = m.month;
    t.day = m.day;
    t.hour = m.hour;
    t.minute = m.minute;
    t.second = m.second;
    t.is_date = 0;
    t.zone = ical->icaltimezone_get_utc_timezone();
    const auto at = checkedDateFromTimeIntervalSince1970(
        static_cast<TimeInterval>(ical->icaltime_as_timet_with_zone(t, t.zone)));
    if (!at)
        return false;
    alarm = Alarm::withAbsoluteDate(*at);
    return true;
}

// Calls `take` with each content line of the text, unfolded as `readDocument` unfolds
// it; stops when `take` says no. A folded line is joined in `scratch`.
template <typename Take> bool forEachLine(std::string_view bytes, std::string& scratch, Take&& take)
{
    std::size_t pos = 0;
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        pos = 3;
    std::string_view pending;
    bool havePending = false;
    bool pendingFolded = false;
    const std::size_t size = bytes.size();
    const char* const data = bytes.data();
    while (pos < size) {
        // The line ends at the first CR or LF: a line feed, or a carriage return before it.
        const void* feed = std::memchr(data + pos, '\n', size - pos);
        std::size_t end = feed ? std::size_t(static_cast<const char*>(feed) - data) : size;
        if (const void* ret = std::memchr(data + pos, '\r', end - pos))
            end = std::size_t(static_cast<const char*>(ret) - data);
        const std::string_view line = bytes.substr(pos, end - pos);
        pos = end;
        if (pos < size)
            pos += bytes[pos] == '\r' && pos + 1 < size && bytes[pos + 1] == '\n' ? 2 : 1;
        if (line.empty())
            continue;
        if ((line.front() == ' ' || line.front() == '\t') && havePending) {
            if (!pendingFolded) {
                scratch.assign(pending);
                pendingFolded = true;
            }
            scratch.append(line.substr(1));
            pending = scratch;
            continue;
        }
        if (havePending && !take(pending))
            return false;
        pending = line;
        havePending = true;
        pendingFolded = false;
    }
    return !havePending || take(pending);
}

} // namespace

std::optional<File> readCommonShape(std::string_view bytes)
{
    // libical reads a line up to its first NUL.
    if (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr)
        return std::nullopt;
    enum class In { nothing, calendar, timeZone, timeZoneRule, todo, alarm, done };
    In in = In::nothing;
    std::string_view rule; // the END line of the time-zone rule we are in
    bool sawTodo = false;
    int triggers = 0;
    std::optional<Alarm> alarm;
    Reading r;
    std::string scratch;
    const bool shaped = forEachLine(bytes, scratch, [&](std::string_view line) {
        switch (in) {
        case In::nothing:
            in = In::calendar;
            return line == "BEGIN:VCALENDAR";
        case In::calendar:
            if (line == "BEGIN:VTODO") {
                in = In::todo;
                return !std::exchange(sawTodo, true);
            }
            if (line == "BEGIN:VTIMEZONE") {
                in = In::timeZone;
                return true;
            }
            if (line == "END:VCALENDAR") {
                in = In::done;
                return true;
            }
            return isOtherProperty(line);
        case In::timeZone:
            if (line == "BEGIN:STANDARD" || line == "BEGIN:DAYLIGHT") {
                rule = line == "BEGIN:STANDARD" ? "END:STANDARD" : "END:DAYLIGHT";
                in = In::timeZoneRule;
                return true;
            }
            if (line == "END:VTIMEZONE") {
                in = In::calendar;
                return true;
            }
            return isOtherProperty(line);
        case In::timeZoneRule:
            if (line == rule) {
                in = In::timeZone;
                return true;
            }
            return isOtherProperty(line);
        case In::todo:
            if (line == "BEGIN:VALARM") {
                in = In::alarm;
                triggers = 0;
                alarm.reset();
                return true;
            }
            if (line == "END:VTODO") {
                in = In::calendar;
                return true;
            }
            return readTodoProperty(line, r);
        case In::alarm: {
            if (line == "END:VALARM") {
                if (alarm)
                    r.todo.alarms.push_back(*alarm);
                in = In::todo;
                return true;
            }
            Split s;
            if (!split(line, s) || !equalsNoCase(s.name, "TRIGGER"))
                return isOtherProperty(line);
            // A second trigger counts only when the first does not parse; leave that to
            // the full reader.
            return s.name == "TRIGGER" && ++triggers == 1 && readTrigger(s, alarm);
        }
        case In::done:
            return false;
        }
        return false;
    });
    if (!shaped || in != In::done || !sawTodo)
        return std::nullopt;
    File file;
    file.readable = true;
    file.todos.push_back(std::move(r.todo));
    return file;
}

} // namespace tidemark::ics

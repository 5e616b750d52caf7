#include "platform/eventstore/IcsSeries.hpp"

#include "platform/eventstore/ComponentsDate.hpp"
#include "platform/eventstore/IcsText.hpp"

#include <chrono>
#include <cstdio>
#include <set>
#include <tuple>

namespace tidemark::ics::series {

namespace {

// A series overdue by more occurrences than this is not walked through.
constexpr int mostOccurrencesPassed = 100000;
// How many occurrences of the moved series are held against the original's.
constexpr int occurrencesCompared = 12;
constexpr int lastYear = 2261;

[[noreturn]] void refuse(const std::string& reason)
{
    throw Refusal(reason, false);
}

// The zone a wall time is read in.
struct Zone {
    enum class Kind { floating, utc, named } kind = Kind::floating;
    std::optional<std::string> iana;
    icaltimezone* own = nullptr; // the file's definition of a name not known here
};

Zone zoneOf(icalproperty* property, const icaltimetype& time, icalcomponent* calendar)
{
    Zone zone;
    if (time.is_date)
        return zone;
    icalparameter* tzid = libical().icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    const char* name = tzid ? libical().icalparameter_get_tzid(tzid) : nullptr;
    if (!name) {
        if (libical().icaltime_is_utc(time))
            zone.kind = Zone::Kind::utc;
        return zone;
    }
    zone.kind = Zone::Kind::named;
    zone.iana = eventstore::resolveTimeZone(name);
    if (!zone.iana && calendar)
        zone.own = libical().icalcomponent_get_timezone(calendar, name);
    if (!zone.iana && !zone.own)
        refuse(std::string("its time zone \"") + name + "\" is not known");
    return zone;
}

// The moment a wall time names in its zone (a date: its beginning, in the local zone).
std::optional<Date> momentOf(const icaltimetype& wall, const Zone& zone)
{
    if (zone.own) {
        icaltimetype t = wall;
        t.zone = nullptr;
        return checkedDateFromTimeIntervalSince1970(
            static_cast<TimeInterval>(libical().icaltime_as_timet_with_zone(t, zone.own)));
    }
    DateComponents c = wallComponents(wall);
    if (!wall.is_date) {
        if (zone.kind == Zone::Kind::utc)
            c.timeZone = "UTC";
        else if (zone.kind == Zone::Kind::named)
            c.timeZone = zone.iana;
    }
    return eventstore::dateFromComponents(c);
}

auto wallKey(const icaltimetype& t)
{
    return std::make_tuple(t.year, t.month, t.day, t.is_date ? 0 : t.hour, t.is_date ? 0 : t.minute,
        t.is_date ? 0 : t.second);
}

bool sameWall(const icaltimetype& a, const icaltimetype& b)
{
    return a.is_date == b.is_date && wallKey(a) == wallKey(b);
}

std::chrono::sys_days daysOf(const icaltimetype& t)
{
    using namespace std::chrono;
    return sys_days { year { t.year } / month { unsigned(t.month) } / day { unsigned(t.day) } };
}

long long secondsOf(const icaltimetype& t)
{
    const long long days = daysOf(t).time_since_epoch().count();
    return days * 86400 + (t.is_date ? 0 : t.hour * 3600 + t.minute * 60 + t.second);
}

// `t` moved by the wall-clock distance from `from` to `to`; a date stays a date.
icaltimetype shifted(const icaltimetype& t, const icaltimetype& from, const icaltimetype& to)
{
    using namespace std::chrono;
    const long long total = secondsOf(t) + (secondsOf(to) - secondsOf(from));
    long long dayNumber = total / 86400;
    long long second = total % 86400;
    if (second < 0) {
        second += 86400;
        --dayNumber;
    }
    const year_month_day date { sys_days { days { dayNumber } } };
    icaltimetype result = t;
    result.year = int(date.year());
    result.month = int(unsigned(date.month()));
    result.day = int(unsigned(date.day()));
    if (!t.is_date) {
        result.hour = int(second / 3600);
        result.minute = int(second / 60 % 60);
        result.second = int(second % 60);
    }
    return result;
}

std::string valueText(const icaltimetype& t, const Zone& zone)
{
    char text[32];
    if (t.is_date)
        std::snprintf(text, sizeof text, "%04d%02d%02d", t.year, t.month, t.day);
    else
        std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d%s", t.year, t.month, t.day,
            t.hour, t.minute, t.second, zone.kind == Zone::Kind::utc ? "Z" : "");
    return text;
}

// One date property of the task: its line, its wall time and zone.
struct When {
    std::string line;
    icaltimetype wall;
    Zone zone;
};

std::optional<When> whenOf(icalcomponent* todo, icalcomponent* calendar,
    const std::vector<std::string>& own, icalproperty_kind kind, const char* name)
{
    std::optional<std::string> line;
    for (const std::string& text : own) {
        if (propertyName(text) != name)
            continue;
        if (line)
            refuse(std::string("it has more than one ") + name);
        line = text;
    }
    icalproperty* property = libical().icalcomponent_get_first_property(todo, kind);
    if (!line && !property)
        return std::nullopt;
    icalvalue* value = property ? libical().icalproperty_get_value(property) : nullptr;
    const icalvalue_kind valueKind = value ? libical().icalvalue_isa(value) : ICAL_NO_VALUE;
    if (!line || (valueKind != ICAL_DATETIME_VALUE && valueKind != ICAL_DATE_VALUE))
        refuse(std::string("its ") + name + " cannot be read");
    icaltimetype wall = valueKind == ICAL_DATE_VALUE ? libical().icalvalue_get_date(value)
                                                     : libical().icalvalue_get_datetime(value);
    if (libical().icaltime_is_null_time(wall) || !libical().icaltime_is_valid_time(wall))
        refuse(std::string("its ") + name + " cannot be read");
    Zone zone = zoneOf(property, wall, calendar);
    wall.zone = nullptr;
    return When { *line, wall, zone };
}

// A series as this program reads it.
struct Series {
    std::string ruleLine;
    icalrecurrencetype rule; // without its COUNT and UNTIL, which are held apart
    int count = 0; // none: 0
    icaltimetype until;
    When anchor; // DTSTART, else DUE
    std::optional<When> start;
    std::optional<When> due;
    std::set<std::tuple<int, int, int>> excludedDays;
    std::set<Date> excludedMoments;
};

Series seriesOf(icalcomponent* todo, icalcomponent* calendar, const std::vector<std::string>& own)
{
    Series s;
    std::optional<std::string> rule;
    for (const std::string& line : own) {
        const std::string name = propertyName(line);
        if (name == "RDATE" || name == "EXRULE")
            refuse("it repeats on " + name + ", which is not followed here");
        if (name == "RECURRENCE-ID")
            throw Refusal("it is a changed occurrence", true);
        if (name != "RRULE")
            continue;
        if (rule)
            refuse("it has more than one RRULE");
        rule = line;
    }
    if (!rule)
        refuse("it has no RRULE");
    int parsed = 0;
    for (icalproperty* p = libical().icalcomponent_get_first_property(todo, ICAL_RRULE_PROPERTY); p;
         p = libical().icalcomponent_get_next_property(todo, ICAL_RRULE_PROPERTY))
        ++parsed;
    const std::string value(propertyValue(*rule));
    s.rule = libical().icalrecurrencetype_from_string(value.c_str());
    if (parsed != 1 || s.rule.freq == ICAL_NO_RECURRENCE)
        refuse("its RRULE \"" + value + "\" cannot be expanded");
    s.ruleLine = *rule;
    s.count = s.rule.count;
    s.until = s.rule.until;
    s.rule.count = 0;
    s.rule.until = libical().icaltime_null_time();

    s.start = whenOf(todo, calendar, own, ICAL_DTSTART_PROPERTY, "DTSTART");
    s.due = whenOf(todo, calendar, own, ICAL_DUE_PROPERTY, "DUE");
    if (!s.start && !s.due)
        refuse("it has neither a start nor a due date");
    s.anchor = s.start ? *s.start : *s.due;

    for (icalproperty* p = libical().icalcomponent_get_first_property(todo, ICAL_EXDATE_PROPERTY);
         p; p = libical().icalcomponent_get_next_property(todo, ICAL_EXDATE_PROPERTY)) {
        icaltimetype t = libical().icalproperty_get_exdate(p);
        if (libical().icaltime_is_null_time(t))
            refuse("an EXDATE cannot be read");
        if (t.is_date) {
            s.excludedDays.emplace(t.year, t.month, t.day);
            continue;
        }
        // A floating exclusion names a wall time of the series' own zone.
        const Zone zone = zoneOf(p, t, calendar);
        t.zone = nullptr;
        const auto moment = momentOf(t, zone.kind == Zone::Kind::floating ? s.anchor.zone : zone);
        if (!moment)
            refuse("an EXDATE cannot be read");
        s.excludedMoments.insert(*moment);
    }
    return s;
}

bool excluded(const Series& s, const icaltimetype& t)
{
    if (s.excludedDays.count({ t.year, t.month, t.day }))
        return true;
    if (s.excludedMoments.empty() || t.is_date)
        return false;
    const auto moment = momentOf(t, s.anchor.zone);
    return moment && s.excludedMoments.count(*moment);
}

bool withinUntil(const Series& s, const icaltimetype& t)
{
    const icaltimetype& until = s.until;
    if (libical().icaltime_is_null_time(until))
        return true;
    if (until.is_date || t.is_date)
        return std::make_tuple(t.year, t.month, t.day)
            <= std::make_tuple(until.year, until.month, until.day);
    if (libical().icaltime_is_utc(until)) {
        const auto moment = momentOf(t, s.anchor.zone);
        icaltimetype u = until;
        u.zone = nullptr;
        const auto limit = momentOf(u, Zone { Zone::Kind::utc, std::nullopt, nullptr });
        if (!moment || !limit)
            refuse("its UNTIL cannot be compared with its occurrences");
        return *moment <= *limit;
    }
    return wallKey(t) <= wallKey(until);
}

// The occurrences of a rule from a start, as wall times, the start first.
class Expansion {
public:
    Expansion(const icalrecurrencetype& rule, const icaltimetype& start)
        : m_iterator(libical().icalrecur_iterator_new(rule, start))
    {
        if (!m_iterator)
            refuse("its RRULE cannot be expanded");
    }
    ~Expansion() { libical().icalrecur_iterator_free(m_iterator); }
    Expansion(const Expansion&) = delete;
    Expansion& operator=(const Expansion&) = delete;

    // None at the rule's end.
    std::optional<icaltimetype> next()
    {
        icaltimetype t = libical().icalrecur_iterator_next(m_iterator);
        if (libical().icaltime_is_null_time(t) || t.year > lastYear)
            return std::nullopt;
        t.zone = nullptr;
        return t;
    }

private:
    icalrecur_iterator* m_iterator;
};

// The occurrences from `first` (which is occurrence number `index` of a series of `count`,
// 0: none) on, as far as COUNT and UNTIL let them, at most `most` of them.
std::vector<icaltimetype> occurrencesFrom(const Series& s, Expansion& expansion,
    const icaltimetype& first, int index, int count, int most)
{
    std::vector<icaltimetype> result { first };
    for (int i = index + 1; int(result.size()) < most; ++i) {
        if (count > 0 && i >= count)
            break;
        const auto t = expansion.next();
        if (!t || !withinUntil(s, *t))
            break;
        result.push_back(*t);
    }
    return result;
}

std::string ruleWithCount(const std::string& line, int count)
{
    const std::string value(propertyValue(line));
    std::string result;
    std::size_t at = 0;
    while (at <= value.size()) {
        std::size_t end = value.find(';', at);
        if (end == std::string::npos)
            end = value.size();
        std::string part = value.substr(at, end - at);
        std::string upper = part;
        for (char& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        if (upper.rfind("COUNT=", 0) == 0)
            part = part.substr(0, 6) + std::to_string(count);
        if (at > 0)
            result += ';';
        result += part;
        at = end + 1;
    }
    return withValue(line, result);
}

bool sameZone(const Zone& a, const Zone& b)
{
    return a.kind == b.kind && a.iana == b.iana && a.own == b.own;
}

// The wall time a moment is in a zone (UTC, named or the file's own); none for a floating one.
std::optional<icaltimetype> wallAt(Date moment, const Zone& zone)
{
    icaltimezone* in = zone.own;
    if (!in && zone.kind == Zone::Kind::utc)
        in = libical().icaltimezone_get_utc_timezone();
    if (!in && zone.iana)
        in = libical().icaltimezone_get_builtin_timezone(zone.iana->c_str());
    if (!in)
        return std::nullopt;
    const auto seconds
        = std::chrono::duration_cast<std::chrono::seconds>(moment.time_since_epoch()).count();
    icaltimetype t = libical().icaltime_from_timet_with_zone(static_cast<time_t>(seconds), 0, in);
    t.zone = nullptr;
    return t;
}

// The due date's wall time at an occurrence of the start. In the start's own zone the due
// keeps its wall-clock distance (an 08:00 to 09:00 task stays so across a clock change);
// in another zone (DTSTART in Berlin, DUE in UTC) it keeps the time between them, which a
// clock change of one zone alone would otherwise stretch or shrink by an hour.
std::optional<icaltimetype> dueWallAt(const Series& s, const icaltimetype& occurrence)
{
    const When& start = *s.start;
    const When& due = *s.due;
    if (sameZone(start.zone, due.zone) || start.wall.is_date || due.wall.is_date
        || start.zone.kind == Zone::Kind::floating || due.zone.kind == Zone::Kind::floating)
        return shifted(due.wall, start.wall, occurrence);
    const auto startBefore = momentOf(start.wall, start.zone);
    const auto dueBefore = momentOf(due.wall, due.zone);
    const auto startNow = momentOf(occurrence, start.zone);
    if (!startBefore || !dueBefore || !startNow)
        return std::nullopt;
    return wallAt(*startNow + (*dueBefore - *startBefore), due.zone);
}

std::optional<Date> dueMomentAt(const Series& s, const icaltimetype& occurrence)
{
    if (s.start && s.due) {
        const auto wall = dueWallAt(s, occurrence);
        return wall ? momentOf(*wall, s.due->zone) : std::nullopt;
    }
    return momentOf(occurrence, s.anchor.zone);
}

// The moment an occurrence has passed: its due moment (else its start), or for a date the
// end of that day in the local zone, since a task due on a day is due all that day.
std::optional<Date> passedAt(const Series& s, const icaltimetype& occurrence)
{
    const bool shifts = s.start && s.due;
    icaltimetype wall = shifts ? shifted(s.due->wall, s.start->wall, occurrence) : occurrence;
    if (!wall.is_date)
        return dueMomentAt(s, occurrence);
    const std::chrono::year_month_day dayAfter { daysOf(wall) + std::chrono::days { 1 } };
    wall.year = int(dayAfter.year());
    wall.month = int(unsigned(dayAfter.month()));
    wall.day = int(unsigned(dayAfter.day()));
    return momentOf(wall, shifts ? s.due->zone : s.anchor.zone);
}

} // namespace

bool isRecurrenceLine(const std::string& line)
{
    const std::string name = propertyName(line);
    return name == "RRULE" || name == "RDATE" || name == "EXRULE";
}

Date currentMoment(
    icalcomponent* todo, icalcomponent* calendar, const std::vector<std::string>& own)
{
    const Series s = seriesOf(todo, calendar, own);
    const auto moment = dueMomentAt(s, s.anchor.wall);
    if (!moment)
        refuse("its dates cannot be read");
    return *moment;
}

std::optional<Step> next(
    icalcomponent* todo, icalcomponent* calendar, const std::vector<std::string>& own, Date after)
{
    const Series s = seriesOf(todo, calendar, own);
    Expansion expansion(s.rule, s.anchor.wall);
    const auto first = expansion.next();
    // Readers differ on a start that is none of the rule's occurrences (counted or not).
    if (!first || !sameWall(*first, s.anchor.wall))
        refuse("its start is not one of the occurrences of its RRULE");
    for (int index = 1;; ++index) {
        if (index > mostOccurrencesPassed)
            refuse("too many of its occurrences have passed");
        if (s.count > 0 && index >= s.count)
            return std::nullopt;
        const auto t = expansion.next();
        if (!t || !withinUntil(s, *t))
            return std::nullopt;
        if (excluded(s, *t))
            continue;
        const auto due = dueMomentAt(s, *t);
        const auto passed = passedAt(s, *t);
        if (!due || !passed)
            refuse("its next occurrence cannot be placed in time");
        if (!(*passed > after))
            continue;

        const int count = s.count > 0 ? s.count - index : 0;
        // The moved series must be the rest of the original one: a rule whose occurrences
        // depend on where it starts (an INTERVAL counted from the start's week, say) in a way
        // this does not expect is left alone.
        const auto original
            = occurrencesFrom(s, expansion, *t, index, s.count, occurrencesCompared);
        Expansion moved(s.rule, *t);
        const auto movedFirst = moved.next();
        const auto check = movedFirst && sameWall(*movedFirst, *t)
            ? occurrencesFrom(s, moved, *t, 0, count, occurrencesCompared)
            : std::vector<icaltimetype>();
        bool same = check.size() == original.size();
        for (std::size_t k = 0; same && k < original.size(); ++k)
            same = sameWall(check[k], original[k]);
        if (!same)
            refuse("its RRULE does not go on the same from a later start");

        Step step;
        step.ruleLine = count > 0 ? ruleWithCount(s.ruleLine, count) : s.ruleLine;
        step.dueMoment = *due;
        const auto before = dueMomentAt(s, s.anchor.wall);
        if (!before)
            refuse("its dates cannot be read");
        step.dueMomentBefore = *before;
        if (s.start)
            step.startLine = withValue(s.start->line, valueText(*t, s.start->zone));
        if (s.due) {
            const icaltimetype dueWall = s.start ? *dueWallAt(s, *t) : *t;
            step.dueLine = withValue(s.due->line, valueText(dueWall, s.due->zone));
        }
        return step;
    }
}

} // namespace tidemark::ics::series

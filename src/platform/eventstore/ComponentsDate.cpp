/*
 * Converts date components to moments and back, resolving TZID strings to zones Qt knows.
 * resolveTimeZone keeps resolveUncached's answer for each TZID, and namedZone keeps the QTimeZone
 * built for each resolved name, each map under its own mutex, so either conversion looks a zone up
 * once per name. dateFromComponents counts the wall time as if it were UTC, then subtracts an
 * offset chosen from the zone's offsets a day on either side. componentsFromDate reads the
 * moment's wall fields in the zone.
 */
#include "platform/eventstore/ComponentsDate.hpp"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <chrono>
#include <mutex>
#include <unordered_map>

namespace tidemark::eventstore {

namespace {
bool isKnownZone(const QByteArray& id)
{
    return QTimeZone::isTimeZoneIdAvailable(id);
}

std::optional<std::string> resolveUncached(const std::string& tzid)
{
    const QByteArray id = QByteArray::fromStdString(tzid);
    // These aliases all resolve to "UTC", which both conversions map to QTimeZone::utc() rather
    // than passing it to namedZone.
    if (tzid == "UTC" || tzid == "GMT" || tzid == "Z" || tzid == "Etc/UTC")
        return std::string("UTC");
    if (isKnownZone(id))
        return tzid;
    // An empty result means Qt knows no Windows name like this one, so the prefix search below
    // runs.
    const QByteArray windows = QTimeZone::windowsIdToDefaultIanaId(id);
    if (!windows.isEmpty() && isKnownZone(windows))
        return windows.toStdString();
    // Prefixed names: try the last one, two and three path segments.
    const QList<QByteArray> parts = id.split('/');
    // take starts at the smaller of 3 and one less than the segment count, so the whole id is
    // never retried. For example, "/a/Europe/Berlin" splits into "", "a", "Europe" and "Berlin",
    // and the loop tries "a/Europe/Berlin", then "Europe/Berlin", then "Berlin". An id with no '/'
    // has one part, so take starts at 0 and the loop never runs.
    for (qsizetype take = std::min<qsizetype>(3, parts.size() - 1); take >= 1; --take) {
        QByteArray candidate;
        for (qsizetype i = parts.size() - take; i < parts.size(); ++i)
            candidate += (candidate.isEmpty() ? QByteArray() : QByteArray("/")) + parts[i];
        // The candidate is empty when the trailing segments are empty, as for an id ending in '/'.
        // That candidate is skipped.
        if (!candidate.isEmpty() && isKnownZone(candidate))
            return candidate.toStdString();
    }
    return std::nullopt;
}
// A zone by its IANA name, made once: each QTimeZone made afresh looks its rules up again.
QTimeZone namedZone(const std::string& name)
{
    static std::mutex mutex;
    static std::unordered_map<std::string, QTimeZone> zones;
    std::lock_guard lock(mutex);
    auto it = zones.find(name);
    if (it == zones.end())
        it = zones.emplace(name, QTimeZone(QByteArray::fromStdString(name))).first;
    return it->second;
}
} // namespace

std::optional<std::string> resolveTimeZone(const std::string& tzid)
{
    static std::mutex mutex;
    // A TZID that resolves to nothing is kept too, as nullopt, so a bad name is not searched for
    // again.
    static std::unordered_map<std::string, std::optional<std::string>> known;
    std::lock_guard lock(mutex);
    auto it = known.find(tzid);
    if (it == known.end())
        it = known.emplace(tzid, resolveUncached(tzid)).first;
    return it->second;
}

std::optional<Date> dateFromComponents(const DateComponents& c)
{
    if (!c.year || !c.month || !c.day)
        return std::nullopt;
    // QDate rejects a day such as month 2, day 30, which gives none. Hour, minute and second are
    // not checked: they are added as counts, so an hour of 25 runs into the next day.
    const QDate day(*c.year, *c.month, *c.day);
    if (!day.isValid())
        return std::nullopt;
    // The wall time counted as if it were UTC.
    const qint64 wall = QDateTime(day, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch()
        + qint64(c.hour.value_or(0)) * 3600 + qint64(c.minute.value_or(0)) * 60
        + c.second.value_or(0);

    // The system's zone only for a floating time: finding it reads the system's settings
    // each time, as the user may change it.
    QTimeZone zone;
    if (c.timeZone) {
        const auto resolved = resolveTimeZone(*c.timeZone);
        if (!resolved)
            return std::nullopt;
        zone = *resolved == "UTC" ? QTimeZone::utc() : namedZone(*resolved);
    } else {
        zone = QTimeZone::systemTimeZone();
    }
    auto offsetAt = [&zone](qint64 instant) {
        return qint64(zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(instant, QTimeZone::utc())));
    };
    // The offsets a day on either side stand for the zone's offsets before and after a clock
    // change near the wall time; when there is no change, both are the same.
    const qint64 before = offsetAt(wall - 86400);
    const qint64 after = offsetAt(wall + 86400);
    qint64 instant = wall - before; // also the reading of a skipped wall time
    // Take a zone that goes from +3600 to +7200 at 01:00 UTC. For a skipped wall 02:30, wall-3600
    // (01:30 UTC) has offset 7200, and wall-7200 (00:30 UTC) has offset 3600. Neither test holds,
    // so the earlier offset stays and the result reads as 03:30 local. For a repeated wall time,
    // the first test fails, so the earlier offset gives its first occurrence.
    if (offsetAt(wall - before) != before && offsetAt(wall - after) == after)
        instant = wall - after;
    return checkedDateFromTimeIntervalSince1970(static_cast<TimeInterval>(instant));
}

std::optional<DateComponents> componentsFromDate(
    Date moment, const std::optional<std::string>& zone)
{
    QTimeZone timeZone;
    if (zone) {
        const auto resolved = resolveTimeZone(*zone);
        if (!resolved)
            return std::nullopt;
        timeZone = *resolved == "UTC" ? QTimeZone::utc() : namedZone(*resolved);
    } else {
        timeZone = QTimeZone::systemTimeZone();
    }
    // duration_cast drops the fraction of a second, rounding toward zero.
    const auto seconds
        = std::chrono::duration_cast<std::chrono::seconds>(moment.time_since_epoch()).count();
    const QDateTime wall = QDateTime::fromSecsSinceEpoch(seconds, timeZone);
    DateComponents c;
    // The zone is kept as the caller gave it, not as resolved, so a Windows or prefixed name comes
    // back unchanged.
    c.timeZone = zone;
    c.year = wall.date().year();
    c.month = wall.date().month();
    c.day = wall.date().day();
    c.hour = wall.time().hour();
    c.minute = wall.time().minute();
    c.second = wall.time().second();
    return c;
}

} // namespace tidemark::eventstore

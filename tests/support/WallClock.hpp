#pragma once

#include "platform/foundation/Calendar.hpp"

namespace tidemark::test {

// The moment a wall clock in `calendar`'s zone shows (the first passing of a repeated time).
inline Date wallClock(
    const Calendar& calendar, int year, int month, int day, int hour, int minute, int second = 0)
{
    DateComponents c;
    c.calendar = CalendarIdentifier::gregorian;
    c.year = year;
    c.month = month;
    c.day = day;
    c.hour = hour;
    c.minute = minute;
    c.second = second;
    return *calendar.date(c);
}

} // namespace tidemark::test

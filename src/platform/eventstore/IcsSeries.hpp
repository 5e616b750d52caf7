#pragma once

#include "platform/eventstore/IcalFunctions.hpp"
#include "platform/foundation/Date.hpp"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// How a repeating task goes on from the occurrence it stands at: the reader asks whether it
// can, the writer where to (IcsOccurrence.cpp).
//
// A task's start (DTSTART, else its due date) is its occurrence due now; the series goes on
// by moving its dates to a later occurrence of its rule, so that every peer keeps one task
// with the same UID and rule. The rule is expanded in the wall time of the start's own zone
// (so a daily 08:00 stays 08:00 across a clock change), a date stays a date, COUNT and UNTIL
// end it, and EXDATE leaves occurrences out. What this cannot follow soundly it refuses.
namespace tidemark::ics::series {

// Why a series is left as it is.
class Refusal : public std::runtime_error {
public:
    Refusal(const std::string& reason, bool changedOccurrences)
        : std::runtime_error(reason)
        , m_changedOccurrences(changedOccurrences)
    {
    }
    // Single occurrences of it were changed elsewhere (RECURRENCE-ID); else its rule or
    // dates are ones this program cannot follow.
    bool changedOccurrences() const { return m_changedOccurrences; }

private:
    bool m_changedOccurrences;
};

// Where a series goes next: the new lines of its start and due date (none for one it does
// not have) and of its rule, and the moment the next occurrence is due (or starts, without
// a due date), beside that of the occurrence it goes on from.
struct Step {
    std::optional<std::string> startLine;
    std::optional<std::string> dueLine;
    std::string ruleLine;
    Date dueMoment;
    Date dueMomentBefore;
};

// The task's occurrence after the one it stands at whose due moment (else its start) lies
// after `after`, where an occurrence on a date stands until that day ends (so completing an
// all-day task overdue from an earlier day goes on to today's occurrence, not past it); occurrences
// passed on the way are left behind, and COUNT is lowered by every one of them, so the series ends
// where it would have. None when no occurrence is left. `own` holds the task's own property lines
// (unfolded); `calendar` is the VCALENDAR that holds it (its time zones), or null. Throws Refusal
// for a series this cannot go on with soundly.
std::optional<Step> next(
    icalcomponent* todo, icalcomponent* calendar, const std::vector<std::string>& own, Date after);

// The moment the task's occurrence due now is due (else starts); throws Refusal as `next`.
Date currentMoment(
    icalcomponent* todo, icalcomponent* calendar, const std::vector<std::string>& own);

// Whether the line names a property that makes a task repeat (RRULE, RDATE, EXRULE).
bool isRecurrenceLine(const std::string& line);

} // namespace tidemark::ics::series

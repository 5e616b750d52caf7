/*
 * Wraps one heap-made EventStore, passing reads straight to it and grouping writes into `batch`
 * calls, where each change is staged with commit false and the whole set is committed once at the
 * end. The constructor makes the store; the destructor hands it to destroyEventStore instead of
 * deleting it here. saveNewReminders fills in a missing list and the system time zone before
 * staging, and answers the reminders as staged.
 */
#include "reminders/applereminders/AppleReminders.hpp"

#include "platform/eventstore/EventStoreDisposal.hpp"
#include "platform/foundation/Calendar.hpp"

namespace tidemark {

AppleReminders::AppleReminders(EventStoreOptions options)
    : m_eventStore(new EventStore(std::move(options)))
{
}

AppleReminders::~AppleReminders()
{
    // The store watches files and runs a timer of the thread that made it: it goes there.
    destroyEventStore(m_eventStore);
}

std::vector<Reminder> AppleReminders::fetchReminders(const ReminderPredicate& predicate) const
{
    return m_eventStore->fetchReminders(predicate);
}

std::vector<Reminder> AppleReminders::incompleteReminders(
    std::optional<std::vector<EventCalendar>> calendars) const
{
    return fetchReminders(m_eventStore->predicateForIncompleteReminders(
        std::nullopt, std::nullopt, std::move(calendars)));
}

std::vector<Reminder> AppleReminders::saveNewReminders(std::vector<Reminder> reminders)
{
    batch([&] {
        // The outer optional records whether the default list was asked for yet, the inner one
        // holds the answer, which may be none; so the store is asked at most once per call, and
        // only when some reminder has no list.
        std::optional<std::optional<EventCalendar>> defaultCalendar;
        for (Reminder& reminder : reminders) {
            if (!reminder.calendar()) {
                if (!defaultCalendar)
                    defaultCalendar = m_eventStore->defaultCalendarForNewReminders();
                reminder.setCalendar(*defaultCalendar);
            }
            reminder.setTimeZone(Calendar::systemTimeZone());
            m_eventStore->saveReminder(reminder, false);
        }
        // An empty vector stages nothing, so `batch` skips the commit.
        return !reminders.empty();
    });
    // The local copies, now carrying their list and time zone; when the batch throws, nothing is
    // returned.
    return reminders;
}

void AppleReminders::save(std::vector<Reminder>& reminders)
{
    batch([&] {
        for (Reminder& reminder : reminders)
            m_eventStore->saveReminder(reminder, false);
        return !reminders.empty();
    });
}

void AppleReminders::remove(const std::vector<Reminder>& reminders)
{
    batch([&] {
        for (const Reminder& reminder : reminders)
            m_eventStore->removeReminder(reminder, false);
        return !reminders.empty();
    });
}

} // namespace tidemark

/*
 * Builds reminders from a given or freshly generated identifier, and keeps the completion flag and
 * the completion date in step, so setting either one updates the other; alarms are kept without
 * duplicates.
 */
#include "platform/eventstore/Reminder.hpp"

#include <QUuid>

#include <algorithm>

namespace tidemark {

Reminder Reminder::create()
{
    return create(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString());
}

Reminder Reminder::create(std::string identifier)
{
    Reminder reminder;
    reminder.m_identifier = std::move(identifier);
    return reminder;
}

void Reminder::setCompleted(bool completed)
{
    m_completed = completed;
    // Uncompleting clears the date; completing keeps any existing date, and otherwise stamps the
    // current time cut to Date's precision.
    if (!completed)
        m_completionDate.reset();
    else if (!m_completionDate)
        m_completionDate
            = std::chrono::time_point_cast<Date::duration>(std::chrono::system_clock::now());
}

void Reminder::setCompletionDate(std::optional<Date> date)
{
    m_completionDate = date;
    m_completed = date.has_value();
}

void Reminder::addAlarm(const Alarm& alarm)
{
    if (std::find(m_alarms.begin(), m_alarms.end(), alarm) == m_alarms.end())
        m_alarms.push_back(alarm);
}

void Reminder::removeAlarm(const Alarm& alarm)
{
    std::erase(m_alarms, alarm);
}

} // namespace tidemark

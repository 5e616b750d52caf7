#include "reminders/applereminders/OccurrenceCompletion.hpp"

#include "reminders/ReminderFailures.hpp"
#include "reminders/applereminders/TaskListFailures.hpp"

namespace tidemark {

OccurrenceCompletion::OccurrenceCompletion(AppleReminders& reminders)
    : m_reminders(reminders)
{
}

OccurrenceCompletion::Outcome OccurrenceCompletion::complete(
    const std::vector<std::pair<Reminder, Date>>& occurrences)
{
    EventStore& store = m_reminders.eventStore();
    Outcome outcome;
    for (const auto& [reminder, completion] : occurrences) {
        const std::string id = reminder.calendarItemIdentifier();
        try {
            std::string doneID;
            m_reminders.batch([&] {
                doneID = store.completeOccurrence(reminder, completion, false);
                return true;
            });
            outcome.steps.push_back(
                Step { id, reminder.startDateComponents(), reminder.dueDateComponents(),
                    reminder.recurrenceRule(), completion, std::move(doneID) });
        } catch (const EventStoreError& error) {
            outcome.refused.insert_or_assign(id, taskListsError(error));
        } catch (const std::exception& error) {
            outcome.refused.insert_or_assign(
                id, Error(error.what(), reminderFailure::unexpected()));
        }
    }
    return outcome;
}

OccurrenceCompletion::Outcome OccurrenceCompletion::completeAgain(const Again& occurrences)
{
    const EventStore& store = m_reminders.eventStore();
    std::vector<std::pair<Reminder, Date>> found;
    std::map<std::string, Error> movedOn;
    for (const Step& occurrence : occurrences) {
        auto reminder = store.calendarItemWithIdentifier(occurrence.id);
        if (!reminder || reminder->repetition() == TaskRepetition::none || reminder->isCompleted())
            continue;
        if (reminder->startDateComponents() != occurrence.start
            || reminder->dueDateComponents() != occurrence.due) {
            movedOn.insert_or_assign(occurrence.id,
                taskListsError(EventStoreError(EventStoreError::Code::seriesMovedOn,
                    "the repeating task " + occurrence.id
                        + " has gone on to another occurrence elsewhere; nothing was written")));
            continue;
        }
        found.emplace_back(std::move(*reminder), occurrence.completion);
    }
    Outcome outcome = complete(found);
    outcome.refused.merge(movedOn);
    return outcome;
}

OccurrenceCompletion::Again OccurrenceCompletion::revert(const std::vector<Step>& steps)
{
    EventStore& store = m_reminders.eventStore();
    std::vector<std::pair<Reminder, std::string>> series;
    std::vector<Reminder> done;
    Again again;
    for (const Step& step : steps) {
        if (auto reminder = store.calendarItemWithIdentifier(step.id)) {
            reminder->setStartDateComponents(step.start);
            reminder->setDueDateComponents(step.due);
            reminder->setRecurrenceRule(step.rule);
            reminder->setCompletionDate(std::nullopt);
            series.emplace_back(std::move(*reminder), step.doneID);
            again.push_back(step);
        }
        if (auto reminder = store.calendarItemWithIdentifier(step.doneID))
            done.push_back(std::move(*reminder));
    }
    m_reminders.batch([&] {
        for (const auto& [reminder, doneID] : series)
            store.restoreOccurrence(reminder, doneID, false);
        for (const Reminder& reminder : done)
            store.removeReminder(reminder, false);
        return !series.empty() || !done.empty();
    });
    return again;
}

} // namespace tidemark

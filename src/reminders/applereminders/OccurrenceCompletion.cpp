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
    for (const auto& [id, completion] : occurrences) {
        if (auto reminder = store.calendarItemWithIdentifier(id)) {
            if (reminder->repetition() != TaskRepetition::none && !reminder->isCompleted())
                found.emplace_back(std::move(*reminder), completion);
        }
    }
    return complete(found);
}

OccurrenceCompletion::Again OccurrenceCompletion::revert(const std::vector<Step>& steps)
{
    EventStore& store = m_reminders.eventStore();
    std::vector<Reminder> series;
    std::vector<Reminder> done;
    Again again;
    for (const Step& step : steps) {
        if (auto reminder = store.calendarItemWithIdentifier(step.id)) {
            reminder->setStartDateComponents(step.start);
            reminder->setDueDateComponents(step.due);
            reminder->setRecurrenceRule(step.rule);
            reminder->setCompletionDate(std::nullopt);
            series.push_back(std::move(*reminder));
            again.emplace_back(step.id, step.completion);
        }
        if (auto reminder = store.calendarItemWithIdentifier(step.doneID))
            done.push_back(std::move(*reminder));
    }
    m_reminders.batch([&] {
        for (Reminder& reminder : series)
            store.saveReminder(reminder, false);
        for (const Reminder& reminder : done)
            store.removeReminder(reminder, false);
        return !series.empty() || !done.empty();
    });
    return again;
}

} // namespace tidemark

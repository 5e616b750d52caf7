/*
 * Completes the current occurrence of repeating tasks through the event store, and undoes and
 * redoes that completion, one series at a time. complete writes each occurrence in its own batch
 * and records a Step with the series as it stood before and its standing after. revert checks from
 * a Step that the series has not moved on, writes back the old dates and rule, restores the
 * occurrence done, and passes the Step on for a redo. completeAgain reads each series again by
 * identifier and checks that it still stands at the undone occurrence before completing it.
 * Failures are collected per identifier rather than thrown, so one refused series leaves the
 * others written.
 */
#include "reminders/applereminders/OccurrenceCompletion.hpp"

#include "reminders/ReminderFailures.hpp"
#include "reminders/applereminders/TaskListFailures.hpp"

namespace tidemark {

namespace {

// Undo and redo say that another device changed the series since.
Error gone(const std::string& id)
{
    // Both helpers wrap a constructed store error in undoError, which reports these two codes as
    // changed since.
    return undoError(EventStoreError(EventStoreError::Code::changedElsewhere,
        "the repeating task " + id + " is gone; nothing was written"));
}

Error movedOn(const std::string& id)
{
    return undoError(EventStoreError(EventStoreError::Code::seriesMovedOn,
        "the repeating task " + id
            + " has gone on to another occurrence, or was completed or ended, elsewhere; nothing "
              "was written"));
}

} // namespace

OccurrenceCompletion::OccurrenceCompletion(AppleReminders& reminders)
    : m_reminders(reminders)
{
}

OccurrenceCompletion::Outcome OccurrenceCompletion::complete(
    const std::vector<std::pair<Reminder, Date>>& occurrences)
{
    // The first completion explains failures with taskListsError; the redo passes undoError
    // instead.
    return complete(occurrences, taskListsError);
}

OccurrenceCompletion::Outcome OccurrenceCompletion::complete(
    const std::vector<std::pair<Reminder, Date>>& occurrences,
    Error (*explained)(const EventStoreError&))
{
    EventStore& store = m_reminders.eventStore();
    Outcome outcome;
    for (const auto& [reminder, completion] : occurrences) {
        const std::string id = reminder.calendarItemIdentifier();
        try {
            std::string doneID;
            // Each series gets its own batch, so an exception for one leaves the series before it
            // written.
            m_reminders.batch([&] {
                doneID = store.completeOccurrence(reminder, completion, false);
                return true;
            });
            // Where it stands now is what an undo expects to find.
            const auto after = store.calendarItemWithIdentifier(id);
            // The dates, rule and title are taken from the reminder as passed in, before the
            // completion, so that revert can write them back.
            outcome.steps.push_back(Step { id, reminder.title(), reminder.startDateComponents(),
                reminder.dueDateComponents(), reminder.recurrenceRule(), completion,
                std::move(doneID), after ? standingOf(*after) : SeriesStanding {} });
        } catch (const EventStoreError& error) {
            // insert_or_assign means that a series listed twice keeps only its last error.
            outcome.refused.insert_or_assign(id, explained(error));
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
    std::map<std::string, Error> refused;
    for (const Step& occurrence : occurrences) {
        auto reminder = store.calendarItemWithIdentifier(occurrence.id);
        if (!reminder) {
            refused.insert_or_assign(occurrence.id, gone(occurrence.id));
            continue;
        }
        // Done again is the occurrence undone, open, never a later one.
        const SeriesStanding undone { occurrence.start, occurrence.due, false, true };
        if (seriesMovedOn(standingOf(*reminder), undone)) {
            refused.insert_or_assign(occurrence.id, movedOn(occurrence.id));
            continue;
        }
        found.emplace_back(std::move(*reminder), occurrence.completion);
    }
    // std::map::merge leaves a key already present in outcome.refused as it is, so for a duplicate
    // identifier the completion's error wins.
    Outcome outcome = complete(found, undoError);
    outcome.refused.merge(refused);
    return outcome;
}

OccurrenceCompletion::Reverted OccurrenceCompletion::revert(const std::vector<Step>& steps)
{
    EventStore& store = m_reminders.eventStore();
    Reverted reverted;
    for (const Step& step : steps) {
        auto reminder = store.calendarItemWithIdentifier(step.id);
        if (!reminder) {
            reverted.refused.insert_or_assign(step.id, gone(step.id));
            continue;
        }
        // Compared with the standing recorded just after completion; any difference means someone
        // else changed the series since.
        if (seriesMovedOn(standingOf(*reminder), step.after)) {
            reverted.refused.insert_or_assign(step.id, movedOn(step.id));
            continue;
        }
        // The old start, due date and rule go onto the copy just read, with its completion
        // cleared, before restoreOccurrence is called with it.
        reminder->setStartDateComponents(step.start);
        reminder->setDueDateComponents(step.due);
        reminder->setRecurrenceRule(step.rule);
        reminder->setCompletionDate(std::nullopt);
        try {
            m_reminders.batch([&] {
                store.restoreOccurrence(*reminder, step.doneID, false);
                return true;
            });
            // Only steps that were written are handed on, so a redo never touches a series whose
            // undo was refused.
            reverted.again.push_back(step);
        } catch (const EventStoreError& error) {
            reverted.refused.insert_or_assign(step.id, undoError(error));
        } catch (const std::exception& error) {
            reverted.refused.insert_or_assign(
                step.id, Error(error.what(), reminderFailure::unexpected()));
        }
    }
    return reverted;
}

} // namespace tidemark

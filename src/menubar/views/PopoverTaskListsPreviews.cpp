/*
 * Registers a group of popover previews for the task-list source. Each entry pairs a name with a
 * factory that builds a preview panel from an app state set up for one case and a manual clock
 * fixed at the previews' now. One helper varies the authorization, the sources the store holds and
 * the state of making a list. The other fills a single list with tasks dated relative to that now.
 * The states are built inside the factories, so nothing is built until a factory is called.
 */
#include "menubar/views/PopoverTaskListsPreviews.hpp"

#include "menubar/views/PopoverPreviewPanel.hpp"
#include "menubar/views/PopoverPreviews.hpp"
#include "reminders/ReminderFailures.hpp"

#include <memory>
#include <string>
#include <vector>

namespace tidemark {

namespace {

// The lambda captures copies of its arguments, so each call of the factory builds a fresh state.
// When a caller gives no `making`, it is a value-initialized state.
PreviewState taskListsState(std::string name, AppleRemindersAuthorization authorization,
    RemindersStore::Sources sources, SubmittableState making = {})
{
    return { std::move(name), [authorization, sources, making]() -> QWidget* {
                AppState state = popoverPreviewState({});
                state.reminders.services.dataSource = RemindersDataSource::appleReminders;
                state.reminders.services.appleReminders.authorization = authorization;
                state.reminders.services.appleReminders.folder = "/home/ada/.local/share/calendars";
                state.reminders.services.appleReminders.makeList = making;
                // Marking the load completed makes `sources` the store's settled value, even when
                // that value is std::nullopt or an empty set.
                state.remindersStore.sources.value = sources;
                state.remindersStore.sources.status = Status::completed;
                return new PopoverPreviewPanel(
                    std::move(state), std::make_shared<ManualClock>(popoverPreviewNow()));
            } };
}

// A task as todoman writes it, read with its creation as its start: made `madeAgo` seconds
// before the previews' now, due `dueIn` seconds after it.
struct OtherProgramsTask {
    const char* id;
    const char* title;
    double madeAgo;
    double dueIn;
};

PreviewState otherProgramsTasksState(std::string name, std::vector<OtherProgramsTask> tasks)
{
    return { std::move(name), [tasks]() -> QWidget* {
                const Date now = popoverPreviewNow();
                AppState state = popoverPreviewState({});
                const AnyList list { "acc/tasks", "Tasks" };
                state.reminders.services.dataSource = RemindersDataSource::appleReminders;
                state.reminders.services.appleReminders.authorization
                    = AppleRemindersAuthorization::fullAccess;
                state.remindersStore.sources.value
                    = std::set { AnySource { "acc", "Account", { list } } };
                state.remindersStore.sources.status = Status::completed;
                state.reminders.selectedList = list;
                // Each task becomes a reminder in the one list. Its start lies `madeAgo` seconds
                // before now and its due date `dueIn` seconds after, so a negative `dueIn` puts
                // the due date in the past.
                for (const OtherProgramsTask& task : tasks) {
                    AnyReminder reminder;
                    reminder.id = task.id;
                    reminder.title = task.title;
                    reminder.listID = list.id;
                    setStartDate(reminder, dateByAdding(now, -task.madeAgo));
                    setDueDate(reminder, dateByAdding(now, task.dueIn));
                    state.remindersStore.items.value.insert(std::move(reminder));
                }
                return new PopoverPreviewPanel(
                    std::move(state), std::make_shared<ManualClock>(now));
            } };
}

} // namespace

void registerPopoverTaskListsPreviews(PreviewRegistry& registry)
{
    // The helpers take these offsets in seconds.
    constexpr double hour = 3600;
    constexpr double day = 24 * hour;
    // For example, the milk task is due 7 h 49 min after now. The library books task has a
    // negative `dueIn` of 17 h 41 min, so its due date is 61,200 + 2,460 = 63,660 seconds before
    // now.
    registry.add({ "Popover, task lists",
        {
            taskListsState("Access refused", AppleRemindersAuthorization::denied, std::nullopt),
            taskListsState("No list in the folder, and none could be made",
                AppleRemindersAuthorization::fullAccess, std::set<AnySource> {},
                { Error("cannot create /home/ada/.local/share/calendars/tidemark: Read-only file "
                        "system",
                      reminderFailure::listFolderReadOnly()),
                    Status::completed }),
            // Seen on Monday 10 June 2024 at 09:41.
            otherProgramsTasksState("Tasks of other programs, due today, tomorrow and on Thursday",
                {
                    { "milk", "Buy milk", 2 * day, 7 * hour + 49 * 60 },
                    { "rent", "Pay the rent", 7 * day, day + 8 * hour + 19 * 60 },
                    { "passport", "Renew the passport", 2 * day, 2 * day + 15 * hour + 6 * 60 },
                }),
            otherProgramsTasksState("Tasks of other programs, due next year and overdue",
                {
                    { "taxes", "File the tax return", day, 214 * day + 14 * hour + 19 * 60 },
                    { "books", "Return the library books", 9 * day, -(17 * hour + 41 * 60) },
                }),
        } });
}

} // namespace tidemark

#include "menubar/views/PopoverTaskListsPreviews.hpp"

#include "menubar/views/PopoverPreviewPanel.hpp"
#include "menubar/views/PopoverPreviews.hpp"

#include <memory>

namespace tidemark {

namespace {

PreviewState taskListsState(
    std::string name, AppleRemindersAuthorization authorization, RemindersStore::Sources sources)
{
    return { std::move(name), [authorization, sources]() -> QWidget* {
                AppState state = popoverPreviewState({});
                state.reminders.services.dataSource = RemindersDataSource::appleReminders;
                state.reminders.services.appleReminders.authorization = authorization;
                state.reminders.services.appleReminders.folder = "/home/ada/.local/share/calendars";
                state.remindersStore.sources.value = sources;
                state.remindersStore.sources.status = Status::completed;
                return new PopoverPreviewPanel(
                    std::move(state), std::make_shared<ManualClock>(popoverPreviewNow()));
            } };
}

} // namespace

void registerPopoverTaskListsPreviews(PreviewRegistry& registry)
{
    registry.add({ "Popover, task lists",
        {
            taskListsState("Access refused", AppleRemindersAuthorization::denied, std::nullopt),
            taskListsState("No list in the folder", AppleRemindersAuthorization::fullAccess,
                std::set<AnySource> {}),
        } });
}

} // namespace tidemark

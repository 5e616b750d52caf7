/*
 * Derives the sync pane's extras from its State alone: the two actions "Ask Again" sends, whether
 * the chosen task lists cannot be used, and the optional notices about reminders left behind and
 * automatic removal.
 */
#include "settings/AppleRemindersConnectingView.hpp"

#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/foundation/TimeOfDayText.hpp"

namespace tidemark {

std::vector<AppleRemindersConnectingView::Action> AppleRemindersConnectingView::askAgainActions()
{
    // Forgetting comes first so that the request after it asks the user again instead of meeting
    // the refusal given before.
    return { Action::ForgetAuthorization {}, Action::RequestAuthorization {} };
}

bool taskListsAreUnusable(const AppleRemindersConnectingView::State& state)
{
    return state.isEnabled
        && (state.availability == TaskListsAvailability::refused
            || state.availability == TaskListsAvailability::noList);
}

std::optional<std::string> leftBehindNotice(const AppleRemindersConnectingView::State& state)
{
    const auto& left = state.leftBehind;
    if (!left || left->count == 0)
        return std::nullopt;
    // Said of the source not in use; the other one's reminders are the ones shown.
    const bool inTaskLists = left->dataSource == RemindersDataSource::appleReminders;
    // The notice concerns the source not in use. For example, reminders left in the task lists
    // while `isEnabled` is false give true != false, so the task-list key is used. When the two
    // are equal, the left-behind reminders are in the source being shown.
    if (inTaskLists == state.isEnabled)
        return std::nullopt;
    return localized("TaskLists",
        inTaskLists ? "task_list_reminders_left_behind_label %lld %@"
                    : "local_reminders_left_behind_label %lld %@",
        static_cast<long long>(left->count), AppInfo::name());
}

std::optional<std::string> automaticRemovalNotice(const AppleRemindersConnectingView::State& state)
{
    if (!state.isEnabled || !state.automaticRemoval)
        return std::nullopt;
    return localized(
        "TaskLists", "automatic_removal_notice_label %@", timeOfDayText(*state.automaticRemoval));
}

} // namespace tidemark

#include "settings/AppleRemindersConnectingView.hpp"

#include "platform/foundation/StringTables.hpp"
#include "platform/foundation/TimeOfDayText.hpp"

namespace tidemark {

std::vector<AppleRemindersConnectingView::Action> AppleRemindersConnectingView::askAgainActions()
{
    return { Action::ForgetAuthorization {}, Action::RequestAuthorization {} };
}

bool taskListsAreUnusable(const AppleRemindersConnectingView::State& state)
{
    return state.isEnabled
        && (state.availability == TaskListsAvailability::refused
            || state.availability == TaskListsAvailability::noList);
}

std::optional<std::string> automaticRemovalNotice(const AppleRemindersConnectingView::State& state)
{
    if (!state.isEnabled || !state.automaticRemoval)
        return std::nullopt;
    return localized(
        "TaskLists", "automatic_removal_notice_label %@", timeOfDayText(*state.automaticRemoval));
}

} // namespace tidemark

#include "settings/AppleRemindersConnectingView.hpp"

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

} // namespace tidemark

#include "reminders/RemindersSlice.hpp"

#include "core/Overloaded.hpp"

#include <algorithm>

namespace tidemark {

namespace {

constexpr TimeInterval initialAutomaticRemovalInterval = 480;

} // namespace

RemindersState RemindersState::initial(Date now, const Calendar& calendar)
{
    RemindersState state;
    state.automaticRemoval = AutomaticRemovalState(initialAutomaticRemovalInterval, now, calendar);
    return state;
}

void appleRemindersReducer(AppleRemindersState& state, const AppleRemindersAction& action)
{
    std::visit(overloaded {
                   [&state](const AppleRemindersAction::RequestAuthorization& a) -> void {
                       reduce(state.requestAuthorization, a.action);
                   },
                   [&state](const AppleRemindersAction::Authorization& a) -> void {
                       state.authorization = a.status;
                       state.folder = a.folder;
                   },
                   [&state](const AppleRemindersAction::ForgetAuthorization&) -> void {
                       // The question is open again until the access layer answers.
                       if (state.authorization == AppleRemindersAuthorization::denied)
                           state.authorization = AppleRemindersAuthorization::notDetermined;
                   },
                   [&state](const AppleRemindersAction::MakeList& a) -> void {
                       reduce(state.makeList, a.action);
                       // A list made (or found) answers the failure before it.
                       if (a.action.successValue())
                           state.makeList.error.reset();
                   },
               },
        asVariant(action));
}

void remindersReducer(RemindersState& state, const RemindersAction& action)
{
    using Cases = RemindersActionCases;
    std::visit(overloaded {
                   [&state](const Cases::AutomaticRemoval& a) -> void {
                       automaticRemovalReducer(state.automaticRemoval, a.action);
                   },
                   [](const Cases::Editing&) -> void {},
                   [](const Cases::RevertEdits&) -> void {},
                   [&state](const Cases::SelectedList& a) -> void { state.selectedList = a.list; },
                   [&state](const Cases::Selection& a) -> void { state.selection = a.selection; },
                   [](const Cases::SelectAll&) -> void {},
                   [&state](const Cases::Services& a) -> void {
                       std::visit(
                           overloaded {
                               [&state](const RemindersServicesAction::AppleReminders& s) -> void {
                                   appleRemindersReducer(state.services.appleReminders, s.action);
                               },
                               [&state](const RemindersServicesAction::DataSource& s) -> void {
                                   state.services.dataSource = s.dataSource;
                                   // Chosen anew, a list is made again where none could be.
                                   state.services.appleReminders.makeList = {};
                               },
                               [](const RemindersServicesAction::LeftBehindFellDue&) -> void {},
                           },
                           asVariant(a.action));
                   },
               },
        asVariant(action));
}

std::vector<Date> dueDatesStillToCome(const ReminderSet& reminders, Date now)
{
    std::vector<Date> dates;
    for (const auto& reminder : reminders) {
        if (reminder.completionDate)
            continue;
        if (const auto due = dueDate(reminder); due && *due > now)
            dates.push_back(*due);
    }
    std::sort(dates.begin(), dates.end());
    return dates;
}

std::optional<RemindersLeftBehind> stillWaiting(std::optional<RemindersLeftBehind> left, Date now)
{
    if (!left)
        return std::nullopt;
    std::vector<Date>& dates = left->dueDates;
    std::sort(dates.begin(), dates.end());
    dates.erase(dates.begin(), std::upper_bound(dates.begin(), dates.end(), now));
    if (dates.empty())
        return std::nullopt;
    return left;
}

} // namespace tidemark

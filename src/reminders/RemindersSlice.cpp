/*
 * Reduces the reminders' working state and the state of access to the calendar task lists, builds
 * the launch state, and counts reminders still to come. remindersReducer dispatches on the
 * action's case, handing automatic removal and the access actions to their own reducers and doing
 * nothing itself for the cases the root reducer handles.
 */
#include "reminders/RemindersSlice.hpp"

#include "core/Overloaded.hpp"

namespace tidemark {

namespace {

constexpr TimeInterval initialAutomaticRemovalInterval = 480;

} // namespace

RemindersState RemindersState::initial(Date now, const Calendar& calendar)
{
    RemindersState state;
    // Automatic removal is the only part set from `now`; every other member keeps its default.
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
                       // Status and folder are replaced together, so an answer with an empty
                       // folder clears the folder known before.
                       state.authorization = a.status;
                       state.folder = a.folder;
                   },
                   [&state](const AppleRemindersAction::ForgetAuthorization&) -> void {
                       // The question is open again until the access layer answers.
                       if (state.authorization == AppleRemindersAuthorization::denied)
                           state.authorization = AppleRemindersAuthorization::notDetermined;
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
                                   // Only the source in use changes here; leftBehind is not
                                   // touched by this reducer.
                                   state.services.dataSource = s.dataSource;
                               },
                           },
                           asVariant(a.action));
                   },
               },
        asVariant(action));
}

std::size_t remindersStillToCome(const ReminderSet& reminders, Date now)
{
    std::size_t count = 0;
    for (const auto& reminder : reminders) {
        // A completed reminder never counts, whatever its due date.
        if (reminder.completionDate)
            continue;
        // The due date must lie strictly after `now`: a reminder without one, or due exactly at
        // `now`, is not counted. One completed, one due tomorrow and one without a due date give
        // 1.
        if (const auto due = dueDate(reminder); due && *due > now)
            ++count;
    }
    return count;
}

} // namespace tidemark

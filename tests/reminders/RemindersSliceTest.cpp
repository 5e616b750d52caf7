/*
 * Checks that remindersReducer starts from a fixed state and that each action changes only the
 * field it names. The helpers build that state for a fixed noon in UTC and wrap the nested service
 * and authorization actions. Each table case applies its actions in order to a fresh initial
 * state, while a lambda applies the expected edits to a second fresh copy. The two whole states
 * are then compared, so a change to any unrelated field fails the case.
 */
#include "reminders/RemindersSlice.hpp"
#include "platform/foundation/TestDates.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace tidemark;
using test::utc;

namespace {

using Auth = AuthorizationRequestAction;

RemindersState initialState()
{
    // Both the state under test and the expected state come from here, so any difference between
    // them can only come from a case's actions or its expectation lambda.
    return RemindersState::initial(utc(2024, 5, 5, 12, 0), Calendar("UTC"));
}

RemindersAction services(RemindersServicesAction action)
{
    return RemindersAction::Services { std::move(action) };
}
// Nests the authorization step two levels deep: first into the Apple Reminders request, then into
// the services action.
RemindersAction authorization(Auth action)
{
    return services(RemindersServicesAction::AppleReminders {
        AppleRemindersAction::RequestAuthorization { action } });
}

} // namespace

TEST(RemindersSlice, InitialState)
{
    const auto state = initialState();
    EXPECT_EQ(state.automaticRemoval,
        AutomaticRemovalState(480, utc(2024, 5, 5, 12, 0), Calendar("UTC")));
    // The expected date, 04:00, is 480 minutes before the 12:00 passed in as the current time.
    EXPECT_EQ(state.automaticRemoval.date, utc(2024, 5, 5, 4, 0));
    EXPECT_EQ(state.editing, std::nullopt);
    EXPECT_EQ(state.removalMode, ReminderRemovalMode::archive);
    EXPECT_EQ(state.selectedList, std::nullopt);
    EXPECT_TRUE(state.selection.empty());
    EXPECT_EQ(state.services.dataSource, RemindersDataSource::local);
    EXPECT_EQ(state.services.appleReminders.requestAuthorization, SubmittableState {});
}

TEST(RemindersSlice, EachActionChangesItsFieldOnly)
{
    const AnyReminder edited { "1", std::nullopt, std::nullopt, "x", std::nullopt, std::nullopt };
    const Error denied("denied");
    struct Case {
        const char* name;
        std::vector<RemindersAction> actions;
        std::function<void(RemindersState&)> expect;
    };
    // An expectation that does nothing means the actions must leave the initial state as it was.
    // This covers actions the reducer ignores, actions that are undone later in the same case, and
    // values equal to the initial ones.
    const Case cases[] = {
        { "editing is left to the root reducer",
            { RemindersAction::Editing { std::set<AnyReminder> { edited } } },
            [](RemindersState&) {} },
        { "selected list", { RemindersAction::SelectedList { AnyList { "l", "List" } } },
            [](RemindersState& s) {
                s.selectedList = AnyList { "l", "List" };
            } },
        { "no list clears it",
            { RemindersAction::SelectedList { AnyList { "l", "List" } },
                RemindersAction::SelectedList { std::nullopt } },
            [](RemindersState&) {} },
        { "selection replaces the set",
            { RemindersAction::Selection { { "1", "2" } }, RemindersAction::Selection { { "3" } } },
            [](RemindersState& s) { s.selection = { "3" }; } },
        { "empty selection",
            { RemindersAction::Selection { { "1" } }, RemindersAction::Selection { {} } },
            [](RemindersState&) {} },
        { "the access layer's answer and folder",
            { services(
                RemindersServicesAction::AppleReminders { AppleRemindersAction::Authorization {
                    AppleRemindersAuthorization::denied, "/data/calendars" } }) },
            [](RemindersState& s) {
                // Both the answer and the folder that comes with it are stored.
                s.services.appleReminders.authorization = AppleRemindersAuthorization::denied;
                s.services.appleReminders.folder = "/data/calendars";
            } },
        { "forgetting a refusal opens the question again",
            { services(
                  RemindersServicesAction::AppleReminders { AppleRemindersAction::Authorization {
                      AppleRemindersAuthorization::denied, "/data/calendars" } }),
                services(RemindersServicesAction::AppleReminders {
                    AppleRemindersAction::ForgetAuthorization {} }) },
            [](RemindersState& s) { s.services.appleReminders.folder = "/data/calendars"; } },
        { "forgetting leaves a grant",
            { services(
                  RemindersServicesAction::AppleReminders { AppleRemindersAction::Authorization {
                      AppleRemindersAuthorization::fullAccess, "/data/calendars" } }),
                services(RemindersServicesAction::AppleReminders {
                    AppleRemindersAction::ForgetAuthorization {} }) },
            [](RemindersState& s) {
                // Forgetting does not touch a full-access grant; only a refusal is reset.
                s.services.appleReminders.authorization = AppleRemindersAuthorization::fullAccess;
                s.services.appleReminders.folder = "/data/calendars";
            } },
        { "data source",
            { services(
                RemindersServicesAction::DataSource { RemindersDataSource::appleReminders }) },
            [](RemindersState& s) {
                s.services.dataSource = RemindersDataSource::appleReminders;
            } },
        { "the data source in use again",
            { services(RemindersServicesAction::DataSource { RemindersDataSource::local }) },
            [](RemindersState&) {} },
        { "a first result completes the request without a submit",
            { authorization(Auth::success({})) },
            [](RemindersState& s) {
                // A success with no submit before it still moves the request to completed.
                s.services.appleReminders.requestAuthorization.status = Status::completed;
            } },
        { "a failure stays after a later success",
            { authorization(Auth::failure(denied)), authorization(Auth::submit({})),
                authorization(Auth::success({})) },
            [&denied](RemindersState& s) {
                // The submit and the success that follow the failure do not clear its error; only
                // the status changes to completed.
                s.services.appleReminders.requestAuthorization
                    = SubmittableState { denied, Status::completed };
            } },
        { "automatic removal switch",
            { RemindersAction::AutomaticRemoval { AutomaticRemovalAction::IsEnabled { true } } },
            [](RemindersState& s) { s.automaticRemoval.isEnabled = true; } },
    };
    for (const auto& c : cases) {
        auto state = initialState();
        auto expected = initialState();
        // The lambda writes only the fields the case expects to change; every other field keeps
        // its initial value.
        c.expect(expected);
        for (const auto& action : c.actions)
            remindersReducer(state, action);
        EXPECT_EQ(state, expected) << c.name;
        // No case targets the removal mode, so it must still hold the initial archive value after
        // every case.
        EXPECT_EQ(state.removalMode, ReminderRemovalMode::archive) << c.name;
    }
}

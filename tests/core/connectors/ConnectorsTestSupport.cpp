/*
 * Builds the three write requests the connector tests compare against: each wraps a submit of its
 * input in the matching create, update or delete reminders items action, then in a root app
 * action.
 */
#include "ConnectorsTestSupport.hpp"

namespace tidemark::test {

AppAction createRequest(ReminderSet reminders)
{
    return actions::itemsAction(RemindersItemsAction::create(
        RemindersItemsAction::CreateAction::submit(std::move(reminders))));
}

AppAction updateRequest(ReminderSet reminders)
{
    return actions::itemsAction(RemindersItemsAction::update(
        RemindersItemsAction::UpdateAction::submit(std::move(reminders))));
}

AppAction deleteRequest(std::set<std::string> ids)
{
    return actions::itemsAction(
        RemindersItemsAction::delete_(RemindersItemsAction::DeleteAction::submit(std::move(ids))));
}

} // namespace tidemark::test

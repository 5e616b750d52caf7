/*
 * Wraps each kind of action a connector sends into the root AppAction, so a caller names only the
 * innermost case. The yoyo, status-item, popover and onboarding builders all go through view(), so
 * each yields an AppAction::View. The dragGesture, reminders and countdown builders wrap at the
 * root directly. The item builders make a submit request and hand it to actions::itemsAction with
 * the optional change act.
 */
#pragma once

#include "core/state/AppState.hpp"

#include <set>
#include <string>
#include <utility>

// Short builders for the root actions the connectors send, so that each mapping reads as
// the chain of cases it builds.

namespace tidemark::Connectors::root {

inline AppAction view(ViewAction action)
{
    return AppAction::View { std::move(action) };
}

inline AppAction yoyoDrag(YoyoDragAction action)
{
    // Two levels deep: the drag action goes inside YoyoAction::Drag, then ViewAction::Yoyo, then
    // the view wrapper.
    return view(ViewAction::Yoyo { YoyoAction::Drag { std::move(action) } });
}

inline AppAction yoyoScroll(YoyoScrollAction action)
{
    return view(ViewAction::Yoyo { YoyoAction::Scroll { std::move(action) } });
}

inline AppAction statusItem(StatusItemAction action)
{
    return view(ViewAction::StatusItem { std::move(action) });
}

inline AppAction zevovozoStatus(ZevovozoStatus status)
{
    // Callers pass a bare status; the Zevovozo and Status cases around it are built here.
    return statusItem(StatusItemAction::Zevovozo { ZevovozoAction::Status { status } });
}

inline AppAction popover(PopoverAction action)
{
    return view(ViewAction::Popover { std::move(action) });
}

inline AppAction onboarding(OnboardingAction action)
{
    return view(ViewAction::Onboarding { std::move(action) });
}

inline AppAction dragGesture(DragGestureAction action)
{
    return AppAction::DragGesture { std::move(action) };
}

inline AppAction reminders(RemindersAction action)
{
    return AppAction::Reminders { std::move(action) };
}

inline AppAction countdown(CountdownAction action)
{
    return AppAction::Countdown { std::move(action) };
}

inline AppAction createItems(
    ReminderSet reminders, std::optional<ReminderChangeAct> act = std::nullopt)
{
    // The act defaults to none, and unlike updateItems no changedFrom set is passed on.
    return actions::itemsAction(
        RemindersItemsAction::create(
            RemindersItemsAction::CreateAction::submit(std::move(reminders))),
        act);
}

// `changedFrom`: the versions the changes were made from, for changes tried again (see
// RemindersStoreAction::Items).
inline AppAction updateItems(ReminderSet reminders,
    std::optional<ReminderChangeAct> act = std::nullopt, ReminderSet changedFrom = {})
{
    // changedFrom defaults to an empty set when the changes are not being tried again.
    return actions::itemsAction(
        RemindersItemsAction::update(
            RemindersItemsAction::UpdateAction::submit(std::move(reminders))),
        act, std::move(changedFrom));
}

inline AppAction deleteItems(
    std::set<std::string> ids, std::optional<ReminderChangeAct> act = std::nullopt)
{
    // A delete carries only the ids, not whole reminders.
    return actions::itemsAction(
        RemindersItemsAction::delete_(RemindersItemsAction::DeleteAction::submit(std::move(ids))),
        act);
}

inline AppAction editing(std::optional<ReminderSet> edited)
{
    return reminders(RemindersAction::Editing { std::move(edited) });
}

inline AppAction selection(std::set<std::string> ids)
{
    return reminders(RemindersAction::Selection { std::move(ids) });
}

} // namespace tidemark::Connectors::root

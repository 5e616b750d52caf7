/*
 * Converts the popover's banner kind to and from its raw string and applies popover actions to
 * `PopoverState`. The reducer writes only the field each action names, with one exception:
 * presenting also sets `wasPresentedSinceAppLaunch`. Dismissing leaves that flag as it is.
 * `RemindersFellDue` moves `listedAt`, the instant the reminder lists are split at.
 */
#include "menubar/PopoverState.hpp"

#include "core/Overloaded.hpp"

namespace tidemark {

std::string rawValue(PopoverNotification notification)
{
    switch (notification) {
    case PopoverNotification::review:
        return "review";
    }
    // A value outside the enumeration also gives "review".
    return "review";
}

std::optional<PopoverNotification> popoverNotificationFromRaw(const std::string& raw)
{
    // Any other string, the empty one too, gives no banner.
    if (raw == "review")
        return PopoverNotification::review;
    return std::nullopt;
}

void popoverReducer(PopoverState& state, const PopoverAction& action)
{
    std::visit(
        overloaded {
            [&](const PopoverAction::IsPresented& a) -> void {
                state.isPresented = a.value;
                // Only presenting sets the flag; hiding the popover never clears it.
                if (a.value)
                    state.wasPresentedSinceAppLaunch = true;
            },
            [&](const PopoverAction::PresentedNotification& a) -> void {
                std::visit(overloaded {
                               [&](const PresentedNotificationAction::Update& u) -> void {
                                   // Update replaces the whole set. Inserting a banner already
                                   // shown changes nothing, and neither does removing one that is
                                   // absent.
                                   state.presentedNotification = u.notifications;
                               },
                               [&](const PresentedNotificationAction::Insert& i) -> void {
                                   state.presentedNotification.insert(i.notification);
                               },
                               [&](const PresentedNotificationAction::Remove& r) -> void {
                                   state.presentedNotification.erase(r.notification);
                               },
                           },
                    a.action);
            },
            [&](const PopoverAction::LaunchedAsLoginItem& a) -> void {
                state.launchedAsLoginItem = a.value;
            },
            [&](const PopoverAction::WasPresentedSinceAppLaunch& a) -> void {
                // Unlike presenting, this can also clear the flag.
                state.wasPresentedSinceAppLaunch = a.value;
            },
            [&](const PopoverAction::RemindersFellDue& a) -> void { state.listedAt = a.now; },
        },
        action);
}

} // namespace tidemark

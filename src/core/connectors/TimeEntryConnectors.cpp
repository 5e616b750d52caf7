/*
 * Connects the drag-driven entry (the yoyo blob, its time view, its animation and the entry card)
 * and the scroll menu-bar extra to the app state. It also holds the two helpers that phrase why an
 * entry cannot be saved and why a save failed, which the scroll entry connector reuses. The front
 * and back connectors build their animation, blob and card states from those connectors; the back
 * one also adds the time view, using its clock, and the release. Their actions are routed by
 * overlayAction to the animation or card connector.
 */
#include "core/connectors/TimeEntryConnectors.hpp"

#include "core/Overloaded.hpp"
#include "core/SharedValues.hpp"
#include "core/connectors/RootActions.hpp"
#include "entry/DragTimeInterval.hpp"
#include "entry/YoyoAnimation.hpp"
#include "platform/foundation/StringTables.hpp"
#include "reminders/ReminderFailures.hpp"

#include <cstdlib>

namespace tidemark::Connectors {

namespace {

// A case-less action cannot be made; reaching its mapping is a programming error.
[[noreturn]] void unreachable()
{
    // Ends the process instead of returning a made-up action.
    std::abort();
}

} // namespace

YoyoBlobView::State YoyoBlobConnector::mapState(const AppState& state) const
{
    // An icon-sized rect is centred on the status item's drag frame. With no frame, it is centred
    // on an empty rect's centre.
    Rect startFrame({}, MenuBar::iconSize);
    setCenter(startFrame, state.view.statusItem.dragFrame.value_or(Rect {}).center());
    return {
        .startFrame = startFrame,
        .translation = blobTranslation(state.dragGesture),
        .isSmall = state.view.yoyo.drag.isPresented,
        .blobOpacity = state.view.yoyo.drag.blobOpacity,
    };
}

AppAction YoyoBlobConnector::mapAction(const ViewAction&) const
{
    unreachable();
}

std::optional<std::string> dataEntryCannotSaveReason(const AppState& state)
{
    // Only the Apple Reminders source can block a save; any other source gives no reason.
    if (state.reminders.services.dataSource != RemindersDataSource::appleReminders)
        return std::nullopt;
    const auto cannotSave = [](const std::string& reason) {
        return localized("Controls", "cannot_save_phrase %@", reason);
    };
    // Refused, the lists cannot be read, and that is no fault to describe: the way on is to
    // ask again.
    if (state.reminders.services.appleReminders.authorization
        == AppleRemindersAuthorization::denied)
        return cannotSave(localized("Reminders", "failure_access_refused_label"));
    const auto& sources = state.remindersStore.sources;
    // With no sources read yet, only a read error gives a reason; otherwise the read is waited
    // for.
    if (!sources.value) {
        if (sources.error)
            return cannotSave(
                sources.error->messageOr(localized("Localizable", "failure_unexpected_label")));
        return std::nullopt;
    }
    bool anyList = false;
    bool selectedIsThere = false;
    const auto& selected = state.reminders.selectedList;
    // One pass records whether any list exists and whether the selected list is among them,
    // compared by id.
    for (const AnySource& source : *sources.value) {
        for (const AnyList& list : source.lists) {
            anyList = true;
            if (selected && list.id == selected->id)
                selectedIsThere = true;
        }
    }
    // Where the folder holds no list, one is being made (a save waits for it); only a list
    // that could not be made stands in the way.
    const auto& making = state.reminders.services.appleReminders.makeList;
    // With no list at all, a save is blocked only when making one failed and no new attempt is
    // loading.
    if (!anyList) {
        if (!making.error || making.status == Status::loading)
            return std::nullopt;
        return cannotSave(
            reminderFailure::listNotMade(making.error->messageOr(reminderFailure::unexpected())));
    }
    // A selected list missing from every source is named by its title; having no selection is no
    // reason.
    if (selected && !selectedIsThere)
        return cannotSave(
            localized("Reminders", "failure_named_list_gone_label %@", selected->title));
    return std::nullopt;
}

std::optional<std::string> dataEntrySaveFailureText(const AppState& state)
{
    // A null pointer means there is no failure to show.
    const Error* failure = entrySaveFailure(state.dataEntry);
    if (!failure)
        return std::nullopt;
    // The error's message, or the unexpected label, goes into the failed-create phrase.
    return localized("Reminders", "failed_create_phrase %@",
        failure->messageOr(localized("Localizable", "failure_unexpected_label")));
}

DragDataEntryConnectingView::State DragDataEntryConnector::mapState(const AppState& state) const
{
    const auto& drag = state.view.yoyo.drag;
    // progress is either 1 when the card is shown or 0 when it is hidden.
    return {
        .isPresented = drag.isPresented,
        .progress = drag.isPresented ? 1.0 : 0.0,
        .position = drag.position,
        .reminder = state.dataEntry.editing,
        .saved = state.dataEntry.handled,
        .formatter = state.settings.general.relativeTimeFormatter,
        .cannotSave = drag.isPresented ? dataEntryCannotSaveReason(state) : std::nullopt,
        // Also once the card is hidden: hidden by anything else, it saves what it holds again.
        .saveFailure = dataEntrySaveFailureText(state),
        .awaitsSave = entryAwaitsSave(state.dataEntry),
        .saveMade = entrySaveMade(state.dataEntry),
        .wasShown = entryWasShown(state.dataEntry),
    };
}

AppAction DragDataEntryConnector::mapAction(const ViewAction& action) const
{
    using A = DragDataEntryConnectingView::Action;
    return std::visit(
        overloaded {
            [](const A::IsPresented& a) -> AppAction {
                return root::yoyoDrag(YoyoDragAction::IsPresented { a.isPresented });
            },
            [](const A::Reminder& a) -> AppAction {
                return AppAction::DataEntry { DataEntryAction::Editing { a.reminder } };
            },
            [](const A::SaveID& a) -> AppAction {
                return AppAction::DataEntry { DataEntryAction::Handled { a.id } };
            },
            [](const A::Save& a) -> AppAction { return root::createItems({ a.reminder }); },
        },
        asVariant(action));
}

YoyoTimeView::State YoyoTimeViewConnector::mapState(const AppState& state) const
{
    const auto& drag = state.dragGesture;
    const bool exceeds = drag.exceedsMinimumDistance();
    // The time view shows while the drag has not ended and has passed the minimum distance. The
    // interval stays 0 until the gesture has a value.
    return {
        .blobOpacity = state.view.yoyo.drag.blobOpacity,
        .isPresented = drag.phase != DragGesturePhase::ended && exceeds,
        .startDate = drag.startDate ? *drag.startDate : clock->now(),
        .timeInterval = drag.value ? dragTimeInterval(*drag.value, drag.pointPerInterval) : 0.0,
        .translationDistanceIsGreaterThanMinimum = exceeds,
        .formatter = state.settings.general.relativeTimeFormatter,
    };
}

AppAction YoyoTimeViewConnector::mapAction(const ViewAction&) const
{
    unreachable();
}

YoyoAnimation::State YoyoAnimationConnector::mapState(const AppState& state) const
{
    // The translation is taken from the blob connector, so the animation and the blob use the same
    // value.
    return {
        .blobOpacity = state.view.yoyo.drag.blobOpacity,
        .phase = state.dragGesture.phase,
        .translation = YoyoBlobConnector {}.mapState(state).translation,
    };
}

AppAction YoyoAnimationConnector::mapAction(const ViewAction& action) const
{
    using A = YoyoAnimation::Action;
    return std::visit(
        overloaded {
            [](const A::AnimateTranslationToStart& a) -> AppAction {
                // The translation the animation ends at is turned into a spring-back translation
                // before the drag gesture records it.
                return root::dragGesture(
                    DragGestureAction::DidEndTranslation { springBackTranslation(a.translation) });
            },
            [](const A::ZevovozoStatus& a) -> AppAction { return root::zevovozoStatus(a.status); },
            [](const A::BlobOpacity& a) -> AppAction {
                return root::yoyoDrag(YoyoDragAction::BlobOpacity { a.blobOpacity });
            },
            [](const A::PopoverIsPresented& a) -> AppAction {
                return actions::popoverIsPresented(a.isPresented);
            },
            [](const A::BlobOpacityAnimationDidFinish&) -> AppAction {
                return root::yoyoDrag(YoyoDragAction::AnimateOutDidEnd {});
            },
            [](const A::ReleaseAnimationDidFinish&) -> AppAction {
                return root::yoyoDrag(YoyoDragAction::ReleaseDidEnd {});
            },
        },
        asVariant(action));
}

namespace {

// overlayAction is overloaded on the overlay case, so the generic visit in the front and back
// connectors picks the matching connector.
AppAction overlayAction(const YoyoOverlayActionCases::Animation& a)
{
    return YoyoAnimationConnector {}.mapAction(a.action);
}

AppAction overlayAction(const YoyoOverlayActionCases::DataEntry& a)
{
    return DragDataEntryConnector {}.mapAction(a.action);
}

} // namespace

YoyoFrontView::State YoyoFrontConnector::mapState(const AppState& state) const
{
    return {
        .animation = YoyoAnimationConnector {}.mapState(state),
        .blobView = YoyoBlobConnector {}.mapState(state),
        .dataEntry = DragDataEntryConnector {}.mapState(state),
    };
}

AppAction YoyoFrontConnector::mapAction(const ViewAction& action) const
{
    // Each overlay case is forwarded to the animation or entry-card connector by overload
    // resolution.
    return std::visit(
        [](const auto& a) -> AppAction { return overlayAction(a); }, asVariant(action));
}

YoyoBackView::State YoyoBackConnector::mapState(const AppState& state) const
{
    // Only the back view has the time view, which takes this connector's clock.
    return {
        .animation = YoyoAnimationConnector {}.mapState(state),
        .blobView = YoyoBlobConnector {}.mapState(state),
        .dataEntry = DragDataEntryConnector {}.mapState(state),
        .timeView = YoyoTimeViewConnector { clock }.mapState(state),
        .release = state.view.yoyo.drag.release,
    };
}

AppAction YoyoBackConnector::mapAction(const ViewAction& action) const
{
    return std::visit(
        [](const auto& a) -> AppAction { return overlayAction(a); }, asVariant(action));
}

ScrollMenuBarExtraConnectingView::State ScrollMenuBarExtraConnector::mapState(const AppState&) const
{
    // The extra reads nothing from the state.
    return {};
}

AppAction ScrollMenuBarExtraConnector::mapAction(const ViewAction& action) const
{
    using A = ScrollMenuBarExtraConnectingView::Action;
    return std::visit(
        overloaded {
            [](const A::IsPresented& a) -> AppAction {
                return root::yoyoScroll(YoyoScrollAction::IsPresented { a.isPresented });
            },
            [](const A::Frame& a) -> AppAction {
                // The extra's frame is stored as the status item's scroll bounds.
                return root::statusItem(StatusItemAction::ScrollBounds { a.frame });
            },
            [](const A::DeltaTranslation& a) -> AppAction {
                return AppAction::ScrollGesture { ScrollGestureAction::DeltaTranslation {
                    a.delta } };
            },
        },
        asVariant(action));
}

} // namespace tidemark::Connectors

/*
 * Connects the scroll-driven entry card to the app state. mapState gathers the scroll gesture, the
 * yoyo scroll presentation, the reminder being edited and the save outcome into one view state.
 * mapAction turns each view action into one scroll-gesture, yoyo-scroll, data-entry or
 * item-creation action. The cannot-save and save-failure texts come from the time-entry
 * connectors' helpers and are built only while the data entry is presented.
 */
#include "core/connectors/ScrollEntryConnectors.hpp"

#include "core/Overloaded.hpp"
#include "core/connectors/RootActions.hpp"
#include "core/connectors/TimeEntryConnectors.hpp"

namespace tidemark::Connectors {

YoyoScrollFrontView::State YoyoScrollFrontConnector::mapState(const AppState& state) const
{
    const ScrollGestureState& scroll = state.scrollGesture;
    // This is a copy, so stamping the list id below leaves the stored editing reminder as it is.
    std::optional<AnyReminder> reminder = state.dataEntry.editing;
    if (reminder) {
        const auto& list = state.reminders.selectedList;
        // With no list selected, the id is cleared rather than left as it was.
        reminder->listID = list ? std::optional<std::string>(list->id) : std::nullopt;
    }
    const YoyoScrollState& presentation = state.view.yoyo.scroll;
    // With no gesture start, the card starts at the clock's now. With no reminder, or a reminder
    // whose duration is unknown, the interval is 0. A hidden data entry gets no cannot-save or
    // failure text.
    return {
        .deltaTranslation = scroll.deltaTranslation.value_or(Size {}),
        .deltaCount = scroll.deltaCount,
        .isPresented = presentation.isPresented,
        .dataEntryIsPresented = presentation.dataEntryIsPresented,
        .startDate = scroll.startDate ? *scroll.startDate : clock->now(),
        .timeInterval = reminder ? duration(*reminder).value_or(0) : 0,
        .reminder = reminder,
        .saved = state.dataEntry.handled,
        .startFrame = state.view.statusItem.scrollFrame.value_or(Rect {}),
        .formatter = state.settings.general.relativeTimeFormatter,
        .cannotSave
        = presentation.dataEntryIsPresented ? dataEntryCannotSaveReason(state) : std::nullopt,
        .saveFailure
        = presentation.dataEntryIsPresented ? dataEntrySaveFailureText(state) : std::nullopt,
        .awaitsSave = entryAwaitsSave(state.dataEntry),
        .saveMade = entrySaveMade(state.dataEntry),
        .wasShown = entryWasShown(state.dataEntry),
    };
}

AppAction YoyoScrollFrontConnector::mapAction(const ViewAction& action) const
{
    using A = YoyoScrollFrontView::Action;
    // Each view case becomes exactly one root action. Save submits a create of the single
    // reminder, with no change act.
    return std::visit(
        overloaded {
            [](const A::DeltaTranslation& a) -> AppAction {
                return AppAction::ScrollGesture { ScrollGestureAction::DeltaTranslation {
                    a.delta } };
            },
            [](const A::IsPresented& a) -> AppAction {
                return root::yoyoScroll(YoyoScrollAction::IsPresented { a.isPresented });
            },
            [](const A::DataEntryIsPresented& a) -> AppAction {
                return root::yoyoScroll(YoyoScrollAction::DataEntryIsPresented { a.isPresented });
            },
            [](const A::Reminder& a) -> AppAction {
                // Edits go to the data entry's editing slot, which mapState reads back.
                return AppAction::DataEntry { DataEntryAction::Editing { a.reminder } };
            },
            [](const A::SaveID& a) -> AppAction {
                return AppAction::DataEntry { DataEntryAction::Handled { a.id } };
            },
            [](const A::Save& a) -> AppAction { return root::createItems({ a.reminder }); },
        },
        asVariant(action));
}

} // namespace tidemark::Connectors

#include "entry/views/EntryPreviews.hpp"

#include "core/connectors/TimeEntryConnectors.hpp"
#include "core/state/AppState.hpp"
#include "entry/BlobIcon.hpp"
#include "entry/views/BlobiconView.hpp"
#include "entry/views/DataEntryControls.hpp"
#include "entry/views/DragDataEntryConnectingWidget.hpp"
#include "entry/views/DragDataEntryView.hpp"
#include "entry/views/YoyoBackWidget.hpp"
#include "entry/views/YoyoFrontWidget.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/ui/PinnedLayout.hpp"
#include "toolkit/BusyWindowBackdrop.hpp"
#include "toolkit/UIElementPreview.hpp"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tidemark {

namespace {

using Phase = DragGesturePhase;

// The previews show a corner of the screen, 360 × 240, the icon at its top right.
constexpr int canvasWidth = 360;
constexpr int canvasHeight = 240;
const Rect iconFrame { 300, 2, 24, 20 };

// The pull starts now, as a real one does: the label counts from the present moment.
Date previewStart()
{
    return Clock::system()->now();
}

AppState initialState()
{
    AppState state = AppState::initial(previewStart(), Calendar("UTC"));
    state.view.statusItem.dragFrame = iconFrame;
    return state;
}

// A pull by (dx, dy) from the icon, still under way.
AppState pulling(double dx, double dy)
{
    AppState state = initialState();
    state.dragGesture.phase = Phase::changed;
    state.dragGesture.startDate = previewStart();
    AnyDragGestureValue value;
    value.translation = { dx, dy };
    state.dragGesture.value = value;
    state.view.yoyo.drag.semaphore = 1;
    return state;
}

// A pull of 100 points released: its reminder (of `interval` seconds) in the card, presented
// or not, the blob back at the icon.
AppState released(bool cardPresented, std::string title, TimeInterval interval = 600)
{
    AppState state = pulling(0, 100);
    state.dragGesture.phase = Phase::ended;
    state.dragGesture.didEndTranslation = Size { 0, 1 };
    AnyReminder reminder
        = CreateReminder(previewStart(), interval, std::move(title)).toAnyReminder();
    state.dataEntry.editing = reminder;
    state.view.yoyo.drag.isPresented = cardPresented;
    return state;
}

QWidget* canvas(QWidget* view)
{
    auto* holder = new QWidget;
    holder->setFixedSize(canvasWidth, canvasHeight);
    addPinnedSubview(holder, view);
    return holder;
}

QWidget* backView(AppState state)
{
    const auto connector = Connectors::YoyoBackConnector {};
    auto store
        = Store<YoyoBackView::State, YoyoBackView::Action>::constant(connector.mapState(state));
    return canvas(new YoyoBackWidget(store));
}

QWidget* frontView(AppState state)
{
    const auto connector = Connectors::YoyoFrontConnector {};
    auto store
        = Store<YoyoFrontView::State, YoyoFrontView::Action>::constant(connector.mapState(state));
    return canvas(new YoyoFrontWidget(store));
}

// The card alone at `progress`, in the size it takes at full presentation.
// The task lists chosen, with no list to save into.
AppState withoutTaskList(AppState state)
{
    state.reminders.services.dataSource = RemindersDataSource::appleReminders;
    state.remindersStore.sources.value = std::set { AnySource { "local", "On this computer", {} } };
    return state;
}

// The task lists chosen, and access to them refused.
AppState refused(AppState state)
{
    state.reminders.services.dataSource = RemindersDataSource::appleReminders;
    state.reminders.services.appleReminders.authorization = AppleRemindersAuthorization::denied;
    return state;
}

// The card's save refused for `reason` (the message of a failure): the card stays with the
// entry and says so.
std::function<AppState(AppState)> saveRefused(std::string reason)
{
    return [reason = std::move(reason)](AppState state) {
        const std::string id = state.dataEntry.editing->id;
        state.dataEntry.handled = id;
        state.dataEntry.failure
            = DataEntryFailure { id, Error("The reminders could not be saved.", reason) };
        return state;
    };
}

QWidget* card(double progress, std::string title,
    const std::function<AppState(AppState)>& world = {}, TimeInterval interval = 600)
{
    AppState state = released(true, std::move(title), interval);
    if (world)
        state = world(std::move(state));
    auto store
        = Store<DragDataEntryConnectingView::State, DragDataEntryConnectingView::Action>::constant(
            Connectors::DragDataEntryConnector {}.mapState(state));
    auto* view = new DragDataEntryConnectingWidget(store);
    // Its size is known once its fonts are: on the first turn after it shows, it grows from
    // hidden to `progress`, as the front view moves it, in the size it takes when presented.
    QTimer::singleShot(0, view, [view, progress] {
        view->setProgress(0);
        view->setProgress(progress);
        const int margin = DragDataEntryView::shadowMargin();
        view->setFixedSize(view->card()->cardSizeHint() + QSize(2 * margin, 2 * margin));
    });
    return view;
}

QWidget* controls(double progress)
{
    auto* view = new DataEntryControls;
    view->setProgress(progress);
    view->setFixedWidth(260);
    return view;
}

} // namespace

void registerEntryPreviews(PreviewRegistry& registry)
{
    registry.add({ "YoyoBackView",
        {
            { "at rest on the icon", [] { return backView(pulling(0, 0)); } },
            { "a short pull of 15 points: the label wears the blob's colour",
                [] { return backView(pulling(0, 15)); } },
            { "a pull of 100 points: ten minutes", [] { return backView(pulling(0, 100)); } },
            { "a pull down to the left", [] { return backView(pulling(-90, 120)); } },
            { "a pull to the right, level with the icon", [] { return backView(pulling(40, 0)); } },
            { "released: the blob back at the icon, small under the card",
                [] { return backView(released(true, "")); } },
            { "faded out after a short pull",
                [] {
                    AppState state = pulling(0, 15);
                    state.dragGesture.phase = Phase::ended;
                    state.dragGesture.didEndTranslation = Size { 0, 1 };
                    state.view.yoyo.drag.blobOpacity = 0;
                    return backView(state);
                } },
        } });
    registry.add({ "YoyoFrontView",
        {
            { "the card presented", [] { return frontView(released(true, "")); } },
            { "the card presented with a title",
                [] { return frontView(released(true, "Buy milk")); } },
            { "the card dismissed: nothing shows",
                [] { return frontView(released(false, "Buy milk")); } },
        } });
    registry.add({ "DragDataEntryConnectingView",
        {
            { "progress 0.25", [] { return card(0.25, "Buy milk"); } },
            { "progress 0.5", [] { return card(0.5, "Buy milk"); } },
            { "progress 1, no title yet", [] { return card(1, ""); } },
            { "progress 1", [] { return card(1, "Buy milk"); } },
            { "progress 1, Tab to Save",
                [] {
                    auto* view = static_cast<DragDataEntryConnectingWidget*>(card(1, "Buy milk"));
                    previewKeyboardFocus(view->card()->controls()->saveButton());
                    return static_cast<QWidget*>(view);
                } },
            { "progress 1, no task list to save into",
                [] { return card(1, "Buy milk", withoutTaskList); } },
            { "progress 1, access to the task lists refused",
                [] { return card(1, "Buy milk", refused); } },
            { "progress 1, its save refused by a full disk",
                [] {
                    return card(1, "Call the plumber",
                        saveRefused(localized("Reminders", "failure_disk_full_label")));
                } },
            // The longest reasons a save is refused for: each wraps under the title, and the
            // card grows to keep Cancel and Save.
            { "progress 1, its save refused by a file system mounted read-only",
                [] {
                    return card(1, "Call the plumber",
                        saveRefused(localized(
                            "Reminders", "failure_store_read_only_label %@", AppInfo::name())));
                } },
            { "progress 1, its save refused by the task file's folder",
                [] {
                    return card(1, "Call the plumber",
                        saveRefused(localized("Reminders",
                            "failure_task_file_in_folder_not_writable_label %@",
                            std::string("~/.local/share/calendars/Work account/Personal"))));
                } },
            { "progress 1, its save refused for no known cause",
                [] {
                    return card(1, "Call the plumber",
                        saveRefused(localized("Localizable", "failure_unexpected_label")));
                } },
            // A pull this long ends on another day: the card names it.
            { "progress 1, due in three days",
                [] { return card(1, "Renew the passport", {}, 3 * 86400 + 47 * 60); } },
            { "progress 1 over another window that nothing blurs: opaque",
                [] { return overBusyWindow(card(1, "Buy milk"), false, 16); } },
            { "progress 1 over another window the compositor blurs: translucent",
                [] { return overBusyWindow(card(1, "Buy milk"), true, 16); } },
        } });
    // The fixed blob at the menu-bar icon's 22 points, with the dots and bar of the icon's
    // two looks, and four times as large, where the shapes can be told apart.
    const auto blobicon = [](double top, double bottom, double connector, int side) {
        return [=] {
            auto* view = new BlobiconView(QColor(), top, bottom, connector);
            view->setFixedSize(side, side);
            return static_cast<QWidget*>(view);
        };
    };
    const auto& small = BlobIcon::State::small();
    const auto& large = BlobIcon::State::large();
    registry.add({ "BlobiconView",
        {
            { "small look, 22 × 22",
                blobicon(small.circle.diameter, small.circle.diameter, small.bridge.width, 22) },
            { "large look, 22 × 22",
                blobicon(large.circle.diameter, large.circle.diameter, large.bridge.width, 22) },
            { "small look × 4, 88 × 88",
                blobicon(4 * small.circle.diameter, 4 * small.circle.diameter,
                    4 * small.bridge.width, 88) },
            { "a larger top dot, 44 × 44", blobicon(12, 8, 4, 44) },
        } });
    registry.add({ "DataEntryControls",
        {
            { "progress 0.5", [] { return controls(0.5); } },
            { "progress 1", [] { return controls(1); } },
            { "progress 1, keyboard focus on Cancel",
                [] {
                    auto* view = static_cast<DataEntryControls*>(controls(1));
                    previewKeyboardFocus(view->cancelButton());
                    return static_cast<QWidget*>(view);
                } },
            { "progress 1, keyboard focus on Save",
                [] {
                    auto* view = static_cast<DataEntryControls*>(controls(1));
                    previewKeyboardFocus(view->saveButton());
                    return static_cast<QWidget*>(view);
                } },
        } });
}

} // namespace tidemark

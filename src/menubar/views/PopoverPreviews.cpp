/*
 * Registers the preview gallery's popover entries: each entry is a factory that builds a
 * PopoverPreviewPanel from a hand-made AppState at the fixed preview moment, sometimes with a
 * set-up that runs once the panel is shown. popoverPreviewState is the common starting state; most
 * scenarios then write failures, banners or refusals straight into that state, with no actions
 * dispatched. Set-ups reach the list through the panel's content and open editors, menus or send
 * pointer moves. Menus are turned into plain child widgets beside the panel so the gallery draws
 * them. A film-strip widget shows a row's selection motion stopped at set moments, each frame
 * driven by a frame clock of its own.
 */
#include "menubar/views/PopoverPreviews.hpp"

#include "core/RelativeTimeFormatter.hpp"
#include "menubar/views/PopoverContainerView.hpp"
#include "menubar/views/PopoverHeaderView.hpp"
#include "menubar/views/PopoverListContainerWidget.hpp"
#include "menubar/views/PopoverListModel.hpp"
#include "menubar/views/PopoverListView.hpp"
#include "menubar/views/PopoverPanelContent.hpp"
#include "menubar/views/PopoverPreviewPanel.hpp"
#include "menubar/views/PopoverStyle.hpp"
#include "menubar/views/PopoverTitleField.hpp"
#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/foundation/XdgPlaces.hpp"
#include "platform/ui/ManualFrameClock.hpp"
#include "platform/ui/PinnedLayout.hpp"
#include "reminders/ReminderFailures.hpp"
#include "toolkit/BusyWindowBackdrop.hpp"
#include "toolkit/ViewExtensions.hpp"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <tuple>

namespace tidemark {

Date popoverPreviewNow()
{
    // Monday 10 June 2024, 9:41 in the morning, UTC.
    return dateFromTimeIntervalSince1970(1718012460);
}

AppState popoverPreviewState(const std::vector<PopoverPreviewReminder>& reminders,
    const std::set<std::string>& selection, const std::set<PopoverNotification>& banners)
{
    // Every preview state starts from the same moment, so relative times read the same on each
    // run.
    const Date now = popoverPreviewNow();
    AppState state = AppState::initial(now, Calendar::autoupdatingCurrent());
    for (const auto& entry : reminders) {
        AnyReminder reminder;
        reminder.id = entry.id;
        reminder.title = entry.title;
        if (entry.dueIn) {
            // `dueIn` is in seconds from now and the start lies half an hour before the due. For
            // dueIn 25 * 60 the due is now + 1500 s and the start now − 300 s, so the task has
            // already begun.
            const Date due = dateByAdding(now, *entry.dueIn);
            setStartDate(reminder, dateByAdding(due, -1800));
            setDueDate(reminder, due);
        }
        state.remindersStore.items.value.insert(std::move(reminder));
    }
    // The selection is copied as given and not checked against the reminders inserted above.
    state.reminders.selection = selection;
    state.view.popover.presentedNotification = banners;
    // Both presentation flags are set so the state describes an open popover that has been opened
    // before in this run.
    state.view.popover.isPresented = true;
    state.view.popover.wasPresentedSinceAppLaunch = true;
    return state;
}

std::vector<PopoverPreviewReminder> popoverPreviewReminders(int count)
{
    // The empty third title gives every fifth generated reminder an untitled row.
    static const char* const titles[]
        = { "Call the dentist", "Take the bread out", "", "Water the plants", "Stand-up meeting" };
    std::vector<PopoverPreviewReminder> reminders;
    reminders.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        reminders.push_back({ "reminder-" + std::to_string(i), titles[i % 5], -300.0 + 120.0 * i });
    return reminders;
}

namespace {

const std::vector<PopoverPreviewReminder>& sampleReminders()
{
    // Built once on first use and shared by every scenario. Dentist is due in 1500 s, the untitled
    // one in 4220 s, parcel in 10800 s with a long title, plants 1200 s late and stand-up 7500 s
    // late.
    static const std::vector<PopoverPreviewReminder> reminders = {
        { "dentist", "Call the dentist", 25 * 60 },
        { "untitled", "", 70 * 60 + 20 },
        { "parcel", "Pick up the parcel at the post office before it closes", 3 * 3600 },
        { "plants", "Water the plants", -20 * 60 },
        { "standup", "Stand-up meeting", -2 * 3600 - 5 * 60 },
    };
    return reminders;
}

// Archived from the popover, a series another device changed single occurrences of is left
// as it is, and its row says why.
AppState repeatingTaskNotRemoved()
{
    AppState state = popoverPreviewState(sampleReminders());
    const Error kept("/home/ada/.local/share/calendars/work/dentist.ics: single occurrences "
                     "of it were changed elsewhere",
        reminderFailure::seriesChangedElsewhere());
    // Only the stored dentist entry matches. Its archived copy carries the completion, while the
    // reminder in items stays as stored, so the row keeps showing and the failure is attached to
    // it by id.
    for (const auto& stored : state.remindersStore.items.value) {
        if (stored.id == "dentist") {
            AnyReminder archived = stored;
            archived.completionDate = popoverPreviewNow();
            state.remindersStore.failedItems["dentist"] = { FailedReminderChange::Operation::update,
                archived, kept, ReminderChangeAct::removal };
        }
    }
    return state;
}

// Each call of the returned factory runs `state` again and makes a new ManualClock at the preview
// moment, so every panel the gallery builds has a fresh store and clock.
PreviewState panelState(std::string name, std::function<AppState()> state,
    std::function<void(PopoverPreviewPanel&)> setUp = {})
{
    return { std::move(name), [state = std::move(state), setUp = std::move(setUp)]() -> QWidget* {
                auto* panel = new PopoverPreviewPanel(
                    state(), std::make_shared<ManualClock>(popoverPreviewNow()));
                // An empty set-up is not registered, and showEvent then schedules nothing.
                if (setUp)
                    panel->whenShown(setUp);
                return panel;
            } };
}

PopoverListView* listOf(PopoverPreviewPanel& panel)
{
    // Reaches the list inside the panel's content; the set-ups below use it to find rows by id and
    // their rectangles.
    return panel.content()->container()->popoverView()->listContainer()->list();
}

// Shows a menu as a plain view beside the panel, where the gallery can draw it, at `offset`
// from the panel's top.
void showMenuBeside(PopoverPreviewPanel& panel, QMenu* menu, int offset)
{
    // The column is a child of the panel, and its top margin puts the menu `offset` pixels below
    // the panel's top and 4 pixels right of it.
    auto* column = new QWidget(&panel);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(4, offset, 0, 0);
    // Reparenting with Qt::Widget makes the menu an ordinary child widget instead of a popup
    // window, so the column's layout can place it and it is drawn within the panel.
    menu->setParent(column, Qt::Widget);
    columnLayout->addWidget(menu);
    columnLayout->addStretch(1);
    // The cast holds because the panel's constructor installs a QHBoxLayout; the column joins as a
    // second item to the right of the content.
    static_cast<QHBoxLayout*>(panel.layout())->addWidget(column, 0, Qt::AlignTop);
    column->show();
    menu->show();
    // Grows the panel to take in the added column, so the menu is not cut off.
    resizeToContent(&panel);
}

// A row of the list moving between its two forms as its selection changes, drawn at moments
// of the motion: each frame is a list of its own whose motion was stopped at that moment.
class RowMotionFilmStrip final : public QWidget {
public:
    // Seven frames from left to right: six stopped moments of the motion and, marked by −1, the
    // form the row settles in.
    explicit RowMotionFilmStrip(bool selecting)
    {
        auto* strip = new QHBoxLayout(this);
        strip->setContentsMargins(0, 0, 0, 0);
        strip->setSpacing(6);
        const std::vector<std::pair<double, QString>> moments = { { 0, QStringLiteral("0 s") },
            { 0.05, QStringLiteral("0.05 s") }, { 0.1, QStringLiteral("0.1 s") },
            { 0.15, QStringLiteral("0.15 s") }, { 0.25, QStringLiteral("0.25 s") },
            { 0.4, QStringLiteral("0.4 s") }, { -1, QStringLiteral("at rest") } };
        for (const auto& [seconds, caption] : moments) {
            auto* cell = new QWidget;
            auto* column = new QVBoxLayout(cell);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(2);
            // Each frame gets a list of its own, so stopping one frame's motion leaves the others
            // untouched.
            column->addWidget(listAt(selecting, seconds));
            auto* label = new QLabel(caption);
            label->setAlignment(Qt::AlignHCenter);
            column->addWidget(label);
            strip->addWidget(cell, 0, Qt::AlignTop);
        }
    }

private:
    // The list with the untitled row selected (or deselected) `seconds` before (at rest: -1).
    QWidget* listAt(bool selecting, double seconds)
    {
        // Each list keeps the address of its frame clock, so the clocks live as long as the strip;
        // the unique_ptr keeps that address fixed when the vector grows.
        m_clocks.push_back(std::make_unique<ManualFrameClock>());
        ManualFrameClock& frames = *m_clocks.back();
        auto* list = new PopoverListView(
            std::make_shared<ManualClock>(popoverPreviewNow()), nullptr, &frames);
        list->setFormatter(sharedRelativeTimeFormatter());
        // Every frame has the same fixed size, so the strip lines the frames up side by side.
        list->setFixedSize(popoverMetrics::contentWidth, 150);
        const auto reminder = [](const char* id, const char* title, double dueIn) {
            AnyReminder r;
            r.id = id;
            r.title = title;
            const Date due = dateByAdding(popoverPreviewNow(), dueIn);
            setStartDate(r, dateByAdding(due, -1800));
            setDueDate(r, due);
            return r;
        };
        // The untitled row, due in 25 minutes, is the one whose selection changes; the second row
        // shows where the first row's height change pushes it.
        list->setLists(
            { reminder("untitled", "", 25 * 60), reminder("bread", "Take the bread out", 40 * 60) },
            {});
        // The list starts in the opposite selection, so the change made below starts a motion.
        list->setSelectedIDs(
            selecting ? std::set<std::string> {} : std::set<std::string> { "untitled" });
        // The motion starts where someone could watch it: on a screen, drawn once.
        list->show();
        list->doItemsLayout();
        list->grab();
        // Changing the selection after the list has been drawn once starts the row's motion on
        // this frame's clock.
        list->setSelectedIDs(
            selecting ? std::set<std::string> { "untitled" } : std::set<std::string> {});
        // At rest the clock runs until no motion is left; otherwise it moves on exactly `seconds`,
        // for example 0.1 for the third frame, and the motion stays there because nothing else
        // drives this clock.
        if (seconds < 0)
            frames.runUntilIdle();
        else
            frames.advance(seconds);
        auto* plate = new QWidget;
        plate->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(plate);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(list); // no longer a window of its own, and hidden by that
        list->show(); // shown with the strip
        return plate;
    }

    // One frame clock per frame, owned by the strip and outliving the lists that point at them.
    std::vector<std::unique_ptr<ManualFrameClock>> m_clocks;
};

} // namespace

void registerPopoverPreviews(PreviewRegistry& registry)
{
    PreviewProvider provider { "Popover", {} };
    // No reminders: the popover shows its empty state.
    provider.states.push_back(panelState("Empty", [] { return popoverPreviewState({}); }));
    provider.states.push_back(panelState(
        "Current and past reminders", [] { return popoverPreviewState(sampleReminders()); }));
    // Beside one timed task, two tasks due on a day alone: start three days back, and due
    // components of year, month and day only, taken from today (offset 0) and yesterday (offset
    // −1).
    provider.states.push_back(panelState("Tasks due on a day", [] {
        AppState state = popoverPreviewState({ { "dentist", "Call the dentist", 25 * 60 } });
        // All-day tasks as phones write them, a day without a time: today's, due until the
        // day ends, and yesterday's, late.
        const Calendar calendar = Calendar::current();
        const Date now = popoverPreviewNow();
        const std::tuple<const char*, const char*, int> days[] = {
            { "bins", "Put the bins out", 0 },
            { "plants", "Water the plants", -1 },
        };
        for (const auto& [id, title, offset] : days) {
            AnyReminder reminder;
            reminder.id = id;
            reminder.title = title;
            setStartDate(reminder, dateByAdding(now, -3 * 86400));
            DateComponents day = calendar.dateComponents(
                { CalendarComponent::year, CalendarComponent::month, CalendarComponent::day },
                *calendar.dateByAdding(CalendarComponent::day, offset, now));
            // The day's components are given the Gregorian calendar explicitly so the due day does
            // not depend on the current calendar.
            day.calendar = CalendarIdentifier::gregorian;
            reminder.dueDateComponents = day;
            state.remindersStore.items.value.insert(std::move(reminder));
        }
        return state;
    }));
    provider.states.push_back(panelState(
        "A selected row and an edited row",
        [] { return popoverPreviewState(sampleReminders(), { "untitled" }); },
        [](PopoverPreviewPanel& panel) {
            PopoverListView* list = listOf(panel);
            // editTitle opens the editor on the dentist row; the delegate gives no editor to rows
            // without both a start and a due, hence the null check below.
            list->editTitle(list->listModel()->rowOf("dentist"));
            if (PopoverTitleField* editor = list->titleEditor()) {
                editor->setText(QStringLiteral("Call the dentist about Tuesday"));
                // The cursor is placed inside the text, 13 characters in, rather than at its end.
                editor->setCursorPosition(13);
            }
        }));
    provider.states.push_back(panelState(
        "A long title being edited",
        [] { return popoverPreviewState(sampleReminders(), { "dentist" }); },
        [](PopoverPreviewPanel& panel) {
            PopoverListView* list = listOf(panel);
            // The text ends in one very long word, to show how the field and the row handle a word
            // wider than the line.
            list->editTitle(list->listModel()->rowOf("dentist"));
            if (PopoverTitleField* editor = list->titleEditor()) {
                editor->setText(QStringLiteral("Call the dentist about Tuesday, and ask for the "
                                               "Donaudampfschifffahrtsgesellschaftskapitänsmütze"));
                // Moves the cursor to the end of the text without selecting it.
                editor->end(false);
                // As typing does: the row takes the field's height.
                list->doItemsLayout();
            }
        }));
    provider.states.push_back(panelState("Review banner", [] {
        // The banner comes from the set of presented notifications alone.
        return popoverPreviewState(sampleReminders(), {}, { PopoverNotification::review });
    }));
    provider.states.push_back(panelState("Help's page could not be opened", [] {
        AppState state = popoverPreviewState(sampleReminders());
        // The failure is kept per place; the second argument is the localized message the popover
        // shows about the help page.
        state.view.openingFailures[OpeningPlace::popover] = Error("xdg-open ended with status 1.",
            localized(
                "Support", "address_not_opened_label %@", localized("Support", "user_guide_name")));
        return state;
    }));
    provider.states.push_back(panelState("Undo left a task changed on another device", [] {
        AppState state = popoverPreviewState(sampleReminders());
        // An undo refusal naming one task and the reason it could not be undone.
        state.view.undoRefusal = UndoRefusal { false,
            { { "Water the plants",
                Error("the repeating task plants has gone on elsewhere",
                    reminderFailure::changedSince()) } } };
        return state;
    }));
    provider.states.push_back(panelState(
        "Action menu",
        [] {
            // Two rows are selected, so the action menu acts on more than one reminder.
            return popoverPreviewState(sampleReminders(), { "dentist", "parcel" });
        },
        [](PopoverPreviewPanel& panel) {
            // The menu hangs 30 pixels below the panel's top, beside the header it belongs to.
            showMenuBeside(panel, panel.content()->header()->actionMenu(), 30);
        }));
    provider.states.push_back(panelState(
        "More menu", [] { return popoverPreviewState(sampleReminders()); },
        [](PopoverPreviewPanel& panel) {
            showMenuBeside(panel, panel.content()->header()->moreMenu(), 30);
        }));
    provider.states.push_back(panelState(
        "Context menu of a row",
        [] { return popoverPreviewState(sampleReminders(), { "plants" }); },
        [](PopoverPreviewPanel& panel) {
            PopoverListView* list = listOf(panel);
            // The menu is built for the dentist row while plants is selected, to show the menu of
            // a row outside the selection.
            const int row = list->listModel()->rowOf("dentist");
            QMenu* menu = list->makeContextMenu(row);
            // The header's height plus the row's top in the list gives the row's position in the
            // panel; 20 more pixels place the menu inside the row.
            showMenuBeside(panel, menu,
                popoverMetrics::headerHeight + list->visualRect(list->listModel()->index(row)).top()
                    + 20);
        }));
    provider.states.push_back(panelState(
        "Context menu of a row, nothing selected: the row becomes the selection",
        [] { return popoverPreviewState(sampleReminders()); },
        [](PopoverPreviewPanel& panel) {
            PopoverListView* list = listOf(panel);
            // With nothing selected, the menu is built for the parcel row.
            const int row = list->listModel()->rowOf("parcel");
            QMenu* menu = list->makeContextMenu(row);
            showMenuBeside(panel, menu,
                popoverMetrics::headerHeight + list->visualRect(list->listModel()->index(row)).top()
                    + 20);
        }));
    provider.states.push_back(panelState("Failed saves", [] {
        // A reminder whose creation the task lists refused, a title change that could not be
        // written (the stored title listed again), and a removal that failed for no known
        // reason: each says what to do, the detail stays in the log.
        AppState state = popoverPreviewState(sampleReminders());
        using Operation = FailedReminderChange::Operation;
        // A create failure for a reminder that exists only in failedItems, not in items, so the
        // row comes from the failure alone.
        const Error readOnly(
            "cannot write /home/ada/.local/share/calendars/work/x.ics: Permission denied",
            reminderFailure::taskFileNotWritable(
                XdgPlaces().home() / ".local/share/calendars/work"));
        const Error held(
            "The reminders could not be saved. (database is locked)", reminderFailure::busy());
        // An Error with no failure reason attached, for a removal whose cause is unknown.
        const Error unexplained("std::bad_alloc");
        AnyReminder typed;
        typed.id = "typed";
        typed.title = "Book the train to Leipzig";
        const Date due = dateByAdding(popoverPreviewNow(), 40 * 60);
        setStartDate(typed, dateByAdding(due, -1800));
        setDueDate(typed, due);
        auto& failed = state.remindersStore.failedItems;
        failed["typed"] = { Operation::create, typed, readOnly };
        // The update and removal failures are built from the stored dentist and plants entries, so
        // their rows match reminders already in the list.
        for (const auto& stored : state.remindersStore.items.value) {
            if (stored.id == "dentist") {
                AnyReminder renamed = stored;
                renamed.title = "Call the dentist about Friday";
                failed["dentist"] = { Operation::update, renamed, held };
            } else if (stored.id == "plants") {
                failed["plants"] = { Operation::delete_, stored, unexplained };
            }
        }
        return state;
    }));
    provider.states.push_back(panelState("Brought back at start, the first selected", [] {
        // What the last run kept as it ended: a save the task file refused, and the title a
        // card held with its time; going back from the question before quitting selects the
        // first of them.
        AppState state = popoverPreviewState(sampleReminders());
        // Ids starting with "a-" and "b-" give the two failures a fixed order when ordered by id.
        const Error readOnly(
            "cannot write /home/ada/.local/share/calendars/work/x.ics: Permission denied",
            reminderFailure::taskFileNotWritable());
        const Error ended(
            "The program ended before the reminder was saved.", reminderFailure::endedUnsaved());
        AnyReminder prescription;
        prescription.id = "a-prescription";
        prescription.title = "Pick up the prescription";
        const Date soon = dateByAdding(popoverPreviewNow(), 10 * 60);
        setStartDate(prescription, dateByAdding(soon, -600));
        setDueDate(prescription, soon);
        AnyReminder typed;
        typed.id = "b-typed";
        typed.title = "Water the plants";
        const Date due = dateByAdding(popoverPreviewNow(), 90 * 60);
        setStartDate(typed, dateByAdding(due, -1800));
        setDueDate(typed, due);
        auto& failed = state.remindersStore.failedItems;
        using Operation = FailedReminderChange::Operation;
        failed[prescription.id] = { Operation::create, prescription, readOnly };
        // This failure is marked with the save act; the other carries none.
        failed[typed.id] = { Operation::create, typed, ended, ReminderChangeAct::save };
        // Only the first kept reminder is selected.
        state.reminders.selection = { prescription.id };
        return state;
    }));
    provider.states.push_back(panelState("What was kept could not be brought back", [] {
        // The kept file could not be read: it was set aside, and one edit of it could be read
        // and came back; the popover says where the bytes of the rest are.
        AppState state = popoverPreviewState(sampleReminders());
        // Only the path of the set-aside file is stored; the popover shows it.
        state.remindersStore.keptUnreadable
            = "~/.local/state/tidemark/reminders-unsaved.json.20261214T202612Z.unreadable";
        return state;
    }));
    provider.states.push_back(panelState("Tried again, changed on another device", [] {
        // A rename kept over the end of the last session, tried again after a phone renamed
        // the reminder too: the row says so, and Try Again would write it over the phone's.
        AppState state = popoverPreviewState(sampleReminders());
        // Only the dentist entry is used; its stored form is passed as well, next to the rename
        // that was tried again.
        for (const auto& stored : state.remindersStore.items.value) {
            if (stored.id != "dentist")
                continue;
            AnyReminder renamed = stored;
            renamed.title = "Call the dentist about Friday";
            state.remindersStore.failedItems["dentist"] = { FailedReminderChange::Operation::update,
                renamed, Error("changed elsewhere", reminderFailure::changedOnAnotherDevice()),
                ReminderChangeAct::edit, stored };
        }
        return state;
    }));
    // The shared state function is passed as it is; the next entry reuses it with a pointer
    // set-up.
    provider.states.push_back(panelState("A repeating task not removed", repeatingTaskNotRemoved));
    // The pointer over that row brings its remove button, which stands clear of the text.
    provider.states.push_back(panelState("A repeating task not removed, under the pointer",
        repeatingTaskNotRemoved, [](PopoverPreviewPanel& panel) {
            PopoverListView* list = listOf(panel);
            const int row = list->listModel()->rowOf("dentist");
            // rowOf gives a negative row when the id is not listed, and the set-up then does
            // nothing.
            if (row < 0)
                return;
            // The row's centre in viewport coordinates; the move event sent to the viewport sets
            // the list's hover as a real pointer would.
            const QPointF at = list->visualRect(list->listModel()->index(row)).center();
            QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton,
                Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(list->viewport(), &move);
        }));
    registry.add(std::move(provider));
    // What lies behind the panel reads as nothing: blurred where the compositor blurs (KWin),
    // covered by an opaque material where it does not (GNOME, Xfce).
    const auto overWindow = [](bool blurred) {
        return [blurred]() -> QWidget* {
            return overBusyWindow(
                new PopoverPreviewPanel(popoverPreviewState(sampleReminders(), { "parcel" }),
                    std::make_shared<ManualClock>(popoverPreviewNow())),
                blurred);
        };
    };
    registry.add({ "Popover over another window",
        {
            { "nothing blurs behind it: the material is opaque", overWindow(false) },
            { "the compositor blurs behind it: the material is translucent", overWindow(true) },
        } });
    // Two film strips, one for selecting the row and one for deselecting it.
    registry.add({ "Popover row, selection",
        {
            { "expanding as it is selected, frame by frame",
                [] { return new RowMotionFilmStrip(true); } },
            { "collapsing as it is deselected, frame by frame",
                [] { return new RowMotionFilmStrip(false); } },
        } });
}

} // namespace tidemark

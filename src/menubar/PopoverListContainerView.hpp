#pragma once

#include "core/Action.hpp"
#include "core/Submittable.hpp"
#include "core/TimerSlice.hpp"
#include "entry/DragGesture.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/Geometry.hpp"
#include "platform/foundation/UndoManager.hpp"
#include "reminders/Reminder.hpp"
#include "reminders/RemindersSlice.hpp"
#include "reminders/RemindersStore.hpp"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace tidemark {

class DateComponentsFormatter;

struct PopoverListContainerViewActionCases {
    // The whole current list after an edit in one of its rows.
    struct CurrentItems {
        ReminderList items;
        bool operator==(const CurrentItems&) const = default;
    };
    // The whole past list after an edit in one of its rows.
    struct PastItems {
        ReminderList items;
        bool operator==(const PastItems&) const = default;
    };
    // The edit of a row's title was let go (Escape): the reminder keeps the title it had.
    struct RevertEdit {
        std::string id;
        bool operator==(const RevertEdit&) const = default;
    };
    struct Delete {
        std::set<std::string> ids;
        bool operator==(const Delete&) const = default;
    };
    struct Selection {
        std::set<std::string> ids;
        bool operator==(const Selection&) const = default;
    };
    struct Update {
        ReminderSet reminders;
        bool operator==(const Update&) const = default;
    };
    struct DragGestureSourceFrame {
        Rect frame;
        bool operator==(const DragGestureSourceFrame&) const = default;
    };
    struct DragGestureStatus {
        DragGesturePhase phase;
        bool operator==(const DragGestureStatus&) const = default;
    };
    struct DragGestureValue {
        AnyDragGestureValue value;
        bool operator==(const DragGestureValue&) const = default;
    };
    // The undo manager of the window the list is shown in (none without one).
    struct UndoManager {
        std::shared_ptr<tidemark::UndoManager> manager;
        bool operator==(const UndoManager&) const = default;
    };
    // Submit a failed change again, as it was.
    struct Retry {
        FailedReminderChange change;
        bool operator==(const Retry&) const = default;
    };
    // Let the failed changes of these reminders go.
    struct Discard {
        std::set<std::string> ids;
        bool operator==(const Discard&) const = default;
    };
    using Variant = std::variant<CurrentItems, PastItems, RevertEdit, Delete, Selection, Update,
        DragGestureSourceFrame, DragGestureStatus, DragGestureValue, UndoManager, Retry, Discard>;
};

// The popover's reminder list: current reminders (soonest due first, undated ones at the
// top) and past ones (most recently due first). The lists share their reminders with the
// store's sets.
struct PopoverListContainerView {
    struct State {
        ReminderList currentItems;
        ReminderList pastItems;
        std::set<std::string> selection;
        ReminderRemovalMode removalMode = ReminderRemovalMode::archive;
        TimerState timer; // compared by id
        std::shared_ptr<DateComponentsFormatter> formatter; // compared by identity
        bool hideItemsWithNoDueDate = false; // the root flag acts through the split alone
        // The changes the data source refused, by reminder id: their rows say so.
        std::map<std::string, FailedReminderChange> failures;
        // The stored reminders whose ids are selected, listed or not: Select All takes every
        // stored one, undated ones the list hides among them, and removing the selection
        // archives them all.
        ReminderSet selectedItems; // the stored reminders whose ids are selected, shared

        bool operator==(const State&) const = default;
    };

    struct Action : ActionOf<PopoverListContainerViewActionCases> {
        using ActionOf::ActionOf;
    };
};

// Every reminder the list may show, one per identifier: the edited copy over a pending
// update over a pending creation over the stored version. Pending deletions stay listed
// until a read no longer holds them. (Two pending updates of one reminder cannot be told
// apart by age; the greater by value wins, so the choice is at least stable.) In id order,
// pointing into the sets given (valid while they are).
std::vector<const SharedReminder*> popoverListPoolOf(const ReminderSet& stored,
    const SubmittedValues<ReminderSet>& submitted, const std::optional<ReminderSet>& editing);
// The same as values.
std::vector<AnyReminder> popoverListPool(const ReminderSet& stored,
    const SubmittedValues<ReminderSet>& submitted, const std::optional<ReminderSet>& editing);

// What the pool takes from the failed changes: the pending values with the reminders whose
// creation failed (and those whose update failed and that the store no longer holds) among
// the creations, so that their rows stand where they would; none when nothing failed.
std::optional<SubmittedValues<ReminderSet>> submittedWithFailures(const ReminderSet& stored,
    const SubmittedValues<ReminderSet>& submitted,
    const std::map<std::string, FailedReminderChange>& failures);

struct PopoverListSplit {
    ReminderList currentItems;
    ReminderList pastItems;
    bool operator==(const PopoverListSplit&) const = default;
};

// Current: due after `now`, or undated unless `hideItemsWithNoDueDate`; listed undated
// first, then soonest due first. Past: due before `now`, most recently due first. Due
// exactly at `now`: in neither. A due that names a day alone is due until that day ends
// (`dueEndDate`), and stands in either list as if due then. The completion date plays no
// part. The lists share the pool's reminders.
PopoverListSplit splitPopoverListOf(
    const std::vector<const SharedReminder*>& pool, bool hideItemsWithNoDueDate, Date now);
PopoverListSplit splitPopoverList(
    const std::vector<AnyReminder>& pool, bool hideItemsWithNoDueDate, Date now);
// Whether the split would leave both lists empty, found out without making them.
bool popoverListIsEmpty(
    const std::vector<const SharedReminder*>& pool, bool hideItemsWithNoDueDate, Date now);
// The same for the pool of these sets, found out without making the pool: the newest versions
// are looked at first, and the first that is listed settles it.
bool popoverListIsEmpty(const ReminderSet& stored, const SubmittedValues<ReminderSet>& submitted,
    const std::optional<ReminderSet>& editing, bool hideItemsWithNoDueDate, Date now);

// The instant after which the lists taken at `listedAt` change: the soonest due end, at or
// after `listedAt`, of a reminder of the pool (one due exactly at `listedAt` is in neither
// list, and past once the lists are taken later). None when no reminder of the pool falls due
// after `listedAt`.
std::optional<Date> popoverListNextTransition(
    const std::vector<const SharedReminder*>& pool, Date listedAt);
// The same for the pool the list's connector takes from the reminders store (failed changes
// included) and the edited reminders.
std::optional<Date> popoverListNextTransition(
    const RemindersStore& store, const std::optional<ReminderSet>& editing, Date listedAt);

// A removal from the list, of a row or of the selection: the ids as they are in delete mode;
// in archive mode the reminders with those ids, as listed (an edit in progress with them),
// else as stored among the selected ones, completed at the clock's now (an empty set too).
PopoverListContainerView::Action popoverListRemoval(const PopoverListContainerView::State& state,
    const std::set<std::string>& ids, const Clock& clock);

// The ids of a removal whose rows are failed creations: nothing stored to remove, their
// failure is discarded instead.
std::set<std::string> failedCreationIDs(
    const PopoverListContainerView::State& state, const std::set<std::string>& ids);

// A drag begun on a row's time: its source frame when one is given, then phase, then value.
std::vector<PopoverListContainerView::Action> popoverListDragActions(
    const std::optional<Rect>& frame, DragGesturePhase phase, const AnyDragGestureValue& value);

} // namespace tidemark

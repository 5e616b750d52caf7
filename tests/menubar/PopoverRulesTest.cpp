/*
 * Tests the pure rules behind the menu bar popover, checking each against tables of cases. The
 * rules cover the titles and enablement of the remove, undo and redo items, and what the remove
 * action and the row context menu target. They also cover how reminders split into current and
 * past sections with headers, the edits that turn one row list into another, when the list next
 * changes as reminders fall due, focus changes, dividers and banners. Reminders come from the
 * local helpers, which place due times relative to one fixed UTC instant. Tests built on the menu
 * fixture drain the test main queue afterwards.
 */
#include "menubar/CountdownState.hpp"
#include "menubar/PopoverBanners.hpp"
#include "menubar/PopoverListContainerView.hpp"
#include "menubar/PopoverListRows.hpp"
#include "menubar/PopoverToolbarMenus.hpp"
#include "menubar/RemoveSelectedCommandView.hpp"
#include "platform/foundation/TestDates.hpp"
#include "platform/foundation/UndoManager.hpp"
#include "support/ScopedTimeZone.hpp"
#include "support/TestMainQueue.hpp"
#include "support/WallClock.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tidemark {
namespace {

using testing::ElementsAre;

// Builds a reminder from an id and a title. With a due date it also gets a start 600 seconds
// earlier, so a reminder due at in(60) starts at in(-540). Without one it has no dates at all,
// like the "undated" reminder in the due-time tests.
AnyReminder reminder(const std::string& id, std::optional<Date> due = std::nullopt,
    const std::string& title = "title")
{
    AnyReminder r;
    r.id = id;
    r.title = title;
    if (due) {
        setStartDate(r, dateByAdding(*due, -600));
        setDueDate(r, *due);
    }
    return r;
}

// An undoable action that registers its inverse when it runs, as every real one does.
void registerReversible(UndoManager& manager)
{
    // The manager is captured by reference, so it must outlive every registration. Running the
    // closure registers it again, which is what makes redo available after an undo in the undo and
    // redo test.
    manager.registerUndo(&manager, [&manager] { registerReversible(manager); });
}

// Every relative time below is measured from this fixed instant, so the results never depend on
// the real clock.
const Date now = test::utc(2024, 6, 10, 10, 0);
// Gives an offset from now in seconds. Negative values lie in the past, so in(-5) is 09:59:55 UTC.
Date in(double seconds)
{
    return dateByAdding(now, seconds);
}

// Keeps the order of the list, so expectations check order as well as membership.
std::vector<std::string> ids(const ReminderList& reminders)
{
    std::vector<std::string> result;
    for (const auto& r : reminders)
        result.push_back(r.id);
    return result;
}

// By the table, "Remove All" appears only when the count equals a total of at least two. A single
// reminder of one stays "Remove 1 Reminder", and zero of zero is still counted. Both
// removeSelectedTitle and EditMenuContent::title follow the same rule.
TEST(PopoverRemoveTitle, CountsTheRemindersUnlessAllOfAtLeastTwoGo)
{
    struct Case {
        std::size_t count;
        std::size_t total;
        const char* title;
    };
    const Case cases[] = {
        { 0, 0, "Remove 0 Reminders" },
        { 0, 3, "Remove 0 Reminders" },
        { 1, 1, "Remove 1 Reminder" }, // the only one: still counted
        { 2, 3, "Remove 2 Reminders" },
        { 3, 5, "Remove 3 Reminders" },
        { 2, 2, "Remove All" },
        { 3, 3, "Remove All" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(removeSelectedTitle(c.count, c.total), c.title) << c.count << " of " << c.total;
        const EditMenuContent content { c.count, c.total, true };
        EXPECT_EQ(content.title(), c.title);
    }
    // The third field of EditMenuContent decides enablement: false disables the item even with one
    // of one selected.
    EXPECT_FALSE((EditMenuContent { 1, 1, false }.isEnabled()));
}

class PopoverMenus : public testing::Test {
protected:
    // The items are r0 to r(items-1), and r(i) is due at in(60 * (i + 1)). Only selected ids that
    // fall in that range get a stored reminder in selectedItems. The selection and selectionCount
    // take the ids as given, so {"r1", "gone"} with three items stores only r1 but counts 2.
    PopoverToolbar::State state(std::set<std::string> selection, int items = 3)
    {
        PopoverToolbar::State s;
        s.itemCount = items;
        for (int i = 0; i < items; ++i) {
            const auto id = "r" + std::to_string(i);
            if (selection.contains(id))
                s.selectedItems.insert(reminder(id, in(60 * (i + 1))));
        }
        // The size is read before the set is moved out, because a moved-from set has no specified
        // contents.
        s.selectionCount = int(selection.size());
        s.selection = std::move(selection);
        return s;
    }
    void TearDown() override { test::drainMainQueue(); }
};

TEST_F(PopoverMenus, RemoveAndSelectAllFollowTheSelectionAndTheItems)
{
    struct Case {
        const char* name;
        std::set<std::string> selection;
        int items;
        std::string removeTitle;
        bool hasSelection;
        bool isNotEmpty;
    };
    // In the stale-ids case the title compares the selection count with the item count, not with
    // the reminders found. Two unknown ids out of two items therefore read as "Remove All".
    const Case cases[] = {
        { "nothing selected", {}, 3, "Remove 0 Reminders", false, true },
        { "two of three", { "r0", "r1" }, 3, "Remove 2 Reminders", true, true },
        { "all three", { "r0", "r1", "r2" }, 3, "Remove All", true, true },
        { "the only one", { "r0" }, 1, "Remove 1 Reminder", true, true },
        { "no reminders", {}, 0, "Remove 0 Reminders", false, false },
        // Ids that no reminder has any more still count, as the selection says.
        { "stale ids", { "gone1", "gone2" }, 2, "Remove All", true, true },
    };
    for (const auto& c : cases) {
        // No undo manager is passed here; the undo and redo titles are covered in the next test.
        const auto menu = popoverActionMenu(state(c.selection, c.items), nullptr);
        EXPECT_EQ(menu.removeTitle, c.removeTitle) << c.name;
        EXPECT_EQ(menu.hasSelection, c.hasSelection) << c.name;
        EXPECT_EQ(menu.isNotEmpty, c.isNotEmpty) << c.name;
        EXPECT_EQ(menu.selectAllTitle, "Select All");
    }
}

TEST_F(PopoverMenus, UndoAndRedoReadTheManagerAsItStandsNow)
{
    // Without a manager: nothing to undo, the plain titles.
    auto menu = popoverActionMenu(state({}), nullptr);
    EXPECT_EQ(menu.undoTitle, "Undo");
    EXPECT_EQ(menu.redoTitle, "Redo");
    EXPECT_FALSE(menu.canUndo);
    EXPECT_FALSE(menu.canRedo);

    UndoManager manager;
    manager.setGroupsByEvent(false);
    EXPECT_FALSE(popoverActionMenu(state({}), &manager).canUndo);
    registerReversible(manager);
    // The action name supplies the suffix of both titles: "Undo Remove" now and "Redo Remove"
    // after the undo.
    manager.setActionName("Remove");
    menu = popoverActionMenu(state({}), &manager);
    EXPECT_TRUE(menu.canUndo);
    EXPECT_FALSE(menu.canRedo);
    EXPECT_EQ(menu.undoTitle, "Undo Remove");
    EXPECT_EQ(menu.redoTitle, "Redo");

    // Undoing runs the registered closure, which registers again and so becomes the redo. The menu
    // is rebuilt after each step because its flags reflect the manager when it was built.
    manager.undo();
    menu = popoverActionMenu(state({}), &manager);
    EXPECT_FALSE(menu.canUndo);
    EXPECT_TRUE(menu.canRedo);
    EXPECT_EQ(menu.undoTitle, "Undo");
    EXPECT_EQ(menu.redoTitle, "Redo Remove");
}

TEST_F(PopoverMenus, TheMoreMenuNamesTheApplicationInQuit)
{
    // The application name passed in shows up in the Quit title; the other three titles come out
    // fixed.
    const auto menu = popoverMoreMenu("Tidemark");
    EXPECT_EQ(menu.settingsTitle, "Settings…");
    EXPECT_EQ(menu.whatsNewTitle, "What's New");
    EXPECT_EQ(menu.helpTitle, "Help");
    EXPECT_EQ(menu.quitTitle, "Quit Tidemark");
}

// The two modes use different inputs. Archiving uses the stored reminders in selectedItems, so the
// stale id "gone" drops out. Deleting takes the raw id set, "gone" included.
TEST_F(PopoverMenus, RemoveArchivesTheStoredSelectedOrDeletesTheIds)
{
    auto s = state({ "r1", "gone" });
    s.removalMode = ReminderRemovalMode::archive;
    const PopoverToolbar::Action archiving = popoverRemoveSelectedAction(s);
    // The Archive case is checked for null with ASSERT before it is dereferenced.
    const auto* archive = caseOf<PopoverToolbar::Action::Archive>(archiving);
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->reminders.size(), 1u);
    EXPECT_EQ(archive->reminders.begin()->id, "r1");

    s.removalMode = ReminderRemovalMode::delete_;
    EXPECT_EQ(popoverRemoveSelectedAction(s),
        PopoverToolbar::Action(PopoverToolbar::Action::Delete { { "r1", "gone" } }));
}

// A non-empty selection is the whole target, whether or not the clicked row is in it. An empty
// selection targets the clicked row alone with a count of one. The item count of 5 passes through
// unchanged, so selecting all five gives "Remove All".
TEST(PopoverContextMenu, RemovesTheWholeSelectionWhenThereIsOneElseTheRow)
{
    struct Case {
        const char* name;
        std::set<std::string> selection;
        std::string row;
        std::size_t selectionCount;
        std::set<std::string> targets;
        std::string title;
    };
    const Case cases[] = {
        { "nothing selected", {}, "a", 1, { "a" }, "Remove 1 Reminder" },
        { "the row selected", { "a" }, "a", 1, { "a" }, "Remove 1 Reminder" },
        { "three others selected", { "b", "c", "d" }, "a", 3, { "b", "c", "d" },
            "Remove 3 Reminders" },
        { "all of them", { "a", "b", "c", "d", "e" }, "a", 5, { "a", "b", "c", "d", "e" },
            "Remove All" },
    };
    for (const auto& c : cases) {
        const auto menu = popoverRowContextMenu(c.selection, c.row, 5);
        EXPECT_EQ(menu.content.selectionCount, c.selectionCount) << c.name;
        EXPECT_EQ(menu.content.itemCount, 5u) << c.name;
        EXPECT_EQ(menu.targets, c.targets) << c.name;
        EXPECT_EQ(menu.content.title(), c.title) << c.name;
        EXPECT_TRUE(menu.content.isEnabled()) << c.name;
    }
}

// The current section comes first, then past, and each gets a header only when it has reminders.
// Two current and one past give header, c1, c2, header, p: five rows, with the past header at
// index 3. Headers carry an empty id.
TEST(PopoverListRowsTest, AHeaderStandsBeforeEachSectionThatHasReminders)
{
    using Kind = PopoverListRow::Kind;
    using Section = PopoverListSection;
    EXPECT_TRUE(popoverListRows({}, {}).empty());
    EXPECT_THAT(popoverListRows({}, { reminder("p") }),
        ElementsAre(PopoverListRow { Kind::header, Section::past, "" },
            PopoverListRow { Kind::reminder, Section::past, "p" }));
    const auto rows = popoverListRows({ reminder("c1"), reminder("c2") }, { reminder("p") });
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].kind, Kind::header);
    EXPECT_EQ(rows[3], (PopoverListRow { Kind::header, Section::past, "" }));
    // Header keys never meet a reminder's, whatever its id.
    EXPECT_NE(popoverListRowKey(rows[0]),
        popoverListRowKey({ Kind::reminder, Section::current, "current" }));
    EXPECT_NE(popoverListRowKey(rows[0]),
        popoverListRowKey({ Kind::reminder, Section::current, "hcurrent" }));
}

// Each case is replayed with applyPopoverListEdits and must give the after list exactly. Every
// move must go to a smaller index than its source. Removals must total exactly the keys missing
// from after, so a kept row is always moved and never removed and inserted again.
TEST(PopoverListEditsTest, TurnOneListIntoTheOtherKeepingEveryKeptRow)
{
    using Kind = PopoverListEdit::Kind;
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        { "same", { "a", "b", "c" }, { "a", "b", "c" } },
        { "from nothing", {}, { "a", "b" } },
        { "to nothing", { "a", "b" }, {} },
        { "insert at the head", { "b", "c" }, { "a", "b", "c" } },
        { "insert a run in the middle", { "a", "d" }, { "a", "b", "c", "d" } },
        { "remove the middle", { "a", "b", "c", "d" }, { "a", "d" } },
        { "remove scattered", { "a", "b", "c", "d", "e" }, { "b", "d" } },
        { "one moves down", { "a", "b", "c", "d" }, { "b", "c", "a", "d" } },
        { "one moves up", { "a", "b", "c", "d" }, { "d", "a", "b", "c" } },
        { "reversed", { "a", "b", "c", "d", "e" }, { "e", "d", "c", "b", "a" } },
        // A reminder falls due: its section changes and the past section appears.
        { "into the past", { "hc", "r1", "r2", "r3" }, { "hc", "r2", "r3", "hp", "r1" } },
        { "everything changes", { "a", "b", "c", "x" }, { "y", "c", "z", "a" } },
    };
    for (const auto& c : cases) {
        const auto edits = popoverListEdits(c.before, c.after);
        // Play the edits on the list, inserting exactly the new keys.
        std::vector<std::string> inserted;
        for (const auto& key : c.after) {
            if (std::find(c.before.begin(), c.before.end(), key) == c.before.end())
                inserted.push_back(key);
        }
        std::vector<std::string> rows = c.before;
        std::size_t next = 0;
        applyPopoverListEdits(rows, edits, inserted, next);
        EXPECT_EQ(rows, c.after) << c.name;
        EXPECT_EQ(next, inserted.size()) << c.name;

        std::size_t removed = 0;
        for (const auto& edit : edits) {
            if (edit.kind == Kind::remove)
                removed += std::size_t(edit.count);
            if (edit.kind == Kind::move) {
                EXPECT_LT(edit.to, edit.row) << c.name << ": moves go up";
            }
        }
        std::size_t gone = 0;
        for (const auto& key : c.before)
            gone += std::find(c.after.begin(), c.after.end(), key) == c.after.end();
        EXPECT_EQ(removed, gone) << c.name << ": only keys that went are removed";
    }
    // Runs are announced as one step each.
    EXPECT_THAT(popoverListEdits({ "a", "d" }, { "a", "b", "c", "d" }),
        ElementsAre(PopoverListEdit { Kind::insert, 1, 2, 0 }));
    EXPECT_THAT(popoverListEdits({ "a", "b", "c", "d" }, { "a", "d" }),
        ElementsAre(PopoverListEdit { Kind::remove, 1, 2, 0 }));
    // Identical lists give no edits at all.
    EXPECT_TRUE(popoverListEdits({ "a" }, { "a" }).empty());
}

// The lists taken at a later instant move a reminder that fell due meanwhile to the head of
// the past section; the next transition says when that happens next.
TEST(PopoverListDueTimes, ARemindersFallingDueMovesToThePastOnceItsDueTimeHasPassed)
{
    // in10 and in20 are still ahead, ago5 fell due five seconds ago, and undated has no due date.
    // In every case undated stays current and never sets the next transition.
    const std::vector<AnyReminder> pool = { reminder("undated"), reminder("in10", in(10)),
        reminder("in20", in(20)), reminder("ago5", in(-5)) };
    // The pointers point into shared, so shared must stay alive and must not be resized while
    // pointers is in use.
    const std::vector<SharedReminder> shared(pool.begin(), pool.end());
    std::vector<const SharedReminder*> pointers;
    for (const auto& r : shared)
        pointers.push_back(&r);

    struct Case {
        const char* what;
        double seconds;
        std::vector<std::string> current;
        std::vector<std::string> past;
        std::optional<double> next;
    };
    const Case cases[] = {
        { "before", 0, { "undated", "in10", "in20" }, { "ago5" }, 10 },
        // Taken exactly at a due time: in neither list, and the lists change once it passed.
        { "exactly at its due time", 10, { "undated", "in20" }, { "ago5" }, 10 },
        { "just after", 10.5, { "undated", "in20" }, { "in10", "ago5" }, 20 },
        // Both fell due: the most recently due stands first; nothing left to wait for.
        { "both fell due", 25, { "undated" }, { "in20", "in10", "ago5" }, std::nullopt },
    };
    // At 25 seconds the past list is ordered by due time, latest first: in20 (due at 20), then
    // in10 (10), then ago5 (-5).
    for (const auto& c : cases) {
        const auto split = splitPopoverList(pool, false, in(c.seconds));
        EXPECT_EQ(ids(split.currentItems), c.current) << c.what;
        EXPECT_EQ(ids(split.pastItems), c.past) << c.what;
        const std::optional<Date> next
            = c.next ? std::optional<Date>(in(*c.next)) : std::optional<Date>();
        EXPECT_EQ(popoverListNextTransition(pointers, in(c.seconds)), next) << c.what;
    }
    // An empty list has nothing to wait for.
    EXPECT_EQ(popoverListNextTransition({}, now), std::nullopt);
}

// A task due on a day with no time of day is due all that day in the local zone: listed with
// the current reminders and followed by the countdown until the day ends, overdue after it.
// Shaped as phones write them: iOS a start and a due date, tasks.org a due date alone with the
// start read from when it was made.
TEST(PopoverListDueTimes, ATaskDueOnADayIsCurrentUntilThatDayEnds)
{
    // The scoped zone makes day boundaries fall at Berlin midnight. The calendar gives wallClock
    // the same zone when it builds instants.
    const test::ScopedTimeZone zone("Europe/Berlin");
    const Calendar berlin("Europe/Berlin");
    auto local = [&berlin](int day, int hour, int minute) {
        return test::wallClock(berlin, 2026, 12, day, hour, minute);
    };
    // Year, month and day with no time of day: this is what makes a reminder due on a whole day.
    auto date = [](int day) {
        DateComponents c;
        c.calendar = CalendarIdentifier::gregorian;
        c.year = 2026;
        c.month = 12;
        c.day = day;
        return c;
    };
    // ios has a day-only start and due on the 14th. android has a timed start on the 1st and a
    // day-only due on the 15th. earlier is due on the 13th with no start, so its day is over in
    // every case. call is timed at 09:00 on the 14th.
    AnyReminder ios = reminder("ios");
    ios.startDateComponents = date(14);
    ios.dueDateComponents = date(14);
    AnyReminder android = reminder("android");
    setStartDate(android, local(1, 10, 0));
    android.dueDateComponents = date(15);
    AnyReminder earlier = reminder("earlier");
    earlier.dueDateComponents = date(13);
    const std::vector<AnyReminder> pool
        = { ios, android, earlier, reminder("call", local(14, 9, 0)) };
    const std::vector<SharedReminder> shared(pool.begin(), pool.end());
    std::vector<const SharedReminder*> pointers;
    for (const auto& r : shared)
        pointers.push_back(&r);

    struct Case {
        const char* what;
        Date now;
        std::vector<std::string> current;
        std::vector<std::string> past;
        Date next;
        std::string countdown;
    };
    // On the afternoon of the 14th, ios and android are current while call (09:00) and earlier
    // (the 13th) are past. The next change is midnight into the 15th, when the day of ios ends. By
    // 08:00 on the 15th ios has become overdue and heads the past list, and the wait moves to
    // midnight into the 16th, when the day of android ends.
    const Case cases[] = {
        { "16:54 on the day", local(14, 16, 54), { "ios", "android" }, { "call", "earlier" },
            local(15, 0, 0), "ios" },
        { "17:07 on the day", local(14, 17, 7), { "ios", "android" }, { "call", "earlier" },
            local(15, 0, 0), "ios" },
        // Overdue from the day's end: the most recently overdue first.
        { "08:00 the next morning", local(15, 8, 0), { "android" }, { "ios", "call", "earlier" },
            local(16, 0, 0), "android" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto split = splitPopoverList(pool, true, c.now);
        EXPECT_EQ(ids(split.currentItems), c.current);
        EXPECT_EQ(ids(split.pastItems), c.past);
        EXPECT_FALSE(popoverListIsEmpty(pointers, true, c.now));
        EXPECT_EQ(popoverListNextTransition(pointers, c.now), c.next);
        // In each case the countdown follows the reminder whose day ends at the next transition:
        // ios on the 14th, android on the 15th.
        const auto counted = countdownReminder(ReminderSet(pool.begin(), pool.end()), {}, c.now);
        // The result is dereferenced below, so a missing countdown stops the case here.
        ASSERT_TRUE(counted);
        EXPECT_EQ((*counted)->id, c.countdown);
    }
}

// The wait is for the reminders as the list shows them: an edit or a pending change in place
// of the stored version, a failed creation among them.
TEST(PopoverListDueTimes, TheNextTransitionIsOfTheVersionsTheListShows)
{
    // The answer uses the versions the list shows, in this order of precedence. An edited copy
    // passed as the second argument beats a pending update in submittedValues, which beats the
    // stored value. A failed creation is not among the stored items but still counts, and at two
    // seconds it comes first.
    RemindersStore store;
    store.items.value = { reminder("a", in(10)), reminder("b", in(60)) };
    EXPECT_EQ(popoverListNextTransition(store, std::nullopt, now), in(10));

    // The pending update moves a to 30 seconds, which is still earlier than b at 60, so the answer
    // becomes 30.
    store.items.submittedValues.update = std::set { reminder("a", in(30)) };
    EXPECT_EQ(popoverListNextTransition(store, std::nullopt, now), in(30))
        << "a pending update moved it later";
    EXPECT_EQ(popoverListNextTransition(store, std::set { reminder("a", in(5)) }, now), in(5))
        << "the edited copy goes over the update";

    const AnyReminder failed = reminder("failed", in(2));
    store.failedItems["failed"]
        = FailedReminderChange { FailedReminderChange::Operation::create, failed, Error("full") };
    EXPECT_EQ(popoverListNextTransition(store, std::nullopt, now), in(2))
        << "a failed creation stays listed";
}

// The third argument is the selection before the change. After a commit it is set aside, so {a, c}
// becomes just {b}. Without a commit the entered row is added to it.
TEST(PopoverListFocus, TheRowLeftIsCommittedBeforeTheRowEnteredIsSelected)
{
    using Action = PopoverListContainerView::Action;
    const AnyReminder left = withTitle(reminder("a", in(60)), "typed");

    // From one title to another: commit, then the entered row alone (the commit emptied the
    // selection).
    EXPECT_THAT(popoverFocusChange(left, std::string("b"), { "a", "c" }),
        ElementsAre(Action(Action::Update { { left } }), Action(Action::Selection { { "b" } })));
    // Into a title from nowhere: the row joins the selection.
    EXPECT_THAT(popoverFocusChange(std::nullopt, std::string("b"), { "c" }),
        ElementsAre(Action(Action::Selection { { "b", "c" } })));
    // Out of a title to nowhere: the commit alone.
    EXPECT_THAT(popoverFocusChange(left, std::nullopt, { "a" }),
        ElementsAre(Action(Action::Update { { left } })));
    EXPECT_TRUE(popoverFocusChange(std::nullopt, std::nullopt, {}).empty());

    // Replacing b with a retitled copy leaves the ids and their order as they were: a, then b.
    EXPECT_THAT(
        ids(replacingReminder({ reminder("a"), reminder("b") }, withTitle(reminder("b"), "x"))),
        ElementsAre("a", "b"));
}

// The flags are tested one at a time, and each one alone hides the divider; with all three false
// the divider shows.
TEST(PopoverListDividers, NoLineUnderTheLastRowASelectedRowOrAboveOne)
{
    EXPECT_TRUE(popoverRowShowsDivider(false, false, false));
    EXPECT_FALSE(popoverRowShowsDivider(true, false, false));
    EXPECT_FALSE(popoverRowShowsDivider(false, true, false));
    EXPECT_FALSE(popoverRowShowsDivider(false, false, true));
}

// The banner goes only when it had an address and opening that address succeeded. If the address
// could not be opened, or there was none, the banner stays.
TEST(PopoverBannersTest, AClickRemovesTheBannerOnlyOnceItsAddressWasOpened)
{
    struct Case {
        const char* name;
        std::optional<std::string> address;
        bool opened;
        bool goes;
    };
    const Case cases[] = {
        { "opened", "https://example.org/review", true, true },
        { "nothing could open it", "https://example.org/review", false, false },
        { "no address", std::nullopt, false, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(popoverBannerGoesAfterAcceptance(c.address, c.opened), c.goes) << c.name;

    // The application name is put into the review text.
    EXPECT_EQ(popoverBannerText(PopoverNotification::review, "Tidemark"),
        "Enjoying Tidemark? A short review helps a lot.");
    // Dismissing the only banner leaves none, and sorting a single banner gives it back unchanged.
    EXPECT_TRUE(
        dismissingPopoverBanner({ PopoverNotification::review }, PopoverNotification::review)
            .empty());
    EXPECT_THAT(sortedPopoverBanners({ PopoverNotification::review }),
        ElementsAre(PopoverNotification::review));
}

} // namespace
} // namespace tidemark

/*
 * Checks the popover list connector and its free helpers: splitting reminders into current and
 * past lists around now, building a pool that keeps one newest version of each reminder from
 * stored, pending and edited layers, judging emptiness the same way, choosing a removal action by
 * mode, and turning list and drag actions into root actions. Due dates come from in(seconds),
 * measured from now(), so a reminder due in(0) sits exactly on the boundary and is expected in
 * neither list. The fixture's ids helper reduces a list to identifiers, so orders compare as plain
 * string vectors. One test drives a real store to show edits, pending updates, deletions and reads
 * working together.
 */
#include "ConnectorsTestSupport.hpp"

#include "core/connectors/MenuBarConnectors.hpp"

#include <gmock/gmock.h>

using namespace tidemark;
using namespace tidemark::Connectors;
using test::ConnectorsTest;
using test::reminder;
using testing::ElementsAre;

namespace {

class PopoverList : public ConnectorsTest {
protected:
    // Collects identifiers in list order, so comparisons check order as well as membership.
    std::vector<std::string> ids(const ReminderList& reminders) const
    {
        std::vector<std::string> result;
        for (const auto& r : reminders)
            result.push_back(r.id);
        return result;
    }
};

} // namespace

TEST_F(PopoverList, SplitsIntoCurrentSoonestFirstAndPastMostRecentFirst)
{
    struct Case {
        const char* name;
        bool hideItemsWithNoDueDate;
        std::vector<std::string> current;
        std::vector<std::string> past;
    };
    // Current runs soonest first after any undated reminders at its head, past runs most recent
    // first; for example in1s, in5m, in10m and ago1s, ago1h, ago2h.
    const Case cases[] = {
        { "undated shown at the head", false, { "undated", "in1s", "in5m", "in10m" },
            { "ago1s", "ago1h", "ago2h" } },
        { "undated hidden", true, { "in1s", "in5m", "in10m" }, { "ago1s", "ago1h", "ago2h" } },
    };
    AppState state = initialState();
    // Inserted out of order so that any order in the result comes from the split itself.
    state.remindersStore.items.value = {
        reminder("in10m", in(600)),
        reminder("ago2h", in(-7200)),
        reminder("in1s", in(1)),
        reminder("undated", std::nullopt),
        reminder("ago1h", in(-3600)),
        reminder("now", in(0)), // due exactly now: in neither list
        reminder("in5m", in(300)),
        reminder("ago1s", in(-1)),
    };
    // A completed reminder is listed by its due date all the same.
    AnyReminder completed = reminder("ago1h", in(-3600));
    // The stored copy is erased and a changed copy inserted, because an element of a std::set
    // cannot be modified in place; it should still land in the past list by its due date.
    state.remindersStore.items.value.erase(completed);
    completed.completionDate = in(-10);
    state.remindersStore.items.value.insert(completed);

    const PopoverListConnector list {};
    for (const auto& c : cases) {
        // The flag is set on the root state; the mapped view reports false because the split has
        // already dropped the undated reminder.
        state.view.popover.hideItemsWithNoDueDate = c.hideItemsWithNoDueDate;
        const auto view = list.mapState(state);
        EXPECT_EQ(ids(view.currentItems), c.current) << c.name;
        EXPECT_EQ(ids(view.pastItems), c.past) << c.name;
        EXPECT_FALSE(view.hideItemsWithNoDueDate)
            << c.name << ": the root flag acts through the split alone";
    }

    // With no reminders at all, both lists come back empty.
    const auto empty = list.mapState(initialState());
    EXPECT_TRUE(empty.currentItems.empty());
    EXPECT_TRUE(empty.pastItems.empty());
}

TEST_F(PopoverList, SeveralUndatedRemindersAllStandBeforeTheDatedOnes)
{
    // Calls the split directly with undated reminders shown and the fixture's current time.
    const auto split
        = splitPopoverList({ reminder("u1", std::nullopt), reminder("soon", in(10)),
                               reminder("u2", std::nullopt), reminder("later", in(20)) },
            false, now());
    ASSERT_EQ(split.currentItems.size(), 4u);
    // Only the last two positions are fixed: the dated reminders sorted soonest first.
    EXPECT_THAT(ids({ split.currentItems.begin() + 2, split.currentItems.end() }),
        ElementsAre("soon", "later"));
    // The first two hold no due date, whichever order the undated pair takes.
    EXPECT_FALSE(dueDate(split.currentItems[0]) || dueDate(split.currentItems[1]));
}

// The edited copy over a pending update over a pending creation over the stored version,
// one entry per identifier.
TEST_F(PopoverList, EveryReminderIsListedOnceInItsNewestVersion)
{
    // All four share the id r and differ only in title, so the listed title tells which layer won;
    // other keeps the pool at two entries.
    const auto stored = reminder("r", in(600), "stored");
    const auto created = reminder("r", in(600), "created");
    const auto updated = reminder("r", in(600), "updated");
    const auto edited = reminder("r", in(600), "edited");
    const auto other = reminder("other", in(900), "other");
    struct Case {
        const char* name;
        std::optional<ReminderSet> create;
        std::optional<ReminderSet> update;
        std::optional<ReminderSet> editing;
        std::string title;
    };
    // The order of precedence is edit, then update, then creation, then stored; an empty editing
    // set holds no reminder and so overrides nothing.
    const Case cases[] = {
        { "stored alone", std::nullopt, std::nullopt, std::nullopt, "stored" },
        { "pending creation", std::set { created }, std::nullopt, std::nullopt, "created" },
        { "pending update over creation", std::set { created }, std::set { updated }, std::nullopt,
            "updated" },
        { "edited over everything", std::set { created }, std::set { updated }, std::set { edited },
            "edited" },
        { "edited over the stored version", std::nullopt, std::nullopt, std::set { edited },
            "edited" },
        { "an empty editing set changes nothing", std::nullopt, std::set { updated },
            std::set<AnyReminder> {}, "updated" },
    };
    for (const auto& c : cases) {
        SubmittedValues<ReminderSet> submitted;
        submitted.create = c.create;
        submitted.update = c.update;
        const auto pool = popoverListPool({ stored, other }, submitted, c.editing);
        ASSERT_EQ(pool.size(), 2u) << c.name;
        // Finds r by id rather than by position, so the check does not depend on where r sorts
        // against other.
        const auto& listed = pool[0].id == "r" ? pool[0] : pool[1];
        EXPECT_EQ(listed.title, c.title) << c.name;
    }
}

TEST_F(PopoverList, ThePoolHoldsOneVersionPerIdInIdOrder)
{
    // Two stored versions of c (the greater wins), a creation before and after the stored ids,
    // an update over c, an edit over e.
    const ReminderSet stored = { reminder("a", in(60)), reminder("c", in(60), "c1"),
        reminder("c", in(60), "c2"), reminder("e", in(60), "stored") };
    SubmittedValues<ReminderSet> submitted;
    // Creations of 0 and f sort before and after every stored id, so the expected output shows the
    // layers merged in id order rather than appended.
    submitted.create
        = std::set { reminder("0", in(60)), reminder("b", in(60)), reminder("f", in(60)) };
    submitted.update = std::set { reminder("c", in(60), "updated") };
    const std::optional<ReminderSet> editing = std::set { reminder("e", in(60), "edited") };
    std::vector<std::string> listed;
    for (const auto& r : popoverListPool(stored, submitted, editing))
        listed.push_back(r.id + ":" + r.title);
    EXPECT_THAT(
        listed, ElementsAre("0:title", "a:title", "b:title", "c:updated", "e:edited", "f:title"));
    listed.clear();
    // Without submissions or edits only the stored versions remain, and c is listed once as c2.
    for (const auto& r : popoverListPool(stored, {}, std::nullopt))
        listed.push_back(r.id + ":" + r.title);
    EXPECT_THAT(listed, ElementsAre("a:title", "c:c2", "e:stored"));
}

// Emptiness is settled by the newest version of each reminder, as the pool would list it.
TEST_F(PopoverList, EmptinessLooksAtTheNewestVersionOfEachReminder)
{
    const auto listed = reminder("r", in(600), "b");
    // Same id as listed but due exactly now, so whichever of the two wins decides whether anything
    // is listed.
    const auto dueNow = reminder("r", in(0), "a"); // due exactly now: in neither list
    const auto undated = reminder("u", std::nullopt);
    using Layer = std::optional<ReminderSet>;
    struct Case {
        const char* name;
        ReminderSet stored;
        Layer create;
        Layer update;
        Layer editing;
        bool hide;
        bool isEmpty;
    };
    // Each case picks which version of r is newest and whether that version is listed; the
    // two-update case expects listed to be the greater by value.
    const Case cases[] = {
        { "nothing", {}, std::nullopt, std::nullopt, std::nullopt, false, true },
        { "a listed stored reminder", { listed }, std::nullopt, std::nullopt, std::nullopt, false,
            false },
        { "its edit falls due now", { listed }, std::nullopt, std::nullopt, std::set { dueNow },
            false, true },
        { "an update lists it again", { dueNow }, std::nullopt, std::set { listed }, std::nullopt,
            false, false },
        { "a creation over the stored version", { listed }, std::set { dueNow }, std::nullopt,
            std::nullopt, false, true },
        // Two pending updates of one reminder: the greater by value wins.
        { "the greater of two updates", {}, std::nullopt, std::set { dueNow, listed }, std::nullopt,
            false, false },
        { "undated shown", { undated }, std::nullopt, std::nullopt, std::nullopt, false, false },
        { "undated hidden", { undated }, std::nullopt, std::nullopt, std::nullopt, true, true },
    };
    for (const auto& c : cases) {
        SubmittedValues<ReminderSet> submitted;
        submitted.create = c.create;
        submitted.update = c.update;
        // Both overloads are checked and must agree: one takes the layers, the other the pool
        // built by popoverListPoolOf.
        EXPECT_EQ(popoverListIsEmpty(c.stored, submitted, c.editing, c.hide, now()), c.isEmpty)
            << c.name;
        EXPECT_EQ(
            popoverListIsEmpty(popoverListPoolOf(c.stored, submitted, c.editing), c.hide, now()),
            c.isEmpty)
            << c.name << ": as the pool lists it";
    }
}

TEST_F(PopoverList, EditsPendingRequestsAndDeletionsThroughTheStore)
{
    auto store = makeStore();
    const PopoverListConnector list {};
    const auto a = reminder("a", in(600), "a");
    const auto b = reminder("b", in(300), "b");
    store->dispatch(readItems({ a, b }));
    // b is due in 300 seconds and a in 600, so b comes first.
    EXPECT_THAT(ids(list.mapState(store->state()).currentItems), ElementsAre("b", "a"));

    // A row edits b's title: the list shows the edit at once, once.
    auto view = list.mapState(store->state());
    // replacing returns a list with one entry swapped, and the whole list goes out as
    // CurrentItems, as a row editing in place would send it.
    AnyReminder typed = view.currentItems[0];
    typed.title = "b typed";
    view.currentItems = view.currentItems.replacing(0, typed);
    store->dispatch(
        list.mapAction(PopoverListContainerView::Action::CurrentItems { view.currentItems }));
    view = list.mapState(store->state());
    EXPECT_THAT(ids(view.currentItems), ElementsAre("b", "a"));
    EXPECT_EQ(view.currentItems[0].title, "b typed");
    // Although the whole list was sent, only b differs from the stored version, so only b is kept
    // as edited.
    EXPECT_EQ(store->state().reminders.editing, std::set<AnyReminder> { view.currentItems[0] })
        << "only the reminder that differs is held as edited";

    // The field loses focus: the edit goes out as an update, and stays listed, once,
    // while the store has not yet read it back.
    store->dispatch(
        list.mapAction(PopoverListContainerView::Action::Update { { view.currentItems[0] } }));
    view = list.mapState(store->state());
    EXPECT_THAT(ids(view.currentItems), ElementsAre("b", "a"));
    EXPECT_EQ(view.currentItems[0].title, "b typed");

    // A second update of the same reminder before any read: still listed once.
    auto again = view.currentItems[0];
    // A second update of b before any read must still merge into one entry.
    again.title = "b again";
    store->dispatch(list.mapAction(PopoverListContainerView::Action::Update { { again } }));
    EXPECT_THAT(ids(list.mapState(store->state()).currentItems), ElementsAre("b", "a"));

    // A pending deletion stays listed until a read no longer holds the reminder.
    store->dispatch(list.mapAction(PopoverListContainerView::Action::Delete { { "a" } }));
    EXPECT_THAT(ids(list.mapState(store->state()).currentItems), ElementsAre("b", "a"));
    // The read holds only the latest version of b, so a drops out and b shows its newest title.
    store->dispatch(readItems({ again }));
    view = list.mapState(store->state());
    EXPECT_THAT(ids(view.currentItems), ElementsAre("b"));
    EXPECT_EQ(view.currentItems[0].title, "b again");
}

TEST_F(PopoverList, ARowsRemovalFollowsTheRemovalMode)
{
    PopoverListContainerView::State state;
    state.currentItems = { reminder("c", in(60)) };
    state.pastItems = { reminder("p", in(-60)) };
    using A = PopoverListContainerView::Action;

    state.removalMode = ReminderRemovalMode::delete_;
    // In delete mode the ids go out as given, including one no list holds.
    EXPECT_EQ(
        popoverListRemoval(state, { "c", "nowhere" }, *clock), A(A::Delete { { "c", "nowhere" } }))
        << "ids go out unchanged";

    state.removalMode = ReminderRemovalMode::archive;
    // In archive mode an id found nowhere yields an update with no reminders, still sent.
    EXPECT_EQ(popoverListRemoval(state, { "nowhere" }, *clock), A(A::Update { {} }))
        << "an empty update still goes out";
    AnyReminder c = state.currentItems[0];
    AnyReminder p = state.pastItems[0];
    // Archiving stamps the clock's current time as the completion date on current and past rows
    // alike, in the order c then p.
    c.completionDate = now();
    p.completionDate = now();
    EXPECT_EQ(popoverListRemoval(state, { "c", "p" }, *clock), A(A::Update { { c, p } }));

    // A selection holds stored reminders the list does not show (Select All takes undated
    // ones too): removing it archives those as stored, and a listed one as listed, once.
    AnyReminder undated;
    undated.id = "u";
    undated.title = "undated";
    AnyReminder storedC = state.currentItems[0];
    storedC.title = "before the edit";
    // The selection holds an undated reminder not shown in either list and a stored copy of c
    // whose title differs from the listed one.
    state.selectedItems = { undated, storedC };
    AnyReminder archivedUndated = undated;
    archivedUndated.completionDate = now();
    // c goes out in its listed form and u in its selected form, each with the completion date set
    // and each only once.
    EXPECT_EQ(
        popoverListRemoval(state, { "c", "u" }, *clock), A(A::Update { { c, archivedUndated } }));
}

TEST_F(PopoverList, EachListActionBecomesOneRootAction)
{
    const PopoverListConnector list {};
    using A = PopoverListContainerView::Action;
    const auto r = reminder("r", in(60));
    // A shared manager is forwarded as is, and the next cases show a null one forwarded as well.
    auto manager = std::make_shared<UndoManager>();
    AnyDragGestureValue value;
    // A nonzero translation makes the value distinct enough for the equality checks.
    value.translation = { 1, 2 };
    struct Case {
        const char* name;
        A action;
        AppAction expected;
    };
    // Current and past rows both become an Editing action; deletion and update become the same
    // requests the test helpers build.
    const Case cases[] = {
        { "current", A::CurrentItems { { r } },
            AppAction::Reminders { RemindersAction::Editing { std::set { r } } } },
        { "past", A::PastItems { { r } },
            AppAction::Reminders { RemindersAction::Editing { std::set { r } } } },
        { "revert an edit", A::RevertEdit { "r" },
            AppAction::Reminders { RemindersAction::RevertEdits { { "r" } } } },
        { "delete", A::Delete { { "r" } }, test::deleteRequest({ "r" }) },
        { "selection", A::Selection { { "r" } },
            AppAction::Reminders { RemindersAction::Selection { { "r" } } } },
        { "update", A::Update { { r } }, test::updateRequest({ r }) },
        { "frame", A::DragGestureSourceFrame { Rect(1, 2, 3, 4) },
            AppAction::DragGesture { DragGestureAction::LocalFrame { Rect(1, 2, 3, 4) } } },
        { "phase", A::DragGestureStatus { DragGesturePhase::begin },
            AppAction::DragGesture { DragGestureAction::Phase { DragGesturePhase::begin } } },
        { "value", A::DragGestureValue { value },
            AppAction::DragGesture { DragGestureAction::Value { value } } },
        { "undo manager", A::UndoManager { manager },
            AppAction::UndoManager { UndoManagerAction::SetManager { manager } } },
        { "no undo manager", A::UndoManager { nullptr },
            AppAction::UndoManager { UndoManagerAction::SetManager { nullptr } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(list.mapAction(c.action), c.expected) << c.name;

    // Without a source frame the drag yields its phase and then its value.
    EXPECT_EQ(popoverListDragActions(std::nullopt, DragGesturePhase::changed, value),
        (std::vector<A> {
            A::DragGestureStatus { DragGesturePhase::changed }, A::DragGestureValue { value } }));
    // With a frame, the frame action comes first, ahead of the phase and the value.
    EXPECT_EQ(popoverListDragActions(Rect(1, 2, 3, 4), DragGesturePhase::begin, value),
        (std::vector<A> { A::DragGestureSourceFrame { Rect(1, 2, 3, 4) },
            A::DragGestureStatus { DragGesturePhase::begin }, A::DragGestureValue { value } }));
}

#include "core/state/AppReducer.hpp"
#include "support/AppTestStore.hpp"

#include <gmock/gmock.h>

using namespace tidemark;
using testing::ElementsAre;

namespace {

const Calendar berlin("Europe/Berlin");

Date at(int hour, int minute, int second = 0)
{
    return *berlin.date(
        { CalendarIdentifier::gregorian, "Europe/Berlin", 2026, 6, 1, hour, minute, second });
}

struct Fixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(at(10, 0));
    ReducerEnvironment environment { clock };
    AppState state = AppState::initial(clock->now(), berlin);

    void send(const AppAction& action) { appReducer(state, action, environment); }
};

// The state at 10:00 in Berlin with the given reminders stored.
AppState stateWith(std::set<AnyReminder> items = {})
{
    AppState state = AppState::initial(at(10, 0), berlin);
    state.remindersStore.items.value = std::move(items);
    return state;
}

AnyReminder reminder(std::string id, std::string title = {})
{
    AnyReminder r { std::move(id), std::nullopt, std::nullopt, std::move(title), std::nullopt,
        std::nullopt };
    setStartDate(r, at(9, 0));
    setDueDate(r, at(11, 0));
    return r;
}

AppAction items(RemindersItemsAction action)
{
    return actions::itemsAction(std::move(action));
}
// Built from the cases themselves: through the factory functions g++ 12 warns falsely of
// an uninitialised variant.
AppAction deleteSubmit(std::set<std::string> ids)
{
    return items(RemindersItemsAction::Delete {
        RemindersItemsAction::DeleteAction::Submit { std::move(ids) } });
}
AppAction updateSubmit(std::set<AnyReminder> reminders)
{
    return items(RemindersItemsAction::Update {
        RemindersItemsAction::UpdateAction::Submit { std::move(reminders) } });
}
AppAction reminders(RemindersAction action)
{
    return AppAction::Reminders { std::move(action) };
}
AppAction view(ViewAction action)
{
    return actions::viewAction(std::move(action));
}
AppAction drag(DragGestureAction action)
{
    return AppAction::DragGesture { std::move(action) };
}

AnyDragGestureValue pull(double width, double height)
{
    AnyDragGestureValue value;
    value.translation = { width, height };
    return value;
}

} // namespace

TEST(AppState, FreshStatesAreEqualButForTheTimer)
{
    const AppState a = AppState::initial(at(10, 0), berlin);
    AppState b = AppState::initial(at(10, 0), berlin);
    EXPECT_NE(a, b) << "every timer gets an identifier of its own";
    b.timer = a.timer;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.view.whatsNew.version, "1.2.5");
    EXPECT_EQ(a.reminders.services.dataSource, RemindersDataSource::local);
    EXPECT_EQ(a.reminders.removalMode, ReminderRemovalMode::archive);
    EXPECT_TRUE(a.dataEntry.isEnabled);
    EXPECT_EQ(a.view.onboarding.pages.size(), 5u);
    EXPECT_EQ(a.dragGesture.minimumDistance, 22.0);
    EXPECT_FALSE(a.remindersStore.sources.value.has_value());
}

TEST(AppReducer, UpdatesAndDeletionsPruneEditingAndSelection)
{
    const auto clock = std::make_shared<ManualClock>(at(10, 0));
    test::AppTestStore store(
        stateWith({ reminder("A"), reminder("B"), reminder("C") }), test::rootReducer(clock));
    store.send(reminders(RemindersAction::Editing {
                   std::set { reminder("A", "edited"), reminder("B", "edited") } }),
        [](AppState& s) {
            s.reminders.editing = std::set { reminder("A", "edited"), reminder("B", "edited") };
        });
    store.send(reminders(RemindersAction::Selection { { "A", "B", "C" } }), [](AppState& s) {
        s.reminders.selection = { "A", "B", "C" };
    });

    store.send(deleteSubmit({ "A", "Z" }), [](AppState& s) {
        s.remindersStore.items.status = Status::loading;
        s.remindersStore.items.submittedValues.delete_ = std::set { reminder("A") };
        s.reminders.editing = std::set { reminder("B", "edited") };
        s.reminders.selection = { "B", "C" };
    });

    // Any update clears the edited reminders and the selection.
    store.send(updateSubmit({ reminder("Q") }), [](AppState& s) {
        s.remindersStore.items.submittedValues.update = std::set { reminder("Q") };
        s.reminders.editing.reset();
        s.reminders.selection.clear();
    });
}

TEST(AppReducer, SelectAllSelectsEveryStoredReminderButNoPendingOne)
{
    const auto clock = std::make_shared<ManualClock>(at(10, 0));
    AppState state = stateWith({ reminder("A"), reminder("B") });
    state.remindersStore.items.submittedValues.create = std::set { reminder("new") };
    state.reminders.selection = { "gone" };
    test::AppTestStore store(std::move(state), test::rootReducer(clock));
    store.send(reminders(RemindersAction::SelectAll {}), [](AppState& s) {
        s.reminders.selection = { "A", "B" };
    });
}

TEST(AppReducer, EditingKeepsOnlyRemindersThatDifferFromTheStore)
{
    const auto clock = std::make_shared<ManualClock>(at(10, 0));
    test::AppTestStore store(stateWith({ reminder("A"), reminder("B") }), test::rootReducer(clock));
    store.send(reminders(RemindersAction::Editing { std::set { reminder("A"), reminder("B") } }),
        [](AppState& s) { s.reminders.editing = std::set<AnyReminder> {}; }); // present, but empty
    store.send(reminders(RemindersAction::Editing { std::nullopt }),
        [](AppState& s) { s.reminders.editing.reset(); });
}

// An edit let go (Escape in a row's title) takes only that reminder's edited copy away: the
// stored reminder shows again, and other edits stay.
TEST(AppReducer, RevertingEditsLetsGoOfThoseRemindersEditsOnly)
{
    const auto clock = std::make_shared<ManualClock>(at(10, 0));
    test::AppTestStore store(stateWith({ reminder("A"), reminder("B") }), test::rootReducer(clock));
    store.send(reminders(RemindersAction::RevertEdits { { "A" } })); // nothing edited
    store.send(reminders(RemindersAction::Editing {
                   std::set { reminder("A", "edited"), reminder("B", "edited") } }),
        [](AppState& s) {
            s.reminders.editing = std::set { reminder("A", "edited"), reminder("B", "edited") };
        });
    store.send(reminders(RemindersAction::RevertEdits { { "A", "Z" } }),
        [](AppState& s) { s.reminders.editing = std::set { reminder("B", "edited") }; });
}

TEST(AppReducer, FirstListIsChosenOnceAndStably)
{
    const auto clock = std::make_shared<ManualClock>(at(10, 0));
    test::AppTestStore store(stateWith(), test::rootReducer(clock));
    auto readSources = [](std::set<AnySource> sources) {
        return actions::sourcesAction(
            RemindersSourcesAction::read(RemindersSourcesAction::ReadAction::success(sources)));
    };
    const AnySource work { "s2", "Work", { { "l3", "Tasks" } } };
    const AnySource home { "s1", "Home", { { "l2", "Shopping" }, { "l1", "Errands" } } };
    store.send(readSources({ work, home }), [&](AppState& s) {
        s.remindersStore.sources.status = Status::completed;
        s.remindersStore.sources.value = std::set { work, home };
        s.reminders.selectedList = AnyList { "l1", "Errands" }; // first source and list by title
    });

    // A selected list is never replaced.
    const AnySource aardvark { "s0", "Aardvark", { { "l0", "Alpha" } } };
    store.send(readSources({ aardvark }),
        [&](AppState& s) { s.remindersStore.sources.value = std::set { aardvark }; });
}

TEST(AppReducer, ChoosingADataSourceForgetsWhatTheOldOneHeld)
{
    const auto clock = std::make_shared<ManualClock>(at(10, 0));
    AppState state = stateWith({ reminder("local-1") });
    state.remindersStore.sources.value = std::set<AnySource> { { "s", "S", {} } };
    state.remindersStore.items.submittedValues.create = std::set { reminder("local-2") };
    test::AppTestStore store(state, test::rootReducer(clock));
    // Even the same source again empties the sources; the old source's reminders, and what
    // was submitted to it, are not listed.
    store.send(reminders(RemindersAction::Services {
                   RemindersServicesAction::DataSource { RemindersDataSource::local } }),
        [](AppState& s) {
            s.remindersStore.sources.value.reset();
            s.remindersStore.items.value.clear();
            s.remindersStore.items.submittedValues = {};
        });
}

// The reminders still to come in the source left behind are counted as it is left, for the
// Sync pane to say that they are neither shown nor notified until it is chosen again:
// neither those due already, nor completed ones, nor those without a due date.
TEST(AppReducer, ChoosingAnotherDataSourceCountsTheRemindersStillToComeLeftBehind)
{
    const auto clock = std::make_shared<ManualClock>(at(10, 0));
    auto due = [](std::string id, Date when) {
        AnyReminder r = reminder(std::move(id));
        setDueDate(r, when);
        return r;
    };
    AnyReminder done = due("done", at(12, 0));
    done.completionDate = at(9, 0);
    AnyReminder undated = reminder("undated");
    undated.dueDateComponents.reset();
    test::AppTestStore store(stateWith({ due("soon", at(10, 5)), due("later", at(23, 0)),
                                 due("past", at(9, 30)), due("now", at(10, 0)), done, undated }),
        test::rootReducer(clock));
    auto choose = [](RemindersDataSource source) {
        return reminders(
            RemindersAction::Services { RemindersServicesAction::DataSource { source } });
    };
    store.send(choose(RemindersDataSource::appleReminders), [](AppState& s) {
        s.reminders.services.dataSource = RemindersDataSource::appleReminders;
        s.reminders.services.leftBehind
            = RemindersLeftBehind { RemindersDataSource::local, { at(10, 5), at(23, 0) } };
        s.remindersStore.items.value.clear();
    });
    // The same source again leaves nothing behind: what was counted stands.
    store.send(choose(RemindersDataSource::appleReminders));

    // Back, with the task lists' reminders read: one still to come stays there.
    AppState lists = stateWith({ due("task", at(11, 0)), due("overdue", at(9, 0)) });
    lists.reminders.services.dataSource = RemindersDataSource::appleReminders;
    lists.reminders.services.leftBehind
        = RemindersLeftBehind { RemindersDataSource::local, { at(10, 5), at(23, 0) } };
    test::AppTestStore back(lists, test::rootReducer(clock));
    back.send(choose(RemindersDataSource::local), [](AppState& s) {
        s.reminders.services.dataSource = RemindersDataSource::local;
        s.reminders.services.leftBehind
            = RemindersLeftBehind { RemindersDataSource::appleReminders, { at(11, 0) } };
        s.remindersStore.items.value.clear();
    });
    // Left again before anything was read from it: nothing to tell, and what was told goes.
    back.send(choose(RemindersDataSource::appleReminders), [](AppState& s) {
        s.reminders.services.dataSource = RemindersDataSource::appleReminders;
        s.reminders.services.leftBehind.reset();
    });
}

// What an earlier run left in the source not in use still waits after a start, as far as its
// due dates say: those passed meanwhile are gone, and a record of the source now in use says
// nothing. Later, each passing due date takes its reminder off, and the last takes the line.
TEST(AppReducer, TheRemindersLeftBehindWaitAcrossAStartUntilTheirDueDatesPass)
{
    using Left = std::optional<RemindersLeftBehind>;
    struct Case {
        const char* name;
        RemindersDataSource inUse;
        Left stored;
        Left read;
    };
    const auto local = [](std::vector<Date> dates) {
        return Left(RemindersLeftBehind { RemindersDataSource::local, std::move(dates) });
    };
    const Case cases[] = {
        { "none", RemindersDataSource::appleReminders, std::nullopt, std::nullopt },
        { "one passed meanwhile", RemindersDataSource::appleReminders,
            local({ at(9, 30), at(10, 5), at(23, 0) }), local({ at(10, 5), at(23, 0) }) },
        { "one due at the start exactly", RemindersDataSource::appleReminders,
            local({ at(10, 0), at(10, 5) }), local({ at(10, 5) }) },
        { "all passed", RemindersDataSource::appleReminders, local({ at(9, 30) }), std::nullopt },
        { "said of the source in use", RemindersDataSource::local, local({ at(23, 0) }),
            std::nullopt },
    };
    for (const Case& c : cases) {
        Fixture f;
        UserSettings u = UserSettings::makeDefault(berlin, f.clock->now());
        u.reminders.dataSource = c.inUse;
        u.reminders.leftBehind = c.stored;
        f.send(actions::settingsRead(SettingsReadAction::success(u)));
        EXPECT_EQ(f.state.reminders.services.leftBehind, c.read) << c.name;
    }

    Fixture f;
    f.state.reminders.services.dataSource = RemindersDataSource::appleReminders;
    f.state.reminders.services.leftBehind = local({ at(10, 5), at(23, 0) });
    const AppAction fellDue = AppAction::Reminders { RemindersAction::Services {
        RemindersServicesAction::LeftBehindFellDue {} } };
    f.clock->set(at(10, 4, 59));
    f.send(fellDue);
    EXPECT_EQ(f.state.reminders.services.leftBehind, local({ at(10, 5), at(23, 0) }))
        << "still to come";
    f.clock->set(at(10, 5));
    f.send(fellDue);
    EXPECT_EQ(f.state.reminders.services.leftBehind, local({ at(23, 0) })) << "due now";
    f.clock->set(at(23, 0, 1));
    f.send(fellDue);
    EXPECT_EQ(f.state.reminders.services.leftBehind, std::nullopt);
}

// Choosing the task lists anew asks for a list again where none could be made before.
TEST(AppReducer, ChoosingADataSourceForgetsAListThatCouldNotBeMade)
{
    Fixture f;
    f.state.reminders.services.appleReminders.makeList
        = { Error("cannot create", "The task lists' folder is read-only."), Status::completed };
    f.send(AppAction::Reminders { RemindersAction::Services {
        RemindersServicesAction::DataSource { RemindersDataSource::appleReminders } } });
    EXPECT_EQ(f.state.reminders.services.appleReminders.makeList, SubmittableState {});
}

TEST(AppReducer, AFinishedPullBecomesTheCardsReminder)
{
    struct Case {
        const char* name;
        std::optional<AnyDragGestureValue> value;
        std::optional<TimeInterval> expectedDuration;
    };
    const Case cases[] = {
        { "a pull past the minimum distance", pull(0, 28), 49.0 }, // 28² / 4² = 49 s
        { "above a minute, whole minutes", pull(0, 40), 60.0 }, // 100 s -> 60 s
        { "a long pull is cut to whole minutes", pull(0, 100), 600.0 }, // 625 s -> 600 s
        { "a pull short of the minimum distance", pull(0, 22), std::nullopt },
        { "no value", std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        Fixture f;
        f.state.reminders.selectedList = AnyList { "list", "List" };
        f.send(drag(DragGestureAction::Phase { DragGesturePhase::begin }));
        f.clock->advance(5);
        if (c.value)
            f.send(drag(DragGestureAction::Value { *c.value }));
        f.send(drag(DragGestureAction::Phase { DragGesturePhase::changed }));
        f.send(drag(DragGestureAction::Phase { DragGesturePhase::ended }));
        EXPECT_EQ(f.state.view.yoyo.drag.semaphore, 1) << c.name;
        if (!c.expectedDuration) {
            EXPECT_FALSE(f.state.dataEntry.editing) << c.name;
            continue;
        }
        ASSERT_TRUE(f.state.dataEntry.editing) << c.name;
        const AnyReminder& made = *f.state.dataEntry.editing;
        EXPECT_EQ(startDate(made), at(10, 0)) << c.name << ": the start is when the pull began";
        EXPECT_EQ(duration(made), c.expectedDuration) << c.name;
        EXPECT_EQ(made.listID, "list") << c.name;
        EXPECT_TRUE(made.title.empty()) << c.name;
    }
}

TEST(AppReducer, ScrollEntryStartsAReminderAndScrollsItsDuration)
{
    Fixture f;
    auto scrollCard = [&](bool presented) {
        f.send(view(ViewAction::Yoyo {
            YoyoAction::Scroll { YoyoScrollAction::DataEntryIsPresented { presented } } }));
    };
    auto scroll = [&](double height) {
        f.send(AppAction::ScrollGesture {
            ScrollGestureAction::DeltaTranslation { Size { 0, height } } });
    };

    scrollCard(true);
    ASSERT_TRUE(f.state.dataEntry.editing);
    EXPECT_EQ(startDate(*f.state.dataEntry.editing), at(10, 0));
    EXPECT_FALSE(duration(*f.state.dataEntry.editing)) << "no due date yet";

    struct Step {
        double height;
        TimeInterval expected;
    };
    // heightPerUnit is 8: one unit is a second below a minute, a minute from then on.
    const Step steps[] = { { 8 * 30, 30 }, { 8, 31 }, { 8 * 29, 60 }, { 8, 120 }, { -8 * 5, 0 } };
    for (const auto& step : steps) {
        scroll(step.height);
        EXPECT_EQ(duration(*f.state.dataEntry.editing).value_or(-1), step.expected) << step.height;
    }

    f.clock->advance(60);
    scrollCard(true);
    EXPECT_EQ(startDate(*f.state.dataEntry.editing), at(10, 0))
        << "an open entry keeps its reminder";
    scrollCard(false);
    EXPECT_FALSE(f.state.scrollGesture.startDate);
}

TEST(AppReducer, ClosingThePopoverRestsTheIconAndForgetsTheSelection)
{
    const auto clock = std::make_shared<ManualClock>(at(10, 0));
    test::AppTestStore store(stateWith(), test::rootReducer(clock));
    store.send(reminders(RemindersAction::Selection { { "A" } }),
        [](AppState& s) { s.reminders.selection = { "A" }; });
    store.send(view(ViewAction::StatusItem { StatusItemAction::Zevovozo {
                   ZevovozoAction::Status { ZevovozoStatus::hovering } } }),
        [](AppState& s) { s.view.statusItem.zevovozo.status = ZevovozoStatus::hovering; });
    store.send(actions::popoverIsPresented(true), [](AppState& s) {
        s.view.popover.isPresented = true;
        s.view.popover.wasPresentedSinceAppLaunch = true;
    });
    store.send(actions::popoverIsPresented(false), [](AppState& s) {
        s.view.popover.isPresented = false;
        s.view.statusItem.zevovozo.status = ZevovozoStatus::idle;
        s.reminders.selection.clear();
    });
}

TEST(AppReducer, APopoverOpenedOtherwiseThanByTheIconShowsOnItSoThatAClickClosesIt)
{
    // Another start, a notification or the welcome's end opens the popover with the icon at
    // rest; the icon's tap turns "selected" into "idle", which closes it.
    const auto clock = std::make_shared<ManualClock>(at(10, 0));
    test::AppTestStore store(stateWith(), test::rootReducer(clock));
    store.send(actions::popoverIsPresented(true), [](AppState& s) {
        s.view.popover.isPresented = true;
        s.view.popover.wasPresentedSinceAppLaunch = true;
        s.view.statusItem.zevovozo.status = ZevovozoStatus::selected;
    });
    // Asked again while the pointer rests on the icon: the hover keeps its look.
    store.send(view(ViewAction::StatusItem { StatusItemAction::Zevovozo {
                   ZevovozoAction::Status { ZevovozoStatus::hovering } } }),
        [](AppState& s) { s.view.statusItem.zevovozo.status = ZevovozoStatus::hovering; });
    store.send(actions::popoverIsPresented(true), [](AppState&) {});
}

TEST(AppReducer, CountdownReturnsAfterTheBlobOnlyWhenEnabled)
{
    for (bool enabled : { true, false }) {
        SCOPED_TRACE(enabled);
        const auto clock = std::make_shared<ManualClock>(at(10, 0));
        AppState state = stateWith();
        state.view.statusItem.countdownIsPresented = false;
        test::AppTestStore store(state, test::rootReducer(clock));
        store.send(AppAction::Countdown { CountdownAction::IsEnabled { enabled } },
            [&](AppState& s) { s.countdown.isEnabled = enabled; });
        store.send(drag(DragGestureAction::Phase { DragGesturePhase::begin }), [](AppState& s) {
            s.dragGesture.phase = DragGesturePhase::begin;
            s.dragGesture.startDate = at(10, 0);
            s.view.yoyo.drag.semaphore = 1;
        });
        store.send(
            view(ViewAction::Yoyo { YoyoAction::Drag { YoyoDragAction::AnimateOutDidEnd {} } }),
            [&](AppState& s) {
                s.view.yoyo.drag.semaphore = 0;
                s.view.statusItem.countdownIsPresented = enabled;
            });
    }
}

TEST(AppReducer, ASettingsReadFillsEverySliceAndOnlyTheResultReachesMiddlewares)
{
    const auto clock = std::make_shared<ManualClock>(at(10, 0));
    std::vector<AppAction> seen;
    AppState state = stateWith();
    state.reminders.selection = { "x" };
    test::AppTestStore store(state, test::rootReducer(clock),
        { [&seen](const AppState&, const AppAction& a) -> std::optional<rx::Publisher<AppAction>> {
            seen.push_back(a);
            return rx::Empty<AppAction>();
        } });

    UserSettings u = UserSettings::makeDefault(berlin, clock->now());
    u.notifications.isEnabled = true;
    u.reminders.automaticRemoval = { false, at(5, 30) };
    u.reminders.dataSource = RemindersDataSource::appleReminders;
    u.reminders.selectedList = AnyList { "l", "Later" };
    u.general.openAtLogin = true;
    u.menubar = { false, { false, 0.8 } };
    u.gesture.dragGesturePointPerInterval = 7;
    u.logging = { true, true };

    const AppAction read = actions::settingsRead(SettingsReadAction::success(u));
    store.send(read, [](AppState& s) {
        s.settings.submit.status = Status::completed;
        s.notifications.user.isEnabled = true;
        s.reminders.automaticRemoval.isEnabled = false;
        s.reminders.automaticRemoval.date = at(5, 30);
        s.reminders.services.dataSource = RemindersDataSource::appleReminders;
        s.reminders.selectedList = AnyList { "l", "Later" };
        s.settings.general.openAtLogin = true;
        s.countdown.isEnabled = false;
        s.countdown.progressBar = { false, 0.8 };
        s.dragGesture.pointPerInterval = 7;
        s.logger.isEnabled = true;
        s.logger.hideReminderDescriptions = true;
    });
    EXPECT_THAT(seen, ElementsAre(read)) << "the twelve copies are never dispatched";

    // A failed read copies nothing.
    store.send(actions::settingsRead(SettingsReadAction::failure(Error("unreadable"))),
        [](AppState& s) { s.settings.submit.error = Error("unreadable"); });
}

TEST(AppReducer, APullThatEndsWithoutChangeCountsAsNoDrag)
{
    // A card of an earlier pull still stands (its animate-out holds the count at 1); a flick
    // too fast for any change in between begins and ends at once.
    const auto clock = std::make_shared<ManualClock>(at(10, 0));
    AppState state = stateWith();
    state.dragGesture.phase = DragGesturePhase::ended;
    state.dragGesture.didEndTranslation = Size { 0, 1 };
    state.view.yoyo.drag.semaphore = 1;
    state.view.yoyo.drag.isPresented = true;
    test::AppTestStore store(state, test::rootReducer(clock));
    store.send(drag(DragGestureAction::Phase { DragGesturePhase::begin }), [](AppState& s) {
        s.dragGesture.phase = DragGesturePhase::begin;
        s.dragGesture.startDate = at(10, 0);
        s.view.yoyo.drag.semaphore = 2;
    });
    store.send(drag(DragGestureAction::Value { pull(0, 60) }),
        [](AppState& s) { s.dragGesture.value = pull(0, 60); });
    store.send(drag(DragGestureAction::Phase { DragGesturePhase::ended }), [](AppState& s) {
        s.dragGesture.phase = DragGesturePhase::ended;
        s.view.yoyo.drag.semaphore = 1; // no reminder, and the blob stays at rest
    });

    // A pull with a change ends as usual.
    store.send(drag(DragGestureAction::Phase { DragGesturePhase::begin }), [](AppState& s) {
        s.dragGesture.phase = DragGesturePhase::begin;
        s.view.yoyo.drag.semaphore = 2;
    });
    store.send(drag(DragGestureAction::Phase { DragGesturePhase::changed }), [](AppState& s) {
        s.dragGesture.phase = DragGesturePhase::changed;
        s.dragGesture.didEndTranslation.reset();
        s.view.yoyo.drag.blobOpacity = 1;
        s.view.yoyo.drag.release = YoyoRelease::pulled;
    });
    store.send(drag(DragGestureAction::Phase { DragGesturePhase::ended }),
        [](AppState& s, const AppState& actual) {
            s.dragGesture.phase = DragGesturePhase::ended;
            s.dragGesture.didEndTranslation = Size { 0, 60 };
            s.dataEntry.editing = actual.dataEntry.editing;
            // The earlier pull's card, still presented, shows the new entry.
            s.dataEntry.shown = actual.dataEntry.editing->id;
            s.view.yoyo.drag.release = YoyoRelease::animatingOut;
        });
    ASSERT_TRUE(store.state().dataEntry.editing);
    EXPECT_EQ(duration(*store.state().dataEntry.editing), 180.0) << "60² / 4² = 225 s";
}

// A short pull's release animates out until the back overlay reports its end, which the
// store takes once; a pull begun before that report ends it itself, so the count of drags in
// flight stays right whichever comes first. Either way the countdown returns, as after any
// animate-out.
TEST(AppReducer, AReleaseAnimatesOutUntilItsEndOrTheNextBegin)
{
    const auto clock = std::make_shared<ManualClock>(at(10, 0));
    const AppAction releaseDidEnd
        = view(ViewAction::Yoyo { YoyoAction::Drag { YoyoDragAction::ReleaseDidEnd {} } });
    // A pull of 15 points, too short for a card.
    auto shortPull = [&](test::AppTestStore& store, std::int64_t semaphoreAtBegin, bool endsLast) {
        store.send(drag(DragGestureAction::Phase { DragGesturePhase::begin }), [&](AppState& s) {
            s.dragGesture.phase = DragGesturePhase::begin;
            s.dragGesture.startDate = at(10, 0);
            s.view.yoyo.drag.semaphore = semaphoreAtBegin;
            s.view.yoyo.drag.release = YoyoRelease::none;
            if (endsLast)
                s.view.statusItem.countdownIsPresented = true;
        });
        store.send(drag(DragGestureAction::Value { pull(0, 15) }),
            [](AppState& s) { s.dragGesture.value = pull(0, 15); });
        store.send(drag(DragGestureAction::Phase { DragGesturePhase::changed }), [](AppState& s) {
            s.dragGesture.phase = DragGesturePhase::changed;
            s.dragGesture.didEndTranslation.reset();
            s.view.yoyo.drag.release = YoyoRelease::pulled;
        });
        store.send(drag(DragGestureAction::Phase { DragGesturePhase::ended }), [](AppState& s) {
            s.dragGesture.phase = DragGesturePhase::ended;
            s.dragGesture.didEndTranslation = Size { 0, 15 };
            s.view.yoyo.drag.release = YoyoRelease::animatingOut;
        });
    };
    AppState state = stateWith();
    state.countdown.isEnabled = true;
    state.view.statusItem.countdownIsPresented = false;
    {
        SCOPED_TRACE("ended by its report");
        test::AppTestStore store(state, test::rootReducer(clock));
        shortPull(store, 1, false);
        store.send(releaseDidEnd, [](AppState& s) {
            s.view.yoyo.drag.semaphore = 0;
            s.view.yoyo.drag.release = YoyoRelease::none;
            s.view.statusItem.countdownIsPresented = true;
        });
        store.send(releaseDidEnd); // reported twice: nothing more comes down
    }
    {
        SCOPED_TRACE("ended by the next begin");
        test::AppTestStore store(state, test::rootReducer(clock));
        shortPull(store, 1, false);
        shortPull(store, 1, true); // raised by the begin, lowered for the last release
        store.send(releaseDidEnd, [](AppState& s) {
            s.view.yoyo.drag.semaphore = 0;
            s.view.yoyo.drag.release = YoyoRelease::none;
        });
        // The first release's report, late: it is over already.
        store.send(releaseDidEnd);
    }
}

namespace {

AppAction dragCardPresented(bool value)
{
    return view(ViewAction::Yoyo { YoyoAction::Drag { YoyoDragAction::IsPresented { value } } });
}
AppAction entry(DataEntryAction action)
{
    return AppAction::DataEntry { std::move(action) };
}
AppAction createSubmit(std::set<AnyReminder> reminders)
{
    return items(RemindersItemsAction::Create {
        RemindersItemsAction::CreateAction::Submit { ReminderSet(std::move(reminders)) } });
}
// The data source's answer to the creation of `reminder`, naming it: refused with `failure`,
// else made.
AppAction createAnswer(const AnyReminder& reminder, std::optional<Error> failure)
{
    using Create = RemindersItemsAction::CreateAction;
    const ReminderSet submitted { reminder };
    return items(RemindersItemsAction::Create { Create::answer(submitted,
        failure ? RequestResult<ReminderSet>::failure(*failure)
                : RequestResult<ReminderSet>::success(submitted)) });
}

} // namespace

// Two cards' saves with the data source at once (a slow one: the task lists while the first list
// is made). The first card was hidden while its save waited, so its answer is the popover's; the
// second card waits for its own. In either order of the answers, the second card takes only its
// own answer: another's failure is neither shown on it nor lets it save again (which would create
// it twice), another's success does not end its wait, and a failure fails only what it answers.
TEST(AppReducer, EachCardSaveTakesOnlyTheAnswerToItsOwnCreation)
{
    const Error full("disk full (SQLITE_FULL)", "The disk is full.");
    const AnyReminder tea = reminder("A", "Tea");
    const AnyReminder milk = reminder("B", "Milk");
    using Change = std::function<void(AppState&)>;
    const auto failed = [&](const AnyReminder& r) {
        return FailedReminderChange { FailedReminderChange::Operation::create, r, full };
    };
    struct Answer {
        const char* name;
        AppAction action;
        Change change;
    };
    struct Case {
        const char* name;
        std::vector<Answer> answers;
    };
    const Case cases[] = {
        { "the first refused while the second waits",
            {
                { "tea refused", createAnswer(tea, full),
                    [&](AppState& s) {
                        s.remindersStore.items.error = full;
                        s.remindersStore.items.submittedValues.create = ReminderSet { milk };
                        s.remindersStore.failedItems = { { "A", failed(tea) } };
                    } },
                { "milk made", createAnswer(milk, std::nullopt),
                    [](AppState& s) {
                        s.remindersStore.answeredChanges.insert("B");
                        s.dataEntry.awaitedSave.reset();
                        s.dataEntry.made = "B";
                    } },
            } },
        { "the first made, then the second refused",
            {
                { "tea made", createAnswer(tea, std::nullopt),
                    [](AppState& s) { s.remindersStore.answeredChanges.insert("A"); } },
                { "milk refused", createAnswer(milk, full),
                    [&](AppState& s) {
                        s.remindersStore.items.error = full;
                        // The tea's creation, made, is listed until a read shows it.
                        s.remindersStore.items.submittedValues.create = ReminderSet { tea };
                        s.remindersStore.failedItems = { { "B", failed(milk) } };
                        s.dataEntry.awaitedSave.reset();
                        s.dataEntry.failure = DataEntryFailure { "B", full };
                    } },
            } },
        { "the second answered first, then the first refused",
            {
                { "milk made", createAnswer(milk, std::nullopt),
                    [](AppState& s) {
                        s.remindersStore.answeredChanges.insert("B");
                        s.dataEntry.awaitedSave.reset();
                        s.dataEntry.made = "B";
                    } },
                { "tea refused", createAnswer(tea, full),
                    [&](AppState& s) {
                        s.remindersStore.items.error = full;
                        s.remindersStore.items.submittedValues.create = ReminderSet { milk };
                        s.remindersStore.failedItems = { { "A", failed(tea) } };
                    } },
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto clock = std::make_shared<ManualClock>(at(10, 0));
        test::AppTestStore store(stateWith(), test::rootReducer(clock));
        const auto takeView = [](AppState& s, const AppState& actual) { s.view = actual.view; };
        // The pull's card saves the tea and waits; hidden by anything else, it goes.
        store.send(dragCardPresented(true), takeView);
        store.send(entry(DataEntryAction::Editing { tea }), [&](AppState& s) {
            s.dataEntry.editing = tea;
            s.dataEntry.shown = "A";
        });
        store.send(entry(DataEntryAction::Handled { "A" }),
            [](AppState& s) { s.dataEntry.handled = "A"; });
        store.send(createSubmit({ tea }), [&](AppState& s) {
            s.remindersStore.items.status = Status::loading;
            s.remindersStore.items.submittedValues.create = ReminderSet { tea };
            s.dataEntry.awaitedSave = "A";
        });
        store.send(dragCardPresented(false), takeView);
        // The next pull's card saves the milk, the tea's answer still to come.
        store.send(dragCardPresented(true), takeView);
        store.send(entry(DataEntryAction::Editing { milk }), [&](AppState& s) {
            s.dataEntry.editing = milk;
            s.dataEntry.shown = "B";
        });
        store.send(entry(DataEntryAction::Handled { "B" }),
            [](AppState& s) { s.dataEntry.handled = "B"; });
        store.send(createSubmit({ milk }), [&](AppState& s) {
            s.remindersStore.items.submittedValues.create = ReminderSet { tea, milk };
            s.dataEntry.awaitedSave = "B";
        });
        for (const Answer& answer : c.answers) {
            SCOPED_TRACE(answer.name);
            store.send(answer.action, [&](AppState& s) {
                s.remindersStore.items.status = Status::completed;
                answer.change(s);
            });
            const bool milkFailed = store.state().remindersStore.failedItems.contains("B");
            EXPECT_EQ(entryMayBeSaved(store.state().dataEntry), milkFailed)
                << "saved again only where its own save failed";
        }
    }
}

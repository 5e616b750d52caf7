/*
 * Checks the connectors behind time entry: pulling the status item icon, the time label and the
 * blob drawn during the pull, the data-entry cards that save the result, and the scroll extra.
 * Most tests start from initialState, set the fields a connector reads, and compare the
 * connector's mapState output. Others turn view actions into app actions with mapAction, dispatch
 * them into a store from makeStore that runs the real reducer, and read the result back through
 * another connector. Tests that compare dates hand the fixture's clock to the connectors that take
 * one and advance it themselves.
 */
#include "ConnectorsTestSupport.hpp"

#include "core/connectors/MenuBarConnectors.hpp"
#include "core/connectors/ScrollEntryConnectors.hpp"
#include "core/connectors/TimeEntryConnectors.hpp"
#include "entry/DataEntrySlice.hpp"
#include "support/AppTestStore.hpp"

#include <gmock/gmock.h>

#include <cmath>

using namespace tidemark;
using namespace tidemark::Connectors;
using test::ConnectorsTest;
using test::reminder;

namespace {

// Builds a drag sample whose predicted end equals its translation, so a connector gets the same
// pull whichever of the two fields it reads.
AnyDragGestureValue pull(double width, double height)
{
    AnyDragGestureValue value;
    value.translation = { width, height };
    value.predictedEndTranslation = value.translation;
    return value;
}

// Adds nothing of its own: clock, calendar, makeStore, initialState, now and in all come from
// ConnectorsTest.
class TimeEntryConnectors : public ConnectorsTest { };

} // namespace

// A pull as the icon reports it: each sample goes through the icon's filters on its view
// state, the filtered actions through its connector into the real reducer, and the time
// label reads the result through its own connector.
TEST_F(TimeEntryConnectors, APullThroughTheIconFiltersValuesAndShowsTheLabelPastTheMinimum)
{
    // One pull sample and what it should cause: whether the icon sent a phase action and a value
    // action, whether the label is shown and past the minimum, and the interval it shows.
    struct Step {
        const char* name;
        DragGesturePhase phase;
        Size translation;
        bool phaseSent;
        bool valueSent;
        bool labelShown;
        bool beyondMinimum;
        TimeInterval interval;
    };
    using P = DragGesturePhase;
    // Points per interval 4 (step² 16), minimum distance 22 (484).
    const Step steps[] = {
        { "begin at the icon", P::begin, { 0, 0 }, true, true, false, false, 0 },
        { "a change of 9 is filtered", P::changed, { 3, 0 }, true, false, false, false, 0 },
        { "a change of 16 is filtered", P::changed, { 4, 0 }, false, false, false, false, 0 },
        { "a change of 17 goes through", P::changed, { 4, 1 }, false, true, false, false, 1 },
        { "exactly the minimum is not beyond it", P::changed, { 22, 0 }, false, true, false, false,
            30 },
        { "beyond the minimum shows the label", P::changed, { 23, 0 }, false, true, true, true,
            33 },
        { "above a minute snaps to minutes", P::changed, { 40, 30 }, false, true, true, true, 120 },
        { "a pull shrinking back is sent too", P::changed, { 30, 30 }, false, true, true, true,
            60 },
        { "release hides the label", P::ended, { 30, 30 }, true, false, false, true, 60 },
    };

    auto store = makeStore();
    const StatusItemConnector icon { clock, calendar };
    const YoyoTimeViewConnector label { clock };
    // Taken before the first advance, so the begin sample lands at begin plus 100 ms. Every later
    // step still expects that date because the label counts from the pull's start, while the clock
    // keeps moving.
    const Date begin = now();
    for (const auto& step : steps) {
        clock->advance(0.1);
        // The filters see the view state from before this sample's actions, so each sample is
        // judged against what the store held after the previous one.
        const auto before = store->state();
        // Returns the actions the icon would send for this phase and value; a filtered sample
        // gives fewer actions or none.
        const auto sent = statusItemDragActions(icon.mapState(before), step.phase,
            pull(step.translation.width, step.translation.height));
        bool phaseSent = false;
        bool valueSent = false;
        for (const auto& action : sent) {
            phaseSent
                = phaseSent || caseOf<StatusItemConnectingView::Action::DragGestureStatus>(action);
            valueSent
                = valueSent || caseOf<StatusItemConnectingView::Action::DragGestureValue>(action);
            // Each action is mapped to an app action and run through the reducer, so later samples
            // and the label see its effect.
            store->dispatch(icon.mapAction(action));
        }
        // A phase action goes out only when the phase differs from the stored one: begin, the
        // first changed sample and ended send it, while later changed samples do not.
        EXPECT_EQ(phaseSent, step.phaseSent) << step.name;
        // Values are filtered by squared distance from the last value that reached the store,
        // since filtered ones are never dispatched. From (0,0), (3,0) gives 9 and (4,0) gives 16,
        // so both are dropped, while (4,1) gives 17 and is sent. The shrink from (40,30) to
        // (30,30) is a change of 100, so it goes through too. The ended sample sends no value.
        EXPECT_EQ(valueSent, step.valueSent) << step.name;

        // The label reads the store only after every action of the sample has been dispatched.
        const auto shown = label.mapState(store->state());
        EXPECT_EQ(shown.isPresented, step.labelShown) << step.name;
        // Past the minimum means strictly greater: (22,0) is exactly 22 and not past it, but
        // (23,0) is. On release the label hides, yet the pull stays past the minimum and keeps its
        // last interval of 60.
        EXPECT_EQ(shown.translationDistanceIsGreaterThanMinimum, step.beyondMinimum) << step.name;
        EXPECT_EQ(shown.timeInterval, step.interval) << step.name;
        EXPECT_EQ(shown.startDate, begin + std::chrono::milliseconds(100))
            << step.name << ": the pull's start, not now";
    }
    // Releasing past the minimum leaves an entry being edited whose duration is the last interval
    // shown, 60.
    ASSERT_TRUE(store->state().dataEntry.editing) << "a pull past the minimum enters a reminder";
    EXPECT_EQ(duration(*store->state().dataEntry.editing), 60.0);
}

TEST_F(TimeEntryConnectors, TheLabelIsShownOnlyForAPullBeyondTheMinimumThatHasNotEnded)
{
    // A phase of nullopt is a pull with no phase stored; a translation of nullopt leaves no drag
    // value at all.
    struct Case {
        const char* name;
        std::optional<DragGesturePhase> phase;
        std::optional<Size> translation;
        bool shown;
        bool beyondMinimum;
    };
    using P = DragGesturePhase;
    // Short pulls of (10,10) measure about 14.1, under the minimum of 22; long ones measure 30,
    // and (-30,0) shows the distance ignores direction. Only ended hides a long pull, which still
    // counts as past the minimum.
    const Case cases[] = {
        { "no value", std::nullopt, std::nullopt, false, false },
        { "short pull, no phase", std::nullopt, Size { 10, 10 }, false, false },
        { "short pull, begin", P::begin, Size { 10, 10 }, false, false },
        { "short pull, changed", P::changed, Size { 10, 10 }, false, false },
        { "short pull, ended", P::ended, Size { 10, 10 }, false, false },
        { "long pull, no phase", std::nullopt, Size { 0, 30 }, true, true },
        { "long pull, begin", P::begin, Size { 0, 30 }, true, true },
        { "long pull, changed", P::changed, Size { -30, 0 }, true, true },
        { "long pull, ended", P::ended, Size { 0, 30 }, false, true },
    };
    const YoyoTimeViewConnector label { clock };
    for (const auto& c : cases) {
        // Each case starts from a fresh state, so no case sees the previous one's phase or value.
        AppState state = initialState();
        state.dragGesture.phase = c.phase;
        if (c.translation)
            state.dragGesture.value = pull(c.translation->width, c.translation->height);
        const auto shown = label.mapState(state);
        EXPECT_EQ(shown.isPresented, c.shown) << c.name;
        EXPECT_EQ(shown.translationDistanceIsGreaterThanMinimum, c.beyondMinimum) << c.name;
    }

    // A state with no drag value gives a zero interval.
    const auto idle = label.mapState(initialState());
    EXPECT_EQ(idle.timeInterval, 0.0);
    EXPECT_EQ(idle.startDate, now()) << "before any pull the label counts from now";
    EXPECT_EQ(idle.formatter, initialState().settings.general.relativeTimeFormatter)
        << "the settings' formatter itself, not a copy";
}

TEST_F(TimeEntryConnectors, TheCardShowsTheEnteredReminderAndSavesItAsOneCreateRequest)
{
    const DragDataEntryConnector card;
    AppState state = initialState();
    // With the drag card not presented, progress is 0; presenting it moves progress straight to 1.
    EXPECT_EQ(card.mapState(state).progress, 0.0);
    state.view.yoyo.drag.isPresented = true;
    // Editing supplies the card's reminder and handled supplies its saved id. The two need not
    // match, as here, where handled names an earlier entry.
    state.dataEntry.editing = reminder("r", in(300));
    state.dataEntry.handled = "earlier";
    const auto shown = card.mapState(state);
    EXPECT_EQ(shown.progress, 1.0);
    EXPECT_EQ(shown.reminder, state.dataEntry.editing);
    EXPECT_EQ(shown.saved, "earlier");
    EXPECT_EQ(shown.position, DataEntryPosition::belowMenubar);

    using A = DragDataEntryConnectingView::Action;
    const AnyReminder r = reminder("r", in(300));
    // IsPresented, Reminder and SaveID each map to a single app action on the yoyo drag view state
    // or the data-entry slice.
    EXPECT_EQ(card.mapAction(A::IsPresented { true }),
        actions::viewAction(
            ViewAction::Yoyo { YoyoAction::Drag { YoyoDragAction::IsPresented { true } } }));
    EXPECT_EQ(card.mapAction(A::Reminder { std::nullopt }),
        AppAction(AppAction::DataEntry { DataEntryAction::Editing { std::nullopt } }));
    EXPECT_EQ(card.mapAction(A::SaveID { "r" }),
        AppAction(AppAction::DataEntry { DataEntryAction::Handled { "r" } }));

    // Save runs through the real reducer: the reminder becomes the only pending create, and the
    // reminders store turns to loading.
    auto store = makeStore();
    store->dispatch(card.mapAction(A::Save { r }));
    EXPECT_EQ(
        store->state().remindersStore.items.submittedValues.create, std::set<AnyReminder> { r });
    EXPECT_EQ(store->state().remindersStore.items.status, Status::loading);
}

TEST_F(TimeEntryConnectors, TheBlobSpringsBackToAUnitVectorAndAZeroPullStaysAtItsStart)
{
    struct Case {
        Size translation;
        Size expected;
    };
    // Each translation is scaled to length 1: (30,40) has length 50 and gives (0.6,0.8), (-3,0)
    // gives (-1,0), and (0,-0.5) is stretched to (0,-1). A zero vector has no length to divide by
    // and stays (0,0).
    const Case cases[] = {
        { { 30, 40 }, { 0.6, 0.8 } },
        { { -3, 0 }, { -1, 0 } },
        { { 0, 0 }, { 0, 0 } }, // no direction: never NaN
        { { 0, -0.5 }, { 0, -1 } },
    };
    const YoyoAnimationConnector animation;
    for (const auto& c : cases) {
        const auto action = animation.mapAction(
            YoyoAnimation::Action::AnimateTranslationToStart { c.translation });
        // caseAt gives a pointer to the nested DidEndTranslation case or null, so a wrong action
        // fails the ASSERT instead of being read.
        const auto* end
            = caseAt<AppAction::DragGesture, DragGestureAction::DidEndTranslation>(action);
        ASSERT_TRUE(end);
        const auto& sent = end->translation;
        ASSERT_TRUE(sent);
        EXPECT_DOUBLE_EQ(sent->width, c.expected.width);
        EXPECT_DOUBLE_EQ(sent->height, c.expected.height);
        EXPECT_FALSE(std::isnan(sent->width) || std::isnan(sent->height));
    }

    using A = YoyoAnimation::Action;
    // Wraps a yoyo drag action in the view action path, for the comparisons below.
    auto yoyoDrag = [](YoyoDragAction a) {
        return actions::viewAction(ViewAction::Yoyo { YoyoAction::Drag { a } });
    };
    // The other animation actions each map one to one, to a view action or to the popover's
    // presented flag.
    EXPECT_EQ(animation.mapAction(A::ZevovozoStatus { ZevovozoStatus::longHold }),
        actions::viewAction(ViewAction::StatusItem {
            StatusItemAction::Zevovozo { ZevovozoAction::Status { ZevovozoStatus::longHold } } }));
    EXPECT_EQ(animation.mapAction(A::BlobOpacity { 0.25 }),
        yoyoDrag(YoyoDragAction::BlobOpacity { 0.25 }));
    EXPECT_EQ(
        animation.mapAction(A::PopoverIsPresented { true }), actions::popoverIsPresented(true));
    EXPECT_EQ(animation.mapAction(A::BlobOpacityAnimationDidFinish {}),
        yoyoDrag(YoyoDragAction::AnimateOutDidEnd {}));
}

TEST_F(TimeEntryConnectors, TheBlobStartsOnTheIconAndEndsWhereThePullRests)
{
    AppState state = initialState();
    const YoyoBlobConnector blob;
    const YoyoAnimationConnector animation;
    // The blob is 16 by 16 and centred on the centre of the drag frame, so a zero rectangle gives
    // an origin of (-8,-8).
    EXPECT_EQ(blob.mapState(state).startFrame, Rect(-8, -8, 16, 16))
        << "no drag frame yet: centred on a zero rectangle";
    EXPECT_EQ(animation.mapState(state).translation, Size {}) << "always present";

    state.view.statusItem.dragFrame = Rect(100, 0, 24, 22);
    state.dragGesture.value = pull(5, 50);
    // Drag frame (100,0,24,22) has its centre at (112,11); subtracting half the blob's 16 gives
    // (104,3).
    EXPECT_EQ(blob.mapState(state).startFrame, Rect(104, 3, 16, 16));
    // The blob carries the raw pull, while the animation takes the resting translation once one is
    // set.
    EXPECT_EQ(blob.mapState(state).translation, (Size { 5, 50 }));
    state.dragGesture.didEndTranslation = Size { 0.1, 0.99 };
    EXPECT_EQ(animation.mapState(state).translation, (Size { 0.1, 0.99 }))
        << "the resting translation wins";

    state.view.yoyo.drag.isPresented = true;
    state.view.yoyo.drag.blobOpacity = 0.4;
    // The front and back overlays are built from connectors tested on their own, so their parts
    // must equal those connectors' output on the same state.
    const auto front = YoyoFrontConnector {}.mapState(state);
    const auto back = YoyoBackConnector { clock }.mapState(state);
    EXPECT_EQ(front.blobView, blob.mapState(state));
    EXPECT_TRUE(front.blobView.isSmall);
    EXPECT_EQ(front.animation.blobOpacity, 0.4);
    EXPECT_EQ(back.dataEntry, DragDataEntryConnector {}.mapState(state));
    EXPECT_EQ(back.timeView, YoyoTimeViewConnector { clock }.mapState(state));

    // Actions from the overlay's cases are unwrapped and handed to the inner connector, giving the
    // same app action as calling that connector directly.
    const YoyoFrontView::Action fromCard
        = YoyoOverlayActionCases::DataEntry { DragDataEntryConnectingView::Action::SaveID { "x" } };
    EXPECT_EQ(YoyoFrontConnector {}.mapAction(fromCard),
        DragDataEntryConnector {}.mapAction(DragDataEntryConnectingView::Action::SaveID { "x" }));
    const YoyoBackView::Action fromAnimation
        = YoyoOverlayActionCases::Animation { YoyoAnimation::Action::BlobOpacity { 0 } };
    EXPECT_EQ(YoyoBackConnector { clock }.mapAction(fromAnimation),
        YoyoAnimationConnector {}.mapAction(YoyoAnimation::Action::BlobOpacity { 0 }));
}

TEST_F(TimeEntryConnectors, TheScrollExtrasFrameBecomesTheScrollBoundsNotTheScrollFrame)
{
    auto store = makeStore();
    const ScrollMenuBarExtraConnector extra;
    using A = ScrollMenuBarExtraConnectingView::Action;
    // The extra's frame is stored as scrollBounds, while scrollFrame stays unset.
    store->dispatch(extra.mapAction(A::Frame { Rect(300, 0, 22, 22) }));
    EXPECT_EQ(store->state().view.statusItem.scrollBounds, Rect(300, 0, 22, 22));
    EXPECT_EQ(store->state().view.statusItem.scrollFrame, std::nullopt);

    store->dispatch(extra.mapAction(A::IsPresented { true }));
    EXPECT_TRUE(store->state().view.yoyo.scroll.isPresented);
    store->dispatch(extra.mapAction(A::DeltaTranslation { { 0, 8 } }));
    EXPECT_EQ(store->state().scrollGesture.deltaTranslation, (Size { 0, 8 }));
    // After these actions the extra's mapped state is still the default one.
    EXPECT_EQ(extra.mapState(store->state()), ScrollMenuBarExtraConnectingView::State {});
}

// With the task lists chosen, both cards say why nothing can be saved when there is no list
// to put the reminder in and none could be made, the list in use is gone, the lists could not
// be read, or access to them was refused (then the way on, not the failed read's inner words);
// with the local store, before anything is known, or while a list is being made where there
// was none (the save waits for it), they do not hold back.
TEST_F(TimeEntryConnectors, TheCardsSayWhyTheyCannotSaveWhenTheTaskListsHaveNoListForIt)
{
    const AnyList work { "work", "Work" };
    const AnyList home { "home", "Home" };
    // reasonHas is a piece the reason must contain and reasonLacks a piece it must not, such as
    // the failure's inner text or its path. making is the state of the request that makes a list:
    // an error and a status.
    struct Case {
        const char* name;
        RemindersDataSource dataSource;
        RemindersStore::Sources sources;
        std::optional<Error> sourcesError;
        std::optional<AnyList> selected;
        std::optional<std::string> reasonHas; // a part of the reason; none: it can save
        AppleRemindersAuthorization authorization = AppleRemindersAuthorization::fullAccess;
        const char* reasonLacks = nullptr;
        SubmittableState making = {};
    };
    // The first text is the failure's inner detail and the second the words shown to the user.
    // When no shown words are given, the reason comes from the situation instead, such as refused
    // access or the general message.
    const Error readOnly("cannot create /home/a/.local/share/calendars/tidemark: Read-only",
        "The task lists' folder is read-only.");
    // Saving is held back only with the task lists as data source. A list still being made lets
    // the card save even after an earlier failure, while a finished attempt that failed blocks it.
    // Refused access blocks saving even when lists were read before.
    const Case cases[] = {
        { "local store", RemindersDataSource::local, std::set<AnySource> {}, std::nullopt,
            std::nullopt, std::nullopt },
        { "task lists not read yet", RemindersDataSource::appleReminders, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt },
        { "an account without lists, a list to be made", RemindersDataSource::appleReminders,
            std::set { AnySource { "s", "Account", {} } }, std::nullopt, std::nullopt,
            std::nullopt },
        { "no account at all, a list being made", RemindersDataSource::appleReminders,
            std::set<AnySource> {}, std::nullopt, std::nullopt, std::nullopt,
            AppleRemindersAuthorization::fullAccess, nullptr, { std::nullopt, Status::loading } },
        { "no list, and none could be made", RemindersDataSource::appleReminders,
            std::set { AnySource { "s", "Account", {} } }, std::nullopt, std::nullopt,
            "Can't save. No task list could be made. The task lists' folder is read-only. "
            "Settings → Sync can try again.",
            AppleRemindersAuthorization::fullAccess, "/home/a", { readOnly, Status::completed } },
        { "no list, made again after a failure", RemindersDataSource::appleReminders,
            std::set<AnySource> {}, std::nullopt, std::nullopt, std::nullopt,
            AppleRemindersAuthorization::fullAccess, nullptr, { readOnly, Status::loading } },
        { "the list in use is there", RemindersDataSource::appleReminders,
            std::set { AnySource { "s", "Account", { work } } }, std::nullopt, work, std::nullopt },
        { "the list in use is gone", RemindersDataSource::appleReminders,
            std::set { AnySource { "s", "Account", { home } } }, std::nullopt, work,
            "Can't save. The list “Work” is gone. Choose another in Settings → Sync." },
        // What the read's failure means, never its own words.
        { "the lists could not be read, and why is known", RemindersDataSource::appleReminders,
            std::nullopt,
            Error("cannot read /home/a/.local/share/calendars/x.ics: Permission denied",
                "The task file couldn't be written. Check its folder's permissions."),
            std::nullopt,
            "Can't save. The task file couldn't be written. Check its folder's permissions.",
            AppleRemindersAuthorization::fullAccess, "/home/a" },
        { "the lists could not be read for no known reason", RemindersDataSource::appleReminders,
            std::nullopt, Error("std::bad_alloc"), std::nullopt,
            "Can't save. Something went wrong. Try again, or Report a Bug under Settings → Other.",
            AppleRemindersAuthorization::fullAccess, "bad_alloc" },
        { "access refused", RemindersDataSource::appleReminders, std::nullopt,
            Error("task lists access request failed"), std::nullopt,
            "Can't save. Access to the task lists was refused. Ask again in Settings → Sync.",
            AppleRemindersAuthorization::denied, "request failed" },
        { "access refused, lists read before", RemindersDataSource::appleReminders,
            std::set { AnySource { "s", "Account", { work } } }, std::nullopt, work,
            "Ask again in Settings → Sync", AppleRemindersAuthorization::denied },
        { "refused, with the local store in use", RemindersDataSource::local, std::nullopt,
            Error("task lists access request failed"), std::nullopt, std::nullopt,
            AppleRemindersAuthorization::denied },
    };
    for (const auto& c : cases) {
        // Both cards are presented on the same state with the same typed entry, so any difference
        // in their reasons comes from the connectors alone.
        AppState state = initialState();
        state.reminders.services.dataSource = c.dataSource;
        state.remindersStore.sources.value = c.sources;
        state.remindersStore.sources.error = c.sourcesError;
        state.reminders.selectedList = c.selected;
        state.reminders.services.appleReminders.authorization = c.authorization;
        state.reminders.services.appleReminders.makeList = c.making;
        state.dataEntry.editing = reminder("r", in(300), "Typed");
        state.view.yoyo.drag.isPresented = true;
        state.view.yoyo.scroll.dataEntryIsPresented = true;
        const auto drag = DragDataEntryConnector {}.mapState(state);
        const auto scroll = YoyoScrollFrontConnector { clock }.mapState(state);
        // The pull's card and the scroll's card must give the same reason, or both give none.
        EXPECT_EQ(drag.cannotSave, scroll.cannotSave) << c.name;
        EXPECT_EQ(drag.reminder->title, "Typed") << c.name << ": the card keeps its text";
        if (!c.reasonHas) {
            EXPECT_EQ(drag.cannotSave, std::nullopt) << c.name;
            continue;
        }
        ASSERT_TRUE(drag.cannotSave) << c.name;
        // Every reason contains the common prefix as well as its own part.
        EXPECT_THAT(*drag.cannotSave, testing::HasSubstr("Can't save")) << c.name;
        EXPECT_THAT(*drag.cannotSave, testing::HasSubstr(*c.reasonHas)) << c.name;
        if (c.reasonLacks) {
            EXPECT_THAT(*drag.cannotSave, testing::Not(testing::HasSubstr(c.reasonLacks)))
                << c.name;
        }
    }
}

// One rule for both cards, kept in the data-entry slice: an entry is created at most once,
// and one let go is not created afterwards, whichever card saved or let it go (the pull's and
// the scroll's show the same entry and read the same mark).
TEST_F(TimeEntryConnectors, BothCardsSaveAnEntryOnceByTheDataEntrySlicesMark)
{
    const AnyReminder first = reminder("first", in(300));
    const AnyReminder second = reminder("second", in(600));
    AppState state = initialState();
    state.dataEntry.editing = first;
    // AppTestStore runs the real root reducer with the fixture's clock; each send below comes with
    // the change to the state that the action should make.
    test::AppTestStore store(state, test::rootReducer(clock));
    const DragDataEntryConnector drag;
    const YoyoScrollFrontConnector scroll { clock };
    // Whether each card, as its connector shows the state now, may still save its entry.
    auto mayBeSaved = [&] {
        const auto onDrag = drag.mapState(store.state());
        const auto onScroll = scroll.mapState(store.state());
        return std::pair { entryMayBeSaved(onDrag.saved, onDrag.reminder),
            entryMayBeSaved(onScroll.saved, onScroll.reminder) };
    };
    using Both = std::pair<bool, bool>;
    EXPECT_EQ(mayBeSaved(), (Both { true, true })) << "a new entry";

    // Saving on the pull's card marks the entry's id as handled, which closes the entry on the
    // scroll card as well.
    store.send(drag.mapAction(DragDataEntryConnectingView::Action::SaveID { first.id }),
        [&](AppState& s) { s.dataEntry.handled = first.id; });
    EXPECT_EQ(mayBeSaved(), (Both { false, false })) << "saved by the pull's card";

    // A new entry reopens both cards: handled still names the first entry, and the mark holds only
    // for the id it names.
    store.send(AppAction::DataEntry { DataEntryAction::Editing { second } },
        [&](AppState& s) { s.dataEntry.editing = second; });
    EXPECT_EQ(mayBeSaved(), (Both { true, true })) << "the next entry is open again";

    // The scroll card's SaveID sets the same handled mark that the pull's card does.
    store.send(scroll.mapAction(YoyoScrollFrontView::Action::SaveID { second.id }),
        [&](AppState& s) { s.dataEntry.handled = second.id; });
    EXPECT_EQ(mayBeSaved(), (Both { false, false })) << "let go on the scroll card";
    // A repeat SaveID for the entry already handled, sent with no state change given.
    store.send(scroll.mapAction(YoyoScrollFrontView::Action::SaveID { second.id }));
}

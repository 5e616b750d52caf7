/*
 * Checks the connector between the application state and the scroll-gesture entry card in both
 * directions. mapState reads the data-entry, gesture and status-item slices into the card's view
 * state, and mapAction turns each card action into one root action. The tests build a store from a
 * state, dispatch mapped actions through it and read the result back. This checks both directions
 * together against the fixture's settable clock.
 */
#include "ConnectorsTestSupport.hpp"

#include "core/connectors/ScrollEntryConnectors.hpp"

using namespace tidemark;
using namespace tidemark::Connectors;
using test::ConnectorsTest;

namespace {

// Fixture that adds two helpers to ConnectorsTest. The connector is rebuilt from the shared clock
// on every call, so advancing the clock shows in the next mapState.
class ScrollEntryConnectors : public ConnectorsTest {
protected:
    YoyoScrollFrontConnector connector() const { return { clock }; }
    // Builds the nested root action that opens or closes data entry from the scroll card. It
    // starts an entry through the store and is also an expected mapAction result in the table
    // below.
    static AppAction scrollCard(bool presented)
    {
        return AppAction::View { ViewAction::Yoyo {
            YoyoAction::Scroll { YoyoScrollAction::DataEntryIsPresented { presented } } } };
    }
};

using A = YoyoScrollFrontView::Action;

} // namespace

TEST_F(ScrollEntryConnectors, WithNoEntryTheCardShowsNowAZeroIntervalAndAZeroFrame)
{
    AppState state = initialState();
    // Without an entry under way, the start date is the clock's current time and every other field
    // is empty, zero or false. Only the formatter comes from the settings.
    const YoyoScrollFrontView::State mapped = connector().mapState(state);
    EXPECT_EQ(mapped.startDate, now());
    EXPECT_EQ(mapped.timeInterval, 0);
    EXPECT_EQ(mapped.reminder, std::nullopt);
    EXPECT_EQ(mapped.startFrame, Rect {});
    EXPECT_EQ(mapped.deltaTranslation, (Size { 0, 0 }));
    EXPECT_EQ(mapped.deltaCount, 0u);
    EXPECT_FALSE(mapped.isPresented);
    EXPECT_FALSE(mapped.dataEntryIsPresented);
    EXPECT_EQ(mapped.formatter, state.settings.general.relativeTimeFormatter);

    // "Now" moves with the clock while no entry is under way.
    clock->advance(5);
    EXPECT_EQ(connector().mapState(state).startDate, now());
}

TEST_F(ScrollEntryConnectors, AnEntryCarriesItsStartIntervalFrameAndTheSelectedList)
{
    struct Case {
        const char* name;
        std::optional<AnyList> selected;
        std::optional<std::string> listID;
    };
    const Case cases[] = {
        { "a selected list is the reminder's list", AnyList { "l", "List" }, "l" },
        { "without one the reminder has none", std::nullopt, std::nullopt },
    };
    // Each case runs on a fresh state and store, so one case's selected list cannot reach the
    // other.
    for (const Case& c : cases) {
        AppState state = initialState();
        state.reminders.selectedList = c.selected;
        // The status item's frame is stored before the card opens, and the card reports it back
        // unchanged as its start frame.
        state.view.statusItem.scrollFrame = Rect(1400, 0, 56, 24);
        auto store = makeStore(state);
        // Opening data entry starts the entry. Reading now() right after gives its start, because
        // the clock has not moved yet.
        store->dispatch(scrollCard(true));
        const Date start = now();
        // The start date stays put after the clock moves on, unlike the empty case where "now"
        // follows the clock.
        clock->advance(30);
        // Four equal downward deltas of 24 points, 96 in all. The test expects an interval of 12
        // and a count of four, so equal deltas are not merged.
        for (int notch = 0; notch < 4; ++notch)
            store->dispatch(connector().mapAction(A::DeltaTranslation { { 0, 24 } }));
        const YoyoScrollFrontView::State mapped = connector().mapState(store->state());
        EXPECT_EQ(mapped.startDate, start) << c.name;
        EXPECT_EQ(mapped.timeInterval, 12) << c.name;
        ASSERT_TRUE(mapped.reminder) << c.name;
        EXPECT_EQ(mapped.reminder->listID, c.listID) << c.name;
        // The card's reminder is the one the data-entry slice is editing, matched by id.
        EXPECT_EQ(mapped.reminder->id, store->state().dataEntry.editing->id) << c.name;
        EXPECT_EQ(mapped.startFrame, Rect(1400, 0, 56, 24)) << c.name;
        EXPECT_EQ(mapped.deltaCount, 4u) << "equal deltas each count: " << c.name;
        EXPECT_TRUE(mapped.dataEntryIsPresented) << c.name;
    }
}

// A table of view action and expected root action keeps the whole mapping in one place. A save
// maps to the same create request the test helper builds for one reminder.
TEST_F(ScrollEntryConnectors, EachActionBecomesOneRootAction)
{
    const AnyReminder r = test::reminder("r", in(600));
    const struct {
        const char* name;
        A action;
        AppAction expected;
    } cases[] = {
        { "delta", A::DeltaTranslation { { 1, 24 } },
            AppAction::ScrollGesture { ScrollGestureAction::DeltaTranslation { Size { 1, 24 } } } },
        { "presented", A::IsPresented { true },
            AppAction::View { ViewAction::Yoyo {
                YoyoAction::Scroll { YoyoScrollAction::IsPresented { true } } } } },
        { "dismissed", A::IsPresented { false },
            AppAction::View { ViewAction::Yoyo {
                YoyoAction::Scroll { YoyoScrollAction::IsPresented { false } } } } },
        { "data entry", A::DataEntryIsPresented { true }, scrollCard(true) },
        { "reminder", A::Reminder { r }, AppAction::DataEntry { DataEntryAction::Editing { r } } },
        { "no reminder", A::Reminder { std::nullopt },
            AppAction::DataEntry { DataEntryAction::Editing { std::nullopt } } },
        { "saved or let go", A::SaveID { "r" },
            AppAction::DataEntry { DataEntryAction::Handled { "r" } } },
        { "save", A::Save { r }, test::createRequest({ r }) },
    };
    // Uses operator==, so each action type in the table must be comparable. The case name marks a
    // failing row.
    for (const auto& c : cases)
        EXPECT_EQ(connector().mapAction(c.action), c.expected) << c.name;
}

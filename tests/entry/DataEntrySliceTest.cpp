#include "entry/DataEntrySlice.hpp"

#include <gtest/gtest.h>

using namespace tidemark;

namespace {

AnyReminder reminder(std::string id, std::string title)
{
    AnyReminder r;
    r.id = std::move(id);
    r.title = std::move(title);
    return r;
}

} // namespace

TEST(DataEntrySlice, EachCaseReplacesItsFieldOnly)
{
    DataEntryState state;
    EXPECT_EQ(state, (DataEntryState { std::nullopt, true }));
    EXPECT_EQ(state.handled, std::nullopt) << "nothing saved or let go yet";

    dataEntryReducer(state, DataEntryAction::Editing { reminder("a", "Tea") });
    const DataEntryState afterFirst = state;
    dataEntryReducer(state, DataEntryAction::Editing { reminder("a", "Tea") });
    EXPECT_EQ(state, afterFirst);

    dataEntryReducer(state, DataEntryAction::IsEnabled { false });
    EXPECT_EQ(state, (DataEntryState { reminder("a", "Tea"), false }))
        << "the switch keeps the reminder";

    dataEntryReducer(state, DataEntryAction::Editing { reminder("b", "") });
    EXPECT_EQ(state.editing, reminder("b", "")) << "a new entry replaces an unsaved one";

    dataEntryReducer(state, DataEntryAction::Editing { std::nullopt });
    EXPECT_EQ(state, (DataEntryState { std::nullopt, false }))
        << "none clears the entry and keeps the switch";
}

TEST(DataEntrySlice, ComparesReminderAndSwitch)
{
    EXPECT_NE((DataEntryState { reminder("a", "x"), true }),
        (DataEntryState { reminder("a", "x"), false }));
    EXPECT_NE((DataEntryState { reminder("a", "x"), true }),
        (DataEntryState { reminder("a", "y"), true }));
    EXPECT_NE(
        (DataEntryState { std::nullopt, true }), (DataEntryState { reminder("a", ""), true }));
    EXPECT_NE(DataEntryAction(DataEntryAction::Editing { std::nullopt }),
        DataEntryAction(DataEntryAction::IsEnabled { true }));
}

TEST(DataEntrySlice, TheLastHandledEntryIsKeptAndTheRestStays)
{
    DataEntryState state { reminder("b", "Tea"), false };
    dataEntryReducer(state, DataEntryAction::Handled { "a" });
    dataEntryReducer(state, DataEntryAction::Handled { "b" });
    EXPECT_EQ(state, (DataEntryState { reminder("b", "Tea"), false, "b" }))
        << "the last one counts; the entry and the switch stay";
    dataEntryReducer(state, DataEntryAction::Editing { reminder("c", "") });
    EXPECT_EQ(state.handled, "b") << "a new entry leaves the mark of the last one";
}

// An entry is created at most once: the rule both cards keep to.
TEST(DataEntrySlice, AnEntryMayBeSavedUntilItIsSavedOrLetGo)
{
    struct Case {
        const char* name;
        std::optional<std::string> handled;
        std::optional<AnyReminder> entry;
        bool mayBeSaved;
    };
    const Case cases[] = {
        { "nothing entered", std::nullopt, std::nullopt, false },
        { "nothing entered, an earlier one handled", "a", std::nullopt, false },
        { "a first entry", std::nullopt, reminder("a", ""), true },
        { "saved or let go already", "a", reminder("a", "Tea"), false },
        { "the one before was handled", "a", reminder("b", ""), true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(entryMayBeSaved(c.handled, c.entry), c.mayBeSaved) << c.name;
}

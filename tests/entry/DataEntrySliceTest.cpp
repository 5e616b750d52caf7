/*
 * Tests the data-entry slice: dataEntryReducer applied to a DataEntryState for each
 * DataEntryAction, state equality, and the queries entryMayBeSaved, entryAwaitsSave and
 * entrySaveFailure. The reducer changes the state in place, so each test drives one state through
 * a sequence of actions and checks it after each. The last test walks a card's save from typing
 * through submission to its answer, and checks that only an answer for the awaited entry records a
 * failure.
 */
#include "entry/DataEntrySlice.hpp"

#include <gtest/gtest.h>

using namespace tidemark;

namespace {

// Builds a reminder with only its id and title set; the tests tell entries apart by id and edits
// of one entry by title.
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
    // A fresh state has no entry and the switch on.
    EXPECT_EQ(state, (DataEntryState { std::nullopt, true }));
    EXPECT_EQ(state.handled, std::nullopt) << "nothing saved or let go yet";

    dataEntryReducer(state, DataEntryAction::Editing { reminder("a", "Tea") });
    const DataEntryState afterFirst = state;
    // Applying the same Editing twice leaves the state as the first one left it, so the reducer
    // may be fed the same edit again without effect.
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
    // Starts with entry b unsaved and the switch off; two Handled actions in a row leave only the
    // second id in handled, and a later Editing does not clear it.
    DataEntryState state { reminder("b", "Tea"), false };
    dataEntryReducer(state, DataEntryAction::Handled { "a" });
    dataEntryReducer(state, DataEntryAction::Handled { "b" });
    EXPECT_EQ(state, (DataEntryState { reminder("b", "Tea"), false, "b" }))
        << "the last one counts; the entry and the switch stay";
    dataEntryReducer(state, DataEntryAction::Editing { reminder("c", "") });
    EXPECT_EQ(state.handled, "b") << "a new entry leaves the mark of the last one";
}

// An entry is created at most once, unless its save failed: the rule both cards keep to.
TEST(DataEntrySlice, AnEntryMayBeSavedUntilItIsSavedOrLetGo)
{
    // Each case calls entryMayBeSaved with the last handled id, the current entry and whether a
    // save failed; the cases show it true only with an entry whose id differs from handled, or
    // equals it after a failed save.
    struct Case {
        const char* name;
        std::optional<std::string> handled;
        std::optional<AnyReminder> entry;
        bool saveFailed;
        bool mayBeSaved;
    };
    const Case cases[] = {
        { "nothing entered", std::nullopt, std::nullopt, false, false },
        { "nothing entered, an earlier one handled", "a", std::nullopt, false, false },
        { "a first entry", std::nullopt, reminder("a", ""), false, true },
        { "saved or let go already", "a", reminder("a", "Tea"), false, false },
        { "the one before was handled", "a", reminder("b", ""), false, true },
        { "saved, and the save failed", "a", reminder("a", "Tea"), true, true },
        { "nothing entered, a failure left", "a", std::nullopt, true, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(entryMayBeSaved(c.handled, c.entry, c.saveFailed), c.mayBeSaved) << c.name;
}

// A card's save, step by step as the slice takes it: awaited while the data source has it, its
// failure kept with the entry (which may then be saved again) until the entry is saved anew or
// let go; an answer nobody waits for any more changes nothing.
TEST(DataEntrySlice, ACardsSaveIsAwaitedAndItsFailureKeptWithTheEntry)
{
    const Error full("disk full (SQLITE_FULL)", "The disk is full.");
    // Each step applies an action and then states what must hold: the id whose save is awaited,
    // the id a kept failure belongs to, and whether the entry may be saved.
    struct Step {
        const char* name;
        DataEntryAction action;
        std::optional<std::string> awaited;
        std::optional<std::string> failedID;
        bool mayBeSaved;
    };
    using A = DataEntryAction;
    using Ids = std::set<std::string>;
    // Answers are matched to the awaited id: an answer for z while a is awaited changes nothing,
    // an answer for b after b was let go records no failure, and an answer naming no submission is
    // taken as the awaited c's, recording its failure. In these steps Handled clears both a kept
    // failure and the awaited save.
    const Step steps[] = {
        { "typed in", A::Editing { reminder("a", "Tea") }, std::nullopt, std::nullopt, true },
        { "saved from the card", A::Handled { "a" }, std::nullopt, std::nullopt, false },
        { "its creation submitted", A::SaveSubmitted { "a" }, "a", std::nullopt, false },
        { "refused", A::SaveAnswered { Ids { "a" }, full }, std::nullopt, "a", true },
        { "a title typed after", A::Editing { reminder("a", "Green tea") }, std::nullopt, "a",
            true },
        { "Return: saved again", A::Handled { "a" }, std::nullopt, std::nullopt, false },
        { "submitted again", A::SaveSubmitted { "a" }, "a", std::nullopt, false },
        { "another entry's creation refused", A::SaveAnswered { Ids { "z" }, full }, "a",
            std::nullopt, false },
        { "another entry's creation made", A::SaveAnswered { Ids { "z" }, std::nullopt }, "a",
            std::nullopt, false },
        { "made", A::SaveAnswered { Ids { "a" }, std::nullopt }, std::nullopt, std::nullopt,
            false },
        { "a second entry", A::Editing { reminder("b", "") }, std::nullopt, std::nullopt, true },
        { "saved", A::Handled { "b" }, std::nullopt, std::nullopt, false },
        { "submitted", A::SaveSubmitted { "b" }, "b", std::nullopt, false },
        { "let go before the answer", A::Handled { "b" }, std::nullopt, std::nullopt, false },
        { "refused, with nobody waiting", A::SaveAnswered { Ids { "b" }, full }, std::nullopt,
            std::nullopt, false },
        { "a third entry", A::Editing { reminder("c", "") }, std::nullopt, std::nullopt, true },
        { "saved", A::Handled { "c" }, std::nullopt, std::nullopt, false },
        { "submitted", A::SaveSubmitted { "c" }, "c", std::nullopt, false },
        { "refused, naming no submission", A::SaveAnswered { std::nullopt, full }, std::nullopt,
            "c", true },
        { "Escape: let go", A::Handled { "c" }, std::nullopt, std::nullopt, false },
    };
    DataEntryState state;
    for (const Step& step : steps) {
        dataEntryReducer(state, step.action);
        EXPECT_EQ(state.awaitedSave, step.awaited) << step.name;
        EXPECT_EQ(entryAwaitsSave(state), step.awaited.has_value()) << step.name;
        // The raw failure is checked by id, apart from entrySaveFailure, which also needs that id
        // to match the entry being edited.
        EXPECT_EQ(state.failure ? std::optional(state.failure->id) : std::nullopt, step.failedID)
            << step.name;
        const Error* failure = entrySaveFailure(state);
        EXPECT_EQ(failure ? std::optional(*failure) : std::nullopt,
            step.failedID ? std::optional(full) : std::nullopt)
            << step.name;
        EXPECT_EQ(entryMayBeSaved(state), step.mayBeSaved) << step.name;
    }

    // Another entry's failure is not this one's: a new entry is saved once, as any other.
    state = DataEntryState { reminder("d", ""), true, "d", std::nullopt,
        DataEntryFailure { "c", full } };
    // The state holds entry d, already handled as d, with a failure kept for c; since the failure
    // is another entry's, entrySaveFailure gives null and d may not be saved again.
    EXPECT_EQ(entrySaveFailure(state), nullptr);
    EXPECT_FALSE(entryMayBeSaved(state));
}

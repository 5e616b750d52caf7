#include "reminders/RemindersStore.hpp"
#include "reminders/ReminderFailures.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace tidemark;

namespace {

using Items = RemindersItemsAction;
using Sources = RemindersSourcesAction;

AnyReminder reminder(std::string id, std::string title)
{
    return AnyReminder { std::move(id), std::nullopt, std::nullopt, std::move(title), std::nullopt,
        std::nullopt };
}

const AnyReminder one = reminder("1", "one");
const AnyReminder oneEdited = reminder("1", "one, edited");
const AnyReminder two = reminder("2", "two");
const AnyReminder three = reminder("3", "three");
const AnySource account { "s", "Account", { AnyList { "l", "List" } } };

RemindersStoreAction items(Items action)
{
    return RemindersStoreAction::Items { std::move(action) };
}
RemindersStoreAction sources(Sources action)
{
    return RemindersStoreAction::Sources { std::move(action) };
}

// Two reminders read, nothing pending.
RemindersStore readStore()
{
    RemindersStore store;
    store.items.value = { one, two };
    store.items.status = Status::completed;
    return store;
}

} // namespace

TEST(RemindersStoreSlice, StartsWithNoRemindersAndSourcesNeverRead)
{
    const RemindersStore store;
    EXPECT_EQ(store.items.status, Status::idle);
    EXPECT_TRUE(store.items.value.empty());
    EXPECT_EQ(store.items.submittedValues, SubmittedValues<RemindersStore::Items> {});
    EXPECT_EQ(store.sources.value, std::nullopt) << "never read differs from read and empty";
    EXPECT_EQ(store.sources.error, std::nullopt);
}

TEST(RemindersStoreSlice, RequestStepsFoldIntoTheirTargetOnly)
{
    struct Case {
        const char* name;
        RemindersStoreAction action;
        std::function<void(RemindersStore&)> expect; // changes from readStore()
    };
    const Error failure("disk full");
    const Case cases[] = {
        { "create submit records the new reminder, the value waits for a read",
            items(Items::create(Items::CreateAction::submit({ three }))),
            [](RemindersStore& s) {
                s.items.status = Status::loading;
                s.items.submittedValues.create = RemindersStore::Items { three };
            } },
        { "update submit takes the old version out at once",
            items(Items::update(Items::UpdateAction::submit({ oneEdited }))),
            [](RemindersStore& s) {
                s.items.status = Status::loading;
                s.items.value = { two };
                s.items.submittedValues.update = RemindersStore::Items { oneEdited };
                s.replacedItems = { one };
            } },
        { "delete submit keeps the reminders and records them",
            items(Items::delete_(Items::DeleteAction::submit({ "2", "unknown" }))),
            [](RemindersStore& s) {
                s.items.status = Status::loading;
                s.items.submittedValues.delete_ = RemindersStore::Items { two };
            } },
        { "read success replaces the value",
            items(Items::read(Items::ReadAction::success({ three }))),
            [](RemindersStore& s) { s.items.value = { three }; } },
        { "read failure keeps the reminders and stores the error",
            items(Items::read(Items::ReadAction::failure(failure))),
            [&failure](RemindersStore& s) { s.items.error = failure; } },
        { "update result changes neither value nor submitted values",
            items(Items::update(Items::UpdateAction::success({}))), [](RemindersStore&) {} },
        { "reset goes back to idle", items(Items::read(Items::ReadAction::reset())),
            [](RemindersStore& s) { s.items.status = Status::idle; } },
        { "sources read success stores them",
            sources(Sources::read(Sources::ReadAction::success(std::set<AnySource> { account }))),
            [](RemindersStore& s) {
                s.sources.status = Status::completed;
                s.sources.value = std::set<AnySource> { account };
            } },
        { "sources read of none keeps none",
            sources(Sources::read(Sources::ReadAction::success(std::nullopt))),
            [](RemindersStore& s) { s.sources.status = Status::completed; } },
        { "sources update submit only loads",
            sources(
                Sources::Update { Sources::UpdateAction::submit(std::set<AnySource> { account }) }),
            [](RemindersStore& s) { s.sources.status = Status::loading; } },
        { "sources delete submit only loads",
            sources(Sources::delete_(Sources::DeleteAction::submit({ "s" }))),
            [](RemindersStore& s) { s.sources.status = Status::loading; } },
        { "sources create submit records nothing",
            sources(
                Sources::create(Sources::CreateAction::submit(std::set<AnySource> { account }))),
            [](RemindersStore& s) { s.sources.status = Status::loading; } },
    };
    for (const auto& c : cases) {
        RemindersStore state = readStore();
        RemindersStore expected = readStore();
        c.expect(expected);
        remindersStoreReducer(state, c.action);
        EXPECT_EQ(state, expected) << c.name;
    }
}

TEST(RemindersStoreSlice, PendingWritesLastUntilTheNextReadAndErrorsUntilAReset)
{
    RemindersStore state = readStore();
    const Error failure("denied");
    remindersStoreReducer(state, items(Items::update(Items::UpdateAction::submit({ oneEdited }))));
    remindersStoreReducer(state, items(Items::create(Items::CreateAction::submit({ three }))));
    remindersStoreReducer(state, items(Items::update(Items::UpdateAction::failure(failure))));
    EXPECT_EQ(state.items.status, Status::completed);
    EXPECT_EQ(state.items.error, failure);
    // The failed update is no longer pending: the stored version is back, the typed one kept
    // as a failure. The creation, not answered yet, still is.
    EXPECT_EQ(state.items.submittedValues.update, std::nullopt);
    EXPECT_EQ(state.items.value, (RemindersStore::Items { one, two }));
    EXPECT_EQ(state.failedItems.at("1").reminder, oneEdited);
    EXPECT_EQ(state.items.submittedValues.create, RemindersStore::Items { three });

    remindersStoreReducer(state, items(Items::read(Items::ReadAction::submit({}))));
    remindersStoreReducer(
        state, items(Items::read(Items::ReadAction::success({ oneEdited, two, three }))));
    EXPECT_EQ(state.items.value, (RemindersStore::Items { oneEdited, two, three }));
    EXPECT_EQ(state.items.submittedValues, SubmittedValues<RemindersStore::Items> {});
    EXPECT_TRUE(state.failedItems.empty()) << "the read shows the update made after all";
    EXPECT_EQ(state.items.error, failure) << "a later success does not clear the error";

    remindersStoreReducer(state, items(Items::delete_(Items::DeleteAction::reset())));
    EXPECT_EQ(state.items.error, std::nullopt);
    EXPECT_EQ(state.items.status, Status::idle);
    EXPECT_EQ(state.sources, RemindersStore {}.sources);
}

// A change the data source refused is never left among the pending values, where the list
// would show it as done; it is kept, with its error, until submitted again, discarded, or a
// read shows it made.
TEST(RemindersStoreSlice, AFailedChangeIsKeptAsFailedUntilRetriedDiscardedOrSeenMade)
{
    using Operation = FailedReminderChange::Operation;
    const Error full("disk full");
    struct Case {
        const char* name;
        RemindersStoreAction submit;
        RemindersStoreAction failure;
        std::function<void(RemindersStore&)> expect; // changes from readStore()
    };
    const Case cases[] = {
        { "a failed creation leaves nothing pending",
            items(Items::create(Items::CreateAction::submit({ three }))),
            items(Items::create(Items::CreateAction::failure(full))),
            [&](RemindersStore& s) {
                s.failedItems["3"] = { Operation::create, three, full };
            } },
        { "a failed update puts the stored version back, and keeps it as what it changed",
            items(Items::update(Items::UpdateAction::submit({ oneEdited }))),
            items(Items::update(Items::UpdateAction::failure(full))),
            [&](RemindersStore& s) {
                s.failedItems["1"] = { Operation::update, oneEdited, full, std::nullopt, one };
            } },
        { "a failed deletion keeps the reminder",
            items(Items::delete_(Items::DeleteAction::submit({ "2" }))),
            items(Items::delete_(Items::DeleteAction::failure(full))),
            [&](RemindersStore& s) {
                s.failedItems["2"] = { Operation::delete_, two, full };
            } },
    };
    for (const auto& c : cases) {
        RemindersStore state = readStore();
        remindersStoreReducer(state, c.submit);
        remindersStoreReducer(state, c.failure);
        RemindersStore expected = readStore();
        expected.items.error = full;
        c.expect(expected);
        EXPECT_EQ(state, expected) << c.name;

        // A read that does not show the change made keeps the failure.
        RemindersStore reread = state;
        remindersStoreReducer(reread, items(Items::read(Items::ReadAction::success({ one, two }))));
        EXPECT_EQ(reread.failedItems, expected.failedItems) << c.name;

        // Submitted again: pending, not failed.
        RemindersStore retried = state;
        remindersStoreReducer(retried, c.submit);
        EXPECT_TRUE(retried.failedItems.empty()) << c.name;
        EXPECT_EQ(retried.items.status, Status::loading) << c.name;

        // Discarded: gone, nothing else touched.
        RemindersStore discarded = state;
        remindersStoreReducer(discarded, RemindersStoreAction::DiscardFailed { { "1", "2", "3" } });
        RemindersStore withoutFailure = expected;
        withoutFailure.failedItems.clear();
        EXPECT_EQ(discarded, withoutFailure) << c.name;
    }
}

// An update whose answer names the reminders it could not write (a data source that wrote
// the others): those alone fail, with their stored versions listed again; the others stay
// pending until a read shows them.
TEST(RemindersStoreSlice, AnUpdateAnswerThatNamesItsRefusalsFailsThoseAlone)
{
    using Operation = FailedReminderChange::Operation;
    const Error kept("series kept", "Single occurrences were changed elsewhere.");
    const AnyReminder twoEdited = reminder("2", "two, edited");
    RemindersStore state = readStore();
    remindersStoreReducer(
        state, items(Items::update(Items::UpdateAction::submit({ oneEdited, twoEdited }))));
    remindersStoreReducer(state,
        items(Items::update(Items::UpdateAction::answer(
            { twoEdited }, RequestResult<EquatableVoid>::failure(kept)))));
    remindersStoreReducer(state, items(Items::update(Items::UpdateAction::success({}))));

    const std::map<std::string, FailedReminderChange> failed {
        { "2", { Operation::update, twoEdited, kept, std::nullopt, two } },
    };
    EXPECT_EQ(state.failedItems, failed);
    EXPECT_EQ(state.items.value, RemindersStore::Items({ two })) << "the stored version, again";
    EXPECT_EQ(state.items.submittedValues.update, RemindersStore::Items({ oneEdited }));
    EXPECT_EQ(state.replacedItems, RemindersStore::Items({ one }));

    remindersStoreReducer(
        state, items(Items::read(Items::ReadAction::success({ oneEdited, two }))));
    EXPECT_EQ(state.failedItems, failed);
    EXPECT_EQ(state.items.submittedValues.update, std::nullopt);
}

TEST(RemindersStoreSlice, AReadForgetsOnlyTheFailuresItShowsMade)
{
    using Operation = FailedReminderChange::Operation;
    const Error full("disk full");
    RemindersStore state = readStore();
    const AnyReminder twoEdited = reminder("2", "two, edited");
    remindersStoreReducer(state, items(Items::create(Items::CreateAction::submit({ three }))));
    remindersStoreReducer(state, items(Items::create(Items::CreateAction::failure(full))));
    remindersStoreReducer(state, items(Items::update(Items::UpdateAction::submit({ oneEdited }))));
    remindersStoreReducer(state, items(Items::update(Items::UpdateAction::failure(full))));
    remindersStoreReducer(state, items(Items::delete_(Items::DeleteAction::submit({ "2" }))));
    remindersStoreReducer(state, items(Items::delete_(Items::DeleteAction::failure(full))));
    ASSERT_EQ(state.failedItems.size(), 3u);

    // Another program made the creation and the update, and changed the reminder whose
    // deletion failed: those two failures go, the deletion's stays with the new version.
    remindersStoreReducer(
        state, items(Items::read(Items::ReadAction::success({ oneEdited, twoEdited, three }))));
    const std::map<std::string, FailedReminderChange> left {
        { "2", { Operation::delete_, twoEdited, full } },
    };
    EXPECT_EQ(state.failedItems, left);

    // Gone in the next read: the deletion was made after all.
    remindersStoreReducer(
        state, items(Items::read(Items::ReadAction::success({ oneEdited, three }))));
    EXPECT_TRUE(state.failedItems.empty());
}

// A failed change names what the person did: the act it was submitted with (a snooze is an
// update like an edit), else what its change was (a removal that archives completes an open
// reminder); the act lasts until the change is answered or read, and goes with a new submission
// that names none.
TEST(RemindersStoreSlice, AFailedChangeKnowsWhatThePersonDid)
{
    using Act = ReminderChangeAct;
    const Error full("disk full");
    AnyReminder oneArchived = one;
    oneArchived.completionDate = dateFromTimeIntervalSince1970(1'700'000'000);
    const auto withAct = [](Items action, std::optional<Act> act) {
        return RemindersStoreAction(RemindersStoreAction::Items { std::move(action), act });
    };
    struct Case {
        const char* name;
        std::vector<RemindersStoreAction> submits;
        RemindersStoreAction failure;
        Act act;
    };
    const Case cases[] = {
        { "a creation", { items(Items::create(Items::CreateAction::submit({ three }))) },
            items(Items::create(Items::CreateAction::failure(full))), Act::save },
        { "an edit", { items(Items::update(Items::UpdateAction::submit({ oneEdited }))) },
            items(Items::update(Items::UpdateAction::failure(full))), Act::edit },
        { "a removal that archives",
            { items(Items::update(Items::UpdateAction::submit({ oneArchived }))) },
            items(Items::update(Items::UpdateAction::failure(full))), Act::removal },
        { "a deletion", { items(Items::delete_(Items::DeleteAction::submit({ "2" }))) },
            items(Items::delete_(Items::DeleteAction::failure(full))), Act::removal },
        { "a snooze",
            { withAct(Items::update(Items::UpdateAction::submit({ oneEdited })), Act::snooze) },
            items(Items::update(Items::UpdateAction::failure(full))), Act::snooze },
        { "a snooze, then an edit of the same reminder",
            { withAct(Items::update(Items::UpdateAction::submit({ oneEdited })), Act::snooze),
                items(Items::update(Items::UpdateAction::submit({ oneEdited }))) },
            items(Items::update(Items::UpdateAction::failure(full))), Act::edit },
    };
    for (const Case& c : cases) {
        RemindersStore state = readStore();
        for (const auto& submit : c.submits)
            remindersStoreReducer(state, submit);
        remindersStoreReducer(state, c.failure);
        ASSERT_EQ(state.failedItems.size(), 1u) << c.name;
        EXPECT_EQ(actOf(state.failedItems.begin()->second), c.act) << c.name;
        EXPECT_TRUE(state.submittedActs.empty()) << c.name << ": answered, the act is spent";
    }

    // A read forgets the acts with the pending changes.
    RemindersStore state = readStore();
    remindersStoreReducer(
        state, withAct(Items::update(Items::UpdateAction::submit({ oneEdited })), Act::snooze));
    EXPECT_EQ(state.submittedActs, (std::map<std::string, Act> { { "1", Act::snooze } }));
    remindersStoreReducer(
        state, items(Items::read(Items::ReadAction::success({ oneEdited, two }))));
    EXPECT_TRUE(state.submittedActs.empty());
}

// A failed edit keeps the version it was made from, so that trying it again writes what the
// person changed and nothing else: the version it replaced; tried again from an older version
// (brought back from the last run) and failed again, that older one still; refused because
// another device changed the same fields, the version listed now, which the row shows, so that
// the next Try Again writes over it knowingly.
TEST(RemindersStoreSlice, AFailedEditKeepsTheVersionItWasMadeFrom)
{
    using Operation = FailedReminderChange::Operation;
    const Error full("disk full");
    const Error changedElsewhere("changed elsewhere", reminderFailure::changedOnAnotherDevice());
    // Yesterday's version, with a due date a phone has taken away since and another title;
    // the phone's version is what is read now (`one`). The person renamed yesterday's.
    AnyReminder yesterday = one;
    yesterday.title = "one, yesterday";
    yesterday.dueDateComponents
        = DateComponents { CalendarIdentifier::gregorian, "Europe/Berlin", 2026, 12, 14, 18, 0, 0 };
    AnyReminder renamedYesterday = yesterday;
    renamedYesterday.title = "one, edited";
    const auto triedAgain = [](AnyReminder changed, AnyReminder from) {
        return RemindersStoreAction(
            RemindersStoreAction::Items { Items::update(Items::UpdateAction::submit({ changed })),
                ReminderChangeAct::edit, ReminderSet { from } });
    };
    struct Case {
        const char* name;
        RemindersStoreAction submit;
        Error failure;
        AnyReminder reminder;
        AnyReminder changedFrom;
    };
    const Case cases[] = {
        { "an edit", items(Items::update(Items::UpdateAction::submit({ oneEdited }))), full,
            oneEdited, one },
        { "tried again, failed again", triedAgain(renamedYesterday, yesterday), full,
            renamedYesterday, yesterday },
        // The rename over the phone's version: the due date the phone took away stays away.
        { "tried again, the same fields changed on another device",
            triedAgain(renamedYesterday, yesterday), changedElsewhere, oneEdited, one },
    };
    for (const Case& c : cases) {
        RemindersStore state = readStore();
        remindersStoreReducer(state, c.submit);
        remindersStoreReducer(state, items(Items::update(Items::UpdateAction::failure(c.failure))));
        ASSERT_TRUE(state.failedItems.contains("1")) << c.name;
        const FailedReminderChange& failed = state.failedItems.at("1");
        EXPECT_EQ(failed.operation, Operation::update) << c.name;
        EXPECT_EQ(failed.reminder, c.reminder) << c.name;
        EXPECT_EQ(failed.changedFrom, c.changedFrom) << c.name;
        EXPECT_TRUE(state.submittedFrom.empty()) << c.name << ": answered, spent";
        EXPECT_EQ(state.items.value, RemindersStore::Items({ one, two })) << c.name;
    }

    // A read forgets the versions with the pending changes.
    RemindersStore state = readStore();
    remindersStoreReducer(state, triedAgain(renamedYesterday, yesterday));
    EXPECT_EQ(state.submittedFrom, (std::map<std::string, AnyReminder> { { "1", yesterday } }));
    remindersStoreReducer(state, items(Items::read(Items::ReadAction::success({ one, two }))));
    EXPECT_TRUE(state.submittedFrom.empty());
}

// A failed edit is made once every field the person changed holds what they left in it, whatever
// another device did to the others: a read then forgets it, and it does not come back from the
// last run. One whose field holds something else stays.
TEST(RemindersStoreSlice, AnEditIsMadeWhenItsChangedFieldsHoldIt)
{
    using Operation = FailedReminderChange::Operation;
    const Error full("disk full");
    AnyReminder due = one;
    due.dueDateComponents
        = DateComponents { CalendarIdentifier::gregorian, "Europe/Berlin", 2026, 12, 14, 18, 0, 0 };
    AnyReminder renamed = due;
    renamed.title = "one, renamed";
    // The rename made, and the due moved by a phone since.
    AnyReminder renamedAndMoved = renamed;
    renamedAndMoved.dueDateComponents->hour = 19;
    AnyReminder renamedOtherwise = due;
    renamedOtherwise.title = "one, renamed on the phone";
    const FailedReminderChange rename { Operation::update, renamed, full, std::nullopt, due };
    EXPECT_TRUE(failedChangeIsMade(rename, renamed));
    EXPECT_TRUE(failedChangeIsMade(rename, renamedAndMoved));
    EXPECT_FALSE(failedChangeIsMade(rename, due));
    EXPECT_FALSE(failedChangeIsMade(rename, renamedOtherwise));
    // Kept without what it was made from (an earlier version's file): the whole reminder.
    const FailedReminderChange whole { Operation::update, renamed, full };
    EXPECT_TRUE(failedChangeIsMade(whole, renamed));
    EXPECT_FALSE(failedChangeIsMade(whole, renamedAndMoved));

    RemindersStore state = readStore();
    state.items.value = { renamedAndMoved, two };
    remindersStoreReducer(state,
        RemindersStoreAction::Restore { { rename,
            { Operation::update, reminder("2", "two, renamed"), full, std::nullopt, two } } });
    EXPECT_EQ(state.failedItems.size(), 1u);
    EXPECT_TRUE(state.failedItems.contains("2")) << "the rename of one is made: not brought back";

    state.failedItems["1"] = rename;
    remindersStoreReducer(
        state, items(Items::read(Items::ReadAction::success({ renamedAndMoved, two }))));
    EXPECT_FALSE(state.failedItems.contains("1"));
    EXPECT_TRUE(state.failedItems.contains("2"));
}

// What the person typed and has not let go, kept on disk while the program runs and brought
// back at the next start: the file in the state folder (real files: its text, the form an
// earlier version wrote, its modes as an ordinary user, a file that can't be read, the writes of
// its own thread), and the middleware that keeps it as things change and as the program ends,
// as scripts on the store with the root reducer, the test's clock and timers.
#include "reminders/KeptEntries.hpp"
#include "core/connectors/MenuBarConnectors.hpp"
#include "core/connectors/RootActions.hpp"
#include "core/state/AppReducer.hpp"
#include "platform/foundation/Clock.hpp"
#include "reminders/ReminderFailures.hpp"
#include "reminders/middleware/KeptEntriesMiddleware.hpp"
#include "support/AppTestStore.hpp"
#include "support/LogCapture.hpp"
#include "support/OrdinaryUser.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tidemark::test {
namespace {

using Operation = FailedReminderChange::Operation;
using Items = RemindersItemsAction;
using Changes = std::vector<FailedReminderChange>;
// Each keep a script's storage was asked for, in order.
using Keeps = std::vector<Changes>;

const Date launch = dateFromTimeIntervalSince1970(1'700'000'000);
using std::chrono::milliseconds;

AnyReminder reminder(std::string id, std::string title)
{
    return AnyReminder { std::move(id), std::nullopt, std::nullopt, std::move(title), std::nullopt,
        std::nullopt };
}

// A reminder as a card makes it: a start and a due time in the person's zone, in a list.
AnyReminder timed(std::string id, std::string title)
{
    AnyReminder made = reminder(std::move(id), std::move(title));
    made.startDateComponents = DateComponents { CalendarIdentifier::gregorian, "Europe/Berlin",
        2026, 12, 14, 17, 30, 0 };
    made.dueDateComponents
        = DateComponents { CalendarIdentifier::gregorian, "Europe/Berlin", 2026, 12, 14, 18, 0, 0 };
    made.listID = "tidemark";
    return made;
}

const Error notWritable(
    "unable to open database file", "The task file couldn't be written. Check it.");

FailedReminderChange failedSave(AnyReminder typed)
{
    return { Operation::create, std::move(typed), notWritable, std::nullopt };
}

std::filesystem::path freshFolder()
{
    std::string pattern
        = (std::filesystem::temp_directory_path() / "tidemark-kept-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return {};
    return pattern;
}

std::string contentsOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    return files;
}

class KeptEntriesFileTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::permissions(
            m_root, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_root, ignored);
    }

    std::filesystem::path m_root = freshFolder();
    std::filesystem::path m_state = m_root / "state" / "tidemark";
    KeptEntriesFile m_file { KeptEntriesFile::in(m_state) };
};

// What is kept comes back as it was: titles of any text, the times with their zone, the list,
// the act and the failure, in the order kept. A removal or a snooze holds nothing typed and is
// not kept. Keeping nothing removes the file, and nothing is left beside it.
TEST_F(KeptEntriesFileTest, KeepsWhatWasTypedAndBringsItBack)
{
    EXPECT_EQ(m_file.load(), KeptEntriesRead {}) << "no file: nothing kept";

    // An edit keeps what the person changed: the title and the due (from none), not the rest.
    AnyReminder before = timed("b", "Dentist");
    before.dueDateComponents.reset();
    FailedReminderChange edit { Operation::update, timed("b", "Dentist, 9:30 not 9"), notWritable,
        ReminderChangeAct::edit, before };
    FailedReminderChange ended { Operation::create, timed("c", "Tea “green” \t ☕"),
        Error("ended", reminderFailure::endedUnsaved()), ReminderChangeAct::save };
    FailedReminderChange removal { Operation::delete_, reminder("d", "Bins"), notWritable,
        std::nullopt };
    const std::vector<FailedReminderChange> kept {
        failedSave(reminder("a", "Pick up the prescription")), edit, ended, removal
    };
    ASSERT_EQ(m_file.keep(kept), std::nullopt);
    EXPECT_EQ(filesIn(m_state), std::vector<std::filesystem::path> { "reminders-unsaved.json" });

    const auto text = nlohmann::json::parse(contentsOf(m_file.path()));
    EXPECT_EQ(text.at("version"), 2);
    EXPECT_EQ(text.at("entries").at(1).at("before"),
        nlohmann::json::parse(R"({"title": "Dentist", "due": null})"));
    EXPECT_FALSE(text.at("entries").at(0).contains("before")) << "a creation changed nothing";

    KeptEntriesFile again(m_file.path());
    EXPECT_EQ(again.load(), (KeptEntriesRead { { kept[0], edit, ended } }));

    ASSERT_EQ(m_file.keep({}), std::nullopt);
    EXPECT_TRUE(filesIn(m_state).empty());
    EXPECT_EQ(m_file.load(), KeptEntriesRead {});
    EXPECT_EQ(m_file.keep({}), std::nullopt) << "nothing to remove is no failure";
}

// A file the release before wrote (version 1: an edit with all its fields and nothing of what
// they held before) is read as it was written; its edit is tried again as it was then.
TEST_F(KeptEntriesFileTest, ReadsWhatTheEarlierVersionKept)
{
    std::filesystem::create_directories(m_state);
    std::ofstream(m_file.path(), std::ios::binary) << R"({
	"entries": [
		{
			"act": "save",
			"due": {"calendar": "gregorian", "day": 14, "hour": 18, "minute": 0, "month": 12,
				"second": 0, "timeZone": "Europe/Berlin", "year": 2026},
			"error": {"description": "The program ended before the reminder was saved.",
				"message": "Tidemark ended before it was saved."},
			"id": "card",
			"listID": "tidemark",
			"operation": "create",
			"start": {"calendar": "gregorian", "day": 14, "hour": 17, "minute": 30, "month": 12,
				"second": 0, "timeZone": "Europe/Berlin", "year": 2026},
			"title": "Call the plumber"
		},
		{
			"error": {"description": "unable to open database file", "message": "The task file couldn't be written. Check it."},
			"id": "b",
			"operation": "update",
			"title": "Milk"
		}
	],
	"version": 1
}
)";
    const KeptEntriesRead read = m_file.load();
    EXPECT_EQ(read.unreadableAt, std::nullopt);
    ASSERT_EQ(read.changes.size(), 2u);
    EXPECT_EQ(read.changes[0],
        (FailedReminderChange { Operation::create, timed("card", "Call the plumber"),
            Error("The program ended before the reminder was saved.",
                "Tidemark ended before it was saved."),
            ReminderChangeAct::save }));
    EXPECT_EQ(read.changes[1],
        (FailedReminderChange { Operation::update, reminder("b", "Milk"), notWritable }));
}

// What is kept while the program runs is written by the file's own thread: of keeps one after
// another, the last is what the file holds; a keep that waits for the disk comes after the one
// under way and in place of one not begun; keeping nothing soon removes the file.
TEST_F(KeptEntriesFileTest, WhatIsKeptSoonEndsAsTheLastKept)
{
    const auto kept = [](const char* title) {
        return std::vector<FailedReminderChange> { failedSave(reminder("a", title)) };
    };
    m_file.keepSoon(kept("W"));
    m_file.keepSoon(kept("Wa"));
    m_file.keepSoon(kept("Water the plants"));
    m_file.waitForWrites();
    EXPECT_EQ(m_file.load().changes, kept("Water the plants"));

    m_file.keepSoon(kept("Water the plants, then"));
    ASSERT_EQ(m_file.keep(kept("Call the bank")), std::nullopt);
    m_file.waitForWrites();
    EXPECT_EQ(m_file.load().changes, kept("Call the bank"));

    m_file.keepSoon({});
    m_file.waitForWrites();
    EXPECT_TRUE(filesIn(m_state).empty());

    // A file that goes with its writer still finishes what it was given.
    {
        KeptEntriesFile brief(m_file.path());
        brief.keepSoon(kept("Pick up the prescription"));
    }
    EXPECT_EQ(m_file.load().changes, kept("Pick up the prescription"));
}

// Typed titles are the person's alone, whatever the umask: the file 0600, in a state folder
// made 0700, also where a wider file stood in its place.
TEST_F(KeptEntriesFileTest, IsThePersonsAloneWhateverTheUmask)
{
    const OrdinaryUser user = ordinaryUser();
    if (runsAsRoot()) {
        ASSERT_EQ(::chown(m_root.c_str(), user.uid, user.gid), 0);
    }
    EXPECT_EQ(runAsOrdinaryUser([&]() -> std::string {
        ::umask(0);
        KeptEntriesFile file(KeptEntriesFile::in(m_state));
        if (auto problem = file.keep({ failedSave(reminder("a", "Pick up the prescription")) }))
            return "not kept: " + *problem;
        struct stat folder { };
        struct stat kept { };
        if (::stat(m_state.c_str(), &folder) != 0 || ::stat(file.path().c_str(), &kept) != 0)
            return "nothing there";
        if ((folder.st_mode & 07777) != 0700)
            return "the state folder is " + std::to_string(folder.st_mode & 07777);
        if ((kept.st_mode & 07777) != 0600)
            return "the file is " + std::to_string(kept.st_mode & 07777);
        // A file left readable by others is replaced by one that is not.
        if (::chmod(file.path().c_str(), 0666) != 0)
            return "no chmod";
        if (auto problem = file.keep({ failedSave(reminder("b", "Call the bank")) }))
            return "not kept again: " + *problem;
        if (::stat(file.path().c_str(), &kept) != 0 || (kept.st_mode & 07777) != 0600)
            return "the file kept again is " + std::to_string(kept.st_mode & 07777);
        return {};
    }),
        "");
}

// A file that can't be read costs the start nothing and loses nothing beyond it: it is said in
// the log and set aside with its bytes, and the next end keeps what it keeps in a new file. An
// entry that can't be read leaves the others.
TEST_F(KeptEntriesFileTest, AFileThatCannotBeReadIsSaidAndSetAside)
{
    LogCapture log;
    ASSERT_TRUE(log.isCapturing());
    std::filesystem::create_directories(m_state);
    const std::string cut = R"({"version":1,"entries":[{"operation":"create","id":"a","tit)";
    std::ofstream(m_file.path(), std::ios::binary) << cut;

    const KeptEntriesRead cutRead = m_file.load();
    EXPECT_TRUE(cutRead.changes.empty());
    EXPECT_TRUE(log.mentions("could not be read")) << ::testing::PrintToString(log.lines());
    const auto left = filesIn(m_state);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].string().ends_with(".unreadable")) << left[0];
    EXPECT_EQ(contentsOf(m_state / left[0]), cut);
    EXPECT_EQ(cutRead.unreadableAt, (m_state / left[0]).string()) << "where its bytes are";
    EXPECT_EQ(m_file.keep({ failedSave(reminder("b", "Call the bank")) }), std::nullopt);
    EXPECT_EQ(m_file.load().changes.size(), 1u);

    // One entry without its title, one with an operation that keeps nothing typed.
    std::ofstream(m_file.path(), std::ios::binary | std::ios::trunc)
        << R"({"version":1,"entries":[{"operation":"create","id":"x"},)"
        << R"({"operation":"delete","id":"y","title":"Bins"},)"
        << R"({"operation":"create","id":"z","title":"Water the plants","error":{}}]})";
    const auto loaded = m_file.load();
    ASSERT_EQ(loaded.changes.size(), 1u);
    EXPECT_EQ(loaded.changes[0].reminder, reminder("z", "Water the plants"));
    EXPECT_TRUE(loaded.unreadableAt && loaded.unreadableAt->ends_with(".unreadable"));
    EXPECT_EQ(log.count("left out"), 2u) << ::testing::PrintToString(log.lines());
    // What was left out is not lost with the next keep: the file as it was stands aside.
    EXPECT_EQ(filesIn(m_state).size(), 2u) << ::testing::PrintToString(filesIn(m_state));
    EXPECT_FALSE(std::filesystem::exists(m_file.path()));

    // A file the person may not read (left so by a hand or a restore): set aside too, so that
    // the next end does not write over it.
    std::filesystem::remove_all(m_state.parent_path());
    if (runsAsRoot()) {
        const OrdinaryUser user = ordinaryUser();
        ASSERT_EQ(::chown(m_root.c_str(), user.uid, user.gid), 0);
    }
    EXPECT_EQ(runAsOrdinaryUser([&]() -> std::string {
        KeptEntriesFile file(KeptEntriesFile::in(m_state));
        if (auto problem = file.keep({ failedSave(reminder("b", "Call the bank")) }))
            return "not kept: " + *problem;
        const auto size = std::filesystem::file_size(file.path());
        if (::chmod(file.path().c_str(), 0) != 0)
            return "no chmod";
        if (!file.load().changes.empty())
            return "read a file it may not read";
        const auto left = filesIn(m_state);
        if (left.size() != 1 || !left[0].string().ends_with(".unreadable"))
            return "not set aside: " + ::testing::PrintToString(left);
        if (std::filesystem::file_size(m_state / left[0]) != size)
            return "set aside changed";

        // Where it can't be set aside (a folder closed to writes), it is never written over.
        std::filesystem::remove(m_state / left[0]);
        KeptEntriesFile again(KeptEntriesFile::in(m_state));
        if (again.keep({ failedSave(reminder("b", "Call the bank")) }))
            return "not kept again";
        if (::chmod(again.path().c_str(), 0) != 0 || ::chmod(m_state.c_str(), 0500) != 0)
            return "no chmod";
        const KeptEntriesRead inPlace = again.load();
        if (!inPlace.changes.empty())
            return "read a file it may not read";
        if (inPlace.unreadableAt != again.path().string())
            return "its bytes said elsewhere than in place";
        const bool refused = again.keep({}).has_value();
        ::chmod(m_state.c_str(), 0700);
        if (!refused)
            return "wrote over a file it could not read nor set aside";
        if (!std::filesystem::exists(again.path())
            || std::filesystem::file_size(again.path()) != size)
            return "the file it could not read changed";
        return {};
    }),
        "");
}

// The storage of a script: what the last run kept, and each keep the middleware makes.
class FakeKeptEntries final : public KeptEntriesStorable {
public:
    std::vector<FailedReminderChange> kept;
    std::vector<std::vector<FailedReminderChange>> keeps;
    std::optional<std::string> unreadableAt;
    int loads = 0;

    KeptEntriesRead load() override
    {
        ++loads;
        return { kept, unreadableAt };
    }
    std::optional<std::string> keep(const std::vector<FailedReminderChange>& changes) override
    {
        keeps.push_back(changes);
        kept = changes;
        return std::nullopt;
    }
};

AppTestStore makeTestStore(std::shared_ptr<KeptEntriesStorable> storage, AppState state,
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(launch),
    SourceLocation where = SourceLocation::current())
{
    return AppTestStore(std::move(state), rootReducer(clock),
        { keptEntriesMiddleware(std::move(storage), clock) }, where);
}

AppState initialState()
{
    return AppState::initial(launch, Calendar("Europe/Berlin"));
}

AppAction storeAction(RemindersStoreAction action)
{
    return AppAction::RemindersStore { std::move(action) };
}

FailedReminderChange endedUnsaved(AnyReminder typed)
{
    return { Operation::create, std::move(typed),
        Error("The program ended before the reminder was saved.", reminderFailure::endedUnsaved()),
        ReminderChangeAct::save };
}

// An edit not saved yet, typed into a row or waiting for its answer, made from `from`.
FailedReminderChange editEndedUnsaved(AnyReminder edited, AnyReminder from)
{
    return { Operation::update, std::move(edited),
        Error("The program ended before the reminder was saved.", reminderFailure::endedUnsaved()),
        ReminderChangeAct::edit, std::move(from) };
}

bool holds(const Changes& changes, const std::string& id)
{
    return std::any_of(changes.begin(), changes.end(),
        [&id](const FailedReminderChange& change) { return change.reminder.id == id; });
}

AppAction typedIntoCard(AnyReminder entry)
{
    return AppAction::DataEntry { DataEntryAction::Editing { std::move(entry) } };
}

const Error full("disk I/O error", "The disk is full. Make room on it, then try again.");

// As the program ends it keeps what was typed and not let go: failed creations and edits,
// creations and edits still waiting for their answers, the title in an open card and an edit
// typed into a row, each once, an edit with what it was made from; a failed removal or snooze,
// a snooze waiting, an empty card and an entry let go hold nothing typed.
TEST(KeptEntriesMiddleware, TheEndKeepsWhatWasTypedAndNotLetGo)
{
    const AnyReminder card = timed("card", "Call the plumber");
    const AnyReminder listed = timed("listed", "Dentist");
    const AnyReminder edited = timed("listed", "Dentist, 9:30 not 9");
    struct Case {
        const char* name;
        std::function<void(AppState&)> setUp;
        std::vector<FailedReminderChange> kept;
    };
    const Case cases[] = {
        { "nothing typed", [](AppState&) {}, {} },
        { "a failed save and an open card's title",
            [&](AppState& s) {
                s.remindersStore.failedItems["a"]
                    = failedSave(reminder("a", "Pick up the prescription"));
                s.dataEntry.editing = card;
            },
            { failedSave(reminder("a", "Pick up the prescription")), endedUnsaved(card) } },
        { "a creation waiting for its answer, saved from the card",
            [&](AppState& s) {
                s.remindersStore.items.status = Status::loading;
                s.remindersStore.items.submittedValues.create = ReminderSet { card };
                s.dataEntry.editing = card;
                s.dataEntry.handled = card.id;
                s.dataEntry.awaitedSave = card.id;
            },
            { endedUnsaved(card) } },
        { "a failed edit, removal and snooze",
            [](AppState& s) {
                s.remindersStore.failedItems["b"]
                    = { Operation::update, reminder("b", "Milk"), notWritable, std::nullopt };
                s.remindersStore.failedItems["c"]
                    = { Operation::delete_, reminder("c", "Post"), notWritable, std::nullopt };
                s.remindersStore.failedItems["d"] = { Operation::update, reminder("d", "Bins"),
                    notWritable, ReminderChangeAct::snooze };
            },
            { { Operation::update, reminder("b", "Milk"), notWritable, std::nullopt } } },
        { "an edit typed into a row",
            [&](AppState& s) {
                s.remindersStore.items.value = ReminderSet { listed };
                s.reminders.editing = ReminderSet { edited };
            },
            { editEndedUnsaved(edited, listed) } },
        { "an edit waiting for its answer",
            [&](AppState& s) {
                s.remindersStore.items.value = ReminderSet { edited };
                s.remindersStore.items.status = Status::loading;
                s.remindersStore.items.submittedValues.update = ReminderSet { edited };
                s.remindersStore.replacedItems = ReminderSet { listed };
            },
            { editEndedUnsaved(edited, listed) } },
        { "a snooze waiting for its answer",
            [&](AppState& s) {
                s.remindersStore.items.value = ReminderSet { edited };
                s.remindersStore.items.status = Status::loading;
                s.remindersStore.items.submittedValues.update = ReminderSet { edited };
                s.remindersStore.replacedItems = ReminderSet { listed };
                s.remindersStore.submittedActs["listed"] = ReminderChangeAct::snooze;
            },
            {} },
        { "an empty card", [](AppState& s) { s.dataEntry.editing = reminder("e", " "); }, {} },
        { "a card let go",
            [&](AppState& s) {
                s.dataEntry.editing = card;
                s.dataEntry.handled = card.id;
            },
            {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState state = initialState();
        c.setUp(state);
        auto storage = std::make_shared<FakeKeptEntries>();
        auto store = makeTestStore(storage, state);
        store.send(storeAction(RemindersStoreAction::KeepUnsaved {}));
        EXPECT_EQ(storage->keeps, Keeps { c.kept });
    }
}

// What is typed into a card or a row is on disk within a second of the first key not kept yet,
// with the keys after it, and not at each key: a crash loses at most the last second of typing.
// A row's edit is kept with what it changed and what that held before. An entry let go leaves
// the file the same way.
TEST(KeptEntriesMiddleware, WhatIsTypedIsKeptWithinASecondNotAtEachKey)
{
    auto clock = std::make_shared<ManualClock>(launch);
    auto storage = std::make_shared<FakeKeptEntries>();
    const AnyReminder listed = timed("listed", "Dentist");
    AppState state = initialState();
    state.remindersStore.items.value = ReminderSet { listed };
    auto store = makeTestStore(storage, state, clock);
    store.send(storeAction(RemindersStoreAction::ReadKept {}));

    AnyReminder card = timed("card", "C");
    store.send(typedIntoCard(card), [&](AppState& s) { s.dataEntry.editing = card; });
    card.title = "Ca";
    store.send(typedIntoCard(card), [&](AppState& s) { s.dataEntry.editing = card; });
    passTime(*clock, milliseconds(999));
    EXPECT_TRUE(storage->keeps.empty()) << "kept at a key, or before the second was out";
    card.title = "Call";
    store.send(typedIntoCard(card), [&](AppState& s) { s.dataEntry.editing = card; });
    passTime(*clock, milliseconds(2));
    store.receive(storeAction(RemindersStoreAction::KeepTyped {}));
    EXPECT_EQ(storage->keeps, Keeps { { endedUnsaved(card) } });

    // Typing on: the next second keeps it all, once.
    card.title = "Call the plumber";
    for (std::size_t typed = 5; typed <= card.title.size(); ++typed) {
        AnyReminder key = card;
        key.title.resize(typed);
        store.send(typedIntoCard(key), [&](AppState& s) { s.dataEntry.editing = key; });
        passTime(*clock, milliseconds(50));
    }
    passTime(*clock, typingKeptAfter + milliseconds(1));
    store.receive(storeAction(RemindersStoreAction::KeepTyped {}));
    EXPECT_EQ(storage->keeps.size(), 2u);
    EXPECT_EQ(storage->kept, Changes { endedUnsaved(card) });

    // An edit typed into a row, with the version it was made from.
    AnyReminder edited = listed;
    edited.title = "Dentist, 9:30 not 9";
    store.send(Connectors::root::editing(ReminderSet { edited }),
        [&](AppState& s) { s.reminders.editing = ReminderSet { edited }; });
    passTime(*clock, typingKeptAfter + milliseconds(1));
    store.receive(storeAction(RemindersStoreAction::KeepTyped {}));
    EXPECT_EQ(storage->kept, (Changes { endedUnsaved(card), editEndedUnsaved(edited, listed) }));

    // The card let go (Escape): its entry leaves the file.
    store.send(AppAction::DataEntry { DataEntryAction::Handled { card.id } },
        [&](AppState& s) { s.dataEntry.handled = card.id; });
    passTime(*clock, typingKeptAfter + milliseconds(1));
    store.receive(storeAction(RemindersStoreAction::KeepTyped {}));
    EXPECT_EQ(storage->kept, Changes { editEndedUnsaved(edited, listed) });
    EXPECT_EQ(storage->keeps.size(), 4u);
}

// What the data source refuses or has not answered yet is on disk at once, and each entry
// leaves the file when it is saved or let go, not before: a failed save, tried again and
// waiting, then made; a failed edit, let go. The file goes once nothing is kept.
TEST(KeptEntriesMiddleware, WhatTheDataSourceRefusesIsKeptAtOnceUntilSavedOrLetGo)
{
    auto storage = std::make_shared<FakeKeptEntries>();
    const AnyReminder listed = timed("listed", "Dentist");
    AnyReminder edited = listed;
    edited.title = "Dentist, 9:30 not 9";
    const AnyReminder entry = timed("entry", "Pick up the prescription");
    AppState state = initialState();
    state.remindersStore.items.value = ReminderSet { listed };
    state.remindersStore.items.status = Status::completed;
    auto store = makeTestStore(storage, state);
    store.send(storeAction(RemindersStoreAction::ReadKept {}));

    const auto create = [](ReminderSet reminders) {
        return actions::itemsAction(Items::create(Items::CreateAction::submit(reminders)));
    };
    store.send(create(ReminderSet { entry }), [&](AppState& s) {
        s.remindersStore.items.status = Status::loading;
        s.remindersStore.items.submittedValues.create = ReminderSet { entry };
    });
    EXPECT_EQ(storage->kept, Changes { endedUnsaved(entry) }) << "waiting for its answer";
    store.send(
        actions::itemsAction(Items::create(Items::CreateAction::failure(full))), [&](AppState& s) {
            s.remindersStore.items.status = Status::completed;
            s.remindersStore.items.error = full;
            s.remindersStore.items.submittedValues.create.reset();
            s.remindersStore.failedItems["entry"] = { Operation::create, entry, full };
        });
    EXPECT_EQ(storage->kept, (Changes { { Operation::create, entry, full } })) << "refused";
    store.send(create(ReminderSet { entry }), [&](AppState& s) {
        s.remindersStore.items.status = Status::loading;
        s.remindersStore.items.submittedValues.create = ReminderSet { entry };
        s.remindersStore.failedItems.clear();
    });
    EXPECT_EQ(storage->kept, Changes { endedUnsaved(entry) }) << "tried again, not saved yet";
    store.send(actions::itemsAction(Items::create(Items::CreateAction::success({ entry }))),
        [&](AppState& s) {
            s.remindersStore.items.status = Status::completed;
            s.remindersStore.answeredChanges = { "entry" };
        });
    EXPECT_EQ(storage->kept, Changes {}) << "saved: the file goes";

    store.send(Connectors::root::updateItems(ReminderSet { edited }), [&](AppState& s) {
        s.remindersStore.items.status = Status::loading;
        s.remindersStore.items.submittedValues.update = ReminderSet { edited };
        eraseMembersWithIdentifiers(s.remindersStore.items.value, { "listed" });
        s.remindersStore.replacedItems = ReminderSet { listed };
    });
    EXPECT_EQ(storage->kept, Changes { editEndedUnsaved(edited, listed) });
    store.send(
        actions::itemsAction(Items::update(Items::UpdateAction::failure(full))), [&](AppState& s) {
            s.remindersStore.items.status = Status::completed;
            s.remindersStore.items.submittedValues.update.reset();
            s.remindersStore.items.value.insert(listed);
            s.remindersStore.replacedItems.clear();
            s.remindersStore.failedItems["listed"]
                = { Operation::update, edited, full, std::nullopt, listed };
        });
    EXPECT_EQ(
        storage->kept, (Changes { { Operation::update, edited, full, std::nullopt, listed } }));
    const std::size_t keepsBefore = storage->keeps.size();
    store.send(storeAction(RemindersStoreAction::DiscardFailed { { "another" } }));
    EXPECT_EQ(storage->keeps.size(), keepsBefore) << "written though nothing kept changed";
    store.send(storeAction(RemindersStoreAction::DiscardFailed { { "listed" } }),
        [](AppState& s) { s.remindersStore.failedItems.clear(); });
    EXPECT_EQ(storage->kept, Changes {}) << "let go: the file goes";
}

// Quit Anyway lets go of what it named: the end keeps nothing of it. What the last run kept and
// this one never brought back (the end came before it) is no part of that, and stays kept.
TEST(KeptEntriesMiddleware, QuitAnywayLetsGoOfWhatItNamed)
{
    const std::vector<FailedReminderChange> lastRun { failedSave(reminder("z", "From before")) };
    AppState state = initialState();
    state.remindersStore.failedItems["a"] = failedSave(reminder("a", "Pick up the prescription"));
    {
        SCOPED_TRACE("brought back, then let go");
        auto storage = std::make_shared<FakeKeptEntries>();
        storage->kept = lastRun;
        auto store = makeTestStore(storage, state);
        store.send(storeAction(RemindersStoreAction::ReadKept {}));
        store.receive(storeAction(RemindersStoreAction::Restore { lastRun }),
            [&](AppState& s) { s.remindersStore.failedItems["z"] = lastRun[0]; });
        EXPECT_EQ(storage->kept,
            (Changes { failedSave(reminder("a", "Pick up the prescription")), lastRun[0] }));
        store.send(actions::viewAction(ViewAction::QuitAnswered { true }),
            [](AppState& s) { s.view.unsavedLetGo = true; });
        EXPECT_EQ(storage->kept, Changes {}) << "let go at once";
        store.send(storeAction(RemindersStoreAction::KeepUnsaved {}));
        EXPECT_EQ(storage->keeps.back(), Changes {});
    }
    {
        SCOPED_TRACE("the end before what was kept came back");
        auto storage = std::make_shared<FakeKeptEntries>();
        storage->kept = lastRun;
        auto store = makeTestStore(storage, state);
        store.send(actions::viewAction(ViewAction::QuitAnswered { true }),
            [](AppState& s) { s.view.unsavedLetGo = true; });
        store.send(storeAction(RemindersStoreAction::KeepUnsaved {}));
        EXPECT_EQ(storage->keeps, Keeps { lastRun });
    }
}

// Nothing is written before the start has read what the last run kept (it would be written
// over), and nothing after the end's keep. An end that comes after the start read what was kept
// and before it was back in the list (a logout at once after the login) keeps it again, beside
// what this run typed.
TEST(KeptEntriesMiddleware, TheFileIsThisRunsFromTheStartsReadToTheEnd)
{
    auto clock = std::make_shared<ManualClock>(launch);
    const std::vector<FailedReminderChange> lastRun { failedSave(reminder("z", "From before")) };
    const AnyReminder card = reminder("card", "Call the plumber");
    auto storage = std::make_shared<FakeKeptEntries>();
    storage->kept = lastRun;
    auto store = makeTestStore(storage, initialState(), clock);
    store.send(typedIntoCard(card), [&](AppState& s) { s.dataEntry.editing = card; });
    store.send(storeAction(RemindersStoreAction::DiscardFailed { { "x" } }));
    EXPECT_TRUE(storage->keeps.empty()) << "written before the last run's entries were read";

    // The answer to the read waits on the main queue; the end comes first.
    store.send(storeAction(RemindersStoreAction::ReadKept {}));
    store.send(storeAction(RemindersStoreAction::KeepUnsaved {}));
    const Changes kept { endedUnsaved(card), lastRun[0] };
    EXPECT_EQ(storage->keeps, Keeps { kept });
    // (A program that ended runs no more of its queue; here the script does, and nothing more
    // is written.)
    store.skipReceivedActions();
    passTime(*clock, typingKeptAfter + milliseconds(1));
    store.skipReceivedActions();
    EXPECT_EQ(storage->keeps, Keeps { kept });
}

// At start what the last run kept comes back as the popover's failed rows, each once, and stays
// in the file until it is saved or let go: an end of any kind before that (kill -9 included)
// finds it there. A row of this run's (failed again) stays as it is, and a creation the data
// source holds already is not listed as failed and leaves the file.
TEST(KeptEntriesMiddleware, WhatWasKeptComesBackOnceAndStaysKeptUntilSavedOrLetGo)
{
    const AnyReminder card = timed("card", "Call the plumber");
    const AnyReminder made = reminder("made", "Saved after all");
    auto storage = std::make_shared<FakeKeptEntries>();
    const std::vector<FailedReminderChange> lastRun { failedSave(reminder(
                                                          "a", "Pick up the prescription")),
        endedUnsaved(card), endedUnsaved(made), endedUnsaved(reminder("again", "Older text")) };
    storage->kept = lastRun;
    AppState state = initialState();
    state.remindersStore.items.value = ReminderSet { made };
    const FailedReminderChange failedAgain = failedSave(reminder("again", "Newer text"));
    state.remindersStore.failedItems["again"] = failedAgain;
    auto store = makeTestStore(storage, state);

    store.send(storeAction(RemindersStoreAction::ReadKept {}));
    store.receive(storeAction(RemindersStoreAction::Restore { lastRun }), [&](AppState& s) {
        s.remindersStore.failedItems["a"] = failedSave(reminder("a", "Pick up the prescription"));
        s.remindersStore.failedItems["card"] = endedUnsaved(card);
    });
    EXPECT_EQ(storage->kept,
        (Changes { failedSave(reminder("a", "Pick up the prescription")), failedAgain,
            endedUnsaved(card) }));
    EXPECT_EQ(storage->loads, 1);

    // One saved again, one discarded: the file keeps the rest.
    store.send(actions::itemsAction(Items::create(Items::CreateAction::submit(
                   ReminderSet { reminder("a", "Pick up the prescription") }))),
        [](AppState& s) {
            s.remindersStore.failedItems.erase("a");
            s.remindersStore.items.status = Status::loading;
            s.remindersStore.items.submittedValues.create
                = ReminderSet { reminder("a", "Pick up the prescription") };
        });
    EXPECT_TRUE(holds(storage->kept, "a")) << "left the file before it was saved";
    store.send(actions::itemsAction(Items::create(Items::CreateAction::success(
                   ReminderSet { reminder("a", "Pick up the prescription") }))),
        [](AppState& s) {
            s.remindersStore.items.status = Status::completed;
            s.remindersStore.answeredChanges = { "a" };
        });
    EXPECT_EQ(storage->kept, (Changes { failedAgain, endedUnsaved(card) }));
    store.send(storeAction(RemindersStoreAction::DiscardFailed { { "card" } }),
        [](AppState& s) { s.remindersStore.failedItems.erase("card"); });
    EXPECT_EQ(storage->kept, Changes { failedAgain });
    store.send(storeAction(RemindersStoreAction::KeepUnsaved {}));
    EXPECT_EQ(storage->kept, Changes { failedAgain });

    // Nothing kept: no row comes back, and nothing is written.
    auto empty = std::make_shared<FakeKeptEntries>();
    auto fresh = makeTestStore(empty, initialState());
    fresh.send(storeAction(RemindersStoreAction::ReadKept {}));
    EXPECT_TRUE(empty->keeps.empty());
}

// The log counts what it kept and brought back in words that fit the count.
TEST(KeptEntriesMiddleware, TheLogCountsOneReminderAsOne)
{
    LogCapture log;
    ASSERT_TRUE(log.isCapturing());
    for (const std::size_t count : { 1u, 2u }) {
        SCOPED_TRACE(count);
        std::vector<FailedReminderChange> lastRun;
        for (std::size_t i = 0; i < count; ++i)
            lastRun.push_back(failedSave(reminder("r" + std::to_string(i), "Typed")));
        auto storage = std::make_shared<FakeKeptEntries>();
        storage->kept = lastRun;
        auto store = makeTestStore(storage, initialState());
        store.send(storeAction(RemindersStoreAction::ReadKept {}));
        store.receive(storeAction(RemindersStoreAction::Restore { lastRun }), [&](AppState& s) {
            for (const auto& change : lastRun)
                s.remindersStore.failedItems[change.reminder.id] = change;
        });
        store.send(storeAction(RemindersStoreAction::KeepUnsaved {}));
    }
    const auto lines = ::testing::PrintToString(log.lines());
    EXPECT_EQ(log.count("Brought back 1 reminder typed"), 1u) << lines;
    EXPECT_EQ(log.count("Kept 1 reminder typed"), 1u) << lines;
    EXPECT_EQ(log.count("Brought back 2 reminders typed"), 1u) << lines;
    EXPECT_EQ(log.count("Kept 2 reminders typed"), 1u) << lines;
}

// A kept file that could not be read is said in the popover until the person lets it go, with
// where its bytes are now; what could be read comes back beside it.
TEST(KeptEntriesMiddleware, AFileThatCouldNotBeReadIsSaidInThePopover)
{
    auto storage = std::make_shared<FakeKeptEntries>();
    storage->kept = { failedSave(reminder("a", "Pick up the prescription")) };
    storage->unreadableAt = "/var/tmp/state/reminders-unsaved.json.20261214T202612Z.unreadable";
    auto store = makeTestStore(storage, initialState());
    store.send(storeAction(RemindersStoreAction::ReadKept {}));
    store.receive(
        storeAction(RemindersStoreAction::Restore { storage->kept,
            std::string("/var/tmp/state/reminders-unsaved.json.20261214T202612Z.unreadable") }),
        [&](AppState& s) {
            s.remindersStore.failedItems["a"] = storage->kept[0];
            s.remindersStore.keptUnreadable
                = "/var/tmp/state/reminders-unsaved.json.20261214T202612Z.unreadable";
        });
    const auto notice = Connectors::PopoverNotificationsConnector {}.mapState(store.state());
    ASSERT_TRUE(notice.keptUnreadable.has_value());
    EXPECT_NE(notice.keptUnreadable->find(
                  "“/var/tmp/state/reminders-unsaved.json.20261214T202612Z.unreadable”"),
        std::string::npos)
        << *notice.keptUnreadable;
    store.send(Connectors::PopoverNotificationsConnector {}.mapAction(
                   PopoverNotificationsView::Action::DismissKeptUnreadable {}),
        [](AppState& s) { s.remindersStore.keptUnreadable.reset(); });
}

} // namespace
} // namespace tidemark::test

// What the person typed and never let go, kept from one run to the next: the file in the state
// folder (real files: its text, its modes as an ordinary user, a file that can't be read), and
// the middleware that keeps it as the program ends and brings it back at the next start, as
// scripts on the store with the root reducer.
#include "reminders/KeptEntries.hpp"
#include "core/state/AppReducer.hpp"
#include "platform/foundation/Clock.hpp"
#include "reminders/ReminderFailures.hpp"
#include "reminders/middleware/KeptEntriesMiddleware.hpp"
#include "support/AppTestStore.hpp"
#include "support/LogCapture.hpp"
#include "support/OrdinaryUser.hpp"

#include <gtest/gtest.h>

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
    EXPECT_TRUE(m_file.load().empty()) << "no file: nothing kept";

    FailedReminderChange edit { Operation::update, timed("b", "Dentist, 9:30 not 9"), notWritable,
        ReminderChangeAct::edit };
    FailedReminderChange ended { Operation::create, timed("c", "Tea “green” \t ☕"),
        Error("ended", reminderFailure::endedUnsaved()), ReminderChangeAct::save };
    FailedReminderChange removal { Operation::delete_, reminder("d", "Bins"), notWritable,
        std::nullopt };
    const std::vector<FailedReminderChange> kept {
        failedSave(reminder("a", "Pick up the prescription")), edit, ended, removal
    };
    ASSERT_EQ(m_file.keep(kept), std::nullopt);
    EXPECT_EQ(filesIn(m_state), std::vector<std::filesystem::path> { "reminders-unsaved.json" });

    KeptEntriesFile again(m_file.path());
    EXPECT_EQ(again.load(), (std::vector<FailedReminderChange> { kept[0], edit, ended }));

    ASSERT_EQ(m_file.keep({}), std::nullopt);
    EXPECT_TRUE(filesIn(m_state).empty());
    EXPECT_TRUE(m_file.load().empty());
    EXPECT_EQ(m_file.keep({}), std::nullopt) << "nothing to remove is no failure";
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

    EXPECT_TRUE(m_file.load().empty());
    EXPECT_TRUE(log.mentions("could not be read")) << ::testing::PrintToString(log.lines());
    const auto left = filesIn(m_state);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].string().ends_with(".unreadable")) << left[0];
    EXPECT_EQ(contentsOf(m_state / left[0]), cut);
    EXPECT_EQ(m_file.keep({ failedSave(reminder("b", "Call the bank")) }), std::nullopt);
    EXPECT_EQ(m_file.load().size(), 1u);

    // One entry without its title, one with an operation that keeps nothing typed.
    std::ofstream(m_file.path(), std::ios::binary | std::ios::trunc)
        << R"({"version":1,"entries":[{"operation":"create","id":"x"},)"
        << R"({"operation":"delete","id":"y","title":"Bins"},)"
        << R"({"operation":"create","id":"z","title":"Water the plants","error":{}}]})";
    const auto loaded = m_file.load();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].reminder, reminder("z", "Water the plants"));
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
        if (!file.load().empty())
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
        if (!again.load().empty())
            return "read a file it may not read";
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
    int loads = 0;

    std::vector<FailedReminderChange> load() override
    {
        ++loads;
        return kept;
    }
    std::optional<std::string> keep(const std::vector<FailedReminderChange>& changes) override
    {
        keeps.push_back(changes);
        kept = changes;
        return std::nullopt;
    }
};

AppTestStore makeTestStore(std::shared_ptr<KeptEntriesStorable> storage, AppState state,
    SourceLocation where = SourceLocation::current())
{
    return AppTestStore(std::move(state), rootReducer(std::make_shared<ManualClock>(launch)),
        { keptEntriesMiddleware(std::move(storage)) }, where);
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

// As the program ends it keeps what was typed and not let go: failed creations and edits, a
// creation still waiting for its answer, and the title in an open card, each once; a failed
// removal or snooze, an empty card and an entry let go hold nothing typed.
TEST(KeptEntriesMiddleware, TheEndKeepsWhatWasTypedAndNotLetGo)
{
    const AnyReminder card = timed("card", "Call the plumber");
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
        { "an empty card, and a card let go",
            [](AppState& s) { s.dataEntry.editing = reminder("e", " "); }, {} },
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

// Quit Anyway lets go of what it named: the end keeps nothing of it. What the last run kept and
// this one never brought back (the end came before it) is no part of that, and stays kept.
TEST(KeptEntriesMiddleware, QuitAnywayLetsGoOfWhatItNamed)
{
    const std::vector<FailedReminderChange> lastRun { failedSave(reminder("z", "From before")) };
    AppState state = initialState();
    state.remindersStore.failedItems["a"] = failedSave(reminder("a", "Pick up the prescription"));
    state.dataEntry.editing = reminder("card", "Call the plumber");
    {
        SCOPED_TRACE("brought back, then let go");
        auto storage = std::make_shared<FakeKeptEntries>();
        storage->kept = lastRun;
        auto store = makeTestStore(storage, state);
        store.send(storeAction(RemindersStoreAction::ReadKept {}));
        store.receive(storeAction(RemindersStoreAction::Restore { lastRun }),
            [&](AppState& s) { s.remindersStore.failedItems["z"] = lastRun[0]; });
        store.send(actions::viewAction(ViewAction::QuitAnswered { true }),
            [](AppState& s) { s.view.unsavedLetGo = true; });
        store.send(storeAction(RemindersStoreAction::KeepUnsaved {}));
        EXPECT_EQ(storage->keeps, (Keeps { Changes {}, Changes {} }));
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

// An end that comes after the start read what was kept and before it was back in the list (a
// logout at once after the login) keeps it again, beside what this run typed.
TEST(KeptEntriesMiddleware, AnEndBeforeTheRowsAreBackKeepsThemAgain)
{
    const std::vector<FailedReminderChange> lastRun { failedSave(reminder("z", "From before")) };
    AppState state = initialState();
    state.dataEntry.editing = reminder("card", "Call the plumber");
    auto storage = std::make_shared<FakeKeptEntries>();
    storage->kept = lastRun;
    // The answer to the read waits on the main queue; the end comes first.
    auto store = makeTestStore(storage, state);
    store.send(storeAction(RemindersStoreAction::ReadKept {}));
    store.send(storeAction(RemindersStoreAction::KeepUnsaved {}));
    const Changes kept { endedUnsaved(reminder("card", "Call the plumber")), lastRun[0] };
    EXPECT_EQ(storage->keeps, Keeps { kept });
    // (A program that ended runs no more of its queue; here the script ends it.)
    store.skipReceivedActions();
}

// At start what the last run kept comes back as the popover's failed rows, and the file lets
// it go at once: from then on the rows are the state's, kept again at the end only while still
// unsaved, so nothing comes back twice. A row of this run's (failed again) stays as it is, and
// a creation the data source holds already is not listed as failed.
TEST(KeptEntriesMiddleware, WhatWasKeptComesBackOnceAsFailedRows)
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
    EXPECT_EQ(storage->keeps, Keeps { Changes {} });
    EXPECT_EQ(storage->loads, 1);

    // One saved again, one discarded: the end keeps the rest.
    store.send(actions::itemsAction(Items::create(Items::CreateAction::submit(
                   ReminderSet { reminder("a", "Pick up the prescription") }))),
        [](AppState& s) {
            s.remindersStore.failedItems.erase("a");
            s.remindersStore.items.status = Status::loading;
            s.remindersStore.items.submittedValues.create
                = ReminderSet { reminder("a", "Pick up the prescription") };
        });
    store.send(actions::itemsAction(Items::create(Items::CreateAction::success(
                   ReminderSet { reminder("a", "Pick up the prescription") }))),
        [](AppState& s) { s.remindersStore.items.status = Status::completed; });
    store.send(storeAction(RemindersStoreAction::DiscardFailed { { "card" } }),
        [](AppState& s) { s.remindersStore.failedItems.erase("card"); });
    store.send(storeAction(RemindersStoreAction::KeepUnsaved {}));
    EXPECT_EQ(storage->kept, Changes { failedAgain });

    // Nothing kept: no row comes back, and nothing is written.
    auto empty = std::make_shared<FakeKeptEntries>();
    auto fresh = makeTestStore(empty, initialState());
    fresh.send(storeAction(RemindersStoreAction::ReadKept {}));
    EXPECT_TRUE(empty->keeps.empty());
}

} // namespace
} // namespace tidemark::test

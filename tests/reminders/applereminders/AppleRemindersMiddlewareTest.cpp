#include "TaskListsFixture.hpp"

#include "core/connectors/MenuBarConnectors.hpp"
#include "core/state/AppReducer.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "reminders/AutomaticRemoval.hpp"
#include "reminders/ReminderFailures.hpp"
#include "reminders/applereminders/AppleRemindersError.hpp"
#include "reminders/applereminders/middleware/AppleRemindersMiddleware.hpp"
#include "support/AppTestStore.hpp"

#include <gmock/gmock.h>

#include <deque>

#include <atomic>
#include <mutex>

namespace tidemark::test {
namespace {

using testing::Contains;
using testing::SizeIs;
using AppStore = Store<AppState, AppAction>;
using ItemsRead = RemindersItemsAction::ReadAction;
using SourcesRead = RemindersSourcesAction::ReadAction;

AppAction dataSource(RemindersDataSource source)
{
    return AppAction::Reminders { RemindersAction::Services {
        RemindersServicesAction::DataSource { source } } };
}
AppAction selectList(std::optional<AnyList> list)
{
    return AppAction::Reminders { RemindersAction::SelectedList { std::move(list) } };
}
AppAction requestAuthorization()
{
    return AppAction::Reminders { RemindersAction::Services {
        RemindersServicesAction::AppleReminders { AppleRemindersAction::RequestAuthorization {
            AuthorizationRequestAction::submit({}) } } } };
}
AppAction itemsRead()
{
    return actions::itemsAction(RemindersItemsAction::read(ItemsRead::submit({})));
}
AppAction sourcesRead()
{
    return actions::sourcesAction(RemindersSourcesAction::read(SourcesRead::submit({})));
}
AppAction create(std::set<AnyReminder> r)
{
    return actions::itemsAction(
        RemindersItemsAction::create(RemindersItemsAction::CreateAction::submit(std::move(r))));
}
AppAction update(std::set<AnyReminder> r)
{
    return actions::itemsAction(
        RemindersItemsAction::update(RemindersItemsAction::UpdateAction::submit(std::move(r))));
}
AppAction remove(std::set<std::string> ids)
{
    return actions::itemsAction(
        RemindersItemsAction::delete_(RemindersItemsAction::DeleteAction::submit(std::move(ids))));
}
AppAction undoManagerAction(UndoManagerAction action)
{
    return AppAction::UndoManager { std::move(action) };
}

// What kind of reminders-store step an action is, for reading the order of events.
std::string describe(const AppAction& action)
{
    auto store = caseOf<AppAction::RemindersStore>(action);
    if (!store)
        return "other";
    auto step = [](const auto& submittable) -> std::string {
        if (submittable.asSubmit())
            return "submit";
        if (auto result = submittable.asResult())
            return result->result.isSuccess() ? "success" : "failure";
        return "reset";
    };
    if (auto sources = caseOf<RemindersStoreAction::Sources>(store->action)) {
        if (auto read = sources->action.asRead())
            return "sources.read." + step(*read);
        return "sources.other";
    }
    // A store action that is not about the sources is about the reminders.
    const auto& items = caseOf<RemindersStoreAction::Items>(store->action)->action;
    if (auto a = items.asCreate())
        return "items.create." + step(*a);
    if (auto a = items.asRead())
        return "items.read." + step(*a);
    if (auto a = items.asUpdate())
        return "items.update." + step(*a);
    return "items.delete." + step(*items.asDelete());
}

// A main store over the root reducer with the middleware, recording every action.
struct StoreHarness {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(at(8, 0));
    std::vector<AppAction> log;
    std::shared_ptr<AppStore> store;

    explicit StoreHarness(std::shared_ptr<AppleRemindersServicable> service,
        RemindersDataSource source = RemindersDataSource::appleReminders,
        rx::Scheduler& background = rx::backgroundQueue())
    {
        ReducerEnvironment environment { clock };
        AppState initial = AppState::initial(clock->now(), Calendar("UTC"));
        initial.reminders.services.dataSource = source;
        store = AppStore::make(initial,
            [environment](AppState& state, const AppAction& action) {
                appReducer(state, action, environment);
            },
            { appleRemindersMiddleware(std::move(service), background),
                [this](const AppState&, const AppAction& action) {
                    log.push_back(action);
                    return std::optional(rx::Empty<AppAction>());
                } });
    }
    const AppState& state() const { return store->state(); }
    std::vector<std::string> steps(std::size_t from = 0) const
    {
        std::vector<std::string> result;
        for (std::size_t i = from; i < log.size(); ++i) {
            if (auto d = describe(log[i]); d != "other")
                result.push_back(d);
        }
        return result;
    }
    std::set<std::string> titles() const
    {
        std::set<std::string> result;
        for (const auto& r : state().remindersStore.items.value)
            result.insert(r.title);
        return result;
    }
};

class AppleRemindersMiddlewareTest : public TaskListsFixture { };

// Waits until the steps since `mark` hold the answer to `operation` ("items.create"), then
// checks that the operation's submit came first and the answer once after it. The write
// also changes the files, and the change notification's own reads of the sources and the
// reminders run on their own time: where their steps fall among these is not fixed.
testing::AssertionResult answeredAfterItsSubmit(
    const StoreHarness& harness, std::size_t mark, const std::string& operation)
{
    const std::string submit = operation + ".submit";
    const std::string success = operation + ".success";
    auto listed = [](const std::vector<std::string>& steps) {
        std::string text;
        for (const auto& step : steps)
            text += (text.empty() ? "" : ", ") + step;
        return "[" + text + "]";
    };
    if (!waitUntil([&] {
            const auto steps = harness.steps(mark);
            return std::find(steps.begin(), steps.end(), success) != steps.end();
        }))
        return testing::AssertionFailure()
            << "no " << success << " among " << listed(harness.steps(mark));
    const auto steps = harness.steps(mark);
    if (steps.front() != submit)
        return testing::AssertionFailure() << submit << " is not first: " << listed(steps);
    if (std::count(steps.begin(), steps.end(), success) != 1)
        return testing::AssertionFailure() << success << " not once: " << listed(steps);
    return testing::AssertionSuccess();
}

const AnyList home { "personal/home", "Home" };
const AnyList work { "personal/work", "Work" };

// A title changed on another device is synced into the list folder, and the user snoozes
// the reminder before the change has been read: the snooze writes the due date alone, and
// the synced title stays.
TEST_F(AppleRemindersMiddlewareTest, aSnoozeRightAfterASyncKeepsWhatTheOtherDeviceChanged)
{
    replaceFile("personal/home/call.ics",
        taskFile("UID:call\r\nSUMMARY:Call\r\nDTSTART:20300101T090000Z\r\nDUE:"
                 "20300101T093000Z\r\n"));
    auto service = makeService();
    StoreHarness harness(service, RemindersDataSource::local);
    harness.store->dispatch(dataSource(RemindersDataSource::appleReminders));
    ASSERT_TRUE(waitUntil([&] { return harness.titles().contains("Call"); }));
    AnyReminder snoozed;
    for (const auto& r : harness.state().remindersStore.items.value)
        if (r.id == "call")
            snoozed = r;

    replaceFile("personal/home/call.ics",
        taskFile("UID:call\r\nSUMMARY:Call back\r\nDTSTART:20300101T090000Z\r\nDUE:"
                 "20300101T093000Z\r\n"));
    setDueDate(snoozed, at(10, 0));
    harness.store->dispatch(update({ snoozed }));

    auto settled = [&] {
        for (const auto& r : harness.state().remindersStore.items.value) {
            if (r.id == "call" && dueDate(r) == at(10, 0))
                return harness.state().remindersStore.items.status == Status::completed;
        }
        return false;
    };
    ASSERT_TRUE(waitUntil(settled));
    EXPECT_EQ(harness.titles(), (std::set<std::string> { "Seed", "Call back" }));
    EXPECT_TRUE(readFile("personal/home/call.ics").contains("SUMMARY:Call back"));
}

// Try Again on a row, as the popover's list sends it.
AppAction tryAgain(const FailedReminderChange& change)
{
    return Connectors::PopoverListConnector {}.mapAction(
        PopoverListContainerView::Action::Retry { change });
}

// The first version of `id` among the reminders the state holds.
std::optional<AnyReminder> held(const StoreHarness& harness, const std::string& id)
{
    if (const AnyReminder* found = findReminder(harness.state().remindersStore.items.value, id))
        return *found;
    return std::nullopt;
}

// An edit kept over the end of the last session (renamed from "Call" to "Ring") comes back at
// the next start, and a phone changed the task overnight. Try Again writes what the person
// changed and nothing else: the due date the phone moved stays. Where the phone renamed it too,
// the row says it was changed on another device and nothing is written; Try Again on that row
// then writes the rename over the phone's, knowingly, and still leaves the due date.
TEST_F(AppleRemindersMiddlewareTest, aKeptEditTriedAgainWritesOnlyWhatThePersonChanged)
{
    const QByteArray task = "UID:call\r\nDTSTART:20300101T090000Z\r\n";
    AnyReminder yesterday;
    yesterday.id = "call";
    yesterday.title = "Call";
    setStartDate(yesterday, at(9, 0));
    setDueDate(yesterday, at(9, 30));
    yesterday.listID = "personal/home";
    AnyReminder renamed = yesterday;
    renamed.title = "Ring";
    const Error full("disk full", reminderFailure::diskFull());
    const FailedReminderChange kept { FailedReminderChange::Operation::update, renamed, full,
        ReminderChangeAct::edit, yesterday };
    struct Case {
        const char* name;
        QByteArray overnight; // the task as the phone left it
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        { "the phone moved the due date", "SUMMARY:Call\r\nDUE:20300101T110000Z\r\n",
            std::nullopt },
        { "the phone moved it and renamed it", "SUMMARY:Call back\r\nDUE:20300101T110000Z\r\n",
            reminderFailure::changedOnAnotherDevice() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        replaceFile("personal/home/call.ics", taskFile(task + c.overnight));
        StoreHarness harness(makeService(), RemindersDataSource::local);
        harness.store->dispatch(dataSource(RemindersDataSource::appleReminders));
        ASSERT_TRUE(waitUntil([&] { return held(harness, "call").has_value(); }));
        harness.store->dispatch(
            AppAction::RemindersStore { RemindersStoreAction::Restore { { kept } } });
        ASSERT_TRUE(harness.state().remindersStore.failedItems.contains("call"));

        harness.store->dispatch(tryAgain(kept));
        if (!c.refusal) {
            ASSERT_TRUE(waitUntil([&] {
                return held(harness, "call")->title == "Ring"
                    && harness.state().remindersStore.items.status == Status::completed;
            }));
            EXPECT_TRUE(harness.state().remindersStore.failedItems.empty());
        } else {
            ASSERT_TRUE(waitUntil(
                [&] { return harness.state().remindersStore.failedItems.contains("call"); }));
            const FailedReminderChange refused
                = harness.state().remindersStore.failedItems.at("call");
            EXPECT_EQ(refused.error.message, *c.refusal);
            EXPECT_TRUE(readFile("personal/home/call.ics").contains("SUMMARY:Call back"))
                << "written over the phone's change";
            // Told, the person tries again: the rename goes over the phone's.
            harness.store->dispatch(tryAgain(refused));
            ASSERT_TRUE(waitUntil([&] {
                return held(harness, "call")->title == "Ring"
                    && harness.state().remindersStore.items.status == Status::completed
                    && harness.state().remindersStore.failedItems.empty();
            }));
        }
        const QByteArray file = readFile("personal/home/call.ics");
        EXPECT_TRUE(file.contains("SUMMARY:Ring")) << file.toStdString();
        EXPECT_TRUE(file.contains("DUE:20300101T110000Z"))
            << "the phone's due date written over: " << file.toStdString();
        EXPECT_EQ(dueDate(*held(harness, "call")), at(11, 0));
    }
}

// A creation the task lists' queue still had as the program ended was written all the same;
// the end kept it, and it comes back at the next start. It comes back once: the task written
// is the entry itself, so the start's read shows it made, and Try Again pressed before that read
// answers the task there instead of writing a second one.
TEST_F(AppleRemindersMiddlewareTest, aCreationWrittenAfterTheEndIsNeverMadeTwice)
{
    const AnyReminder entry = reminder(
        "Water the plants", at(9, 0), 30, "personal/home", "3F2504E0-4F89-41D3-9A0C-0305E82C3301");
    const FailedReminderChange kept { FailedReminderChange::Operation::create, entry,
        Error("ended", reminderFailure::endedUnsaved()), ReminderChangeAct::save };
    // The queue's write after the end.
    makeService()->create({ entry }, nullptr);
    const auto tasksTitled = [&](const char* title) {
        int count = 0;
        for (const QString& name : icsFiles("personal/home"))
            count += readFile("personal/home/" + name).contains(QByteArray("SUMMARY:") + title);
        return count;
    };
    ASSERT_EQ(tasksTitled("Water the plants"), 1);

    {
        SCOPED_TRACE("brought back after the start's read");
        StoreHarness harness(makeService(), RemindersDataSource::local);
        harness.store->dispatch(dataSource(RemindersDataSource::appleReminders));
        ASSERT_TRUE(waitUntil([&] {
            return harness.state().remindersStore.items.status == Status::completed
                && harness.titles().contains("Water the plants");
        }));
        harness.store->dispatch(
            AppAction::RemindersStore { RemindersStoreAction::Restore { { kept } } });
        EXPECT_TRUE(harness.state().remindersStore.failedItems.empty()) << "listed as unsaved";
    }
    {
        SCOPED_TRACE("brought back, and tried again, before the start's read");
        StoreHarness harness(makeService(), RemindersDataSource::appleReminders);
        harness.store->dispatch(
            AppAction::RemindersStore { RemindersStoreAction::Restore { { kept } } });
        ASSERT_TRUE(harness.state().remindersStore.failedItems.contains(entry.id));
        harness.store->dispatch(tryAgain(kept));
        harness.store->dispatch(dataSource(RemindersDataSource::appleReminders));
        ASSERT_TRUE(waitUntil([&] {
            return harness.state().remindersStore.items.status == Status::completed
                && harness.titles().contains("Water the plants");
        }));
        EXPECT_TRUE(harness.state().remindersStore.failedItems.empty());
    }
    EXPECT_EQ(tasksTitled("Water the plants"), 1) << "made twice";
}

TEST_F(AppleRemindersMiddlewareTest,
    choosingTheTaskListsReadsSourcesThenTheFirstListAndAgainAfterEachChange)
{
    auto service = makeService();
    StoreHarness harness(service, RemindersDataSource::local);
    harness.store->dispatch(dataSource(RemindersDataSource::appleReminders));
    ASSERT_TRUE(waitUntil(
        [&] { return harness.state().remindersStore.items.status == Status::completed; }));

    EXPECT_EQ(harness.state().reminders.selectedList, home);
    ASSERT_TRUE(harness.state().remindersStore.sources.value.has_value());
    EXPECT_THAT(*harness.state().remindersStore.sources.value, SizeIs(2));
    EXPECT_EQ(harness.titles(), std::set<std::string> { "Seed" });
    EXPECT_EQ(harness.steps(),
        (std::vector<std::string> { "sources.read.submit", "sources.read.success",
            "items.read.submit", "items.read.success" }));

    // Another program adds a task: sources, then the reminders, are read again.
    const std::size_t mark = harness.log.size();
    writeTask("personal/home", "outside", "From outside");
    ASSERT_TRUE(waitUntil([&] { return harness.titles().contains("From outside"); }));
    EXPECT_EQ(harness.steps(mark),
        (std::vector<std::string> { "sources.read.submit", "sources.read.success",
            "items.read.submit", "items.read.success" }));
}

TEST_F(AppleRemindersMiddlewareTest, settingsNamingTheTaskListsStartObservation)
{
    auto service = makeService();
    StoreHarness harness(service, RemindersDataSource::local);
    UserSettings settings;
    settings.reminders.dataSource = RemindersDataSource::appleReminders;
    settings.reminders.selectedList = work;
    harness.store->dispatch(actions::settingsRead(SettingsReadAction::success(settings)));
    ASSERT_TRUE(waitUntil(
        [&] { return harness.state().remindersStore.items.status == Status::completed; }));
    EXPECT_EQ(harness.state().reminders.selectedList, work);
    EXPECT_TRUE(harness.state().remindersStore.items.value.empty());
}

// With the local store chosen at the start, the answer kept from an earlier run reaches the
// state all the same, so that the panes do not offer a question answered already; nothing of
// the lists is read, and nobody is asked.
TEST_F(AppleRemindersMiddlewareTest, settingsNamingTheLocalStoreTellTheKeptAnswer)
{
    using Auth = AppleRemindersAuthorization;
    struct Case {
        const char* name;
        AuthorizationStatus kept;
        Auth told;
    };
    // Never asked first: the fixture keeps an answer given once in its state folder.
    const Case cases[] = {
        { "never asked", AuthorizationStatus::notDetermined, Auth::notDetermined },
        { "allowed before", AuthorizationStatus::fullAccess, Auth::fullAccess },
        { "refused before", AuthorizationStatus::denied, Auth::denied },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        auto service = makeService(c.kept, [&](EntityType, std::function<void(bool)> reply) {
            ++asked;
            reply(true);
        });
        StoreHarness harness(service, RemindersDataSource::local);
        harness.store->dispatch(
            actions::settingsRead(SettingsReadAction::success(UserSettings {})));
        const auto& access = harness.state().reminders.services.appleReminders;
        ASSERT_TRUE(waitUntil([&] { return !access.folder.empty(); }));
        EXPECT_EQ(access.authorization, c.told);
        EXPECT_EQ(asked, 0);
        EXPECT_TRUE(harness.steps().empty()) << "nothing of the lists is read";
    }
}

TEST_F(
    AppleRemindersMiddlewareTest, aRefusedAccessFailsTheSourcesReadAndTheRequestAndReadsNoReminders)
{
    int asked = 0;
    auto service = makeService(
        AuthorizationStatus::notDetermined, [&](EntityType, std::function<void(bool)> reply) {
            ++asked;
            reply(false);
        });
    StoreHarness harness(service, RemindersDataSource::local);
    harness.store->dispatch(dataSource(RemindersDataSource::appleReminders));
    ASSERT_TRUE(waitUntil(
        [&] { return harness.state().remindersStore.sources.status == Status::completed; }));
    const Error refused = toError(AppleRemindersError::requestFailedInsufficientPermission);
    EXPECT_EQ(harness.state().remindersStore.sources.error, refused);
    EXPECT_EQ(harness.steps(), std::vector<std::string> { "sources.read.failure" });

    harness.store->dispatch(requestAuthorization());
    const auto& request = harness.state().reminders.services.appleReminders.requestAuthorization;
    ASSERT_TRUE(waitUntil([&] { return request.status == Status::completed; }));
    EXPECT_EQ(request.error, refused) << "a refusal is not a completed request";
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(harness.state().remindersStore.items.status, Status::idle);
}

TEST_F(AppleRemindersMiddlewareTest,
    writesAnswerAndTheChangeBringsTheNewStateWhichUndoAndRedoTakeBackAndForth)
{
    auto service = makeService();
    StoreHarness harness(service, RemindersDataSource::local);
    auto undo = std::make_shared<UndoManager>();
    harness.store->dispatch(dataSource(RemindersDataSource::appleReminders));
    harness.store->dispatch(undoManagerAction(UndoManagerAction::SetManager { undo }));
    EXPECT_EQ(service->undoManager(), undo);
    ASSERT_TRUE(waitUntil([&] { return harness.titles() == std::set<std::string> { "Seed" }; }));

    auto settle = [&](const std::set<std::string>& titles) {
        return waitUntil([&] {
            return harness.titles() == titles
                && harness.state().remindersStore.items.status == Status::completed;
        });
    };
    auto undoStep = [&](UndoManagerAction action) {
        undo->closeEventGroup();
        harness.store->dispatch(undoManagerAction(action));
    };

    // create
    std::size_t mark = harness.log.size();
    harness.store->dispatch(create({ reminder("Made", at(9, 0), 15, "personal/home") }));
    ASSERT_TRUE(settle({ "Seed", "Made" }));
    EXPECT_TRUE(answeredAfterItsSubmit(harness, mark, "items.create"));
    ASSERT_TRUE(waitUntil([&] { return undo->canUndo(); }));
    undoStep(UndoManagerAction::Undo {});
    ASSERT_TRUE(settle({ "Seed" }));
    undoStep(UndoManagerAction::Redo {});
    ASSERT_TRUE(settle({ "Seed", "Made" }));

    // update
    AnyReminder made;
    for (const auto& r : harness.state().remindersStore.items.value)
        if (r.title == "Made")
            made = r;
    AnyReminder renamed = made;
    renamed.title = "Renamed";
    mark = harness.log.size();
    harness.store->dispatch(update({ renamed }));
    ASSERT_TRUE(settle({ "Seed", "Renamed" }));
    EXPECT_TRUE(answeredAfterItsSubmit(harness, mark, "items.update"));
    undoStep(UndoManagerAction::Undo {});
    ASSERT_TRUE(settle({ "Seed", "Made" }));
    undoStep(UndoManagerAction::Redo {});
    ASSERT_TRUE(settle({ "Seed", "Renamed" }));

    // delete
    mark = harness.log.size();
    harness.store->dispatch(remove({ made.id }));
    ASSERT_TRUE(settle({ "Seed" }));
    EXPECT_TRUE(answeredAfterItsSubmit(harness, mark, "items.delete"));
    undoStep(UndoManagerAction::Undo {});
    ASSERT_TRUE(settle({ "Seed", "Renamed" }));
    undoStep(UndoManagerAction::Redo {});
    ASSERT_TRUE(settle({ "Seed" }));

    // Choosing the local store drops the undo steps, the manager and the observation.
    undo->closeEventGroup();
    ASSERT_TRUE(undo->canUndo());
    harness.store->dispatch(dataSource(RemindersDataSource::local));
    EXPECT_FALSE(undo->canUndo());
    EXPECT_FALSE(undo->canRedo());
    EXPECT_EQ(service->undoManager(), nullptr);
    harness.store->dispatch(undoManagerAction(UndoManagerAction::SetManager { undo }));
    EXPECT_EQ(service->undoManager(), nullptr) << "not while the local store is in use";
    mark = harness.log.size();
    ASSERT_GT(harness.store->liveSubscriptions(), 0u) << "the observation waits for a change";
    writeTask("personal/home", "late", "Late");
    harness.store->dispatch(itemsRead());
    EXPECT_EQ(harness.state().remindersStore.items.status, Status::loading);
    // The stopped observation ends at the next change, the new task's, without a word: once
    // no follow-up is left running, nothing more can come.
    ASSERT_TRUE(waitUntil([&] { return harness.store->liveSubscriptions() == 0; }));
    EXPECT_EQ(harness.steps(mark), std::vector<std::string> { "items.read.submit" })
        << "no observation, no answer";
}

// A series as a phone writes it, due at 08:00 UTC on the day given (of December 2029 or
// January 2030) and daily after; with `movedOccurrence`, the phone moved that occurrence to
// 15:00 (RECURRENCE-ID), which this program leaves as it is.
QByteArray phoneSeries(const QByteArray& uid, const QByteArray& title, const QByteArray& day,
    std::optional<QByteArray> movedOccurrence = std::nullopt)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Apple Inc.//iOS 17.2//EN\r\n"
                      "BEGIN:VTODO\r\nUID:"
        + uid + "\r\nDTSTAMP:20291201T120000Z\r\nSUMMARY:" + title + "\r\nDTSTART:" + day
        + "T080000Z\r\nDUE:" + day + "T080000Z\r\nRRULE:FREQ=DAILY\r\nSTATUS:NEEDS-ACTION\r\n"
        + "END:VTODO\r\n";
    if (movedOccurrence)
        text += "BEGIN:VTODO\r\nUID:" + uid + "\r\nDTSTAMP:20291201T120000Z\r\nRECURRENCE-ID:"
            + *movedOccurrence + "T080000Z\r\nSUMMARY:" + title + "\r\nDTSTART:" + *movedOccurrence
            + "T150000Z\r\nDUE:" + *movedOccurrence + "T150000Z\r\nEND:VTODO\r\n";
    return text + "END:VCALENDAR\r\n";
}

// The home list as a phone left it: a plain task, a daily series, and a series one of whose
// occurrences the phone moved, which this program leaves as it is; read by the middleware.
class SeveralRemovedTest : public AppleRemindersMiddlewareTest {
protected:
    void SetUp() override
    {
        AppleRemindersMiddlewareTest::SetUp();
        writeFile("personal/home/tea.ics",
            taskFile("UID:tea\r\nSUMMARY:Buy tea\r\nDUE:20291231T070000Z\r\n"));
        writeFile("personal/home/walk.ics", phoneSeries("walk", "Walk", "20291231"));
        writeFile(
            "personal/home/call.ics", phoneSeries("call", "Team call", "20291230", "20300102"));
        service = makeService();
        harness = std::make_unique<StoreHarness>(service, RemindersDataSource::local);
        harness->store->dispatch(dataSource(RemindersDataSource::appleReminders));
        ASSERT_TRUE(waitUntil([&] { return harness->titles().contains("Team call"); }));
    }
    const RemindersStore& store() const { return harness->state().remindersStore; }
    std::set<std::string> failedIDs() const
    {
        std::set<std::string> ids;
        for (const auto& [id, change] : store().failedItems)
            ids.insert(id);
        return ids;
    }
    std::optional<Date> dueOf(const std::string& id) const
    {
        const AnyReminder* r = findReminder(store().items.value, id);
        return r ? dueDate(*r) : std::nullopt;
    }
    bool completedOnDisk(const std::string& id) const
    {
        auto r = service->appleReminders().eventStore().calendarItemWithIdentifier(id);
        return r && r->isCompleted();
    }

    std::shared_ptr<AppleRemindersService> service;
    std::unique_ptr<StoreHarness> harness;
};

// Removed together from the popover: the plain task is completed, and only the series' row
// says why it was not, in its own words; the series stays listed and its file as it was.
TEST_F(SeveralRemovedTest, fromThePopoverARefusedSeriesFailsItsOwnRowAlone)
{
    const QByteArray callFile = readFile("personal/home/call.ics");
    AnyReminder tea = *findReminder(store().items.value, "tea");
    AnyReminder call = *findReminder(store().items.value, "call");
    setIsCompleted(tea, true, at(9, 0));
    setIsCompleted(call, true, at(9, 0));
    harness->store->dispatch(update({ tea, call }));
    ASSERT_TRUE(waitUntil([&] {
        return completedOnDisk("tea") && store().items.status == Status::completed
            && !failedIDs().empty() && !findReminder(store().items.value, "tea");
    })) << "failed rows: "
        << failedIDs().size();
    EXPECT_EQ(failedIDs(), std::set<std::string> { "call" });
    const FailedReminderChange& refused = store().failedItems.at("call");
    EXPECT_EQ(refused.error.message, reminderFailure::seriesChangedElsewhere());
    EXPECT_EQ(actOf(refused), ReminderChangeAct::removal);
    EXPECT_NE(findReminder(store().items.value, "call"), nullptr) << "listed as it is stored";
    EXPECT_EQ(readFile("personal/home/call.ics"), callFile);
}

// The automatic removal, on the list as it was read, while the phone has just moved an
// occurrence of the walk: the walk is refused alone, and the plain task and the other
// series are completed.
TEST_F(SeveralRemovedTest, byTheAutomaticRemovalARefusedSeriesStopsNoOther)
{
    writeFile("personal/home/run.ics", phoneSeries("run", "Run", "20291231"));
    ASSERT_TRUE(waitUntil([&] { return harness->titles().contains("Run"); }));
    const ReminderSet read = store().items.value;
    replaceFile("personal/home/walk.ics", phoneSeries("walk", "Walk", "20291231", "20300103"));
    const QByteArray walkFile = readFile("personal/home/walk.ics");
    const auto removal = automaticRemovalRequest(
        AutomaticRemindersRemovalAction::Remove { read, at(4, 0) }, at(9, 0), Calendar("UTC"));
    ASSERT_TRUE(removal);
    harness->store->dispatch(AppAction::RemindersStore { *removal });
    ASSERT_TRUE(waitUntil([&] {
        return store().items.status == Status::completed && failedIDs().contains("walk")
            && dueOf("run") == at(8, 0) + std::chrono::hours(24);
    })) << "failed rows: "
        << failedIDs().size();
    EXPECT_EQ(failedIDs(), std::set<std::string> { "walk" });
    EXPECT_EQ(
        store().failedItems.at("walk").error.message, reminderFailure::seriesChangedElsewhere());
    EXPECT_TRUE(completedOnDisk("tea"));
    EXPECT_EQ(readFile("personal/home/walk.ics"), walkFile);
}

// Removed from the popover, then completed with todoman on another device (which ends the
// series and starts a new one): Undo leaves todoman's series as it is, and the popover is told
// which task was not undone and why; the tea, changed by no one since, comes back.
TEST_F(SeveralRemovedTest, anUndoLeavesASeriesCompletedElsewhereAndTellsThePopover)
{
    auto undo = std::make_shared<UndoManager>();
    harness->store->dispatch(undoManagerAction(UndoManagerAction::SetManager { undo }));
    AnyReminder tea = *findReminder(store().items.value, "tea");
    AnyReminder walk = *findReminder(store().items.value, "walk");
    setIsCompleted(tea, true, at(9, 0));
    setIsCompleted(walk, true, at(9, 0));
    harness->store->dispatch(update({ tea, walk }));
    ASSERT_TRUE(waitUntil([&] {
        return completedOnDisk("tea") && dueOf("walk") == at(8, 0) + std::chrono::hours(24)
            && undo->canUndo();
    }));
    undo->closeEventGroup();
    QByteArray ended = readFile("personal/home/walk.ics");
    ended.replace("RRULE:FREQ=DAILY\r\n", "")
        .replace("STATUS:NEEDS-ACTION", "STATUS:COMPLETED\r\nCOMPLETED:20300101T100000Z");
    replaceFile("personal/home/walk.ics", ended);
    writeFile("personal/home/walk-2.ics", phoneSeries("walk-2", "Walk", "20300102"));

    harness->store->dispatch(undoManagerAction(UndoManagerAction::Undo {}));
    ASSERT_TRUE(waitUntil([&] { return harness->state().view.undoRefusal.has_value(); }));
    const UndoRefusal& refusal = *harness->state().view.undoRefusal;
    EXPECT_FALSE(refusal.redo);
    ASSERT_THAT(refusal.reminders, SizeIs(1));
    EXPECT_EQ(refusal.reminders[0].title, "Walk");
    EXPECT_EQ(refusal.reminders[0].error.message, reminderFailure::changedSince());
    EXPECT_EQ(readFile("personal/home/walk.ics"), ended);
    EXPECT_FALSE(completedOnDisk("tea"));
}

TEST_F(AppleRemindersMiddlewareTest, listChoicesReadAtOnceAndAReadWithoutListReadsTheDefaultList)
{
    auto service = makeService();
    service->create({ reminder("Job", at(9, 0), 5, "personal/work") }, nullptr);
    StoreHarness harness(service);

    harness.store->dispatch(selectList(work));
    ASSERT_TRUE(waitUntil([&] { return harness.titles() == std::set<std::string> { "Job" }; }));
    EXPECT_EQ(harness.steps(), std::vector<std::string> { "items.read.success" })
        << "no submit before the result";

    harness.store->dispatch(selectList(std::nullopt));
    harness.store->dispatch(itemsRead());
    ASSERT_TRUE(waitUntil([&] { return harness.titles() == std::set<std::string> { "Seed" }; }));
    EXPECT_EQ(harness.steps(),
        (std::vector<std::string> {
            "items.read.success", "items.read.submit", "items.read.success" }))
        << "choosing no list reads nothing";
}

TEST_F(AppleRemindersMiddlewareTest, whileTheLocalStoreIsInUseOnlyTheAccessRequestIsAnswered)
{
    auto service = makeService();
    StoreHarness harness(service, RemindersDataSource::local);
    harness.store->dispatch(itemsRead());
    harness.store->dispatch(sourcesRead());
    harness.store->dispatch(requestAuthorization());
    const auto& request = harness.state().reminders.services.appleReminders.requestAuthorization;
    ASSERT_TRUE(waitUntil([&] { return request.status == Status::completed; }));
    EXPECT_EQ(request.error, std::nullopt);
    EXPECT_EQ(
        harness.steps(), (std::vector<std::string> { "items.read.submit", "sources.read.submit" }));
    EXPECT_EQ(harness.store->liveSubscriptions(), 0u);
}

// Records its calls in the order they ran, and how many ran at once.
class SlowService final : public AppleRemindersServicable {
public:
    std::shared_ptr<UndoManager> undoManager() const override { return nullptr; }
    void setUndoManager(const std::shared_ptr<UndoManager>&) override { }
    rx::Publisher<rx::Unit> changes() override
    {
        return unexpected<rx::Publisher<rx::Unit>>("changes", rx::Silent<rx::Unit>());
    }
    void stopObserving() override { unexpected<int>("stopObserving", 0); }
    std::set<AnySource> sources() override
    {
        return unexpected<std::set<AnySource>>("sources", {});
    }
    rx::Publisher<EquatableVoid, Error> requestAccess() override
    {
        return unexpected<rx::Publisher<EquatableVoid, Error>>(
            "requestAccess", rx::Empty<EquatableVoid, Error>());
    }
    AppleRemindersAction::Authorization authorization() const override
    {
        ADD_FAILURE() << "unexpected call of authorization";
        return {};
    }
    void forgetRefusal() override { unexpected<int>("forgetRefusal", 0); }
    std::optional<AnyList> makeFirstList() override
    {
        return unexpected<std::optional<AnyList>>("makeFirstList", std::nullopt);
    }

    std::set<AnyReminder> create(const std::set<AnyReminder>& reminders, const Formatter&) override
    {
        work("create");
        return reminders;
    }
    std::set<AnyReminder> fetchReminders(const std::vector<std::string>&, const Formatter&) override
    {
        const int number = ++m_reads;
        work("read" + std::to_string(number));
        return { reminder("read " + std::to_string(number), at(9, 0), 5) };
    }
    Refusals update(const std::set<AnyReminder>&, const ReadReminders&, const Formatter&) override
    {
        work("update");
        return {};
    }
    void delete_(const std::set<std::string>&, const Formatter&) override { work("delete"); }

    std::vector<std::string> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    int mostAtOnce() const { return m_most; }

private:
    template <class T> T unexpected(const char* name, T value)
    {
        ADD_FAILURE() << "unexpected call of " << name;
        return value;
    }
    void work(const std::string& name)
    {
        const int now = ++m_running;
        int most = m_most.load();
        while (now > most && !m_most.compare_exchange_weak(most, now)) { }
        {
            std::lock_guard lock(m_mutex);
            m_calls.push_back(name);
        }
        --m_running;
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
    std::atomic<int> m_running { 0 };
    std::atomic<int> m_most { 0 };
    std::atomic<int> m_reads { 0 };
};

TEST_F(AppleRemindersMiddlewareTest, requestsRunOneAfterAnotherSoAnOlderReadNeverWinsOverANewerOne)
{
    // The calls go to a queue the test runs by hand: while one runs, the next must not have
    // been handed on yet, however long the first takes.
    rx::ManualScheduler background;
    auto service = std::make_shared<SlowService>();
    StoreHarness harness(service, RemindersDataSource::appleReminders, background);
    harness.store->dispatch(selectList(home)); // a read still running when the others come
    harness.store->dispatch(create({ reminder("A", at(9, 0), 5) }));
    harness.store->dispatch(update({ reminder("A", at(9, 0), 5) }));
    harness.store->dispatch(remove({ "given" }));
    harness.store->dispatch(itemsRead()); // a newer read
    test::drainMainQueue();
    std::vector<std::size_t> handedOn;
    while (background.pending() > 0) {
        handedOn.push_back(background.pending());
        background.runOne();
        test::drainMainQueue();
    }
    EXPECT_EQ(handedOn, std::vector<std::size_t>(5, 1)) << "one call at a time, five in all";
    ASSERT_TRUE(waitUntil([&] { return harness.store->liveSubscriptions() == 0; }));

    EXPECT_EQ(service->calls(),
        (std::vector<std::string> { "read1", "create", "update", "delete", "read2" }));
    EXPECT_EQ(service->mostAtOnce(), 1);
    EXPECT_EQ(harness.steps(),
        (std::vector<std::string> { "items.create.submit", "items.update.submit",
            "items.delete.submit", "items.read.submit", "items.read.success",
            "items.create.success", "items.update.success", "items.delete.success",
            "items.read.success" }));
    EXPECT_EQ(harness.titles(), std::set<std::string> { "read 2" });
}

// Answers the access question from a script, at once; counts what it was asked to do.
class ScriptedAccessService final : public AppleRemindersServicable {
public:
    std::deque<bool> answers; // the user's answers to the questions to come
    AppleRemindersAuthorization status = AppleRemindersAuthorization::notDetermined;
    int questions = 0;
    int forgotten = 0;

    std::shared_ptr<UndoManager> undoManager() const override { return nullptr; }
    void setUndoManager(const std::shared_ptr<UndoManager>&) override { }
    rx::Publisher<rx::Unit> changes() override { return rx::Silent<rx::Unit>(); }
    void stopObserving() override { }
    std::atomic<int> sourceReads { 0 };
    // What the folder holds; runs on the background queue.
    std::set<AnySource> held;
    std::set<AnySource> sources() override
    {
        ++sourceReads;
        std::lock_guard lock(m_mutex);
        return held;
    }
    std::set<AnyReminder> create(const std::set<AnyReminder>&, const Formatter&) override
    {
        return unexpected<std::set<AnyReminder>>("create");
    }
    // The reminders of a list: none. Allowed only where a test says so.
    bool readsReminders = false;
    std::set<AnyReminder> fetchReminders(const std::vector<std::string>&, const Formatter&) override
    {
        if (!readsReminders)
            return unexpected<std::set<AnyReminder>>("fetchReminders");
        return {};
    }
    Refusals update(const std::set<AnyReminder>&, const ReadReminders&, const Formatter&) override
    {
        return unexpected<Refusals>("update", {});
    }
    void delete_(const std::set<std::string>&, const Formatter&) override
    {
        unexpected<int>("delete");
    }
    // Runs on the background queue: the list it makes where the folder holds none, or why it
    // could not.
    std::atomic<int> listsMade { 0 };
    std::optional<Error> listFailure;
    std::optional<AnyList> makeFirstList() override
    {
        std::lock_guard lock(m_mutex);
        for (const AnySource& source : held) {
            if (!source.lists.empty())
                return std::nullopt;
        }
        if (listFailure)
            throw ErrorException(*listFailure);
        ++listsMade;
        held = { AnySource { ".", "calendars", { madeList } } };
        return madeList;
    }
    static inline const AnyList madeList { "tidemark", "Tidemark Reminders" };
    rx::Publisher<EquatableVoid, Error> requestAccess() override
    {
        if (status == AppleRemindersAuthorization::notDetermined) {
            if (answers.empty())
                return unexpected<rx::Publisher<EquatableVoid, Error>>(
                    "a question", rx::Empty<EquatableVoid, Error>());
            ++questions;
            status = answers.front() ? AppleRemindersAuthorization::fullAccess
                                     : AppleRemindersAuthorization::denied;
            answers.pop_front();
        }
        if (status == AppleRemindersAuthorization::fullAccess)
            return rx::Just<EquatableVoid, Error>(EquatableVoid {});
        return rx::Fail<EquatableVoid, Error>(
            toError(AppleRemindersError::requestFailedInsufficientPermission));
    }
    AppleRemindersAction::Authorization authorization() const override
    {
        return { status, "/home/ada/.local/share/calendars" };
    }
    void forgetRefusal() override
    {
        ++forgotten;
        if (status == AppleRemindersAuthorization::denied)
            status = AppleRemindersAuthorization::notDetermined;
    }

private:
    template <class T> T unexpected(const char* name, T value = {})
    {
        ADD_FAILURE() << "unexpected call of " << name;
        return value;
    }
    std::mutex m_mutex;
};

AppAction authorizationAnswer(AppleRemindersAuthorization status)
{
    return AppAction::Reminders { RemindersAction::Services {
        RemindersServicesAction::AppleReminders { AppleRemindersAction::Authorization {
            status, "/home/ada/.local/share/calendars" } } } };
}
AppAction forgetAuthorization()
{
    return AppAction::Reminders { RemindersAction::Services {
        RemindersServicesAction::AppleReminders {
            AppleRemindersAction::ForgetAuthorization {} } } };
}
AppAction authorizationResult(RequestResult<EquatableVoid> result)
{
    return AppAction::Reminders { RemindersAction::Services {
        RemindersServicesAction::AppleReminders { AppleRemindersAction::RequestAuthorization {
            AuthorizationRequestAction::result(std::move(result)) } } } };
}

// Waits, with a generous bound, for work of the background queue to answer on the main queue.
void awaitAnswer()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (test::mainQueue().pending() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// What the state keeps of the access layer follows every answer, so that the panes can say
// what stands in the way: the question at the start of an observation, a refusal the user
// asks to be asked again about, and the second answer.
TEST(AppleRemindersAccessStateTest, EveryAnswerIsFollowedByWhatTheAccessLayerKeeps)
{
    const auto clock = std::make_shared<ManualClock>(at(8, 0));
    auto service = std::make_shared<ScriptedAccessService>();
    service->answers = { false, true };
    const std::set<AnySource> held { AnySource { "personal", "Personal", { home } } };
    service->held = held;
    service->readsReminders = true;
    AppState initial = AppState::initial(clock->now(), Calendar("UTC"));
    test::AppTestStore store(
        initial, test::rootReducer(clock), { appleRemindersMiddleware(service) });
    using Auth = AppleRemindersAuthorization;
    const Error refused = toError(AppleRemindersError::requestFailedInsufficientPermission);
    const std::string folder = "/home/ada/.local/share/calendars";

    // Chosen: the question, refused; no list can be read.
    store.send(dataSource(RemindersDataSource::appleReminders),
        [](AppState& s) { s.reminders.services.dataSource = RemindersDataSource::appleReminders; });
    store.receive(authorizationAnswer(Auth::denied), [&](AppState& s) {
        s.reminders.services.appleReminders.authorization = Auth::denied;
        s.reminders.services.appleReminders.folder = folder;
    });
    store.receive(
        actions::sourcesAction(RemindersSourcesAction::read(SourcesRead::failure(refused))),
        [&](AppState& s) {
            s.remindersStore.sources.status = Status::completed;
            s.remindersStore.sources.error = refused;
        });

    // "Ask Again": the refusal is forgotten, then the question put again, and allowed.
    store.send(forgetAuthorization(), [](AppState& s) {
        s.reminders.services.appleReminders.authorization = Auth::notDetermined;
    });
    EXPECT_EQ(service->forgotten, 1);
    store.receive(authorizationAnswer(Auth::notDetermined));
    store.send(requestAuthorization(), [](AppState& s) {
        s.reminders.services.appleReminders.requestAuthorization.status = Status::loading;
    });
    store.receive(authorizationAnswer(Auth::fullAccess),
        [](AppState& s) { s.reminders.services.appleReminders.authorization = Auth::fullAccess; });
    store.receive(authorizationResult(RequestResult<EquatableVoid>::success({})), [](AppState& s) {
        s.reminders.services.appleReminders.requestAuthorization.status = Status::completed;
    });
    // Allowed while the lists are in use: they are read now (off the main thread).
    store.receive(
        sourcesRead(), [](AppState& s) { s.remindersStore.sources.status = Status::loading; });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (test::mainQueue().pending() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    store.receive(actions::sourcesAction(RemindersSourcesAction::read(
                      SourcesRead::success(RemindersStore::Sources(held)))),
        [&](AppState& s) {
            s.remindersStore.sources.status = Status::completed;
            s.remindersStore.sources.value = held;
            s.reminders.selectedList = home;
        });
    store.receive(
        itemsRead(), [](AppState& s) { s.remindersStore.items.status = Status::loading; });
    awaitAnswer();
    store.receive(
        actions::itemsAction(RemindersItemsAction::read(ItemsRead::success(ReminderSet {}))),
        [](AppState& s) { s.remindersStore.items.status = Status::completed; });
    EXPECT_EQ(service->questions, 2);
    EXPECT_EQ(service->sourceReads, 1);
    // The observation's change stream stays open while the lists are in use.
    store.cancelRunningFollowUps();
}

// Nothing chosen in the welcome leaves the program unable to save: the task lists chosen there
// and refused give way to the local store again (the refusal stays kept and told); chosen and
// refused in the settings, they stay chosen, with the refusal told there.
TEST(AppleRemindersAccessStateTest, ARefusalInTheWelcomeTurnsTheLocalStoreOnAgain)
{
    for (const bool welcome : { true, false }) {
        SCOPED_TRACE(welcome ? "in the welcome" : "in the settings");
        const auto clock = std::make_shared<ManualClock>(at(8, 0));
        auto service = std::make_shared<ScriptedAccessService>();
        service->answers = { false };
        AppState initial = AppState::initial(clock->now(), Calendar("UTC"));
        initial.view.onboarding.isPresented = welcome;
        test::AppTestStore store(
            initial, test::rootReducer(clock), { appleRemindersMiddleware(service) });
        const Error refused = toError(AppleRemindersError::requestFailedInsufficientPermission);

        store.send(dataSource(RemindersDataSource::appleReminders), [](AppState& s) {
            s.reminders.services.dataSource = RemindersDataSource::appleReminders;
        });
        store.receive(authorizationAnswer(AppleRemindersAuthorization::denied), [](AppState& s) {
            s.reminders.services.appleReminders.authorization = AppleRemindersAuthorization::denied;
            s.reminders.services.appleReminders.folder = "/home/ada/.local/share/calendars";
        });
        store.receive(
            actions::sourcesAction(RemindersSourcesAction::read(SourcesRead::failure(refused))),
            [&](AppState& s) {
                s.remindersStore.sources.status = Status::completed;
                s.remindersStore.sources.error = refused;
            });
        if (welcome) {
            store.receive(dataSource(RemindersDataSource::local),
                [](AppState& s) { s.reminders.services.dataSource = RemindersDataSource::local; });
        }
        EXPECT_EQ(service->questions, 1);
        store.cancelRunningFollowUps(); // the observation of the chosen lists
    }
}

TEST(AppleRemindersAccessStateTest, WhileTheLocalStoreIsInUseAnAnswerReadsNoList)
{
    const auto clock = std::make_shared<ManualClock>(at(8, 0));
    auto service = std::make_shared<ScriptedAccessService>();
    service->answers = { true };
    test::AppTestStore store(AppState::initial(clock->now(), Calendar("UTC")),
        test::rootReducer(clock), { appleRemindersMiddleware(service) });
    store.send(requestAuthorization(), [](AppState& s) {
        s.reminders.services.appleReminders.requestAuthorization.status = Status::loading;
    });
    store.receive(authorizationAnswer(AppleRemindersAuthorization::fullAccess), [](AppState& s) {
        s.reminders.services.appleReminders.authorization = AppleRemindersAuthorization::fullAccess;
        s.reminders.services.appleReminders.folder = "/home/ada/.local/share/calendars";
    });
    store.receive(authorizationResult(RequestResult<EquatableVoid>::success({})), [](AppState& s) {
        s.reminders.services.appleReminders.requestAuthorization.status = Status::completed;
    });
    // A grant is kept: forgetting touches only a refusal.
    store.send(forgetAuthorization());
    store.receive(authorizationAnswer(AppleRemindersAuthorization::fullAccess));
    EXPECT_EQ(service->questions, 1);
}

AppAction makeList(ListMakingAction action)
{
    return AppAction::Reminders { RemindersAction::Services {
        RemindersServicesAction::AppleReminders { AppleRemindersAction::MakeList { action } } } };
}

AppAction sourcesAnswer(std::set<AnySource> sources)
{
    return actions::sourcesAction(RemindersSourcesAction::read(
        SourcesRead::success(RemindersStore::Sources(std::move(sources)))));
}

// The task lists chosen where the folder holds no list: the read that finds none has one
// made. Where that fails, the failure is kept and another read that finds none asks nothing
// (a folder that refuses is not asked again and again); "Try Again" makes it, and the list
// made is chosen for new reminders and read, after which nothing more is made.
TEST(AppleRemindersListMakingTest, AReadThatFindsNoListHasOneMadeAndAFailureWaitsForTheUser)
{
    const auto clock = std::make_shared<ManualClock>(at(8, 0));
    auto service = std::make_shared<ScriptedAccessService>();
    service->status = AppleRemindersAuthorization::fullAccess;
    service->readsReminders = true;
    const Error readOnly(
        "cannot create /home/ada/.local/share/calendars/tidemark: Read-only file system",
        reminderFailure::listFolderReadOnly());
    service->listFailure = readOnly;
    test::AppTestStore store(AppState::initial(clock->now(), Calendar("UTC")),
        test::rootReducer(clock), { appleRemindersMiddleware(service) });
    const AnyList made = ScriptedAccessService::madeList;
    const std::set<AnySource> holdingIt { AnySource { ".", "calendars", { made } } };

    store.send(dataSource(RemindersDataSource::appleReminders),
        [](AppState& s) { s.reminders.services.dataSource = RemindersDataSource::appleReminders; });
    store.receive(authorizationAnswer(AppleRemindersAuthorization::fullAccess), [](AppState& s) {
        s.reminders.services.appleReminders.authorization = AppleRemindersAuthorization::fullAccess;
        s.reminders.services.appleReminders.folder = "/home/ada/.local/share/calendars";
    });
    store.receive(
        sourcesRead(), [](AppState& s) { s.remindersStore.sources.status = Status::loading; });
    awaitAnswer();
    store.receive(sourcesAnswer({}), [](AppState& s) {
        s.remindersStore.sources.status = Status::completed;
        s.remindersStore.sources.value = std::set<AnySource> {};
    });
    store.receive(makeList(ListMakingAction::submit({})),
        [](AppState& s) { s.reminders.services.appleReminders.makeList.status = Status::loading; });
    awaitAnswer();
    store.receive(makeList(ListMakingAction::failure(readOnly)), [&](AppState& s) {
        s.reminders.services.appleReminders.makeList = { readOnly, Status::completed };
    });

    // The folder changes, still without a list: read, and nothing more.
    store.send(
        sourcesRead(), [](AppState& s) { s.remindersStore.sources.status = Status::loading; });
    awaitAnswer();
    store.receive(sourcesAnswer({}),
        [](AppState& s) { s.remindersStore.sources.status = Status::completed; });
    EXPECT_EQ(service->listsMade, 0);

    // Mended, and tried again at the user's word.
    service->listFailure.reset();
    store.send(makeList(ListMakingAction::submit({})),
        [](AppState& s) { s.reminders.services.appleReminders.makeList.status = Status::loading; });
    awaitAnswer();
    store.receive(makeList(ListMakingAction::success(made)), [](AppState& s) {
        s.reminders.services.appleReminders.makeList = { std::nullopt, Status::completed };
    });
    store.receive(selectList(made), [&](AppState& s) { s.reminders.selectedList = made; });
    store.receive(
        sourcesRead(), [](AppState& s) { s.remindersStore.sources.status = Status::loading; });
    awaitAnswer();
    store.receive(
        actions::itemsAction(RemindersItemsAction::read(ItemsRead::success(ReminderSet {}))),
        [](AppState& s) { s.remindersStore.items.status = Status::completed; });
    awaitAnswer();
    store.receive(sourcesAnswer(holdingIt), [&](AppState& s) {
        s.remindersStore.sources.status = Status::completed;
        s.remindersStore.sources.value = holdingIt;
    });
    store.receive(
        itemsRead(), [](AppState& s) { s.remindersStore.items.status = Status::loading; });
    awaitAnswer();
    store.receive(
        actions::itemsAction(RemindersItemsAction::read(ItemsRead::success(ReminderSet {}))),
        [](AppState& s) { s.remindersStore.items.status = Status::completed; });
    EXPECT_EQ(service->listsMade, 1);
    store.cancelRunningFollowUps(); // the observation of the lists lasts while they are in use
}

// On a real folder without any list: choosing the task lists makes one, chooses it, and the
// first save lands there; the next start finds it and makes no other.
TEST_F(AppleRemindersMiddlewareTest, TheFirstSaveLandsInTheListMadeWhereThereWasNone)
{
    ASSERT_TRUE(QDir(root()).removeRecursively());
    const AnyList made { "tidemark",
        localized("TaskLists", "first_list_title %@", AppInfo::name()) };
    {
        StoreHarness harness(makeService(), RemindersDataSource::local);
        harness.store->dispatch(dataSource(RemindersDataSource::appleReminders));
        ASSERT_TRUE(waitUntil([&] {
            const auto& sources = harness.state().remindersStore.sources;
            return harness.state().reminders.selectedList == made && sources.value
                && !sources.value->empty() && sources.status == Status::completed;
        }));
        harness.store->dispatch(create({ reminder("Tea", at(9, 0), 5) }));
        ASSERT_TRUE(waitUntil([&] { return harness.titles().contains("Tea"); }));
        EXPECT_THAT(icsFiles("tidemark"), SizeIs(1));
    }
    StoreHarness again(makeService(), RemindersDataSource::local);
    again.store->dispatch(selectList(made));
    again.store->dispatch(dataSource(RemindersDataSource::appleReminders));
    ASSERT_TRUE(waitUntil([&] { return again.titles().contains("Tea"); }));
    EXPECT_EQ(QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList { "tidemark" });
    EXPECT_EQ(again.state().reminders.services.appleReminders.makeList.status, Status::idle);
}

// A switch to the task lists that the settings could not keep is put back by the settings'
// answer (here a stand-in after this middleware, as the settings' is in the program): nobody
// is asked about it. Chosen again and kept, the question comes, after the first was put back.
TEST_F(AppleRemindersMiddlewareTest, aSwitchPutBackAsksNothing)
{
    int asked = 0;
    bool askedBeforeThePutBack = false;
    std::shared_ptr<AppStore> store;
    bool putBack = false;
    auto service = makeService(
        AuthorizationStatus::notDetermined, [&](EntityType, std::function<void(bool)> reply) {
            ++asked;
            askedBeforeThePutBack = askedBeforeThePutBack || !putBack;
            reply(true);
        });
    const auto clock = std::make_shared<ManualClock>(at(8, 0));
    const ReducerEnvironment environment { clock };
    store = AppStore::make(AppState::initial(clock->now(), Calendar("UTC")),
        [environment](
            AppState& state, const AppAction& action) { appReducer(state, action, environment); },
        { appleRemindersMiddleware(service),
            // The settings' file refuses the first switch: the data source goes back.
            [&](const AppState&,
                const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
                const auto* choice = caseAt<AppAction::Reminders, RemindersAction::Services,
                    RemindersServicesAction::DataSource>(action);
                if (!choice)
                    return rx::Empty<AppAction>();
                if (choice->dataSource == RemindersDataSource::local)
                    putBack = true;
                else if (!putBack)
                    return rx::Just(dataSource(RemindersDataSource::local));
                return rx::Empty<AppAction>();
            } });
    store->dispatch(dataSource(RemindersDataSource::appleReminders));
    ASSERT_TRUE(waitUntil([&] { return putBack; }));
    store->dispatch(dataSource(RemindersDataSource::appleReminders));
    ASSERT_TRUE(waitUntil(
        [&] { return store->state().remindersStore.sources.status == Status::completed; }));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(askedBeforeThePutBack) << "asked about the switch that was put back";
}

// Chosen, let go and chosen again before the first choice's answers came back: the lists are
// observed, and asked about, for the last choice alone.
TEST_F(AppleRemindersMiddlewareTest, OnlyTheLastOfQuickChoicesIsObserved)
{
    int asked = 0;
    auto service = makeService(
        AuthorizationStatus::notDetermined, [&](EntityType, std::function<void(bool)> reply) {
            ++asked;
            reply(true);
        });
    const auto clock = std::make_shared<ManualClock>(at(8, 0));
    const ReducerEnvironment environment { clock };
    auto store = AppStore::make(AppState::initial(clock->now(), Calendar("UTC")),
        [environment](
            AppState& state, const AppAction& action) { appReducer(state, action, environment); },
        { appleRemindersMiddleware(service) });
    store->dispatch(dataSource(RemindersDataSource::appleReminders));
    store->dispatch(dataSource(RemindersDataSource::local));
    store->dispatch(dataSource(RemindersDataSource::appleReminders));
    ASSERT_TRUE(waitUntil(
        [&] { return store->state().remindersStore.sources.status == Status::completed; }));
    EXPECT_EQ(asked, 1);
}

// Through the real access layer: refused at the start, then asked again at the user's
// request and allowed; the lists are read, and the answer kept on disk is the new one.
TEST_F(AppleRemindersMiddlewareTest, AskingAgainAfterARefusalPutsTheQuestionAgainAndReadsTheLists)
{
    std::deque<bool> answers { false, true };
    int asked = 0;
    auto service = makeService(
        AuthorizationStatus::notDetermined, [&](EntityType, std::function<void(bool)> reply) {
            ++asked;
            const bool answer = answers.front();
            answers.pop_front();
            reply(answer);
        });
    StoreHarness harness(service, RemindersDataSource::local);
    harness.store->dispatch(dataSource(RemindersDataSource::appleReminders));
    const auto& access = harness.state().reminders.services.appleReminders;
    ASSERT_TRUE(
        waitUntil([&] { return access.authorization == AppleRemindersAuthorization::denied; }));
    EXPECT_EQ(access.folder, root().toStdString());
    EXPECT_EQ(readFile("../state/eventstore-access").trimmed(), "reminders=denied");

    // Chosen again later: the kept refusal answers, nobody is asked.
    harness.store->dispatch(dataSource(RemindersDataSource::local));
    harness.store->dispatch(dataSource(RemindersDataSource::appleReminders));
    ASSERT_TRUE(waitUntil(
        [&] { return harness.state().remindersStore.sources.status == Status::completed; }));
    EXPECT_EQ(asked, 1);

    harness.store->dispatch(forgetAuthorization());
    harness.store->dispatch(requestAuthorization());
    ASSERT_TRUE(waitUntil([&] {
        return harness.state().remindersStore.items.status == Status::completed
            && harness.titles() == std::set<std::string> { "Seed" };
    }));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(access.authorization, AppleRemindersAuthorization::fullAccess);
    EXPECT_EQ(harness.state().reminders.selectedList, home);
    EXPECT_EQ(readFile("../state/eventstore-access").trimmed(), "reminders=fullAccess");
}

} // namespace
} // namespace tidemark::test

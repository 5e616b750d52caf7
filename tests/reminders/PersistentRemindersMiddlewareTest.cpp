// The local storage middleware in a real store with the root reducer: requests reach the
// SQLite file, the reminders come back through the read that every change brings, and
// the data source in use decides whether the middleware answers at all.
#include "LocalStoreFixture.hpp"

#include "core/connectors/MenuBarConnectors.hpp"
#include "core/state/AppReducer.hpp"
#include "platform/foundation/Clock.hpp"
#include "reminders/ReminderFailures.hpp"
#include "reminders/middleware/PersistentRemindersMiddleware.hpp"
#include "support/AppTestStore.hpp"
#include "support/InjectedDiskFailures.hpp"

#include <gmock/gmock.h>

namespace tidemark::test {
namespace {

using Reminders = std::set<AnyReminder>;
using Items = RemindersItemsAction;

const Date launchedAt = dateFromTimeIntervalSince1970(1'700'000'000);

AppTestStore makeTestStore(std::shared_ptr<PersistentRemindersStorable> service,
    tidemark::test::SourceLocation where = tidemark::test::SourceLocation::current())
{
    return AppTestStore(AppState::initial(launchedAt, Calendar("Europe/Berlin")),
        rootReducer(std::make_shared<ManualClock>(launchedAt)),
        { persistentRemindersMiddleware(std::move(service)) }, where);
}

// A plain store, for steps whose follow-ups run on their own time (the observation of the
// file) and where only the outcome counts.
std::shared_ptr<Store<AppState, AppAction>> makeStore(
    std::shared_ptr<PersistentRemindersStorable> service)
{
    return Store<AppState, AppAction>::make(
        AppState::initial(launchedAt, Calendar("Europe/Berlin")),
        rootReducer(std::make_shared<ManualClock>(launchedAt)),
        { persistentRemindersMiddleware(std::move(service)) });
}

AppAction settingsReadWith(RemindersDataSource dataSource)
{
    UserSettings settings;
    settings.reminders.dataSource = dataSource;
    return actions::settingsRead(SettingsReadAction::success(settings));
}

// The settings of a first launchedAt, that name the data source.
void readsSettingsNaming(AppState& s, RemindersDataSource dataSource)
{
    const UserSettings settings;
    s.settings.submit.status = Status::completed;
    s.reminders.automaticRemoval.isEnabled = settings.reminders.automaticRemoval.isEnabled;
    s.reminders.automaticRemoval.date = settings.reminders.automaticRemoval.date;
    s.reminders.services.dataSource = dataSource;
}

AppAction itemsRead()
{
    return actions::itemsAction(Items::read(Items::ReadAction::submit(EquatableVoid {})));
}

AppAction itemsReadAnswer(Reminders reminders)
{
    return actions::itemsAction(Items::read(Items::ReadAction::success(std::move(reminders))));
}

void loading(AppState& s)
{
    s.remindersStore.items.status = Status::loading;
}
void completed(AppState& s)
{
    s.remindersStore.items.status = Status::completed;
}

// What a change of the file brings: a read for the save and one for the changed objects,
// the first of which leaves the reminders as they are now and confirms what was submitted.
void receiveTheReadsOfAChange(AppTestStore& store, const Reminders& reminders,
    tidemark::test::SourceLocation where = tidemark::test::SourceLocation::current())
{
    store.receive(itemsRead(), loading, where);
    store.receive(itemsRead(), test::TestStore<AppState, AppAction>::NoChange {}, where);
    store.receive(
        itemsReadAnswer(reminders),
        [&reminders](AppState& s) {
            s.remindersStore.items.status = Status::completed;
            s.remindersStore.items.value = reminders;
            s.remindersStore.items.submittedValues = {};
            s.remindersStore.replacedItems.clear();
            s.remindersStore.answeredChanges.clear();
        },
        where);
    store.receive(
        itemsReadAnswer(reminders), test::TestStore<AppState, AppAction>::NoChange {}, where);
}

AppAction createSubmit(Reminders reminders)
{
    return actions::itemsAction(Items::create(Items::CreateAction::submit(std::move(reminders))));
}

AppAction updateSubmit(Reminders reminders)
{
    return actions::itemsAction(
        Items::Update { Items::UpdateAction::Submit { std::move(reminders) } });
}

AppAction deleteSubmit(std::set<std::string> identifiers)
{
    return actions::itemsAction(
        Items::Delete { Items::DeleteAction::Submit { std::move(identifiers) } });
}

AppAction chooseDataSource(RemindersDataSource dataSource)
{
    return AppAction::Reminders { RemindersAction::Services {
        RemindersServicesAction::DataSource { dataSource } } };
}

AppAction setUndoManager(std::shared_ptr<UndoManager> manager)
{
    return AppAction::UndoManager { UndoManagerAction::SetManager { std::move(manager) } };
}

using LocalStorageMiddlewareTest = LocalStoreTest;

TEST_F(LocalStorageMiddlewareTest, RequestsReachTheFileAndTheRemindersComeBackByTheNextRead)
{
    auto store = makeTestStore(m_service);
    store.send(settingsReadWith(RemindersDataSource::local),
        [](AppState& s) { readsSettingsNaming(s, RemindersDataSource::local); });
    // Observing starts with a read.
    store.receive(itemsRead(), loading);
    store.receive(itemsReadAnswer({}), completed);

    const auto tea = localReminder("A", "Tea");
    store.send(createSubmit({ tea }), [&](AppState& s) {
        loading(s);
        s.remindersStore.items.submittedValues.create = Reminders { tea };
    });
    EXPECT_EQ(storedRows().size(), 1u) << "the request runs inside the dispatch";
    store.receive(actions::itemsAction(Items::create(Items::CreateAction::answer(
                      { tea }, RequestResult<ReminderSet>::success({ tea })))),
        [](AppState& s) {
            completed(s);
            s.remindersStore.answeredChanges = { "A" };
        });
    receiveTheReadsOfAChange(store, { tea });

    auto manager = std::make_shared<UndoManager>();
    store.send(setUndoManager(manager), [&](AppState& s) { s.undoManager.undoManager = manager; });
    EXPECT_EQ(service().undoManager(), manager);

    auto renamed = tea;
    renamed.title = "Green tea";
    store.send(updateSubmit({ renamed }), [&](AppState& s) {
        loading(s);
        s.remindersStore.items.value.erase(tea); // its old version, until the read
        s.remindersStore.items.submittedValues.update = Reminders { renamed };
        s.remindersStore.replacedItems = { tea }; // listed again should the update fail
    });
    store.receive(
        actions::itemsAction(Items::update(Items::UpdateAction::success({}))), [](AppState& s) {
            completed(s);
            s.remindersStore.answeredChanges = { "A" };
        });
    receiveTheReadsOfAChange(store, { renamed });

    // Undo goes through the undo-manager slice; the store's change brings the read.
    store.send(AppAction::UndoManager { UndoManagerAction::Undo {} });
    receiveTheReadsOfAChange(store, { tea });
    store.send(AppAction::UndoManager { UndoManagerAction::Redo {} });
    receiveTheReadsOfAChange(store, { renamed });

    store.send(deleteSubmit({ "A" }), [&](AppState& s) {
        loading(s);
        s.remindersStore.items.submittedValues.delete_ = Reminders { renamed };
    });
    store.receive(
        actions::itemsAction(Items::delete_(Items::DeleteAction::success({}))), completed);
    receiveTheReadsOfAChange(store, {});
    EXPECT_TRUE(storedRows().empty());

    // The local store holds no lists.
    store.send(actions::sourcesAction(
                   RemindersSourcesAction::read(RemindersSourcesAction::ReadAction::submit({}))),
        [](AppState& s) { s.remindersStore.sources.status = Status::loading; });
    store.receive(actions::sourcesAction(RemindersSourcesAction::read(
                      RemindersSourcesAction::ReadAction::success(std::set<AnySource> {}))),
        [](AppState& s) {
            s.remindersStore.sources.status = Status::completed;
            s.remindersStore.sources.value = std::set<AnySource> {};
        });
    store.cancelRunningFollowUps(); // the observation of the file lasts as long as the program
}

// The local store hears nothing of another process's writes, so the state can be far
// behind when the user snoozes: only the due date the snooze changed is written.
TEST_F(LocalStorageMiddlewareTest, ASnoozeKeepsWhatAnotherProcessWroteSinceTheRead)
{
    auto store = makeStore(m_service);
    store->dispatch(settingsReadWith(RemindersDataSource::local));
    store->dispatch(createSubmit({ localReminder("A", "Tea") }));
    drainMainQueue();
    const AnyReminder read = *store->state().remindersStore.items.value.begin();
    {
        SQLite::Database other(storeFile().string(), SQLite::OPEN_READWRITE);
        other.exec("UPDATE CDReminder SET title = 'Green tea'");
    }

    AnyReminder snoozed = read;
    setDueDate(snoozed, dateFromTimeIntervalSince1970(1'700'001'200));
    store->dispatch(updateSubmit({ snoozed }));
    drainMainQueue();
    EXPECT_EQ(storedRows().at("A").title, "Green tea");
    AnyReminder expected = snoozed;
    expected.title = "Green tea";
    EXPECT_EQ(store->state().remindersStore.items.value, (Reminders { expected }));

    // The user's own rename wins, also over a rename made elsewhere meanwhile.
    {
        SQLite::Database other(storeFile().string(), SQLite::OPEN_READWRITE);
        other.exec("UPDATE CDReminder SET title = 'Black tea'");
    }
    AnyReminder renamed = expected;
    renamed.title = "Mint tea";
    store->dispatch(updateSubmit({ renamed }));
    drainMainQueue();
    EXPECT_EQ(storedRows().at("A").title, "Mint tea");
}

TEST_F(LocalStorageMiddlewareTest, AFailedRequestIsPrintedAndAnsweredWithItsError)
{
    auto store = makeTestStore(m_service);
    store.send(settingsReadWith(RemindersDataSource::local),
        [](AppState& s) { readsSettingsNaming(s, RemindersDataSource::local); });
    store.receive(itemsRead(), loading);
    store.receive(itemsReadAnswer({}), completed);
    poisonTitle();

    const auto poison = localReminder("P", "poison");
    testing::internal::CaptureStdout();
    store.send(createSubmit({ poison }), [&](AppState& s) {
        loading(s);
        s.remindersStore.items.submittedValues.create = Reminders { poison };
    });
    const std::string printed = testing::internal::GetCapturedStdout();
    const auto isFailedCreate = [](const AppAction& action) {
        const auto* store = caseOf<AppAction::RemindersStore>(action);
        const auto* items = store ? std::get_if<RemindersStoreAction::Items>(
                                &static_cast<const RemindersStoreAction::variant&>(store->action))
                                  : nullptr;
        const auto* create = items ? items->action.asCreate() : nullptr;
        const auto* result = create ? create->asResult() : nullptr;
        return result && !result->result.isSuccess();
    };
    // Not left pending, where the list would show it as saved: kept as a failed creation.
    store.receiveMatching(
        "the creation's failure", isFailedCreate, [&](AppState& s, const AppState& actual) {
            completed(s);
            s.remindersStore.items.error = actual.remindersStore.items.error;
            s.remindersStore.items.submittedValues.create.reset();
            if (actual.remindersStore.items.error)
                s.remindersStore.failedItems["P"] = { FailedReminderChange::Operation::create,
                    poison, *actual.remindersStore.items.error };
        });

    const auto& items = store.state().remindersStore.items;
    ASSERT_TRUE(items.error.has_value());
    EXPECT_NE(items.error->description.find("refused"), std::string::npos);
    EXPECT_EQ(printed, debugDescription("Unresolved error " + items.error->description) + "\n");
    EXPECT_EQ(printed.rfind("\"Unresolved error The reminders could not be saved.", 0), 0u);
    EXPECT_TRUE(storedRows().empty());
    EXPECT_TRUE(items.value.empty());

    // Tried again, the same creation reaches the file and fails the same way; discarded,
    // it is gone and the file was never asked.
    const FailedReminderChange failed = store.state().remindersStore.failedItems.at("P");
    testing::internal::CaptureStdout();
    store.send(createSubmit({ poison }), [&](AppState& s) {
        loading(s);
        s.remindersStore.items.submittedValues.create = Reminders { poison };
        s.remindersStore.failedItems.clear();
    });
    testing::internal::GetCapturedStdout();
    store.receiveMatching("the creation's second failure", isFailedCreate, [&](AppState& s) {
        completed(s);
        s.remindersStore.items.submittedValues.create.reset();
        s.remindersStore.failedItems["P"] = failed;
    });
    store.send(AppAction::RemindersStore { RemindersStoreAction::DiscardFailed { { "P" } } },
        [](AppState& s) { s.remindersStore.failedItems.clear(); });
    EXPECT_TRUE(storedRows().empty());
    store.cancelRunningFollowUps(); // the observation of the file lasts as long as the program
}

bool isFailedCreate(const AppAction& action)
{
    const auto* items = caseAt<AppAction::RemindersStore, RemindersStoreAction::Items>(action);
    const auto* create = items ? items->action.asCreate() : nullptr;
    const auto* result = create ? create->asResult() : nullptr;
    return result && !result->result.isSuccess();
}

// An edit the full disk refused, tried again from its row once there is room, writes the edit:
// in the same run (the version read last was the edit that failed), and brought back at the
// next start with a snooze made since (only the title the person changed is written).
TEST_F(LocalStorageMiddlewareTest, AnEditTriedAgainFromItsRowWritesWhatThePersonChanged)
{
    InjectedDiskFailures disk(folder());
    open();
    auto store = makeStore(m_service);
    store->dispatch(settingsReadWith(RemindersDataSource::local));
    store->dispatch(createSubmit({ localReminder("A", "Tea") }));
    drainMainQueue();
    const AnyReminder read = *findReminder(store->state().remindersStore.items.value, "A");

    disk.inject(InjectedDiskFailures::Failure::diskFull);
    AnyReminder renamed = read;
    renamed.title = "Green tea";
    testing::internal::CaptureStdout();
    store->dispatch(updateSubmit({ renamed }));
    drainMainQueue();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(store->state().remindersStore.failedItems.contains("A"));
    const FailedReminderChange failed = store->state().remindersStore.failedItems.at("A");
    EXPECT_EQ(failed.changedFrom, read);
    EXPECT_EQ(storedRows().at("A").title, "Tea");

    disk.inject(InjectedDiskFailures::Failure::none);
    store->dispatch(Connectors::PopoverListConnector {}.mapAction(
        PopoverListContainerView::Action::Retry { failed }));
    drainMainQueue();
    EXPECT_EQ(storedRows().at("A").title, "Green tea");
    EXPECT_TRUE(store->state().remindersStore.failedItems.empty());

    // The same edit kept over the end of the run, and a snooze of the reminder since.
    AnyReminder snoozed = *findReminder(store->state().remindersStore.items.value, "A");
    snoozed.title = "Tea";
    setDueDate(snoozed, dateFromTimeIntervalSince1970(1'700'009'000));
    store->dispatch(updateSubmit({ snoozed }));
    drainMainQueue();
    ASSERT_EQ(storedRows().at("A").title, "Tea");
    store->dispatch(AppAction::RemindersStore { RemindersStoreAction::Restore { { failed } } });
    store->dispatch(Connectors::PopoverListConnector {}.mapAction(
        PopoverListContainerView::Action::Retry { failed }));
    drainMainQueue();
    EXPECT_EQ(storedRows().at("A").title, "Green tea");
    EXPECT_EQ(dueDate(*findReminder(store->state().remindersStore.items.value, "A")),
        dateFromTimeIntervalSince1970(1'700'009'000))
        << "the snooze made since was written over";
}

// A save from the pull's card on a disk that has filled: the card waits for the answer, keeps
// the entry with the failure ("the disk is full"), and saving it again once there is room makes
// it; the popover's failed row goes with the read that shows it made.
TEST_F(LocalStorageMiddlewareTest, ACardSaveOnAFullDiskKeepsTheEntryWithItsFailureUntilItIsMade)
{
    InjectedDiskFailures disk(folder());
    open(); // through the layer that refuses writes
    auto store = makeTestStore(m_service);
    store.send(settingsReadWith(RemindersDataSource::local),
        [](AppState& s) { readsSettingsNaming(s, RemindersDataSource::local); });
    store.receive(itemsRead(), loading);
    store.receive(itemsReadAnswer({}), completed);

    // The card is up with the entry typed in.
    const auto tea = localReminder("A", "Tea");
    store.send(AppAction::View { ViewAction::Yoyo {
                   YoyoAction::Drag { YoyoDragAction::IsPresented { true } } } },
        [](AppState& s) { s.view.yoyo.drag.isPresented = true; });
    store.send(AppAction::DataEntry { DataEntryAction::Editing { tea } }, [&](AppState& s) {
        s.dataEntry.editing = tea;
        s.dataEntry.shown = "A";
    });

    disk.inject(InjectedDiskFailures::Failure::diskFull);
    const auto save = [&](auto change) {
        store.send(AppAction::DataEntry { DataEntryAction::Handled { "A" } }, [](AppState& s) {
            s.dataEntry.handled = "A";
            s.dataEntry.failure.reset();
        });
        testing::internal::CaptureStdout();
        store.send(createSubmit({ tea }), [&](AppState& s) {
            loading(s);
            s.remindersStore.items.submittedValues.create = Reminders { tea };
            s.remindersStore.failedItems.clear();
            s.dataEntry.awaitedSave = "A";
            change(s);
        });
        testing::internal::GetCapturedStdout();
    };
    save([](AppState&) {});
    store.receiveMatching(
        "the card's save refused", isFailedCreate, [&](AppState& s, const AppState& actual) {
            completed(s);
            ASSERT_TRUE(actual.remindersStore.items.error);
            const Error refused = *actual.remindersStore.items.error;
            EXPECT_EQ(refused.message, reminderFailure::diskFull()) << refused.description;
            s.remindersStore.items.error = refused;
            s.remindersStore.items.submittedValues.create.reset();
            s.remindersStore.failedItems["A"]
                = { FailedReminderChange::Operation::create, tea, refused, std::nullopt };
            s.dataEntry.awaitedSave.reset();
            s.dataEntry.failure = DataEntryFailure { "A", refused };
        });
    EXPECT_TRUE(entryMayBeSaved(store.state().dataEntry)) << "Return tries again";
    EXPECT_TRUE(storedRows().empty());

    // Room again: the same entry saves, and the card's wait ends with nothing failed.
    disk.inject(InjectedDiskFailures::Failure::none);
    save([](AppState&) {});
    store.receive(actions::itemsAction(Items::create(Items::CreateAction::answer(
                      { tea }, RequestResult<ReminderSet>::success({ tea })))),
        [](AppState& s) {
            completed(s);
            s.remindersStore.answeredChanges = { "A" };
            s.dataEntry.awaitedSave.reset();
            s.dataEntry.made = "A";
        });
    receiveTheReadsOfAChange(store, { tea });
    EXPECT_FALSE(entryMayBeSaved(store.state().dataEntry)) << "saved once";
    EXPECT_EQ(storedRows().size(), 1u);
    store.cancelRunningFollowUps(); // the observation of the file lasts as long as the program
}

class MockLocalService : public PersistentRemindersStorable {
public:
    MOCK_METHOD(std::set<AnyReminder>, create, (const std::set<AnyReminder>&), (override));
    MOCK_METHOD(std::set<AnyReminder>, read, (), (override));
    MOCK_METHOD(void, update, (const std::set<AnyReminder>&, const ReadReminders&), (override));
    MOCK_METHOD(void, delete_, (const std::set<std::string>&), (override));
    MOCK_METHOD(void, deleteAll, (), (override));
    MOCK_METHOD(std::shared_ptr<UndoManager>, undoManager, (), (const, override));
    MOCK_METHOD(void, setUndoManager, (std::shared_ptr<UndoManager>), (override));
    MOCK_METHOD(UndoManager::Target, undoTarget, (), (const, override));
    MOCK_METHOD(rx::Publisher<rx::Unit>, changes, (), (override));
    MOCK_METHOD(void, stopObserving, (), (override));
};

// Which data source is in use decides everything; the fake fails on any call the test
// did not expect.
TEST(LocalStorageMiddlewareRulesTest, AnswersOnlyWhileTheLocalDataSourceIsInUse)
{
    drainMainQueue();
    auto service = std::make_shared<testing::StrictMock<MockLocalService>>();
    auto store = makeTestStore(service);

    // Settings that name Apple Reminders start nothing; neither does a failed read.
    store.send(
        actions::settingsRead(SettingsReadAction::failure(Error("unreadable"))), [](AppState& s) {
            s.settings.submit = { Error("unreadable"), Status::completed };
        });
    store.send(settingsReadWith(RemindersDataSource::appleReminders),
        [](AppState& s) { readsSettingsNaming(s, RemindersDataSource::appleReminders); });

    // Local requests get no answer, and the window's undo manager is not handed over.
    const auto tea = localReminder("A", "Tea");
    store.send(createSubmit({ tea }), [&](AppState& s) {
        loading(s);
        s.remindersStore.items.submittedValues.create = Reminders { tea };
    });
    const auto windowManager = std::make_shared<UndoManager>();
    store.send(setUndoManager(windowManager),
        [&](AppState& s) { s.undoManager.undoManager = windowManager; });
    EXPECT_EQ(store.runningFollowUps(), 0u);
    testing::Mock::VerifyAndClearExpectations(service.get());

    // Choosing the local store observes it: a read at once, another at every change.
    rx::PassthroughSubject<rx::Unit> changes;
    EXPECT_CALL(*service, changes()).WillOnce(testing::Return(changes.publisher()));
    EXPECT_CALL(*service, read()).Times(2).WillRepeatedly(testing::Return(Reminders { tea }));
    store.send(chooseDataSource(RemindersDataSource::local), [](AppState& s) {
        s.reminders.services.dataSource = RemindersDataSource::local;
        s.remindersStore.items.submittedValues = {};
    });
    store.receive(itemsRead());
    store.receive(itemsReadAnswer({ tea }), [&](AppState& s) {
        completed(s);
        s.remindersStore.items.value = { tea };
    });
    changes.send(rx::Unit {});
    store.receive(itemsRead(), loading);
    store.receive(itemsReadAnswer({ tea }), completed);
    testing::Mock::VerifyAndClearExpectations(service.get());

    // Choosing Apple Reminders drops the local undo steps, the manager and the observation.
    auto manager = std::make_shared<UndoManager>();
    const int target = 0, other = 0;
    manager->registerUndo(&target, [] {});
    manager->registerUndo(&other, [] {});
    manager->closeEventGroup();
    {
        testing::InSequence order;
        EXPECT_CALL(*service, undoManager()).WillOnce(testing::Return(manager));
        EXPECT_CALL(*service, undoTarget()).WillOnce(testing::Return(&target));
        EXPECT_CALL(*service, setUndoManager(std::shared_ptr<UndoManager>()));
        EXPECT_CALL(*service, stopObserving());
    }
    store.send(chooseDataSource(RemindersDataSource::appleReminders), [](AppState& s) {
        s.reminders.services.dataSource = RemindersDataSource::appleReminders;
        // The tea, still to come, stays in the local store, for the Sync pane to say so.
        s.reminders.services.leftBehind = RemindersLeftBehind { RemindersDataSource::local,
            { dateFromTimeIntervalSince1970(1'700'000'600) } };
        s.remindersStore.items.value.clear();
    });
    EXPECT_TRUE(manager->canUndo()) << "steps of others stay";
    manager->undo();
    EXPECT_FALSE(manager->canUndo()) << "the local store's actions are gone";
    drainMainQueue(); // the undo manager's own end of its step
    store.cancelRunningFollowUps(); // the fake's change stream, stopped by the service, never ends
}

} // namespace
} // namespace tidemark::test

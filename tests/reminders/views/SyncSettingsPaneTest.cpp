// The reminder-list picker groups the lists by account and reports the user's pick; the sync
// pane offers the picker only while reminders live in the task lists, and sends only what the
// user changes.
#include "reminders/views/SyncSettingsPane.hpp"
#include "core/Store.hpp"
#include "core/connectors/SettingsConnectors.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/ui/Environment.hpp"
#include "reminders/RemindersListPickerRows.hpp"
#include "reminders/views/RemindersListPicker.hpp"
#include "reminders/views/TaskListsAccessView.hpp"
#include "support/AppTestStore.hpp"
#include "support/TestMainQueue.hpp"
#include "toolkit/FormStyle.hpp"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>

#include <gmock/gmock.h>

#include <variant>

namespace tidemark {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Kind = RemindersListPickerRow::Kind;
using Sync = AppleRemindersConnectingView;

AnySource source(std::string id, std::string title, std::set<AnyList> lists)
{
    return { std::move(id), std::move(title), std::move(lists) };
}

// Listed out of display order on purpose: the picker sorts each account's lists by title,
// then identifier, and keeps the accounts in the order it is given.
const AnySource home = source("home", "Home", { { "h2", "Shopping" }, { "h1", "Chores" } });
const AnySource work = source("a-work", "Work", { { "w2", "Todo" }, { "w1", "Todo" } });
const AnySource empty = source("empty", "Empty", {});

std::vector<std::pair<Kind, std::string>> shape(const std::vector<RemindersListPickerRow>& rows)
{
    std::vector<std::pair<Kind, std::string>> out;
    for (const auto& row : rows)
        out.emplace_back(row.kind, row.kind == Kind::header ? row.title : row.list->id);
    return out;
}

TEST(RemindersListPickerRows, AccountsHeadTheirListsOnlyWhenThereAreSeveral)
{
    struct Case {
        const char* name;
        std::vector<AnySource> sources;
        std::vector<std::pair<Kind, std::string>> rows;
    };
    const Case cases[] = {
        { "none", {}, {} },
        { "one account: no heading", { home }, { { Kind::list, "h1" }, { Kind::list, "h2" } } },
        { "several, in the order given; equal titles by identifier", { home, work, empty },
            { { Kind::header, "Home" }, { Kind::list, "h1" }, { Kind::list, "h2" },
                { Kind::header, "Work" }, { Kind::list, "w1" }, { Kind::list, "w2" },
                { Kind::header, "Empty" } } },
        { "the other order", { work, home },
            { { Kind::header, "Work" }, { Kind::list, "w1" }, { Kind::list, "w2" },
                { Kind::header, "Home" }, { Kind::list, "h1" }, { Kind::list, "h2" } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(shape(remindersListPickerRows(c.sources)), c.rows) << c.name;

    const auto rows = remindersListPickerRows({ home, work });
    EXPECT_EQ(remindersListPickerIndex(rows, AnyList { "w2", "Todo" }), 5u);
    EXPECT_EQ(remindersListPickerIndex(rows, std::nullopt), std::nullopt);
    EXPECT_EQ(remindersListPickerIndex(rows, AnyList { "w2", "Renamed" }), std::nullopt)
        << "a list is the same list only with the same title";
}

TEST(RemindersListPickerWidget, HeadingsCannotBeChosenAndAPickIsOnlyReported)
{
    RemindersListPicker picker;
    std::vector<AnyList> picked;
    picker.setChooseHandler([&](const AnyList& list) { picked.push_back(list); });
    picker.setSources({ home, work });
    picker.setSelectedList(AnyList { "h2", "Shopping" });

    auto* model = qobject_cast<QStandardItemModel*>(picker.model());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->rowCount(), 6);
    for (int row : { 0, 3 }) {
        EXPECT_FALSE(model->item(row)->isEnabled()) << row;
        EXPECT_FALSE(model->item(row)->isSelectable()) << row;
    }
    EXPECT_EQ(model->item(3)->text(), QStringLiteral("Work"));
    EXPECT_EQ(model->item(4)->text(), QStringLiteral("Todo"));
    EXPECT_EQ(picker.currentIndex(), 2);

    // The user picks the second "Todo": reported, while the owner's list stays shown.
    Q_EMIT picker.activated(5);
    EXPECT_THAT(picked, ElementsAre(AnyList { "w2", "Todo" }));
    EXPECT_EQ(picker.currentIndex(), 2);
    Q_EMIT picker.activated(3);
    EXPECT_EQ(picked.size(), 1u) << "a heading chooses nothing";

    picker.setSelectedList(AnyList { "gone", "Gone" });
    EXPECT_EQ(picker.currentIndex(), -1) << "a list no row holds selects no row";
    picker.setSources({});
    EXPECT_EQ(model->rowCount(), 0);
}

TEST(RemindersListPickerWidget, IsAtMost200WideUnlessTheFormIsGrouped)
{
    QWidget form;
    auto* picker = new RemindersListPicker(&form);
    EXPECT_EQ(picker->maximumWidth(), RemindersListPicker::plainMaximumWidth);
    setEnvironmentValue(&form, formStyleKey, std::optional<FormStyle>(FormStyle::grouped));
    EXPECT_EQ(picker->maximumWidth(), QWIDGETSIZE_MAX);

    // Built first and put into a grouped form later, inside a pane of its own.
    QWidget grouped;
    setEnvironmentValue(&grouped, formStyleKey, std::optional<FormStyle>(FormStyle::grouped));
    auto* pane = new QWidget;
    auto* inner = new RemindersListPicker(pane);
    EXPECT_EQ(inner->maximumWidth(), RemindersListPicker::plainMaximumWidth);
    pane->setParent(&grouped);
    EXPECT_EQ(inner->maximumWidth(), QWIDGETSIZE_MAX);
}

// A store of the pane's state that also takes whole states from the test, standing for the
// settings window's or the onboarding's store; the pane's actions are recorded and applied.
struct PaneStores {
    using Input = std::variant<Sync::State, Sync::Action>;
    std::shared_ptr<std::vector<Sync::Action>> sent = std::make_shared<std::vector<Sync::Action>>();
    std::shared_ptr<Store<Sync::State, Input>> parent;
    std::shared_ptr<AppleRemindersSettingsStore> pane;

    explicit PaneStores(Sync::State initial)
    {
        auto log = sent;
        parent
            = Store<Sync::State, Input>::make(initial, [log](Sync::State& state, const Input& in) {
                  if (const auto* whole = std::get_if<Sync::State>(&in)) {
                      state = *whole;
                      return;
                  }
                  const auto& action = std::get<Sync::Action>(in);
                  log->push_back(action);
                  if (const auto* enabled = std::get_if<Sync::Action::IsEnabled>(&action))
                      state.isEnabled = enabled->isEnabled;
                  if (const auto* list = std::get_if<Sync::Action::SelectedList>(&action))
                      state.selectedList = list->list;
              });
        pane = parent->derived<Sync::State, Sync::Action>(
            [](const Sync::State& s) { return s; }, [](const Sync::Action& a) { return Input(a); });
    }

    void set(Sync::State state)
    {
        parent->dispatch(Input(std::move(state)));
        test::drainMainQueue();
    }
};

TEST(SyncSettingsPane, ThePickerIsOfferedOnlyWhileTheTaskListsAreInUse)
{
    const AnyList chores { "h1", "Chores" };
    struct Case {
        Sync::State state;
        bool pickerEnabled;
    };
    const Case cases[] = {
        { { false, std::nullopt, {} }, false },
        { { false, chores, { home } }, false },
        { { true, chores, { home } }, true },
        { { true, std::nullopt, {} }, true },
    };
    PaneStores stores({});
    SyncSettingsPane pane(stores.pane);
    for (const auto& c : cases) {
        stores.set(c.state);
        EXPECT_EQ(pane.toggle()->isChecked(), c.state.isEnabled);
        EXPECT_EQ(pane.picker()->isEnabled(), c.pickerEnabled) << c.state.isEnabled;
        EXPECT_EQ(pane.picker()->selectedList(), c.state.selectedList)
            << "the list stays shown while off";
        EXPECT_EQ(pane.picker()->count(), int(remindersListPickerRows(c.state.sources).size()));
    }
    EXPECT_THAT(*stores.sent, IsEmpty()) << "showing a state sends nothing";
}

TEST(SyncSettingsPane, TheUsersChangesSendOneActionEach)
{
    PaneStores stores({ false, std::nullopt, { home, work } });
    SyncSettingsPane pane(stores.pane);
    pane.toggle()->click();
    test::drainMainQueue();
    EXPECT_TRUE(pane.picker()->isEnabled());
    Q_EMIT pane.picker()->activated(5);
    test::drainMainQueue();
    pane.toggle()->click();
    test::drainMainQueue();

    using A = Sync::Action;
    EXPECT_THAT(*stores.sent,
        ElementsAre(A(A::IsEnabled { true }), A(A::SelectedList { AnyList { "w2", "Todo" } }),
            A(A::IsEnabled { false })));
    EXPECT_EQ(pane.picker()->currentIndex(), 5);
    EXPECT_FALSE(pane.picker()->isEnabled());
}

// While the task lists are chosen and automatic removal is on, the pane says under the list
// what removal does to their tasks; whatever stands in the way of the lists does not change
// that (once read, they are completed all the same).
TEST(SyncSettingsPane, SaysWhatAutomaticRemovalDoesToTheTasksWhileBothAreOn)
{
    const Date four = dateFromTimeIntervalSince1970(1'750'046'400); // 04:00 UTC
    const AnyList chores { "h1", "Chores" };
    struct Case {
        const char* name;
        Sync::State state;
        bool told;
    };
    const Case cases[] = {
        { "task lists, removal on",
            { true, chores, { home }, TaskListsAvailability::lists, {}, four }, true },
        { "task lists refused, removal on",
            { true, chores, { home }, TaskListsAvailability::refused, {}, four }, true },
        { "task lists, removal off", { true, chores, { home } }, false },
        { "local store, removal on",
            { false, chores, { home }, TaskListsAvailability::lists, {}, four }, false },
    };
    PaneStores stores({});
    SyncSettingsPane pane(stores.pane);
    pane.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stores.set(c.state);
        EXPECT_EQ(pane.removalNotice()->isVisible(), c.told);
        if (!c.told)
            continue;
        EXPECT_EQ(pane.removalNotice()->text().toStdString(), automaticRemovalNotice(c.state));
        EXPECT_EQ(pane.removalNotice()->accessibleName(), pane.removalNotice()->text())
            << "read out as it is shown";
        EXPECT_GT(pane.removalNotice()->mapTo(&pane, QPoint()).y(),
            pane.picker()->mapTo(&pane, QPoint()).y())
            << "under the list";
    }
}

// After a change of data source that left reminders still to come in the other one, the pane
// says so under the switch, above the list, in either direction; nothing when none stayed.
TEST(SyncSettingsPane, SaysUnderTheSwitchWhatAChangeOfSourceLeftBehind)
{
    const AnyList chores { "h1", "Chores" };
    using Left = Sync::State::LeftBehind;
    struct Case {
        const char* name;
        bool isEnabled;
        std::optional<Left> left;
        bool told;
    };
    const Case cases[] = {
        { "task lists chosen, three left in the local store", true,
            Left { RemindersDataSource::local, 3 }, true },
        { "local store chosen, one left in the task list", false,
            Left { RemindersDataSource::appleReminders, 1 }, true },
        { "nothing left behind", true, std::nullopt, false },
    };
    PaneStores stores({});
    SyncSettingsPane pane(stores.pane);
    pane.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sync::State state { c.isEnabled, chores, { home } };
        state.leftBehind = c.left;
        stores.set(state);
        QLabel* line = pane.leftBehindNotice();
        EXPECT_EQ(line->isVisible(), c.told);
        if (!c.told)
            continue;
        EXPECT_EQ(line->text().toStdString(), leftBehindNotice(state));
        EXPECT_EQ(line->accessibleName(), line->text()) << "read out as it is shown";
        EXPECT_GT(line->mapTo(&pane, QPoint()).y(), pane.toggle()->mapTo(&pane, QPoint()).y());
        EXPECT_LT(line->mapTo(&pane, QPoint()).y(), pane.picker()->mapTo(&pane, QPoint()).y())
            << "about the switch: under it, above the list";
    }
}

// Off after a refusal (the welcome turns the switch back off at one), the pane still says that
// access was refused and offers to ask again: switching on alone would meet the refusal.
TEST(SyncSettingsPane, OffAfterARefusalItStillOffersToAskAgain)
{
    PaneStores stores({ false, std::nullopt, {}, TaskListsAvailability::refused, "/data" });
    SyncSettingsPane pane(stores.pane);
    pane.show();
    test::drainMainQueue();
    TaskListsAccessView* line = pane.accessView();
    EXPECT_TRUE(line->isShowing());
    EXPECT_TRUE(line->message()->text().contains("refused"))
        << line->message()->text().toStdString();
    ASSERT_FALSE(line->askAgainButton()->isHidden());
    line->askAgainButton()->click();
    test::drainMainQueue();
    EXPECT_EQ(*stores.sent, Sync::askAgainActions());
    TaskListsAccessView popover(stores.pane, TaskListsAccessView::Placement::popover);
    EXPECT_FALSE(popover.isShowing()) << "the popover lists the local store's reminders";
}

// Where new reminders go into a list kept directly in the folder (where the program makes one,
// and todoman keeps its own), the pane says under the list where it is and who else sees it;
// not for a list of an account's folder, not while off or while something stands in the way.
TEST(SyncSettingsPane, SaysWhereAListDirectlyInTheFolderIsAndWhoSeesIt)
{
    const AnyList made { "tidemark", "Tidemark Reminders" };
    const AnyList family { "server/family", "Family" };
    const std::vector<AnySource> sources { source(".", "calendars", { made }),
        source("server", "server", { family }) };
    const std::string folder = "/srv/ada/calendars";
    struct Case {
        const char* name;
        Sync::State state;
        bool told;
    };
    const Case cases[] = {
        { "the list in the folder", { true, made, sources, TaskListsAvailability::lists, folder },
            true },
        { "an account's list", { true, family, sources, TaskListsAvailability::lists, folder },
            false },
        { "off", { false, made, sources, TaskListsAvailability::lists, folder }, false },
        { "refused", { true, made, sources, TaskListsAvailability::refused, folder }, false },
    };
    PaneStores stores({});
    SyncSettingsPane pane(stores.pane);
    pane.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stores.set(c.state);
        QLabel* line = pane.listNotice();
        EXPECT_EQ(line->isVisible(), c.told);
        if (!c.told)
            continue;
        EXPECT_EQ(line->text().toStdString(),
            "New reminders go into /srv/ada/calendars/tidemark. todoman and khal see this list "
            "there, and vdirsyncer keeps it in step with a server where its pair names the "
            "collections “from a” and “from b”.");
        EXPECT_EQ(line->accessibleName(), line->text());
        EXPECT_GT(line->mapTo(&pane, QPoint()).y(), pane.picker()->mapTo(&pane, QPoint()).y())
            << "under the list";
    }
}

// The help beside a folder without lists names a section of the user's guide that Help opens:
// it must be one of the guide's headings.
TEST(SyncSettingsPane, TheHelpForAFolderWithoutListsNamesASectionOfTheGuide)
{
    const QString help = QString::fromStdString(localized("TaskLists", "no_list_help_label"));
    const QRegularExpressionMatch section
        = QRegularExpression(QStringLiteral("“([^”]+)”")).match(help);
    ASSERT_TRUE(section.hasMatch()) << help.toStdString();
    QFile guide(QStringLiteral(TIDEMARK_USER_GUIDE));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(guide.readAll());
    EXPECT_TRUE(html.contains(QRegularExpression(
        QStringLiteral("<h2[^>]*>%1</h2>").arg(QRegularExpression::escape(section.captured(1))))))
        << section.captured(1).toStdString();
    EXPECT_FALSE(help.contains(QStringLiteral("README"))) << "the installed program has none";
}

// On the main store, through the connector: the switch names the data source and the pick
// becomes the reminders slice's list.
TEST(SyncSettingsPane, OnTheMainStoreItEditsTheRemindersSlice)
{
    const Date now = dateFromTimeIntervalSince1970(1'750'000'000);
    auto store = AppStore::make(AppState::initial(now, Calendar("UTC")),
        test::rootReducer(std::make_shared<ManualClock>(now)));
    std::unique_ptr<QWidget> widget(makeSyncSettingsPane(store));
    auto& pane = dynamic_cast<SyncSettingsPane&>(*widget);
    EXPECT_FALSE(pane.picker()->isEnabled());

    pane.toggle()->click();
    test::drainMainQueue();
    EXPECT_EQ(store->state().reminders.services.dataSource, RemindersDataSource::appleReminders);
    ASSERT_TRUE(pane.picker()->isEnabled());
    // The task lists' accounts are read, as the storage middleware would.
    store->dispatch(actions::sourcesAction(RemindersSourcesAction::read(
        RemindersSourcesAction::ReadAction::success(std::set { home, work }))));
    test::drainMainQueue();
    // The set yields "a-work" first: the accounts come in its order.
    EXPECT_EQ(pane.picker()->itemText(0), QStringLiteral("Work"));
    Q_EMIT pane.picker()->activated(5);
    test::drainMainQueue();
    EXPECT_EQ(store->state().reminders.selectedList, (AnyList { "h2", "Shopping" }));
    EXPECT_EQ(pane.picker()->currentIndex(), 5);
}

// The states of the task lists, from the main state through the connector, as the pane and
// the popover's access view show them: never asked, refused (with the button that asks again),
// allowed without a list (one being made: nothing in the way; none could be made: the folder
// and why named, with the button that tries again, the picker disabled), lists found.
TEST(SyncSettingsPane, TellsWhatStandsInTheWayOfTheTaskListsInEachState)
{
    const Date now = dateFromTimeIntervalSince1970(1'750'000'000);
    test::AppTestStore store(AppState::initial(now, Calendar("UTC")),
        test::rootReducer(std::make_shared<ManualClock>(now)));
    std::unique_ptr<QWidget> widget(makeSyncSettingsPane(store.store()));
    auto& pane = dynamic_cast<SyncSettingsPane&>(*widget);
    TaskListsAccessView popover(store.store()->connect(Connectors::AppleRemindersConnector {}),
        TaskListsAccessView::Placement::popover);
    widget->show();
    TaskListsAccessView* line = pane.accessView();
    const std::string folder = "/home/ada/.local/share/calendars";

    using Auth = AppleRemindersAuthorization;
    auto answer = [&](Auth status) {
        store.send(AppAction::Reminders { RemindersAction::Services {
                       RemindersServicesAction::AppleReminders {
                           AppleRemindersAction::Authorization { status, folder } } } },
            [&](AppState& s) {
                s.reminders.services.appleReminders.authorization = status;
                s.reminders.services.appleReminders.folder = folder;
            });
        test::drainMainQueue();
    };
    // A successful read selects the first list when none was selected.
    auto sourcesRead = [&](std::set<AnySource> sources, std::optional<AnyList> selected) {
        store.send(actions::sourcesAction(RemindersSourcesAction::read(
                       RemindersSourcesAction::ReadAction::success(sources))),
            [&](AppState& s) {
                s.remindersStore.sources.status = Status::completed;
                s.remindersStore.sources.value = sources;
                s.reminders.selectedList = selected;
            });
        test::drainMainQueue();
    };

    // Off, never asked: the pane says that switching on asks; the popover says nothing.
    EXPECT_TRUE(line->isShowing());
    EXPECT_TRUE(line->message()->text().contains("asks once"))
        << line->message()->text().toStdString();
    EXPECT_FALSE(popover.isShowing());

    store.send(AppAction::Reminders { RemindersAction::Services {
                   RemindersServicesAction::DataSource { RemindersDataSource::appleReminders } } },
        [](AppState& s) { s.reminders.services.dataSource = RemindersDataSource::appleReminders; });
    test::drainMainQueue();
    EXPECT_TRUE(line->message()->text().contains("Waiting")) << "the question is open";
    EXPECT_FALSE(popover.isShowing());

    // Refused: both say so and offer to ask again; the picker offers nothing.
    answer(Auth::denied);
    for (TaskListsAccessView* view : { line, &popover }) {
        EXPECT_TRUE(view->isShowing());
        EXPECT_TRUE(view->message()->text().contains("refused"));
        EXPECT_FALSE(view->askAgainButton()->isHidden());
    }
    EXPECT_FALSE(pane.picker()->isEnabled());
    popover.askAgainButton()->click();
    store.receive(
        AppAction::Reminders { RemindersAction::Services { RemindersServicesAction::AppleReminders {
            AppleRemindersAction::ForgetAuthorization {} } } },
        [](AppState& s) {
            s.reminders.services.appleReminders.authorization = Auth::notDetermined;
        });
    store.receive(
        AppAction::Reminders { RemindersAction::Services {
            RemindersServicesAction::AppleReminders { AppleRemindersAction::RequestAuthorization {
                AuthorizationRequestAction::submit({}) } } } },
        [](AppState& s) {
            s.reminders.services.appleReminders.requestAuthorization.status = Status::loading;
        });

    // Allowed, and the folder holds accounts without lists: a list is to be made there, and
    // nothing stands in the way meanwhile.
    answer(Auth::fullAccess);
    sourcesRead({ AnySource { "bare", "Bare", {} } }, std::nullopt);
    EXPECT_FALSE(line->isShowing());
    EXPECT_FALSE(popover.isShowing());

    // None could be made: the folder and why are named, with the button that tries again.
    const Error readOnly("cannot create " + folder + "/tidemark: Read-only file system",
        "The task lists' folder is read-only.");
    const auto making = [](ListMakingAction action) {
        return AppAction::Reminders { RemindersAction::Services {
            RemindersServicesAction::AppleReminders {
                AppleRemindersAction::MakeList { action } } } };
    };
    store.send(making(ListMakingAction::failure(readOnly)), [&](AppState& s) {
        s.reminders.services.appleReminders.makeList = { readOnly, Status::completed };
    });
    test::drainMainQueue();
    for (TaskListsAccessView* view : { line, &popover }) {
        EXPECT_TRUE(view->isShowing());
        EXPECT_EQ(view->message()->text().toStdString(),
            "There is no task list in " + folder + ", and " + AppInfo::name()
                + " couldn't make one. The task lists' folder is read-only.");
        EXPECT_TRUE(view->askAgainButton()->isHidden());
        EXPECT_FALSE(view->tryAgainButton()->isHidden());
    }
    EXPECT_FALSE(pane.picker()->isEnabled());
    line->tryAgainButton()->click();
    store.receive(making(ListMakingAction::submit({})),
        [](AppState& s) { s.reminders.services.appleReminders.makeList.status = Status::loading; });
    test::drainMainQueue();
    EXPECT_FALSE(line->isShowing()) << "being made";

    // Lists found: the picker, and nothing in the way.
    sourcesRead({ home }, AnyList { "h1", "Chores" });
    EXPECT_FALSE(line->isShowing());
    EXPECT_FALSE(popover.isShowing());
    EXPECT_TRUE(pane.picker()->isEnabled());
    EXPECT_EQ(pane.picker()->count(), 2);
}

} // namespace
} // namespace tidemark

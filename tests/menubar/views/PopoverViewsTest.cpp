#include "core/RelativeTimeFormatter.hpp"
#include "core/connectors/MenuBarConnectors.hpp"
#include "core/state/AppReducer.hpp"
#include "core/state/AppState.hpp"
#include "core/state/ViewMiddleware.hpp"
#include "menubar/ArchivedReminders.hpp"
#include "menubar/PopoverListRows.hpp"
#include "menubar/views/PopoverBannersView.hpp"
#include "menubar/views/PopoverContainerView.hpp"
#include "menubar/views/PopoverEmptyView.hpp"
#include "menubar/views/PopoverEnvironment.hpp"
#include "menubar/views/PopoverHeaderView.hpp"
#include "menubar/views/PopoverListContainerWidget.hpp"
#include "menubar/views/PopoverListModel.hpp"
#include "menubar/views/PopoverListView.hpp"
#include "menubar/views/PopoverPanelContent.hpp"
#include "menubar/views/PopoverStyle.hpp"
#include "menubar/views/PopoverTitleField.hpp"
#include "menubar/views/PopoverToolbarViewModelBridge.hpp"
#include "menubar/views/PopoverViewWidget.hpp"
#include "menubar/views/RemoveSelectedCommand.hpp"
#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/TimeOfDayText.hpp"
#include "platform/foundation/UndoManager.hpp"
#include "platform/ui/ColorScheme.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/ManualFrameClock.hpp"
#include "reminders/ReminderFailures.hpp"
#include "reminders/views/TaskListsAccessView.hpp"
#include "support/AppTestStore.hpp"
#include "support/ScopedTimeZone.hpp"
#include "support/SettleUntil.hpp"
#include "support/TestMainQueue.hpp"
#include "support/WallClock.hpp"
#include "toolkit/EditingViewModifier.hpp"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tidemark {
namespace {

const Date now = dateFromTimeIntervalSince1970(1718012460);

Date in(double seconds)
{
    return dateByAdding(now, seconds);
}

// A reminder due `due` seconds from now, set `length` seconds before it is due.
AnyReminder reminder(
    const std::string& id, double due, const std::string& title = "title", double length = 600)
{
    AnyReminder r;
    r.id = id;
    r.title = title;
    setStartDate(r, in(due - length));
    setDueDate(r, in(due));
    return r;
}

std::vector<std::string> idsOf(const ReminderList& reminders)
{
    std::vector<std::string> ids;
    for (const auto& r : reminders)
        ids.push_back(r.id);
    return ids;
}

// An undoable step that registers its inverse when it runs, as every real one does.
void registerReversible(UndoManager& manager)
{
    manager.registerUndo(&manager, [&manager] { registerReversible(manager); });
}

AppAction setUndoManager(std::shared_ptr<UndoManager> manager)
{
    return AppAction::UndoManager { UndoManagerAction::SetManager { std::move(manager) } };
}

// The main store over the root reducer, its clock standing still, with every action it is
// sent written down, and an optional stand-in for a data source.
class PopoverViews : public testing::Test {
protected:
    void makeStore(const std::vector<AnyReminder>& reminders,
        ReminderRemovalMode mode = ReminderRemovalMode::delete_,
        std::function<void(const AppAction&)> dataSource = {})
    {
        AppState state = AppState::initial(now, Calendar("UTC"));
        for (const auto& r : reminders)
            state.remindersStore.items.value.insert(r);
        state.reminders.removalMode = mode;
        state.view.popover.isPresented = true;
        m_store = AppStore::make(std::move(state),
            [environment = ReducerEnvironment { m_clock }](
                AppState& s, const AppAction& action) { appReducer(s, action, environment); },
            { [this, dataSource](const AppState&,
                  const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
                m_sent.push_back(action);
                if (dataSource)
                    dataSource(action);
                return std::nullopt;
            } });
    }

    // The root actions sent to the main store of the kind `Case`, oldest first.
    template <class Case> std::vector<AppAction> sent() const
    {
        std::vector<AppAction> found;
        for (const auto& action : m_sent) {
            if (caseOf<Case>(action))
                found.push_back(action);
        }
        return found;
    }

    static void show(QWidget* widget, QSize size = QSize(230, 306))
    {
        widget->resize(size);
        widget->show();
        EXPECT_TRUE(test::settleUntilIdle("the view shown and laid out"));
    }

    void TearDown() override { EXPECT_TRUE(test::settleUntilIdle("the views' last updates")); }

    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>(now);
    AppStoreRef m_store;
    std::vector<AppAction> m_sent;
};

// --- Undo and redo in the header ---------------------------------------------------------

TEST_F(PopoverViews, UndoAndRedoFollowEachNewManagerAndEachOfItsChanges)
{
    makeStore({ reminder("a", 60) });
    auto toolbar = PopoverToolbarDelegate::make(m_store);
    PopoverHeaderView header(toolbar->bridge.get());
    QAction* undo = header.actionMenu()->actions().at(0);
    QAction* redo = header.actionMenu()->actions().at(1);
    auto entries = [&] {
        return std::make_tuple(undo->text().toStdString(), undo->isEnabled(),
            redo->text().toStdString(), redo->isEnabled());
    };
    EXPECT_EQ(entries(), std::make_tuple("Undo", false, "Redo", false));

    // A manager that already holds a step: read when it arrives, before any change of it.
    auto first = std::make_shared<UndoManager>();
    first->setGroupsByEvent(false);
    registerReversible(*first);
    first->setActionName("Remove");
    m_store->dispatch(setUndoManager(first));
    test::drainMainQueue();
    EXPECT_EQ(entries(), std::make_tuple("Undo Remove", true, "Redo", false));

    // Its own changes, whoever makes them.
    first->undo();
    EXPECT_EQ(entries(), std::make_tuple("Undo", false, "Redo Remove", true));
    first->redo();
    first->setActionName("Edit Title");
    EXPECT_EQ(entries(), std::make_tuple("Undo Edit Title", true, "Redo", false));

    // Another manager, empty: nothing to undo; the first one's changes are no longer heard.
    auto second = std::make_shared<UndoManager>();
    m_store->dispatch(setUndoManager(second));
    test::drainMainQueue();
    EXPECT_EQ(entries(), std::make_tuple("Undo", false, "Redo", false));
    first->undo();
    EXPECT_EQ(entries(), std::make_tuple("Undo", false, "Redo", false));

    // No manager at all: disabled, with the plain titles.
    m_store->dispatch(setUndoManager(first));
    test::drainMainQueue();
    EXPECT_EQ(entries(), std::make_tuple("Undo", false, "Redo Edit Title", true));
    m_store->dispatch(setUndoManager(nullptr));
    test::drainMainQueue();
    EXPECT_EQ(entries(), std::make_tuple("Undo", false, "Redo", false));
}

// Each header menu opens at the first press of its button, by the mouse or the keyboard, with
// all its entries, the undo entries as the manager stands at that moment.
TEST_F(PopoverViews, EachHeaderMenuOpensAtTheFirstPressOfItsButtonWithItsEntries)
{
    makeStore({ reminder("a", 60) });
    auto manager = std::make_shared<UndoManager>();
    manager->setGroupsByEvent(false);
    registerReversible(*manager);
    manager->setActionName("Remove");
    m_store->dispatch(setUndoManager(manager));
    test::drainMainQueue();

    // A menu that shows is read and closed on the next turn, which ends its own loop.
    struct MenuWatch final : QObject {
        std::vector<std::string> entries;
        QMenu* shown = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* menu = qobject_cast<QMenu*>(watched);
            if (menu && event->type() == QEvent::Show && !shown) {
                shown = menu;
                for (QAction* action : menu->actions())
                    entries.push_back(action->isSeparator() ? "-" : action->text().toStdString());
                QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
            }
            return false;
        }
    };
    struct Case {
        const char* name;
        bool more;
        bool byKeyboard;
        std::vector<std::string> entries;
    };
    auto titles = PopoverToolbarDelegate::make(m_store);
    const std::vector<std::string> actionEntries { "Undo Remove", "Redo", "-",
        titles->bridge->actionMenu().removeTitle, "-", "Select All" };
    const PopoverMoreMenu& more = titles->bridge->moreMenu();
    const std::vector<std::string> moreEntries { more.settingsTitle, "-", more.whatsNewTitle,
        more.helpTitle, "-", more.quitTitle };
    const Case cases[] = {
        { "action menu, clicked", false, false, actionEntries },
        { "action menu, space", false, true, actionEntries },
        { "more menu, clicked", true, false, moreEntries },
        { "more menu, space", true, true, moreEntries },
    };
    for (const Case& c : cases) {
        auto toolbar = PopoverToolbarDelegate::make(m_store);
        PopoverHeaderView header(toolbar->bridge.get());
        show(&header, QSize(230, 36));
        QToolButton* button = c.more ? header.moreButton() : header.actionButton();
        MenuWatch watch;
        qApp->installEventFilter(&watch);
        if (c.byKeyboard) {
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key_Space);
        } else {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        EXPECT_TRUE(test::settleUntil(
            [&] { return watch.shown && !watch.shown->isVisible(); }, "the menu shown and closed"))
            << c.name;
        qApp->removeEventFilter(&watch);
        EXPECT_EQ(watch.shown, c.more ? header.moreMenu() : header.actionMenu()) << c.name;
        EXPECT_EQ(watch.entries, c.entries) << c.name;
    }
}

// The headline keeps the body's size: it draws as the body measured in whole pixels would.
TEST_F(PopoverViews, TheHeadlineDrawsAtTheBodysSizeInWholePixels)
{
    struct Case {
        const char* name;
        double points;
        int pixels;
    };
    const Case cases[] = {
        { "9 pt", 9, -1 },
        { "10.5 pt", 10.5, -1 },
        { "11 pt", 11, -1 },
        { "13.3 pt", 13.3, -1 },
        { "15 px", -1, 15 },
    };
    for (const Case& c : cases) {
        QFont body = QApplication::font();
        if (c.pixels > 0)
            body.setPixelSize(c.pixels);
        else
            body.setPointSizeF(c.points);
        const QFont headline = popoverHeadlineFont(body);
        const QFont whole = scaledFont(body, 1.0, QFont::DemiBold);
        EXPECT_EQ(QFontInfo(headline).pixelSize(), QFontInfo(whole).pixelSize()) << c.name;
        EXPECT_EQ(QFontInfo(headline).weight(), QFontInfo(whole).weight()) << c.name;
        const QString text = QStringLiteral("Tidemark");
        EXPECT_EQ(QFontMetricsF(headline).horizontalAdvance(text),
            QFontMetricsF(whole).horizontalAdvance(text))
            << c.name;
        EXPECT_EQ(QFontMetricsF(headline).height(), QFontMetricsF(whole).height()) << c.name;
    }
}

// --- What an empty popover makes -----------------------------------------------------------

// The empty view's frame: the content less 40 on every edge, and in that room the largest
// rectangle of 1.618 : 1, centred; a room too narrow for it gives a smaller one, an empty one
// nothing.
TEST(PopoverEmptyViewFrame, IsAGoldenRectangle40InFromTheEdges)
{
    struct Case {
        const char* name;
        QRectF content;
        QRectF frame;
    };
    const double golden = 1.618034;
    const Case cases[] = {
        { "the whole content", QRectF(0, 0, 230, 270),
            QRectF(40, 135 - 150 / golden / 2, 150, 150 / golden) },
        { "under a banner", QRectF(0, 60, 230, 210),
            QRectF(40, 165 - 150 / golden / 2, 150, 150 / golden) },
        { "a low room, as wide as its height allows", QRectF(0, 0, 400, 150),
            QRectF(200 - 70 * golden / 2, 40, 70 * golden, 70) },
        { "no room", QRectF(0, 0, 60, 60), QRectF(30, 30, 0, 0) },
    };
    for (const Case& c : cases) {
        const QRectF frame = popoverEmptyViewFrame(c.content);
        EXPECT_NEAR(frame.x(), c.frame.x(), 1e-6) << c.name;
        EXPECT_NEAR(frame.y(), c.frame.y(), 1e-6) << c.name;
        EXPECT_NEAR(frame.width(), c.frame.width(), 1e-6) << c.name;
        EXPECT_NEAR(frame.height(), c.frame.height(), 1e-6) << c.name;
    }
}

// Over an empty list the popover shows its empty view and makes neither the list nor the view
// that says why the task lists cannot be used; each is made, and shown, once it has something
// to show.
TEST_F(PopoverViews, AnEmptyPopoverMakesItsListAndItsAccessViewOnceEachHasSomethingToShow)
{
    makeStore({});
    PopoverContainerView view(m_store, m_clock);
    show(&view, QSize(230, 270));
    PopoverViewWidget* popover = view.popoverView();
    EXPECT_TRUE(popover->emptyView()->isVisible());
    EXPECT_FALSE(view.findChild<PopoverListView*>());
    EXPECT_FALSE(popover->accessView());
    // The demonstration stands 40 in from the content's edges, a golden rectangle centred.
    EXPECT_EQ(
        popover->emptyView()->geometry(), popoverEmptyViewFrame(QRectF(popover->rect())).toRect());

    // A reminder arrives: the list is made and fades in with its row.
    m_store->dispatch(actions::itemsAction(RemindersItemsAction::read(
        RemindersItemsAction::ReadAction::success({ reminder("a", 600, "Tea") }))));
    ASSERT_TRUE(test::settleUntil(
        [&] { return popover->listOpacity() >= 1 && !popover->emptyView()->isVisible(); },
        "the list faded in"));
    auto* list = view.findChild<PopoverListView*>();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(popover->listContainer()->list(), list);
    EXPECT_EQ(list->listModel()->rowOf("a"), 1) << "under its section's header";
    EXPECT_FALSE(popover->accessView());

    // The task lists become the data source and their access is refused: the access view is
    // made and stands in place of the list.
    m_store->dispatch(AppAction::Reminders { RemindersAction::Services {
        RemindersServicesAction::DataSource { RemindersDataSource::appleReminders } } });
    m_store->dispatch(AppAction::Reminders { RemindersAction::Services {
        RemindersServicesAction::AppleReminders { AppleRemindersAction::Authorization {
            AppleRemindersAuthorization::denied, "/home/ada/.local/share/calendars" } } } });
    ASSERT_TRUE(test::settleUntil(
        [&] { return popover->accessView() && popover->accessView()->isVisible(); },
        "the access view shown"));
    EXPECT_TRUE(popover->accessView()->isShowing());
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(popover->emptyView()->isVisible());
}

// --- Removal from the list ---------------------------------------------------------------

TEST_F(PopoverViews, ARemovalNamesOnlyTheStepItRegistered)
{
    struct Case {
        const char* name;
        ReminderRemovalMode mode;
        std::set<std::string> ids;
        bool sourceRegisters;
        std::string undoName;
    };
    const Case cases[] = {
        { "deleted, step registered", ReminderRemovalMode::delete_, { "a" }, true, "Remove" },
        { "archived, step registered", ReminderRemovalMode::archive, { "a" }, true, "Remove" },
        // The data source registered nothing (the write failed, the reminder was gone): the
        // older step keeps its name.
        { "deleted, nothing registered", ReminderRemovalMode::delete_, { "a" }, false, "Older" },
        // Archiving ids that match nothing sends an empty update: nothing to name.
        { "empty archive", ReminderRemovalMode::archive, { "gone" }, true, "Older" },
    };
    for (const auto& c : cases) {
        auto manager = std::make_shared<UndoManager>();
        registerReversible(*manager);
        manager->setActionName("Older");
        test::drainMainQueue();
        makeStore({ reminder("a", 60) }, c.mode, [&c, manager](const AppAction& action) {
            const auto* store = caseOf<AppAction::RemindersStore>(action);
            if (!c.sourceRegisters || !store)
                return;
            const auto* items = caseOf<RemindersStoreAction::Items>(store->action);
            if (!items)
                return;
            const auto* update = items->action.asUpdate();
            if (update && update->asSubmit() && update->asSubmit()->input.empty())
                return;
            registerReversible(*manager);
            manager->setActionName("Write Reminders");
        });
        QWidget window;
        setEnvironmentValue<std::shared_ptr<UndoManager>>(&window, undoManagerKey, manager);
        auto* list = new PopoverListContainerWidget(
            m_store->connect(Connectors::PopoverListConnector {}), m_clock, &window);
        list->remove(c.ids);
        test::drainMainQueue();
        EXPECT_EQ(manager->undoActionName(), c.undoName) << c.name;
    }
}

// --- Rows --------------------------------------------------------------------------------

// A row whose creation failed is taller by what it says, and its two buttons do what they
// say: Try Again submits the same creation, Discard lets it go; removing the row lets it go
// too, without asking the data source to remove what it never stored.
TEST_F(PopoverViews, AFailedCreationsRowTriesAgainOrDiscardsWithItsButtons)
{
    makeStore({ reminder("stored", 120, "Stored") });
    const AnyReminder typed = reminder("typed", 60, "Typed but not saved");
    const Error refused("the folder of the list cannot be written");
    auto fail = [&] {
        m_store->dispatch(actions::itemsAction(
            RemindersItemsAction::create(RemindersItemsAction::CreateAction::submit({ typed }))));
        m_store->dispatch(actions::itemsAction(
            RemindersItemsAction::create(RemindersItemsAction::CreateAction::failure(refused))));
        test::drainMainQueue();
    };
    fail();
    PopoverListContainerWidget list(m_store->connect(Connectors::PopoverListConnector {}), m_clock);
    show(&list);
    test::drainMainQueue();
    PopoverListView* view = list.list();
    const int row = view->listModel()->rowOf("typed");
    ASSERT_GE(row, 0);
    const int stored = view->listModel()->rowOf("stored");
    const QRect failedRect = view->visualRect(view->listModel()->index(row));
    EXPECT_GT(failedRect.height(), view->visualRect(view->listModel()->index(stored)).height())
        << "the failure takes room of its own";
    const auto g = view->rowDelegate()->geometry(failedRect, typed, false);
    ASSERT_TRUE(g.failureLine);

    m_sent.clear();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, g.retryButton.center().toPoint());
    test::drainMainQueue();
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0],
        actions::itemsAction(
            RemindersItemsAction::create(RemindersItemsAction::CreateAction::submit({ typed }))));
    EXPECT_TRUE(m_store->state().remindersStore.failedItems.empty()) << "pending again";

    m_store->dispatch(actions::itemsAction(
        RemindersItemsAction::create(RemindersItemsAction::CreateAction::failure(refused))));
    ASSERT_TRUE(test::settleUntilIdle("the refused creation shown"));
    m_sent.clear();
    const auto again = view->rowDelegate()->geometry(
        view->visualRect(view->listModel()->index(view->listModel()->rowOf("typed"))), typed,
        false);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, again.discardButton.center().toPoint());
    test::drainMainQueue();
    EXPECT_EQ(m_sent,
        std::vector<AppAction> {
            AppAction::RemindersStore { RemindersStoreAction::DiscardFailed { { "typed" } } } });
    EXPECT_EQ(view->listModel()->rowOf("typed"), -1);

    fail();
    m_sent.clear();
    list.remove({ "typed" });
    test::drainMainQueue();
    EXPECT_EQ(m_sent,
        std::vector<AppAction> {
            AppAction::RemindersStore { RemindersStoreAction::DiscardFailed { { "typed" } } } });
}

TEST_F(PopoverViews, ARowCountsTheTimeLeftFromItsFirstPainting)
{
    // Set 30 minutes long, 20 minutes ago, so due in 10: before any tick the row says what is
    // left, not the whole interval.
    PopoverListView list(m_clock);
    list.setFormatter(sharedRelativeTimeFormatter());
    list.setLists({ reminder("a", 600, "Tea", 1800) }, {});
    const auto line = list.rowDelegate()->relativeLine(
        *list.listModel()->reminder(list.listModel()->rowOf("a")), m_clock->now());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), "in 10 min");
    const QString name = list.listModel()
                             ->index(list.listModel()->rowOf("a"))
                             .data(Qt::AccessibleTextRole)
                             .toString();
    EXPECT_THAT(name.toStdString(), testing::HasSubstr("in 10 min"));
    EXPECT_THAT(name.toStdString(), testing::HasSubstr("Tea"));
}

// A task due on a day, with no time of day (as tasks.org writes it through DAVx5, and iOS for an
// all-day reminder), shows the day, not midnight: today it counts down to the day's end and is
// not late; the next morning it is yesterday's, and late.
TEST_F(PopoverViews, ARowDueOnADayShowsTheDayAndIsLateOnlyAfterIt)
{
    const test::ScopedTimeZone zone("Europe/Berlin");
    setTimeOfDayLocale("en_US");
    const Calendar berlin("Europe/Berlin");
    auto local = [&berlin](int day, int hour, int minute) {
        return test::wallClock(berlin, 2026, 12, day, hour, minute);
    };
    DateComponents monday;
    monday.calendar = CalendarIdentifier::gregorian;
    monday.year = 2026;
    monday.month = 12;
    monday.day = 14;
    AnyReminder android;
    android.id = "android";
    android.title = "Water the plants";
    setStartDate(android, local(1, 10, 0));
    android.dueDateComponents = monday;
    AnyReminder ios = android;
    ios.id = "ios";
    ios.startDateComponents = monday;

    struct Case {
        const char* name;
        Date now;
        std::string absolute;
        std::string relative;
    };
    const Case cases[] = {
        { "16:54 on the day", local(14, 16, 54), "today", "in 7 hr, 6 min" },
        { "17:07 on the day", local(14, 17, 7), "today", "in 6 hr, 53 min" },
        { "08:00 the next morning", local(15, 8, 0), "yesterday", "8 hr, 0 min ago" },
    };
    PopoverListView list(m_clock);
    list.setFormatter(sharedRelativeTimeFormatter());
    list.setLists({ android, ios }, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_clock->set(c.now);
        for (const char* id : { "android", "ios" }) {
            SCOPED_TRACE(id);
            const AnyReminder& row = *list.listModel()->reminder(list.listModel()->rowOf(id));
            const auto absolute = list.rowDelegate()->absoluteLine(row, c.now);
            ASSERT_TRUE(absolute);
            EXPECT_EQ(absolute->text(), c.absolute);
            const auto relative = list.rowDelegate()->relativeLine(row, c.now);
            ASSERT_TRUE(relative);
            EXPECT_EQ(relative->text(), c.relative);
        }
    }
    setTimeOfDayLocale(std::nullopt);
}

// The list shows what the store's lists say at every instant: a reminder that falls due
// while the popover is open moves under Past in the first millisecond past its due time, not
// before it, not at a later tick of the store's timer and not by a clock of the list's own.
TEST_F(PopoverViews, AReminderFallingDueWhileTheListIsOpenMovesUnderPastJustPastItsDueTime)
{
    using std::chrono::milliseconds;
    AppState state = AppState::initial(now, Calendar("UTC"));
    state.countdown.isEnabled = false; // the timer runs for the open popover alone
    state.remindersStore.items.value
        = { reminder("soon", 1), reminder("later", 3600), reminder("old", -60) };
    auto store = AppStore::make(
        std::move(state), test::rootReducer(m_clock), { makeViewMiddleware(m_clock) });
    const Connectors::PopoverListConnector connector {};
    PopoverListContainerWidget widget(store->connect(connector), m_clock);
    show(&widget);
    store->dispatch(actions::popoverIsPresented(true));
    test::drainMainQueue();
    ASSERT_TRUE(store->state().timer.isRunning()) << "the open popover runs the store's timer";
    const PopoverListModel* model = widget.list()->listModel();
    ASSERT_GE(model->rowOf("soon"), 0);
    EXPECT_EQ(model->section(model->rowOf("soon")), PopoverListSection::current);

    test::timers().fire(); // a tick before its due time
    test::passTime(*m_clock, milliseconds(1000)); // at it exactly
    test::drainMainQueue();
    EXPECT_EQ(model->section(model->rowOf("soon")), PopoverListSection::current)
        << "nothing moves before its due time has passed";
    EXPECT_THAT(idsOf(connector.mapState(store->state()).currentItems),
        testing::ElementsAre("soon", "later"))
        << "the store says the same as the list";

    test::passTime(*m_clock, milliseconds(1));
    test::drainMainQueue();
    EXPECT_EQ(model->section(model->rowOf("soon")), PopoverListSection::past);
    EXPECT_THAT(idsOf(model->currentItems()), testing::ElementsAre("later"));
    EXPECT_THAT(idsOf(model->pastItems()), testing::ElementsAre("soon", "old"));
    EXPECT_EQ(connector.mapState(store->state()).pastItems, model->pastItems());

    store->dispatch(actions::popoverIsPresented(false));
    test::drainMainQueue();
    EXPECT_FALSE(store->state().timer.isRunning());
    EXPECT_EQ(store->liveSubscriptions(), 0u) << "the wait for \"later\" ended with the popover";
}

TEST_F(PopoverViews, SharedListsAreKeptAsTheyAreAndGiveWayToEqualOnes)
{
    // Lists of new copies of the reminders given.
    auto copied = [](const ReminderList& items) {
        return ReminderList(std::vector<AnyReminder>(items.begin(), items.end()));
    };
    PopoverListView list(m_clock);
    const PopoverListModel* model = list.listModel();
    auto current = std::optional<ReminderList>({ reminder("soon", 1), reminder("later", 3600) });
    auto past = std::optional<ReminderList>({ reminder("old", -60) });
    list.setLists(*current, *past);
    EXPECT_TRUE(model->currentItems().isSame(*current)) << "not copied";

    // The same lists again once a due time has passed: shown as they are, still not copied.
    // Moving the reminder is the store's (the test above).
    m_clock->advance(2);
    list.setLists(*current, *past);
    EXPECT_TRUE(model->currentItems().isSame(*current));
    EXPECT_THAT(idsOf(model->currentItems()), testing::ElementsAre("soon", "later"));
    EXPECT_THAT(idsOf(model->pastItems()), testing::ElementsAre("old"));

    // Equal lists in new objects: nothing to tell, and the old ones (with the reminders only
    // they held) are no longer held.
    std::weak_ptr<const AnyReminder> before = model->currentItems().element(0).pointer();
    current.reset();
    past.reset();
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
    list.setLists(copied(model->currentItems()), copied(model->pastItems()));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(before.expired());
}

// A row selected from elsewhere (going back from the question before quitting to a reminder not
// saved) is brought into view, however far down the list it is; the person's own selection,
// which the state then gives back, moves nothing.
TEST_F(PopoverViews, ARowSelectedFromTheStateIsBroughtIntoView)
{
    std::vector<AnyReminder> current;
    for (int i = 0; i < 40; ++i)
        current.push_back(reminder("r" + std::to_string(i), 60.0 * (i + 1)));
    PopoverListView list(m_clock);
    show(&list);
    list.setLists(current, {});
    PopoverListModel* model = list.listModel();
    ASSERT_TRUE(test::settleUntilIdle("the list shown"));
    ASSERT_EQ(list.verticalScrollBar()->value(), 0);
    const auto shown = [&](const char* id) {
        return list.viewport()->rect().contains(list.visualRect(model->index(model->rowOf(id))));
    };
    ASSERT_FALSE(shown("r35"));

    list.setSelectedIDs({ "r35" });
    EXPECT_TRUE(shown("r35"));
    const int scrolled = list.verticalScrollBar()->value();
    EXPECT_GT(scrolled, 0);

    // The person selects another row in view: the state gives it back, and nothing moves.
    list.selectionModel()->select(
        model->index(model->rowOf("r33")), QItemSelectionModel::ClearAndSelect);
    list.setSelectedIDs({ "r33" });
    EXPECT_EQ(list.verticalScrollBar()->value(), scrolled);
}

// A row whose change failed shows whole, its Try Again and Discard with it: selected from the
// state (going back from the question before quitting), where it stands below the fold, half
// in view or above, once it has grown into its selected form; when the list comes on screen,
// the first of them, unselected; and at the end of a list scrolled to its end, after the person
// selected it and it grew.
TEST_F(PopoverViews, AFailedRowShowsWholeWithItsButtons)
{
    ManualFrameClock frames;
    const auto make = [&](const std::vector<std::string>& failed) {
        std::vector<AnyReminder> current;
        for (int i = 0; i < 12; ++i)
            current.push_back(reminder(
                "r" + std::to_string(i), 60.0 * (i + 1), "Reminder number " + std::to_string(i)));
        std::map<std::string, FailedReminderChange> failures;
        for (const std::string& id : failed) {
            const auto found = std::find_if(
                current.begin(), current.end(), [&](const AnyReminder& r) { return r.id == id; });
            failures.emplace(id,
                FailedReminderChange { FailedReminderChange::Operation::create, *found,
                    Error("refused", reminderFailure::unexpected()) });
        }
        return std::pair { current, failures };
    };
    const auto wholeInView = [](PopoverListView& list, const std::string& id) {
        PopoverListModel* model = list.listModel();
        const QModelIndex index = model->index(model->rowOf(id));
        const QRect rect = list.visualRect(index);
        const auto g = list.rowDelegate()->geometry(
            rect, *model->reminder(index), list.selectionModel()->isSelected(index));
        const QRect shown = list.viewport()->rect();
        std::string problems;
        if (!shown.contains(rect))
            problems += "the row " + std::to_string(rect.top()) + ".."
                + std::to_string(rect.bottom()) + " in a list 0.." + std::to_string(shown.bottom())
                + "; ";
        if (!QRectF(shown).contains(g.retryButton) || !QRectF(shown).contains(g.discardButton))
            problems += "its buttons cut; ";
        return problems;
    };
    const auto settle = [&](PopoverListView& list) {
        for (int i = 0; i < 600 && (list.rowsAreMoving() || frames.isRunning()); ++i)
            frames.advance(1.0 / 60);
        EXPECT_TRUE(test::settleUntilIdle("the list at rest"));
    };

    // Selected from the state: the row stands half in view, below the fold, or above; or the
    // selection comes as the list comes on screen at a new size, its other failed row first.
    struct Case {
        const char* where;
        int scrolledToRow; // at the list's top before
        const char* failed;
        bool asTheListShows = false;
    };
    for (const Case& c :
        { Case { "half in view at the bottom", 0, "r3" }, Case { "below the fold", 0, "r9" },
            Case { "above", 9, "r1" }, Case { "as the list shows", 0, "r10", true } }) {
        SCOPED_TRACE(c.where);
        PopoverListView list(m_clock, nullptr, &frames);
        show(&list, c.asTheListShows ? QSize(230, 150) : QSize(230, 306));
        const auto [current, failures]
            = make(c.asTheListShows ? std::vector<std::string> { "r2", c.failed }
                                    : std::vector<std::string> { c.failed });
        list.setLists(current, {});
        list.setFailures(failures);
        list.doItemsLayout();
        PopoverListModel* model = list.listModel();
        list.scrollTo(model->index(model->rowOf("r" + std::to_string(c.scrolledToRow))),
            QAbstractItemView::PositionAtTop);
        list.viewport()->repaint();
        ASSERT_NE(wholeInView(list, c.failed), "") << "in view already";
        if (c.asTheListShows) {
            list.hide();
            list.resize(QSize(230, 306));
            list.show();
        }
        list.setSelectedIDs({ c.failed });
        settle(list);
        EXPECT_EQ(wholeInView(list, c.failed), "");
        EXPECT_EQ(list.selectedIDs(), std::set<std::string> { c.failed });
    }

    // Coming on screen: at the first failed row, with nothing selected; again each time it
    // comes, where the person left it elsewhere.
    {
        PopoverListView list(m_clock, nullptr, &frames);
        list.resize(QSize(230, 306));
        const auto [current, failures] = make({ "r7", "r10" });
        list.setLists(current, {});
        list.setFailures(failures);
        show(&list);
        EXPECT_EQ(wholeInView(list, "r7"), "");
        EXPECT_TRUE(list.selectedIDs().empty());
        list.hide();
        list.verticalScrollBar()->setValue(0);
        show(&list);
        EXPECT_EQ(wholeInView(list, "r7"), "") << "shown again";
    }

    // Scrolled to its end, the last row selected by the person grows and stays whole.
    {
        PopoverListView list(m_clock, nullptr, &frames);
        show(&list);
        const auto [current, failures] = make({ "r11" });
        list.setLists(current, {});
        list.setFailures(failures);
        list.doItemsLayout();
        list.scrollToBottom();
        list.viewport()->repaint();
        ASSERT_EQ(wholeInView(list, "r11"), "");
        PopoverListModel* model = list.listModel();
        list.selectionModel()->select(
            model->index(model->rowOf("r11")), QItemSelectionModel::ClearAndSelect);
        ASSERT_TRUE(list.rowsAreMoving());
        settle(list);
        EXPECT_EQ(wholeInView(list, "r11"), "");
        EXPECT_EQ(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());
    }
}

TEST_F(PopoverViews, NewListsKeepTheSelectionTheOpenEditorAndTheScrollPosition)
{
    std::vector<AnyReminder> current;
    for (int i = 0; i < 40; ++i)
        current.push_back(reminder("r" + std::to_string(i), 60.0 * (i + 1)));
    PopoverListView list(m_clock);
    show(&list);
    list.setLists(current, {});
    PopoverListModel* model = list.listModel();
    list.setSelectedIDs({ "r20" });
    list.editTitle(model->rowOf("r22"));
    PopoverTitleField* editor = list.titleEditor();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, " typed");
    list.scrollTo(model->index(model->rowOf("r25")), QAbstractItemView::PositionAtTop);
    ASSERT_TRUE(test::settleUntil(
        [&] { return list.verticalScrollBar()->value() > 0; }, "the list scrolled down"));
    const int scrolled = list.verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);

    // One goes below, one comes at the end, one changes its title, two swap, one falls due.
    std::vector<AnyReminder> next = current;
    next.erase(next.begin() + 35);
    next.push_back(reminder("new", 7200));
    next[30].title = "renamed";
    std::swap(next[31], next[32]);
    AnyReminder due = next[38];
    next.erase(next.begin() + 38);
    list.setLists(next, { due });
    ASSERT_TRUE(test::settleUntil([&] { return changes.count() > 0; }, "the lists' changes told"));
    ASSERT_TRUE(test::settleUntilIdle("the new lists shown"));

    EXPECT_EQ(resets.count(), 0);
    EXPECT_GE(changes.count(), 1);
    EXPECT_EQ(list.selectedIDs(), std::set<std::string> { "r20" });
    EXPECT_EQ(list.titleEditor(), editor);
    ASSERT_TRUE(list.editedReminder());
    EXPECT_EQ(list.editedReminder()->id, "r22");
    EXPECT_EQ(list.editedReminder()->title, "title typed");
    EXPECT_EQ(list.verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(idsOf(model->currentItems()), idsOf(next));
    EXPECT_THAT(idsOf(model->pastItems()), testing::ElementsAre(due.id));

    // The same rows with one title changed: that row alone is told, nothing moves.
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    changes.clear();
    next[3].title = "typed elsewhere";
    list.setLists(next, { due });
    EXPECT_EQ(inserted.count() + removed.count() + resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    const int row = model->rowOf(next[3].id);
    EXPECT_EQ(changes.front().at(0).toModelIndex().row(), row);
    EXPECT_EQ(changes.front().at(1).toModelIndex().row(), row);
    EXPECT_EQ(model->reminder(row)->title, "typed elsewhere");
    EXPECT_EQ(list.selectedIDs(), std::set<std::string> { "r20" });
    EXPECT_EQ(list.titleEditor(), editor);
}

// The lines of text a title field shows.
int lineCount(const PopoverTitleField& field)
{
    int lines = 0;
    for (QTextBlock block = field.document()->begin(); block.isValid(); block = block.next())
        lines += block.layout()->lineCount();
    return lines;
}

TEST_F(PopoverViews, ALongTitleWrapsWithNoLineLimitAndItsRowAndFieldGrowWithIt)
{
    const std::string one = "Pick up the parcel at the post office before it closes";
    const std::string word = "Donaudampfschifffahrtsgesellschaftskapitaensmuetzenabzeichen";
    PopoverListView list(m_clock);
    show(&list);
    list.setLists({ reminder("short", 600, "Tea"), reminder("long", 1200, one),
                      reminder("longer", 1800, one + ", then " + one + " " + word),
                      reminder("last", 2400, "Tea") },
        {});
    list.doItemsLayout();
    PopoverListModel* model = list.listModel();
    auto rect = [&](const char* id) { return list.visualRect(model->index(model->rowOf(id))); };
    const int lineHeight = int(std::ceil(QFontMetricsF(list.rowDelegate()->titleFont()).height()));
    EXPECT_GE(rect("long").height(), rect("short").height() + lineHeight - 1);
    EXPECT_GE(rect("longer").height(), rect("long").height() + 2 * lineHeight - 1)
        << "and a long word is broken where the line ends";

    // Drawn: the title keeps to its rectangle, its last line is there, below it nothing.
    for (const char* id : { "long", "longer" }) {
        SCOPED_TRACE(id);
        const QRect row = rect(id);
        const AnyReminder* reminder = model->reminder(model->rowOf(id));
        const PopoverRowGeometry g = list.rowDelegate()->geometry(row, *reminder, false);
        ASSERT_TRUE(g.title);
        QImage image(row.right() + 10, row.bottom() + 10, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.rect = row;
            option.state = QStyle::State_Enabled;
            list.rowDelegate()->paint(&painter, option, model->index(model->rowOf(id)));
        }
        int top = image.height(), bottom = -1, right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 40 && y >= int(g.title->top())
                    && y < row.bottom() - 1) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    right = std::max(right, x);
                }
        ASSERT_GE(bottom, 0) << "a title is drawn";
        EXPECT_LE(bottom, g.title->bottom()) << "nothing below the title's rectangle";
        EXPECT_GT(bottom, g.title->bottom() - lineHeight - 2) << "the last line is drawn";
        EXPECT_LE(right, g.title->right()) << "no line runs past the row";
        EXPECT_LE(g.title->bottom(), row.bottom() + 1) << "the row holds its title";
    }

    // Typing into a short title: the field and the row grow as the text takes more lines,
    // and the field shows every line of it (nothing scrolled away).
    const int before = rect("short").height();
    list.editTitle(model->rowOf("short"));
    PopoverTitleField* field = list.titleEditor();
    ASSERT_TRUE(field);
    const int fieldBefore = field->height();
    QTest::keyClicks(field, QString::fromStdString(" and " + one + " " + word));
    QTRY_VERIFY_WITH_TIMEOUT(rect("short").height() >= before + 2 * lineHeight - 1, 5000);
    EXPECT_GE(lineCount(*field), 3);
    EXPECT_GE(field->height(), fieldBefore + 2 * lineHeight - 1);
    EXPECT_GE(field->height(), lineCount(*field) * lineHeight - 1) << "every line shows";
    EXPECT_EQ(field->verticalScrollBar()->maximum(), 0)
        << "nothing scrolled out of sight: " << field->height() << " " << lineCount(*field) << " "
        << lineHeight << " " << field->viewport()->height() << " "
        << field->document()->size().height();
    EXPECT_TRUE(rect("short").contains(field->geometry())) << "the field stays in its row";
    EXPECT_EQ(rect("short").height(),
        list.rowDelegate()->sizeHint({}, model->index(model->rowOf("short"))).height());
    // Return ends the editing as in a one-line field, and the text holds no line break.
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!list.titleEditor(), 5000);
}

// Selecting a row expands its time view on the expansion's spring, frame by frame of the
// list's clock, and its empty title row comes up from below as it fades in, on a curve of
// its own that ends at 0.3 s; the rows below follow it at every frame. Deselecting plays it
// backwards. A row whose title shows in both forms keeps its title where it is.
TEST_F(PopoverViews, ASelectedRowExpandsOnItsSpringAndItsTitleRowComesUpFromBelow)
{
    ManualFrameClock frames;
    PopoverListView list(m_clock, nullptr, &frames);
    show(&list);
    list.setLists({ reminder("untitled", 600, ""), reminder("tea", 1200, "Tea"),
                      reminder("below", 1800, "Bread") },
        {});
    list.doItemsLayout();
    list.viewport()->repaint();
    PopoverListModel* model = list.listModel();
    auto rect = [&](const char* id) { return list.visualRect(model->index(model->rowOf(id))); };
    auto look = [&](const char* id) {
        const int row = model->rowOf(id);
        return list.rowLook(
            *model->reminder(row), list.selectionModel()->isSelected(model->index(row)));
    };

    struct Case {
        const char* row;
        bool select;
        bool titleMoves; // the title row comes or goes with the change
    };
    const Case cases[] = {
        { "untitled", true, true },
        { "untitled", false, true },
        { "tea", true, false },
        { "tea", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + (c.select ? " selected" : " deselected"));
        const int before = rect(c.row).height();
        list.setSelectedIDs(c.select ? std::set<std::string> { c.row } : std::set<std::string> {});
        ASSERT_TRUE(list.rowsAreMoving());
        EXPECT_EQ(rect(c.row).height(), before) << "nothing jumps";

        const double target = c.select ? 1 : 0;
        double farthest = 0; // past the target, in the direction of travel
        double time = 0;
        int frameCount = 0;
        bool between = false;
        while (list.rowsAreMoving() && frameCount < 600) {
            frames.advance(1.0 / 60);
            time += 1.0 / 60;
            ++frameCount;
            const PopoverRowLook now = look(c.row);
            farthest = std::max(farthest, (now.expansion - target) * (c.select ? 1 : -1));
            // The layout is this frame's: every row is as high as it measures now, the
            // moving one as its look has it.
            for (const char* id : { "untitled", "tea", "below" }) {
                EXPECT_EQ(rect(id).height(),
                    list.rowDelegate()->sizeHint({}, model->index(model->rowOf(id))).height())
                    << id;
            }
            const int height = rect(c.row).height();
            between = between || (height != before && list.rowsAreMoving());
            if (c.titleMoves && std::abs(time - 0.15) < 0.5 / 60) {
                EXPECT_NEAR(now.titlePresence, 0.5, 0.06) << "half way through its curve";
            }
            if (!c.titleMoves) {
                EXPECT_EQ(now.titlePresence, 1);
                EXPECT_EQ(now.titleRoom, 1);
            }
            if (c.titleMoves && time > 0.3 + 0.5 / 60) {
                EXPECT_EQ(now.titlePresence, target) << "its curve ends at 0.3 s";
            }
        }
        EXPECT_FALSE(list.rowsAreMoving()) << "at rest within ten seconds";
        EXPECT_GT(farthest, 0.03) << "the spring carries the row past its new form";
        EXPECT_LT(farthest, 0.2);
        EXPECT_TRUE(between) << "heights between the two forms were shown";
        EXPECT_GT(frameCount, 20);
        EXPECT_EQ(look(c.row).expansion, target);
        EXPECT_EQ(rect(c.row).height(),
            list.rowDelegate()->sizeHint({}, model->index(model->rowOf(c.row))).height());
    }

    // A change of another row while one moves (its title, a failure) is laid out with the
    // next frame.
    list.setSelectedIDs({ "tea" });
    frames.advance(1.0 / 60);
    const int shortBelow = rect("below").height();
    list.setLists({ reminder("untitled", 600, ""), reminder("tea", 1200, "Tea"),
                      reminder("below", 1800,
                          "Bread, butter, milk, eggs, flour, sugar, apples and a newspaper") },
        {});
    frames.advance(1.0 / 60);
    EXPECT_GT(rect("below").height(), shortBelow) << "its title wraps now";
    EXPECT_EQ(rect("below").height(),
        list.rowDelegate()->sizeHint({}, model->index(model->rowOf("below"))).height());
    const int beforeFailure = rect("below").height();
    list.setFailures({ { "below",
        { FailedReminderChange::Operation::update, *model->reminder(model->rowOf("below")),
            Error("the folder of the list cannot be written") } } });
    frames.advance(1.0 / 60);
    EXPECT_GT(rect("below").height(), beforeFailure) << "it says what failed";
    EXPECT_EQ(rect("below").height(),
        list.rowDelegate()->sizeHint({}, model->index(model->rowOf("below"))).height());
    list.setFailures({});
    frames.runUntilIdle();
    list.setSelectedIDs({});
    frames.runUntilIdle();

    // Where nobody watches, nothing moves: a list hidden, or drawn only into images (a
    // preview, a picture of the program), takes the new form at once.
    const AnyReminder untitled = *model->reminder(model->rowOf("untitled"));
    list.hide();
    list.setSelectedIDs({ "untitled" });
    EXPECT_FALSE(list.rowsAreMoving()) << "hidden";
    EXPECT_EQ(look("untitled"), PopoverRowDelegate::restingLook(untitled, true));
    list.setAttribute(Qt::WA_DontShowOnScreen);
    list.show();
    list.viewport()->repaint();
    list.setSelectedIDs({});
    EXPECT_FALSE(list.rowsAreMoving()) << "drawn into images";
    EXPECT_EQ(look("untitled"), PopoverRowDelegate::restingLook(untitled, false));
    EXPECT_FALSE(frames.isRunning());
}

// Each failure reads whole where its row shows it: what failed, then what can be done,
// within the six lines the row gives it at the popover's width, and never the data source's
// own words, which the log keeps.
TEST_F(PopoverViews, AFailedRowSaysWhatHappenedAndWhatToDoWithinItsLines)
{
    using Operation = FailedReminderChange::Operation;
    struct Case {
        const char* name;
        Operation operation;
        std::string title;
        Error error;
        std::string shown;
        std::optional<ReminderChangeAct> act = std::nullopt;
    };
    const Case cases[] = {
        { "a creation the store's lock held up", Operation::create, "Tea",
            Error(
                "The reminders could not be saved. (database is locked)", reminderFailure::busy()),
            "Not saved. Another program has the reminders open. Try again in a moment." },
        { "an update of a row read no more", Operation::update, "Tea",
            Error("The reminder 42 is not in the store. {objectID = 42}", reminderFailure::gone()),
            "“Tea” not saved. The reminder was removed meanwhile." },
        { "an untitled update without a known cause", Operation::update, "",
            Error("std::bad_alloc"),
            "“Description” not saved. Something went wrong. Try again, or Report a Bug under "
            "Settings → Other." },
        { "a removal from a list gone", Operation::delete_, "Tea",
            Error("the list 6f1c0a1e-0d5b-4c55-9d3e-1f2a3b4c5d6e does not exist",
                reminderFailure::listGone()),
            "“Tea” not removed. Its task list is gone. Choose another in Settings → Sync." },
        { "a creation without access", Operation::create, "",
            Error("access was not granted", reminderFailure::accessRefused()),
            "Not saved. Access to the task lists was refused. Ask again in Settings → Sync." },
        { "a full disk", Operation::create, "Tea",
            Error("cannot write /home/a/.local/share/calendars/x.ics: No space left on device",
                reminderFailure::diskFull()),
            "Not saved. The disk is full. Make room on it, then try again." },
        { "a file it can't write", Operation::update, "Tea",
            Error("cannot write x.ics: Permission denied", reminderFailure::taskFileNotWritable()),
            "“Tea” not saved. The task file couldn't be written. Check its folder's "
            "permissions." },
        { "an update with a title of two lines", Operation::update,
            "Call the dentist about Friday, and ask about Tuesday",
            Error(
                "The reminders could not be saved. (database is locked)", reminderFailure::busy()),
            "“Call the dentist about Friday, and ask about Tuesday” not saved. Another program "
            "has the reminders open. Try again in a moment." },
        { "a task changed elsewhere", Operation::update, "Tea",
            Error("x.ics no longer holds the task", reminderFailure::taskChanged()),
            "“Tea” not saved. Another program changed the task meanwhile. Try again." },
        { "a series with an occurrence moved on a phone", Operation::update, "Team call",
            Error("call.ics: single occurrences of it were changed elsewhere",
                reminderFailure::seriesChangedElsewhere()),
            "“Team call” not removed. Single occurrences of this repeating task were changed in "
            "another program, so Tidemark left the series as it is. Complete it there.",
            ReminderChangeAct::removal },
        { "a task it can't write back", Operation::delete_, "Tea",
            Error("x.ics: the file would not read back as written", reminderFailure::taskKept()),
            "“Tea” not removed. Tidemark can't safely change this task's file. Change the task in "
            "another program." },
        // A removal that archives is an update: the row names the removal all the same.
        { "an archiving removal on a full disk", Operation::update, "Tea",
            Error("The reminders could not be saved. (database or disk is full)",
                reminderFailure::diskFull()),
            "“Tea” not removed. The disk is full. Make room on it, then try again.",
            ReminderChangeAct::removal },
        { "a snooze on a read-only file system", Operation::update, "Tea",
            Error("The reminders could not be saved. (disk I/O error)",
                reminderFailure::storeReadOnly()),
            "“Tea” not snoozed. The folder of Tidemark's reminder file is on a file system "
            "mounted read-only. Mount it so that it can be written, then try again.",
            ReminderChangeAct::snooze },
        { "a store it can't write", Operation::create, "Tea",
            Error("attempt to write a readonly database", reminderFailure::storeNotWritable()),
            "Not saved. Tidemark can't write its reminder file. Check its folder's "
            "permissions." },
        { "an installation without its iCalendar part", Operation::create, "Tea",
            Error("the task lists' iCalendar module could not be loaded",
                reminderFailure::taskListsNotInstalled()),
            "Not saved. Part of Tidemark is missing from this installation. Reinstalling "
            "Tidemark mends it." },
    };
    PopoverListView list(m_clock);
    show(&list, QSize(popoverMetrics::contentWidth, 600));
    // Each with times, and as a task of a title alone (a task list's task without dates).
    for (const Case& c : cases)
        for (const bool dated : { true, false }) {
            SCOPED_TRACE(std::string(c.name) + (dated ? "" : ", without dates"));
            AnyReminder failed = reminder("failed", 600, c.title);
            if (!dated) {
                failed.startDateComponents.reset();
                failed.dueDateComponents.reset();
            }
            const FailedReminderChange change { c.operation, failed, c.error, c.act };
            EXPECT_EQ(popoverFailureText(change), c.shown);
            EXPECT_EQ(popoverFailureText(change).find(c.error.description), std::string::npos);

            list.setLists({ failed }, {});
            list.setFailures({ { "failed", change } });
            ASSERT_TRUE(test::settleUntilIdle("the failure laid out"));
            const QRect rect
                = list.visualRect(list.listModel()->index(list.listModel()->rowOf("failed")));
            const auto g = list.rowDelegate()->geometry(rect, failed, false);
            ASSERT_TRUE(g.failureLine);
            const QFontMetricsF metrics(list.rowDelegate()->titleFont());
            const double width
                = g.failureLine->width() - 2 * EditingViewModifier::horizontalPadding;
            const double wrapped = metrics
                                       .boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap,
                                           QString::fromStdString(c.shown))
                                       .height();
            EXPECT_LE(wrapped, 6 * metrics.lineSpacing() + 0.5) << "cut off after six lines";

            // The remove button the pointer brings over the row never covers the text.
            const QRectF text = g.failureLine->adjusted(EditingViewModifier::horizontalPadding, 0,
                -EditingViewModifier::horizontalPadding, 0);
            QTest::mouseMove(list.viewport(), text.center().toPoint());
            ASSERT_TRUE(test::settleUntil(
                [&] { return list.removeButton()->isVisible(); }, "the remove button shown"));
            EXPECT_FALSE(QRectF(list.removeButton()->geometry()).intersects(text))
                << "text " << text.left() << ".." << text.right() << ", button from "
                << list.removeButton()->geometry().left();
            QTest::mouseMove(list.viewport(), QPoint(1, 599));
        }
}

// The remove button of the row under the pointer is a button like any other: it says what it
// does as its tooltip and to assistive tools, removes its own row, and stands back while the
// row's title is edited.
TEST_F(PopoverViews, TheRowsRemoveButtonIsNamedAndRemovesItsRow)
{
    PopoverListView list(m_clock);
    std::vector<std::set<std::string>> removed;
    PopoverListCallbacks callbacks;
    callbacks.remove = [&](const std::set<std::string>& ids) { removed.push_back(ids); };
    list.setCallbacks(callbacks);
    show(&list);
    list.setLists({ reminder("a", 600, "Tea"), reminder("b", 1200, "Bread") }, {});
    list.doItemsLayout();
    QAbstractButton* button = list.removeButton();
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isVisible()) << "no row under the pointer";

    const int row = list.listModel()->rowOf("b");
    const QRect rowRect = list.visualRect(list.listModel()->index(row));
    QTest::mouseMove(list.viewport(), rowRect.center());
    ASSERT_TRUE(test::settleUntil([&] { return button->isVisible(); }, "the button at the row"));
    const QRectF at = list.rowDelegate()
                          ->geometry(rowRect, *list.listModel()->reminder(row), false)
                          .removeButton;
    EXPECT_LE(std::abs(button->geometry().center().y() - at.center().y()), 1);
    EXPECT_LE(std::abs(button->geometry().right() - at.right()), 1);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Remove"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Remove"));
    EXPECT_EQ(accessible->role(), QAccessible::Button);

    button->click();
    EXPECT_EQ(removed, std::vector<std::set<std::string>> { { "b" } });

    list.editTitle(row);
    ASSERT_TRUE(list.titleEditor());
    EXPECT_FALSE(button->isVisible()) << "not while the row's title is edited";
    list.endEditing();
    EXPECT_TRUE(button->isVisible());
}

// New lists whose rows all stay in place, one title changed (a read of another program's
// edit, a character typed): the list keeps its layout only while every row keeps its height.
TEST_F(PopoverViews, ATitleChangedInPlaceGivesItsRowTheHeightItNowTakes)
{
    const std::string longTitle = "Pick up the parcel at the post office before it closes, then "
                                  "water the plants and call the dentist about Tuesday";
    struct Case {
        const char* name;
        std::string title;
    };
    const Case cases[] = {
        { "the title wraps onto more lines", longTitle },
        { "another title of as many lines", longTitle + "!" },
        { "the title fits its line again", "Tea" },
        { "another title of one line", "Coffee" },
    };
    PopoverListView list(m_clock);
    show(&list);
    list.setLists(
        { reminder("a", 600, "Tea"), reminder("b", 1200, "Tea"), reminder("c", 1800, "Tea") }, {});
    list.doItemsLayout();
    PopoverListModel* model = list.listModel();
    auto rect = [&](const char* id) { return list.visualRect(model->index(model->rowOf(id))); };
    const int oneLine = rect("b").height();
    for (const auto& c : cases) {
        const ReminderList& current = model->currentItems();
        list.setLists(replacingReminder(current, withTitle(current[1], c.title)), {});
        ASSERT_EQ(model->rowOf("b"), 2) << c.name << ": no row moved";
        EXPECT_EQ(rect("b").height(),
            list.rowDelegate()->sizeHint({}, model->index(model->rowOf("b"))).height())
            << c.name;
        EXPECT_EQ(rect("b").height() > oneLine, c.title != "Tea" && c.title != "Coffee") << c.name;
        EXPECT_EQ(rect("c").top(), rect("b").bottom() + 1) << c.name << ": the next row follows";
        EXPECT_EQ(rect("a").height(), oneLine) << c.name;
    }
}

TEST_F(PopoverViews, FocusMovingToAnotherTitleCommitsTheRowLeftThenSelectsTheRowEntered)
{
    makeStore({ reminder("a", 600, "Tea"), reminder("b", 1200, "Bread") });
    auto* container = new PopoverListContainerWidget(
        m_store->connect(Connectors::PopoverListConnector {}), m_clock);
    std::unique_ptr<QWidget> owner(container);
    show(container);
    test::drainMainQueue();
    PopoverListView* list = container->list();
    list->editTitle(list->listModel()->rowOf("a"));
    ASSERT_TRUE(list->titleEditor());
    QTest::keyClicks(list->titleEditor(), " time");
    test::drainMainQueue();
    m_sent.clear();

    list->editTitle(list->listModel()->rowOf("b"));
    test::drainMainQueue();
    const auto storeActions = sent<AppAction::RemindersStore>();
    const auto remindersActions = sent<AppAction::Reminders>();
    ASSERT_EQ(storeActions.size(), 1u);
    ASSERT_FALSE(remindersActions.empty());
    // The commit came first, the selection after it.
    const auto commit = std::find(m_sent.begin(), m_sent.end(), storeActions.front());
    const auto selection = std::find(m_sent.begin(), m_sent.end(), remindersActions.back());
    EXPECT_LT(commit, selection);
    const auto* items = caseOf<RemindersStoreAction::Items>(
        caseOf<AppAction::RemindersStore>(storeActions.front())->action);
    ASSERT_TRUE(items && items->action.asUpdate() && items->action.asUpdate()->asSubmit());
    const auto& committed = items->action.asUpdate()->asSubmit()->input;
    ASSERT_EQ(committed.size(), 1u);
    EXPECT_EQ(committed.begin()->title, "Tea time");
    EXPECT_EQ(m_store->state().reminders.selection, std::set<std::string> { "b" });
    EXPECT_TRUE(list->selectedIDs().contains("b"));
}

// --- Banners -----------------------------------------------------------------------------

TEST_F(PopoverViews, AClickedBannerAsksForItsPageAndItsCloseButtonRemovesIt)
{
    makeStore({});
    m_store->dispatch(AppAction::View { ViewAction::Popover { PopoverAction::PresentedNotification {
        PresentedNotificationAction::Insert { PopoverNotification::review } } } });
    QWidget window;
    auto* banners = new PopoverBannersView(
        m_store->connect(Connectors::PopoverNotificationsConnector {}), &window);
    show(&window);
    banners->setGeometry(0, 0, 230, banners->sizeHint().height());
    ASSERT_EQ(banners->rows().size(), 1u);
    QWidget* row = banners->rows().front();
    const auto reviewShown = [&] {
        return m_store->state().view.popover.presentedNotification.contains(
            PopoverNotification::review);
    };

    // The click asks for the page and opens nothing itself: the banner goes when the store
    // has opened the page (the usage statistics' middleware, not here).
    m_sent.clear();
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
    test::drainMainQueue();
    EXPECT_EQ(m_sent,
        std::vector<AppAction> {
            actions::viewAction(ViewAction::OpenReviewPage { ReviewPageOrigin::popoverBanner }) });
    EXPECT_TRUE(reviewShown());

    auto* close = row->findChild<QAbstractButton*>();
    ASSERT_TRUE(close);
    m_sent.clear();
    close->click();
    test::drainMainQueue();
    EXPECT_FALSE(reviewShown());
    ASSERT_EQ(m_sent.size(), 1u);
    const bool asksForPage
        = caseAt<AppAction::View, ViewAction::OpenReviewPage>(m_sent.front()) != nullptr;
    EXPECT_FALSE(asksForPage) << "closing asks for no page";
}

// What was typed before the last end and could not be brought back is said under the banners,
// with where its bytes are, beside a page that could not be opened; its close button lets it
// alone go.
TEST_F(PopoverViews, TheBannersSayWhatCouldNotBeBroughtBack)
{
    makeStore({});
    const std::string aside
        = "~/.local/state/tidemark/reminders-unsaved.json.20261214T202612Z.unreadable";
    m_store->dispatch(AppAction::RemindersStore { RemindersStoreAction::Restore { {}, aside } });
    m_store->dispatch(actions::viewAction(ViewAction::OpeningAnswered {
        OpeningPlace::popover, Error("xdg-open ended", "No page.") }));
    QWidget window;
    auto* banners = new PopoverBannersView(
        m_store->connect(Connectors::PopoverNotificationsConnector {}), &window);
    show(&window);
    test::drainMainQueue();
    ASSERT_EQ(banners->rows().size(), 2u);
    QWidget* kept = banners->rows().front();
    auto* text = kept->findChild<QLabel*>();
    ASSERT_TRUE(text);
    EXPECT_EQ(kept->accessibleName().toStdString(), reminderFailure::keptNotBroughtBack(aside));
    EXPECT_NE(kept->accessibleName().toStdString().find(aside), std::string::npos);
    // The path, which has no spaces, wraps within the popover's width at any text size.
    QFont large = banners->font();
    large.setPixelSize(40);
    banners->setFont(large);
    banners->setGeometry(0, 0, 230, banners->heightForWidth(230));
    test::drainMainQueue();
    text = kept->findChild<QLabel*>();
    ASSERT_TRUE(text);
    EXPECT_LE(text->minimumSizeHint().width(), text->width())
        << "the path runs past the label's width";

    auto* close = kept->findChild<QAbstractButton*>();
    ASSERT_TRUE(close);
    close->click();
    test::drainMainQueue();
    EXPECT_EQ(m_store->state().remindersStore.keptUnreadable, std::nullopt);
    EXPECT_TRUE(m_store->state().view.openingFailures.contains(OpeningPlace::popover))
        << "the other failure went with it";
    ASSERT_EQ(banners->rows().size(), 1u);
}

// --- The panel's keys, names and colours -------------------------------------------------

class PopoverPanelKeys : public PopoverViews {
protected:
    void SetUp() override
    {
        // Each set now: each row's time left is its whole interval.
        makeStore({ reminder("a", 600, "Tea", 600), reminder("b", 1200, "Bread", 1200),
            reminder("c", 1800, "Post", 1800) });
        m_content = std::make_unique<PopoverPanelContent>(
            m_store, PopoverToolbarDelegate::make(m_store), m_clock);
        show(m_content.get(), m_content->sizeHint());
        m_content->activateWindow();
        QApplication::setActiveWindow(m_content.get());
        test::drainMainQueue();
        m_list = m_content->container()->popoverView()->listContainer()->list();
        m_list->setFocus(Qt::OtherFocusReason);
    }
    void TearDown() override
    {
        m_content.reset();
        PopoverViews::TearDown();
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : m_list;
        QTest::keyClick(target, Qt::Key(key), modifiers);
        test::drainMainQueue();
    }
    const std::set<std::string>& selection() const { return m_store->state().reminders.selection; }

    std::unique_ptr<PopoverPanelContent> m_content;
    PopoverListView* m_list = nullptr;
};

TEST_F(PopoverPanelKeys, ArrowsSelectAllAndRemovalUndoRedoAndEscape)
{
    using Ids = std::set<std::string>;
    m_list->setCurrentIndex(m_list->listModel()->index(m_list->listModel()->rowOf("a")));
    test::drainMainQueue();
    ASSERT_EQ(selection(), Ids { "a" });

    struct Step {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        Ids selection;
    };
    const Step steps[] = {
        { "down", Qt::Key_Down, Qt::NoModifier, { "b" } },
        { "shift down extends", Qt::Key_Down, Qt::ShiftModifier, { "b", "c" } },
        { "ctrl up moves without selecting", Qt::Key_Up, Qt::ControlModifier, { "b", "c" } },
        { "up", Qt::Key_Up, Qt::NoModifier, { "a" } },
        { "ctrl a", Qt::Key_A, Qt::ControlModifier, { "a", "b", "c" } },
    };
    for (const auto& step : steps) {
        press(step.key, step.modifiers);
        EXPECT_EQ(selection(), step.selection) << step.name;
    }

    const auto deletion = [](Ids ids) {
        return Connectors::PopoverToolbarConnector {}.mapAction(
            PopoverToolbar::Action::Delete { std::move(ids) });
    };
    press(Qt::Key_Delete);
    ASSERT_FALSE(sent<AppAction::RemindersStore>().empty());
    EXPECT_EQ(sent<AppAction::RemindersStore>().back(), deletion({ "a", "b", "c" }));
    m_store->dispatch(AppAction::Reminders { RemindersAction::Selection { { "b" } } });
    test::drainMainQueue();
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(sent<AppAction::RemindersStore>().back(), deletion({ "b" }));
    // Nothing selected: nothing to remove.
    const std::size_t removals = sent<AppAction::RemindersStore>().size();
    press(Qt::Key_Delete);
    EXPECT_EQ(sent<AppAction::RemindersStore>().size(), removals);

    m_sent.clear();
    press(Qt::Key_Z, Qt::ControlModifier);
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_THAT(sent<AppAction::UndoManager>(),
        testing::ElementsAre(AppAction(AppAction::UndoManager { UndoManagerAction::Undo {} }),
            AppAction(AppAction::UndoManager { UndoManagerAction::Redo {} })));

    press(Qt::Key_Escape);
    EXPECT_FALSE(m_store->state().view.popover.isPresented);
}

// A rename ends as in any list a person knows: Escape lets it go, and the title stays as it
// was, in the store and in the row, with the panel still open; Return and a click elsewhere
// (the keyboard leaving the field) keep what was typed, as one update.
// The keyboard starts from a row the person sees: the first Down after the panel opens
// selects the first row, however it was left when the panel closed (the selection is let go
// then, and no row is kept for the keyboard unseen), and Return edits no row unseen.
TEST_F(PopoverPanelKeys, TheFirstDownAfterOpeningSelectsTheFirstRow)
{
    using Ids = std::set<std::string>;
    const auto popover = [&](bool presented) {
        m_store->dispatch(
            actions::viewAction(ViewAction::Popover { PopoverAction::IsPresented { presented } }));
        test::drainMainQueue();
    };
    struct Case {
        const char* name;
        // Down presses before the panel closes: none, or the row the selection was on.
        int downs;
    };
    const Case cases[] = {
        { "opened with nothing selected yet", 0 },
        { "closed on the first row", 1 },
        { "closed on the second row", 2 },
        { "closed on the last row", 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.downs; ++i)
            press(Qt::Key_Down);
        popover(false);
        m_list->clearFocus();
        popover(true);
        m_list->setFocus(Qt::OtherFocusReason);
        test::drainMainQueue();
        ASSERT_EQ(selection(), Ids {});

        press(Qt::Key_Return);
        EXPECT_FALSE(m_list->titleEditor()) << "no row edited that shows no selection";
        press(Qt::Key_Down);
        EXPECT_EQ(selection(), Ids { "a" });
        EXPECT_TRUE(m_list->selectionModel()->isSelected(m_list->currentIndex()))
            << "the keyboard's row is the selected one";
    }
}

TEST_F(PopoverPanelKeys, EscapeLetsARenameGoWhileReturnAndAClickElsewhereKeepIt)
{
    PopoverListModel* model = m_list->listModel();
    const auto rowTitle = [&] {
        const AnyReminder* shown = model->reminder(model->rowOf("a"));
        return shown ? shown->title : std::string("(no row)");
    };
    struct Case {
        const char* name;
        std::function<void()> end;
        bool kept;
    };
    const Case cases[] = {
        { "Escape", [&] { press(Qt::Key_Escape); }, false },
        { "Return", [&] { press(Qt::Key_Return); }, true },
        { "a click on another row's time",
            [&] {
                const QRect other = m_list->visualRect(model->index(model->rowOf("c")));
                QTest::mouseClick(
                    m_list->viewport(), Qt::LeftButton, {}, other.topLeft() + QPoint(24, 10));
                test::drainMainQueue();
            },
            true },
        { "Escape after a kept one", [&] { press(Qt::Key_Escape); }, false },
    };
    std::string title = "Tea";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(rowTitle(), title);
        m_list->editTitle(model->rowOf("a"));
        ASSERT_TRUE(m_list->titleEditor());
        m_list->titleEditor()->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(m_list->titleEditor(), " time");
        test::drainMainQueue();
        ASSERT_TRUE(m_store->state().reminders.editing);
        EXPECT_EQ(m_store->state().reminders.editing->size(), 1u) << "typed into the store";
        m_sent.clear();

        c.end();
        ASSERT_TRUE(test::settleUntil([&] { return !m_list->titleEditor(); }, "the field closed"));
        ASSERT_TRUE(test::settleUntilIdle("the list shown as the store holds it"));
        const auto updates = sent<AppAction::RemindersStore>();
        if (c.kept) {
            title += " time";
            ASSERT_EQ(updates.size(), 1u);
            const auto* items = caseOf<RemindersStoreAction::Items>(
                caseOf<AppAction::RemindersStore>(updates.front())->action);
            ASSERT_TRUE(items && items->action.asUpdate() && items->action.asUpdate()->asSubmit());
            const auto& committed = items->action.asUpdate()->asSubmit()->input;
            ASSERT_EQ(committed.size(), 1u);
            EXPECT_EQ(committed.begin()->title, title);
        } else {
            EXPECT_TRUE(updates.empty()) << "nothing saved";
        }
        EXPECT_FALSE(m_store->state().reminders.editing
            && findReminder(*m_store->state().reminders.editing, "a"))
            << "no edited copy left over the stored reminder";
        EXPECT_EQ(rowTitle(), title);
        EXPECT_TRUE(m_store->state().view.popover.isPresented) << "the panel stays open";
    }
    // With no field open, Escape closes the panel as before.
    m_list->setFocus(Qt::OtherFocusReason);
    press(Qt::Key_Escape);
    EXPECT_FALSE(m_store->state().view.popover.isPresented);
}

TEST_F(PopoverPanelKeys, AMoveOfTheKeyboardToAnotherWindowRightAfterShowingIsTheWindowManagers)
{
    // Another start brings the settings along with the panel; a window manager may then hand
    // them the keyboard with no press of the person's. Later, after a press, or to no window
    // of the program, the keyboard moving away closes the panel.
    struct Case {
        const char* name;
        bool pressFirst;
        double secondsLater;
        bool toAnotherWindow;
        bool staysOpen;
    };
    const Case cases[] = {
        { "right after showing, to the settings", false, 0.2, true, true },
        { "after a press", true, 0.2, true, false },
        { "once the moment has passed", false, 2, true, false },
        { "to another program", false, 0.2, false, false },
    };
    const std::optional<Date> shownAt = m_clock->now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings stand there first; the panel opens after them.
        QWidget settings;
        settings.setWindowTitle("settings");
        settings.resize(200, 100);
        settings.show();
        ASSERT_TRUE(test::settleUntilIdle("the settings shown"));
        makeStore({ reminder("a", 600, "Tea", 600) });
        m_clock->set(*shownAt);
        m_content = std::make_unique<PopoverPanelContent>(
            m_store, PopoverToolbarDelegate::make(m_store), m_clock);
        show(m_content.get(), m_content->sizeHint());
        m_content->activateWindow();
        ASSERT_TRUE(test::settleUntil(
            [&] { return m_content->isActiveWindow(); }, "the panel with the keyboard"));
        if (c.pressFirst)
            m_content->container()->pressed(settings.geometry().center());
        m_clock->advance(c.secondsLater);
        if (c.toAnotherWindow) {
            settings.activateWindow();
        } else {
            QApplication::setActiveWindow(nullptr);
        }
        if (c.staysOpen) {
            ASSERT_TRUE(test::settleUntil(
                [&] { return m_content->isActiveWindow(); }, "the panel taking the keyboard back"));
            ASSERT_TRUE(test::settleUntilIdle("the panel's decision"));
            EXPECT_TRUE(m_store->state().view.popover.isPresented);
        } else {
            EXPECT_TRUE(test::settleUntil(
                [&] { return !m_store->state().view.popover.isPresented; }, "the panel closing"));
        }
        m_content.reset();
    }
}

TEST_F(PopoverPanelKeys, TheRemoveCommandFollowsTheSelectionAndSendsWhatTheRemovalModeSays)
{
    using Ids = std::set<std::string>;
    RemoveSelectedCommand* command = m_content->removeSelectedCommand();
    ASSERT_TRUE(command);
    EXPECT_TRUE(m_content->actions().contains(command));
    EXPECT_EQ(command->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    EXPECT_EQ(command->shortcutContext(), Qt::WindowShortcut);

    const struct {
        Ids selection;
        const char* title;
        bool enabled;
    } cases[] = {
        { {}, "Remove 0 Reminders", false },
        { { "a" }, "Remove 1 Reminder", true },
        { { "a", "c" }, "Remove 2 Reminders", true },
        { { "a", "b", "c" }, "Remove All", true },
        { { "a", "gone" }, "Remove 2 Reminders", true },
    };
    for (const auto& c : cases) {
        m_store->dispatch(AppAction::Reminders { RemindersAction::Selection { c.selection } });
        test::drainMainQueue();
        EXPECT_EQ(command->text().toStdString(), c.title);
        EXPECT_EQ(command->toolTip().toStdString(), c.title);
        EXPECT_EQ(command->isEnabled(), c.enabled) << c.title;
    }

    // Delete mode: the selected ids as they are, whether stored or not.
    m_sent.clear();
    command->trigger();
    EXPECT_THAT(sent<AppAction::RemindersStore>(),
        testing::ElementsAre(Connectors::RemoveSelectedCommandConnector { m_clock }.mapAction(
            RemoveSelectedCommandView::Action::Delete { { "a", "gone" } })));

    // Archive mode: the stored reminders of the selection, completed now.
    {
        const AppStoreRef popover = m_store;
        const auto stored = reminder("a", 600, "Tea", 600);
        makeStore({ stored }, ReminderRemovalMode::archive);
        RemoveSelectedCommand archiving(m_store, m_clock, {}, nullptr);
        m_store->dispatch(AppAction::Reminders { RemindersAction::Selection { { "a", "gone" } } });
        test::drainMainQueue();
        m_sent.clear();
        archiving.trigger();
        EXPECT_THAT(sent<AppAction::RemindersStore>(),
            testing::ElementsAre(Connectors::RemoveSelectedCommandConnector { m_clock }.mapAction(
                RemoveSelectedCommandView::Action::Archive { { stored } })));
        m_store = popover;
    }
    // Nothing selected: the shortcut and Delete send nothing.
    m_store->dispatch(AppAction::Reminders { RemindersAction::Selection { {} } });
    test::drainMainQueue();
    m_sent.clear();
    press(Qt::Key_Delete, Qt::ControlModifier);
    press(Qt::Key_Delete);
    command->trigger();
    EXPECT_TRUE(sent<AppAction::RemindersStore>().empty());
}

TEST_F(PopoverPanelKeys, ARowsContextMenuShowsTheRemoveCommandItself)
{
    using Ids = std::set<std::string>;
    RemoveSelectedCommand* command = m_content->removeSelectedCommand();
    const int rowA = m_list->listModel()->rowOf("a");

    // With a selection, the menu of another row removes the selection: nothing changes.
    m_store->dispatch(AppAction::Reminders { RemindersAction::Selection { { "b", "c" } } });
    test::drainMainQueue();
    {
        std::unique_ptr<QMenu> menu(m_list->makeContextMenu(rowA));
        ASSERT_TRUE(menu);
        test::drainMainQueue();
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions().front(), command);
        EXPECT_EQ(selection(), (Ids { "b", "c" }));
        EXPECT_EQ(command->text().toStdString(), "Remove 2 Reminders");
    }

    // Without one, the row clicked becomes the selection, and the command removes it.
    m_store->dispatch(AppAction::Reminders { RemindersAction::Selection { {} } });
    test::drainMainQueue();
    std::unique_ptr<QMenu> menu(m_list->makeContextMenu(rowA));
    ASSERT_TRUE(menu);
    test::drainMainQueue();
    EXPECT_EQ(menu->actions().front(), command);
    EXPECT_EQ(selection(), Ids { "a" });
    EXPECT_EQ(command->text().toStdString(), "Remove 1 Reminder");
    EXPECT_TRUE(command->isEnabled());
    m_sent.clear();
    menu->actions().front()->trigger();
    EXPECT_THAT(sent<AppAction::RemindersStore>(),
        testing::ElementsAre(Connectors::RemoveSelectedCommandConnector { m_clock }.mapAction(
            RemoveSelectedCommandView::Action::Delete { { "a" } })));
}

// --- Every way of removing ---------------------------------------------------------------

// The popover panel over three reminders, in the care of its window's undo manager, with a
// stand-in for the data source that registers each removal's undo step under its own name:
// at once, as the local store does, or on a later turn, as the task lists do after their
// write.
class PopoverRemovals : public PopoverViews {
public:
    // Public: each way of removing is a function of the fixture, listed in a table.
    void open(ReminderRemovalMode mode, bool registersLater)
    {
        m_content.reset();
        m_manager = std::make_shared<UndoManager>();
        const auto manager = m_manager;
        makeStore(m_reminders, mode, [manager, registersLater](const AppAction& action) {
            const auto* store = caseOf<AppAction::RemindersStore>(action);
            const auto* items
                = store ? caseOf<RemindersStoreAction::Items>(store->action) : nullptr;
            if (!items)
                return;
            const auto* update = items->action.asUpdate();
            const auto* remove = items->action.asDelete();
            if (!(update && update->asSubmit()) && !(remove && remove->asSubmit()))
                return;
            auto step = [manager, name = update ? "Update Reminder" : "Delete Reminder"] {
                registerReversible(*manager);
                manager->setActionName(name);
            };
            if (registersLater)
                rx::mainQueue().post(step);
            else
                step();
        });
        m_content = std::make_unique<PopoverPanelContent>(
            m_store, PopoverToolbarDelegate::make(m_store), m_clock);
        setEnvironmentValue<std::shared_ptr<UndoManager>>(m_content.get(), undoManagerKey, manager);
        show(m_content.get(), m_content->sizeHint());
        m_content->activateWindow();
        QApplication::setActiveWindow(m_content.get());
        test::drainMainQueue();
        m_list = m_content->container()->popoverView()->listContainer()->list();
        m_list->setFocus(Qt::OtherFocusReason);
    }
    void TearDown() override
    {
        m_content.reset();
        PopoverViews::TearDown();
    }

    void select(const std::set<std::string>& ids)
    {
        m_store->dispatch(AppAction::Reminders { RemindersAction::Selection { ids } });
        ASSERT_TRUE(test::settleUntilIdle("the selection shown"));
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : m_list;
        QTest::keyClick(target, Qt::Key(key), modifiers);
        test::drainMainQueue();
    }
    // The header's action menu entry that reads `text` now.
    QAction* headerEntry(const std::string& text) const
    {
        for (QAction* action : m_content->header()->actionMenu()->actions()) {
            if (action->text().toStdString() == text)
                return action;
        }
        ADD_FAILURE() << "no entry \"" << text << "\" in the header's action menu";
        return nullptr;
    }
    std::string headerUndoTitle() const
    {
        return m_content->header()->actionMenu()->actions().at(0)->text().toStdString();
    }
    std::string headerRedoTitle() const
    {
        return m_content->header()->actionMenu()->actions().at(1)->text().toStdString();
    }

    const std::vector<AnyReminder> m_reminders { reminder("a", 600, "Tea", 600),
        reminder("b", 1200, "Bread", 1200), reminder("c", 1800, "Post", 1800) };
    std::shared_ptr<UndoManager> m_manager;
    std::unique_ptr<PopoverPanelContent> m_content;
    PopoverListView* m_list = nullptr;
};

// However a reminder is removed, the undo step reads "Undo Remove" and then "Redo Remove",
// never the data source's own "Delete Reminder" or "Update Reminder", and the removal sent is
// the one the removal mode says.
TEST_F(PopoverRemovals, EveryWayOfRemovingNamesItsUndoStepRemove)
{
    using Ids = std::set<std::string>;
    struct Way {
        const char* name;
        Ids removed;
        std::function<void(PopoverRemovals&)> remove;
    };
    const Way ways[] = {
        { "the row's button", { "b" },
            [](PopoverRemovals& t) {
                PopoverListView* list = t.m_list;
                const int row = list->listModel()->rowOf("b");
                const AnyReminder* shown = list->listModel()->reminder(row);
                const auto g = list->rowDelegate()->geometry(
                    list->visualRect(list->listModel()->index(row)), *shown, false);
                QTest::mouseClick(
                    list->viewport(), Qt::LeftButton, {}, g.removeButton.center().toPoint());
                test::drainMainQueue();
            } },
        { "Delete", { "b" },
            [](PopoverRemovals& t) {
                t.select({ "b" });
                t.press(Qt::Key_Delete);
            } },
        { "Ctrl+Delete", { "b", "c" },
            [](PopoverRemovals& t) {
                t.select({ "b", "c" });
                t.press(Qt::Key_Delete, Qt::ControlModifier);
            } },
        { "the row's context menu", { "b" },
            [](PopoverRemovals& t) {
                std::unique_ptr<QMenu> menu(
                    t.m_list->makeContextMenu(t.m_list->listModel()->rowOf("b")));
                ASSERT_TRUE(menu);
                ASSERT_TRUE(test::settleUntilIdle("the row selected"));
                menu->actions().front()->trigger();
                test::drainMainQueue();
            } },
        { "Select All, then Remove All", { "a", "b", "c" },
            [](PopoverRemovals& t) {
                if (QAction* all = t.headerEntry("Select All"))
                    all->trigger();
                ASSERT_TRUE(test::settleUntilIdle("everything selected"));
                if (QAction* removeAll = t.headerEntry("Remove All"))
                    removeAll->trigger();
                test::drainMainQueue();
            } },
    };
    struct Mode {
        const char* name;
        ReminderRemovalMode mode;
        bool registersLater;
    };
    const Mode modes[] = {
        { "deleted, the step registered at once", ReminderRemovalMode::delete_, false },
        { "archived, the step registered after the write", ReminderRemovalMode::archive, true },
    };
    for (const Mode& mode : modes) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + ", " + mode.name);
            open(mode.mode, mode.registersLater);
            m_sent.clear();
            way.remove(*this);
            ASSERT_TRUE(test::settleUntilIdle("the removal's step registered"));

            std::set<AnyReminder> archived;
            for (const auto& stored : m_reminders) {
                if (way.removed.contains(stored.id))
                    archived.insert(stored);
            }
            const AppAction expected = mode.mode == ReminderRemovalMode::delete_
                ? Connectors::PopoverListConnector {}.mapAction(
                    PopoverListContainerView::Action::Delete { way.removed })
                : Connectors::PopoverListConnector {}.mapAction(
                    PopoverListContainerView::Action::Update {
                        archivedCopies(archived, *m_clock) });
            EXPECT_THAT(sent<AppAction::RemindersStore>(), testing::ElementsAre(expected));

            EXPECT_EQ(m_manager->undoActionName(), "Remove");
            EXPECT_EQ(headerUndoTitle(), "Undo Remove");
            press(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(headerRedoTitle(), "Redo Remove");
        }
    }
}

// A removal of a selection that holds a failed creation lets that row go, as the row's own
// button does, and asks the data source to remove only what it stored.
TEST_F(PopoverRemovals, TheRemoveCommandLetsAFailedCreationGo)
{
    using Ids = std::set<std::string>;
    const AnyReminder typed = reminder("typed", 900, "Typed but not saved", 900);
    struct Way {
        const char* name;
        std::function<void(PopoverRemovals&)> remove;
    };
    const Way ways[] = {
        { "Delete", [](PopoverRemovals& t) { t.press(Qt::Key_Delete); } },
        { "Ctrl+Delete", [](PopoverRemovals& t) { t.press(Qt::Key_Delete, Qt::ControlModifier); } },
        { "the header's remove entry",
            [](PopoverRemovals& t) {
                if (QAction* remove = t.headerEntry("Remove 2 Reminders"))
                    remove->trigger();
                test::drainMainQueue();
            } },
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        open(ReminderRemovalMode::delete_, false);
        m_store->dispatch(actions::itemsAction(
            RemindersItemsAction::create(RemindersItemsAction::CreateAction::submit({ typed }))));
        m_store->dispatch(actions::itemsAction(RemindersItemsAction::create(
            RemindersItemsAction::CreateAction::failure(Error("the list is read-only")))));
        select({ "a", "typed" });
        ASSERT_EQ(m_list->selectedIDs(), (Ids { "a", "typed" }));
        m_sent.clear();
        way.remove(*this);
        ASSERT_TRUE(test::settleUntilIdle("the removal sent"));
        EXPECT_THAT(sent<AppAction::RemindersStore>(),
            testing::ElementsAre(AppAction(AppAction::RemindersStore {
                                     RemindersStoreAction::DiscardFailed { { "typed" } } }),
                Connectors::PopoverListConnector {}.mapAction(
                    PopoverListContainerView::Action::Delete { { "a" } })));
        EXPECT_EQ(m_list->listModel()->rowOf("typed"), -1);
    }
}

// A page asked for in the popover (Help in its menu) that could not be opened: why slides in
// at the top of the popover, with no banner to carry it, and pushes the list down; a second
// failure replaces its text; its close button lets it go, and the strip slides away.
TEST_F(PopoverPanelKeys, APageThatCouldNotBeOpenedShowsAtTheTopUntilItIsClosed)
{
    PopoverViewWidget* view = m_content->container()->popoverView();
    PopoverBannersView* strip = view->banners();
    const auto fail = [&](const std::string& message) {
        m_store->dispatch(actions::viewAction(ViewAction::OpeningAnswered {
            OpeningPlace::popover, Error("xdg-open ended with status 1.", message) }));
    };
    // The row shown, read as the person reads it (every line of it), wholly within the popover
    // and above the list.
    const auto shows = [&](const std::string& message) {
        if (strip->rows().size() != 1 || view->bannerProgress() < 1.0 || strip->isHidden())
            return false;
        QWidget* row = strip->rows().front();
        const auto* label = row->findChild<QLabel*>();
        const QRect placed(row->mapTo(view, QPoint()), row->size());
        return label && label->text().toStdString() == message
            && label->height() >= label->heightForWidth(label->width()) && placed.top() >= 0
            && placed.height() > 0 && view->listContainer()->geometry().top() >= placed.bottom();
    };

    const std::string first = "The user's guide couldn't be opened. Install xdg-utils, then "
                              "try again.";
    fail(first);
    ASSERT_TRUE(test::settleUntil([&] { return shows(first); }, "the failure at the top"));
    const std::string second = "The user's guide couldn't be opened. Check that a web browser "
                               "is installed and chosen as the default in your desktop's "
                               "settings, then try again.";
    fail(second);
    ASSERT_TRUE(test::settleUntil([&] { return shows(second); }, "the second failure's text"));

    auto* close = strip->rows().front()->findChild<QAbstractButton*>();
    ASSERT_TRUE(close);
    close->click();
    ASSERT_TRUE(test::settleUntil(
        [&] {
            return !m_store->state().view.openingFailures.contains(OpeningPlace::popover)
                && strip->isHidden() && view->listContainer()->geometry().top() == 0;
        },
        "the failure gone, and the list back at the top"));
}

TEST_F(PopoverPanelKeys, TabReachesTheHeaderAndComesBackToTheList)
{
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_list->hasFocus(); }, 10000));
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), m_content->header()->actionButton());
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), m_content->header()->moreButton());
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), m_list);
}

TEST_F(PopoverPanelKeys, EveryPartHasAnAccessibleName)
{
    auto nameOf = [](QObject* object) {
        QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(object);
        return interface ? interface->text(QAccessible::Name).toStdString() : std::string();
    };
    EXPECT_EQ(nameOf(m_list), "All Reminders");
    PopoverHeaderView* header = m_content->header();
    EXPECT_EQ(nameOf(header->actionButton()), "Actions");
    EXPECT_EQ(nameOf(header->moreButton()), "More");
    for (QMenu* menu : { header->actionMenu(), header->moreMenu() }) {
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                EXPECT_FALSE(action->text().isEmpty());
            }
        }
    }

    // Each row reads its title and the time left.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(m_list);
    ASSERT_TRUE(list);
    std::vector<std::string> rows;
    for (int i = 0; i < list->childCount(); ++i) {
        if (QAccessibleInterface* child = list->child(i))
            rows.push_back(child->text(QAccessible::Name).toStdString());
    }
    EXPECT_THAT(rows, testing::Contains(testing::StartsWith("Tea, in 10 min")));
    EXPECT_THAT(rows, testing::Contains(testing::StartsWith("Bread, in 20 min")));
}

TEST_F(PopoverPanelKeys, ThePanelFollowsTheLightOrDarkPaletteAsItChanges)
{
    m_content->setTranslucent(false);
    auto background = [this] {
        QImage image(m_content->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        m_content->render(&image);
        return image.pixelColor(m_content->width() / 2, m_content->height() - 3);
    };
    m_content->setPalette(lightPalette());
    EXPECT_GT(background().lightness(), 160);
    m_content->setPalette(darkPalette());
    EXPECT_LT(background().lightness(), 100);
    EXPECT_EQ(colorScheme(m_list), ColorScheme::dark);

    // A row's context menu draws its glyph in the text colour of the palette it has now.
    std::unique_ptr<QMenu> menu(m_list->makeContextMenu(m_list->listModel()->rowOf("a")));
    ASSERT_TRUE(menu);
    auto glyphLightness = [&menu] {
        const QImage image = menu->actions().front()->icon().pixmap(32, 32).toImage();
        int lightness = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor color = image.pixelColor(x, y);
                if (color.alpha() > 200)
                    lightness = std::max(lightness, color.lightness());
            }
        }
        return lightness;
    };
    menu->setPalette(lightPalette());
    EXPECT_LT(glyphLightness(), 100);
    menu->setPalette(darkPalette());
    EXPECT_GT(glyphLightness(), 160);
}

// The model tells its rows' changes by hand (inserts, removals, moves, changed rows, never a
// reset). Qt's model tester checks every signal against the rows before and after it, and a
// persistent index on each reminder's row must follow the reminder to its new row (or die
// with it): a wrong move or a missed removal shows as an index left at the wrong row.
TEST(PopoverListModelRows, EveryChangeOfTheListsIsToldAsQtsModelsRequire)
{
    struct Lists {
        const char* name;
        std::vector<AnyReminder> current;
        std::vector<AnyReminder> past;
    };
    const std::vector<Lists> steps {
        { "empty to start with", {}, {} },
        { "first rows and both headers", { reminder("a", 60), reminder("b", 120) },
            { reminder("p", -60) } },
        { "inserted in the middle and at the end",
            { reminder("a", 60), reminder("n", 90), reminder("b", 120), reminder("z", 900) },
            { reminder("p", -60) } },
        { "removed from the middle", { reminder("a", 60), reminder("b", 120), reminder("z", 900) },
            { reminder("p", -60) } },
        { "moved within its section", { reminder("z", 30), reminder("a", 60), reminder("b", 120) },
            { reminder("p", -60) } },
        { "moved to the other section", { reminder("a", 60), reminder("b", 120) },
            { reminder("z", -10), reminder("p", -60) } },
        { "a title changed in place", { reminder("a", 60, "renamed"), reminder("b", 120) },
            { reminder("z", -10), reminder("p", -60) } },
        { "the past section empties", { reminder("a", 60, "renamed"), reminder("b", 120) }, {} },
        { "every row replaced", { reminder("x", 10), reminder("y", 20) }, { reminder("q", -5) } },
        { "order reversed with a change", { reminder("q", 5, "now current") },
            { reminder("y", -20), reminder("x", -30) } },
        { "everything goes", {}, {} },
        { "and comes back", { reminder("a", 60), reminder("b", 120) }, { reminder("p", -60) } },
    };

    PopoverListModel model;
    QStringList complaints;
    static QStringList* s_complaints = nullptr;
    s_complaints = &complaints;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext& context, const QString& message) {
            if (context.category && std::string_view(context.category) == "qt.modeltest")
                s_complaints->append(message);
        });
    {
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::Warning);
        for (const auto& step : steps) {
            std::vector<std::pair<std::string, QPersistentModelIndex>> kept;
            std::map<std::string, std::string> titles;
            for (int row = 0; row < model.rowCount(); ++row) {
                if (const AnyReminder* r = model.reminder(row)) {
                    kept.emplace_back(r->id, QPersistentModelIndex(model.index(row)));
                    titles[r->id] = r->title;
                }
            }
            std::set<std::string> told; // reminders whose rows were told they changed
            const auto connection = QObject::connect(&model, &QAbstractItemModel::dataChanged,
                [&](const QModelIndex& from, const QModelIndex& to) {
                    for (int row = from.row(); row <= to.row(); ++row) {
                        if (const AnyReminder* r = model.reminder(row))
                            told.insert(r->id);
                    }
                });
            model.setLists(step.current, step.past);
            QObject::disconnect(connection);
            for (const auto& r : model.currentItems()) {
                if (titles.contains(r.id) && titles[r.id] != r.title) {
                    EXPECT_TRUE(told.contains(r.id)) << step.name << ": " << r.id << " changed";
                }
            }
            for (const auto& r : model.pastItems()) {
                if (titles.contains(r.id) && titles[r.id] != r.title) {
                    EXPECT_TRUE(told.contains(r.id)) << step.name << ": " << r.id << " changed";
                }
            }
            EXPECT_EQ(idsOf(model.currentItems()), idsOf(step.current)) << step.name;
            EXPECT_EQ(idsOf(model.pastItems()), idsOf(step.past)) << step.name;
            for (const auto& [id, index] : kept) {
                const int now = model.rowOf(id);
                if (now < 0) {
                    EXPECT_FALSE(index.isValid()) << step.name << ": " << id << " was removed";
                } else {
                    EXPECT_EQ(index.row(), now) << step.name << ": " << id << " is now there";
                }
            }
            for (int row = 0; row < model.rowCount(); ++row) {
                if (const AnyReminder* r = model.reminder(row)) {
                    EXPECT_EQ(
                        model.index(row).data(Qt::DisplayRole).toString().toStdString(), r->title)
                        << step.name << ": row " << row;
                }
            }
        }
    }
    qInstallMessageHandler(previous);
    s_complaints = nullptr;
    EXPECT_TRUE(complaints.isEmpty()) << complaints.join("\n").toStdString();
}

} // namespace
} // namespace tidemark

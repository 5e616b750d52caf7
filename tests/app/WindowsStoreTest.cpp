/*
 * Tests the windows store, whose reducer makes, shows and lets go of the popover, the
 * single-instance windows, the status items of the two menu bar extras and the yoyo overlay
 * windows as AppWindowsAction values arrive. The fixture's m_windows environment counts what it
 * makes (m_madePopover, m_madeOnboarding, m_madeWhatsNew), records activations and holds the
 * status bar m_bar, so each test dispatches and then reads those counts and the bar's items. Most
 * tests first hand over a main store with AppWindowsAction::Store, since windows are made only
 * once it is there. Most of the tests that make windows or items end with TearDown, so that
 * nothing made outlives the fixture.
 */
#include "AppTestSupport.hpp"

#include "entry/views/YoyoDragWindows.hpp"
#include "platform/ui/QtGeometry.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/StatusBarButton.hpp"
#include "platform/ui/StatusItem.hpp"
#include "toolkit/WindowPlacement.hpp"
#include "toolkit/WindowValet.hpp"

namespace tidemark {
namespace {

using WindowsTestStore = test::TestStore<AppWindowsState, AppWindowsAction>;

class WindowsStoreTest : public test::ShellFixture {
protected:
    // A live store over the fixture's environment: the tests read its state right after each
    // dispatch, with nothing to wait for.
    AppWindowsStoreRef windows() { return makeAppWindowsStore(m_windows); }
    // A store that checks each send against the change the test expects of the state, reporting a
    // mismatch at the caller's location, which is the default for where.
    WindowsTestStore windowsTestStore(
        tidemark::test::SourceLocation where = tidemark::test::SourceLocation::current())
    {
        // The environment is captured by copy here, so hooks must be set on m_windows before this
        // is called.
        return WindowsTestStore(
            initialAppWindowsState(),
            [environment = m_windows](AppWindowsState& state, const AppWindowsAction& action) {
                appWindowsReducer(state, action, environment);
            },
            {}, where);
    }

    // Shorthands for the actions sent most; each wraps the inner action of one part of the state
    // in its AppWindowsAction case.
    static AppWindowsAction dragDrop(bool enabled)
    {
        return AppWindowsAction::DragDropMenuBarExtra { MenuBarExtraAction::IsEnabled { enabled } };
    }
    static AppWindowsAction scroll(bool enabled)
    {
        return AppWindowsAction::ScrollMenuBarExtra { MenuBarExtraAction::IsEnabled { enabled } };
    }
    static AppWindowsAction onboarding(bool presented)
    {
        return AppWindowsAction::Onboarding { SingleInstanceWindowAction::IsPresented {
            presented } };
    }
    static AppWindowsAction popover(bool presented)
    {
        return AppWindowsAction::Popover { PopoverWindowAction { presented } };
    }

    // Only direct children count: these are the views hosted for the extra, not the widgets inside
    // them.
    static int hostedViews(const StatusItemRef& item)
    {
        return int(
            item->button()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size());
    }
};

TEST_F(WindowsStoreTest, BeforeTheMainStoreNothingCanBeMadeOrShown)
{
    auto store = windowsTestStore();
    // No main store yet: presenting the popover activates nothing.
    store.send(popover(true));
    EXPECT_EQ(m_activations.count(), 0);

    store.send(onboarding(true));
    EXPECT_EQ(m_madeOnboarding, 0);
    EXPECT_EQ(m_activations.count(), 1); // presenting always activates

    // The status item comes, empty, without overlay windows.
    store.send(dragDrop(true), [](AppWindowsState& s, const AppWindowsState& actual) {
        // The item itself is made even now; its pointer can't be known ahead, so the expected
        // state takes it from the actual one.
        s.dragDropMenuBarExtra = { true, actual.dragDropMenuBarExtra.item };
    });
    ASSERT_TRUE(store.state().dragDropMenuBarExtra.item);
    EXPECT_EQ(hostedViews(store.state().dragDropMenuBarExtra.item), 0);
}

TEST_F(WindowsStoreTest, EnablingAnExtraMakesOneItemWithItsViewAndItsOwnOverlays)
{
    // Handing over the main store makes the popover window at once, exactly once.
    auto mainStore = makeStore({});
    auto store = windows();
    store->dispatch(AppWindowsAction::Store { mainStore });
    EXPECT_EQ(store->state().store, mainStore);
    ASSERT_TRUE(store->state().popover);
    EXPECT_EQ(m_madePopover, 1);

    // One item on the bar, of variable length, hosting one view, with both drag overlays but no
    // scroll overlay.
    store->dispatch(dragDrop(true));
    const MenuBarExtraState& extra = store->state().dragDropMenuBarExtra;
    EXPECT_TRUE(extra.isEnabled);
    ASSERT_EQ(m_bar.items().size(), 1u);
    EXPECT_EQ(m_bar.items().front(), extra.item.get());
    EXPECT_EQ(extra.item->length(), StatusItem::variableLength);
    EXPECT_EQ(hostedViews(extra.item), 1);
    ASSERT_TRUE(store->state().yoyoDragBack);
    ASSERT_TRUE(store->state().yoyoDragFront);
    EXPECT_TRUE(store->state().yoyoDragBack->window);
    EXPECT_FALSE(store->state().yoyoScroll);

    // Enabling again replaces the item and the overlays.
    const WindowRef oldBack = store->state().yoyoDragBack->window;
    store->dispatch(dragDrop(true));
    // Still one item: the new one does not stand beside the old.
    EXPECT_EQ(m_bar.items().size(), 1u);
    EXPECT_NE(store->state().yoyoDragBack->window, oldBack);

    // The scroll extra brings its window and drops the drag windows.
    store->dispatch(scroll(true));
    // Two items: the drag-and-drop extra stays enabled next to the scroll one.
    EXPECT_EQ(m_bar.items().size(), 2u);
    EXPECT_FALSE(store->state().yoyoDragBack);
    EXPECT_FALSE(store->state().yoyoDragFront);
    ASSERT_TRUE(store->state().yoyoScroll);

    // Disabling drops only the item.
    store->dispatch(scroll(false));
    EXPECT_FALSE(store->state().scrollMenuBarExtra.isEnabled);
    EXPECT_FALSE(store->state().scrollMenuBarExtra.item);
    EXPECT_EQ(m_bar.items().size(), 1u);
    // The scroll overlay outlives its item.
    EXPECT_TRUE(store->state().yoyoScroll);
    store->dispatch(AppWindowsAction::TearDown {});
}

TEST_F(WindowsStoreTest, OverlaysLeftForLaterAreMadeOnceWhenPreparedAndNotAfterTheScrollEntry)
{
    auto mainStore = makeStore({});
    auto store = windows();
    const AppWindowsAction prepare = AppWindowsAction::PrepareDragOverlays {};
    // Before the item there is nothing to make them for.
    store->dispatch(AppWindowsAction::Store { mainStore });
    store->dispatch(prepare);
    EXPECT_FALSE(store->state().yoyoDragBack);

    // The second field leaves the overlays for later: the item and its view come now, the two
    // windows only at PrepareDragOverlays.
    store->dispatch(
        AppWindowsAction::DragDropMenuBarExtra { MenuBarExtraAction::IsEnabled { true }, true });
    ASSERT_EQ(m_bar.items().size(), 1u);
    EXPECT_EQ(hostedViews(store->state().dragDropMenuBarExtra.item), 1);
    EXPECT_FALSE(store->state().yoyoDragBack);
    EXPECT_FALSE(store->state().yoyoDragFront);

    store->dispatch(prepare);
    ASSERT_TRUE(store->state().yoyoDragBack);
    ASSERT_TRUE(store->state().yoyoDragFront);
    // Each window carries its own view, found by yoyoBackView and yoyoFrontView.
    ASSERT_TRUE(yoyoBackView(store->state().yoyoDragBack->window));
    ASSERT_TRUE(yoyoFrontView(store->state().yoyoDragFront->window));
    // Prepared again (a pull begins): the same windows.
    const WindowRef back = store->state().yoyoDragBack->window;
    const WindowRef front = store->state().yoyoDragFront->window;
    store->dispatch(prepare);
    EXPECT_EQ(store->state().yoyoDragBack->window, back);
    EXPECT_EQ(store->state().yoyoDragFront->window, front);

    // The scroll entry took their place: a pull's preparation brings them back no more.
    store->dispatch(scroll(true));
    store->dispatch(prepare);
    EXPECT_FALSE(store->state().yoyoDragBack);
    EXPECT_FALSE(store->state().yoyoDragFront);
}

// What a pull or a scroll drew is let go once, when its overlay has hidden: the back window
// hides after the card's, and a click's stand-by or a preparation hides nothing.
TEST_F(WindowsStoreTest, AnOverlayHidingLetsGoOfWhatWasDrawn)
{
    int hidden = 0;
    // Set before windows() is called, so the store is made from an environment that already has
    // the hook.
    m_windows.overlayHidden = [&] { ++hidden; };
    auto mainStore = makeStore({});
    auto store = windows();
    store->dispatch(AppWindowsAction::Store { mainStore });
    store->dispatch(dragDrop(true));
    ASSERT_TRUE(store->state().yoyoDragBack);
    const auto back = [&](YoyoDragBackWindowAction action) {
        store->dispatch(AppWindowsAction::YoyoDragBack { std::move(action) });
    };
    // Stand-by, preparation, presenting and the front window hiding each leave the count at 0;
    // only the back window hiding counts.
    back(YoyoDragBackWindowAction::StandBy {});
    back(YoyoDragBackWindowAction::PreparePresentation {});
    back(YoyoDragBackWindowAction::IsPresented { true });
    store->dispatch(AppWindowsAction::YoyoDragFront { YoyoDragFrontWindowAction { false } });
    EXPECT_EQ(hidden, 0);
    // The back window hides after the front one: one release.
    back(YoyoDragBackWindowAction::IsPresented { false });
    EXPECT_EQ(hidden, 1);

    store->dispatch(scroll(true));
    ASSERT_TRUE(store->state().yoyoScroll);
    const auto scrollWindow = [&](bool presented) {
        store->dispatch(
            AppWindowsAction::YoyoScroll { YoyoScrollWindowAction::IsPresented { presented } });
    };
    // For the scroll overlay, showing releases nothing and hiding releases once, bringing the
    // count to 2.
    scrollWindow(true);
    EXPECT_EQ(hidden, 1);
    scrollWindow(false);
    EXPECT_EQ(hidden, 2);
    store->dispatch(AppWindowsAction::TearDown {});
}

TEST_F(WindowsStoreTest, AnExtraWithoutItemIgnoresItsViewAndStaysDisabled)
{
    MenuBarExtraState extra;
    int made = 0;
    // The extra's own environment: the bar, and a view factory that counts its calls.
    const MenuBarExtraEnvironment environment { &m_bar, [&made](const AppStoreRef&) {
                                                   ++made;
                                                   return new QWidget;
                                               } };
    // A Window action with no item yet makes no view.
    reduceDragDropMenuBarExtra(extra, MenuBarExtraAction::Window { nullptr }, environment);
    // Disabling an extra that was never enabled leaves the default state and adds nothing to the
    // bar.
    reduceScrollMenuBarExtra(extra, MenuBarExtraAction::IsEnabled { false }, environment);
    EXPECT_EQ(extra, MenuBarExtraState {});
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(m_bar.items().empty());

    // Each view is added; earlier ones stay.
    reduceDragDropMenuBarExtra(extra, MenuBarExtraAction::IsEnabled { true }, environment);
    // Once enabled, each Window action calls the factory and hosts one more view: two actions, two
    // views, both kept.
    reduceDragDropMenuBarExtra(extra, MenuBarExtraAction::Window { nullptr }, environment);
    reduceDragDropMenuBarExtra(extra, MenuBarExtraAction::Window { nullptr }, environment);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(hostedViews(extra.item), 2);
}

TEST_F(WindowsStoreTest, SingleInstanceWindowsAreMadeOnceAndForgottenWhenClosed)
{
    auto mainStore = makeStore({});
    auto store = windows();
    // Without a main store the action changes nothing: the state stays the initial one.
    store->dispatch(onboarding(false));
    EXPECT_EQ(store->state(), initialAppWindowsState());

    store->dispatch(AppWindowsAction::Store { mainStore });
    store->dispatch(onboarding(true));
    const WindowRef first = store->state().onboarding.window;
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    // Presented again: the same window, not made again, but activated again, so two activations
    // for two requests.
    store->dispatch(onboarding(true));
    EXPECT_EQ(m_madeOnboarding, 1);
    EXPECT_EQ(store->state().onboarding.window, first);
    EXPECT_EQ(m_activations.count(), 2);

    // Dismissing hides the window and forgets it; the next presentation makes a second one.
    store->dispatch(onboarding(false));
    EXPECT_FALSE(store->state().onboarding.window);
    EXPECT_FALSE(first->isVisible());
    store->dispatch(onboarding(true));
    EXPECT_EQ(m_madeOnboarding, 2);
    EXPECT_NE(store->state().onboarding.window, first);

    // What's New is made and shown the same way, on its first request.
    store->dispatch(
        AppWindowsAction::WhatsNew { SingleInstanceWindowAction::IsPresented { true } });
    EXPECT_EQ(m_madeWhatsNew, 1);
    EXPECT_TRUE(store->state().whatsNew.window->isVisible());
    store->dispatch(AppWindowsAction::TearDown {});
}

TEST_F(WindowsStoreTest, AWindowTheUserClosesIsDismissedInTheMainState)
{
    auto main = makeTestStore({});
    auto store = windows();
    store->dispatch(AppWindowsAction::Store { main.store() });
    const auto presented = [](bool value) {
        return [value](AppState& s) { s.view.onboarding.isPresented = value; };
    };
    main.send(test::onboardingPresented(true), presented(true));
    store->dispatch(onboarding(true));

    // Shown, the window makes the main store read the notification settings.
    main.receive(test::readNotificationSettings(), test::readingNotificationSettings);
    store->state().onboarding.window->close(); // the title bar's close button
    // The close the user made reaches the main store as onboarding no longer presented.
    main.receive(test::onboardingPresented(false), presented(false));

    // Closed by the program, the state already says so: nothing more is sent.
    main.send(test::onboardingPresented(true), presented(true));
    store->dispatch(onboarding(true));
    main.receive(test::readNotificationSettings()); // shown again: read again
    main.send(test::onboardingPresented(false), presented(false));
    store->dispatch(onboarding(false));
    test::drainMainQueue(); // the close's own check runs, and dispatches nothing
    store->dispatch(AppWindowsAction::TearDown {});
}

TEST_F(WindowsStoreTest, ThePopoverIsHighlightedPlacedUnderTheIconAndFronted)
{
    auto mainStore = makeStore({});
    auto store = windows();
    store->dispatch(AppWindowsAction::Store { mainStore });

    // Without the drag-and-drop item nothing is placed or highlighted, but the application is
    // still activated.
    store->dispatch(popover(true));
    EXPECT_EQ(m_activations.count(), 1);
    EXPECT_FALSE(store->state().popover->window->isVisible());

    store->dispatch(dragDrop(true));
    // Laying the strip out gives the button its place on screen, which the placement reads.
    m_bar.layoutNow();
    ASSERT_TRUE(test::settleUntilIdle("the strip laid out"));
    StatusBarButton* button = store->state().dragDropMenuBarExtra.item->button();
    store->dispatch(popover(true));
    const WindowRef& panel = store->state().popover->window;
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(m_activations.count(), 2);
    // The screen under the mouse bounds the placement when there is one; without it placedFrame
    // gets nothing.
    const Rect icon = button->frameInScreen();
    std::optional<Rect> screen;
    if (const auto underMouse = Screen::underMouse())
        screen = underMouse->frame();
    const Rect size { 0, 0, panel->frame().width(), panel->frame().height() };
    EXPECT_EQ(
        panel->frame(), placedFrame(size, icon, RectEdge::maxY, WindowValet::spacing, screen));
    // The panel hangs below the icon: an icon whose bottom edge is at 24 puts the panel's top at
    // 24 plus WindowValet::spacing.
    EXPECT_EQ(panel->frame().minY(), icon.maxY() + WindowValet::spacing);

    store->dispatch(popover(false));
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_FALSE(panel->isVisible());
    // Closed, not rebuilt.
    EXPECT_EQ(store->state().popover->window, panel);
    EXPECT_EQ(m_madePopover, 1);
    store->dispatch(AppWindowsAction::TearDown {});
}

TEST_F(WindowsStoreTest, APopoverWithNowhereToHangIsSetBackToNotPresented)
{
    AppState state = initialState();
    state.view.popover.isPresented = true;
    auto mainStore = makeStore({}, state);
    auto store = windows();
    store->dispatch(AppWindowsAction::Store { mainStore });

    // No status item: the panel stays hidden, and the state must not say it is shown (its
    // one-second timer would run on for nobody).
    store->dispatch(popover(true));
    EXPECT_FALSE(store->state().popover->window->isVisible());
    // The reset reaches the main store only once the main queue has been drained.
    test::drainMainQueue();
    EXPECT_FALSE(mainStore->state().view.popover.isPresented);

    // With one, it is shown and stays presented.
    store->dispatch(dragDrop(true));
    m_bar.layoutNow();
    ASSERT_TRUE(test::settleUntilIdle("the strip laid out"));
    // The main state is made presented again before the request, and this time nothing sets it
    // back.
    mainStore->dispatch(actions::popoverIsPresented(true));
    store->dispatch(popover(true));
    test::drainMainQueue();
    EXPECT_TRUE(store->state().popover->window->isVisible());
    EXPECT_TRUE(mainStore->state().view.popover.isPresented);
    store->dispatch(AppWindowsAction::TearDown {});
}

TEST_F(WindowsStoreTest, TearingDownClosesEverythingAndLetsTheMainStoreGo)
{
    auto mainStore = makeStore({});
    // Watches the main store's lifetime without keeping it alive.
    std::weak_ptr<AppStore> weakMain = mainStore;
    auto store = windows();
    store->dispatch(AppWindowsAction::Store { mainStore });
    store->dispatch(dragDrop(true));
    store->dispatch(onboarding(true));
    store->dispatch(popover(true));
    const WindowRef onboardingWindow = store->state().onboarding.window;
    // With the test's reference dropped, the windows store's state is what still holds the main
    // store.
    mainStore.reset();
    EXPECT_FALSE(weakMain.expired());

    store->dispatch(AppWindowsAction::TearDown {});
    // Windows let go are deleted on the next turn of the event loop, as the program does
    // after its teardown.
    ASSERT_TRUE(test::settleUntilIdle("the windows let go deleted"));
    EXPECT_EQ(store->state(), initialAppWindowsState());
    EXPECT_TRUE(m_bar.items().empty());
    EXPECT_FALSE(onboardingWindow->isVisible());
    // After teardown nothing holds the main store, so it is gone.
    EXPECT_TRUE(weakMain.expired());
}

} // namespace
} // namespace tidemark

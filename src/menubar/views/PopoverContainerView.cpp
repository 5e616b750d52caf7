#include "menubar/views/PopoverContainerView.hpp"

#include "core/connectors/MenuBarConnectors.hpp"
#include "core/connectors/SettingsConnectors.hpp"
#include "core/state/AppState.hpp"
#include "menubar/views/PopoverListContainerWidget.hpp"
#include "platform/ui/PinnedLayout.hpp"
#include "platform/ui/Window.hpp"
#include "platform/ui/X11KeyboardFocus.hpp"
#include "platform/ui/X11PointerPresses.hpp"
#include "reminders/views/TaskListsAccessView.hpp"
#include "toolkit/OpenSettingsViewModifier.hpp"
#include "toolkit/WindowNotifications.hpp"
#include "toolkit/WindowNotificationsViewModifier.hpp"

#include <QApplication>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>

#include <utility>

namespace tidemark {

PopoverContainerView::PopoverContainerView(
    const AppStoreRef& store, std::shared_ptr<const Clock> clock, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_clock(clock)
{
    auto listStore = store->connect(Connectors::PopoverListConnector {});
    auto viewStore = store->connect(Connectors::PopoverViewConnector {});
    auto* list = new PopoverListContainerWidget(std::move(listStore), clock);
    m_view = new PopoverViewWidget(std::move(viewStore), list, this);
    // What stands in the way of the task lists is made the first time there is something to
    // say: at most starts nothing is, and its texts, button and scroll area would be laid out
    // before the first frame for nothing.
    auto access = store->connect(Connectors::AppleRemindersConnector {});
    auto makeAccessView = [this, access] {
        if (m_view->accessView() || !taskListsAreUnusable(access->state()))
            return;
        // Once made, the view follows the store itself.
        m_view->setAccessView(
            new TaskListsAccessView(access, TaskListsAccessView::Placement::popover, m_view));
    };
    m_accessState = access->statePublisher().sink(
        [makeAccessView](const AppleRemindersConnectingView::State&) { makeAccessView(); });
    makeAccessView();
    addPinnedSubview(this, m_view);
    setFocusProxy(list);

    m_openSettings = new OpenSettingsViewModifier(this, store->state().settings.isPresented);
    // What the main state says beyond the popover's own stores: whether the settings are
    // wanted, and when the data source has answered a request (a removal's undo step is
    // registered by then, or never).
    auto requestStatus = std::make_shared<Status>(store->state().remindersStore.items.status);
    m_mainState = store->statePublisher().sink([this, requestStatus](const AppState& state) {
        m_openSettings->setPresented(state.settings.isPresented);
        const Status status = state.remindersStore.items.status;
        if (status != *requestStatus) {
            const bool answered = *requestStatus == Status::loading;
            *requestStatus = status;
            if (answered)
                m_view->listContainer()->requestAnswered();
        }
    });

    onWindowNotification(this, WindowNotification::didResignKey,
        [this](QWidget* window) { windowResignedKey(window); });
}

PopoverContainerView::~PopoverContainerView()
{
    // Its window's reactions call into this view: gone with its own part, before the widget
    // below hides the window (a deactivation, reported to them) as it is destroyed.
    qDeleteAll(findChildren<WindowNotificationsViewModifier*>(Qt::FindDirectChildrenOnly));
    m_mainState.cancel();
    m_accessState.cancel();
}

void PopoverContainerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        m_shownAt = m_clock->now();
        m_pressedSinceShown = false;
        m_tookKeyboardBack = false;
    }
    if (!m_pressWatch.isActive())
        m_pressWatch = x11::watchPointerPresses([this](QPoint point) { pressed(point); });
    if (!m_focusWatch.isActive())
        m_focusWatch = x11::watchKeyboardFocus([this](QWidget* top) { keyboardGivenTo(top); });
}

void PopoverContainerView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_pressWatch.cancel();
    m_focusWatch.cancel();
}

void PopoverContainerView::pressed(QPoint point)
{
    m_pressedSinceShown = true;
    // Presses on the program's own windows are theirs: the icon opens and closes the popover
    // itself, and the popover's menus are windows of their own.
    if (QApplication::topLevelAt(point))
        return;
    QPointer<QWidget> self = this;
    std::weak_ptr<AppStore> weak = m_store;
    // On the next turn, outside the event that told of the press.
    QTimer::singleShot(0, this, [self, weak] {
        auto store = weak.lock();
        if (!store || !self || !store->state().view.popover.isPresented)
            return;
        store->dispatch(actions::popoverIsPresented(false));
    });
}

bool PopoverContainerView::keepsThroughAMove()
{
    // A window manager may hand the keyboard to another window of the program that came to
    // the person's workspace with the panel (xfwm4 does at times, a moment after the panel got
    // it), with no press or key of theirs. The panel then stays, and takes the keyboard back
    // once. Past that moment, or after a press, the keyboard moving away is the person's doing.
    if (m_pressedSinceShown || !m_shownAt || m_clock->now() - *m_shownAt > keyboardTakenBackWithin)
        return false;
    if (!std::exchange(m_tookKeyboardBack, true)) {
        QWidget* panel = window();
        if (!x11::takeKeyboardAmongOwnWindows(panel)) {
            if (auto* shell = qobject_cast<Window*>(panel))
                shell->makeKeyAndOrderFront();
            else
                panel->activateWindow();
        }
    }
    return true;
}

void PopoverContainerView::keyboardGivenTo(QWidget* top)
{
    // What the X server did, which Qt may not show: Qt can take the program's own request for
    // the panel's activation as the panel being active while the server has given the keyboard
    // to another of its windows.
    QWidget* panel = window();
    if (top == panel || top->windowType() == Qt::Popup)
        return;
    for (QWidget* w = top->parentWidget(); w; w = w->parentWidget()) {
        if (w == panel)
            return;
    }
    QPointer<PopoverContainerView> self = this;
    QTimer::singleShot(0, this, [self] {
        auto store = self ? self->m_store.lock() : nullptr;
        if (!store || !store->state().view.popover.isPresented || self->keepsThroughAMove())
            return;
        store->dispatch(actions::popoverIsPresented(false));
    });
}

void PopoverContainerView::windowResignedKey(QWidget* window)
{
    // Decided on the next turn, when the activation has settled: a menu of the panel's own
    // (the header's, a row's context menu) takes the keyboard without the panel losing its
    // place, and focus moving into a title field is no change of window at all.
    QPointer<QWidget> watched = window;
    QPointer<PopoverContainerView> self = this;
    std::weak_ptr<AppStore> weak = m_store;
    QTimer::singleShot(0, this, [self, watched, weak] {
        auto store = weak.lock();
        if (!store || !self || !watched || !store->state().view.popover.isPresented)
            return;
        if (QApplication::activePopupWidget() || watched->isActiveWindow())
            return;
        QWidget* active = QApplication::activeWindow();
        if (active && active != watched.data()) {
            // A window of the panel's own, such as a menu torn off it.
            for (QWidget* w = active->parentWidget(); w; w = w->parentWidget()) {
                if (w == watched.data())
                    return;
            }
            if (self->keepsThroughAMove())
                return;
        }
        store->dispatch(actions::popoverIsPresented(false));
    });
}

} // namespace tidemark

#include "entry/views/YoyoDragWindows.hpp"

#include "core/connectors/TimeEntryConnectors.hpp"
#include "core/state/AppState.hpp"
#include "entry/views/YoyoBackWidget.hpp"
#include "entry/views/YoyoFrontWidget.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/reactive/Scheduler.hpp"
#include "platform/ui/PinnedLayout.hpp"

namespace tidemark {

WindowRef makeYoyoOverlayWindow(bool takesKeyboard, bool bypassesWindowManager)
{
    WindowRef window = makeWindow<Window>(WindowKind::overlay);
    // Before its native window is made: a change of its kind makes that again.
    window->setBypassesWindowManager(bypassesWindowManager);
    window->setLevel(WindowLevel::status);
    window->setCanBecomeKey(takesKeyboard);
    window->setIgnoresMouseEvents(!takesKeyboard);
    window->setHasShadow(false);
    window->setJoinsAllSpaces(true);
    window->setReleasesBackingStoreWhenHidden(true);
    // Only as large as what it draws at the moment, nothing while it draws nothing.
    window->setShownRect(QRect());
    return window;
}

QString yoyoOverlayTitle(const char* key)
{
    return QString::fromStdString(localized("Localizable", key, AppInfo::name()));
}

bool hiddenInWindow(const QWidget* view)
{
    const auto* window = qobject_cast<const Window*>(view->window());
    return window && !window->isVisible();
}

WindowRef makeYoyoDragBackWindow(const AppStoreRef& store)
{
    // Moved and resized with every frame of a pull, from the icon in the strip on: no window
    // manager may hold it back, place it inside the work area or stack it below the strip.
    WindowRef window = makeYoyoOverlayWindow(false, true);
    window->setWindowTitle(yoyoOverlayTitle("pull_window_title %@"));
    std::weak_ptr<AppStore> weak = store;
    auto* view = new YoyoBackWidget(store->connect(Connectors::YoyoBackConnector {}), [weak] {
        auto main = weak.lock();
        return main ? Connectors::YoyoBackConnector {}.mapState(main->state())
                    : YoyoBackView::State {};
    });
    view->setObjectName(QStringLiteral("YoyoBackView"));
    addPinnedSubview(window->contentView(), view);
    Window* raw = window.get();
    QObject::connect(raw, &Window::didAppear, view, [view] { view->appeared(); });
    view->setOnPaintedRegionChanged([raw](const QRegion& region, const QRect& drawn) {
        raw->setRegions(std::nullopt, region, drawn);
    });
    raw->setPaintedRegion(QRegion());
    return window;
}

WindowRef makeYoyoDragFrontWindow(const AppStoreRef& store)
{
    WindowRef window = makeYoyoOverlayWindow(true);
    window->setWindowTitle(yoyoOverlayTitle("new_reminder_window_title %@"));
    std::weak_ptr<AppStore> weak = store;
    auto* view = new YoyoFrontWidget(store->connect(Connectors::YoyoFrontConnector {}), [weak] {
        auto main = weak.lock();
        return main ? Connectors::YoyoFrontConnector {}.mapState(main->state())
                    : YoyoFrontView::State {};
    });
    view->setObjectName(QStringLiteral("YoyoFrontView"));
    addPinnedSubview(window->contentView(), view);
    Window* raw = window.get();
    // The card with its shadow is all it shows; without a compositor, the card alone. Where
    // the compositor blurs, it blurs behind the card alone.
    view->setOnRegionsChanged([raw](const OverlayRegions& regions) {
        raw->setRegions(regions.input, regions.painted, regions.drawn, regions.material);
    });
    // Another window took the keyboard: the card goes (and saves what it holds), on the
    // next turn, outside the window's own handling.
    QObject::connect(raw, &Window::didResignKey, view, [weak] {
        rx::mainQueue().post([weak] {
            if (auto main = weak.lock())
                main->dispatch(actions::viewAction(ViewAction::Yoyo {
                    YoyoAction::Drag { YoyoDragAction::IsPresented { false } } }));
        });
    });
    return window;
}

YoyoBackWidget* yoyoBackView(const WindowRef& window)
{
    return window ? window->findChild<YoyoBackWidget*>() : nullptr;
}

YoyoFrontWidget* yoyoFrontView(const WindowRef& window)
{
    return window ? window->findChild<YoyoFrontWidget*>() : nullptr;
}

} // namespace tidemark

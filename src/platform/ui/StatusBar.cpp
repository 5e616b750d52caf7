#include "platform/ui/StatusBar.hpp"

#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/ui/PinnedLayout.hpp"
#include "platform/ui/QtGeometry.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/StatusBarButton.hpp"
#include "platform/ui/StatusItem.hpp"
#include "platform/ui/StripPlacement.hpp"
#include "platform/ui/Window.hpp"
#include "platform/ui/X11Connection.hpp"
#include "platform/ui/X11WindowHints.hpp"
#include "platform/ui/X11WindowManagerWatch.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tidemark {

namespace {

// The strip's window: tells the bar when it is moved, and sets its window-manager type
// before it is first mapped.
class StatusBarWindow final : public QWidget {
public:
    // A plain window made a dock before it maps: a tool window would be made a transient of
    // Qt's unmapped client leader, which mutter reports as invalid at every start; and it is
    // not kept above other windows (docks stand above ordinary windows anyway), so that an
    // active fullscreen window covers it as it covers the desktop's own panels.
    explicit StatusBarWindow(std::function<void()> onMoved)
        : QWidget(nullptr,
            Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
                | Qt::NoDropShadowWindowHint)
        , m_onMoved(std::move(onMoved))
    {
        // A window list or a screen reader names it by its title.
        setWindowTitle(QString::fromStdString(
            localized("Localizable", "status_item_window_title %@", AppInfo::name())));
        setObjectName(QStringLiteral("TidemarkStatusBar"));
        setAttribute(Qt::WA_QuitOnClose, false);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_AlwaysShowToolTips);
        setAutoFillBackground(true);
        setMouseTracking(true);
    }

protected:
    void moveEvent(QMoveEvent* event) override
    {
        QWidget::moveEvent(event);
        m_onMoved();
    }
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        if (!event->spontaneous()) {
            x11::setDockWindowType(this);
            x11::setInitialState(this, { .skipTaskbar = true, .allDesktops = true });
            // The band is reserved as the window maps, so nothing maximised lies under it.
            x11::setTopStrut(this, m_strut);
            QTimer::singleShot(0, this, [this] { x11::setSkipTaskbar(this, true); });
        }
    }

public:
    void setStrut(std::optional<x11::TopStrut> strut)
    {
        if (strut == m_strut)
            return;
        m_strut = strut;
        if (isVisible())
            x11::setTopStrut(this, m_strut);
    }

private:
    std::function<void()> m_onMoved;
    std::optional<x11::TopStrut> m_strut;
};

} // namespace

// --- StatusBar -------------------------------------------------------------------------------

StatusBar::StatusBar()
    : m_window(new StatusBarWindow([this] { onStripMoved(); }))
    , m_bandCheck(new QTimer(this))
{
    // Long enough for a window manager to take a new band into the work area it reports.
    m_bandCheck->setSingleShot(true);
    m_bandCheck->setInterval(1500);
    connect(m_bandCheck, &QTimer::timeout, this, [this] { checkBandKept(); });
    Window::setPanelOwner(m_window);
    auto relayout = [this] {
        // A work area that now counts the band (or no longer does) is news of the window
        // manager: looked at again once it has settled.
        if (m_strut && x11::isAvailable())
            m_bandCheck->start();
        layoutNow();
    };
    auto watchScreen = [this, relayout](QScreen* screen) {
        if (screen) {
            connect(screen, &QScreen::availableGeometryChanged, this, relayout);
            connect(screen, &QScreen::geometryChanged, this, relayout);
        }
    };
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, watchScreen);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, relayout);
}

StatusBar::~StatusBar()
{
    for (StatusItem* item : std::vector<StatusItem*>(m_items))
        item->detach();
    delete m_window;
}

StatusBar& StatusBar::system()
{
    static StatusBar* bar = new StatusBar; // lives as long as the process, like the desktop's
    return *bar;
}

StatusItemRef StatusBar::statusItem(double length)
{
    auto* item = new StatusItem(this, length);
    m_items.push_back(item);
    layoutNow();
    return StatusItemRef(item, [](StatusItem* released) {
        released->detach();
        detail::releaseLater(released);
    });
}

void StatusBar::removeStatusItem(StatusItem* item)
{
    const auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it == m_items.end())
        return;
    m_items.erase(it);
    if (item->m_statusBar == this)
        item->detach();
    layoutNow();
}

Rect StatusBar::frame() const
{
    return fromQt(m_window->geometry());
}

std::vector<StatusItem*> StatusBar::items() const
{
    return m_items;
}

double StatusBar::widthOf(const StatusItem* item) const
{
    if (item->m_length == StatusItem::squareLength)
        return thickness();
    if (item->m_length >= 0)
        return item->m_length;
    return std::max(0, item->m_button->sizeHint().width());
}

void StatusBar::layoutNow()
{
    const int height = int(thickness());
    int x = 0;
    std::vector<std::pair<StatusItem*, int>> shown;
    // The first item stands rightmost: lay them out from the right, in order of making.
    for (StatusItem* item : m_items) {
        if (!item->m_visible) {
            item->m_button->hide();
            continue;
        }
        shown.emplace_back(item, int(std::lround(widthOf(item))));
        x += shown.back().second;
    }
    const int width = x;
    for (const auto& [item, itemWidth] : shown) {
        x -= itemWidth;
        item->m_button->setGeometry(x, 0, itemWidth, height);
        item->m_button->show();
    }
    const std::optional<Screen> screen = Screen::primary();
    const Rect bounds = screen ? screen->frame() : Rect { 0, 0, double(width), double(height) };
    const Rect area = screen ? screen->visibleFrame() : bounds;
    const StripPlacement placement = placeStrip(bounds, area, Size(width, height),
        m_strut ? std::optional<double>(m_strut->bottom) : std::nullopt, m_panelsTop,
        m_bandIgnored);
    m_panelsTop = placement.panelsTop;
    m_placed = toQRect(placement.frame);
    if (m_window->geometry() != m_placed)
        m_window->setGeometry(m_placed);
    // Its own band, under the panels' bands, across the screen as a top panel's: a band as
    // narrow as the strip would have mutter take its width off the work area rather than its
    // height, leaving the maximised window's buttons beside it and pushing the strip, which
    // stands at the work area's right edge, ever further left. The work area's next report
    // counts it.
    const QRect across = toQRect(bounds);
    const std::optional<x11::TopStrut> strut = shown.empty()
        ? std::nullopt
        : std::optional<x11::TopStrut>(
            x11::TopStrut { m_placed.bottom() + 1, across.left(), across.right() + 1 });
    if (strut != m_strut) {
        m_strut = strut;
        static_cast<StatusBarWindow*>(m_window)->setStrut(m_strut);
        // Whether the window manager kept it shows in the work area once it has had its turn.
        if (m_strut && x11::isAvailable())
            m_bandCheck->start();
    }
    if (shown.empty())
        m_window->hide();
    else if (!m_window->isVisible())
        m_window->show();
    reportMoves();
}

void StatusBar::checkBandKept()
{
    const std::optional<Screen> screen = Screen::primary();
    if (!m_strut || !screen || !m_window->isVisible() || !x11::windowManagerRuns())
        return;
    // The work area ends above the band: nobody keeps maximised windows out of it.
    const bool ignored = screen->visibleFrame().minY() < m_strut->bottom - 0.5;
    if (ignored == m_bandIgnored)
        return;
    m_bandIgnored = ignored;
    layoutNow();
}

void StatusBar::onStripMoved()
{
    // A window manager that placed the strip elsewhere (inside the work area, say) is asked
    // once more for the place the strip chose; the answer comes as another move.
    if (m_window->isVisible() && !m_placed.isNull() && m_window->geometry() != m_placed
        && !m_replacePending) {
        m_replacePending = true;
        QTimer::singleShot(0, this, [this] {
            m_replacePending = false;
            if (m_window->isVisible() && m_window->geometry() != m_placed)
                m_window->setGeometry(m_placed);
        });
    }
    reportMoves();
}

void StatusBar::reportMoves()
{
    for (StatusItem* item : std::vector<StatusItem*>(m_items)) {
        const Rect frame = item->frame();
        if (frame != item->m_lastFrame) {
            item->m_lastFrame = frame;
            QPointer<StatusBarButton> button = item->m_button;
            Q_EMIT item->moved();
            if (button)
                Q_EMIT button->moved();
        }
    }
}

} // namespace tidemark

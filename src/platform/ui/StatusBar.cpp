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
#include "platform/ui/X11Compositing.hpp"
#include "platform/ui/X11Connection.hpp"
#include "platform/ui/X11PanelWatch.hpp"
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
#include <utility>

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
    std::optional<x11::TopStrut> strut() const { return m_strut; }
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
    , m_panelsReport(new QTimer(this))
    , m_probeLimit(new QTimer(this))
    , m_recheck(new QTimer(this))
    , m_bandCheck(new QTimer(this))
    , m_redirectCheck(new QTimer(this))
{
    m_clock.start();
    // Long enough for a window manager to take a new band into the work area it reports.
    m_bandCheck->setSingleShot(true);
    m_bandCheck->setInterval(1500);
    connect(m_bandCheck, &QTimer::timeout, this, [this] { checkBandKept(); });
    // The events of one change come together: the work area is read once they are in.
    m_panelsReport->setSingleShot(true);
    m_panelsReport->setInterval(0);
    connect(m_panelsReport, &QTimer::timeout, this, [this] { reportWorkArea(); });
    m_recheck->setSingleShot(true);
    connect(m_recheck, &QTimer::timeout, this, [this] { reportWorkArea(); });
    m_probeLimit->setSingleShot(true);
    m_probeLimit->setInterval(int(PanelsFollower::probeLimit * 1000));
    connect(m_probeLimit, &QTimer::timeout, this, [this] {
        if (const std::optional<Rect> area = reportedWorkArea())
            followPanels(m_panels.probeTimedOut(area->minY()));
    });
    m_panelWatch = x11::watchPanels([this](const x11::PanelNews& news) {
        m_bandsTop = news.bandsTop;
        if (!news.workAreaWritten && !news.topBandsChanged)
            return;
        m_bandsNews = m_bandsNews || news.topBandsChanged;
        m_workAreaWrites += news.workAreaWritten ? 1 : 0;
        m_panelsReport->start();
    });
    // A compositing manager that takes over redirects the strip's window into a pixmap of its
    // own, filled with what the screen showed there (its own black overlay, as KWin resumes),
    // and shows what that holds. The X server tells the window nothing of it, and the strip
    // paints again only when what it shows changes (the countdown's next step). So it is drawn
    // at once as the selection changes hands, and again as soon as its window is found
    // redirected (or no longer): KWin redirects the windows a few hundred milliseconds after
    // it took the selection, once its scene is set up.
    m_redirectCheck->setInterval(redirectCheckMs);
    connect(m_redirectCheck, &QTimer::timeout, this, [this] { checkRedirected(); });
    m_compositorWatch = x11::watchCompositorHandover([this](bool taken) {
        QMetaObject::invokeMethod(
            this, [this, taken] { followCompositorHandover(taken); }, Qt::QueuedConnection);
    });
    Window::setPanelOwner(m_window);
    auto relayout = [this] {
        // A work area that now counts the band (or no longer does) is news of the window
        // manager: looked at again once it has settled.
        if (m_strut && x11::isAvailable())
            m_bandCheck->start();
        m_panelsReport->start();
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
    // Without a band, the work area tells where the panels end: the server's as it stands now
    // (asked only then, not at each change of an item's width), since Qt's copy may be a turn
    // behind or ahead of the reports the panels are followed from.
    if (!m_panels.probing() && !bandInForce()) {
        if (const std::optional<Rect> reported = reportedWorkArea()) {
            m_panels.report(
                reported->minY(), std::nullopt, m_clock.elapsed() / 1000.0, 1, false, bandsTop());
        }
    }
    // Placed under the panels as they were last followed, never from a work area that may
    // count the strip's own band: the next report follows them anew.
    const StripPlacement placement
        = placeStrip(bounds, area, Size(width, height), m_panels.panelsTop(), m_bandIgnored);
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
        // While the band is let go, the next report places the strip and reserves it.
        if (!m_panels.probing()) {
            static_cast<StatusBarWindow*>(m_window)->setStrut(m_strut);
            if (m_strut)
                m_panels.bandChanged(m_strut->bottom, m_clock.elapsed() / 1000.0);
        }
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

std::optional<x11::TopStrut> StatusBar::bandInForce() const
{
    return m_panels.probing() || !m_window->isVisible() ? std::nullopt : m_strut;
}

std::optional<Rect> StatusBar::reportedWorkArea() const
{
    const std::optional<Screen> screen = Screen::primary();
    if (!screen)
        return std::nullopt;
    // The server's work area as it stands now, in the screen's device-independent pixels as
    // Qt keeps the screen's (Qt's copy of it may be a turn behind); Qt's where none is written.
    const Rect bounds = screen->frame();
    Rect area = screen->visibleFrame();
    if (const std::optional<QRect> reported = x11::reportedWorkArea()) {
        const double ratio = screen->devicePixelRatio();
        const Rect scaled(reported->x() / ratio, reported->y() / ratio, reported->width() / ratio,
            reported->height() / ratio);
        if (scaled.intersects(bounds)) {
            const double top = std::max(scaled.minY(), bounds.minY());
            const double left = std::max(scaled.minX(), bounds.minX());
            area = Rect(left, top, std::min(scaled.maxX(), bounds.maxX()) - left,
                std::min(scaled.maxY(), bounds.maxY()) - top);
        }
    }
    return area;
}

void StatusBar::reportWorkArea()
{
    const std::optional<Rect> area = reportedWorkArea();
    if (!area)
        return;
    const std::optional<x11::TopStrut> band = bandInForce();
    const bool bandsNews = std::exchange(m_bandsNews, false);
    const int writes = std::exchange(m_workAreaWrites, 0);
    followPanels(
        m_panels.report(area->minY(), band ? std::optional<double>(band->bottom) : std::nullopt,
            m_clock.elapsed() / 1000.0, writes, bandsNews, bandsTop()));
}

std::optional<double> StatusBar::bandsTop() const
{
    const std::optional<Screen> screen = Screen::primary();
    if (!m_bandsTop || !screen)
        return std::nullopt;
    // In the screen's device-independent pixels, as the work area is; a band that ends above
    // the screen's top leaves it as it is.
    return std::max(*m_bandsTop / screen->devicePixelRatio(), screen->frame().minY());
}

void StatusBar::followPanels(PanelsFollower::Step step)
{
    auto* window = static_cast<StatusBarWindow*>(m_window);
    switch (step) {
    case PanelsFollower::Step::none:
        return;
    case PanelsFollower::Step::recheck: {
        // Looked at again once the band's own change has settled.
        const double left = m_panels.recheckAt() - m_clock.elapsed() / 1000.0;
        m_recheck->start(std::max(0, int(std::ceil(left * 1000))));
        return;
    }
    case PanelsFollower::Step::probe:
        // The strip stays where it stands; the next report places it.
        window->setStrut(std::nullopt);
        m_probeLimit->start();
        return;
    case PanelsFollower::Step::place:
        m_probeLimit->stop();
        layoutNow();
        // The band let go, and placed where it was: reserved again all the same.
        if (window->strut() != m_strut) {
            window->setStrut(m_strut);
            if (m_strut)
                m_panels.bandChanged(m_strut->bottom, m_clock.elapsed() / 1000.0);
        }
        return;
    }
}

void StatusBar::checkBandKept()
{
    const std::optional<Screen> screen = Screen::primary();
    if (!m_strut || !screen || !m_window->isVisible() || !x11::windowManagerRuns())
        return;
    // A band let go for a moment tells nothing of whether it is kept.
    if (m_panels.probing()) {
        m_bandCheck->start();
        return;
    }
    const std::optional<Rect> area = reportedWorkArea();
    if (!area)
        return;
    // The work area ends above the band: nobody keeps maximised windows out of it.
    const bool ignored = area->minY() < m_strut->bottom - 0.5;
    if (ignored == m_bandIgnored)
        return;
    m_bandIgnored = ignored;
    layoutNow();
}

void StatusBar::followCompositorHandover(bool taken)
{
    if (!m_window->isVisible())
        return;
    m_compositorTaken = taken;
    m_sinceHandover.start();
    // Asked first: a window redirected after the question is drawn again as that is found.
    m_redirected = x11::isRedirected(m_window);
    // Painted and sent now, not when the event loop next gets to the repaints it was asked for.
    m_window->repaint();
    if (m_redirected && *m_redirected != taken)
        m_redirectCheck->start();
    else
        m_redirectCheck->stop();
}

void StatusBar::checkRedirected()
{
    if (!m_window->isVisible() || m_sinceHandover.elapsed() > handoverFollowMs) {
        m_redirectCheck->stop();
        return;
    }
    const std::optional<bool> redirected = x11::isRedirected(m_window);
    if (!redirected || redirected == m_redirected)
        return;
    m_redirected = redirected;
    m_window->repaint();
    if (*redirected == m_compositorTaken)
        m_redirectCheck->stop();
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

#pragma once

#include "platform/foundation/Geometry.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "platform/ui/PanelsFollower.hpp"
#include "platform/ui/X11WindowHints.hpp"

#include <QElapsedTimer>
#include <QObject>

#include <QRect>

#include <memory>
#include <optional>
#include <vector>

class QTimer;
class QWidget;

namespace tidemark {

class StatusItem;

using StatusItemRef = std::shared_ptr<StatusItem>;

// A frameless strip at the top right of the primary screen's usable area, a dock above
// ordinary windows that reserves its band (see StripPlacement), holding the status items: the first
// item made stands rightmost, later ones to its left. It is as wide as its items and hidden while
// it holds none. It stands in for a tray because tray protocols deliver no press-and-drag, hover or
// scroll over an icon.
class StatusBar final : public QObject {
    Q_OBJECT
public:
    StatusBar();
    ~StatusBar() override;

    // The bar of the application, made on first use (a Qt application must exist).
    static StatusBar& system();

    StatusItemRef statusItem(double length);
    // Removes the item from the bar at once; releasing its last reference does the same.
    void removeStatusItem(StatusItem* item);

    // The height of the strip and of every item.
    double thickness() const { return 24; }
    // The strip's window; its title is "Tidemark: Status Icon" (the string tables'
    // "status_item_window_title").
    QWidget* window() const { return m_window; }
    Rect frame() const;
    std::vector<StatusItem*> items() const;

    // Lays the items out and places the strip now rather than on the next turn of the loop.
    void layoutNow();

private:
    friend class StatusItem;
    friend class StatusBarButton;
    void onStripMoved();
    void reportMoves();
    double widthOf(const StatusItem* item) const;

    QWidget* m_window = nullptr;
    std::vector<StatusItem*> m_items;
    // Where the strip was placed, the band it reserves and the panels' reservation it was
    // placed under.
    QRect m_placed;
    std::optional<x11::TopStrut> m_strut;
    bool m_replacePending = false;
    // Where the panels end, followed from the work area the window manager reports (and told
    // of its rewrites and of the other programs' bands, on X11); the band is let go for a
    // moment when the report cannot tell.
    void reportWorkArea();
    // The primary screen's work area as the window manager reports it now, where one shows.
    std::optional<Rect> reportedWorkArea() const;
    void followPanels(PanelsFollower::Step step);
    // The band in force: none while the strip reserves none or has let it go.
    std::optional<x11::TopStrut> bandInForce() const;
    PanelsFollower m_panels;
    rx::Cancellable m_panelWatch;
    QTimer* m_panelsReport = nullptr;
    // How often the window manager wrote the work area, and whether another program's window
    // changed its band, since the last report.
    int m_workAreaWrites = 0;
    bool m_bandsNews = false;
    // Where the other programs' bands at the top end, in the server's pixels and in the
    // screen's, where they tell where the panels end.
    std::optional<int> m_bandsTop;
    std::optional<double> bandsTop() const;
    QTimer* m_probeLimit = nullptr;
    QTimer* m_recheck = nullptr;
    QElapsedTimer m_clock;
    // Whether the window manager keeps the strip's band from maximised windows: read back
    // a while after the band last changed, from the work area it reports.
    void checkBandKept();
    bool m_bandIgnored = false;
    QTimer* m_bandCheck = nullptr;
    // As a compositing manager comes or goes, the whole strip is drawn at once; then, until
    // its window is found redirected as the selection says (or for a while at most), looked
    // at again shortly after, and drawn again once it is.
    void followCompositorHandover(bool taken);
    void checkRedirected();
    rx::Cancellable m_compositorWatch;
    QTimer* m_redirectCheck = nullptr;
    QElapsedTimer m_sinceHandover;
    bool m_compositorTaken = false;
    std::optional<bool> m_redirected;
    static constexpr int handoverFollowMs = 5000;
    static constexpr int redirectCheckMs = 50;
};

} // namespace tidemark

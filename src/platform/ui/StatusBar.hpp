#pragma once

#include "platform/foundation/Geometry.hpp"
#include "platform/ui/X11WindowHints.hpp"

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
    std::optional<double> m_panelsTop;
    bool m_replacePending = false;
    // Whether the window manager keeps the strip's band from maximised windows: read back
    // a while after the band last changed, from the work area it reports.
    void checkBandKept();
    bool m_bandIgnored = false;
    QTimer* m_bandCheck = nullptr;
};

} // namespace tidemark

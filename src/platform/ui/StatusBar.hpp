#pragma once

#include "platform/foundation/Geometry.hpp"

#include <QObject>

#include <memory>
#include <vector>

class QWidget;

namespace tidemark {

class StatusItem;

using StatusItemRef = std::shared_ptr<StatusItem>;

// A frameless strip at the top right of the primary screen's usable area, above every other
// window, holding the status items: the first item made stands rightmost, later ones to its
// left. It is as wide as its items and hidden while it holds none. It stands in for a tray
// because tray protocols deliver no press-and-drag, hover or scroll over an icon.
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
    // The strip's window; its title is "Tidemark status bar".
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
};

} // namespace tidemark

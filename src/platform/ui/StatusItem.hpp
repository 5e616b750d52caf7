#pragma once

#include "platform/foundation/Geometry.hpp"
#include "platform/ui/StatusBar.hpp"
#include "platform/ui/StatusBarButton.hpp"

#include <QObject>
#include <QPointer>

namespace tidemark {

// One item of the status bar. Made by StatusBar::statusItem; releasing the last reference
// removes it from the bar.
class StatusItem final : public QObject {
    Q_OBJECT
public:
    // The item is as wide as its content wants.
    static constexpr double variableLength = -1.0;
    // The item is as wide as the bar is high.
    static constexpr double squareLength = -2.0;

    ~StatusItem() override;

    double length() const { return m_length; }
    void setLength(double length);
    // The button's window is the status bar's strip. Null once the item left its bar.
    StatusBarButton* button() const { return m_button; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    // The button's frame in screen coordinates.
    Rect frame() const;
    StatusBar* statusBar() const { return m_statusBar; }

Q_SIGNALS:
    // The item's frame on screen changed: the strip moved or the items around it resized.
    void moved();

private:
    friend class StatusBar;
    StatusItem(StatusBar* statusBar, double length);
    void detach();

    QPointer<StatusBar> m_statusBar;
    StatusBarButton* m_button = nullptr;
    double m_length;
    bool m_visible = true;
    Rect m_lastFrame;
};

} // namespace tidemark

#pragma once

#include "platform/foundation/Geometry.hpp"

#include <QWidget>

namespace tidemark {

// The clickable area of a status item. Views hosted in it (addPinnedSubview) fill it and get
// every press, drag, release, hover and wheel event over it; a drag that leaves the strip
// keeps going to the view that was pressed until the button is released.
class StatusBarButton final : public QWidget {
    Q_OBJECT
public:
    explicit StatusBarButton(QWidget* parent);

    // The highlight shows the item as selected, for example while its panel is open.
    bool isHighlighted() const { return m_highlighted; }
    void highlight(bool highlighted);

    // The button's frame in screen coordinates.
    Rect frameInScreen() const;

Q_SIGNALS:
    // The preferred size of the hosted content changed.
    void contentSizeChanged();
    // The button's frame on screen changed (its item's `moved`), for the views it hosts.
    void moved();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_highlighted = false;
};

} // namespace tidemark

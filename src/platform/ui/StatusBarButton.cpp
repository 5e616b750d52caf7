#include "platform/ui/StatusBarButton.hpp"

#include "platform/ui/QtGeometry.hpp"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace tidemark {

StatusBarButton::StatusBarButton(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

void StatusBarButton::highlight(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

Rect StatusBarButton::frameInScreen() const
{
    return { fromQt(mapToGlobal(QPoint(0, 0))), fromQt(size()) };
}

bool StatusBarButton::event(QEvent* event)
{
    // Hosted views see the pointer move over them with no button held (hover).
    if (event->type() == QEvent::ChildAdded) {
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            child->setMouseTracking(true);
    }
    const bool handled = QWidget::event(event);
    // A hosted view that changes its preferred size asks its container for a new layout.
    if (event->type() == QEvent::LayoutRequest)
        Q_EMIT contentSizeChanged();
    return handled;
}

void StatusBarButton::paintEvent(QPaintEvent*)
{
    if (!m_highlighted)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = palette().color(QPalette::Highlight);
    colour.setAlphaF(0.35f);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(1, 2, -1, -2), 4, 4);
    painter.fillPath(path, colour);
}

} // namespace tidemark

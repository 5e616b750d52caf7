/*
 * Overlays a border on a content view as a child widget. The constructor sizes the overlay to the
 * content and filters the content's events. The filter keeps the overlay at the content's size and
 * above any child added later, and paintEvent draws the border in the view's current colour
 * scheme.
 */
#include "toolkit/VisualEffectBorderViewModifier.hpp"

#include "platform/ui/ColorScheme.hpp"
#include "toolkit/VisualEffectBorder.hpp"

#include <QEvent>
#include <QPainter>

namespace tidemark {

VisualEffectBorderViewModifier::VisualEffectBorderViewModifier(
    QWidget* content, double borderWidth, double cornerRadius, double opacity)
    : QWidget(content)
    , m_borderWidth(borderWidth)
    , m_cornerRadius(cornerRadius)
    , m_opacity(opacity)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(content->rect());
    // Filtering the parent is what lets eventFilter follow the content's resizes and the children
    // added to it.
    content->installEventFilter(this);
    // Raised at once so it sits above the children the content already has.
    raise();
    show();
}

void VisualEffectBorderViewModifier::setOpacity(double opacity)
{
    // An unchanged opacity skips the repaint.
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

void VisualEffectBorderViewModifier::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintVisualEffectBorder(
        painter, QRectF(rect()), m_borderWidth, m_cornerRadius, m_opacity, colorScheme(this));
}

bool VisualEffectBorderViewModifier::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent()) {
        // A child added after the overlay would stack above it, so each ChildAdded raises the
        // overlay again, keeping the border drawn over everything.
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded)
            raise();
    }
    // Returns false, so the content still handles each of these events itself.
    return false;
}

} // namespace tidemark

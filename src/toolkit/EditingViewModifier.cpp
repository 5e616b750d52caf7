/*
 * Wraps content in a padded vertical layout and paints the editing plate behind it while
 * showsPlate holds: while editing, or, with hover highlighting on, while the pointer is over it.
 * setEditing and the enter and leave handlers change those two flags and repaint only when one
 * actually changes.
 */
#include "toolkit/EditingViewModifier.hpp"

#include "toolkit/EditingHighlight.hpp"

#include <QPainter>
#include <QVBoxLayout>

namespace tidemark {

EditingViewModifier::EditingViewModifier(
    QWidget* content, bool isEditing, const QColor& color, bool highlightOnHover, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_isEditing(isEditing)
    , m_color(color)
    , m_highlightOnHover(highlightOnHover)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(
        horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    layout->setSpacing(0);
    layout->addWidget(content);
}

void EditingViewModifier::setEditing(bool isEditing)
{
    if (isEditing == m_isEditing)
        return;
    m_isEditing = isEditing;
    update();
}

void EditingViewModifier::paintEvent(QPaintEvent*)
{
    if (!showsPlate())
        return;
    QPainter painter(this);
    // An invalid colour falls back to the palette's window text colour, read again at each paint.
    paintEditingPlate(painter, QRectF(rect()),
        m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
}

void EditingViewModifier::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void EditingViewModifier::leaveEvent(QEvent* event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

void EditingViewModifier::setHovering(bool hovering)
{
    // Without hover highlighting the flag stays false, so only editing shows the plate.
    if (!m_highlightOnHover || hovering == m_privateIsEditing)
        return;
    m_privateIsEditing = hovering;
    update();
}

} // namespace tidemark

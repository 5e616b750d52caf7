/*
 * Shows a ClockFace as a widget: every change the face reports schedules a repaint, and each paint
 * hands it the whole rect and the current colours.
 */
#include "toolkit/ClockView.hpp"

#include <QPainter>

namespace tidemark {

ClockView::ClockView(double anchorDiamenter, const Hand& hour, const Hand& minute, QWidget* parent,
    FrameClock* clock)
    : QWidget(parent)
    , m_face(anchorDiamenter, hour, minute, clock)
{
    m_face.setChangeHandler([this] { update(); });
}

void ClockView::setColor(const QColor& color)
{
    // Setting the same colour again skips the repaint.
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void ClockView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colors = palette();
    m_face.paint(painter, QRectF(rect()),
        m_color.isValid() ? m_color : colors.color(QPalette::WindowText),
        colors.color(QPalette::Window));
}

} // namespace tidemark

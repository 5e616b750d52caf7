#pragma once

#include "toolkit/ClockFace.hpp"

#include <QColor>
#include <QWidget>

namespace tidemark {

// The clock as a widget: the disc fills the space offered to it, in the palette's text colour
// unless another is set; the hands are in the palette's window colour. It has no size of its
// own.
class ClockView final : public QWidget {
public:
    using Hand = ClockHand;

    ClockView(double anchorDiamenter, const Hand& hour, const Hand& minute,
        QWidget* parent = nullptr, FrameClock* clock = nullptr);

    double anchorDiamenter() const { return m_face.anchorDiamenter(); }
    void setAnchorDiamenter(double diameter) { m_face.setAnchorDiamenter(diameter); }
    const Hand& hour() const { return m_face.hour(); }
    const Hand& minute() const { return m_face.minute(); }
    void setHour(const Hand& hand) { m_face.setHour(hand); }
    void setMinute(const Hand& hand) { m_face.setMinute(hand); }
    Angle hourAngle() const { return m_face.hourAngle(); }
    Angle minuteAngle() const { return m_face.minuteAngle(); }

    // The face's colour; an invalid colour returns to the palette's text colour.
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ClockFace m_face;
    QColor m_color;
};

} // namespace tidemark

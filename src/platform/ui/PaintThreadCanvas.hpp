#pragma once

#include <QImage>
#include <QRegion>

#include <functional>

class QPainter;
class QWidget;

namespace tidemark {

// Paints a widget's region on the paint thread into an image of its own, then draws that
// over what lies beneath the widget, rectangle by rectangle. Call `paint` from the widget's
// paintEvent.
class PaintThreadCanvas {
public:
    // `draw` gets a painter in the widget's coordinates, clipped to `region`, on a clear
    // (transparent) image; it runs on the paint thread while this one waits.
    void paint(QWidget* widget, const QRegion& region, const std::function<void(QPainter&)>& draw);
    // Lets the image go; the next paint makes a new one.
    void release() { m_image = QImage(); }
    // Bytes held between paints.
    qsizetype bytes() const { return m_image.sizeInBytes(); }

private:
    QImage m_image;
};

} // namespace tidemark

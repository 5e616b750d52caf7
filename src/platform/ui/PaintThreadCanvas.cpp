#include "platform/ui/PaintThreadCanvas.hpp"

#include "platform/ui/PaintThread.hpp"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include <sys/mman.h>

namespace tidemark {

namespace {

// An image in pages of its own, given back to the system when it goes: from the heap, the
// images of a pull (a new one every few frames as the shape grows) stayed behind in it as
// free space the program kept.
QImage mappedImage(int width, int height)
{
    const qsizetype stride = qsizetype(width) * 4;
    const std::size_t bytes = std::size_t(stride) * std::size_t(height);
    void* pages = bytes > 0
        ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
        : MAP_FAILED;
    if (pages == MAP_FAILED)
        return QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    struct Mapping {
        void* pages;
        std::size_t bytes;
    };
    return QImage(
        static_cast<uchar*>(pages), width, height, stride, QImage::Format_ARGB32_Premultiplied,
        [](void* info) {
            auto* mapping = static_cast<Mapping*>(info);
            munmap(mapping->pages, mapping->bytes);
            delete mapping;
        },
        new Mapping { pages, bytes });
}

} // namespace

void PaintThreadCanvas::paint(
    QWidget* widget, const QRegion& region, const std::function<void(QPainter&)>& draw)
{
    const QRect bounds = region.boundingRect();
    if (bounds.isEmpty())
        return;
    const qreal ratio = widget->devicePixelRatioF();
    const int width = int(std::ceil(bounds.width() * ratio));
    const int height = int(std::ceil(bounds.height() * ratio));
    // The image only grows (a pull grows frame by frame); a hidden window lets it go.
    if (m_image.isNull() || m_image.width() < width || m_image.height() < height
        || m_image.devicePixelRatio() != ratio) {
        // In steps of 64 pixels: a growing shape makes a new image every few frames, not
        // every frame.
        const auto step = [](int pixels) { return (pixels + 63) / 64 * 64; };
        const bool sameRatio = !m_image.isNull() && m_image.devicePixelRatio() == ratio;
        m_image = mappedImage(step(sameRatio ? std::max(width, m_image.width()) : width),
            step(sameRatio ? std::max(height, m_image.height()) : height));
        m_image.setDevicePixelRatio(ratio);
    }
    const QRegion local = region.translated(-bounds.topLeft());
    const QFont font = widget->font();
    runOnPaintThread([&] {
        QPainter painter(&m_image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& rect : local)
            painter.fillRect(rect, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setFont(font);
        painter.setClipRegion(local);
        painter.translate(-bounds.topLeft());
        draw(painter);
    });
    QPainter painter(widget);
    drawImageByRects(painter, bounds.topLeft(), m_image, region);
}

} // namespace tidemark

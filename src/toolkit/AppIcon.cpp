/*
 * Draws the catalog's image stretched to the widget's frame. With the image it hints a 128-pixel
 * square; without it, it takes a fixed zero size.
 */
#include "toolkit/AppIcon.hpp"

#include <QPainter>

#include <algorithm>

namespace tidemark {

AppIcon::AppIcon(const AssetCatalog& catalog, QWidget* parent)
    : QWidget(parent)
    , m_image(catalog.image("AppIcon"))
{
    if (!m_image)
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize AppIcon::sizeHint() const
{
    return m_image ? QSize(128, 128) : QSize(0, 0);
}

QSize AppIcon::minimumSizeHint() const
{
    return { 0, 0 };
}

void AppIcon::paintEvent(QPaintEvent*)
{
    if (!m_image || width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn square at the larger side, then scaled to the frame: stretched, never letterboxed.
    const int side = std::max(width(), height());
    // For example, a 200 by 100 frame draws the image at 200 by 200 and then scales it by 1 and
    // 0.5.
    painter.scale(double(width()) / side, double(height()) / side);
    m_image->paint(&painter, QRect(0, 0, side, side));
}

} // namespace tidemark

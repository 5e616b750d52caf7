/*
 * Small helpers for widgets and images: hover callbacks, placing a box inside bounds, cutting a
 * mask shape out of an image or out of a widget's drawing, sizing a window to its content, and
 * choosing how a window's layout limits its size. eraseWithMask uses alignedRect to place the
 * mask, and reverseMask installs its effect on the widget it is given.
 */
#include "toolkit/ViewExtensions.hpp"

#include "toolkit/Availability.hpp"
#include "toolkit/HoveringEventsView.hpp"
#include "toolkit/ReverseMaskEffect.hpp"

#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace tidemark {

HoveringEventsView* onHoverEvents(QWidget* view, std::function<void(bool)> perform)
{
    return new HoveringEventsView(view, std::move(perform));
}

QRectF alignedRect(const QSizeF& size, const QRectF& bounds, Qt::Alignment alignment)
{
    // Centred unless a flag says otherwise: a 10 × 10 box in bounds 0, 0, 100 × 50 lands at 45,
    // 20, and with AlignRight | AlignBottom at 90, 40.
    double x = bounds.x() + (bounds.width() - size.width()) / 2;
    double y = bounds.y() + (bounds.height() - size.height()) / 2;
    if (alignment & Qt::AlignLeft)
        x = bounds.left();
    else if (alignment & Qt::AlignRight)
        x = bounds.right() - size.width();
    if (alignment & Qt::AlignTop)
        y = bounds.top();
    else if (alignment & Qt::AlignBottom)
        y = bounds.bottom() - size.height();
    return { x, y, size.width(), size.height() };
}

void eraseWithMask(
    QImage& image, const QRectF& bounds, Qt::Alignment alignment, const MaskShape& mask)
{
    if (!mask.paint || image.isNull())
        return;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF imageSize = image.deviceIndependentSize();
    // Maps bounds coordinates onto the image's device-independent size, so the mask is drawn in
    // view units; the 1e-9 floor avoids dividing by a zero width or height.
    painter.scale(imageSize.width() / std::max(bounds.width(), 1e-9),
        imageSize.height() / std::max(bounds.height(), 1e-9));
    painter.translate(-bounds.topLeft());
    // DestinationOut clears the image's alpha wherever the mask paints, so the shape becomes a
    // hole and the rest of the image stays.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    // An empty mask size makes the mask fill the whole bounds.
    const QRectF frame = mask.size.isEmpty() ? bounds : alignedRect(mask.size, bounds, alignment);
    mask.paint(painter, frame);
}

ReverseMaskEffect* reverseMask(QWidget* view, Qt::Alignment alignment, MaskShape mask)
{
    auto* effect = new ReverseMaskEffect(alignment, std::move(mask), view);
    // The widget takes ownership of the effect and replaces any effect it had before.
    view->setGraphicsEffect(effect);
    return effect;
}

void resizeToContent(QWidget* window)
{
    window->ensurePolished();
    QLayout* layout = window->layout();
    if (layout)
        layout->activate(); // sets the window's limits from its content
    QSize size = window->sizeHint();
    if (!size.isValid()) {
        // Nothing to go by but the children's places, which adjustSize takes.
        window->adjustSize();
        return;
    }
    // As adjustSize: a window that may grow gets a little room (and no screen's bound).
    const Qt::Orientations expanding
        = layout ? layout->expandingDirections() : window->sizePolicy().expandingDirections();
    if (expanding & Qt::Horizontal)
        size.setWidth(std::max(size.width(), 200));
    // The height for the width the window will have, not for the one its content prefers.
    size.setWidth(std::clamp(size.width(), window->minimumWidth(), window->maximumWidth()));
    if (window->hasHeightForWidth()) {
        const int height = window->heightForWidth(size.width());
        if (height >= 0)
            size.setHeight(height);
    }
    if (expanding & Qt::Vertical)
        size.setHeight(std::max(size.height(), 100));
    size.setHeight(std::clamp(size.height(), window->minimumHeight(), window->maximumHeight()));
    window->resize(size);
}

void availableWindowResizability(QWidget* window, WindowResizability_Available resizability)
{
    // Leaves the window unchanged when there is none, when it has no layout, or when the running
    // system doesn't allow the newer facility.
    if (!window || !window->layout()
        || !allowsNewerFacility(window, AvailabilityTest::runningSystem))
        return;
    switch (resizability) {
    case WindowResizability_Available::automatic:
        window->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
        break;
    case WindowResizability_Available::contentSize:
        // SetFixedSize pins the window to its layout's size hint; SetMinimumSize below lets it
        // grow but never shrink past the layout's minimum.
        window->layout()->setSizeConstraint(QLayout::SetFixedSize);
        break;
    case WindowResizability_Available::contentMinSize:
        window->layout()->setSizeConstraint(QLayout::SetMinimumSize);
        break;
    }
}

} // namespace tidemark

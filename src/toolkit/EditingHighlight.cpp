#include "toolkit/EditingHighlight.hpp"

#include "platform/ui/ColorScheme.hpp"
#include "toolkit/ContinuousCorners.hpp"
#include "toolkit/EditingViewModifier.hpp"

#include <QPainter>

namespace tidemark {

void paintEditingPlate(QPainter& painter, const QRectF& rect, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(rect, EditingViewModifier::cornerRadius),
        withOpacity(color, EditingViewModifier::plateOpacity));
    painter.restore();
}

} // namespace tidemark

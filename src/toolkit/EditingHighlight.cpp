#include "toolkit/EditingHighlight.hpp"

#include "platform/ui/ColorScheme.hpp"
#include "toolkit/ContinuousCorners.hpp"
#include "toolkit/EditingViewModifier.hpp"

#include <QPainter>

namespace tidemark {

void paintEditingPlate(QPainter& painter, const QRectF& rect, const QColor& color)
{
    // From kept corners where it lies on whole device pixels, as the button plates beside it.
    fillContinuousRoundedRect(painter, rect, EditingViewModifier::cornerRadius,
        withOpacity(color, EditingViewModifier::plateOpacity));
}

} // namespace tidemark

/*
 * A widget counts as watched when it is shown in a window that goes on screen.
 */
#include "platform/ui/Watched.hpp"

#include <QWidget>

namespace tidemark {

bool changesAreWatched(const QWidget* widget)
{
    return widget && widget->isVisible()
        && !widget->window()->testAttribute(Qt::WA_DontShowOnScreen);
}

} // namespace tidemark

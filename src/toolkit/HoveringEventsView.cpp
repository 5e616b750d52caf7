/*
 * Reports pointer entry and exit on a view by filtering its Enter and Leave events into the
 * action, as true and false.
 */
#include "toolkit/HoveringEventsView.hpp"

#include <QEvent>

namespace tidemark {

HoveringEventsView::HoveringEventsView(QWidget* view, std::function<void(bool)> action)
    : QObject(view)
    , m_action(std::move(action))
{
    view->installEventFilter(this);
}

bool HoveringEventsView::eventFilter(QObject*, QEvent* event)
{
    if (!m_action)
        return false;
    if (event->type() == QEvent::Enter)
        m_action(true);
    else if (event->type() == QEvent::Leave)
        m_action(false);
    return false;
}

} // namespace tidemark

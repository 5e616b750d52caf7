/*
 * Each item owns a button placed in its bar's strip window. Changing its length or visibility asks
 * the bar to lay out again at once. Leaving the bar, by destruction or by detach, hides the button
 * and hands it off to be released later.
 */
#include "platform/ui/StatusItem.hpp"

#include "platform/ui/StatusBarButton.hpp"
#include "platform/ui/Window.hpp"

namespace tidemark {

StatusItem::StatusItem(StatusBar* statusBar, double length)
    : m_statusBar(statusBar)
    , m_button(new StatusBarButton(statusBar->window()))
    , m_length(length)
{
    connect(m_button, &StatusBarButton::contentSizeChanged, this, [this] {
        // Only a variable-length item takes its width from its content, so other items ignore
        // content size changes.
        if (m_statusBar && m_length == variableLength)
            m_statusBar->layoutNow();
    });
}

StatusItem::~StatusItem()
{
    detach();
    delete m_button;
}

void StatusItem::detach()
{
    if (m_statusBar) {
        // The bar pointer is cleared before the bar is told, so detach entered again during
        // removal skips this step.
        StatusBar* bar = m_statusBar;
        m_statusBar = nullptr;
        bar->removeStatusItem(this);
    }
    if (m_button) {
        m_button->hide();
        // Views in the button may be handling the very event that released the item.
        m_button->setParent(nullptr);
        detail::releaseLater(m_button);
        m_button = nullptr;
    }
}

void StatusItem::setLength(double length)
{
    if (length == m_length)
        return;
    m_length = length;
    if (m_statusBar)
        m_statusBar->layoutNow();
}

void StatusItem::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (m_statusBar)
        m_statusBar->layoutNow();
}

Rect StatusItem::frame() const
{
    // An item that left its bar has no button and reports an empty rect.
    return m_button ? m_button->frameInScreen() : Rect {};
}

} // namespace tidemark

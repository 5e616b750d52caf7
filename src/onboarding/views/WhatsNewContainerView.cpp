/*
 * Wraps a WhatsNewView as the what's-new window's content and names it with the window's title for
 * accessibility.
 */
#include "onboarding/views/WhatsNewContainerView.hpp"

#include "onboarding/views/WhatsNewView.hpp"
#include "onboarding/views/WhatsNewWindow.hpp"
#include "platform/ui/PinnedLayout.hpp"

namespace tidemark {

WhatsNewContainerView::WhatsNewContainerView(QWidget* parent)
    : QWidget(parent)
    , m_view(new WhatsNewView)
{
    setAccessibleName(whatsNewTitle());
    addPinnedSubview(this, m_view);
}

// The store is not used.
QWidget* makeWhatsNewContainerView(const AppStoreRef&)
{
    return new WhatsNewContainerView;
}

} // namespace tidemark

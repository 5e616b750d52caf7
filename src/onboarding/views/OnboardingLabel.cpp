/*
 * Stacks an optional icon over a wrapped, centred large-title label, with the onboarding spacing
 * between them and no outer margins.
 */
#include "onboarding/views/OnboardingLabel.hpp"

#include "onboarding/OnboardingLayout.hpp"
#include "onboarding/views/OnboardingPageLayout.hpp"
#include "onboarding/views/StyledLabel.hpp"

#include <QVBoxLayout>

namespace tidemark {

OnboardingLabel::OnboardingLabel(QWidget* icon, const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_title(new StyledLabel(title, TextStyle::largeTitle, true, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(px(OnboardingLayout::spacing));
    if (m_icon) {
        // The icon is reparented, so this widget owns it; with a null icon, only the title is laid
        // out.
        m_icon->setParent(this);
        layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    }
    // Centred as text within its lines as well as in the layout, so a wrapped title stays centred.
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setWordWrap(true);
    layout->addWidget(m_title, 0, Qt::AlignHCenter);
}

} // namespace tidemark

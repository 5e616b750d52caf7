/*
 * Lays a back and a forward chevron at the two ends of a row, vertically centred. Each click runs
 * the matching action only when one is set. setActions hides the chevron of an absent action and
 * lays the row out again. A mask limits mouse input to the chevrons that are visible.
 */
#include "onboarding/views/WhatsNewControls.hpp"

#include "onboarding/views/ChevronButton.hpp"
#include "onboarding/views/OnboardingPageLayout.hpp"

#include <QRegion>

namespace tidemark {

WhatsNewControls::WhatsNewControls(QWidget* parent)
    : QWidget(parent)
    , m_back(new ChevronButton(
          Symbol::chevronCompactLeft, tableText("Navigation", "back_button_label"), this))
    , m_forward(new ChevronButton(
          Symbol::chevronCompactRight, tableText("Navigation", "continue_button_label"), this))
{
    // An action may be empty, and then its chevron is hidden, but a call is still guarded.
    QObject::connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (m_backAction)
            m_backAction();
    });
    QObject::connect(m_forward, &QAbstractButton::clicked, this, [this] {
        if (m_forwardAction)
            m_forwardAction();
    });
}

void WhatsNewControls::setActions(
    std::function<void()> backAction, std::function<void()> forwardAction)
{
    m_backAction = std::move(backAction);
    m_forwardAction = std::move(forwardAction);
    m_back->setVisible(bool(m_backAction));
    m_forward->setVisible(bool(m_forwardAction));
    layoutButtons();
}

void WhatsNewControls::resizeEvent(QResizeEvent*)
{
    layoutButtons();
}

void WhatsNewControls::layoutButtons()
{
    // Both chevrons take the back chevron's size hint, so they line up at one height.
    const QSize size = m_back->sizeHint();
    const int y = (height() - size.height()) / 2;
    m_back->setGeometry(QRect(QPoint(0, y), size));
    m_forward->setGeometry(QRect(QPoint(width() - size.width(), y), size));
    // Only the chevrons take the mouse: a swipe between them reaches the pages.
    QRegion region;
    for (ChevronButton* button : { m_back, m_forward }) {
        if (!button->isHidden())
            region += button->geometry();
    }
    // An empty mask would be no mask at all: without a chevron the row is out of the way.
    if (!region.isEmpty())
        setMask(region);
    // With no chevron visible, any mask set earlier stays, but the whole row then lets the mouse
    // through; once a chevron returns, the flag is cleared.
    setAttribute(Qt::WA_TransparentForMouseEvents, region.isEmpty());
}

} // namespace tidemark

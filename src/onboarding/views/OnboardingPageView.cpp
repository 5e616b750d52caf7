#include "onboarding/views/OnboardingPageView.hpp"

#include "onboarding/OnboardingLayout.hpp"
#include "onboarding/views/OnboardingLabel.hpp"
#include "onboarding/views/OnboardingPageLayout.hpp"
#include "platform/ui/PinnedLayout.hpp"
#include "toolkit/ListAppearance.hpp"
#include "toolkit/MaterialView.hpp"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tidemark {

OnboardingPageView::OnboardingPageView(
    QWidget* content, OnboardingLabel* titleLabel, QWidget* subtitle, QWidget* parent)
    : QWidget(parent)
    , m_header(new QWidget(this))
    , m_scrollArea(new QScrollArea(this))
    , m_form(new QWidget)
    , m_content(content)
    , m_headerSpace(new QWidget)
{
    // The form: below the header's room, 160 in from each side, 60 clear at the bottom.
    auto* form = new QVBoxLayout(m_form);
    const int side = px(OnboardingLayout::formHorizontalPadding);
    form->setContentsMargins(side, 0, side, px(verticalPadding));
    form->setSpacing(px(OnboardingLayout::sectionSpacing / 2));
    form->addWidget(m_headerSpace);
    if (m_content)
        form->addWidget(m_content);
    form->addStretch(1);

    m_scrollArea->setFrameShape(QFrame::NoFrame);
    // Not a stop of Tab's: it would take the keyboard and show nothing of it.
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A form that does not fit (a window shrunk to a small screen, a large text) shows that
    // it scrolls.
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    useSlimScroller(m_scrollArea);
    m_scrollArea->setWidget(m_form);
    // The window's material shows through: the scroll area fills neither its viewport nor
    // the form it was given.
    hideListBackground(m_scrollArea);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    m_form->setAutoFillBackground(false);
    addPinnedSubview(this, m_scrollArea);

    // The header stands over the scroll area, so the form passes beneath it.
    visualEffectBackground(m_header, Material::underWindowBackground, BlendingMode::behindWindow);
    auto* header = new QVBoxLayout(m_header);
    header->setContentsMargins(px(horizontalPadding), px(verticalPadding), px(horizontalPadding),
        px(OnboardingLayout::sectionSpacing / 2));
    header->setSpacing(px(OnboardingLayout::spacing));
    if (titleLabel)
        header->addWidget(titleLabel);
    if (auto* label = qobject_cast<QLabel*>(subtitle)) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    if (subtitle)
        header->addWidget(subtitle);
    m_header->installEventFilter(this);
    m_header->raise();
}

void OnboardingPageView::layoutHeader()
{
    QLayout* layout = m_header->layout();
    layout->activate();
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width())
                                                   : layout->totalSizeHint().height();
    if (m_header->geometry() != QRect(0, 0, width(), height))
        m_header->setGeometry(0, 0, width(), height);
    if (m_headerSpace->height() != height)
        m_headerSpace->setFixedHeight(height);
}

void OnboardingPageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutHeader();
}

bool OnboardingPageView::eventFilter(QObject* watched, QEvent* event)
{
    // The header's labels take their fonts when first shown: its height follows them.
    if (watched == m_header && (event->type() == QEvent::LayoutRequest))
        layoutHeader();
    return QWidget::eventFilter(watched, event);
}

} // namespace tidemark

#include "onboarding/views/WhatsNewView.hpp"

#include "onboarding/views/OnboardingPageLayout.hpp"
#include "onboarding/views/StyledLabel.hpp"
#include "onboarding/views/WhatsNewControls.hpp"
#include "onboarding/views/WhatsNewPage.hpp"
#include "onboarding/views/WhatsNewRootView.hpp"
#include "onboarding/views/WhatsNewWindow.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/ui/PinnedLayout.hpp"
#include "platform/ui/TransitionPresenter.hpp"
#include "platform/ui/Watched.hpp"
#include "toolkit/ALPageController.hpp"
#include "toolkit/MaterialView.hpp"
#include "toolkit/PageControllerView.hpp"

#include <QEvent>
#include <QShortcut>

namespace tidemark {

WhatsNewView::WhatsNewView(QWidget* parent)
    : QWidget(parent)
    , m_controls(new WhatsNewControls)
    , m_indicator(new StyledLabel(QString(), TextStyle::footnote, false))
{
    setAccessibleName(whatsNewTitle());
    visualEffectBackground(this, Material::underWindowBackground, BlendingMode::behindWindow);
    std::vector<QWidget*> pages {
        new WhatsNewRootView(WhatsNewLayout::iconLength),
        makeWhatsNewRedesign(),
        makeWhatsNewAppleRemindersList(),
    };
    m_pageCount = int(pages.size());
    const Binding<int> selection {
        [this] { return m_selectedIndex; },
        [this](const int& index) { setSelectedIndex(index); },
    };
    m_pager = new PageControllerView(selection, std::move(pages), true, this);
    addPinnedSubview(this, m_pager);

    m_controls->setParent(this);
    m_indicator->setParent(this);
    m_indicator->setSecondary(true);
    m_indicator->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    m_indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_indicatorPresence = std::make_unique<TransitionPresenter>(
        m_indicator, Transition::fade(), false, TransitionPresenter::EffectAtRest::removed);

    for (const auto& [key, forward] :
        { std::pair { Qt::Key_Left, false }, { Qt::Key_Right, true } }) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        // A copy: clang 14 does not capture a structured binding.
        QObject::connect(shortcut, &QShortcut::activated, this, [this, forward = forward] {
            if (forward)
                goForward();
            else
                goBack();
        });
    }

    // Its smallest size is its window's, which knows the work area it is shown in and the frame
    // around it (WhatsNewWindow): a minimum of the view's own, taken from a screen before the
    // window was framed, held the window larger than the room the work area had.
    render(false);
}

WhatsNewView::~WhatsNewView() = default;

const Animated<double>& WhatsNewView::indicatorOpacity() const
{
    return m_indicatorPresence->presence();
}

void WhatsNewView::setSelectedIndex(int index)
{
    if (index < 0 || index >= m_pageCount || index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    // The page indicator fades in and out where someone sees it; elsewhere (the window not
    // shown yet, a picture of it) it stands as the page has it.
    render(changesAreWatched(this));
    m_pager->update();
}

void WhatsNewView::goBack()
{
    setSelectedIndex(whatsNewPageBack(m_selectedIndex));
}

void WhatsNewView::goForward()
{
    setSelectedIndex(whatsNewPageForward(m_selectedIndex, m_pageCount));
}

void WhatsNewView::render(bool animated)
{
    const WhatsNewControlsState state = whatsNewControls(m_selectedIndex, m_pageCount);
    m_controls->setActions(state.showsBack ? std::function<void()>([this] { goBack(); }) : nullptr,
        state.showsForward ? std::function<void()>([this] { goForward(); }) : nullptr);
    // The indicator keeps its text while it fades out on the title page.
    if (state.indicatorPage > 0)
        m_indicator->setText(QString::fromStdString(localized(
            "WhatsNew", "page_indicator %d %d", state.indicatorPage, state.indicatorLastPage)));
    m_indicator->setAccessibleName(m_indicator->text());
    m_indicatorPresence->setPresented(state.indicatorOpacity > 0,
        animated ? std::optional<Animation>(Animation::defaultAnimation()) : std::nullopt);
    layoutOverlays();
}

void WhatsNewView::layoutOverlays()
{
    using namespace WhatsNewLayout;
    const int controlsHeight = px(controlHeight);
    const int bottom = height() - px(verticalPadding + bottomPadding);
    m_controls->setGeometry(px(horizontalPadding), bottom - controlsHeight,
        width() - 2 * px(horizontalPadding), controlsHeight);
    const int indicatorHeight = m_indicator->sizeHint().height();
    m_indicator->setGeometry(
        0, height() - px(indicatorPadding) - indicatorHeight, width(), indicatorHeight);
    m_controls->raise();
    m_indicator->raise();
}

void WhatsNewView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutOverlays();
}

bool WhatsNewView::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The indicator takes its font when first shown.
    if (event->type() == QEvent::Show)
        layoutOverlays();
    return handled;
}

bool WhatsNewView::focusNextPrevChild(bool next)
{
    return focusNextPrevChildInView(this, next);
}

} // namespace tidemark

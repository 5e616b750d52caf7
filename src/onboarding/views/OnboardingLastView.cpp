/*
 * Builds the last page: a checkmark in a fixed-height slot, the completion title, a subtitle
 * naming the app, and the drag demonstration in an aspect-fit box that takes the remaining height.
 * The checkmark starts hidden. A TransitionPresenter scales it in on the first call to appear, and
 * later calls do nothing. setInView only forwards to the demonstration, which starts out of view.
 */
#include "onboarding/views/OnboardingLastView.hpp"

#include "onboarding/OnboardingLayout.hpp"
#include "onboarding/views/DragInteractionDemoView.hpp"
#include "onboarding/views/OnboardingLabel.hpp"
#include "onboarding/views/OnboardingPageLayout.hpp"
#include "onboarding/views/SymbolView.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/ui/TransitionPresenter.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tidemark {

namespace {

// Places its one child in the largest rectangle of `ratio` (width to height) that fits,
// centred.
class AspectFitBox final : public QWidget {
public:
    AspectFitBox(QWidget* child, double ratio, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // A zero minimum lets layouts shrink the box to nothing, and the child shrinks with it.
    QSize minimumSizeHint() const override { return { 0, 0 }; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_child;
    double m_ratio;
};

AspectFitBox::AspectFitBox(QWidget* child, double ratio, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
    , m_ratio(ratio)
{
    m_child->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize AspectFitBox::sizeHint() const
{
    // Prefers a height of 160 and the width the ratio gives; a ratio of 1.5, for example, gives
    // 240 × 160.
    return { px(160 * m_ratio), 160 };
}

void AspectFitBox::resizeEvent(QResizeEvent*)
{
    // Takes the smaller of the box's height and the height its width allows. For example, a 400 ×
    // 300 box at ratio 2 gives min(300, 200) = 200, so the child is 400 × 200 and sits 50 down.
    const double height = std::min(double(this->height()), width() / m_ratio);
    const QSize size(px(height * m_ratio), px(height));
    m_child->setGeometry(
        QRect(QPoint((width() - size.width()) / 2, (this->height() - size.height()) / 2), size));
}

} // namespace

OnboardingLastView::OnboardingLastView(QWidget* parent)
    : QWidget(parent)
{
    const QString title = tableText("Onboarding", "set_up_complete_title");
    setAccessibleName(title);
    auto* symbol = new SymbolView(Symbol::checkmark, OnboardingLayout::iconHeight);
    symbol->setTint(successGreen);
    // The checkmark's room is kept while it is away, so nothing moves as it grows in.
    auto* room = new QWidget;
    room->setFixedHeight(px(OnboardingLayout::iconHeight));
    // At least as wide as the symbol wants, so the slot keeps its width while the symbol is scaled
    // to zero.
    room->setMinimumWidth(symbol->sizeHint().width());
    auto* roomLayout = new QVBoxLayout(room);
    roomLayout->setContentsMargins(0, 0, 0, 0);
    roomLayout->addWidget(symbol);
    m_checkmark = symbol;
    // Starts unpresented at scale 0, and the transition's effect is removed once it comes to rest.
    m_checkmarkPresenter = std::make_unique<TransitionPresenter>(
        symbol, Transition::scaled(0), false, TransitionPresenter::EffectAtRest::removed);

    auto* layout = new QVBoxLayout(this);
    const int side = px(OnboardingLayout::horizontalPadding);
    layout->setContentsMargins(
        side, px(OnboardingLayout::verticalPadding), side, px(OnboardingLayout::spacing));
    layout->setSpacing(px(OnboardingLayout::spacing));
    layout->addWidget(new OnboardingLabel(room, title));
    layout->addWidget(bodyLabel(QString::fromStdString(
        localized("Onboarding", "set_up_complete_subtitle %@", AppInfo::name()))));
    m_demonstration = new DragInteractionDemoView(true);
    // The demonstration stays out of view until setInView says otherwise, so it does not play
    // unseen.
    m_demonstration->setInView(false);
    layout->addWidget(
        new AspectFitBox(m_demonstration, OnboardingLayout::demonstrationAspectRatio), 1);
}

OnboardingLastView::~OnboardingLastView() = default;

void OnboardingLastView::appear(bool animated)
{
    // Only the first call presents the checkmark. When animated it springs in; otherwise it
    // appears at once.
    if (m_didAppear)
        return;
    m_didAppear = true;
    m_checkmarkPresenter->setPresented(
        true, animated ? std::optional<Animation>(Animation::spring(0.5, 1.0, 0)) : std::nullopt);
}

void OnboardingLastView::setInView(bool inView)
{
    m_demonstration->setInView(inView);
}

} // namespace tidemark

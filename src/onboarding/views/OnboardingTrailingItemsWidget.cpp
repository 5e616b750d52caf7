/*
 * Builds the trailing controls: a Back button and three primary-button faces stacked in one slot.
 * The state comes from the store. It is rendered once without animation when the widget is built,
 * and then again with the controls' animation for every state the store publishes.
 * TransitionPresenters fade each button in or out. Clicks dispatch Back, Next or Close. After each
 * render an optional handler is called, so its owner can act once the buttons match the state.
 */
#include "onboarding/views/OnboardingTrailingItemsWidget.hpp"

#include "onboarding/views/FadingButton.hpp"
#include "onboarding/views/OnboardingPageLayout.hpp"
#include "platform/ui/TransitionPresenter.hpp"

#include <QHBoxLayout>

#include <algorithm>
#include <cmath>

namespace tidemark {

// The primary button's place: as wide as the face shown, the width sliding with the fade;
// each face stands at its trailing edge.
class OnboardingTrailingItemsWidget::PrimarySlot final : public QWidget {
public:
    // Fixed size policy: the layout uses exactly the size hint, which follows the animated width.
    explicit PrimarySlot(QWidget* parent)
        : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Every animation frame asks the layout for a new size and repositions the faces, so the
        // slot widens or narrows smoothly.
        m_frames = m_width.onFrame([this](const double&) {
            updateGeometry();
            layoutFaces();
        });
    }

    void setFaces(std::array<FadingButton*, 3> faces) { m_faces = faces; }

    void show(FadingButton* face, const std::optional<Animation>& animation)
    {
        m_shown = face;
        // Only the target width is set here. The animation, or a jump when `animation` is empty,
        // moves m_width toward it.
        m_width.setTarget(face->sizeHint().width(), animation);
        layoutFaces();
    }

    QSize sizeHint() const override
    {
        // As high as the faces are laid out (their minimum height is the controls'), or their
        // rounded corners and focus rings would be cut off at the top and the bottom.
        int height = 0;
        for (FadingButton* face : m_faces)
            height = std::max(height, face->sizeHint().expandedTo(face->minimumSize()).height());
        // While animating, or before any face is shown, the hint uses the animated value.
        // Otherwise it uses the shown face's current hint, which picks up a label change that
        // happens after the animation. For example, animating from 120 to 96 and passing 107.3
        // gives a width of 108.
        const double width
            = m_width.isAnimating() || !m_shown ? m_width.value() : m_shown->sizeHint().width();
        return { int(std::ceil(width)), height };
    }

protected:
    void resizeEvent(QResizeEvent*) override { layoutFaces(); }

private:
    void layoutFaces()
    {
        for (FadingButton* face : m_faces) {
            const QSize size = face->sizeHint().expandedTo(face->minimumSize());
            // Each face is right-aligned and centred vertically. For example, with a slot 40 high
            // and a face 28 high, the face sits at y = 6.
            face->setGeometry(width() - size.width(), (height() - size.height()) / 2, size.width(),
                size.height());
        }
    }

    std::array<FadingButton*, 3> m_faces {};
    FadingButton* m_shown = nullptr;
    Animated<double> m_width { 0 };
    rx::Cancellable m_frames;
};

OnboardingTrailingItemsWidget::OnboardingTrailingItemsWidget(
    std::shared_ptr<OnboardingTrailingItemsStore> store, QWidget* parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_slot(new PrimarySlot(this))
{
    using A = OnboardingTrailingItems::Action;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_back
        = makeFadingButton(tableText("Navigation", "back_button_label"), ButtonRole::cancel, this);
    m_back->setObjectName(QStringLiteral("back"));
    // Back starts presented only if the state does not hide it.
    m_backPresenter = std::make_unique<TransitionPresenter>(m_back, Transition::fade(),
        !m_store->state().back.isHidden, TransitionPresenter::EffectAtRest::removed);
    QObject::connect(
        m_back, &QPushButton::clicked, this, [this] { m_store->dispatch(A::Back {}); });

    // The rows are indexed by the OnboardingPrimaryButton value of i (0 to 2). They must stay in
    // the same order as getStarted, continue and close.
    const char* labels[3][2] = {
        { "Onboarding", "get_started_button_label" },
        { "Navigation", "continue_button_label" },
        { "Navigation", "close_button_label" },
    };
    const char* names[3] = { "getStarted", "continue", "close" };
    for (int i = 0; i < 3; ++i) {
        auto* button
            = makeFadingButton(tableText(labels[i][0], labels[i][1]), ButtonRole::none, m_slot);
        button->setObjectName(QString::fromLatin1(names[i]));
        const auto face = OnboardingPrimaryButton(i);
        // Get Started and Close answer Return, and look it.
        button->setDefault(primaryButtonTakesReturn(face));
        // Close dispatches Close, while Get Started and Continue both dispatch Next.
        QObject::connect(button, &QPushButton::clicked, this, [this, face] {
            if (face == OnboardingPrimaryButton::close)
                m_store->dispatch(A::Close {});
            else
                m_store->dispatch(A::Next {});
        });
        m_primary[i] = button;
        // Of the three faces, only the one the initial state selects starts presented.
        m_primaryPresenters[i] = std::make_unique<TransitionPresenter>(button, Transition::fade(),
            face == tidemark::primaryButton(m_store->state().continue_),
            TransitionPresenter::EffectAtRest::removed);
    }
    m_slot->setFaces(m_primary);
    layout->addWidget(m_back);
    layout->addWidget(m_slot);

    // The first render has no animation, so the widget starts already in the state's layout.
    render(m_store->state(), std::nullopt);
    m_subscription
        = m_store->statePublisher().sink([this](const OnboardingTrailingItems::State& s) {
              render(s, onboardingControlsAnimation());
          });
}

OnboardingTrailingItemsWidget::~OnboardingTrailingItemsWidget() = default;

FadingButton* OnboardingTrailingItemsWidget::primaryButton(OnboardingPrimaryButton face) const
{
    return m_primary[int(face)];
}

void OnboardingTrailingItemsWidget::render(
    const OnboardingTrailingItems::State& state, const std::optional<Animation>& animation)
{
    // setPresented and setEnabledFading are called only when the current value differs from the
    // state.
    if (m_backPresenter->isPresented() != !state.back.isHidden)
        m_backPresenter->setPresented(!state.back.isHidden, animation);
    if (m_back->isEnabled() != !state.back.isDisabled)
        m_back->setEnabledFading(!state.back.isDisabled, animation);

    // m_shown is recorded before the loop, and pressDefaultButton and shownPrimaryButton read it.
    m_shown = tidemark::primaryButton(state.continue_);
    for (int i = 0; i < 3; ++i) {
        const bool shown = OnboardingPrimaryButton(i) == m_shown;
        if (m_primaryPresenters[i]->isPresented() != shown)
            m_primaryPresenters[i]->setPresented(shown, animation);
        // Only the face shown takes presses; the others keep their look as they fade out.
        m_primary[i]->setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
        // isEnabled() == isDisabled is true exactly when the face disagrees with the state:
        // enabled when it should be disabled, or the reverse. Hidden faces keep their enabled
        // state.
        if (shown && m_primary[i]->isEnabled() == state.continue_.isDisabled)
            m_primary[i]->setEnabledFading(!state.continue_.isDisabled, animation);
    }
    // The faces overlap in the slot, so the shown one is raised to sit above the ones fading out.
    m_primary[int(m_shown)]->raise();
    m_slot->show(m_primary[int(m_shown)], animation);
    // The handler runs after every render, including ones with no change. At construction it is
    // still empty, so the first render calls nothing.
    if (m_rendered)
        m_rendered();
}

// Returns false without clicking for the Continue face or for a disabled face. Otherwise click()
// emits clicked, which dispatches through the handler connected in the constructor.
bool OnboardingTrailingItemsWidget::pressDefaultButton()
{
    FadingButton* button = m_primary[int(m_shown)];
    if (!primaryButtonTakesReturn(m_shown) || !button->isEnabled())
        return false;
    button->click();
    return true;
}

} // namespace tidemark

/*
 * Drives one widget's visibility through an animated presence value. Every frame of that value
 * calls apply. Apply puts the transition effect on or takes it off as the rest policy says, sets
 * the effect's appearance, and hides the widget once its removal has come to rest.
 */
#include "platform/ui/TransitionPresenter.hpp"

#include "platform/ui/QtGeometry.hpp"
#include "platform/ui/TransitionEffect.hpp"

namespace tidemark {

// Presented when the widget is not hidden, with the effect kept at rest.
TransitionPresenter::TransitionPresenter(QWidget* widget, Transition transition, FrameClock* clock)
    : TransitionPresenter(
        widget, transition, widget && !widget->isHidden(), EffectAtRest::kept, clock)
{
}

TransitionPresenter::TransitionPresenter(QWidget* widget, Transition transition, bool presented,
    EffectAtRest effectAtRest, FrameClock* clock)
    : m_widget(widget)
    , m_transition(transition)
    , m_effectAtRest(effectAtRest)
    , m_presented(presented)
    , m_presence(presented ? 1.0 : 0.0, clock)
{
    m_frameToken = m_presence.onFrame([this](const double& presence) { apply(presence); });
    // The first apply hides a widget constructed as not presented.
    apply(m_presence.value());
}

TransitionPresenter::~TransitionPresenter()
{
    m_frameToken.cancel();
    // The effect is taken off only while it is still the one on the widget.
    if (m_widget && m_effect && m_widget->graphicsEffect() == m_effect)
        m_widget->setGraphicsEffect(nullptr);
}

void TransitionPresenter::setPresented(bool presented)
{
    setPresented(presented, currentTransaction().animation);
}

void TransitionPresenter::setPresented(bool presented, const std::optional<Animation>& animation)
{
    if (presented == m_presented)
        return;
    m_presented = presented;
    // The widget is shown before its presence moves, so the insertion's frames are drawn.
    if (presented && m_widget)
        m_widget->show();
    m_presence.setTarget(presented ? 1.0 : 0.0, animation);
    // A motion's first frame comes later: the effect takes the widget from where it stands now.
    apply(m_presence.value());
}

void TransitionPresenter::setTransition(const Transition& transition)
{
    m_transition = transition;
    apply(m_presence.value());
}

TransitionAppearance TransitionPresenter::appearance() const
{
    const Size size = m_widget ? fromQt(m_widget->size()) : Size {};
    return m_transition.appearance(m_presence.value(), size);
}

void TransitionPresenter::apply(double presence)
{
    if (!m_widget)
        return;
    const bool moving = m_presence.isAnimating();
    // A spring overshooting past 1 or 0 still counts as moving until it settles.
    const bool inPlace = m_presented && !moving && presence >= 1;
    const bool away = !m_presented && !moving && presence <= 0;
    // With the kept policy the effect always stays on. With removed, a presented widget at rest at
    // presence 1 comes out plain.
    const bool wantsEffect = m_effectAtRest == EffectAtRest::kept || !(inPlace || away);
    if (wantsEffect && !m_effect) {
        m_effect = new TransitionEffect(m_widget);
        m_widget->setGraphicsEffect(m_effect);
    } else if (!wantsEffect && inPlace && m_effect) {
        // Qt deletes the effect it lets go of.
        m_widget->setGraphicsEffect(nullptr);
        m_effect = nullptr;
    }
    // The appearance is taken from the current presence and widget size.
    if (m_effect)
        m_effect->setAppearance(appearance());
    // Removed and at rest: out of sight and out of the way of the pointer.
    if (away)
        m_widget->hide();
}

} // namespace tidemark

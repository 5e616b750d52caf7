#pragma once

#include "platform/foundation/Transition.hpp"
#include "platform/ui/Animated.hpp"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace tidemark {

class TransitionEffect;

// Shows and hides one widget through a transition: inserting it makes it visible and moves its
// presence from 0 to 1, removing it moves presence to 0 and then hides it. Under an animation
// (the current transaction's by default) the presence animates, otherwise it jumps. Removing a
// widget in mid-insertion turns it round from where it stands.
class TransitionPresenter {
public:
    // What becomes of the transition's effect while the widget rests in place.
    enum class EffectAtRest {
        // It stays on the widget, at the appearance of presence 1.
        kept,
        // It comes off, and the widget draws itself plainly until it moves again. That keeps
        // resting views cheap to draw, and keeps them in images made with QWidget::render,
        // which places a child's effect wrongly when the child does not stand at the rendered
        // widget's origin.
        removed,
    };

    // Presented when the widget is not hidden; the effect stays on at rest.
    TransitionPresenter(QWidget* widget, Transition transition, FrameClock* clock = nullptr);
    // Presented or not as `presented` says, whatever the widget's visibility now: a widget not
    // presented is hidden at once.
    TransitionPresenter(QWidget* widget, Transition transition, bool presented,
        EffectAtRest effectAtRest, FrameClock* clock = nullptr);
    ~TransitionPresenter();
    TransitionPresenter(const TransitionPresenter&) = delete;
    TransitionPresenter& operator=(const TransitionPresenter&) = delete;

    bool isPresented() const { return m_presented; }
    void setPresented(bool presented);
    void setPresented(bool presented, const std::optional<Animation>& animation);

    const Transition& transition() const { return m_transition; }
    void setTransition(const Transition& transition);

    // 0 removed, 1 in place; a spring may carry it beyond either end for a moment.
    const Animated<double>& presence() const { return m_presence; }
    // Called with every presence written (each frame of a motion, each jump), after the
    // widget took the look of it: for what moves along with the widget.
    rx::Cancellable onPresence(std::function<void(const double&)> hook)
    {
        return m_presence.onFrame(std::move(hook));
    }
    TransitionAppearance appearance() const;

private:
    void apply(double presence);

    QPointer<QWidget> m_widget;
    Transition m_transition;
    EffectAtRest m_effectAtRest;
    bool m_presented;
    Animated<double> m_presence;
    QPointer<TransitionEffect> m_effect;
    rx::Cancellable m_frameToken;
};

} // namespace tidemark

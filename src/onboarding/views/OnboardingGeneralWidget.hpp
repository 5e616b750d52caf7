#pragma once

#include "core/Store.hpp"
#include "onboarding/OnboardingView.hpp"
#include "platform/reactive/Cancellable.hpp"

#include <QWidget>

#include <memory>

class QCheckBox;

namespace tidemark {

using OnboardingGeneralStore = Store<OnboardingGeneralView::State, OnboardingGeneralView::Action>;

// The general page: one switch, open at login. It shows the state's value and sends the
// flipped one; the state decides.
class OnboardingGeneralWidget final : public QWidget {
public:
    explicit OnboardingGeneralWidget(
        std::shared_ptr<OnboardingGeneralStore> store, QWidget* parent = nullptr);

    QCheckBox* toggle() const { return m_toggle; }

private:
    void render(const OnboardingGeneralView::State& state);

    std::shared_ptr<OnboardingGeneralStore> m_store;
    QCheckBox* m_toggle;
    rx::Cancellable m_subscription;
};

} // namespace tidemark

#pragma once

#include "toolkit/MainStore.hpp"

#include <QWidget>

namespace tidemark {

class OnboardingViewWidget;

// The onboarding window's content bound to the main store: the onboarding view on the
// window's material, 700 × 600 or as large as the window that fits a smaller screen.
class OnboardingContainerView final : public QWidget {
public:
    explicit OnboardingContainerView(const AppStoreRef& store, QWidget* parent = nullptr);

    OnboardingViewWidget* view() const { return m_view; }

    QSize sizeHint() const override;

private:
    OnboardingViewWidget* m_view;
};

// What the windows store makes for the window: its content for the main store.
QWidget* makeOnboardingContainerView(const AppStoreRef& store);

} // namespace tidemark

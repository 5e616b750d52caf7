#pragma once

#include "core/Store.hpp"
#include "onboarding/OnboardingView.hpp"

#include <QWidget>

#include <memory>

namespace tidemark {

using OnboardingSyncPaneStore
    = Store<AppleRemindersConnectingView::State, AppleRemindersConnectingView::Action>;

// The sync page: the pane that chooses the user's reminder lists under its header.
class OnboardingAppleRemindersView final : public QWidget {
public:
    explicit OnboardingAppleRemindersView(
        std::shared_ptr<OnboardingSyncPaneStore> store, QWidget* parent = nullptr);
};

} // namespace tidemark

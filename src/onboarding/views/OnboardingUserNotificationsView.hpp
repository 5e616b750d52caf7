#pragma once

#include "core/Store.hpp"
#include "onboarding/OnboardingView.hpp"

#include <QWidget>

#include <memory>

namespace tidemark {

using OnboardingNotificationsPaneStore
    = Store<OnboardingNotificationsPaneState, OnboardingNotificationsPaneAction>;

// The notifications page: the notification settings pane under its header.
class OnboardingUserNotificationsView final : public QWidget {
public:
    explicit OnboardingUserNotificationsView(
        std::shared_ptr<OnboardingNotificationsPaneStore> store, QWidget* parent = nullptr);
};

} // namespace tidemark

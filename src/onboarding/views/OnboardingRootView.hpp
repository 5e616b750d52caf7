#pragma once

#include <QWidget>

namespace tidemark {

// The welcome page: the application's icon (128 × 128, none when the catalog has no
// "AppIcon") and name, and what the application is for.
class OnboardingRootView final : public QWidget {
public:
    explicit OnboardingRootView(QWidget* parent = nullptr);
};

} // namespace tidemark

#pragma once

#include <QWidget>

namespace tidemark {

class StyledLabel;

// The onboarding's label: an icon in the accent colour, 80 high and as wide as its aspect
// ratio makes it, over a large bold title; centred, 20 apart. The icon may be any view, or
// none.
class OnboardingLabel final : public QWidget {
public:
    OnboardingLabel(QWidget* icon, const QString& title, QWidget* parent = nullptr);

    QWidget* icon() const { return m_icon; }
    StyledLabel* title() const { return m_title; }

private:
    QWidget* m_icon;
    StyledLabel* m_title;
};

} // namespace tidemark

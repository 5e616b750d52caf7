/*
 * Builds the welcome page as a vertically centred column: the app icon with the app's name, then a
 * subtitle text, padded at the sides.
 */
#include "onboarding/views/OnboardingRootView.hpp"

#include "onboarding/OnboardingLayout.hpp"
#include "onboarding/views/OnboardingLabel.hpp"
#include "onboarding/views/OnboardingPageLayout.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "toolkit/AppIcon.hpp"

#include <QLabel>
#include <QVBoxLayout>

namespace tidemark {

namespace {

QString appName()
{
    return QString::fromStdString(AppInfo::name());
}

} // namespace

OnboardingRootView::OnboardingRootView(QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(appName());
    auto* layout = new QVBoxLayout(this);
    const int side = px(OnboardingLayout::horizontalPadding);
    layout->setContentsMargins(side, 0, side, 0);
    layout->setSpacing(px(OnboardingLayout::spacing));
    // Equal stretches above and below the content keep it centred vertically whatever the page's
    // height.
    layout->addStretch(1);
    QWidget* icon = new AppIcon;
    // When the icon has no image it is deleted and null is passed on to OnboardingLabel, so only
    // the name is given to the label.
    if (static_cast<AppIcon*>(icon)->hasImage()) {
        const int length = px(OnboardingLayout::appIconLength);
        icon->setFixedSize(length, length);
        icon->setAccessibleName(appName());
    } else {
        delete icon;
        icon = nullptr;
    }
    layout->addWidget(new OnboardingLabel(icon, appName()));
    layout->addWidget(bodyLabel(tableText("Onboarding", "subtitle")));
    layout->addStretch(1);
}

} // namespace tidemark

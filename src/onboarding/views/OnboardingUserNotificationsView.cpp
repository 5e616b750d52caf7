/*
 * Builds the notifications page: the notification settings pane, bound to the given store and
 * shown as a grouped form, under a bell-badge header and a subtitle.
 */
#include "onboarding/views/OnboardingUserNotificationsView.hpp"

#include "notifications/views/UserNotificationsSettingsPane.hpp"
#include "onboarding/views/OnboardingPageLayout.hpp"
#include "onboarding/views/OnboardingPageView.hpp"

#include <QLabel>
#include <QVBoxLayout>

namespace tidemark {

OnboardingUserNotificationsView::OnboardingUserNotificationsView(
    std::shared_ptr<OnboardingNotificationsPaneStore> store, QWidget* parent)
    : QWidget(parent)
{
    const QString title = tableText("Notifications", "title_label");
    setAccessibleName(title);
    // The store is moved into the pane, so this view keeps no reference to it.
    auto* page = new OnboardingPageView(groupedForm(makeNotificationSettingsPane(std::move(store))),
        symbolLabel(Symbol::bellBadge, title),
        bodyLabel(tableText("Onboarding", "notifications_subtitle")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

} // namespace tidemark

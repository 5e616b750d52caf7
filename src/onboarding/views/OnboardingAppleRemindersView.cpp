/*
 * Builds the sync page: the sync settings pane made from the given store, wrapped in a grouped
 * form, under a header with the sync symbol, the settings title and a subtitle, filling this
 * widget edge to edge.
 */
#include "onboarding/views/OnboardingAppleRemindersView.hpp"

#include "onboarding/views/OnboardingPageLayout.hpp"
#include "onboarding/views/OnboardingPageView.hpp"
#include "reminders/views/SyncSettingsPane.hpp"

#include <QLabel>
#include <QVBoxLayout>

namespace tidemark {

OnboardingAppleRemindersView::OnboardingAppleRemindersView(
    std::shared_ptr<OnboardingSyncPaneStore> store, QWidget* parent)
    : QWidget(parent)
{
    const QString title = tableText("Settings", "sync_settings_title");
    setAccessibleName(title);
    // The store is moved into the pane, so this widget keeps no reference of its own to it.
    auto* page = new OnboardingPageView(groupedForm(makeSyncSettingsPane(std::move(store))),
        symbolLabel(Symbol::syncCircle, title),
        bodyLabel(tableText("Onboarding", "sync_subtitle")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

} // namespace tidemark

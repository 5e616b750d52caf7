/*
 * Builds the other pane top to bottom in one settings form: the about view, the logging view, then
 * the review button's section, with a stretch below that keeps them at the top. One local
 * Mnemonics marks texts while the pane is built. The review button's failure label is placed in
 * the same section, under the button's row.
 */
#include "settings/views/OtherSettingsView.hpp"

#include "settings/UsageStatistics.hpp"
#include "settings/views/Mnemonics.hpp"
#include "settings/views/SettingsForm.hpp"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

namespace tidemark {

OtherSettingsView::OtherSettingsView(std::shared_ptr<LoggingViewStore> loggingViewModel,
    std::shared_ptr<CheckForUpdatesStore> updates, std::shared_ptr<ReviewButtonStore> review,
    std::optional<FormStyle> style, QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(settingsText("Settings", "misc_settings_label"));
    Mnemonics mnemonics;
    auto* form = new SettingsForm(style, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    layout->addStretch(1);

    // Each view takes its store by move and the style the pane was made in.
    m_about = new AboutView(std::move(updates), style, mnemonics);
    form->addContent(m_about);
    m_logging = new LoggingViewWidget(std::move(loggingViewModel), style, mnemonics);
    form->addContent(m_logging);
    // The review button, where there is a page to review the application on.
    QGroupBox* reviewSection = form->addSection();
    // The section and its button are built either way; with no review page the section is only
    // hidden.
    reviewSection->setVisible(writeReviewUrl().has_value());
    // The review title is marked after the views above are built, so it takes the first letter
    // this object's earlier marks left free.
    m_review = new ReviewButton(std::move(review),
        mnemonics.mark(settingsText("Notifications", "app_review_button_label")));
    auto* reviewRow = new QWidget;
    auto* reviewLayout = new QHBoxLayout(reviewRow);
    reviewLayout->setContentsMargins(0, 0, 0, 0);
    reviewLayout->addWidget(m_review);
    reviewLayout->addStretch(1);
    SettingsForm::addRow(reviewSection, reviewRow);
    // The failure label is placed here, so it gets a parent, which the button's destructor checks
    // before deleting it.
    SettingsForm::addRow(reviewSection, m_review->failure());
}

} // namespace tidemark

/*
 * Declares the other settings pane, which makes its about, logging and review views once in its
 * constructor and keeps pointers to them so callers can reach each part after construction.
 */
#pragma once

#include "settings/views/AboutView.hpp"
#include "settings/views/LoggingViewWidget.hpp"
#include "settings/views/ReviewButton.hpp"
#include "toolkit/FormStyle.hpp"

#include <QWidget>

#include <memory>
#include <optional>

namespace tidemark {

// The other pane: about, support and the review button, top to bottom.
class OtherSettingsView final : public QWidget {
public:
    OtherSettingsView(std::shared_ptr<LoggingViewStore> loggingViewModel,
        std::shared_ptr<CheckForUpdatesStore> updates, std::shared_ptr<ReviewButtonStore> review,
        std::optional<FormStyle> style, QWidget* parent = nullptr);

    // These return the widgets the constructor made; they are set before the constructor returns.
    AboutView* about() const { return m_about; }
    LoggingViewWidget* logging() const { return m_logging; }
    ReviewButton* reviewButton() const { return m_review; }

private:
    AboutView* m_about;
    LoggingViewWidget* m_logging;
    ReviewButton* m_review;
};

} // namespace tidemark

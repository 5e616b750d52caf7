#pragma once

#include "core/Store.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "settings/LoggingView.hpp"
#include "toolkit/FormStyle.hpp"

#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tidemark {

class Mnemonics;
class SpinnerSlot;
class TransitionPresenter;

using LoggingViewStore = Store<LoggingView::State, LoggingView::Action>;

// The support section: the logging switch, hiding reminder texts in the log, the bug report
// and feedback (each a spinner and its button disabled while the mail program is awaited, its
// failure once answered so) and the support website. Its rows follow the form's style.
class LoggingViewWidget final : public QWidget {
public:
    LoggingViewWidget(std::shared_ptr<LoggingViewStore> store, std::optional<FormStyle> style,
        Mnemonics& mnemonics, QWidget* parent = nullptr);

    QCheckBox* loggingToggle() const { return m_logging; }
    QCheckBox* hideDescriptionsToggle() const { return m_hide; }
    QPushButton* bugReportButton() const { return m_bugReport; }
    // The spinner's place, shown while a report is under way (and while it shrinks away after).
    QWidget* bugReportProgress() const;
    // How the spinner comes and goes.
    const TransitionPresenter& bugReportProgressTransition() const;
    QLabel* bugReportFailure() const { return m_bugReportFailure; }
    QLabel* logFileFailure() const { return m_logFileFailure; }
    QPushButton* feedbackButton() const { return m_feedback; }
    // The spinner's place beside it, shown while the message is under way.
    QWidget* feedbackProgress() const;
    QLabel* feedbackFailure() const { return m_feedbackFailure; }
    QPushButton* supportButton() const { return m_support; }
    QLabel* supportFailure() const { return m_supportFailure; }

private:
    void render(const LoggingView::State& state);

    std::shared_ptr<LoggingViewStore> m_store;
    QCheckBox* m_logging;
    QCheckBox* m_hide;
    QPushButton* m_bugReport;
    SpinnerSlot* m_progress;
    QLabel* m_bugReportFailure;
    QLabel* m_logFileFailure;
    QPushButton* m_feedback;
    SpinnerSlot* m_feedbackProgress;
    QLabel* m_feedbackFailure;
    QPushButton* m_support;
    QLabel* m_supportFailure;
    rx::Cancellable m_subscription;
};

} // namespace tidemark

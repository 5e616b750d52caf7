#include "settings/views/LoggingViewWidget.hpp"

#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/ui/TransitionPresenter.hpp"
#include "platform/ui/Watched.hpp"
#include "settings/views/SettingsControls.hpp"
#include "settings/views/SettingsForm.hpp"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tidemark {

// A spinner while a support message is under way: an arc turning once a second in the text
// colour, half the size of its 22 × 22 frame.
class BusyIndicator final : public QWidget {
public:
    explicit BusyIndicator(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFixedSize(22, 22);
        m_timer.setInterval(16);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_angle = std::fmod(m_angle + 360.0 * 16 / 1000, 360.0);
            update();
        });
    }

protected:
    // It turns only where someone sees it: a picture of it (the previews) stands still.
    void showEvent(QShowEvent*) override
    {
        if (changesAreWatched(this))
            m_timer.start();
    }
    void hideEvent(QHideEvent*) override { m_timer.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(palette().color(QPalette::WindowText), 1.5);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        const QRectF arc = QRectF(rect()).adjusted(5.5, 5.5, -5.5, -5.5);
        painter.drawArc(arc, int(-m_angle * 16), 270 * 16);
    }

private:
    QTimer m_timer;
    double m_angle = 0;
};

// The spinner's place beside a support message's button. The spinner scales up from its centre
// as it comes and back down as it goes, on a spring (response 0.5, damping 1); its place grows
// and shrinks with it, so that the button slides over on the same spring.
class SpinnerSlot final : public QWidget {
public:
    explicit SpinnerSlot(QWidget* parent = nullptr)
        : QWidget(parent)
        , m_spinner(new BusyIndicator(this))
        , m_presenter(
              m_spinner, Transition::scaled(0), false, TransitionPresenter::EffectAtRest::removed)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        hide();
        m_frames = m_presenter.onPresence([this](const double&) { follow(); });
    }

    const TransitionPresenter& presenter() const { return m_presenter; }

    void setPresented(bool presented)
    {
        if (presented == m_presenter.isPresented())
            return;
        if (presented)
            show();
        const std::optional<Animation> spring = changesAreWatched(this)
            ? std::optional<Animation>(Animation::spring(0.5, 1.0, 0.0))
            : std::nullopt;
        m_presenter.setPresented(presented, spring);
        follow();
    }

    QSize sizeHint() const override
    {
        const QSize full = m_spinner->size();
        const double presence = std::clamp(m_presenter.presence().value(), 0.0, 1.0);
        return { int(std::lround(full.width() * presence)), full.height() };
    }

protected:
    void resizeEvent(QResizeEvent*) override { placeSpinner(); }

private:
    void follow()
    {
        updateGeometry();
        placeSpinner();
        // Gone, and out of the row's way, once it has shrunk away.
        const auto& presence = m_presenter.presence();
        if (!m_presenter.isPresented() && !presence.isAnimating() && presence.value() <= 0)
            hide();
    }

    void placeSpinner() { m_spinner->move((width() - m_spinner->width()) / 2, 0); }

    BusyIndicator* m_spinner;
    TransitionPresenter m_presenter;
    rx::Cancellable m_frames;
};

namespace {

using LoggingAction = LoggingView::Action;

// Every text of the section is the support table's.
constexpr const char* supportTable = "Support";

QString supportText(const char* key)
{
    return settingsText(supportTable, key);
}

// A control and its explanation: in the grouped style the explanation is the row's label
// and the control stands at its end; in the plain style the control comes first and the
// explanation under it.
void addExplainedRow(
    std::optional<FormStyle> style, QWidget* rows, QWidget* control, const QString& explanation)
{
    QLabel* caption = secondaryLabel(explanation);
    control->setAccessibleDescription(explanation);
    if (style == FormStyle::grouped) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(caption, 1);
        layout->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
        SettingsForm::addRow(rows, row);
        return;
    }
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control);
    layout->addStretch(1);
    SettingsForm::addRow(rows, line);
    SettingsForm::addRow(rows, caption);
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

LoggingViewWidget::LoggingViewWidget(std::shared_ptr<LoggingViewStore> store,
    std::optional<FormStyle> style, Mnemonics& mnemonics, QWidget* parent)
    : QWidget(parent)
    , m_store(std::move(store))
{
    const QString title = supportText("title_label");
    setAccessibleName(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto section = SettingsForm::makeSection(style, title);
    layout->addWidget(section.frame);
    QWidget* rows = section.rows;
    const bool grouped = style == FormStyle::grouped;

    // Logging, and hiding reminder texts in what is logged.
    m_logging = mnemonicToggle(supportText("enable_logging_toggle_label"), mnemonics);
    m_hide = mnemonicToggle(supportText("redact_reminder_descriptions"), mnemonics);
    const QString loggingDescription = supportText("logging_description");
    m_logging->setAccessibleDescription(loggingDescription);
    SettingsForm::addRow(rows, m_logging);
    m_logFileFailure = failureLabel();
    SettingsForm::addRow(rows, m_logFileFailure);
    SettingsForm::addRow(rows, secondaryLabel(loggingDescription));
    SettingsForm::addRow(rows, m_hide);
    if (!grouped)
        SettingsForm::addRow(rows, divider());

    // The bug report: its button with a spinner while under way, its failure under it.
    m_bugReport = mnemonicButton(supportText("submit_bug_report_button_label"), mnemonics);
    m_progress = new SpinnerSlot;
    m_progress->setAccessibleName(supportText("submit_bug_report_button_label"));
    auto* bugReport = new QWidget;
    auto* bugReportLayout = new QHBoxLayout(bugReport);
    bugReportLayout->setContentsMargins(0, 0, 0, 0);
    bugReportLayout->setSpacing(4);
    bugReportLayout->addWidget(m_progress);
    bugReportLayout->addWidget(m_bugReport);
    addExplainedRow(style, rows, bugReport, supportText("submit_bug_report_description"));
    m_bugReportFailure = failureLabel();
    SettingsForm::addRow(rows, m_bugReportFailure);
    if (!grouped)
        SettingsForm::addRow(rows, divider());

    // Feedback: as the bug report, a spinner while the mail program is awaited.
    m_feedback = mnemonicButton(supportText("send_feedback_button_label"), mnemonics);
    m_feedbackProgress = new SpinnerSlot;
    m_feedbackProgress->setAccessibleName(supportText("send_feedback_button_label"));
    auto* feedback = new QWidget;
    auto* feedbackLayout = new QHBoxLayout(feedback);
    feedbackLayout->setContentsMargins(0, 0, 0, 0);
    feedbackLayout->setSpacing(4);
    feedbackLayout->addWidget(m_feedbackProgress);
    feedbackLayout->addWidget(m_feedback);
    addExplainedRow(style, rows, feedback, supportText("feedback_button_label"));
    m_feedbackFailure = failureLabel();
    SettingsForm::addRow(rows, m_feedbackFailure);
    if (!grouped)
        SettingsForm::addRow(rows, divider());

    // The support website, named after the application; the user's guide installed with it
    // where it was built without one.
    const bool website = !AppInfo::supportWebsite().empty();
    m_support = mnemonicButton(
        QString::fromStdString(localized(supportTable,
            website ? "app_support_website_button_label %@" : "app_user_guide_button_label %@",
            AppInfo::name())),
        mnemonics);
    addExplainedRow(style, rows, m_support,
        supportText(website ? "app_support_website_description" : "app_user_guide_description"));
    m_supportFailure = failureLabel();
    SettingsForm::addRow(rows, m_supportFailure);
    if (!grouped)
        SettingsForm::addRow(rows, divider());

    auto send = [this](LoggingAction action) { m_store->dispatch(action); };
    connect(m_logging, &QCheckBox::clicked, this, [this, send](bool on) {
        {
            const QSignalBlocker blocker(m_logging);
            m_logging->setChecked(m_store->state().isEnabled);
        }
        send(LoggingAction::IsEnabled { on });
    });
    connect(m_hide, &QCheckBox::clicked, this, [this, send](bool on) {
        {
            const QSignalBlocker blocker(m_hide);
            m_hide->setChecked(m_store->state().hideReminderDescriptions);
        }
        send(LoggingAction::HideReminderDescriptions { on });
    });
    connect(m_bugReport, &QPushButton::clicked, this,
        [send] { send(LoggingAction::SubmitBugReport {}); });
    connect(
        m_feedback, &QPushButton::clicked, this, [send] { send(LoggingAction::SendFeedback {}); });
    connect(m_support, &QPushButton::clicked, this, [send] { send(LoggingAction::Help {}); });

    render(m_store->state());
    m_subscription = m_store->statePublisher().sink(
        [this](const LoggingView::State& state) { render(state); });
}

QWidget* LoggingViewWidget::bugReportProgress() const
{
    return m_progress;
}

const TransitionPresenter& LoggingViewWidget::bugReportProgressTransition() const
{
    return m_progress->presenter();
}

QWidget* LoggingViewWidget::feedbackProgress() const
{
    return m_feedbackProgress;
}

void LoggingViewWidget::render(const LoggingView::State& state)
{
    const QSignalBlocker logging(m_logging);
    const QSignalBlocker hide(m_hide);
    m_logging->setChecked(state.isEnabled);
    m_hide->setChecked(state.hideReminderDescriptions);
    const bool reporting = LoggingView::isReporting(state);
    m_progress->setPresented(reporting);
    m_bugReport->setEnabled(LoggingView::bugReportButtonIsEnabled(state));
    m_feedbackProgress->setPresented(LoggingView::isSendingFeedback(state));
    m_feedback->setEnabled(LoggingView::feedbackButtonIsEnabled(state));
    auto text = [](const std::optional<std::string>& failure) -> std::optional<QString> {
        if (!failure)
            return std::nullopt;
        return QString::fromStdString(*failure);
    };
    showFailure(m_logFileFailure, text(state.logFileFailure));
    showFailure(m_bugReportFailure, text(state.bugReportFailure));
    showFailure(m_feedbackFailure, text(state.feedbackFailure));
    showFailure(m_supportFailure, text(state.helpFailure));
}

} // namespace tidemark

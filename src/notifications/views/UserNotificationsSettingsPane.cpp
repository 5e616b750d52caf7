/*
 * Builds the notification settings pane over a UserNotificationsSettingsStore and keeps it in step
 * with the store. The constructor creates every section once. render() then maps each state,
 * through userNotificationsSettingsContent, to visibility, the toggle, the indicators and the
 * problem texts. Rows that differ between grouped and plain form styles exist twice, and render
 * shows one set according to formStyle(); arrange() renders again when the style changes. Input
 * goes back only as store actions through send(). A settings read is sent when the pane is shown
 * and when its window becomes active again.
 */
#include "notifications/views/UserNotificationsSettingsPane.hpp"

#include "core/connectors/NotificationConnectors.hpp"
#include "notifications/views/SecondaryLabel.hpp"
#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "toolkit/LabeledContent.hpp"
#include "toolkit/Style.hpp"
#include "toolkit/WindowNotifications.hpp"
#include "toolkit/WindowNotificationsViewModifier.hpp"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include <string>

namespace tidemark {

using View = UserNotificationsSettingsConnectingView;

namespace {

QString text(std::string_view table, std::string_view key)
{
    return QString::fromStdString(localized(table, key));
}

// The caption text size (callout) and the smaller one of the waiting line and of the steps
// after a refusal (footnote).
constexpr double calloutScale = textScale::callout;
constexpr double footnoteScale = textScale::footnote;

// Plain text, so characters in a translation that look like markup are shown as they are; word
// wrap lets long titles take several lines.
QLabel* wrappingLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A label over a secondary line, as a form row's label.
QWidget* labelWithCaption(const QString& title, QLabel* caption)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(new QLabel(title));
    // Wrapping lets a long caption grow the row downward instead of widening the form.
    caption->setWordWrap(true);
    layout->addWidget(caption);
    return box;
}

// A section's heading: a warning symbol and a bold text.
QWidget* warningHeader(const QString& title, QWidget* owner)
{
    auto* header = new QWidget;
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* symbol = new QLabel;
    // The symbol's size follows the owner's style at its small-icon metric, so it matches the
    // pane's other small icons.
    const int side = owner->style()->pixelMetric(QStyle::PM_SmallIconSize);
    symbol->setPixmap(owner->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side));
    layout->addWidget(symbol, 0, Qt::AlignTop);
    auto* label = wrappingLabel(title);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    // A stretch of 1 gives the wrapping title all the width the symbol leaves.
    layout->addWidget(label, 1);
    return header;
}

QWidget* hbox(std::initializer_list<QWidget*> widgets, int spacing = 4)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    // The trailing stretch keeps the widgets packed at the left, whatever the row's width.
    layout->addStretch(1);
    return box;
}

} // namespace

// The rows that differ between the two form styles: grouped forms put captions under their
// row's label, plain ones give them rows of their own.
struct UserNotificationsSettingsPane::Rows {
    // Why a button's page of the desktop's settings did not open, under the button.
    QLabel* deniedNotificationProblem = nullptr;
    // The same failure under the checklist's button. notificationSettingsProblem() picks between
    // this one and the denied steps' one according to which section shows.
    QLabel* checklistNotificationProblem = nullptr;
    QLabel* soundProblem = nullptr;
    // The alert-style footer. In grouped forms it sits under the row's label; in plain forms it
    // goes in alertFooterPlain, a row of its own whose text is alertFooterPlainText.
    SecondaryLabel* alertFooterGrouped = nullptr;
    QWidget* alertFooterPlain = nullptr;
    SecondaryLabel* alertFooterPlainText = nullptr;
    // The alerts recommendation. Grouped forms show one row with the reason as a caption; plain
    // forms show the row and the reason as two rows.
    QWidget* recommendationGrouped = nullptr;
    QWidget* recommendationPlain = nullptr;
    QWidget* recommendationPlainDescription = nullptr;
    // In grouped forms, the sound page's button with the volume text as its caption. In plain
    // forms, the volume text and then a footer holding a second button.
    QWidget* soundGrouped = nullptr;
    QWidget* soundPlainDescription = nullptr;
    QWidget* soundPlainFooter = nullptr;
    // With two sound buttons, render points m_soundSettingsButton at the one of the current style.
    QPushButton* soundPlainButton = nullptr;
    QPushButton* soundGroupedButton = nullptr;
};

UserNotificationsSettingsPane::UserNotificationsSettingsPane(
    std::shared_ptr<UserNotificationsSettingsStore> store, QWidget* parent)
    : FormPane(parent)
    , m_store(std::move(store))
    , m_rows(std::make_unique<Rows>())
{
    setObjectName(QStringLiteral("UserNotificationsSettingsPane"));
    setAccessibleName(text("Notifications", "title_label"));
    // Each section is built here, before the first render. render only shows, hides and fills
    // them; it never creates widgets.
    buildToggleSection();
    buildServerSection();
    buildDeniedSection();
    buildChecklist();

    // Coming back from the desktop's settings makes the window active again.
    onWindowNotification(this, WindowNotification::didBecomeKey,
        [this](QWidget*) { send({ View::Action::ReadNotificationSettings {} }); });
    // A change of form style swaps which of the duplicated rows are visible.
    setFormStyleHandler([this](std::optional<FormStyle> style) { arrange(style); });

    // Content is computed before the first arrange. arrange renders as well, so the pane shows the
    // store's current state before any published change arrives.
    m_content = userNotificationsSettingsContent(m_store->state());
    arrange(formStyle());
    render(m_store->state());
    // Later states are rendered as they are published. The subscription is a member, so it lasts
    // exactly as long as the pane.
    m_subscription
        = m_store->statePublisher().sink([this](const View::State& state) { render(state); });
}

UserNotificationsSettingsPane::~UserNotificationsSettingsPane()
{
    // Its window's reactions call into this view: gone with its own part, before the widget
    // below hides the window (a deactivation, reported to them) as it is destroyed.
    qDeleteAll(findChildren<WindowNotificationsViewModifier*>(Qt::FindDirectChildrenOnly));
}

void UserNotificationsSettingsPane::buildToggleSection()
{
    QGroupBox* section = addSection();
    auto* rows = FormPane::rows(section);
    m_toggle = new QCheckBox(text("Notifications", "allow_notification_toggle_label"));
    m_toggle->setAccessibleName(m_toggle->text());
    rows->addWidget(m_toggle);

    auto* progress = new QProgressBar;
    // A range of 0 to 0 turns the bar into an indeterminate busy indicator.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(36, 6);
    auto* waitingText = new SecondaryLabel(
        text("Notifications", "waiting_for_authorization_label"), footnoteScale);
    // The bar and its text share one row, which render shows only while the permission is being
    // waited for.
    m_waiting = hbox({ progress, waitingText });
    m_waiting->setAccessibleName(waitingText->text());
    rows->addWidget(m_waiting);

    m_previewButton = new QPushButton(text("Notifications", "preview_notification_button_label"));
    m_previewButton->setIcon(QIcon::fromTheme(QStringLiteral("preferences-desktop-notification")));
    m_previewButton->setAccessibleName(m_previewButton->text());
    m_previewFooter = hbox({ m_previewButton });
    rows->addWidget(m_previewFooter);
    // Where the person looks for what happens to their notifications: those due while the
    // program is closed are shown at its next start only if they could be kept.
    m_pendingNotKept = new SecondaryLabel(QString(), footnoteScale);
    m_pendingNotKept->setWordWrap(true);
    m_pendingNotKept->hide();
    rows->addWidget(m_pendingNotKept);

    // The handler listens to clicked, not toggled, so only the person's click sends actions. The
    // change itself goes out as View::toggleActions(checked), and the box flips only when a
    // rendered state says so.
    connect(m_toggle, &QCheckBox::clicked, this, [this](bool checked) {
        // The switch shows the store's value until the store itself changes.
        const QSignalBlocker blocker(m_toggle);
        m_toggle->setChecked(m_content.toggleIsOn);
        send(View::toggleActions(checked));
    });
    connect(m_previewButton, &QPushButton::clicked, this,
        [this] { send({ View::Action::PreviewNotification {} }); });
}

void UserNotificationsSettingsPane::buildServerSection()
{
    m_serverSection = addSection();
    auto* rows = FormPane::rows(m_serverSection);
    const QString title = text("Notifications", "no_notification_server_label");
    m_serverSection->setAccessibleName(title);
    // A warning symbol beside the bold title, followed by the description in the callout size.
    rows->addWidget(warningHeader(title, this));
    rows->addWidget(new SecondaryLabel(
        text("Notifications", "no_notification_server_description"), calloutScale));
    // Every label in the section wraps, including the description, so the section fits the form's
    // width.
    for (auto* label : m_serverSection->findChildren<QLabel*>())
        label->setWordWrap(true);
}

void UserNotificationsSettingsPane::buildDeniedSection()
{
    m_deniedSection = addSection();
    auto* rows = FormPane::rows(m_deniedSection);
    const QString title = text("Notifications", "authorization_denied_label");
    m_deniedSection->setAccessibleName(title);
    rows->addWidget(warningHeader(title, this));

    // Each step is its localized number prefix followed by the sentence, in the footnote size and
    // wrapping.
    auto step = [](const char* number, const QString& sentence) {
        auto* label = new SecondaryLabel(
            QString::fromStdString(localized("Localizable", number)) + sentence, footnoteScale);
        label->setWordWrap(true);
        return label;
    };
    const QString buttonTitle = text("Notifications", "notification_settings_button_label");
    // Stays empty and hidden until render receives a notifications-settings failure.
    auto* problem = new SecondaryLabel(QString(), footnoteScale);
    problem->setWordWrap(true);
    m_rows->deniedNotificationProblem = problem;
    // A flat button with an arrow and a pointing cursor, so it reads as a link within the first
    // step.
    m_deniedSettingsButton = settingsButton(buttonTitle, SystemSettingsPage::notifications);
    m_deniedSettingsButton->setFlat(true);
    m_deniedSettingsButton->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    m_deniedSettingsButton->setCursor(Qt::PointingHandCursor);
    auto* first = step("1. ",
        QString::fromStdString(localized(
            "Notifications", "go_to_settings_prefix_label %@", buttonTitle.toStdString())));
    // The first step stays on one line, and a spacing of 1 keeps the button right after its text.
    first->setWordWrap(false);
    rows->addWidget(hbox({ first, m_deniedSettingsButton }, 1));
    rows->addWidget(problem);
    rows->addWidget(step("2. ",
        QString::fromStdString(localized(
            "Notifications", "notification_settings_scroll_to_label %@", AppInfo::name()))));
    rows->addWidget(step("3. ", text("Notifications", "set_allow_notifications_label")));

    // The refusal is kept by the application itself, which no desktop setting reaches.
    m_askAgainButton = new QPushButton(text("Notifications", "ask_again_button_label"));
    m_askAgainButton->setAccessibleName(m_askAgainButton->text());
    auto* askAgain = new SecondaryLabel(
        QString::fromStdString(localized("Notifications", "ask_again_label %@", AppInfo::name())),
        footnoteScale);
    rows->addWidget(hbox({ askAgain, m_askAgainButton }, 8));
    // Asking again sends the sequence from View::askAgainActions() through send.
    connect(
        m_askAgainButton, &QPushButton::clicked, this, [this] { send(View::askAgainActions()); });
}

void UserNotificationsSettingsPane::buildChecklist()
{
    // r and s are short aliases: r is the style-dependent rows, and s is the parent given to each
    // LabeledContent, switched to the sound section further down.
    Rows& r = *m_rows;
    m_alertStyleSection = addSection();
    auto* rows = FormPane::rows(m_alertStyleSection);
    QWidget* s = m_alertStyleSection;

    m_alertStyle = new NotificationSettingIndicatorView(false);
    r.alertFooterGrouped = new SecondaryLabel(QString(), calloutScale);
    auto* styleLabel
        = labelWithCaption(text("Notifications", "alert_style_label"), r.alertFooterGrouped);
    // Grouped rows: the alert-style indicator, labelled with its title and the footer caption.
    rows->addWidget(new LabeledContent(m_alertStyle, styleLabel, s));
    r.alertFooterPlainText = new SecondaryLabel(QString(), calloutScale);
    r.alertFooterPlainText->setWordWrap(true);
    // Plain rows: the footer on a row of its own with an empty label and a bottom margin of 4.
    r.alertFooterPlain = new LabeledContent(r.alertFooterPlainText, QString(), s);
    r.alertFooterPlain->setContentsMargins(0, 0, 0, 4);
    rows->addWidget(r.alertFooterPlain);

    const QString alerts = text("Notifications", "alert_style_alerts_label");
    const QString recommended = text("Notifications", "recommended_alert_style_label");
    const QString why = QString::fromStdString(
        localized("Notifications", "recommended_alert_style_description %@", AppInfo::name()));
    // Both recommendation variants are built from the same three texts. render keeps only one
    // visible.
    r.recommendationGrouped = new LabeledContent(new QLabel(alerts),
        labelWithCaption(recommended, new SecondaryLabel(why, calloutScale)), s);
    rows->addWidget(r.recommendationGrouped);
    r.recommendationPlain = new LabeledContent(new QLabel(alerts), recommended, s);
    rows->addWidget(r.recommendationPlain);
    auto* whyPlain = new SecondaryLabel(why, calloutScale);
    whyPlain->setWordWrap(true);
    r.recommendationPlainDescription = new LabeledContent(whyPlain, QString(), s);
    rows->addWidget(r.recommendationPlainDescription);

    auto* notificationProblem = new SecondaryLabel(QString(), calloutScale);
    notificationProblem->setWordWrap(true);
    r.checklistNotificationProblem = notificationProblem;
    // The checklist's notifications button is shown whenever the checklist is, and its failure
    // appears beneath it.
    m_notificationSettingsButton
        = settingsButton(text("Notifications", "notification_settings_button_label"),
            SystemSettingsPage::notifications);
    rows->addWidget(new LabeledContent(hbox({ m_notificationSettingsButton }), QString(), s));
    rows->addWidget(notificationProblem);

    m_soundSection = addSection();
    rows = FormPane::rows(m_soundSection);
    s = m_soundSection;
    // The sound indicator uses the secondary text style, unlike the alert-style one.
    m_sound = new NotificationSettingIndicatorView(true);
    rows->addWidget(new LabeledContent(m_sound, text("Notifications", "sound_setting_label"), s));
    const QString volume = text("Notifications", "sound_volume_setting_description");
    const QString soundButton = text("Notifications", "sound_settings_button_label");
    auto* soundProblem = new SecondaryLabel(QString(), calloutScale);
    soundProblem->setWordWrap(true);
    r.soundProblem = soundProblem;
    r.soundGroupedButton = settingsButton(soundButton, SystemSettingsPage::sound);
    auto* volumeGrouped = new SecondaryLabel(volume, calloutScale);
    volumeGrouped->setWordWrap(true);
    r.soundGrouped = new LabeledContent(hbox({ r.soundGroupedButton }), volumeGrouped, s);
    rows->addWidget(r.soundGrouped);
    auto* volumePlain = new SecondaryLabel(volume, calloutScale);
    volumePlain->setWordWrap(true);
    r.soundPlainDescription = volumePlain;
    rows->addWidget(volumePlain);
    // This button belongs to the plain sound footer. Its grouped twin opens the same page.
    r.soundPlainButton = settingsButton(soundButton, SystemSettingsPage::sound);
    r.soundPlainFooter = hbox({ r.soundPlainButton });
    rows->addWidget(r.soundPlainFooter);
    // A single sound problem label follows both sound variants, since it sits below them in the
    // section.
    rows->addWidget(soundProblem);
}

// Every settings button, whichever section holds it, sends OpenSystemSettings with its page.
// Whether the page fails to open comes back later as a failure text in the state.
QPushButton* UserNotificationsSettingsPane::settingsButton(
    const QString& title, SystemSettingsPage page)
{
    auto* button = new QPushButton(title);
    button->setAccessibleName(title);
    connect(button, &QPushButton::clicked, this,
        [this, page] { send({ View::Action::OpenSystemSettings { page } }); });
    return button;
}

// The failure text is set on both labels. This returns the one in the visible section: the denied
// steps' label while they show, the checklist's otherwise.
QLabel* UserNotificationsSettingsPane::notificationSettingsProblem() const
{
    return m_content.showsDeniedSteps ? m_rows->deniedNotificationProblem
                                      : m_rows->checklistNotificationProblem;
}

QLabel* UserNotificationsSettingsPane::soundSettingsProblem() const
{
    return m_rows->soundProblem;
}

void UserNotificationsSettingsPane::arrange(std::optional<FormStyle> style)
{
    // The preview button stands 20 above whatever follows in a plain form.
    m_previewFooter->setContentsMargins(0, 0, 0, style ? 0 : 20);
    // Renders again so that the rows belonging to the new style are the ones shown.
    render(m_store->state());
}

void UserNotificationsSettingsPane::render(const View::State& state)
{
    const auto content = userNotificationsSettingsContent(state);
    // Kept so the toggle's click handler can put back the store's value.
    m_content = content;
    const bool grouped = formStyle().has_value();
    {
        // Signals are blocked while the rendered value is set, so render emits nothing from the
        // toggle.
        const QSignalBlocker blocker(m_toggle);
        if (m_toggle->isChecked() != content.toggleIsOn)
            m_toggle->setChecked(content.toggleIsOn);
    }
    m_toggle->setEnabled(content.toggleIsEnabled);
    m_waiting->setVisible(content.showsWaiting);
    m_previewFooter->setVisible(content.showsPreviewButton);
    m_serverSection->setVisible(content.showsServerMissing);
    m_deniedSection->setVisible(content.showsDeniedSteps);

    Rows& r = *m_rows;
    m_alertStyleSection->setVisible(content.showsChecklist);
    m_soundSection->setVisible(content.showsChecklist);
    m_alertStyle->setIndicator(content.alertStyle);
    m_sound->setIndicator(content.sound);
    // An empty key means no footer: the text stays empty and both footer rows hide.
    const QString footer = content.alertStyleFooterKey.empty()
        ? QString()
        : text("Notifications", content.alertStyleFooterKey);
    r.alertFooterGrouped->setText(footer);
    r.alertFooterPlainText->setText(footer);
    // Each duplicated row is shown only when its style is the current one and its content applies.
    r.alertFooterGrouped->setVisible(grouped && !footer.isEmpty());
    r.alertFooterPlain->setVisible(!grouped && !footer.isEmpty());
    r.recommendationGrouped->setVisible(grouped && content.showsRecommendation);
    r.recommendationPlain->setVisible(!grouped && content.showsRecommendation);
    r.recommendationPlainDescription->setVisible(!grouped && content.showsRecommendation);
    // The sound rows depend on the style alone, since the section's visibility already follows the
    // checklist.
    r.soundGrouped->setVisible(grouped);
    r.soundPlainDescription->setVisible(!grouped);
    r.soundPlainFooter->setVisible(!grouped);
    // Points at the sound button of the current style, the one actually visible.
    m_soundSettingsButton = grouped ? r.soundGroupedButton : r.soundPlainButton;

    // Sets a text only when it changed and hides the label when there is no problem. Both
    // notifications labels receive the failure, and whichever sits in a hidden section stays out
    // of sight with it.
    const auto showProblem = [](QLabel* label, const std::string& problem) {
        const QString shown = QString::fromStdString(problem);
        if (label->text() != shown)
            label->setText(shown);
        label->setVisible(!problem.empty());
    };
    showProblem(r.deniedNotificationProblem, content.notificationSettingsFailure);
    showProblem(r.checklistNotificationProblem, content.notificationSettingsFailure);
    showProblem(r.soundProblem, content.soundSettingsFailure);
    showProblem(m_pendingNotKept, content.pendingNotKept);
    // The accessible name follows the pending-not-kept text, including when it is empty.
    m_pendingNotKept->setAccessibleName(m_pendingNotKept->text());
}

void UserNotificationsSettingsPane::showEvent(QShowEvent* event)
{
    FormPane::showEvent(event);
    // Only a show made by the program reads the settings, not one the window system reports.
    // Returning to the window is covered by didBecomeKey.
    if (!event->spontaneous())
        send({ View::Action::ReadNotificationSettings {} });
}

void UserNotificationsSettingsPane::send(const std::vector<View::Action>& actions)
{
    // Keep the store alive for the whole sequence, even if a dispatch closes the pane.
    auto store = m_store;
    // Actions are dispatched one by one in the given order, so each sees the state the previous
    // one left.
    for (const auto& action : actions)
        store->dispatch(action);
}

QWidget* makeNotificationSettingsPane(
    std::shared_ptr<UserNotificationsSettingsStore> store, QWidget* parent)
{
    return new UserNotificationsSettingsPane(std::move(store), parent);
}

// Connects the app store through the notification settings connector and builds the pane on the
// resulting scoped store.
QWidget* makeNotificationSettingsPane(const AppStoreRef& store, QWidget* parent)
{
    return makeNotificationSettingsPane(
        store->connect(Connectors::UserNotificationsSettingsConnector {}), parent);
}

} // namespace tidemark

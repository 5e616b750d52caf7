/*
 * Builds the about pane: a centred header with the application icon and its name in an enlarged
 * title font, then one form section with the selectable version text and the update row. The
 * update row holds both the check button and the package-manager line. render shows one of them
 * according to the state's hasFeed, and canCheck decides whether the button is enabled. A click
 * dispatches a Check action to the shared update store. The view renders the store's current state
 * at once, then each state its publisher sends to the sink kept in m_subscription.
 */
#include "settings/views/AboutView.hpp"

#include "platform/foundation/AppInfo.hpp"
#include "settings/SupportEmail.hpp"
#include "settings/views/SettingsControls.hpp"
#include "settings/views/SettingsForm.hpp"
#include "toolkit/AppIcon.hpp"
#include "toolkit/LabeledContent.hpp"
#include "toolkit/Style.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tidemark {

namespace {

constexpr int aboutIconLength = 128;

QString appName()
{
    return QString::fromStdString(AppInfo::name());
}

} // namespace

AboutView::AboutView(std::shared_ptr<CheckForUpdatesStore> updates, std::optional<FormStyle> style,
    Mnemonics& mnemonics, QWidget* parent)
    : QWidget(parent)
    , m_updates(std::move(updates))
{
    setAccessibleName(appName());
    auto* layout = new QVBoxLayout(this);
    // An empty style compares unequal to grouped, so the plain style and no style both get the
    // 10-pixel bottom margin; only grouped gets none.
    layout->setContentsMargins(0, 0, 0, style == FormStyle::grouped ? 0 : 10);

    // The header: icon and name, centred.
    auto* icon = new AppIcon;
    icon->setFixedSize(aboutIconLength, aboutIconLength);
    icon->setAccessibleName(appName());
    m_icon = icon;
    m_name = new QLabel(appName());
    QFont title = m_name->font();
    // The title size scales the label's default point size, so a 13-point default becomes 13 ×
    // textScale::title points.
    title.setPointSizeF(title.pointSizeF() * textScale::title);
    m_name->setFont(title);
    m_name->setAlignment(Qt::AlignHCenter);
    m_name->setAccessibleName(appName());
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addWidget(m_name, 0, Qt::AlignHCenter);

    // The rows: the version, then checking for updates.
    const auto section = SettingsForm::makeSection(style, QString());
    const QString versionName = settingsText("Settings", "version_label");
    m_version = new QLabel(QString::fromStdString(applicationVersionText()));
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Named for its row label rather than its own text, so assistive tools announce what the
    // number is.
    m_version->setAccessibleName(versionName);
    auto* versionLabel = new QLabel(versionName);
    SettingsForm::addRow(section.rows, new LabeledContent(m_version, versionLabel));
    // Checking for updates, where there is a feed to check; else where updates come from.
    m_check = mnemonicButton(settingsText("Settings", "check_for_updates_button_label"), mnemonics);
    m_packageManager
        = secondaryLabel(settingsText("Settings", "updates_through_package_manager_label"));
    auto* checkRow = new QWidget;
    auto* checkLayout = new QHBoxLayout(checkRow);
    checkLayout->setContentsMargins(0, 0, 0, 0);
    checkLayout->addWidget(m_check);
    checkLayout->addWidget(m_packageManager, 1);
    // Keeps the button at the start; the line, when shown, takes the whole width.
    checkLayout->addStretch(0);
    SettingsForm::addRow(section.rows, checkRow);
    layout->addWidget(section.frame);

    connect(m_check, &QPushButton::clicked, this,
        [this] { m_updates->dispatch(CheckForUpdatesButton::Action::Check {}); });
    auto render = [this](const CheckForUpdatesButton::State& state) {
        m_check->setVisible(state.hasFeed);
        m_packageManager->setVisible(!state.hasFeed);
        // Touches the button only when its enabled state differs from canCheck.
        if (m_check->isEnabled() != state.canCheck)
            m_check->setEnabled(state.canCheck);
    };
    render(m_updates->state());
    m_subscription = m_updates->statePublisher().sink(render);
}

} // namespace tidemark

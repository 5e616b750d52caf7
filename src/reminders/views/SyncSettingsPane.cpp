#include "reminders/views/SyncSettingsPane.hpp"

#include "core/connectors/SettingsConnectors.hpp"
#include "platform/foundation/StringTables.hpp"
#include "reminders/views/RemindersListPicker.hpp"
#include "reminders/views/TaskListsAccessView.hpp"
#include "toolkit/LabeledContent.hpp"
#include "toolkit/Style.hpp"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tidemark {

namespace {

QString text(const char* table, const char* key)
{
    return QString::fromStdString(localized(table, key));
}

} // namespace

SyncSettingsPane::SyncSettingsPane(
    std::shared_ptr<AppleRemindersSettingsStore> store, QWidget* parent)
    : FormPane(parent)
    , m_store(std::move(store))
    , m_toggle(new QCheckBox(text("Settings", "enable_sync_checkbox_label")))
    , m_access(nullptr)
    , m_picker(new RemindersListPicker)
    , m_removalNotice(new QLabel)
{
    setObjectName(QStringLiteral("SyncSettingsPane"));
    setAccessibleName(text("Settings", "sync_settings_title"));
    m_toggle->setAccessibleName(m_toggle->text());

    QGroupBox* section = addSection();
    auto* rows = FormPane::rows(section);
    rows->addWidget(m_toggle);
    m_access = new TaskListsAccessView(m_store, TaskListsAccessView::Placement::pane, section);
    rows->addWidget(m_access);
    auto* listLabel = new QLabel(text("Reminders", "list_selection_label"));
    listLabel->setBuddy(m_picker);
    rows->addWidget(new LabeledContent(m_picker, listLabel, section));
    // A remark on the choice above, as the access view's help is: smaller, and secondary.
    m_removalNotice->setObjectName(QStringLiteral("AutomaticRemovalNotice"));
    m_removalNotice->setWordWrap(true);
    m_removalNotice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_removalNotice->setForegroundRole(QPalette::PlaceholderText);
    QFont smaller = m_removalNotice->font();
    smaller.setPointSizeF(smaller.pointSizeF() * textScale::subheadline);
    m_removalNotice->setFont(smaller);
    m_removalNotice->hide();
    rows->addWidget(m_removalNotice);

    using A = AppleRemindersConnectingView::Action;
    connect(m_toggle, &QCheckBox::clicked, this, [this](bool checked) {
        // The switch shows the store's value until the store itself changes.
        const QSignalBlocker blocker(m_toggle);
        m_toggle->setChecked(m_store->state().isEnabled);
        m_store->dispatch(A::IsEnabled { checked });
    });
    m_picker->setChooseHandler(
        [this](const AnyList& list) { m_store->dispatch(A::SelectedList { list }); });

    render(m_store->state());
    m_subscription = m_store->statePublisher().sink(
        [this](const AppleRemindersConnectingView::State& state) { render(state); });
}

void SyncSettingsPane::render(const AppleRemindersConnectingView::State& state)
{
    {
        const QSignalBlocker blocker(m_toggle);
        if (m_toggle->isChecked() != state.isEnabled)
            m_toggle->setChecked(state.isEnabled);
    }
    m_picker->setSources(state.sources);
    m_picker->setSelectedList(state.selectedList);
    // Off, the picker still shows the list that new reminders would go into. Refused or
    // without lists it has nothing to offer, and the line above it says why.
    m_picker->setEnabled(state.isEnabled && state.availability != TaskListsAvailability::refused
        && state.availability != TaskListsAvailability::noList);
    const auto notice = automaticRemovalNotice(state);
    m_removalNotice->setText(notice ? QString::fromStdString(*notice) : QString());
    m_removalNotice->setAccessibleName(m_removalNotice->text());
    m_removalNotice->setVisible(notice.has_value());
}

QWidget* makeSyncSettingsPane(std::shared_ptr<AppleRemindersSettingsStore> store, QWidget* parent)
{
    return new SyncSettingsPane(std::move(store), parent);
}

QWidget* makeSyncSettingsPane(const AppStoreRef& store, QWidget* parent)
{
    return makeSyncSettingsPane(store->connect(Connectors::AppleRemindersConnector {}), parent);
}

} // namespace tidemark

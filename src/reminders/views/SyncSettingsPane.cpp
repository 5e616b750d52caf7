#include "reminders/views/SyncSettingsPane.hpp"

#include "core/connectors/SettingsConnectors.hpp"
#include "platform/foundation/StringTables.hpp"
#include "reminders/views/RemindersListPicker.hpp"
#include "reminders/views/TaskListsAccessView.hpp"
#include "reminders/views/TaskListsText.hpp"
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

// A remark on a choice, as the access view's help is: smaller, secondary, hidden until it
// has something to say.
QLabel* remark(const char* name)
{
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setForegroundRole(QPalette::PlaceholderText);
    QFont smaller = label->font();
    smaller.setPointSizeF(smaller.pointSizeF() * textScale::subheadline);
    label->setFont(smaller);
    label->hide();
    return label;
}

// While new reminders go into a list kept directly in the folder (the one the program makes
// where there is none, or one of todoman's), where it is and which programs share it: those
// of an account's folder are vdirsyncer's already.
std::optional<std::string> placeListNotice(const AppleRemindersConnectingView::State& state)
{
    if (!state.isEnabled || state.availability != TaskListsAvailability::lists
        || !state.selectedList || state.folder.empty())
        return std::nullopt;
    for (const AnySource& source : state.sources) {
        if (source.id == "." && source.lists.contains(*state.selectedList))
            return localized("TaskLists", "place_list_notice_label %@",
                shownFolder(state.folder + "/" + state.selectedList->id).toStdString());
    }
    return std::nullopt;
}

void showRemark(QLabel* label, const std::optional<std::string>& text)
{
    label->setText(text ? QString::fromStdString(*text) : QString());
    label->setAccessibleName(label->text());
    label->setVisible(text.has_value());
}

} // namespace

SyncSettingsPane::SyncSettingsPane(
    std::shared_ptr<AppleRemindersSettingsStore> store, QWidget* parent)
    : FormPane(parent)
    , m_store(std::move(store))
    , m_toggle(new QCheckBox(text("Settings", "enable_sync_checkbox_label")))
    , m_access(nullptr)
    , m_picker(new RemindersListPicker)
    , m_removalNotice(remark("AutomaticRemovalNotice"))
    , m_leftBehindNotice(remark("LeftBehindNotice"))
    , m_listNotice(remark("ListNotice"))
{
    setObjectName(QStringLiteral("SyncSettingsPane"));
    setAccessibleName(text("Settings", "sync_settings_title"));
    m_toggle->setAccessibleName(m_toggle->text());

    QGroupBox* section = addSection();
    auto* rows = FormPane::rows(section);
    rows->addWidget(m_toggle);
    m_access = new TaskListsAccessView(m_store, TaskListsAccessView::Placement::pane, section);
    rows->addWidget(m_access);
    // About the switch: under it, before the list.
    rows->addWidget(m_leftBehindNotice);
    auto* listLabel = new QLabel(text("Reminders", "list_selection_label"));
    listLabel->setBuddy(m_picker);
    rows->addWidget(new LabeledContent(m_picker, listLabel, section));
    // About the list and its tasks: under the list.
    rows->addWidget(m_listNotice);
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
    showRemark(m_leftBehindNotice, tidemark::leftBehindNotice(state));
    showRemark(m_listNotice, placeListNotice(state));
    showRemark(m_removalNotice, automaticRemovalNotice(state));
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

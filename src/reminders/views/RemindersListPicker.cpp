/*
 * Shows the reminder lists in a combo box, grouped under their sources' headings. The owner sets
 * the sources and the selected list, and each setter ignores a value it already holds. rebuild
 * turns the sources into rows, and showSelection finds the selected list's row. A pick is passed
 * to the choose handler, but the box goes back to the owner's selection until the owner sets a new
 * one. Parent changes in the ancestry and environment events keep the maximum width following the
 * form style.
 */
#include "reminders/views/RemindersListPicker.hpp"

#include "platform/foundation/StringTables.hpp"
#include "platform/ui/AncestorEventFilter.hpp"
#include "platform/ui/Environment.hpp"
#include "toolkit/FormStyle.hpp"

#include <QSignalBlocker>
#include <QStandardItemModel>

namespace tidemark {

RemindersListPicker::RemindersListPicker(QWidget* parent)
    : QComboBox(parent)
    , m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    setAccessibleName(QString::fromStdString(localized("Reminders", "list_selection_label")));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated is emitted only for the person's choice, not for setCurrentIndex, so the owner's
    // own updates never come back as picks.
    connect(this, &QComboBox::activated, this, &RemindersListPicker::picked);
    // The form style comes from whichever ancestor sets it, which may arrive later.
    m_ancestry = new AncestorEventFilter(this, [this](QWidget*, QEvent* event) {
        if (event->type() == QEvent::ParentChange)
            followFormStyle();
    });
    followFormStyle();
    // With no rows yet, no index matches, and -1 leaves the box empty.
    showSelection();
}

RemindersListPicker::~RemindersListPicker()
{
    delete m_ancestry;
}

void RemindersListPicker::setSources(const std::vector<AnySource>& sources)
{
    // Renders repeat the same sources; returning early keeps the model, and an open popup, from
    // being cleared for nothing.
    if (sources == m_sources)
        return;
    m_sources = sources;
    rebuild();
}

void RemindersListPicker::setSelectedList(const std::optional<AnyList>& list)
{
    if (list == m_selectedList)
        return;
    m_selectedList = list;
    showSelection();
}

void RemindersListPicker::setChooseHandler(std::function<void(const AnyList&)> handler)
{
    m_choose = std::move(handler);
}

bool RemindersListPicker::event(QEvent* event)
{
    if (isEnvironmentChange(event))
        followFormStyle();
    return QComboBox::event(event);
}

void RemindersListPicker::rebuild()
{
    // Clearing and refilling the model changes the current index, and the blocker keeps those
    // changes from being emitted.
    const QSignalBlocker blocker(this);
    m_rows = remindersListPickerRows(m_sources);
    m_model->clear();
    for (const auto& row : m_rows) {
        auto* item = new QStandardItem(QString::fromStdString(row.title));
        if (row.kind == RemindersListPickerRow::Kind::header) {
            // A heading: seen, never chosen.
            item->setFlags(Qt::NoItemFlags);
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
        } else {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // The list's id is kept on the item, while picked reads the list from m_rows by index,
            // which matches the model row for row.
            item->setData(QString::fromStdString(row.list->id), Qt::UserRole);
        }
        m_model->appendRow(item);
    }
    showSelection();
}

void RemindersListPicker::showSelection()
{
    const QSignalBlocker blocker(this);
    const auto index = remindersListPickerIndex(m_rows, m_selectedList);
    // -1 shows no list when nothing is selected or the selected list is in none of the rows.
    setCurrentIndex(index ? int(*index) : -1);
}

void RemindersListPicker::followFormStyle()
{
    const bool grouped = environmentValue(this, formStyleKey).has_value();
    // Inside a grouped form the box may grow to any width; otherwise it is capped at
    // plainMaximumWidth.
    setMaximumWidth(grouped ? QWIDGETSIZE_MAX : plainMaximumWidth);
}

void RemindersListPicker::picked(int index)
{
    // An index outside the rows, or a row without a list such as a heading, leaves chosen empty,
    // and the handler is not called.
    const auto chosen = index >= 0 && std::size_t(index) < m_rows.size()
        ? m_rows[std::size_t(index)].list
        : std::nullopt;
    // The owner's state decides what shows.
    showSelection();
    // The handler runs after the reset, so if it sets the chosen list as the selection,
    // setSelectedList shows it.
    if (chosen && m_choose)
        m_choose(*chosen);
}

} // namespace tidemark

/*
 * Holds the two reminder lists and a flat vector of rows that point into them, and turns each
 * setLists into the least the view must hear. setLists tries four paths in turn: the held lists
 * themselves (nothing to tell), equal lists (rows repointed only), the same ids in the same order
 * (dataChanged for each run of changed rows), and otherwise a keyed diff from popoverListEdits,
 * replayed as remove, insert and move notifications, then the rows repointed and changed reminders
 * told. Because rows hold raw pointers into the lists, m_rows is rebuilt whenever a list is
 * replaced. rowOf keeps an id-to-row index rebuilt lazily after m_rowByIDIsCurrent is cleared.
 */
#include "menubar/views/PopoverListModel.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace tidemark {

PopoverListModel::PopoverListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

std::vector<PopoverListModel::Row> PopoverListModel::rowsOf(
    const ReminderList& current, const ReminderList& past)
{
    std::vector<Row> rows;
    // Room for up to two headers: 3 current and 2 past reminders make 7 rows.
    rows.reserve(current.size() + past.size() + 2);
    auto section = [&rows](PopoverListSection which, const ReminderList& items) {
        // A section with no reminders gets no header either.
        if (items.empty())
            return;
        rows.push_back({ PopoverListRow::Kind::header, which, nullptr });
        for (const auto& reminder : items)
            rows.push_back({ PopoverListRow::Kind::reminder, which, &reminder });
    };
    section(PopoverListSection::current, current);
    section(PopoverListSection::past, past);
    return rows;
}

namespace {

bool sameIDs(const ReminderList& a, const ReminderList& b)
{
    // The four-iterator form also compares lengths. Two entries match when they are the same
    // shared reminder or carry the same id.
    return std::equal(a.elements().begin(), a.elements().end(), b.elements().begin(),
        b.elements().end(), [](const SharedReminder& x, const SharedReminder& y) {
            return x.isSame(y) || x->id == y->id;
        });
}

template <class Row> std::vector<std::string> keysOf(const std::vector<Row>& rows)
{
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    for (const auto& row : rows) {
        // A header's key is made with an empty id; its kind and section tell it apart.
        keys.push_back(popoverListRowKey(
            { row.kind, row.section, row.reminder ? row.reminder->id : std::string() }));
    }
    return keys;
}

} // namespace

void PopoverListModel::setLists(ReminderList currentItems, ReminderList pastItems)
{
    if (currentItems.isSame(m_current) && pastItems.isSame(m_past))
        return;
    // Equal by value, though not the same lists: the view needs no notification.
    if (currentItems == m_current && pastItems == m_past) {
        // Nothing to tell, but the new lists are held, so the ones they replace (and whatever
        // shares them) can go.
        m_current = std::move(currentItems);
        m_past = std::move(pastItems);
        // Rebuilt so the rows point into the lists now held.
        m_rows = rowsOf(m_current, m_past);
        return;
    }
    if (sameIDs(currentItems, m_current) && sameIDs(pastItems, m_past)) {
        // Every row stays where it is (the common case of a typed title or a tick of new
        // times): no keys to build or steps to find, only the changed rows to tell.
        const ReminderList oldCurrent = std::exchange(m_current, std::move(currentItems));
        const ReminderList oldPast = std::exchange(m_past, std::move(pastItems));
        m_rows = rowsOf(m_current, m_past);
        // row runs over the flat rows, headers included: 2 current and 3 past give a header at 0,
        // current at 1 to 2, a header at 3, past at 4 to 6.
        int row = 0;
        int firstChanged = -1;
        int lastChanged = -1;
        auto flush = [this, &firstChanged, &lastChanged] {
            if (firstChanged >= 0)
                Q_EMIT dataChanged(index(firstChanged), index(lastChanged));
            firstChanged = lastChanged = -1;
        };
        for (const auto& [before, after] :
            { std::pair { &oldCurrent, &m_current }, std::pair { &oldPast, &m_past } }) {
            if (after->empty())
                continue;
            ++row; // the header
            for (std::size_t i = 0; i < after->size(); ++i, ++row) {
                if (before->element(i) == after->element(i))
                    continue;
                // A gap ends the run: changes at rows 1, 2 and 5 give dataChanged(1, 2) then
                // dataChanged(5, 5).
                if (firstChanged >= 0 && lastChanged != row - 1)
                    flush();
                if (firstChanged < 0)
                    firstChanged = row;
                lastChanged = row;
            }
        }
        flush();
        return;
    }
    // Any change of rows makes the id index stale.
    m_rowByIDIsCurrent = false;
    // The old lists stay alive until every step has been told: rows not yet reached still
    // point into them.
    const ReminderList oldCurrent = std::exchange(m_current, std::move(currentItems));
    const ReminderList oldPast = std::exchange(m_past, std::move(pastItems));
    std::vector<Row> target = rowsOf(m_current, m_past);

    // Rows are diffed by key, so a reminder keeps its row identity while it moves or changes.
    const std::vector<std::string> before = keysOf(m_rows);
    const std::vector<std::string> after = keysOf(target);
    const auto edits = popoverListEdits(before, after);

    // The rows as they stand before the steps, by key, to tell changed reminders apart.
    std::unordered_map<std::string_view, const AnyReminder*> previous;
    previous.reserve(m_rows.size());
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        previous.emplace(before[i], m_rows[i].reminder);

    // The rows whose key is new, in target order; insert steps take them in order, edit.count at a
    // time.
    std::vector<Row> inserted;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (!previous.contains(after[i]))
            inserted.push_back(target[i]);
    }
    std::size_t next = 0;
    for (const auto& edit : edits) {
        switch (edit.kind) {
        case PopoverListEdit::Kind::remove:
            // Inclusive range: a removal at row 3 of count 2 announces rows 3 to 4.
            beginRemoveRows({}, edit.row, edit.row + edit.count - 1);
            m_rows.erase(m_rows.begin() + edit.row, m_rows.begin() + edit.row + edit.count);
            endRemoveRows();
            break;
        case PopoverListEdit::Kind::insert:
            beginInsertRows({}, edit.row, edit.row + edit.count - 1);
            m_rows.insert(m_rows.begin() + edit.row, inserted.begin() + std::ptrdiff_t(next),
                inserted.begin() + std::ptrdiff_t(next + std::size_t(edit.count)));
            next += std::size_t(edit.count);
            endInsertRows();
            break;
        case PopoverListEdit::Kind::move: {
            // A move shifts one row at a time.
            beginMoveRows({}, edit.row, edit.row, {}, edit.to);
            const Row moved = m_rows[std::size_t(edit.row)];
            m_rows.erase(m_rows.begin() + edit.row);
            m_rows.insert(m_rows.begin() + edit.to, moved);
            endMoveRows();
            break;
        }
        }
    }
    // Every row now stands where the new lists have it: point them there, and tell the rows
    // whose reminder changed.
    m_rows = std::move(target);
    // Views reacting to the signals above may have called rowOf and cached the intermediate rows,
    // so the index is dropped again.
    m_rowByIDIsCurrent = false;
    int firstChanged = -1;
    int lastChanged = -1;
    auto flush = [this, &firstChanged, &lastChanged] {
        if (firstChanged >= 0)
            Q_EMIT dataChanged(index(firstChanged), index(lastChanged));
        firstChanged = lastChanged = -1;
    };
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const AnyReminder* now = m_rows[i].reminder;
        const auto found = previous.find(after[i]);
        // A row counts as changed only if its key existed before, both rows point at a reminder,
        // the two are different objects and unequal by value; headers and inserted rows never
        // count.
        const bool changed = now && found != previous.end() && found->second && found->second != now
            && !(*found->second == *now);
        if (changed) {
            if (firstChanged < 0)
                firstChanged = int(i);
            else if (lastChanged != int(i) - 1)
                flush(), firstChanged = int(i);
            lastChanged = int(i);
        }
    }
    flush();
}

PopoverListRow::Kind PopoverListModel::kind(int row) const
{
    // Rows out of range read as a header of the current section, so probing -1 or past the end is
    // harmless.
    return row >= 0 && std::size_t(row) < m_rows.size() ? m_rows[std::size_t(row)].kind
                                                        : PopoverListRow::Kind::header;
}

PopoverListSection PopoverListModel::section(int row) const
{
    return row >= 0 && std::size_t(row) < m_rows.size() ? m_rows[std::size_t(row)].section
                                                        : PopoverListSection::current;
}

const AnyReminder* PopoverListModel::reminder(int row) const
{
    return row >= 0 && std::size_t(row) < m_rows.size() ? m_rows[std::size_t(row)].reminder
                                                        : nullptr;
}

int PopoverListModel::rowOf(const std::string& id) const
{
    // Built at the first call after a change, then reused until the rows change again.
    if (!m_rowByIDIsCurrent) {
        m_rowByID.clear();
        m_rowByID.reserve(m_rows.size());
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].reminder)
                m_rowByID.emplace(m_rows[i].reminder->id, int(i));
        }
        m_rowByIDIsCurrent = true;
    }
    const auto found = m_rowByID.find(id);
    // Unknown ids answer -1; headers have no reminder and are never in the index.
    return found == m_rowByID.end() ? -1 : found->second;
}

bool PopoverListModel::isLastOfSection(int row) const
{
    const std::size_t next = std::size_t(row) + 1;
    // With rows header, a, b, header, c, row 2 (b) is last because row 3 is a header, and row 4
    // (c) because nothing follows.
    return next >= m_rows.size() || m_rows[next].kind == PopoverListRow::Kind::header;
}

int PopoverListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the root has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PopoverListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || std::size_t(index.row()) >= m_rows.size())
        return {};
    const Row& row = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        if (!row.reminder)
            return QString::fromStdString(popoverSectionTitle(row.section));
        return QString::fromStdString(row.reminder->title);
    case Qt::AccessibleTextRole:
        if (!row.reminder)
            return QString::fromStdString(popoverSectionTitle(row.section));
        // Without an accessible text function the title is read.
        return QString::fromStdString(
            m_accessibleText ? m_accessibleText(*row.reminder) : row.reminder->title);
    case kindRole:
        return int(row.kind);
    case sectionRole:
        return int(row.section);
    default:
        return {};
    }
}

Qt::ItemFlags PopoverListModel::flags(const QModelIndex& index) const
{
    // The root is no row: it has children (the rows), so it must not say it never has any.
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without ItemIsEnabled or ItemIsSelectable, a header can be neither selected nor made current
    // by the view.
    if (kind(index.row()) == PopoverListRow::Kind::header)
        return Qt::ItemNeverHasChildren;
    // Editable here only at the flags level; the view's edit triggers decide when an editor opens.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

} // namespace tidemark

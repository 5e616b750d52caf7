#include "menubar/views/PopoverListView.hpp"

#include "menubar/views/PopoverEnvironment.hpp"
#include "menubar/views/PopoverGlyphs.hpp"
#include "menubar/views/PopoverKeys.hpp"
#include "menubar/views/PopoverListModel.hpp"
#include "menubar/views/PopoverTitleField.hpp"
#include "menubar/views/WrappedTitle.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/ui/FrameClock.hpp"
#include "platform/ui/Watched.hpp"
#include "toolkit/EditingViewModifier.hpp"
#include "toolkit/ListAppearance.hpp"
#include "toolkit/Style.hpp"

#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace tidemark {

namespace {

// Draws a menu entry's glyph again in the menu's text colour whenever its palette changes
// (light to dark and back), as the menu's own texts follow it.
class GlyphFollowsPalette final : public QObject {
public:
    GlyphFollowsPalette(QMenu* menu, QAction* action, PopoverGlyph glyph)
        : QObject(menu)
        , m_action(action)
        , m_glyph(glyph)
    {
        menu->installEventFilter(this);
        paint(menu);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange)
            paint(static_cast<QWidget*>(watched));
        return false;
    }

private:
    void paint(const QWidget* menu)
    {
        m_action->setIcon(popoverGlyphIcon(m_glyph, primaryTextColor(menu->palette())));
    }

    QAction* m_action;
    PopoverGlyph m_glyph;
};

} // namespace

// The remove button at the end of the row under the pointer: one for the whole list, moved
// to the row the pointer rests on, so that it has a tooltip and a name for assistive tools
// as every other button has.
class PopoverListView::RemoveButton final : public QAbstractButton {
public:
    explicit RemoveButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        const QString label = QString::fromStdString(localized("MainMenu", "remove_action_label"));
        setText(label);
        setToolTip(label);
        setAccessibleName(label);
        // The list keeps the keyboard: Delete removes the selected rows.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        hide();
    }

    QSize sizeHint() const override { return { 18, 18 }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor red = destructiveColor(palette());
        painter.setPen(Qt::NoPen);
        painter.setBrush(underMouse() || isDown() ? red.darker(110) : red);
        const QRectF circle = QRectF(rect());
        painter.drawEllipse(circle);
        paintPopoverGlyph(
            painter, PopoverGlyph::archiveBox, circle.adjusted(4, 4, -4, -4), Qt::white);
    }
};

PopoverListView::RowMotion::RowMotion(const PopoverRowLook& from, FrameClock* frames)
    : expansion(from.expansion, frames)
    , titlePresence(from.titlePresence, frames)
{
}

PopoverListView::PopoverListView(
    std::shared_ptr<const Clock> clock, QWidget* parent, FrameClock* frames)
    : QListView(parent)
    , m_clock(std::move(clock))
    , m_model(new PopoverListModel(this))
    , m_delegate(new PopoverRowDelegate(this, m_clock))
    , m_frames(frames ? frames : &frameClock())
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    m_model->setAccessibleText([this](const AnyReminder& reminder) {
        const Date now = m_clock->now();
        std::string text = popoverRowAccessibleText(reminder.title,
            m_delegate->relativeLine(reminder, now), m_delegate->absoluteLine(reminder, now));
        if (const FailedReminderChange* failure = failureOf(reminder.id))
            text += ". " + popoverFailureText(*failure);
        return text;
    });
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(16);
    useSlimScroller(this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setTabKeyNavigation(false);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    hideListBackground(this);
    clearTableBackground(this, Qt::transparent);
    m_removeButton = new RemoveButton(viewport());
    connect(m_removeButton, &QAbstractButton::clicked, this, [this] {
        if (m_removeButtonID.empty() || !m_callbacks.remove)
            return;
        const std::string id = m_removeButtonID;
        m_callbacks.remove({ id });
    });
}

PopoverListView::~PopoverListView() = default;

QAbstractButton* PopoverListView::removeButton() const
{
    return m_removeButton;
}

void PopoverListView::placeRemoveButton()
{
    if (!m_removeButton)
        return; // laid out while it is being made
    const QModelIndex index = m_hoverPoint ? indexAt(*m_hoverPoint) : QModelIndex();
    const AnyReminder* reminder = index.isValid() ? m_model->reminder(index) : nullptr;
    if (!reminder || isEditing(index)) {
        m_removeButtonID.clear();
        m_removeButton->hide();
        return;
    }
    const QRectF at
        = m_delegate->geometry(visualRect(index), *reminder, selectionModel()->isSelected(index))
              .removeButton;
    m_removeButtonID = reminder->id;
    m_removeButton->setGeometry(
        QRect(QPoint(int(std::lround(at.left())), int(std::lround(at.top()))), at.size().toSize()));
    m_removeButton->show();
}

PopoverRowLook PopoverListView::rowLook(const AnyReminder& reminder, bool selected) const
{
    PopoverRowLook look = PopoverRowDelegate::restingLook(reminder, selected);
    if (m_motions.empty())
        return look;
    const auto found = m_motions.find(reminder.id);
    if (found == m_motions.end())
        return look;
    const RowMotion& motion = *found->second;
    look.expansion = motion.expansion.value();
    // A title row that the plain form shows too stays where it is. One that only the expanded
    // form shows comes and goes with the change: the row makes room for it as it expands,
    // and it moves in and out on its own transition.
    if (PopoverRowDelegate::restingLook(reminder, false).titleRoom == 0) {
        look.titleRoom = std::max(0.0, look.expansion);
        look.titlePresence = motion.titlePresence.value();
    }
    return look;
}

bool PopoverListView::moveRows(const QItemSelection& selected, const QItemSelection& deselected)
{
    bool allMove = true;
    // Only what the user sees moves: a list not drawn on screen yet, or rows out of sight,
    // take their new form at once.
    const bool seen = m_painted && changesAreWatched(this);
    const QRect inView = viewport()->rect();
    for (const QItemSelection* changed : { &selected, &deselected }) {
        for (const QItemSelectionRange& range : *changed) {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                const QModelIndex index = m_model->index(row);
                const AnyReminder* reminder = m_model->reminder(index);
                if (!reminder)
                    continue;
                auto found = m_motions.find(reminder->id);
                if (!seen || !visualRect(index).intersects(inView)) {
                    if (found != m_motions.end())
                        m_motions.erase(found);
                    allMove = false;
                    continue;
                }
                const bool isSelected = selectionModel()->isSelected(index);
                if (found == m_motions.end()) {
                    // From where the row stood: at rest in its former form.
                    auto motion
                        = std::make_unique<RowMotion>(rowLook(*reminder, !isSelected), m_frames);
                    motion->expansionFrames
                        = motion->expansion.onFrame([this](const double&) { rowsMoving(); });
                    motion->titleFrames
                        = motion->titlePresence.onFrame([this](const double&) { rowsMoving(); });
                    found = m_motions.emplace(reminder->id, std::move(motion)).first;
                }
                RowMotion& motion = *found->second;
                motion.expansion.setTarget(isSelected ? 1.0 : 0.0, TimeView::expansionAnimation());
                motion.titlePresence.setTarget(
                    TimeView::showsTitleRow(isSelected, reminder->title) ? 1.0 : 0.0,
                    TimeView::titleRowAnimation());
            }
        }
    }
    return allMove;
}

void PopoverListView::rowsMoving()
{
    if (m_rowsMovedPending)
        return;
    m_rowsMovedPending = true;
    // Once a frame, when every row has taken its step.
    m_frames->afterFrame([self = QPointer<PopoverListView>(this)] {
        if (self)
            self->rowsMoved();
    });
}

void PopoverListView::rowsMoved()
{
    m_rowsMovedPending = false;
    // The rows measured again: those that moved in this frame, the ones coming to rest
    // included.
    m_movingRows.clear();
    for (const auto& [id, motion] : m_motions) {
        const int row = m_model->rowOf(id);
        if (row >= 0)
            m_movingRows.push_back(row);
    }
    std::erase_if(m_motions, [](const auto& entry) {
        return !entry.second->expansion.isAnimating() && !entry.second->titlePresence.isAnimating();
    });
    // The rows below a moving one move with it: the whole list is laid out again, in this
    // frame rather than the next turn of the event loop.
    m_layingOutMotion = true;
    doItemsLayout();
    m_layingOutMotion = false;
    m_movingRows.clear();
    placeRemoveButton();
    viewport()->update();
}

void PopoverListView::doItemsLayout()
{
    ++m_scrollingItself;
    const QScrollBar* bar = verticalScrollBar();
    const bool wasAtEnd = bar->maximum() > 0 && bar->value() == bar->maximum();
    const std::size_t rows = std::size_t(m_model->rowCount());
    const int width = viewport()->width();
    m_measuringMovingRowsOnly = m_layingOutMotion && m_keptHeights.valid
        && m_keptHeights.width == width && m_keptHeights.byRow.size() == rows;
    if (!m_measuringMovingRowsOnly)
        m_keptHeights.byRow.assign(rows, -1);
    m_keptHeights.width = width;
    m_keepingHeights = true;
    QListView::doItemsLayout();
    m_keepingHeights = false;
    m_measuringMovingRowsOnly = false;
    m_keptHeights.valid = true;
    keepRowsInView(wasAtEnd);
    --m_scrollingItself;
}

void PopoverListView::keepRowsInView(bool wasAtEnd)
{
    // A list scrolled to its end stays there as its rows change: a row at the end that grows
    // (selected, or telling a failure) shows whole, its buttons above the list's edge.
    if (wasAtEnd)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    // Kept while the list shows, through the frames of its growth and the list's own layouts
    // at its size, until the person scrolls or selects.
    if (m_keptInView) {
        if (const int row = m_model->rowOf(*m_keptInView); row >= 0)
            bringWhollyIntoView(row);
        else
            m_keptInView.reset();
    }
    if (m_showsFirstFailure && isVisible() && viewport()->height() > 0) {
        m_showsFirstFailure = false;
        if (const int row = firstFailedRow(); row >= 0)
            bringWhollyIntoView(row);
    }
}

void PopoverListView::bringWhollyIntoView(int row)
{
    const QRect rect = visualRect(m_model->index(row));
    const QRect shown = viewport()->rect();
    if (rect.isEmpty() || shown.isEmpty())
        return;
    int by = 0;
    if (rect.top() < shown.top() || rect.height() > shown.height())
        by = rect.top() - shown.top();
    else if (rect.bottom() > shown.bottom())
        by = rect.bottom() - shown.bottom();
    if (by == 0)
        return;
    ++m_scrollingItself;
    verticalScrollBar()->setValue(verticalScrollBar()->value() + by);
    --m_scrollingItself;
}

int PopoverListView::firstFailedRow() const
{
    int first = -1;
    for (const auto& [id, failure] : m_failures) {
        const int row = m_model->rowOf(id);
        if (row >= 0 && (first < 0 || row < first))
            first = row;
    }
    return first;
}

std::optional<int> PopoverListView::keptHeight(int row) const
{
    if (!m_measuringMovingRowsOnly || row < 0 || std::size_t(row) >= m_keptHeights.byRow.size())
        return std::nullopt;
    if (std::find(m_movingRows.begin(), m_movingRows.end(), row) != m_movingRows.end())
        return std::nullopt;
    const int height = m_keptHeights.byRow[std::size_t(row)];
    if (height < 0)
        return std::nullopt;
    return height;
}

void PopoverListView::keepHeight(int row, int height)
{
    if (m_keepingHeights && row >= 0 && std::size_t(row) < m_keptHeights.byRow.size())
        m_keptHeights.byRow[std::size_t(row)] = height;
}

void PopoverListView::setLists(ReminderList currentItems, ReminderList pastItems)
{
    ++m_syncingSelection;
    m_model->setLists(std::move(currentItems), std::move(pastItems));
    --m_syncingSelection;
    relayout();
}

void PopoverListView::setFormatter(std::shared_ptr<DateComponentsFormatter> formatter)
{
    m_delegate->setFormatter(std::move(formatter));
    viewport()->update();
}

void PopoverListView::setFailures(std::map<std::string, FailedReminderChange> failures)
{
    if (failures == m_failures)
        return;
    m_failures = std::move(failures);
    relayout();
    viewport()->update();
}

const FailedReminderChange* PopoverListView::failureOf(const std::string& id) const
{
    if (m_failures.empty())
        return nullptr;
    auto found = m_failures.find(id);
    return found == m_failures.end() ? nullptr : &found->second;
}

void PopoverListView::relayout()
{
    // Something else changed: the heights kept for the rows' motions may be out of date.
    m_keptHeights.valid = false;
    // Row heights follow the selection and the titles; the layout measures them again.
    scheduleDelayedItemsLayout();
}

void PopoverListView::setSelectedIDs(const std::set<std::string>& ids)
{
    if (ids == selectedIDs())
        return;
    QItemSelection selection;
    for (const auto& id : ids) {
        const int row = m_model->rowOf(id);
        if (row >= 0)
            selection.select(m_model->index(row), m_model->index(row));
    }
    ++m_syncingSelection;
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    --m_syncingSelection;
    // One row selected from elsewhere (the question before quitting goes back to a row not
    // saved): it is brought wholly into view, its failure's buttons with it, and kept there as
    // it grows into its selected form. The person's own selection is where they look already.
    if (selection.size() == 1 && ids.size() == 1) {
        const std::string& id = *ids.begin();
        m_keptInView = id;
        // Where the list was to show the first of the failed rows, this row stands in.
        m_showsFirstFailure = false;
        executeDelayedItemsLayout();
        bringWhollyIntoView(m_model->rowOf(id));
    }
}

std::set<std::string> PopoverListView::selectedIDs() const
{
    std::set<std::string> ids;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        if (const AnyReminder* reminder = m_model->reminder(index))
            ids.insert(reminder->id);
    }
    return ids;
}

void PopoverListView::selectionChanged(
    const QItemSelection& selected, const QItemSelection& deselected)
{
    QListView::selectionChanged(selected, deselected);
    // Rows that move are laid out at each frame of their motion, and no other row changes;
    // rows that take their new form at once are laid out with the list.
    if (!moveRows(selected, deselected))
        relayout();
    // The person's own selection: the row they were shown is theirs to leave.
    if (m_syncingSelection == 0)
        m_keptInView.reset();
    if (m_syncingSelection == 0 && m_callbacks.selection)
        m_callbacks.selection(selectedIDs());
}

void PopoverListView::tick()
{
    viewport()->update();
}

std::optional<AnyReminder> PopoverListView::editedReminder() const
{
    if (!m_editor || !m_editedIndex.isValid())
        return std::nullopt;
    const AnyReminder* reminder = m_model->reminder(m_editedIndex.row());
    if (!reminder)
        return std::nullopt;
    return withTitle(*reminder, m_editor->text().toStdString());
}

PopoverTitleField* PopoverListView::titleEditor() const
{
    return m_editor;
}

bool PopoverListView::isEditing(const QModelIndex& index) const
{
    return m_editor && m_editedIndex.isValid() && m_editedIndex.row() == index.row();
}

void PopoverListView::editTitle(int row)
{
    const QModelIndex index = m_model->index(row);
    const AnyReminder* reminder = m_model->reminder(index);
    if (!reminder || !(reminder->startDateComponents && reminder->dueDateComponents))
        return;
    if (isEditing(index)) {
        m_editor->setFocus(Qt::MouseFocusReason);
        return;
    }
    const std::string id = reminder->id;
    // The field left is committed first; its commit empties the selection, so the row
    // entered is selected after it.
    std::optional<AnyReminder> left = editedReminder();
    if (m_editor) {
        m_closingQuietly = true;
        closeEditor(m_editor, QAbstractItemDelegate::NoHint);
        m_closingQuietly = false;
    }
    if (m_callbacks.focusChange)
        m_callbacks.focusChange(left, id);
    const int at = m_model->rowOf(id);
    if (at >= 0)
        QListView::edit(m_model->index(at), QAbstractItemView::AllEditTriggers, nullptr);
    // The view selects a field's whole text as it opens, and the first key typed would
    // replace the title: the cursor goes to its end instead.
    if (m_editor) {
        m_editor->deselect();
        m_editor->end(false);
    }
    placeRemoveButton();
}

void PopoverListView::endEditing()
{
    if (m_editor)
        closeEditor(m_editor, QAbstractItemDelegate::NoHint);
}

bool PopoverListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (trigger == QAbstractItemView::EditKeyPressed) {
        editTitle(index.row());
        return isEditing(index);
    }
    return QListView::edit(index, trigger, event);
}

void PopoverListView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (!editor || editor != m_editor) {
        QListView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        return;
    }
    const std::optional<AnyReminder> left = editedReminder();
    const bool quietly = m_closingQuietly;
    m_editor = nullptr;
    m_editedIndex = QPersistentModelIndex();
    QListView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    viewport()->update();
    placeRemoveButton();
    if (quietly || !left)
        return;
    // Escape (the delegate's hint for it): what was typed is let go, and the row shows the
    // title it had. Anything else that closes the field, Return or the keyboard going
    // elsewhere, commits it.
    if (hint == QAbstractItemDelegate::RevertModelCache) {
        if (m_callbacks.revert)
            m_callbacks.revert(left->id);
    } else if (m_callbacks.focusChange) {
        m_callbacks.focusChange(left, std::nullopt);
    }
}

void PopoverListView::commitData(QWidget*)
{
    // Committed as the field closes (closeEditor), once, whatever closes it.
}

int PopoverListView::editorHeightFor(const QString& text) const
{
    return int(std::floor(WrappedTitle::height(text, m_delegate->titleFont(),
                              m_delegate->titleTextWidth(viewport()->width()))
        + EditingViewModifier::verticalPadding));
}

void PopoverListView::titleEdited(const QString& text)
{
    // A line more or less: the row takes the field's new height now, not a turn later.
    if (m_editor && m_editor->height() != editorHeightFor(text))
        relayout();
    if (!m_editor || !m_editedIndex.isValid() || !m_callbacks.edit)
        return;
    const AnyReminder* reminder = m_model->reminder(m_editedIndex.row());
    if (!reminder)
        return;
    // The one reminder a character copies: every other is shared with the list shown.
    const PopoverListSection section = m_model->section(m_editedIndex.row());
    m_callbacks.edit(section,
        replacingReminder(m_model->items(section), withTitle(*reminder, text.toStdString())));
}

namespace {

bool movesTheCursor(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

} // namespace

void PopoverListView::keyPressEvent(QKeyEvent* event)
{
    // Removal, undo and redo, and closing belong to the popover, not to the list.
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Escape || isUndoKey(event)
        || isRedoKey(event)) {
        event->ignore();
        return;
    }
    // A row the keyboard is on but that is not selected shows nothing: the keys start from the
    // top instead. Qt puts its current row on the first row as the list takes the keyboard,
    // and keeps it while the state empties the selection (the popover closed), so the first
    // Down would otherwise select the second row, or nothing from the last.
    const bool onShownRow
        = currentIndex().isValid() && selectionModel()->isSelected(currentIndex());
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && event->modifiers() == Qt::NoModifier && onShownRow) {
        editTitle(currentIndex().row());
        event->accept();
        return;
    }
    if (!onShownRow && selectionModel()->selection().isEmpty() && movesTheCursor(event->key()))
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    QListView::keyPressEvent(event);
}

void PopoverListView::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    if (event->button() == Qt::LeftButton && index.isValid()) {
        if (const AnyReminder* reminder = m_model->reminder(index)) {
            const auto g = m_delegate->geometry(
                visualRect(index), *reminder, selectionModel()->isSelected(index));
            if (const FailedReminderChange* failure = failureOf(reminder->id);
                failure && g.failureLine) {
                if (g.retryButton.contains(point)) {
                    if (m_callbacks.retry)
                        m_callbacks.retry(*failure);
                    event->accept();
                    return;
                }
                if (g.discardButton.contains(point)) {
                    if (m_callbacks.discard)
                        m_callbacks.discard(reminder->id);
                    event->accept();
                    return;
                }
            }
            if (!isEditing(index) && g.removeButton.contains(point)) {
                if (m_callbacks.remove)
                    m_callbacks.remove({ reminder->id });
                event->accept();
                return;
            }
            if (g.title && g.title->contains(point) && reminder->startDateComponents
                && reminder->dueDateComponents) {
                editTitle(index.row());
                // The cursor stands where the title was clicked.
                if (m_editor)
                    m_editor->setCursorPosition(
                        m_editor->cursorPositionAt(m_editor->mapFrom(viewport(), point)));
                event->accept();
                return;
            }
        }
    }
    QListView::mousePressEvent(event);
}

void PopoverListView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_hoverPoint != point) {
        const QModelIndex before = m_hoverPoint ? indexAt(*m_hoverPoint) : QModelIndex();
        m_hoverPoint = point;
        const QModelIndex now = indexAt(point);
        if (before.isValid())
            viewport()->update(visualRect(before));
        if (now.isValid())
            viewport()->update(visualRect(now));
        placeRemoveButton();
    }
    QListView::mouseMoveEvent(event);
}

bool PopoverListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave && m_hoverPoint) {
        m_hoverPoint.reset();
        placeRemoveButton();
        viewport()->update();
    }
    if (event->type() == QEvent::Paint)
        m_painted = true;
    return QListView::viewportEvent(event);
}

QMenu* PopoverListView::makeContextMenu(int row)
{
    const AnyReminder* reminder = m_model->reminder(row);
    if (!reminder)
        return nullptr;
    const auto menu = popoverRowContextMenu(selectedIDs(), reminder->id, m_model->reminderCount());
    auto* contextMenu = new QMenu(this);
    contextMenu->setToolTipsVisible(true);
    if (QAction* command = environmentValue(this, removeSelectedCommandKey)) {
        // In the popover the entry is its remove command, which removes the selection: a
        // right click on a row with nothing selected selects that row first.
        if (menu.targets != selectedIDs()) {
            setSelectedIDs(menu.targets);
            if (m_callbacks.selection)
                m_callbacks.selection(selectedIDs());
        }
        contextMenu->addAction(command);
        new GlyphFollowsPalette(contextMenu, command, PopoverGlyph::archiveBox);
        return contextMenu;
    }
    const QString title = QString::fromStdString(menu.content.title());
    QAction* remove = contextMenu->addAction(title);
    new GlyphFollowsPalette(contextMenu, remove, PopoverGlyph::archiveBox);
    remove->setToolTip(title);
    remove->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    remove->setShortcutContext(Qt::WidgetShortcut);
    remove->setEnabled(menu.content.isEnabled());
    connect(remove, &QAction::triggered, this, [this, targets = menu.targets] {
        if (m_callbacks.remove)
            m_callbacks.remove(targets);
    });
    return contextMenu;
}

void PopoverListView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    QMenu* menu = index.isValid() ? makeContextMenu(index.row()) : nullptr;
    if (!menu) {
        event->ignore();
        return;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void PopoverListView::hideEvent(QHideEvent* event)
{
    m_painted = false;
    m_keptInView.reset();
    // The pointer is elsewhere by the time the list shows again.
    m_hoverPoint.reset();
    placeRemoveButton();
    QListView::hideEvent(event);
}

void PopoverListView::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    // A row selected from elsewhere as the list came is the one shown. The failures may come
    // after the list (made as it is first shown): the first layout at its size looks.
    m_showsFirstFailure = !m_keptInView;
    scheduleDelayedItemsLayout();
}

void PopoverListView::scrollContentsBy(int dx, int dy)
{
    // The person scrolled: the row they were shown is theirs to leave.
    if (m_scrollingItself == 0)
        m_keptInView.reset();
    QListView::scrollContentsBy(dx, dy);
    // The pointer stays where it was; the row under it is another.
    placeRemoveButton();
}

void PopoverListView::updateGeometries()
{
    // A scroll range that shrinks under the scroll bar moves it: no scroll of the person's.
    ++m_scrollingItself;
    QListView::updateGeometries();
    --m_scrollingItself;
    placeRemoveButton();
}

void PopoverListView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_delegate->invalidateMeasures();
        relayout();
    }
    if (event->type() == QEvent::PaletteChange && m_editor)
        m_editor->setPalette(m_delegate->editorPalette());
    QListView::changeEvent(event);
}

} // namespace tidemark

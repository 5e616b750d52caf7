#pragma once

#include "menubar/PopoverListRows.hpp"
#include "menubar/views/PopoverRowDelegate.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/DateComponentsFormatter.hpp"
#include "platform/ui/Animated.hpp"

#include <QAbstractButton>
#include <QListView>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tidemark {

class FrameClock;
class PopoverListModel;
class PopoverTitleField;

// What the list tells its owner. Each is optional.
struct PopoverListCallbacks {
    // The user changed the selection.
    std::function<void(const std::set<std::string>&)> selection;
    // The keyboard focus moved between title fields: the reminder left, with what was typed
    // (none when no field had it), and the id of the reminder entered (none when the focus
    // left the fields).
    std::function<void(const std::optional<AnyReminder>&, const std::optional<std::string>&)>
        focusChange;
    // A title was typed into: the whole section with the edited reminder.
    std::function<void(PopoverListSection, ReminderList)> edit;
    // The edit of this reminder's title was let go (Escape): nothing typed is kept.
    std::function<void(const std::string&)> revert;
    // Remove these reminders (the context menu, the remove button).
    std::function<void(const std::set<std::string>&)> remove;
    // A failed change's buttons: submit it again; let it go.
    std::function<void(const FailedReminderChange&)> retry;
    std::function<void(const std::string&)> discard;
};

// The popover's reminder list: a header and the rows of the current section, then of the past
// one. Arrows (with Shift and Ctrl) move and extend the selection; Ctrl+A selects all; a
// click into a row's title, or F2, edits it in place, and the edit is committed by Return or
// when the field loses the keyboard, and let go by Escape, which leaves the title as it was;
// the context menu and the remove button at a hovered row's end remove.
// Keys it does not use (Delete, Escape, Ctrl+Z …) go on to its owner. A selected row is the
// expanded form of its time view: on screen, a row whose selection changes moves between the
// two forms on the expansion's spring, and the rows below follow it, frame by frame of
// `frames` (the program's frame clock when none is given).
class PopoverListView final : public QListView {
public:
    explicit PopoverListView(std::shared_ptr<const Clock> clock = Clock::system(),
        QWidget* parent = nullptr, FrameClock* frames = nullptr);
    ~PopoverListView() override;

    PopoverListModel* listModel() const { return m_model; }
    PopoverRowDelegate* rowDelegate() const { return m_delegate; }
    void setCallbacks(PopoverListCallbacks callbacks) { m_callbacks = std::move(callbacks); }

    // Takes in new lists, as the store split them: a reminder that falls due moves to the past
    // section when the store's lists say so. Shared lists are kept, not copied.
    void setLists(ReminderList currentItems, ReminderList pastItems);
    void setFormatter(std::shared_ptr<DateComponentsFormatter> formatter);
    // The changes that failed, by reminder id: their rows say so and offer to try again.
    void setFailures(std::map<std::string, FailedReminderChange> failures);
    const FailedReminderChange* failureOf(const std::string& id) const;
    // Selects exactly these reminders (ids of no row are left out), telling nobody. One row
    // selected so (from elsewhere: the question before quitting going back to a reminder not
    // saved) is brought wholly into view, and kept there while it grows into its selected form.
    void setSelectedIDs(const std::set<std::string>& ids);
    std::set<std::string> selectedIDs() const;

    // Redraws the rows on screen, so their relative lines count on.
    void tick();

    // The reminder whose title is being edited, with what has been typed so far.
    std::optional<AnyReminder> editedReminder() const;
    PopoverTitleField* titleEditor() const;
    // Puts the keyboard into the title of the reminder at `row` (the rules of focusing a
    // title: the field left is committed first, then the row is selected).
    void editTitle(int row);
    // Ends editing as losing the keyboard does, committing what was typed.
    void endEditing();

    // How the row of `reminder` stands: at rest as `selected` says, or where its motion between
    // the two forms has it.
    PopoverRowLook rowLook(const AnyReminder& reminder, bool selected) const;
    // Whether some row is still on its way between the two forms.
    bool rowsAreMoving() const { return !m_motions.empty(); }
    // Lays the rows out; in a frame of the rows' motions, measuring only the moving ones.
    void doItemsLayout() override;

    // The remove button at the end of the row under the pointer (hidden while no row is, and
    // while that row's title is edited).
    QAbstractButton* removeButton() const;

    // Where the pointer rests, in the viewport; none when it is elsewhere.
    std::optional<QPoint> hoverPoint() const { return m_hoverPoint; }
    bool isEditing(const QModelIndex& index) const;

    // The context menu of a row, built as it would be shown (the caller owns it); null for a
    // header or no row.
    QMenu* makeContextMenu(int row);

protected:
    // Each time the list comes on screen, the first row that says a change failed is brought
    // wholly into view, its buttons with it, once the list is laid out at its size.
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void commitData(QWidget* editor) override;
    void selectionChanged(
        const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    friend class PopoverRowDelegate;
    void titleEdited(const QString& text);
    // The height the title field takes for `text` in its row.
    int editorHeightFor(const QString& text) const;
    void relayout();
    // Sets the rows whose selection changed on their way to their new form; false when some
    // took it at once instead.
    bool moveRows(const QItemSelection& selected, const QItemSelection& deselected);
    // After each frame of the rows' motions: lays the rows out where they now stand, and lets
    // go of the motions that have come to rest.
    void rowsMoved();
    // A row moved in this frame.
    void rowsMoving();
    // The height of `row` kept from the last whole layout, while the list is laid out for a
    // frame of the rows' motions and the row is not among the moving ones; and keeping one.
    std::optional<int> keptHeight(int row) const;
    void keepHeight(int row, int height);
    // Puts the remove button at the end of the row under the pointer, or hides it.
    void placeRemoveButton();
    // Scrolls the least that shows the whole of `row`; its top, where it is higher than the
    // list.
    void bringWhollyIntoView(int row);
    // The first row, in the list's order, whose change failed; -1 where none did.
    int firstFailedRow() const;
    // After a layout: the rows the list keeps in view stay there.
    void keepRowsInView(bool wasAtEnd);

    // A row on its way between the two forms.
    struct RowMotion {
        RowMotion(const PopoverRowLook& from, FrameClock* frames);
        Animated<double> expansion;
        Animated<double> titlePresence;
        rx::Cancellable expansionFrames;
        rx::Cancellable titleFrames;
    };

    std::shared_ptr<const Clock> m_clock;
    PopoverListModel* m_model;
    PopoverRowDelegate* m_delegate;
    PopoverListCallbacks m_callbacks;
    QPersistentModelIndex m_editedIndex;
    QPointer<PopoverTitleField> m_editor;
    bool m_closingQuietly = false;
    int m_syncingSelection = 0;
    std::optional<QPoint> m_hoverPoint;
    std::map<std::string, FailedReminderChange> m_failures;
    FrameClock* m_frames;
    std::map<std::string, std::unique_ptr<RowMotion>> m_motions;
    bool m_rowsMovedPending = false;
    // While rows move, each frame lays the list out again, and every row but the moving ones
    // is as high as at the last whole layout: the heights measured then are kept (by row, for
    // the viewport's width) and taken from here, so a frame costs little more than its moving
    // rows whatever the length of the list. Anything else that may change a height makes them
    // out of date (relayout), and the next layout measures every row again.
    struct KeptHeights {
        std::vector<int> byRow; // -1 where not measured
        int width = 0;
        bool valid = false;
    };
    KeptHeights m_keptHeights;
    std::vector<int> m_movingRows;
    bool m_layingOutMotion = false;
    bool m_measuringMovingRowsOnly = false;
    bool m_keepingHeights = false;
    // Drawn since it was last shown: until then nothing the user could see has moved.
    bool m_painted = false;
    // The reminder whose row was selected from elsewhere, kept wholly in view as it grows into
    // its selected form and the list is laid out, until the person scrolls or selects or the
    // list hides.
    std::optional<std::string> m_keptInView;
    // Shown and not laid out at its size since: the first failed row is to be brought into view.
    bool m_showsFirstFailure = false;
    // The list scrolls itself: a scroll meanwhile is none of the person's.
    int m_scrollingItself = 0;
    class RemoveButton;
    RemoveButton* m_removeButton = nullptr;
    std::string m_removeButtonID;
};

} // namespace tidemark

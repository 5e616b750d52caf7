#pragma once

#include "platform/reactive/Cancellable.hpp"

#include <QWidget>

class QLabel;
class QMenu;
class QAction;
class QToolButton;

namespace tidemark {

class PopoverToolbarViewModelBridge;

// The header of the panel: the application's name, then the action menu ("…": undo, redo,
// remove, select all) and the more menu (settings, what's new, help, quit), each a button
// that opens its menu. Nothing of it is customised or saved.
class PopoverHeaderView final : public QWidget {
public:
    explicit PopoverHeaderView(PopoverToolbarViewModelBridge* bridge, QWidget* parent = nullptr);

    QToolButton* actionButton() const { return m_actionButton; }
    QToolButton* moreButton() const { return m_moreButton; }
    QMenu* actionMenu() const { return m_actionMenu; }
    QMenu* moreMenu() const { return m_moreMenu; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void applyFonts();

    PopoverToolbarViewModelBridge* m_bridge;
    QLabel* m_title;
    QToolButton* m_actionButton;
    QToolButton* m_moreButton;
    QMenu* m_actionMenu;
    QMenu* m_moreMenu;
    QAction* m_undo;
    QAction* m_redo;
    QAction* m_remove;
    QAction* m_selectAll;
    rx::Cancellable m_changes;
};

} // namespace tidemark

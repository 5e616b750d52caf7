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
// that opens its menu. Nothing of it is customised or saved. Each menu is made when first
// wanted: at the first press of its button, or when asked for here.
class PopoverHeaderView final : public QWidget {
public:
    explicit PopoverHeaderView(PopoverToolbarViewModelBridge* bridge, QWidget* parent = nullptr);

    QToolButton* actionButton() const { return m_actionButton; }
    QToolButton* moreButton() const { return m_moreButton; }
    QMenu* actionMenu() const;
    QMenu* moreMenu() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    QMenu* makeActionMenu();
    QMenu* makeMoreMenu();
    void refresh();
    void applyFonts();

    PopoverToolbarViewModelBridge* m_bridge;
    QLabel* m_title;
    QToolButton* m_actionButton;
    QToolButton* m_moreButton;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    QAction* m_remove = nullptr;
    QAction* m_selectAll = nullptr;
    rx::Cancellable m_changes;
};

} // namespace tidemark

#pragma once

#include "platform/foundation/Clock.hpp"
#include "toolkit/MainStore.hpp"

#include <QWidget>

#include <memory>

namespace tidemark {

struct PopoverToolbarDelegate;
class MaterialView;
class PopoverContainerView;
class PopoverHeaderView;
class RemoveSelectedCommand;

// What the popover panel holds: the header over the popover's view, on the panel's material.
// It carries the popover's remove command (Ctrl+Delete anywhere in the window, the rows'
// context menu and the header's remove entry), which removes through the list, and takes the
// popover's keys that no view inside used: Escape closes the popover, Ctrl+Z and Ctrl+Shift+Z undo
// and redo, Delete runs the remove command too. Translucent, it draws round corners over a
// compositor's blending; opaque, it fills every pixel.
class PopoverPanelContent final : public QWidget {
public:
    PopoverPanelContent(const AppStoreRef& store, std::shared_ptr<PopoverToolbarDelegate> toolbar,
        std::shared_ptr<const Clock> clock = Clock::system(), QWidget* parent = nullptr);
    ~PopoverPanelContent() override;

    PopoverHeaderView* header() const { return m_header; }
    PopoverContainerView* container() const { return m_container; }
    const std::shared_ptr<PopoverToolbarDelegate>& toolbar() const { return m_toolbar; }
    RemoveSelectedCommand* removeSelectedCommand() const { return m_removeSelected; }

    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool translucent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::weak_ptr<AppStore> m_store;
    std::shared_ptr<PopoverToolbarDelegate> m_toolbar;
    MaterialView* m_material;
    RemoveSelectedCommand* m_removeSelected;
    PopoverHeaderView* m_header = nullptr;
    PopoverContainerView* m_container = nullptr;
    bool m_translucent = true;
};

} // namespace tidemark

#pragma once

#include "core/Store.hpp"
#include "menubar/PopoverListContainerView.hpp"
#include "menubar/RemovalUndoNaming.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/reactive/Cancellable.hpp"

#include <QWidget>

#include <memory>
#include <set>
#include <string>

namespace tidemark {

class PopoverListView;
class UndoManager;

using PopoverListStore = Store<PopoverListContainerView::State, PopoverListContainerView::Action>;

// The popover's list bound to its store: the rows follow the state, and the list's doings
// become the list's actions: the selection, an edit as the whole section, the commit of an
// edited title when its field loses the keyboard, letting it go on Escape, removals (by the
// removal mode, the undo step named "Remove") and, when the list comes on screen or its
// window's undo manager changes, that undo manager. The rows' relative lines count on with the
// state's timer. The list itself is made as this widget first comes on screen (or is asked for):
// while there is nothing to list the empty view stands in its place, and the list's views, model
// and selection would be made for nothing before the popover's first frame.
class PopoverListContainerWidget final : public QWidget {
public:
    PopoverListContainerWidget(std::shared_ptr<PopoverListStore> store,
        std::shared_ptr<const Clock> clock = Clock::system(), QWidget* parent = nullptr);
    ~PopoverListContainerWidget() override;

    // The list, made now if it was not yet.
    PopoverListView* list() const;
    const std::shared_ptr<PopoverListStore>& store() const { return m_store; }

    // Every removal from the popover comes here, a row's button and the remove command
    // alike: a failed creation's row is let go, the rest deleted or archived as the removal
    // mode says, and the undo step that makes is named "Remove".
    void remove(const std::set<std::string>& ids);
    // The data source answered the last request: a removal's undo step not registered by
    // now never will be.
    void requestAnswered() { m_namer.requestAnswered(); }

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    PopoverListView* makeList();
    void render(const PopoverListContainerView::State& state);
    void handUndoManager();

    std::shared_ptr<PopoverListStore> m_store;
    std::shared_ptr<const Clock> m_clock;
    PopoverListView* m_list = nullptr;
    RemovalUndoNamer m_namer;
    std::string m_timerID;
    std::weak_ptr<UndoManager> m_handedUndoManager;
    bool m_handedOnce = false;
    rx::Cancellable m_subscription;
    rx::Cancellable m_ticks;
};

} // namespace tidemark

/*
 * Builds the popover's panel content over a store and manual clock of its own, fixed at the
 * panel's size, and runs an optional set-up callback once the panel is first shown. The store's
 * reducer and the content share the one clock, so reducer actions and drawn rows see the same
 * moment. whenShown only stores the callback; showEvent takes it out, lays out the list and runs
 * it on the next turn of the event loop.
 */
#include "menubar/views/PopoverPreviewPanel.hpp"

#include "core/state/AppReducer.hpp"
#include "menubar/views/PopoverContainerView.hpp"
#include "menubar/views/PopoverListContainerWidget.hpp"
#include "menubar/views/PopoverListView.hpp"
#include "menubar/views/PopoverPanelContent.hpp"
#include "menubar/views/PopoverStyle.hpp"
#include "menubar/views/PopoverToolbarViewModelBridge.hpp"

#include <QHBoxLayout>
#include <QTimer>

#include <utility>

namespace tidemark {

// The reducer environment copies m_clock, which is already set because m_clock is declared before
// m_store; reordering those members would hand the reducer an empty clock.
PopoverPreviewPanel::PopoverPreviewPanel(AppState state, std::shared_ptr<ManualClock> clock)
    : m_clock(std::move(clock))
    , m_store(AppStore::make(std::move(state),
          [environment = ReducerEnvironment { m_clock }](
              AppState& s, const AppAction& action) { appReducer(s, action, environment); }))
    , m_content(
          new PopoverPanelContent(m_store, PopoverToolbarDelegate::make(m_store), m_clock, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_content, 0, Qt::AlignTop);
    // The content keeps the real panel's size whatever room the preview window's layout offers.
    m_content->setFixedSize(popoverPanelSize());
    // Offscreen nothing blends the corners with a desktop; the gallery shows them on its own
    // checkered background.
    m_content->setTranslucent(true);
}

PopoverPreviewPanel::~PopoverPreviewPanel() = default;

void PopoverPreviewPanel::whenShown(std::function<void(PopoverPreviewPanel&)> setUp)
{
    m_setUp = std::move(setUp);
}

void PopoverPreviewPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_setUp) {
        // std::exchange empties m_setUp before the timer fires, so showing the panel again after a
        // hide does not run the set-up a second time; the zero-delay timer runs it after this show
        // event has returned.
        QTimer::singleShot(0, this, [this, setUp = std::exchange(m_setUp, nullptr)] {
            // Laying out the list first gives rows their rectangles, which set-ups read to open
            // editors or place menus.
            m_content->container()->popoverView()->listContainer()->list()->doItemsLayout();
            setUp(*this);
        });
    }
}

} // namespace tidemark

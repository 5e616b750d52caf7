#pragma once

#include "core/Store.hpp"
#include "menubar/PopoverView.hpp"
#include "platform/reactive/Cancellable.hpp"

#include <QRectF>
#include <QWidget>

#include <memory>
#include <optional>

namespace tidemark {

class PopoverBannersView;
class PopoverEmptyView;
class PopoverListContainerWidget;
class TaskListsAccessView;
template <class T> class Animated;

using PopoverViewStore = Store<PopoverView::State, PopoverView::Action>;

// Where the empty view's demonstration stands in the content area: 40 points in from every
// edge, as large as a golden rectangle (1.618 : 1) fits there, centred.
QRectF popoverEmptyViewFrame(const QRectF& content);

// The popover's content: the list, or the empty view when there is no reminder to list,
// under the strip of banners; while the task lists are chosen but cannot be used, what
// stands in the way (the access view) in place of both. The switch between list and empty view
// fades, half a second late; a banner slides in from the top and the list makes room for it.
class PopoverViewWidget final : public QWidget {
public:
    PopoverViewWidget(std::shared_ptr<PopoverViewStore> viewModel, PopoverListContainerWidget* list,
        QWidget* parent = nullptr);
    ~PopoverViewWidget() override;

    PopoverListContainerWidget* listContainer() const { return m_list; }
    PopoverEmptyView* emptyView() const { return m_empty; }
    PopoverBannersView* banners() const { return m_banners; }
    TaskListsAccessView* accessView() const { return m_access; }
    // Takes the view that says why the task lists cannot be used; it shows when it has
    // something to say.
    void setAccessView(TaskListsAccessView* view);
    // Where the switch and the banner stand now (0 to 1): 1 shows the list, 1 shows the
    // banners in full.
    double listOpacity() const;
    double bannerProgress() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The banners' strip asks for it when its rows change (a failure's text, say).
    bool event(QEvent* event) override;

private:
    void render(const PopoverView::State& state, bool animated);
    void layoutContent();

    std::shared_ptr<PopoverViewStore> m_viewModel;
    PopoverListContainerWidget* m_list;
    PopoverEmptyView* m_empty;
    PopoverBannersView* m_banners;
    TaskListsAccessView* m_access = nullptr;
    std::unique_ptr<Animated<double>> m_listOpacity;
    std::unique_ptr<Animated<double>> m_bannerProgress;
    std::optional<bool> m_shownEmpty;
    std::optional<bool> m_shownBanners;
    rx::Cancellable m_subscription;
    rx::Cancellable m_listFrames;
    rx::Cancellable m_bannerFrames;
};

} // namespace tidemark

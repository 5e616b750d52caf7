#pragma once

#include "platform/reactive/Cancellable.hpp"
#include "platform/ui/Animated.hpp"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace tidemark {

// Pages side by side on a horizontal strip, one shown at a time; turning a page slides the
// strip on the frame clock. A horizontal swipe (wheel or touchpad events) drags the strip
// along and, when it ends (the touchpad's scroll end, or 150 ms without events), lands on the
// neighbouring page if it went far enough, else back on its own. Swipes can be refused.
class ALPageController : public QWidget {
public:
    explicit ALPageController(QWidget* parent = nullptr, FrameClock* clock = nullptr);
    ~ALPageController() override;

    // Whether swipes turn pages. When false they are dropped: nothing else sees them.
    bool enableSwipe() const { return m_enableSwipe; }
    void setEnableSwipe(bool enable) { m_enableSwipe = enable; }

    int pageCount() const { return int(m_pages.size()); }
    // The pages in order; a page given as null is shown as an empty view.
    QWidget* page(int index) const;
    int selectedIndex() const { return m_selectedIndex; }
    // True from the start of a swipe until its page has landed.
    bool isLiveTransitioning() const { return m_liveTransition; }
    // Where the strip stands, in pages (0 the first page); between pages while it slides.
    const Animated<double>& position() const { return m_position; }

    // Turns to `index`: slides there while the view is on screen, moves at once otherwise.
    // An index that names no page is ignored.
    void animateToIndex(int index);
    // Puts the strip exactly on the selected page, ending any slide.
    void completeTransition();

    // Whether `widget` is on a page of a pager (or is one) that lies wholly beside its view.
    static bool isOnAPageOutOfView(const QWidget* widget);

    // The spring pages slide with.
    static Animation pageAnimation();
    // How far a swipe must go, as a share of the page width, to turn the page.
    static constexpr double swipeThreshold = 0.25;
    // A swipe with no event for this long has ended.
    static constexpr int swipePauseMilliseconds = 150;
    // Points a wheel notch (120 eighths of a degree) moves the strip by.
    static constexpr double pointsPerWheelNotch = 40;

protected:
    // Lays the pages on the strip in order, keeping the selected index where it still names a
    // page. The controller owns every page given to it.
    void setPages(std::vector<QWidget*> pages);
    // Takes a view into the controller's keeping without showing it.
    void adoptPage(QWidget* page);
    void setSelectedIndexWithoutAnimation(int index);

    // What a swipe reports, in order: it started; it landed on a page; its landing ended.
    virtual void willStartLiveTransition() { }
    virtual void didTransitionToIndex(int /*index*/) { }
    virtual void didEndLiveTransition() { }

    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void beginSwipe();
    void endSwipe();
    void layoutPages();
    void placeStrip(double position);
    void landed();

    QWidget* m_strip = nullptr;
    std::vector<QPointer<QWidget>> m_pages;
    std::vector<QPointer<QWidget>> m_emptyPages;
    int m_selectedIndex = 0;
    bool m_enableSwipe = true;
    bool m_liveTransition = false;
    bool m_swiping = false;
    double m_swipeStartPosition = 0;
    double m_swipeDistance = 0;
    QTimer* m_swipePause = nullptr;
    Animated<double> m_position;
    rx::Cancellable m_positionToken;
    rx::Cancellable m_landingToken;
};

// What Tab does (Shift+Tab: `next` false) in the window of `from`, passing over the controls
// on a page out of a pager's view: shown, they are in Qt's own order, which would take the
// keyboard there unseen. For the focusNextPrevChild of a
// view that holds a pager and controls beside it.
bool focusNextPrevChildInView(QWidget* from, bool next);

} // namespace tidemark

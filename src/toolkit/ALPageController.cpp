/*
 * Lays page widgets side by side on a child strip and slides the strip so that the animated
 * position, counted in pages, fills the controller. Each frame of the position moves the strip
 * through placeStrip, and reaching a target calls landed, which ends a swipe's live transition.
 * Wheel and touchpad events drive a swipe: beginSwipe records where the strip stood, each event
 * jumps the position, and endSwipe runs on scroll end or when the pause timer fires. endSwipe
 * picks a neighbouring page when the strip passed swipeThreshold, and animates there.
 * m_selectedIndex is the page the strip is heading for, while m_position is where the strip stands
 * now.
 */
#include "toolkit/ALPageController.hpp"

#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tidemark {

ALPageController::ALPageController(QWidget* parent, FrameClock* clock)
    : QWidget(parent)
    , m_position(0.0, clock)
{
    m_strip = new QWidget(this);
    m_strip->setObjectName(QStringLiteral("pageStrip"));
    // The single-shot timer restarts with each swipe event, so it fires only after events stop for
    // swipePauseMilliseconds. This ends swipes whose events bring no ScrollEnd phase.
    m_swipePause = new QTimer(this);
    m_swipePause->setObjectName(QStringLiteral("swipePause"));
    m_swipePause->setSingleShot(true);
    m_swipePause->setInterval(swipePauseMilliseconds);
    connect(m_swipePause, &QTimer::timeout, this, [this] { endSwipe(); });
    // Each frame moves the strip to the new position, and a reached target may close a live
    // transition.
    m_positionToken = m_position.onFrame([this](const double& position) { placeStrip(position); });
    m_landingToken = m_position.onTargetReached([this] { landed(); });
}

ALPageController::~ALPageController()
{
    // Cancelling stops the animation from calling back into a controller that is being destroyed.
    m_positionToken.cancel();
    m_landingToken.cancel();
}

QWidget* ALPageController::page(int index) const
{
    // Any index gives null when there are no pages. A page whose widget has been deleted also
    // reads as null through its QPointer.
    if (index < 0 || index >= pageCount())
        return nullptr;
    return m_pages[std::size_t(index)];
}

Animation ALPageController::pageAnimation()
{
    // Critically damped: the strip settles on the page without swinging past it.
    return Animation::spring(0.3, 1.0);
}

void ALPageController::adoptPage(QWidget* page)
{
    // Views already on the strip are left alone, so passing the same page again does not hide it.
    if (!page || page->parentWidget() == m_strip)
        return;
    page->hide();
    page->setParent(m_strip);
}

void ALPageController::setPages(std::vector<QWidget*> pages)
{
    // Old pages missing from the new list are hidden. Pages that stay keep their current
    // visibility.
    for (const QPointer<QWidget>& old : m_pages) {
        if (old && std::find(pages.begin(), pages.end(), old.data()) == pages.end())
            old->hide();
    }
    m_pages.clear();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        QWidget* page = pages[i];
        if (!page) {
            // A page without a view shows an empty one, made once per position.
            if (m_emptyPages.size() <= i)
                m_emptyPages.resize(i + 1);
            if (!m_emptyPages[i])
                m_emptyPages[i] = new QWidget(m_strip);
            page = m_emptyPages[i];
        }
        adoptPage(page);
        m_pages.emplace_back(page);
    }
    // Empty views cached for positions past the new count stay alive but hidden, ready for reuse.
    for (std::size_t i = pages.size(); i < m_emptyPages.size(); ++i) {
        if (m_emptyPages[i])
            m_emptyPages[i]->hide();
    }
    // The old selection may name no page. For example, going from five pages to three with index 4
    // selected selects 2 and snaps there; with no pages the last index is 0.
    const int last = std::max(0, pageCount() - 1);
    if (m_selectedIndex > last) {
        m_selectedIndex = last;
        completeTransition();
    }
    layoutPages();
}

void ALPageController::setSelectedIndexWithoutAnimation(int index)
{
    // Out-of-range indices are ignored. Otherwise the strip snaps to the page with no slide and no
    // swipe callbacks.
    if (index < 0 || index >= pageCount())
        return;
    m_selectedIndex = index;
    completeTransition();
}

void ALPageController::animateToIndex(int index)
{
    if (index < 0 || index >= pageCount())
        return;
    m_selectedIndex = index;
    // A slide off screen would not be seen, so the strip snaps instead.
    if (!isVisible()) {
        completeTransition();
        return;
    }
    m_position.setTarget(double(index), pageAnimation());
}

void ALPageController::completeTransition()
{
    const double selected = double(m_selectedIndex);
    // Jumps only when the strip is off the page or still moving, so a settled strip gets no
    // redundant jump.
    if (m_position.value() != selected || m_position.isAnimating())
        m_position.jump(selected);
}

void ALPageController::landed()
{
    // Landings during a swipe's drag, and landings of turns not started by a swipe, are ignored.
    // This keeps didEndLiveTransition paired with willStartLiveTransition.
    if (m_swiping || !m_liveTransition)
        return;
    completeTransition();
    m_liveTransition = false;
    didEndLiveTransition();
}

void ALPageController::beginSwipe()
{
    m_swiping = true;
    m_swipeDistance = 0;
    // The swipe is measured from where the strip stands now, which may be mid-slide.
    m_swipeStartPosition = m_position.value();
    // A swipe that starts before the previous landing settles stays in the same live transition,
    // so willStart is reported only once.
    if (!m_liveTransition) {
        m_liveTransition = true;
        willStartLiveTransition();
    }
}

void ALPageController::endSwipe()
{
    m_swipePause->stop();
    if (!m_swiping)
        return;
    m_swiping = false;
    // How far the strip stands from the selected page, in pages: past the threshold it turns
    // one page that way.
    const double moved = m_position.value() - double(m_selectedIndex);
    // For example, on page 2 with the strip at 2.3, moved is 0.3, which passes 0.25, so the target
    // is 3. At 2.2 the strip returns to 2.
    int target = m_selectedIndex;
    if (moved >= swipeThreshold)
        target = m_selectedIndex + 1;
    else if (moved <= -swipeThreshold)
        target = m_selectedIndex - 1;
    target = std::clamp(target, 0, std::max(0, pageCount() - 1));
    m_selectedIndex = target;
    // This is reported even when the target is the page the swipe started on.
    didTransitionToIndex(target);
    m_position.setTarget(double(target), pageAnimation());
    // When no slide is under way after setting the target, the landing is completed here directly.
    if (!m_position.isAnimating())
        landed();
}

void ALPageController::wheelEvent(QWheelEvent* event)
{
    // Accepting the event keeps a refused swipe from reaching parent widgets.
    if (!m_enableSwipe) {
        event->accept();
        return;
    }
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    // Touchpads report pixels. A wheel reports eighths of a degree, 120 per notch, so one notch of
    // 120 becomes 40 points.
    const double dx = !pixels.isNull() ? pixels.x() : angle.x() / 120.0 * pointsPerWheelNotch;
    const double dy = !pixels.isNull() ? pixels.y() : angle.y() / 120.0 * pointsPerWheelNotch;
    const bool horizontal = std::abs(dx) > std::abs(dy);
    switch (event->phase()) {
    case Qt::ScrollMomentum:
        // The glide after a swipe has ended carries no new swipe.
        event->setAccepted(horizontal || m_swiping);
        return;
    case Qt::ScrollEnd:
        // Accepted only when it ends this controller's swipe; endSwipe does nothing otherwise.
        event->setAccepted(m_swiping);
        endSwipe();
        return;
    default:
        break;
    }
    if (!m_swiping) {
        // Only a mainly horizontal event over at least one page starts a swipe. Once a swipe is
        // running, every event continues it, whatever its direction.
        if (!horizontal || pageCount() == 0) {
            event->ignore();
            return;
        }
        beginSwipe();
    }
    m_swipeDistance += dx;
    // Kept at least 1 so that a zero-width controller does not divide by zero.
    const double pageWidth = std::max(1, width());
    // Content follows the fingers: a swipe to the left brings the next page in.
    const double position = std::clamp(m_swipeStartPosition - m_swipeDistance / pageWidth, 0.0,
        double(std::max(0, pageCount() - 1)));
    m_position.jump(position);
    m_swipePause->start();
    event->accept();
}

void ALPageController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPages();
}

void ALPageController::layoutPages()
{
    const int w = width();
    const int h = height();
    // The strip is as wide as all the pages, or one page when there are none, and as high as the
    // controller.
    m_strip->resize(std::max(1, pageCount()) * std::max(1, w), h);
    for (int i = 0; i < pageCount(); ++i) {
        // The selected page is skipped here and placed after the loop.
        if (i == m_selectedIndex)
            continue;
        if (QWidget* p = m_pages[std::size_t(i)]) {
            p->setGeometry(i * w, 0, w, h);
            p->show();
        }
    }
    // A view that stands for several pages sits where the selected one is.
    if (QWidget* selected = page(m_selectedIndex)) {
        selected->setGeometry(m_selectedIndex * w, 0, w, h);
        selected->show();
    }
    // The strip's offset is the position times the width, so it is placed again for the new size.
    placeStrip(m_position.value());
}

void ALPageController::placeStrip(double position)
{
    // For example, position 1.5 in a controller 400 wide puts the strip at x −600, showing the
    // right half of page 1 and the left half of page 2.
    m_strip->move(int(std::lround(-position * width())), 0);
}

bool ALPageController::isOnAPageOutOfView(const QWidget* widget)
{
    // Walks up to the window. A level counts as a page when its parent is the strip of an
    // ALPageController.
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        const QWidget* strip = w->parentWidget();
        const auto* pager
            = strip ? dynamic_cast<const ALPageController*>(strip->parentWidget()) : nullptr;
        if (!pager || pager->m_strip != strip)
            continue;
        // `w` is a page: out of view when none of it lies inside the pager.
        if (!QRect(w->mapTo(pager, QPoint(0, 0)), w->size()).intersects(pager->rect()))
            return true;
    }
    return false;
}

bool focusNextPrevChildInView(QWidget* from, bool next)
{
    QWidget* window = from->window();
    // Starts from the window's focused control when there is one, since `from` may not hold the
    // focus.
    QWidget* start = window->focusWidget() ? window->focusWidget() : from;
    for (QWidget* w = start;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        // Stops at the end of the chain or after a full loop back to the start.
        if (!w || w == start)
            break;
        // As Qt picks the next control, and off the screen is as good as hidden.
        if (w->isWindow() || w->window() != window || w->focusProxy() || !w->isEnabled()
            || (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || !w->isVisibleTo(window)
            || ALPageController::isOnAPageOutOfView(w))
            continue;
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    // None other: the keyboard stays where it is.
    return start->hasFocus();
}

} // namespace tidemark

/*
 * Owns the icon view and drives its ring: the animated progress starts at the clock's current
 * value, each animation frame pushes its value into the view, and each timer tick retargets the
 * animation.
 */
#include "menubar/views/ZevovozoContainerView.hpp"

#include "menubar/views/ZevovozoView.hpp"
#include "platform/foundation/Clock.hpp"

#include <QVBoxLayout>

namespace tidemark {

ZevovozoContainerView::ZevovozoContainerView(ZevovozoViewModel viewModel,
    rx::Publisher<rx::Unit> timer, std::shared_ptr<const Clock> clock, QWidget* parent,
    FrameClock* frameClock)
    : QWidget(parent)
    , m_viewModel(std::move(viewModel))
    , m_clock(clock ? std::move(clock) : Clock::system())
    // Until the timer first ticks the ring shows the progress of this moment.
    , m_progress(m_viewModel.current.timerIndicatorProgress(m_clock->now()), frameClock)
{
    // Made with the starting progress, so its first paint matches before any frame arrives.
    m_view = new ZevovozoView(m_viewModel.parameters(), m_progress.value(), this, frameClock);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 0, Qt::AlignCenter);
    m_progressFrames = m_progress.onFrame(
        [this](const double& value) { m_view->setTimerIndicatorProgress(value); });
    // Each tick recomputes from the clock's now rather than stepping, so a missed tick leaves no
    // drift.
    m_ticks = timer.sink([this](const rx::Unit&) {
        m_progress.setTarget(
            m_viewModel.current.timerIndicatorProgress(m_clock->now()), Animation::easeInOut());
    });
}

} // namespace tidemark

#pragma once

#include "menubar/ZevovozoViewModel.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "platform/reactive/Publisher.hpp"
#include "platform/ui/Animated.hpp"
#include "platform/ui/FrameClock.hpp"

#include <QWidget>

#include <memory>

namespace tidemark {

class Clock;
class ZevovozoView;

// The icon with its ring kept up to date: the progress of the model's reminder, computed when
// the container is made and again on every tick of `timer`, each change moving the ring with
// the default ease-in-out. A new status or new reminder values make a new container.
class ZevovozoContainerView final : public QWidget {
public:
    ZevovozoContainerView(ZevovozoViewModel viewModel, rx::Publisher<rx::Unit> timer,
        std::shared_ptr<const Clock> clock, QWidget* parent = nullptr,
        FrameClock* frameClock = nullptr);

    const ZevovozoViewModel& viewModel() const { return m_viewModel; }
    // The progress as it stands in this frame (the ring shows it).
    double timerIndicatorProgress() const { return m_progress.value(); }
    ZevovozoView* view() const { return m_view; }

private:
    ZevovozoViewModel m_viewModel;
    std::shared_ptr<const Clock> m_clock;
    Animated<double> m_progress;
    ZevovozoView* m_view = nullptr;
    rx::Cancellable m_progressFrames;
    rx::Cancellable m_ticks;
};

} // namespace tidemark

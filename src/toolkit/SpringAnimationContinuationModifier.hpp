#pragma once

#include "core/Store.hpp"
#include "platform/reactive/Scheduler.hpp"
#include "platform/ui/Animated.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace tidemark {

// Reports a spring's first overshoot: once the animated value has passed its target and begun
// to swing back. Each frame, in this order: (1) it schedules on the main queue raising
// `maxValue` to the frame's squared magnitude, then (2) when the frame's squared magnitude is
// above the target's and below `maxValue` as it stands now (both strictly), it schedules the
// completion. Because (1) lands after (2), a frame is compared with the peak of the frames
// before it: rising frames beyond the target do nothing, and every frame after the peak while
// the value stays beyond the target schedules the completion again. The caller keeps its own
// once-only flag, and resets `maxValue` between animations: the observer only ever raises it.
//
// Work still queued when the observer is destroyed is dropped: the binding and the completion
// usually reach into the widget that owns the observer, which is gone by then.
template <class T> class SpringAnimationContinuationModifier {
public:
    SpringAnimationContinuationModifier(
        Animated<T>& animated, Binding<double> maxValue, std::function<void()> completion)
        : m_token(animated.onFrame(
            [&animated, alive = std::weak_ptr<int>(m_lifetime), maxValue = std::move(maxValue),
                completion = std::move(completion)](const T& value) {
                const double magnitude = magnitudeSquared(value);
                rx::mainQueue().post([alive, maxValue, magnitude] {
                    if (alive.lock())
                        maxValue.set(std::max(maxValue.get(), magnitude));
                });
                if (magnitude > magnitudeSquared(animated.target()) && magnitude < maxValue.get()) {
                    rx::mainQueue().post([alive, completion] {
                        if (alive.lock())
                            completion();
                    });
                }
            }))
    {
    }

private:
    // Declared before the token, whose frames capture it.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>();
    rx::Cancellable m_token;
};

} // namespace tidemark

#pragma once

#include "platform/reactive/Scheduler.hpp"
#include "platform/ui/Animated.hpp"

#include <functional>
#include <memory>
#include <utility>

namespace tidemark {

// Reports every value an animation writes, and its arrival: each frame schedules on the main
// queue `onChange` with the value, then `onComplete` when that value equals the target.
// Reports still queued when the observer is destroyed are dropped, as its owner may be gone.
template <class T> class AnimationObserverModifier {
public:
    AnimationObserverModifier(Animated<T>& animated, std::function<void(const T&)> onChange,
        std::function<void()> onComplete)
        : m_token(animated.onFrame(
            [&animated, alive = std::weak_ptr<int>(m_lifetime), onChange = std::move(onChange),
                onComplete = std::move(onComplete)](const T& value) {
                rx::mainQueue().post(
                    [alive, value, observedValue = animated.target(), onChange, onComplete] {
                        if (!alive.lock())
                            return;
                        if (onChange)
                            onChange(value);
                        if (value == observedValue && onComplete)
                            onComplete();
                    });
            }))
    {
    }

private:
    // Declared before the token, whose frames capture it.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>();
    rx::Cancellable m_token;
};

} // namespace tidemark

#pragma once

#include "platform/reactive/Scheduler.hpp"
#include "platform/ui/Animated.hpp"

#include <functional>
#include <utility>

namespace tidemark {

// Reports every value an animation writes, and its arrival: each frame schedules on the main
// queue `onChange` with the value, then `onComplete` when that value equals the target.
template <class T> class AnimationObserverModifier {
public:
    AnimationObserverModifier(Animated<T>& animated, std::function<void(const T&)> onChange,
        std::function<void()> onComplete)
        : m_token(animated.onFrame([&animated, onChange = std::move(onChange),
                                       onComplete = std::move(onComplete)](const T& value) {
            rx::mainQueue().post([value, observedValue = animated.target(), onChange, onComplete] {
                if (onChange)
                    onChange(value);
                if (value == observedValue && onComplete)
                    onComplete();
            });
        }))
    {
    }

private:
    rx::Cancellable m_token;
};

} // namespace tidemark

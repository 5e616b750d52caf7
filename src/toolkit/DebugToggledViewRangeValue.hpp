/*
 * Binds a debug slider pair to the on and off values of a Toggled<T>, both sliders spanning lower
 * to upper.
 */
#pragma once

#include "toolkit/DebugToggledSliders.hpp"
#include "toolkit/Toggled.hpp"

#include <concepts>
#include <string>

namespace tidemark {

// Tunes a Toggled<T> (T a floating-point type) over lower…upper.
template <std::floating_point T>
class DebugToggledViewRangeValue final : public DebugToggledSliders {
public:
    DebugToggledViewRangeValue(
        std::string title, Binding<Toggled<T>> toggled, T lower, T upper, QWidget* parent = nullptr)
        : DebugToggledSliders(QString::fromStdString(title), double(lower), double(upper),
            asDouble(onBinding(toggled)), asDouble(offBinding(toggled)), parent)
    {
    }

private:
    static Value asDouble(Binding<T> binding)
    {
        // Each lambda holds its own copy of the binding, so the Value outlives this call; writes
        // narrow the slider's double to T.
        return { [binding] { return double(binding.get()); },
            [binding](double value) { binding.set(T(value)); } };
    }
};

} // namespace tidemark

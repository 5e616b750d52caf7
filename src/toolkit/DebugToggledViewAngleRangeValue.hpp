/*
 * Binds a debug slider pair to the on and off angles of a Toggled<Angle>, turning each angle into
 * degrees for the sliders and back.
 */
#pragma once

#include "toolkit/DebugToggledSliders.hpp"
#include "toolkit/Toggled.hpp"

#include <concepts>
#include <string>

namespace tidemark {

// Tunes a Toggled<Angle>; the sliders, lower and upper are in degrees.
template <std::floating_point T>
class DebugToggledViewAngleRangeValue final : public DebugToggledSliders {
public:
    DebugToggledViewAngleRangeValue(std::string title, Binding<Toggled<Angle>> toggled, T lower,
        T upper, QWidget* parent = nullptr)
        : DebugToggledSliders(QString::fromStdString(title), double(lower), double(upper),
            inDegrees(onBinding(toggled)), inDegrees(offBinding(toggled)), parent)
    {
    }

private:
    static Value inDegrees(Binding<Angle> binding)
    {
        // Reads and writes both pass through T, so with T float a degree value is rounded to float
        // precision each way.
        return { [binding] { return double(T(binding.get().degrees())); },
            [binding](double value) { binding.set(Angle::degrees(double(T(value)))); } };
    }
};

} // namespace tidemark

/*
 * Turns animator components back into a colour, clamping each to [0, 1] and reading any non-finite
 * one as 0.
 */
#include "platform/ui/Animated.hpp"

#include <algorithm>
#include <cmath>

namespace tidemark {

QColor AnimatableTraits<QColor>::fromVector(const std::array<double, 4>& v)
{
    const auto unit
        = [](double c) { return float(std::clamp(std::isfinite(c) ? c : 0.0, 0.0, 1.0)); };
    return QColor::fromRgbF(unit(v[0]), unit(v[1]), unit(v[2]), unit(v[3]));
}

} // namespace tidemark

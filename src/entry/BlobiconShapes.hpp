#pragma once

#include "platform/foundation/Geometry.hpp"

namespace tidemark {

// Where the fixed blob drawing puts its three shapes in an area of `size` (origin at its top
// left). The shapes stack at the area's centre: the top dot, `top` across, its centre
// 1 + top × 0.5 + connector above the centre; the connector, `connector` wide and twice that
// high, its centre `connector` above the centre; the bottom dot, `bottom` across, its centre
// bottom × 0.5 − 1 below the centre.
struct BlobiconShapes {
    Rect topCircle;
    Rect connector;
    Rect bottomCircle;

    static BlobiconShapes make(double top, double bottom, double connector, Size size);
};

} // namespace tidemark

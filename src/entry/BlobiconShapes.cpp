#include "entry/BlobiconShapes.hpp"

namespace tidemark {

namespace {

// A `width` × `height` shape centred at the area's centre, then moved down by `offset`.
Rect centred(Size area, double width, double height, double offset)
{
    return Rect((area.width - width) * 0.5, (area.height - height) * 0.5 + offset, width, height);
}

} // namespace

BlobiconShapes BlobiconShapes::make(double top, double bottom, double connector, Size size)
{
    return {
        .topCircle = centred(size, top, top, -1 - top * 0.5 - connector),
        .connector = centred(size, connector, 2 * connector, -connector),
        .bottomCircle = centred(size, bottom, bottom, bottom * 0.5 - 1),
    };
}

} // namespace tidemark

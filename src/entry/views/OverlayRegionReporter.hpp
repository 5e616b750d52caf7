#pragma once

#include "platform/foundation/Geometry.hpp"

#include <QPainterPath>
#include <QRect>
#include <QRegion>

#include <functional>

namespace tidemark {

// What a front overlay tells its window: where the overlay takes the pointer, what it paints,
// the rectangle all it draws lies in, and where its material lies (the card's own shape, which
// the compositor is asked to blur behind where it can).
struct OverlayRegions {
    Rect input;
    QRegion painted;
    QRect drawn;
    QPainterPath material;

    bool operator==(const OverlayRegions&) const = default;
};

// Tells a front overlay's window its regions once at the start and then once per change: each
// report reshapes (and may move) an X window, so equal regions are not passed on.
class OverlayRegionReporter {
public:
    using Callback = std::function<void(const OverlayRegions&)>;

    bool isSet() const { return static_cast<bool>(m_callback); }

    void setCallback(Callback callback, OverlayRegions regions)
    {
        m_callback = std::move(callback);
        m_regions = std::move(regions);
        if (m_callback)
            m_callback(m_regions);
    }

    void report(OverlayRegions regions)
    {
        if (!m_callback || regions == m_regions)
            return;
        m_regions = std::move(regions);
        m_callback(m_regions);
    }

private:
    Callback m_callback;
    OverlayRegions m_regions;
};

} // namespace tidemark

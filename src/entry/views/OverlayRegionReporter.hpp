#pragma once

#include "platform/foundation/Geometry.hpp"

#include <QRect>
#include <QRegion>

#include <functional>

namespace tidemark {

// Tells a front overlay's window where the overlay takes the pointer, what it paints and the
// rectangle all it draws lies in, once at the start and then once per change: each report
// reshapes (and may move) an X window, so equal regions are not passed on.
class OverlayRegionReporter {
public:
    using Callback
        = std::function<void(const Rect& input, const QRegion& painted, const QRect& drawn)>;

    bool isSet() const { return static_cast<bool>(m_callback); }

    void setCallback(
        Callback callback, const Rect& input, const QRegion& painted, const QRect& drawn)
    {
        m_callback = std::move(callback);
        m_input = input;
        m_painted = painted;
        m_drawn = drawn;
        if (m_callback)
            m_callback(m_input, m_painted, m_drawn);
    }

    void report(const Rect& input, const QRegion& painted, const QRect& drawn)
    {
        if (!m_callback || (input == m_input && painted == m_painted && drawn == m_drawn))
            return;
        m_input = input;
        m_painted = painted;
        m_drawn = drawn;
        m_callback(m_input, m_painted, m_drawn);
    }

private:
    Callback m_callback;
    Rect m_input;
    QRegion m_painted;
    QRect m_drawn;
};

} // namespace tidemark

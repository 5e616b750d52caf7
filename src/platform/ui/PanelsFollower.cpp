#include "platform/ui/PanelsFollower.hpp"

#include <cmath>
#include <utility>

namespace tidemark {

namespace {

// Two edges in device-independent pixels that a window manager reports as the same.
bool same(double a, double b)
{
    return std::abs(a - b) < 0.5;
}

} // namespace

PanelsFollower::Step PanelsFollower::report(double top, std::optional<double> band, double now,
    int workAreaWrites, bool bandsNews, std::optional<double> bandsTop)
{
    if (m_probe) {
        // Sent before the window manager saw the band go: the next report tells.
        if (same(top, *m_probe))
            return Step::none;
        m_probe.reset();
        m_probeFoundNothing = m_panelsTop && same(*m_panelsTop, top);
        m_panelsTop = top;
        m_bandsTell = bandsTop && same(*bandsTop, top);
        return Step::place;
    }
    const bool atBand = band && same(top, *band);
    if (!bandsTop) {
        m_bandsTell = false;
    } else {
        // A work area that does not end at the band is the panels' alone: whether the bands
        // explain it. Unless it ends at the band before (the window manager a turn behind the
        // strip), or a band changed since it was written.
        if (!band || (!atBand && same(top, *bandsTop)))
            m_bandsTell = same(*bandsTop, top);
        else if (!atBand && !bandsNews && !(m_previousBand && same(top, *m_previousBand)))
            m_bandsTell = false;
        if (m_bandsTell) {
            // Whatever the work area says meanwhile (it may be a turn behind the bands).
            m_newsPending = false;
            if (atBand)
                m_echo.reset();
            const bool moved = !m_panelsTop || !same(*m_panelsTop, *bandsTop);
            m_panelsTop = *bandsTop;
            return moved ? Step::place : Step::none;
        }
    }
    if (!atBand) {
        // A panel reaching below the band, or a band the window manager does not count (or
        // has not counted yet): the work area's top is the panels'. A panel's news heard before
        // the window manager counted the band is kept until the report that counts it, which
        // can't tell the panels from the band by itself.
        m_newsPending = band && top < *band && (m_newsPending || bandsNews);
        const bool moved = !m_panelsTop || !same(*m_panelsTop, top);
        m_panelsTop = top;
        return moved ? Step::place : Step::none;
    }
    const bool news = std::exchange(m_newsPending, false) || bandsNews;
    if (!news) {
        if (workAreaWrites > 0 && m_echo && same(*m_echo, top)) {
            m_echo.reset();
            if (workAreaWrites == 1)
                return Step::none;
        }
        if (m_bandChangedAt && now - *m_bandChangedAt < echoWindow)
            return m_quietWindow ? Step::none : Step::recheck;
    }
    m_probe = *band;
    return Step::probe;
}

void PanelsFollower::bandChanged(double bottom, double now)
{
    m_previousBand = std::exchange(m_band, bottom);
    m_echo = bottom;
    m_bandChangedAt = now;
    m_quietWindow = std::exchange(m_probeFoundNothing, false);
}

PanelsFollower::Step PanelsFollower::probeTimedOut(double top)
{
    if (!m_probe)
        return Step::none;
    m_probeFoundNothing = same(top, *m_probe) || (m_panelsTop && same(*m_panelsTop, top));
    if (!same(top, *m_probe))
        m_panelsTop = top;
    m_probe.reset();
    return Step::place;
}

} // namespace tidemark

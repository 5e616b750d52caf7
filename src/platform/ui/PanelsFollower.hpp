#pragma once

#include <optional>

namespace tidemark {

// Where the desktop's panels end at the top of the screen, followed from the work area the
// window manager reports as they move, appear, change size or go.
//
// The work area counts the strip's own band, which lies under the panels: where its top is just
// the band's bottom, the panels may end anywhere above it, and a panel that left the top (or
// shrank, or went) changes nothing there. So such a report that is not the band's own echo (the
// first report after the band changed that ends at its bottom, or any within `echoWindow` of the
// change) lets the band go for a moment (`probe`): the work area the window manager then
// reports is the panels' alone. A report during that moment that still ends at the withdrawn
// band's bottom was sent before the window manager saw the band go; if no other comes within
// `probeLimit`, the panels stay where they were (a slow window manager is likelier than a
// panel ending just there).
//
// A report that covers more writes of the work area than the echo is news besides it.
//
// A report within `echoWindow` of the change that ends at the band's bottom may be news all the
// same (KWin on Wayland writes the work area again, unchanged, when its own panel changes
// above the band): it is looked at again once the window has passed (`recheck`). Unless the
// band was just let go and set again with the panels found where they were: a window manager
// that writes twice for each change of the band would otherwise have the band let go again and
// again.
//
// A report that comes because another program's window changed the band it reserves at the
// top (a panel on X11 grew, shrank, moved or went) is never an echo of the strip's band, nor is
// any report up to the first that counts the band, where such news came before the band was
// counted: a window manager that writes the work area only when it changes (xfwm4) sends
// nothing else for a panel that changed above the band.
//
// Where the panels are the X windows of other programs (Xfce, KDE on X11), the bands they
// reserve at the top tell where they end (`bandsTop`) without the band being let go: once a
// work area that does not count the strip's band ends where those bands do, the panels' top is
// theirs, and a report moves the strip only where those bands changed: a change at another
// edge (a bottom panel grown) moves nothing. Until a work area that the bands don't explain
// comes (a panel of the window manager's own, as GNOME Shell's top bar on X11).
class PanelsFollower {
public:
    static constexpr double echoWindow = 1.0;
    static constexpr double probeLimit = 2.0;

    enum class Step {
        // Nothing to do.
        none,
        // The panels' top is known anew (or the band was let go and must come back): place the
        // strip under the panels and reserve its band.
        place,
        // Let the band go (keeping the strip where it stands) and report the next work area.
        probe,
        // Report the work area again at `recheckAt`.
        recheck,
    };

    // A work area whose top is `top`, reported at `now` (seconds) while the strip reserves a
    // band down to `band` (none while it reserves nothing or has let its band go).
    // `workAreaWrites`: how often the window manager wrote the work area since the last report
    // (events of one turn come as one report; none where the work area is only looked at
    // again); `bandsNews` where another program's window changed its band at the top
    // meanwhile; `bandsTop`: where the other programs' bands at the top end now, where they may
    // tell where the panels end (none where panels may be other than X windows).
    Step report(double top, std::optional<double> band, double now, int workAreaWrites = 1,
        bool bandsNews = false, std::optional<double> bandsTop = std::nullopt);
    // The strip reserved a band down to `bottom` at `now`.
    void bandChanged(double bottom, double now);
    // No report came within `probeLimit` of the probe; the work area's top is `top` now.
    Step probeTimedOut(double top);

    // When a report that `recheck`ed is to be made again.
    double recheckAt() const { return m_bandChangedAt.value_or(0) + echoWindow; }
    bool probing() const { return m_probe.has_value(); }
    // The panels' top, once a report told it.
    std::optional<double> panelsTop() const { return m_panelsTop; }

private:
    std::optional<double> m_panelsTop;
    std::optional<double> m_bandChangedAt;
    // The bottom of the band whose echo has not come yet.
    std::optional<double> m_echo;
    // The bottom of the band let go while probing.
    std::optional<double> m_probe;
    // The last probe found the panels where they were; the echo window of the band then set
    // again asks for no recheck.
    bool m_probeFoundNothing = false;
    bool m_quietWindow = false;
    // A panel's news came before the window manager counted the band.
    bool m_newsPending = false;
    // The work area alone last ended where the other programs' bands do.
    bool m_bandsTell = false;
    // The band last reserved, and the one before it.
    std::optional<double> m_band;
    std::optional<double> m_previousBand;
};

} // namespace tidemark

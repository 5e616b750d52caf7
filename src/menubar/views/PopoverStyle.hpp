#pragma once

#include "toolkit/Style.hpp"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QSize>

class QWidget;

namespace tidemark {

// The popover's measures, in device-independent pixels.
namespace popoverMetrics {
// The content under the header: 230 wide and as high as a golden rectangle of that width
// less the header of the platform the design comes from (230 × 1.618034 − 102 = 270.15),
// on whole pixels.
inline constexpr int contentWidth = 230;
inline constexpr int contentHeight = 270;
// The header with the title and the two menus.
inline constexpr int headerHeight = 36;
// The panel's corners, where a compositor blends them with what lies behind.
inline constexpr double cornerRadius = 10;
// The list's rows stand this far in from the panel's sides.
inline constexpr int listMargin = 6;
} // namespace popoverMetrics

// The whole panel: header and content.
QSize popoverPanelSize();

// The text styles of the popover, derived from a view's font so they follow the desktop's
// font size: the body is that font; the time lines are a second-level title (17/13 of it),
// light; the section headers and banners a little smaller.
struct PopoverFonts {
    QFont time;
    QFont title;
    QFont sectionHeader;
    QFont headline;
    QFont callout;

    bool operator==(const PopoverFonts&) const = default;
};
PopoverFonts popoverFonts(const QFont& body);
// The headline alone (the header's title): the body's own size, demibold. Kept at the body's
// size as given rather than measured in whole pixels, it draws the same, and asks for no face
// but its own: the header is the only text of the first frame of an empty popover.
QFont popoverHeadlineFont(const QFont& body);

// The text colours (primary, secondary), the accent and the destructive red of the remove
// button are the shared ones of toolkit/Style.hpp. What the popover lays under its texts is
// here, so that a test holds every text to 4.5 : 1 on it.

// A selected row's plate: the accent, fainter while the popover does not have the keyboard.
QColor rowSelectionColor(const QPalette& palette, bool active);
// The plate of a failed row's buttons (Try Again in the accent, Discard in the secondary
// text's colour), a little stronger under the pointer; their labels are the primary text.
QColor failureButtonColor(const QColor& tint, bool hovered);
// The wash under a failure told at the popover's top, whose text is the destructive red.
QColor failureBannerColor(const QPalette& palette);
// A banner's fill (the accent, stronger while the pointer is over the banners) and its text.
QColor bannerColor(const QPalette& palette, bool highlighted);
QColor bannerTextColor(const QPalette& palette, bool highlighted);

} // namespace tidemark

#pragma once

#include <QColor>
#include <QIcon>
#include <QPainterPath>

class QPainter;
class QRectF;

namespace tidemark {

// The symbols the program draws itself, as outlines, so that they stay sharp at every scale
// and take any colour: the onboarding's and what's new's, and the notifications tab's bell.
enum class Symbol {
    bellBadge, // notifications: a bell with a badge
    syncCircle, // sync: two turning arrows cut out of a disc
    personCircle, // open at login: a person cut out of a disc
    checkmark, // set-up complete
    chevronCompactLeft, // what's new: back
    chevronCompactRight, // what's new: forward
};

// Width to height.
double symbolAspectRatio(Symbol symbol);

// The symbol's outline in a box `height` high and `height × symbolAspectRatio` wide. The
// outlines are cut and joined at that size: the cuts turn curves into straight pieces, finely
// enough for the size they are made at, not for a larger one.
QPainterPath symbolOutline(Symbol symbol, double height);

// Draws the symbol as large as fits in `rect`, centred, keeping its aspect ratio. Its outline
// is made for the size it takes on the painter's device, so circles stay round at any size.
void paintSymbol(QPainter& painter, Symbol symbol, const QRectF& rect, const QColor& color);

// The symbol in one colour, drawn afresh for every size asked of the icon.
QIcon symbolIcon(Symbol symbol, const QColor& color);

} // namespace tidemark

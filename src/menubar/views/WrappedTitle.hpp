#pragma once

#include <QFont>
#include <QPointF>
#include <QString>
#include <QTextOption>

class QPainter;

namespace tidemark {

// A row's title as the list draws it: wrapped to the row's width, at word boundaries where
// it can and anywhere in a word longer than a line, with no limit on its lines.
class WrappedTitle {
public:
    // How the title wraps.
    static QTextOption textOption();
    // Its height at `width`: a whole line for each line it takes (one for no text).
    static double height(const QString& text, const QFont& font, double width);
    // Draws it with its first line's top at `topLeft`, in the painter's pen.
    static void paint(QPainter& painter, const QPointF& topLeft, const QString& text,
        const QFont& font, double width);
};

} // namespace tidemark

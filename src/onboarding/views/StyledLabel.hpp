#pragma once

#include "toolkit/SymbolArtwork.hpp"

#include <QColor>
#include <QLabel>
#include <QWidget>

#include <functional>

class QPainter;
class QRectF;

namespace tidemark {

// A symbol filling its frame as far as its aspect ratio allows, in a colour taken from the
// palette when it paints (the accent, Highlight, unless told otherwise).
class SymbolView final : public QWidget {
public:
    using Tint = std::function<QColor(const QPalette&)>;

    SymbolView(Symbol symbol, double height, QWidget* parent = nullptr);

    Symbol symbol() const { return m_symbol; }
    void setTint(Tint tint);
    QColor color() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Symbol m_symbol;
    double m_height;
    Tint m_tint;
};

// The text styles of the two windows, relative to the body text of the widget's parent:
// large title 2×, title 1.7×, second title 1.3×, the pictures' descriptions 15 / 13 and
// footnotes 10 / 13.
enum class TextStyle {
    body,
    largeTitle,
    title,
    title2,
    description,
    footnote,
};

// A label in a text style, bold or not, in the text colour or the secondary one. It takes its
// size and colour from its parent when it is first shown, so a larger text size or a dark
// palette set around the view reaches it as well.
class StyledLabel final : public QLabel {
public:
    StyledLabel(const QString& text, TextStyle style, bool bold, QWidget* parent = nullptr);

    void setSecondary(bool secondary) { m_secondary = secondary; }

    // Wraps at the label's width, each line centred.
    void setCentredWrapping();

protected:
    bool event(QEvent* event) override;

private:
    TextStyle m_style;
    bool m_bold;
    bool m_secondary = false;
};

// The font of a text style for a body font.
QFont styledFont(const QFont& body, TextStyle style, bool bold);

// The green of a completed task, in the palette's scheme.
QColor successGreen(const QPalette& palette);

} // namespace tidemark

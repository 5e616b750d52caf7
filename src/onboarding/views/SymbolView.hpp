#pragma once

#include "toolkit/SymbolArtwork.hpp"

#include <QColor>
#include <QWidget>

#include <functional>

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

// The green of a completed task, in the palette's scheme.
QColor successGreen(const QPalette& palette);

} // namespace tidemark

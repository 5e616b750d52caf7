#pragma once

#include "toolkit/SymbolArtwork.hpp"

#include <QAbstractButton>

namespace tidemark {

// A chevron on a lightly tinted rounded plate, 22 × 50.
class ChevronButton final : public QAbstractButton {
public:
    ChevronButton(Symbol chevron, const QString& accessibleName, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Symbol m_chevron;
};

} // namespace tidemark

#pragma once

#include "toolkit/ViewExtensions.hpp"

#include <QGraphicsEffect>

namespace tidemark {

// Draws its view everywhere except under the mask's shape.
class ReverseMaskEffect final : public QGraphicsEffect {
    Q_OBJECT
public:
    ReverseMaskEffect(Qt::Alignment alignment, MaskShape mask, QObject* parent = nullptr);

protected:
    void draw(QPainter* painter) override;

private:
    Qt::Alignment m_alignment;
    MaskShape m_mask;
};

} // namespace tidemark

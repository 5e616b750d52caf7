#pragma once

#include "platform/foundation/Transition.hpp"

#include <QGraphicsEffect>

namespace tidemark {

// Draws a widget (and everything in it) with a transition's look: faded, shifted and scaled.
// The widget keeps its geometry; only its drawing moves.
class TransitionEffect final : public QGraphicsEffect {
public:
    explicit TransitionEffect(QObject* parent = nullptr);

    const TransitionAppearance& appearance() const { return m_appearance; }
    void setAppearance(const TransitionAppearance& appearance);

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    TransitionAppearance m_appearance;
};

} // namespace tidemark

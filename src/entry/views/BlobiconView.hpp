#pragma once

#include <QColor>
#include <QWidget>

namespace tidemark {

// A fixed drawing of the blob: the top dot, the connector and the bottom dot in `color`,
// stacked at the centre over the window's background, which fills the whole view. Drawn
// without antialiasing, so every pixel is either the colour or the background. An invalid
// colour stands for its palette's accent, followed as the palette changes.
class BlobiconView final : public QWidget {
public:
    BlobiconView(QColor color, double topCircleLength, double bottomCircleLength,
        double connectorLength, QWidget* parent = nullptr);

    const QColor& color() const { return m_color; }
    double topCircleLength() const { return m_topCircleLength; }
    double bottomCircleLength() const { return m_bottomCircleLength; }
    double connectorLength() const { return m_connectorLength; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    double m_topCircleLength;
    double m_bottomCircleLength;
    double m_connectorLength;
};

} // namespace tidemark

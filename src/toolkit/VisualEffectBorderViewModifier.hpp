#pragma once

#include <QWidget>

namespace tidemark {

// Draws the visual-effect border over a view: a child that covers the view, stays above the view's
// other children and lets the mouse through. The view owns it.
class VisualEffectBorderViewModifier final : public QWidget {
    Q_OBJECT
public:
    VisualEffectBorderViewModifier(
        QWidget* content, double borderWidth, double cornerRadius, double opacity = 1);

    double borderWidth() const { return m_borderWidth; }
    double cornerRadius() const { return m_cornerRadius; }
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double m_borderWidth;
    double m_cornerRadius;
    double m_opacity;
};

} // namespace tidemark

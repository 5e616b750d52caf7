#pragma once

#include "platform/reactive/Cancellable.hpp"
#include "platform/ui/Animated.hpp"

#include <QWidget>

namespace tidemark {

// Shows its content through a window of animated height that hangs from the top edge: the
// content keeps its own height and the full width and is clipped to the window. The height
// never goes below 0; a spring swinging under 0 shows nothing.
class AnimatableHeightModifier : public QWidget {
public:
    explicit AnimatableHeightModifier(QWidget* content, double height = 0,
        QWidget* parent = nullptr, FrameClock* clock = nullptr);

    // Animates (in the current transaction) or jumps to the new height.
    void setHeight(double height) { m_height.set(height); }
    Animated<double>& animatedHeight() { return m_height; }
    // The height as shown: the animated value, at least 0.
    double shownHeight() const { return m_shownHeight; }
    QWidget* content() const { return m_content; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply(double height);
    void layoutContent();

    QWidget* m_content;
    Animated<double> m_height;
    double m_shownHeight = 0;
    rx::Cancellable m_token;
};

} // namespace tidemark

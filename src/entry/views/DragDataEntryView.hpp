#pragma once

#include "toolkit/DropShadow.hpp"

#include <QWidget>

namespace tidemark {

class DataEntryControls;
class TimeViewWidget;

// The drag data-entry card as it draws: the reminder's time (expanded, never ticking) with
// its title field above the cancel-and-save row, on the popover material with a continuous
// corner of 16, a soft shadow at `progress` and an accent cover at 1 − `progress` that fades
// as the content fades in. It holds no state of its own: the owner hands it the reminder's
// fields and its two steps. The widget leaves room for its shadow around the card.
class DragDataEntryView final : public QWidget {
    Q_OBJECT
public:
    explicit DragDataEntryView(QWidget* parent = nullptr);

    // Room on every side for the shadow: the card itself is the widget's rect less this.
    static int shadowMargin();

    void setProgress(double progress);
    double progress() const { return m_progress; }

    TimeViewWidget* timeView() const { return m_timeView; }
    DataEntryControls* controls() const { return m_controls; }

    // The card's size at full presentation (shadow room not included).
    QSize cardSizeHint() const;
    // Its content changed size (the controls' reason came or went): lay it out again.
    void contentChanged() { apply(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Cover;
    void apply();

    double m_progress = 1;
    // The card's surface: it grows with `progress`, frame by frame.
    SurfaceCanvas m_surface;
    QWidget* m_content;
    TimeViewWidget* m_timeView;
    DataEntryControls* m_controls;
    Cover* m_cover;
};

} // namespace tidemark

#pragma once

#include "entry/TimeView.hpp"
#include "platform/foundation/Date.hpp"

#include <QFont>
#include <QPalette>
#include <QStaticText>

#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace tidemark {

// The two lines of a reminder's time as text: the relative phrase (when there is one) and the
// due time of day.
struct TimeLinesText {
    std::optional<TimeView::Phrase> relative;
    TimeView::Phrase absolute;

    bool operator==(const TimeLinesText&) const = default;

    // The lines of a start and an interval at `now` (the relative one from the last tick's
    // text when there is one, else from the interval), the time of day as the program writes
    // every one.
    static TimeLinesText of(Date startDate, TimeInterval timeInterval, Date now,
        const std::optional<std::string>& timerRelativeTime, DateComponentsFormatter& formatter);
};

// The two lines laid out: each in the secondary text colour with its value in the primary
// one, each padded like an editable text run (4 points left and right, 2 above and below).
class TimeLinesLayout {
public:
    TimeLinesLayout(const TimeLinesText& text, const QFont& font, double lineSpacing);
    QSizeF size() const { return m_size; }
    void paint(QPainter& painter, QPointF topLeft, const QPalette& palette, double opacity) const;

private:
    // One piece of a line in one colour, shaped once: the label that shows it moves with
    // every pointer event, and shaping the text again each frame cost more than drawing it.
    struct Run {
        QStaticText text;
        QPointF at; // its top left, from the layout's
        bool primary = false;
    };
    QFont m_font;
    std::vector<Run> m_runs;
    QSizeF m_size;
};

} // namespace tidemark

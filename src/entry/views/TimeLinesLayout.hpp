#pragma once

#include "entry/TimeView.hpp"
#include "platform/foundation/Date.hpp"

#include <QFont>
#include <QHash>
#include <QPalette>
#include <QStaticText>
#include <QString>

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

// Pieces of text shaped in one font, kept from one layout to the next. A card that moves
// with each wheel notch lays its lines out again with each one, and from notch to notch most
// runs repeat ("in ", "at ", the same minutes going back and forth): those are shaped once.
// Kept by the widget that lays out, on its thread; a change of font lets them all go.
class TimeLinesShapes {
public:
    struct Shaped {
        QStaticText text; // prepared for painting
        double advance = 0;
    };
    // `text` in `font`, shaped now or earlier.
    const Shaped& run(const QString& text, const QFont& font);
    // The advance of a whole line (its runs shaped together, as they are measured).
    double advance(const QString& text, const QFont& font);
    double lineHeight(const QFont& font);
    int size() const { return int(m_runs.size() + m_advances.size()); }

private:
    void use(const QFont& font);

    // Enough for every value a card shows in an entry and the times around it; beyond that
    // the oldest texts are as likely to come again as any, and all go.
    static constexpr qsizetype most = 256;
    QFont m_font;
    bool m_hasFont = false;
    double m_lineHeight = -1;
    QHash<QString, Shaped> m_runs;
    QHash<QString, double> m_advances;
};

// The two lines laid out: each in the secondary text colour with its value in the primary
// one, each padded like an editable text run (4 points left and right, 2 above and below).
class TimeLinesLayout {
public:
    // With `shapes`, runs shaped for earlier layouts in the same font are taken from there,
    // and the new ones kept there.
    TimeLinesLayout(const TimeLinesText& text, const QFont& font, double lineSpacing,
        TimeLinesShapes* shapes = nullptr);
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

#include "entry/views/TimeLinesLayout.hpp"

#include "toolkit/EditingViewModifier.hpp"
#include "toolkit/Style.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tidemark {

namespace {

// The padding of an editable text run, which every line wears.
constexpr double runPaddingX = EditingViewModifier::horizontalPadding;
constexpr double runPaddingY = EditingViewModifier::verticalPadding;

} // namespace

TimeLinesText TimeLinesText::of(Date startDate, TimeInterval timeInterval, Date now,
    const std::optional<std::string>& timerRelativeTime, DateComponentsFormatter& formatter)
{
    return { TimeView::relativeLine(startDate, timeInterval, now, timerRelativeTime, formatter),
        TimeView::absoluteLine(startDate, timeInterval) };
}

TimeLinesLayout::TimeLinesLayout(const TimeLinesText& text, const QFont& font, double lineSpacing)
    : m_font(font)
{
    const QFontMetricsF metrics(font);
    const double lineHeight = std::ceil(metrics.height()) + 2 * runPaddingY;
    double width = 0;
    double y = 0;
    auto line = [&](const TimeView::Phrase& phrase) {
        double x = runPaddingX;
        for (const TimeView::Phrase::Run& part : phrase.runs()) {
            const QString s = QString::fromUtf8(part.text.data(), qsizetype(part.text.size()));
            Run run { QStaticText(s), QPointF(x, y + runPaddingY), part.primary };
            run.text.setTextFormat(Qt::PlainText);
            run.text.setPerformanceHint(QStaticText::AggressiveCaching);
            run.text.prepare(QTransform(), font);
            m_runs.push_back(std::move(run));
            x += metrics.horizontalAdvance(s);
        }
        width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(phrase.text())));
        y += lineHeight + lineSpacing;
    };
    int lines = 1;
    if (text.relative) {
        line(*text.relative);
        ++lines;
    }
    line(text.absolute);
    m_size = QSizeF(
        std::ceil(width) + 2 * runPaddingX, lines * lineHeight + (lines - 1) * lineSpacing);
}

void TimeLinesLayout::paint(
    QPainter& painter, QPointF topLeft, const QPalette& palette, double opacity) const
{
    if (opacity <= 0)
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * std::min(opacity, 1.0));
    painter.setFont(m_font);
    const QColor primary = palette.color(QPalette::Active, QPalette::WindowText);
    const QColor secondary = secondaryTextColor(primary);
    for (const Run& run : m_runs) {
        painter.setPen(run.primary ? primary : secondary);
        painter.drawStaticText(topLeft + run.at, run.text);
    }
    painter.restore();
}

} // namespace tidemark

/*
 * Builds and paints the two lines of a reminder's time. TimeLinesText::of gathers the relative
 * phrase (if any) and the time-of-day phrase. TimeLinesLayout places each phrase's runs left to
 * right, one line under the other, each padded like an editable text run. TimeLinesShapes is an
 * optional per-font cache of shaped runs, whole-line advances and the line height, so repeated
 * layouts of the same texts skip shaping. The layout keeps copies of the prepared texts, so paint
 * needs no cache.
 */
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
        TimeView::absoluteLine(startDate, timeInterval, now) };
}

void TimeLinesShapes::use(const QFont& font)
{
    // The caches are kept only while the font is the same and both hashes together hold fewer than
    // `most` entries. At 256 entries the next call clears everything, even in the same font.
    if (m_hasFont && font == m_font && m_runs.size() + m_advances.size() < most)
        return;
    m_runs.clear();
    m_advances.clear();
    // -1 marks the height as unmeasured, so lineHeight measures it again in the new font.
    m_lineHeight = -1;
    m_font = font;
    m_hasFont = true;
}

const TimeLinesShapes::Shaped& TimeLinesShapes::run(const QString& text, const QFont& font)
{
    use(font);
    auto found = m_runs.find(text);
    if (found == m_runs.end()) {
        // The advance is stored with the text, so the layout can place the next run without
        // measuring again.
        Shaped shaped { QStaticText(text), QFontMetricsF(font).horizontalAdvance(text) };
        shaped.text.setTextFormat(Qt::PlainText);
        shaped.text.setPerformanceHint(QStaticText::AggressiveCaching);
        // Preparing with the font ahead of time lets drawStaticText paint without laying the text
        // out again.
        shaped.text.prepare(QTransform(), font);
        found = m_runs.insert(text, std::move(shaped));
    }
    // The reference holds only until the next call, which may clear or grow the hash. The layout
    // copies what it needs at once.
    return *found;
}

double TimeLinesShapes::advance(const QString& text, const QFont& font)
{
    use(font);
    auto found = m_advances.find(text);
    if (found == m_advances.end())
        found = m_advances.insert(text, QFontMetricsF(font).horizontalAdvance(text));
    return *found;
}

double TimeLinesShapes::lineHeight(const QFont& font)
{
    use(font);
    if (m_lineHeight < 0)
        m_lineHeight = QFontMetricsF(font).height();
    return m_lineHeight;
}

TimeLinesLayout::TimeLinesLayout(
    const TimeLinesText& text, const QFont& font, double lineSpacing, TimeLinesShapes* shapes)
    : m_font(font)
{
    TimeLinesShapes own;
    // Without a shared cache, a local one serves this layout alone and goes with it.
    TimeLinesShapes& kept = shapes ? *shapes : own;
    // Example: a font height of 15.2 with a padding of 2 gives ceil(15.2) + 4 = 20 per line.
    const double lineHeight = std::ceil(kept.lineHeight(font)) + 2 * runPaddingY;
    double width = 0;
    double y = 0;
    auto line = [&](const TimeView::Phrase& phrase) {
        double x = runPaddingX;
        for (const TimeView::Phrase::Run& part : phrase.runs()) {
            const QString s = QString::fromUtf8(part.text.data(), qsizetype(part.text.size()));
            const TimeLinesShapes::Shaped& shaped = kept.run(s, font);
            m_runs.push_back({ shaped.text, QPointF(x, y + runPaddingY), part.primary });
            x += shaped.advance;
        }
        // The width is the whole line measured as one string, not the sum of its runs, since
        // shaping them together can differ.
        width = std::max(width, kept.advance(QString::fromStdString(phrase.text()), font));
        y += lineHeight + lineSpacing;
    };
    // The absolute line is always there; a relative phrase adds a second line above it.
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
    // Zero or negative opacity draws nothing. Above 1 is clamped, then multiplied into the
    // painter's own opacity.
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

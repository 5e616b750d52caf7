#include "toolkit/TabularFigures.hpp"

#include <QPainter>

#include <algorithm>

namespace tidemark {

namespace {

// The widest of the ten digits of the script `digit` belongs to.
double digitCell(const QFontMetricsF& metrics, QChar digit)
{
    const char16_t zero = char16_t(digit.unicode() - digit.digitValue());
    double widest = 0;
    for (char16_t d = zero; d < zero + 10; ++d)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(d)));
    return widest;
}

bool isDecimalDigit(QChar c)
{
    return c.category() == QChar::Number_DecimalDigit && c.digitValue() >= 0;
}

// Calls `run(text, x)` for each stretch of text between digits and `digit(c, x, cell)` for
// each digit, left to right; gives the whole width.
template <typename Run, typename Digit>
double layOut(const QFontMetricsF& metrics, const QString& text, Run run, Digit digit)
{
    double x = 0;
    qsizetype start = 0;
    auto flush = [&](qsizetype end) {
        if (end > start) {
            const QString part = text.mid(start, end - start);
            run(part, x);
            x += metrics.horizontalAdvance(part);
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!isDecimalDigit(c))
            continue;
        flush(i);
        const double cell = digitCell(metrics, c);
        digit(c, x, cell);
        x += cell;
        start = i + 1;
    }
    flush(text.size());
    return x;
}

} // namespace

double tabularTextWidth(const QFontMetricsF& metrics, const QString& text)
{
    return layOut(
        metrics, text, [](const QString&, double) {}, [](QChar, double, double) {});
}

void drawTabularText(QPainter& painter, const QPointF& baseline, const QString& text)
{
    const QFontMetricsF metrics(painter.font());
    layOut(
        metrics, text,
        [&](const QString& part, double x) { painter.drawText(baseline + QPointF(x, 0), part); },
        [&](QChar c, double x, double cell) {
            const double inset = (cell - metrics.horizontalAdvance(c)) / 2;
            painter.drawText(baseline + QPointF(x + inset, 0), QString(c));
        });
}

} // namespace tidemark

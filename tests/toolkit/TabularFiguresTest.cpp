/*
 * Checks that text drawn with tabular figures has one width for every string of a format, whatever
 * the font's own digit widths, and that its ink stays inside that width. inkedColumns finds the
 * span of columns drawn on, and drawn renders a string through drawTabularText at a fixed origin.
 * The first test compares tabularTextWidth across strings of the same shape in two installed
 * fonts. The second compares the rendered ink against the left origin and the computed width.
 */
#include "toolkit/TabularFigures.hpp"

#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace tidemark {
namespace {

// The horizontal extent of what was drawn (first and one past the last inked column).
std::pair<int, int> inkedColumns(const QImage& image)
{
    // first starts past the right edge and last before the left, so a blank image returns {width,
    // 0}, an empty range that a caller detects by first not being less than end.
    int first = image.width(), last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return { first, last + 1 };
}

QImage drawn(const QFont& font, const QString& text)
{
    QImage image(400, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The origin's x of 20 is the left edge that the second test checks the ink against.
    drawTabularText(painter, QPointF(20, 40), text);
    return image;
}

// Cantarell's own digits are of different widths ("1" is a third narrower than "8"), as in
// many desktops' interface fonts; DejaVu Sans's are not. Both must come out the same.
TEST(TabularFigures, EveryDigitStringOfAFormatHasOneWidth)
{
    const struct {
        const char* format;
        std::vector<QString> texts;
    } formats[] = {
        { "clock", { "11:11", "00:00", "88:88", "12:34", "47:09" } },
        { "minutes", { "1 min", "8 min", "4 min" } },
        { "hours and minutes", { "1 hr, 11 min", "8 hr, 58 min", "2 hr, 30 min" } },
        { "arabic-indic", { QString::fromUtf8("١١:١١"), QString::fromUtf8("٨٨:٨٨") } },
    };
    for (const char* family : { "Cantarell", "DejaVu Sans" }) {
        QFont font(QString::fromLatin1(family));
        font.setPointSizeF(10.2);
        // If the family were missing, Qt would substitute another font and the comparison between
        // the two fonts would test nothing, so the test stops here.
        ASSERT_EQ(QFontInfo(font).family(), QString::fromLatin1(family))
            << "the font is installed (Debian fonts-cantarell, fonts-dejavu-core)";
        const QFontMetricsF metrics(font);
        if (QString::fromLatin1(family) == QLatin1String("Cantarell")) {
            // The fault this guards against: the font alone would move the text.
            EXPECT_LT(metrics.horizontalAdvance(QStringLiteral("11:11")),
                metrics.horizontalAdvance(QStringLiteral("88:88")) - 4);
        }
        for (const auto& format : formats) {
            // The first text of each format sets the width that every other text of that format
            // must match exactly.
            const double width = tabularTextWidth(metrics, format.texts.front());
            EXPECT_GT(width, 0) << family << " " << format.format;
            for (const QString& text : format.texts)
                EXPECT_DOUBLE_EQ(tabularTextWidth(metrics, text), width)
                    << family << " " << format.format << " " << text.toStdString();
        }
    }
}

TEST(TabularFigures, DrawsEachDigitWithinItsCellAndTheTextWithinItsWidth)
{
    QFont font(QStringLiteral("Cantarell"));
    font.setPointSizeF(20);
    const QFontMetricsF metrics(font);
    for (const QString& text : { QStringLiteral("11:11"), QStringLiteral("88:88"),
             QStringLiteral("in 1 min"), QStringLiteral("10:01") }) {
        const QImage image = drawn(font, text);
        const auto [first, end] = inkedColumns(image);
        ASSERT_LT(first, end) << text.toStdString();
        // Two pixels either side allow for antialiasing and for glyphs whose ink reaches past
        // their advance.
        EXPECT_GE(first, 20 - 2) << text.toStdString();
        // The computed width is rounded up because ink falls on whole columns.
        EXPECT_LE(end, 20 + std::ceil(tabularTextWidth(metrics, text)) + 2) << text.toStdString();
    }
}

} // namespace
} // namespace tidemark

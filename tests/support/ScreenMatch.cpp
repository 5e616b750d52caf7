#include "support/ScreenMatch.hpp"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace tidemark::test {

testing::AssertionResult screenMatches(const QImage& drawn, const QRect& place, int ratio,
    const std::function<bool(QPoint inDrawn, QPoint onScreen)>& counts)
{
    const QPoint origin = place.topLeft() * ratio;
    QElapsedTimer timer;
    timer.start();
    int worst = 0;
    while (timer.elapsed() < 10000) {
        const QImage shown
            = QGuiApplication::primaryScreen()
                  ->grabWindow(0, place.x(), place.y(), place.width(), place.height())
                  .toImage()
                  .convertToFormat(QImage::Format_RGB32);
        if (shown.size() != drawn.size()) {
            return testing::AssertionFailure()
                << "the screen gave " << shown.width() << " x " << shown.height()
                << " pixels for the view's " << drawn.width() << " x " << drawn.height();
        }
        worst = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                if (!counts(QPoint(x, y), origin + QPoint(x, y)))
                    continue;
                const QRgb a = drawn.pixel(x, y);
                const QRgb b = shown.pixel(x, y);
                worst = std::max({ worst, std::abs(qRed(a) - qRed(b)),
                    std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
            }
        }
        if (worst <= 2)
            return testing::AssertionSuccess();
        QTest::qWait(10);
    }
    return testing::AssertionFailure()
        << "the screen differs from the view by up to " << worst << " levels";
}

} // namespace tidemark::test

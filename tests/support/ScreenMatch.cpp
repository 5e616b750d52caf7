/*
 * Compares an image a view drew with what the primary screen shows at a place. It grabs the screen
 * again every 10 ms, for up to 10 seconds, until the two agree. The caller's predicate picks which
 * pixels count. Among those, the largest difference in any colour channel must be 2 or less. If
 * time runs out, it can save both pictures and fails, reporting the last grab's worst difference.
 */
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
    // place is in logical units, while both images are in device pixels: place at (10, 20) with
    // ratio 2 puts the view's first pixel at (20, 40) on screen.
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
        // A size mismatch fails at once, since waiting cannot change it.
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
                // Alpha is left out because the grab was converted to RGB32.
                worst = std::max({ worst, std::abs(qRed(a) - qRed(b)),
                    std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
            }
        }
        if (worst <= 2)
            return testing::AssertionSuccess();
        // qWait lets events run, so the window can repaint before the next grab.
        QTest::qWait(10);
    }
    // Both pictures, for a person to look at, where TIDEMARK_MISMATCH_DIR names a folder.
    if (const char* folder = std::getenv("TIDEMARK_MISMATCH_DIR")) {
        // A counter shared across calls numbers the files, so a later mismatch in the same run
        // does not overwrite an earlier one.
        static int count = 0;
        const QString stem
            = QString::fromLocal8Bit(folder) + QStringLiteral("/mismatch-%1-").arg(++count);
        drawn.save(stem + QStringLiteral("view.png"));
        QGuiApplication::primaryScreen()
            ->grabWindow(0, place.x(), place.y(), place.width(), place.height())
            .save(stem + QStringLiteral("screen.png"));
    }
    return testing::AssertionFailure()
        << "the screen differs from the view by up to " << worst << " levels";
}

} // namespace tidemark::test

/*
 * Paints a busy window into a premultiplied image: rows of coloured icon shapes and text lines on
 * white. The image can be blurred with three pairs of horizontal and vertical box-blur passes. A
 * backdrop widget paints that image behind a hosted view and rebuilds it only when its
 * device-pixel size or ratio changes. overBusyWindow also records on the backdrop whether what
 * lies behind is blurred.
 */
#include "toolkit/BusyWindowBackdrop.hpp"

#include "platform/ui/BlurBehind.hpp"

#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tidemark {

namespace {

// One pass of a box blur of `radius` device pixels along the rows (or, transposed, the
// columns) of a premultiplied image; three passes come close to a Gaussian.
void boxBlur(QImage& image, int radius, bool vertical)
{
    const int width = image.width();
    const int height = image.height();
    // A vertical pass walks columns: each line is a column of height pixels, reached through every
    // row's scan line.
    const int lines = vertical ? width : height;
    const int length = vertical ? height : width;
    std::vector<QRgb> line(static_cast<std::size_t>(length));
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) -> QRgb& {
            return vertical ? reinterpret_cast<QRgb*>(image.scanLine(i))[l]
                            : reinterpret_cast<QRgb*>(image.scanLine(l))[i];
        };
        // Copying the line first lets the running sum read the original pixels while the results
        // overwrite the image.
        for (int i = 0; i < length; ++i)
            line[std::size_t(i)] = at(i);
        int sum[4] = {};
        const auto add = [&](int i, int sign) {
            // Indices past either end repeat the edge pixel, so the edges blur toward their own
            // colour rather than toward transparent black.
            const QRgb p = line[std::size_t(std::clamp(i, 0, length - 1))];
            sum[0] += sign * qRed(p);
            sum[1] += sign * qGreen(p);
            sum[2] += sign * qBlue(p);
            sum[3] += sign * qAlpha(p);
        };
        // Primes the window for pixel 0. With radius 2 it adds indices -2 to 2, and the first two
        // are clamped to pixel 0.
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        const int span = 2 * radius + 1;
        for (int i = 0; i < length; ++i) {
            // Integer average over span = 2r + 1 pixels. The window then slides one pixel: it adds
            // the next pixel and drops the oldest.
            at(i) = qRgba(sum[0] / span, sum[1] / span, sum[2] / span, sum[3] / span);
            add(i + radius + 1, 1);
            add(i - radius, -1);
        }
    }
}

class Backdrop final : public QWidget {
public:
    explicit Backdrop(bool blurred)
        : m_blurred(blurred)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const double ratio = devicePixelRatioF();
        // The image is rebuilt only when the device size or ratio changes; otherwise each paint
        // reuses it.
        if (m_image.size() != size() * ratio || m_image.devicePixelRatio() != ratio)
            m_image = busyWindowImage(size(), ratio, m_blurred);
        QPainter(this).drawImage(QPoint(0, 0), m_image);
    }

private:
    bool m_blurred;
    QImage m_image;
};

} // namespace

QImage busyWindowImage(QSize size, double devicePixelRatio, bool blurred)
{
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // A toolbar of icons: dark and saturated glyphs on the window's white.
        const QColor icons[] = { QColor(20, 20, 20), QColor(200, 30, 30), QColor(20, 90, 200),
            QColor(20, 140, 40), QColor(230, 150, 0) };
        int index = 0;
        // Bands repeat every 90 pixels: a row of 16-pixel icons every 26 pixels, then up to four
        // text lines starting 40 pixels below the band's top.
        for (int y = 4; y < size.height(); y += 90) {
            for (int x = 6; x < size.width(); x += 26) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(icons[index++ % 5]);
                // index has already been incremented, so every third icon is a circle and the
                // others are rounded squares, while the colours cycle through all five.
                if (index % 3 == 0)
                    painter.drawEllipse(QRectF(x, y, 16, 16));
                else
                    painter.drawRoundedRect(QRectF(x, y, 16, 16), 3, 3);
            }
            // Lines of text below it, black on white.
            QFont font = painter.font();
            font.setPixelSize(12);
            painter.setFont(font);
            painter.setPen(Qt::black);
            for (int line = 0; line < 4 && y + 40 + line * 16 < size.height(); ++line) {
                painter.drawText(QPointF(6, y + 40 + line * 16),
                    QStringLiteral("int main(int argc, char** argv) { return run(argc, argv); } "
                                   "// WARNING: 0xDEADBEEF ##########"));
            }
        }
    }
    if (blurred) {
        // The blur radius is 6 logical pixels expressed in device pixels, and at least 1. At ratio
        // 2 it is 12.
        const int radius = std::max(1, int(std::lround(6 * devicePixelRatio)));
        for (int pass = 0; pass < 3; ++pass) {
            boxBlur(image, radius, false);
            boxBlur(image, radius, true);
        }
    }
    return image;
}

QWidget* overBusyWindow(QWidget* view, bool blurred, int margin)
{
    auto* backdrop = new Backdrop(blurred);
    auto* layout = new QVBoxLayout(backdrop);
    layout->setContentsMargins(margin, margin, margin, margin);
    // The alignment keeps the view at its own size in the top-left corner instead of stretching it
    // over the backdrop.
    layout->addWidget(view, 0, Qt::AlignLeft | Qt::AlignTop);
    setEnvironmentValue(backdrop, blurredBehindKey, blurred);
    return backdrop;
}

} // namespace tidemark

#include "entry/views/AnimatedBlob.hpp"
#include "platform/ui/QtGeometry.hpp"

#include <QImage>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace tidemark {
namespace {

// Without a compositing manager the back window is shaped to this region and shows what it
// holds unblended: the region has to hold the blob's body, and nothing that is not painted
// (a transparent pixel inside it shows black).
TEST(BlobRegion, HoldsTheBlobsBodyAndNoPixelLeftUnpainted)
{
    for (const double length : { 0.0, 7.0, 60.0, 150.0, 300.0 }) {
        for (const double slant : { -1.0, -0.5, 0.0, 0.5, 1.0 }) {
            for (const bool small : { false, true }) {
                AnimatedBlob blob;
                blob.jump({ Rect(300, 20, 20, 20), Size(slant * length, length), small, 1.0 });
                const BlobFrame frame = blob.frame();
                QImage image(700, 400, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                {
                    QPainter painter(&image);
                    paintBlob(painter, frame, QPalette());
                }
                const QRegion region = blobRegion(frame);
                int bodyOutside = 0;
                int unpaintedInside = 0;
                for (int y = 0; y < image.height(); ++y) {
                    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                    for (int x = 0; x < image.width(); ++x) {
                        const bool inside = region.contains(QPoint(x, y));
                        // The shadow alone stays under half opacity.
                        if (qAlpha(row[x]) >= 128 && !inside)
                            ++bodyOutside;
                        if (qAlpha(row[x]) == 0 && inside)
                            ++unpaintedInside;
                    }
                }
                const std::string name = "length " + std::to_string(length) + ", slant "
                    + std::to_string(slant) + (small ? ", small" : "");
                EXPECT_EQ(bodyOutside, 0) << name;
                EXPECT_EQ(unpaintedInside, 0) << name;
            }
        }
    }
}

// The frame's own fill draws what the painter draws: the same pixels, but for a few at the
// antialiased edges, which may differ by a few levels of coverage; over a clip, at an offset
// and half faded, for short, long and slanted pulls, and in device pixels at ratio 2 as a
// painter on such a target scales. There the painter's own rims are rougher (it flattens the
// scaled curves more coarsely: against a painter drawing at ratio 8, averaged down, the
// icon's rim is 22 levels off where the fill is 4), so edges may differ by more; a frame
// drawn a device pixel off, or its gradient a row off, differs in thousands of pixels.
TEST(BlobFill, DrawsThePaintersBlobWithinAFewLevels)
{
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(10, 132, 255));
    struct Limits {
        int ratio;
        int worst;
        int off;
    };
    for (const auto& [ratio, worstLimit, offLimit] :
        { Limits { 1, 20, 40 }, Limits { 2, 30, 200 } }) {
        for (const double length : { 0.0, 60.0, 300.0 }) {
            for (const double slant : { -0.5, 0.0, 1.0 }) {
                for (const double opacity : { 1.0, 0.5 }) {
                    AnimatedBlob blob;
                    blob.jump(
                        { Rect(300, 20, 20, 20), Size(slant * length, length), false, opacity });
                    const BlobFrame frame = blob.frame();
                    // The target starts at (100, 10) of the blob's coordinates and is clipped to
                    // two bands, one of them cutting through the blob.
                    const QPoint origin(100, 10);
                    const QRegion clip = QRegion(0, 0, 600, 150) + QRegion(0, 170, 600, 260);
                    QImage painted(600 * ratio, 430 * ratio, QImage::Format_ARGB32_Premultiplied);
                    painted.setDevicePixelRatio(ratio);
                    painted.fill(QColor(30, 40, 50, 128));
                    QImage filled = painted;
                    {
                        QPainter painter(&painted);
                        painter.setClipRegion(clip);
                        painter.translate(-origin);
                        paintBlob(painter, frame, palette);
                    }
                    QRegion deviceClip;
                    for (const QRect& rect : clip)
                        deviceClip += QRect(rect.topLeft() * ratio, rect.size() * ratio);
                    fillBlob(filled, origin, deviceClip, frame, palette);
                    int worst = 0;
                    int off = 0;
                    for (int y = 0; y < painted.height(); ++y) {
                        const auto* a = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
                        const auto* b = reinterpret_cast<const QRgb*>(filled.constScanLine(y));
                        for (int x = 0; x < painted.width(); ++x) {
                            const int d = std::max({ std::abs(qRed(a[x]) - qRed(b[x])),
                                std::abs(qGreen(a[x]) - qGreen(b[x])),
                                std::abs(qBlue(a[x]) - qBlue(b[x])),
                                std::abs(qAlpha(a[x]) - qAlpha(b[x])) });
                            worst = std::max(worst, d);
                            off += d > 2;
                        }
                    }
                    const std::string name = "ratio " + std::to_string(ratio) + ", length "
                        + std::to_string(length) + ", slant " + std::to_string(slant) + ", opacity "
                        + std::to_string(opacity);
                    EXPECT_LE(worst, worstLimit) << name;
                    EXPECT_LE(off, offLimit) << name << ": pixels more than 2 levels apart";
                }
            }
        }
    }
}

} // namespace
} // namespace tidemark

#include "platform/ui/DirectPresenter.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "support/LogCapture.hpp"
#include "support/X11Case.hpp"

#ifdef TIDEMARK_HAVE_XCB
#include "support/X11Events.hpp"

#include <xcb/xcb.h>
#endif

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace tidemark {
namespace {

// A translucent top-level that counts Qt's paints of it and paints nothing itself.
class Surface final : public QWidget {
public:
    Surface()
    {
        setWindowFlag(Qt::FramelessWindowHint);
        setAttribute(Qt::WA_TranslucentBackground);
        setGeometry(100, 100, 200, 200);
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

DirectPresenter::Draw fill(QColor colour)
{
    return [colour](QImage& target, const QPoint&) { target.fill(colour); };
}

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The screen's pixel at a global point, as the X server shows it.
QColor shownAt(QPoint global)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, global.x(), global.y(), 1, 1)
        .toImage()
        .pixelColor(0, 0);
}

// Waits until the screen shows `colour` at `global` (the server draws what it was sent in
// its own time), with a generous limit.
bool showsSoon(QPoint global, QColor colour)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        if (shownAt(global).rgb() == colour.rgb())
            return true;
        QTest::qWait(10);
    }
    return false;
}

TEST(DirectPresenter, WithoutAnXDisplayItLeavesTheFrameToQt)
{
    if (onX11())
        GTEST_SKIP() << "runs on the offscreen platform";
    Surface surface;
    surface.show();
    DirectPresenter presenter(&surface);
    bool drawn = false;
    EXPECT_FALSE(
        presenter.present(QRegion(0, 0, 10, 10), [&](QImage&, const QPoint&) { drawn = true; }));
    EXPECT_FALSE(drawn);
    EXPECT_EQ(presenter.frames(), 0);
    // A hidden window takes no frames either way.
    surface.hide();
    EXPECT_FALSE(presenter.present(QRegion(0, 0, 10, 10), fill(Qt::red)));
}

// The cases below need an X server: without one each runs on a virtual one of its own.
class DirectPresenterX11 : public testing::Test {
protected:
    // Each case says what it runs on (TIDEMARK_ON_X11); here, the surface shows where it runs.
    void SetUp() override
    {
        if (!onX11())
            return;
        surface.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
    }
    QPoint global(int x, int y) const { return surface.mapToGlobal(QPoint(x, y)); }

    Surface surface;
};

TEST_F(DirectPresenterX11, AFrameReachesTheScreenOnlyWhereItsRegionLies)
{
    TIDEMARK_ON_X11();
    DirectPresenter presenter(&surface);
    const int paintsBefore = surface.paints;
    std::optional<QPoint> origin;
    ASSERT_TRUE(presenter.present(QRegion(20, 30, 40, 50), [&](QImage& target, const QPoint& at) {
        origin = at;
        EXPECT_EQ(target.size(), QSize(40, 50));
        // The region comes clear.
        EXPECT_EQ(target.pixelColor(5, 5).alpha(), 0);
        QPainter painter(&target);
        painter.translate(-at);
        painter.fillRect(surface.rect(), Qt::red);
    }));
    EXPECT_EQ(origin, QPoint(20, 30));
    EXPECT_EQ(presenter.frames(), 1);
    EXPECT_TRUE(showsSoon(global(40, 50), Qt::red));
    // Painted over the whole widget, sent only over the region.
    EXPECT_NE(shownAt(global(10, 10)).rgb(), QColor(Qt::red).rgb());
    EXPECT_NE(shownAt(global(70, 50)).rgb(), QColor(Qt::red).rgb());
    EXPECT_EQ(surface.paints, paintsBefore) << "Qt painted nothing for it";
}

// At ratio 2 a frame holds the window's device pixels: a painter on it draws the widget's
// coordinates scaled, and each of the widget's pixels lands on the 2 x 2 device pixels Qt's
// own paint would give it, no more.
TEST_F(DirectPresenterX11, AtRatio2AFrameIsDrawnInDevicePixelsWhereQtWouldPaintThem)
{
    TIDEMARK_ON_X11(2);
    ASSERT_EQ(surface.devicePixelRatioF(), 2.0);
    DirectPresenter presenter(&surface);
    std::optional<QPoint> origin;
    ASSERT_TRUE(presenter.present(QRegion(20, 30, 40, 50), [&](QImage& target, const QPoint& at) {
        origin = at;
        EXPECT_EQ(target.size(), QSize(80, 100));
        EXPECT_EQ(target.devicePixelRatio(), 2.0);
        EXPECT_EQ(target.pixelColor(79, 99).alpha(), 0) << "the region comes clear";
        QPainter painter(&target);
        painter.translate(-at);
        painter.fillRect(surface.rect(), Qt::red);
        // One pixel of the widget's, in its own coordinates.
        painter.fillRect(QRect(30, 40, 1, 1), Qt::blue);
    }));
    EXPECT_EQ(origin, QPoint(20, 30));
    ASSERT_TRUE(showsSoon(global(40, 50), Qt::red));
    // The screen in device pixels around the region's top-left corner and the blue pixel.
    const QPoint topLeft = global(19, 29);
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, topLeft.x(), topLeft.y(), 14, 14)
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(28, 28)) << "device pixels";
    const auto at = [&](int x, int y) { return shown.pixel(x, y); };
    const QRgb red = QColor(Qt::red).rgb();
    const QRgb blue = QColor(Qt::blue).rgb();
    EXPECT_NE(at(1, 1), red) << "outside the region";
    EXPECT_NE(at(1, 2), red) << "left of the region";
    EXPECT_NE(at(2, 1), red) << "above the region";
    EXPECT_EQ(at(2, 2), red) << "its first device pixel";
    // The widget's pixel (30, 40) is the device pixels (60..61, 80..81).
    for (const QPoint p : { QPoint(22, 22), QPoint(23, 22), QPoint(22, 23), QPoint(23, 23) })
        EXPECT_EQ(at(p.x(), p.y()), blue) << p.x() << "," << p.y();
    for (const QPoint p : { QPoint(21, 22), QPoint(24, 22), QPoint(22, 21), QPoint(22, 24) })
        EXPECT_EQ(at(p.x(), p.y()), red) << p.x() << "," << p.y();
}

TEST_F(DirectPresenterX11, AShapeGrowingFrameByFrameKeepsAFewBuffersAndLetsThemGo)
{
    TIDEMARK_ON_X11();
    DirectPresenter presenter(&surface);
    // Frames that find every buffer still with the server are held back; the widget then
    // presents their region again as it stands.
    QColor colour;
    qsizetype most = 0;
    int heldBack = 0;
    presenter.setOnHeldBack([&](const QRegion& region) {
        ++heldBack;
        EXPECT_TRUE(presenter.present(region, fill(colour)));
        most = std::max(most, presenter.bytes());
    });
    for (int height = 2; height <= 200; height += 2) {
        colour = height % 4 == 0 ? Qt::blue : Qt::green;
        ASSERT_TRUE(presenter.present(QRegion(0, 0, 150, height), fill(colour)));
        most = std::max(most, presenter.bytes());
    }
    EXPECT_GE(presenter.frames(), 3);
    EXPECT_LE(presenter.frames(), 100);
    EXPECT_TRUE(showsSoon(global(75, 199), Qt::blue));
    // At most three buffers, each at most a step of 256 KiB over the largest frame.
    EXPECT_LE(most, 3 * (150 * 200 * 4 + 256 * 1024));
    presenter.release();
    EXPECT_EQ(presenter.bytes(), 0);
    ASSERT_TRUE(presenter.present(QRegion(0, 0, 10, 10), fill(Qt::green)));
    EXPECT_TRUE(showsSoon(global(5, 5), Qt::green));
}

// TIDEMARK_DIRECT_PRESENT=0 (for an X server that mishandles frames sent this way): every
// frame goes through Qt.
TEST_F(DirectPresenterX11, SwitchedOffByTheEnvironmentEveryFrameGoesThroughQt)
{
    TIDEMARK_ON_X11(1, { { "TIDEMARK_DIRECT_PRESENT", "0" } });
    DirectPresenter presenter(&surface);
    EXPECT_FALSE(presenter.canPresent());
    bool drawn = false;
    EXPECT_FALSE(
        presenter.present(QRegion(0, 0, 10, 10), [&](QImage&, const QPoint&) { drawn = true; }));
    EXPECT_FALSE(drawn);
    EXPECT_EQ(presenter.frames(), 0);
}

#ifdef TIDEMARK_HAVE_XCB
TEST_F(DirectPresenterX11, WhatTheServerLostComesBackFromTheWidgetNotFromQtsOlderCopy)
{
    TIDEMARK_ON_X11();
    DirectPresenter presenter(&surface);
    QRegion lost;
    presenter.setOnLost([&](const QRegion& region) { lost += region; });
    ASSERT_TRUE(presenter.present(QRegion(surface.rect()), fill(Qt::green)));
    const int paintsBefore = surface.paints;

    // Lost after the last frame: all of it comes back.
    test::sendExpose(surface, QRect(50, 50, 100, 100));
    QElapsedTimer timer;
    timer.start();
    while (lost.isEmpty() && timer.elapsed() < 10000)
        QTest::qWait(10);
    EXPECT_EQ(lost, QRegion(50, 50, 100, 100));

    // Lost before a frame that drew part of it again: only the rest comes back.
    lost = QRegion();
    test::sendExpose(surface, QRect(0, 0, 100, 100));
    ASSERT_TRUE(presenter.present(QRegion(0, 0, 100, 60), fill(Qt::green)));
    timer.restart();
    while (lost.isEmpty() && timer.elapsed() < 10000)
        QTest::qWait(10);
    EXPECT_EQ(lost, QRegion(0, 60, 100, 40));

    EXPECT_EQ(surface.paints, paintsBefore) << "Qt did not answer the exposes from its own copy";
    EXPECT_TRUE(showsSoon(global(75, 75), Qt::green));
}

// The server's exposes count device pixels: at ratio 2 what was lost comes back as the
// widget's pixels that cover it, less what a later frame drew.
TEST_F(DirectPresenterX11, AtRatio2WhatTheServerLostComesBackInTheWidgetsPixels)
{
    TIDEMARK_ON_X11(2);
    DirectPresenter presenter(&surface);
    QRegion lost;
    presenter.setOnLost([&](const QRegion& region) { lost += region; });
    ASSERT_TRUE(presenter.present(QRegion(surface.rect()), fill(Qt::green)));
    // Device pixels 41..50 and 61..70: the widget's 20..25 and 30..35.
    test::sendExpose(surface, QRect(41, 61, 10, 10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !lost.isEmpty(); }, 10000));
    EXPECT_EQ(lost, QRegion(20, 30, 6, 6));

    lost = QRegion();
    test::sendExpose(surface, QRect(0, 0, 200, 200));
    ASSERT_TRUE(presenter.present(QRegion(0, 0, 100, 60), fill(Qt::green)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !lost.isEmpty(); }, 10000));
    EXPECT_EQ(lost, QRegion(0, 60, 100, 40));
}

// Once the widget hands painting back to Qt, Qt repaints what the frames drew (its copy is
// behind there) and answers the window's exposes again.
TEST_F(DirectPresenterX11, HandedBackToQtTheExposesAreQtsAgain)
{
    TIDEMARK_ON_X11();
    DirectPresenter presenter(&surface);
    QRegion lost;
    presenter.setOnLost([&](const QRegion& region) { lost += region; });
    ASSERT_TRUE(presenter.present(QRegion(0, 0, 100, 100), fill(Qt::green)));
    ASSERT_TRUE(showsSoon(global(50, 50), Qt::green));
    const int paintsBefore = surface.paints;

    presenter.handBack();
    EXPECT_TRUE(QTest::qWaitFor([&] { return surface.paints > paintsBefore; }, 10000))
        << "Qt repaints what the frame drew";
    // Qt's copy holds nothing there.
    QElapsedTimer timer;
    timer.start();
    while (shownAt(global(50, 50)).rgb() == QColor(Qt::green).rgb() && timer.elapsed() < 10000)
        QTest::qWait(10);
    EXPECT_NE(shownAt(global(50, 50)).rgb(), QColor(Qt::green).rgb());

    // Installed after the presenter's filter, this one sees the expose first.
    test::ExposeCounter exposes(surface);
    test::sendExpose(surface, QRect(0, 0, 100, 100));
    EXPECT_TRUE(QTest::qWaitFor([&] { return exposes.count > 0; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(lost.isEmpty()) << "the presenter took an expose that was Qt's";
    EXPECT_EQ(presenter.frames(), 1);

    // The next frame takes the window again.
    ASSERT_TRUE(presenter.present(QRegion(0, 0, 100, 100), fill(Qt::blue)));
    test::sendExpose(surface, QRect(150, 150, 20, 20));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !lost.isEmpty(); }, 10000));
    EXPECT_EQ(lost, QRegion(150, 150, 20, 20));
}

// Another client holds the server (as a busy or stalled server does): the frames that find
// every buffer still with the server are held back, the main thread never waits for it, and
// what was held back is named once a buffer is free.
TEST_F(DirectPresenterX11, AFrameThatFindsEveryBufferWithTheServerIsHeldBackNotWaitedFor)
{
    TIDEMARK_ON_X11();
    DirectPresenter presenter(&surface);
    QRegion heldBack;
    presenter.setOnHeldBack([&](const QRegion& region) { heldBack += region; });
    ASSERT_TRUE(presenter.present(QRegion(0, 0, 100, 100), fill(Qt::blue)));
    ASSERT_TRUE(showsSoon(global(50, 50), Qt::blue));

    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    xcb_grab_server(other);
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
    // Lets the server go once the frames are out, or after a generous while if a frame
    // waits for it (which it cannot answer while held).
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;
    bool waitedFor = false;
    std::thread holder([&] {
        std::unique_lock lock(mutex);
        waitedFor = !doneChanged.wait_for(lock, std::chrono::seconds(20), [&] { return done; });
        xcb_ungrab_server(other);
        xcb_flush(other);
    });
    int taken = 0;
    for (int i = 0; i < 4; ++i)
        taken += presenter.present(QRegion(0, 0, 100, 100), fill(Qt::green)) ? 1 : 0;
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    doneChanged.notify_all();
    holder.join();
    EXPECT_FALSE(waitedFor) << "a frame waited for the server";
    EXPECT_EQ(taken, 4);
    EXPECT_LT(presenter.frames(), 5) << "one at least was held back";

    EXPECT_TRUE(QTest::qWaitFor([&] { return !heldBack.isEmpty(); }, 10000));
    EXPECT_EQ(heldBack, QRegion(0, 0, 100, 100));
    ASSERT_TRUE(presenter.present(heldBack, fill(Qt::green)));
    EXPECT_TRUE(showsSoon(global(50, 50), Qt::green));
    xcb_disconnect(other);
}

// The first request of a frame that the server refuses (here, the window was destroyed by
// another client) sends every window through Qt from then on, with one line in the log.
TEST_F(DirectPresenterX11, AFrameTheServerRefusesSendsEveryWindowThroughQtForGood)
{
    TIDEMARK_ON_X11();
    test::LogCapture log;
    ASSERT_TRUE(log.isCapturing());
    DirectPresenter presenter(&surface);
    ASSERT_TRUE(presenter.present(QRegion(0, 0, 50, 50), fill(Qt::green)));
    ASSERT_TRUE(showsSoon(global(25, 25), Qt::green));

    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    xcb_destroy_window(other, xcb_window_t(surface.winId()));
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
    xcb_disconnect(other);
    ASSERT_TRUE(presenter.present(QRegion(0, 0, 50, 50), fill(Qt::red)));

    const auto refusals = [&] { return log.count("refused a frame"); };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            presenter.canPresent();
            return refusals() > 0;
        },
        10000));
    EXPECT_FALSE(presenter.canPresent());

    Surface next;
    next.move(400, 100);
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    DirectPresenter nextPresenter(&next);
    EXPECT_FALSE(nextPresenter.canPresent());
    EXPECT_FALSE(nextPresenter.present(QRegion(0, 0, 50, 50), fill(Qt::red)));
    EXPECT_EQ(nextPresenter.frames(), 0);
    EXPECT_EQ(refusals(), 1U) << "one line";
}
#endif

} // namespace
} // namespace tidemark

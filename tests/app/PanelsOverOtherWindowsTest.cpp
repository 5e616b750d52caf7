#include "core/RelativeTimeFormatter.hpp"
#include "entry/YoyoLayout.hpp"
#include "entry/views/DragDataEntryView.hpp"
#include "entry/views/ScrollDataEntryWidget.hpp"
#include "menubar/views/PopoverPreviewPanel.hpp"
#include "menubar/views/PopoverPreviews.hpp"
#include "menubar/views/PopoverStyle.hpp"
#include "menubar/views/PopoverWindow.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/ui/BlurBehind.hpp"
#include "platform/ui/ColorScheme.hpp"
#include "platform/ui/X11Compositing.hpp"
#include "support/SettleUntil.hpp"
#include "support/X11Case.hpp"
#include "toolkit/BusyWindowBackdrop.hpp"
#include "toolkit/ContinuousCorners.hpp"
#include "toolkit/MaterialView.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <QTest>

#include <gtest/gtest.h>

#ifdef TIDEMARK_HAVE_XCB
#include "support/StandInCompositor.hpp"
#endif

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace tidemark {
namespace {

// A panel as it stands in its window: the widget, and the shape of its material in it.
struct Panel {
    std::unique_ptr<QWidget> holder;
    QWidget* view = nullptr;
    QPainterPath shape;
};

Panel popover()
{
    Panel panel;
    auto* view = new PopoverPreviewPanel(
        popoverPreviewState({ { "dentist", "Call the dentist", 25 * 60 },
                                { "parcel", "Pick up the parcel", 3 * 3600 } },
            { "parcel" }),
        std::make_shared<ManualClock>(popoverPreviewNow()));
    panel.view = view;
    panel.shape = continuousRoundedRect(
        QRectF(QPointF(0, 0), QSizeF(popoverPanelSize())), popoverMetrics::cornerRadius);
    panel.holder.reset(view);
    return panel;
}

Panel dragCard()
{
    Panel panel;
    auto* view = new DragDataEntryView;
    view->setProgress(1);
    const int margin = DragDataEntryView::shadowMargin();
    view->setFixedSize(view->cardSizeHint() + QSize(2 * margin, 2 * margin));
    panel.view = view;
    panel.shape
        = continuousRoundedRect(QRectF(QPointF(margin, margin), QSizeF(view->cardSizeHint())),
            DragDataEntryCardLook::cornerRadius);
    panel.holder.reset(view);
    return panel;
}

Panel scrollCard()
{
    Panel panel;
    auto* view = new ScrollDataEntryWidget;
    view->setFormatter(sharedRelativeTimeFormatter());
    view->setTimes(dateFromTimeIntervalSince1970(36000), 420);
    view->setTitle("Call back");
    ScrollDataEntryWidget::Model model(Size { 16, 16 }, 17);
    model.height = 135;
    model.update(Size { 0, 60 });
    view->setModel(model);
    view->setFixedSize(view->sizeHint());
    const int margin = ScrollDataEntryWidget::shadowMargin();
    const Size size = view->sizeFor(model);
    panel.view = view;
    panel.shape = continuousRoundedRect(
        QRectF(margin, margin, size.width, size.height), view->shownCornerRadius());
    panel.holder.reset(view);
    return panel;
}

// The panel's window, translucent, as the compositor gets it: the panel drawn on nothing.
QImage windowImage(QWidget* view, double ratio)
{
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    EXPECT_TRUE(test::settleUntilIdle("the panel shown and laid out"));
    QImage image(view->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The window composed over what lies behind it, as a compositor that does not blur does.
QImage composed(const QImage& window, QImage behind)
{
    QPainter painter(&behind);
    painter.drawImage(QPoint(0, 0), window);
    return behind;
}

// How far the panel's pixels over one background stray from those over the other, at most in
// any channel, inside its shape less the antialiased rim of `rim` device pixels.
int largestDifferenceInside(
    const QImage& a, const QImage& b, const QPainterPath& shape, double ratio, double rim)
{
    const QPainterPath inside = QTransform::fromScale(ratio, ratio).map(shape);
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QPointF centre(x + 0.5, y + 0.5);
            if (!inside.contains(centre)
                || !inside.contains(QRectF(centre - QPointF(rim, rim), QSizeF(2 * rim, 2 * rim))))
                continue;
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({ largest, std::abs(qRed(p) - qRed(q)),
                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)) });
        }
    }
    return largest;
}

// On a desktop whose compositor blurs nothing behind windows (GNOME, Xfce), another window's
// text and icons behind the popover or a card must not read as part of it: its pixels over a
// busy window are those over a plain one. Where the compositor blurs (KWin), the material stays
// translucent and the blur hides what lies behind.
TEST(PanelsOverOtherWindows, NothingBehindReadsAsPartOfThePanelUnlessItIsBlurred)
{
    struct Case {
        const char* name;
        std::function<Panel()> make;
    };
    const Case panels[] = {
        { "popover", popover },
        { "drag card", dragCard },
        { "scroll card", scrollCard },
    };
    for (const Case& c : panels) {
        for (const bool dark : { false, true }) {
            for (const double ratio : { 1.0, 2.0 }) {
                for (const bool blurred : { false, true }) {
                    SCOPED_TRACE(testing::Message()
                        << c.name << (dark ? ", dark" : ", light") << ", ratio " << ratio
                        << (blurred ? ", blurred" : ", not blurred"));
                    Panel panel = c.make();
                    panel.view->setPalette(dark ? darkPalette() : lightPalette());
                    setEnvironmentValue(panel.view, blurredBehindKey, blurred);
                    const QImage window = windowImage(panel.view, ratio);
                    const QSize size = panel.view->size();
                    QImage plain(size * ratio, QImage::Format_ARGB32_Premultiplied);
                    plain.setDevicePixelRatio(ratio);
                    plain.fill(dark ? Qt::black : Qt::white);
                    const int difference = largestDifferenceInside(
                        composed(window, busyWindowImage(size, ratio, false)),
                        composed(window, plain), panel.shape, ratio, 2 * ratio);
                    // Blurred, the tint is as dense as keeps every text at 4.5 : 1 whatever
                    // lies behind, and no denser: what is behind still shows through.
                    if (blurred)
                        EXPECT_GT(difference, 8) << "translucent: the blur hides what is behind";
                    else
                        EXPECT_LE(difference, 2) << "opaque: nothing behind shows";
                }
            }
        }
    }
}

#ifdef TIDEMARK_HAVE_XCB
// The popover's window as the program has it, over a stand-in compositor: it asks for the blur
// behind its rounded panel (not behind its corners) exactly while the compositor composites and
// offers blur, and its material is translucent then and opaque otherwise, as the compositor
// changes its mind while the popover shows.
void thePopoverFollowsTheCompositorsBlur(int ratio)
{
    TIDEMARK_ON_X11(ratio);
    if (x11::isCompositing())
        GTEST_SKIP() << "a compositing manager runs already";
    const auto device
        = [ratio](QRect rect) { return QRect(rect.topLeft() * ratio, rect.size() * ratio); };
    auto store = AppStore::make(popoverPreviewState({}), [](AppState&, const AppAction&) {});
    PopoverWindowState popover = makePopoverWindow(store);
    const WindowRef& window = popover.window;
    test::StandInCompositor compositor(true, true);
    window->setFrame(Rect(600, 40, popoverPanelSize().width(), popoverPanelSize().height()));
    window->orderFrontRegardless();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* material = window->findChild<MaterialView*>();
    ASSERT_TRUE(material);
    const auto asked = [&] { return blur::region(window.get()); };
    ASSERT_TRUE(test::settleUntil([&] { return asked().has_value(); }, "the blur asked for"));
    const std::vector<QRect> rects = asked().value();
    QRegion region;
    for (const QRect& rect : rects)
        region += rect;
    EXPECT_EQ(region.boundingRect(), device(QRect(QPoint(0, 0), popoverPanelSize())));
    EXPECT_FALSE(region.contains(QPoint(0, 0))) << "not behind its round corners";
    EXPECT_TRUE(region.contains(device(QRect(0, 40, 230, 200))));
    EXPECT_TRUE(material->isBlurredBehind());
    EXPECT_LT(material->tint().alpha(), 255) << "translucent over the blur";

    compositor.setBlurs(false);
    ASSERT_TRUE(test::settleUntil([&] { return !asked(); }, "the blur effect switched off"));
    EXPECT_FALSE(material->isBlurredBehind());
    EXPECT_EQ(material->tint().alpha(), 255) << "opaque where nothing blurs";

    compositor.setBlurs(true);
    ASSERT_TRUE(test::settleUntil([&] { return asked().has_value(); }, "the blur effect back"));
    compositor.setCompositing(false);
    ASSERT_TRUE(test::settleUntil([&] { return !asked(); }, "compositing suspended"));
    EXPECT_FALSE(window->isComposited());
    window->hide();
    tearDownPopoverWindow(popover);
}

TEST(PanelsOverOtherWindowsX11, ThePopoverFollowsTheCompositorsBlur)
{
    thePopoverFollowsTheCompositorsBlur(1);
}

TEST(PanelsOverOtherWindowsX11, ThePopoverFollowsTheCompositorsBlurAtRatio2)
{
    thePopoverFollowsTheCompositorsBlur(2);
}
#endif

} // namespace
} // namespace tidemark

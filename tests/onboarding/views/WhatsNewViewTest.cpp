// The what's-new pages keep their pictures above the text and its controls, and the
// what's-new and onboarding windows close with Escape and Ctrl+W, as dialogs do.
#include "onboarding/views/WhatsNewView.hpp"
#include "core/state/AppState.hpp"
#include "onboarding/WhatsNewLayout.hpp"
#include "onboarding/views/ChevronButton.hpp"
#include "onboarding/views/OnboardingContainerView.hpp"
#include "onboarding/views/OnboardingWindow.hpp"
#include "onboarding/views/StyledLabel.hpp"
#include "onboarding/views/WhatsNewContainerView.hpp"
#include "onboarding/views/WhatsNewControls.hpp"
#include "onboarding/views/WhatsNewMediaView.hpp"
#include "onboarding/views/WhatsNewPage.hpp"
#include "onboarding/views/WhatsNewPictures.hpp"
#include "onboarding/views/WhatsNewWindow.hpp"
#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/ui/ColorScheme.hpp"
#include "platform/ui/PinnedLayout.hpp"
#include "support/AppTestStore.hpp"
#include "support/SettleUntil.hpp"
#include "support/TestMainQueue.hpp"
#include "toolkit/PageControllerView.hpp"
#include "toolkit/Style.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tidemark {
namespace {

// Each page of news, at the window's smallest size and at a larger one: the text block takes
// its full height, the picture ends where it begins, and the back chevron (laid over the
// bottom of the view) stands on the text's ground, below the picture.
TEST(WhatsNewPageTest, ThePictureEndsAboveTheTextBlockAndItsControls)
{
    const QSize smallest = whatsNewMinimumSize();
    for (const double grow : { 1.0, 1.3 }) {
        WhatsNewView view;
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.resize(QSize(int(smallest.width() * grow), int(smallest.height() * grow)));
        view.show();
        ASSERT_TRUE(test::settleUntilIdle("the view shown and laid out"));
        for (int index = 1; index < view.pageCount(); ++index) {
            view.setSelectedIndex(index);
            ASSERT_TRUE(test::settleUntilIdle("the page selected"));
            auto* page = dynamic_cast<WhatsNewPage*>(view.pager()->page(index));
            ASSERT_NE(page, nullptr) << index;
            ASSERT_EQ(page->size(), view.size()) << "each page fills the pager";
            const QRect text = page->textBlock()->geometry();
            const QRect picture = page->media()->geometry();
            EXPECT_EQ(text.height(), int(std::lround(WhatsNewLayout::textMaxHeight)))
                << "page " << index << " at × " << grow;
            EXPECT_EQ(picture.bottom() + 1, text.top()) << "page " << index;
            EXPECT_EQ(text.bottom(), page->height() - 1) << "page " << index;
            ChevronButton* back = view.controls()->backButton();
            ASSERT_TRUE(back->isVisibleTo(&view)) << "page " << index;
            const QRect chevron(back->mapTo(&view, QPoint()), back->size());
            EXPECT_GE(chevron.top(), view.height() - text.height())
                << "the back chevron lies on the picture on page " << index;
        }
    }
}

// Each picture stands centred in its block and covers it: no band of the page shows beside
// it, at the window's smallest size or a larger one; what overflows is cut off at the edges.
TEST(WhatsNewPageTest, EachPictureIsCentredInItsBlockAndCoversIt)
{
    const QSize smallest = whatsNewMinimumSize();
    for (const double grow : { 1.0, 1.3 }) {
        WhatsNewView view;
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.resize(QSize(int(smallest.width() * grow), int(smallest.height() * grow)));
        view.show();
        ASSERT_TRUE(test::settleUntilIdle("the view shown and laid out"));
        for (int index = 1; index < view.pageCount(); ++index) {
            SCOPED_TRACE("page " + std::to_string(index) + " at × " + std::to_string(grow));
            view.setSelectedIndex(index);
            ASSERT_TRUE(test::settleUntilIdle("the page selected"));
            auto* page = dynamic_cast<WhatsNewPage*>(view.pager()->page(index));
            ASSERT_NE(page, nullptr);
            auto* media = dynamic_cast<WhatsNewMediaView*>(page->media());
            ASSERT_NE(media, nullptr);
            const QRectF block(media->rect());
            const QRectF picture = media->pictureRect();
            EXPECT_TRUE(picture.contains(block)) << "no band beside the picture";
            EXPECT_NEAR(picture.center().x(), block.center().x(), 0.5);
            EXPECT_NEAR(picture.center().y(), block.center().y(), 0.5);
        }
    }
}

// The page indicator is secondary text in the palette around it, light or dark, and follows
// a change of it while the window is open.
TEST(WhatsNewPageTest, ThePageIndicatorFollowsTheLightOrDarkPalette)
{
    WhatsNewView view;
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.setPalette(lightPalette());
    view.show();
    view.setSelectedIndex(1);
    ASSERT_TRUE(test::settleUntilIdle("the view shown"));
    auto textOf = [&] { return view.indicator()->palette().color(QPalette::WindowText); };
    EXPECT_FALSE(view.indicator()->isHidden()) << "shown from the first page of news on";
    for (const ColorScheme scheme : { ColorScheme::dark, ColorScheme::light, ColorScheme::dark }) {
        const QPalette around = scheme == ColorScheme::dark ? darkPalette() : lightPalette();
        view.setPalette(around);
        ASSERT_TRUE(test::settleUntilIdle("the palette taken"));
        EXPECT_EQ(textOf(), secondaryTextColor(around)) << int(scheme);
    }
}

double meanLightness(const QImage& image)
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            sum += image.pixelColor(x, y).lightnessF();
            ++count;
        }
    }
    return count ? sum / count : 0;
}

// A page's picture follows the palette of its view: in the dark appearance the backdrop and
// the views drawn in it are dark too.
TEST(WhatsNewPageTest, ThePicturesTakeTheAppearanceOfTheirPalette)
{
    for (const auto page : { WhatsNewPicturePage::redesign, WhatsNewPicturePage::remindersList }) {
        double lightness[2] = {};
        for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
            WhatsNewMediaView view(page);
            view.setPalette(scheme == ColorScheme::dark ? darkPalette() : lightPalette());
            view.resize(875, 530);
            QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            view.render(&image);
            lightness[int(scheme)] = meanLightness(image);
        }
        EXPECT_GT(lightness[0], 0.35) << int(page);
        EXPECT_LT(lightness[1], lightness[0] * 0.6) << int(page);
    }
}

// A drag on the what's-new window's background moves the window, as its title bar does: where
// no window manager can move it (offscreen, here) it follows the pointer itself. A press on one
// of its controls is the control's, and moves nothing.
TEST(WhatsNewWindowTest, aDragOnItsBackgroundMovesItAndOneOnAControlDoesNot)
{
    const Date now = dateFromTimeIntervalSince1970(1'700'000'000);
    auto store = AppStore::make(AppState::initial(now, Calendar("UTC")),
        test::rootReducer(std::make_shared<ManualClock>(now)), {});
    WindowRef window = makeWhatsNewWindow();
    auto* content = makeWhatsNewContainerView(store);
    addPinnedSubview(window->contentView(), content);
    window->move(100, 80);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(test::settleUntilIdle("the window shown"));

    // Pressed, moved and let go where `at` (in the window) lies, as the pointer does it: to the
    // widget under the pointer, which passes what it does not take on to its parents.
    const auto drag = [&](QPoint at, QPoint by) {
        QWidget* target = window->childAt(at);
        if (!target)
            target = window.get();
        const QPoint local = target->mapFrom(window.get(), at);
        const QPoint global = window->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
            Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        for (int step = 1; step <= 4; ++step) {
            const QPoint moved = by * step / 4;
            QMouseEvent move(QEvent::MouseMove, local + moved, global + moved, Qt::NoButton,
                Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(
                QWidget::mouseGrabber() ? QWidget::mouseGrabber() : target, &move);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, local + by, global + by, Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(
            QWidget::mouseGrabber() ? QWidget::mouseGrabber() : target, &release);
        test::drainMainQueue();
    };

    // The background: the top edge's middle, above the picture, where nothing takes a press.
    const QPoint background(window->width() / 2, 4);
    ASSERT_FALSE(qobject_cast<QAbstractButton*>(window->childAt(background)));
    const QPoint before = window->pos();
    drag(background, QPoint(40, 30));
    EXPECT_EQ(window->pos(), before + QPoint(40, 30));

    // The forward chevron: pressed, not dragged along.
    auto* container = dynamic_cast<WhatsNewContainerView*>(content);
    ASSERT_TRUE(container);
    QWidget* forward = container->view()->controls()->forwardButton();
    const QPoint onButton = forward->mapTo(window.get(), forward->rect().center());
    ASSERT_EQ(window->childAt(onButton), forward);
    const QPoint still = window->pos();
    drag(onButton, QPoint(40, 30));
    EXPECT_EQ(window->pos(), still);
    window->close();
}

struct CloseCase {
    const char* window;
    QKeyCombination keys;
};

void PrintTo(const CloseCase& c, std::ostream* out)
{
    *out << c.window << " with " << QKeySequence(c.keys).toString().toStdString();
}

class DialogWindowCloseTest : public testing::TestWithParam<CloseCase> { };

TEST_P(DialogWindowCloseTest, theKeysCloseTheWindowAsItsCloseButtonDoes)
{
    const CloseCase& c = GetParam();
    const Date now = dateFromTimeIntervalSince1970(1'700'000'000);
    AppState state = AppState::initial(now, Calendar("UTC"));
    auto store = AppStore::make(state, test::rootReducer(std::make_shared<ManualClock>(now)), {});
    const bool whatsNew = std::string(c.window) == "what's new";
    WindowRef window = whatsNew ? makeWhatsNewWindow() : makeOnboardingWindow();
    addPinnedSubview(window->contentView(),
        whatsNew ? makeWhatsNewContainerView(store) : makeOnboardingContainerView(store));
    QSignalSpy closing(window.get(), &Window::willClose);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    QTest::keyClick(window.get(), c.keys.key(), c.keys.keyboardModifiers());
    ASSERT_TRUE(test::settleUntil([&] { return !window->isVisible() && closing.count() > 0; },
        "the window closed by its keys"));
    ASSERT_TRUE(test::settleUntilIdle("a second close, if any"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(closing.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Windows, DialogWindowCloseTest,
    testing::Values(CloseCase { "what's new", QKeyCombination(Qt::Key_Escape) },
        CloseCase { "what's new", QKeyCombination(Qt::ControlModifier, Qt::Key_W) },
        CloseCase { "onboarding", QKeyCombination(Qt::Key_Escape) },
        CloseCase { "onboarding", QKeyCombination(Qt::ControlModifier, Qt::Key_W) }));

} // namespace
} // namespace tidemark

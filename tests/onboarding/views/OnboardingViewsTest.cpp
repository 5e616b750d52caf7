// The onboarding's controls drive the real store: each button sends its action, and the
// pages follow the state the store then holds.
#include "core/state/AppState.hpp"
#include "onboarding/OnboardingLayout.hpp"
#include "onboarding/views/DragInteractionDemoView.hpp"
#include "onboarding/views/FadingButton.hpp"
#include "onboarding/views/OnboardingContainerView.hpp"
#include "onboarding/views/OnboardingControlsWidget.hpp"
#include "onboarding/views/OnboardingLastView.hpp"
#include "onboarding/views/OnboardingLeadingItemsWidget.hpp"
#include "onboarding/views/OnboardingTrailingItemsWidget.hpp"
#include "onboarding/views/OnboardingViewWidget.hpp"
#include "onboarding/views/OnboardingWindow.hpp"
#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/ui/PinnedLayout.hpp"
#include "support/AppTestStore.hpp"
#include "support/LabelFit.hpp"
#include "support/SettleUntil.hpp"
#include "support/TestMainQueue.hpp"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tidemark {
namespace {

struct ButtonCase {
    const char* name;
    OnboardingPage from;
    std::function<QPushButton*(OnboardingControlsWidget&)> button;
    OnboardingPage expectedPage;
    bool expectedPresented;
};

void PrintTo(const ButtonCase& c, std::ostream* out)
{
    *out << c.name;
}

class OnboardingControlsTest : public testing::TestWithParam<ButtonCase> { };

TEST_P(OnboardingControlsTest, eachButtonMovesTheStoreAndThePagesFollow)
{
    const ButtonCase& c = GetParam();
    const Date now = dateFromTimeIntervalSince1970(1'700'000'000);
    AppState state = AppState::initial(now, Calendar("UTC"));
    state.view.onboarding.isPresented = true;
    state.view.onboarding.selection = c.from;
    auto store = AppStore::make(state, test::rootReducer(std::make_shared<ManualClock>(now)), {});

    OnboardingContainerView view(store);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    ASSERT_TRUE(test::settleUntilIdle("the onboarding shown"));

    QPushButton* button = c.button(*view.view()->controls());
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << c.name;
    button->click();
    ASSERT_TRUE(test::settleUntilIdle("the click's action taken"));

    EXPECT_EQ(store->state().view.onboarding.selection, c.expectedPage);
    EXPECT_EQ(store->state().view.onboarding.isPresented, c.expectedPresented);
    if (c.expectedPresented) {
        const auto* pages = view.view()->pageView();
        ASSERT_GE(pages->selectedIndex(), 0);
        EXPECT_EQ(pages->arrangedObjects().at(std::size_t(pages->selectedIndex())), c.expectedPage);
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, OnboardingControlsTest,
    testing::Values(ButtonCase { "get started", OnboardingPage::root,
                        [](OnboardingControlsWidget& w) {
                            return w.trailing()->primaryButton(OnboardingPrimaryButton::getStarted);
                        },
                        OnboardingPage::notifications, true },
        ButtonCase { "back", OnboardingPage::sync,
            [](OnboardingControlsWidget& w) { return w.trailing()->backButton(); },
            OnboardingPage::notifications, true },
        // Offered while Continue waits for the page's task, and goes one page on.
        ButtonCase { "set up later", OnboardingPage::notifications,
            [](OnboardingControlsWidget& w) { return w.leading()->setUpLaterButton(); },
            OnboardingPage::sync, true },
        ButtonCase { "close", OnboardingPage::completion,
            [](OnboardingControlsWidget& w) {
                return w.trailing()->primaryButton(OnboardingPrimaryButton::close);
            },
            // The next onboarding starts from the first page again.
            OnboardingPage::root, false }),
    [](const testing::TestParamInfo<ButtonCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

// A laptop's screen at a device pixel ratio of 2 has 720 × 450 logical pixels free: the window
// takes that height instead of running off the screen, and each page, at the default and the
// largest text size, holds its texts (a form scrolls) above the controls, which stay whole;
// the last page's demonstration shrinks to the room it has.
TEST(OnboardingOnASmallScreen, TheWindowFitsAndEveryPageHoldsItsTextsAboveTheControls)
{
    OnboardingWindow window;
    window.fitInto(Size { 720, 450 });
    EXPECT_EQ(window.size(), QSize(700, 450));
    window.fitInto(std::nullopt);
    EXPECT_EQ(window.size(), QSize(700, 600)) << "as designed where nothing bounds it";

    const QSize fitted(700, 450);
    for (const double scale : { 1.0, 23.0 / 17 }) {
        for (const OnboardingPage page : { OnboardingPage::root, OnboardingPage::notifications,
                 OnboardingPage::sync, OnboardingPage::general, OnboardingPage::completion }) {
            SCOPED_TRACE("page " + std::to_string(int(page)) + " at a text scale of "
                + std::to_string(scale));
            AppState state
                = AppState::initial(dateFromTimeIntervalSince1970(1'700'000'000), Calendar("UTC"));
            state.view.onboarding.isPresented = true;
            state.view.onboarding.selection = page;
            // As the window holds it: pinned to its content view, at the window's size.
            QWidget frame;
            QFont font = frame.font();
            font.setPointSizeF(font.pointSizeF() * scale);
            frame.setFont(font);
            frame.setFixedSize(fitted);
            auto* container = new OnboardingContainerView(AppStore::constant(std::move(state)));
            addPinnedSubview(&frame, container);
            frame.setAttribute(Qt::WA_DontShowOnScreen);
            frame.show();
            ASSERT_TRUE(test::settleUntilIdle("the onboarding shown"));

            EXPECT_EQ(container->size(), fitted) << "the content follows the window";
            for (const QPushButton* button :
                container->view()->controls()->findChildren<QPushButton*>()) {
                if (!button->isVisibleTo(&frame))
                    continue;
                const QRect placed(button->mapTo(&frame, QPoint(0, 0)), button->size());
                EXPECT_TRUE(frame.rect().contains(placed))
                    << button->text().toStdString() << " at " << test::describe(placed);
            }
            QWidget* shown = container->view()->page(page);
            ASSERT_NE(shown, nullptr);
            test::expectEveryLabelHoldsItsText(&frame, shown);
            if (const auto* last = dynamic_cast<OnboardingLastView*>(shown)) {
                const QWidget* demonstration = last->demonstration();
                const QRect placed(
                    demonstration->mapTo(shown, QPoint(0, 0)), demonstration->size());
                EXPECT_GT(demonstration->height(), 0);
                EXPECT_TRUE(shown->rect().contains(placed))
                    << "the demonstration at " << test::describe(placed) << " in "
                    << test::describe(shown->rect());
            }
        }
    }
}

} // namespace
} // namespace tidemark

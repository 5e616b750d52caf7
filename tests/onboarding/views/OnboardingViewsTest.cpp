// The onboarding's controls drive the real store: each button sends its action, and the
// pages follow the state the store then holds. Tab reaches each button of the welcome's footer
// and of what's new, and shows where it is.
#include "core/state/AppState.hpp"
#include "onboarding/OnboardingLayout.hpp"
#include "onboarding/views/ChevronButton.hpp"
#include "onboarding/views/DragInteractionDemoView.hpp"
#include "onboarding/views/FadingButton.hpp"
#include "onboarding/views/OnboardingContainerView.hpp"
#include "onboarding/views/OnboardingControlsWidget.hpp"
#include "onboarding/views/OnboardingLastView.hpp"
#include "onboarding/views/OnboardingLeadingItemsWidget.hpp"
#include "onboarding/views/OnboardingTrailingItemsWidget.hpp"
#include "onboarding/views/OnboardingViewWidget.hpp"
#include "onboarding/views/OnboardingWindow.hpp"
#include "onboarding/views/WhatsNewContainerView.hpp"
#include "onboarding/views/WhatsNewControls.hpp"
#include "onboarding/views/WhatsNewView.hpp"
#include "onboarding/views/WhatsNewWindow.hpp"
#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/ui/ColorScheme.hpp"
#include "platform/ui/PinnedLayout.hpp"
#include "support/AppTestStore.hpp"
#include "support/KeyboardFocus.hpp"
#include "support/LabelFit.hpp"
#include "support/SettleUntil.hpp"
#include "support/TestMainQueue.hpp"
#include "toolkit/PageControllerView.hpp"
#include "toolkit/Style.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRegion>
#include <QStyleOptionButton>
#include <QTest>

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

namespace tidemark {
namespace {

// One row of the button test: the page the store starts on, how to find the button once the
// controls exist, and the page and presented flag the store must then hold.
struct ButtonCase {
    const char* name;
    OnboardingPage from;
    // Called on the live controls after the view has settled, because the buttons belong to the
    // widget tree built by the container; it may return null, which the test asserts against.
    std::function<QPushButton*(OnboardingControlsWidget&)> button;
    OnboardingPage expectedPage;
    bool expectedPresented;
};

// Lets gtest print a case by its name in messages and test listings, rather than as raw bytes of
// the struct.
void PrintTo(const ButtonCase& c, std::ostream* out)
{
    *out << c.name;
}

class OnboardingControlsTest : public testing::TestWithParam<ButtonCase> { };

TEST_P(OnboardingControlsTest, eachButtonMovesTheStoreAndThePagesFollow)
{
    const ButtonCase& c = GetParam();
    // A fixed instant and a UTC calendar give the same initial state on every machine; the
    // ManualClock is built from the same instant, so the reducer sees no time pass between
    // actions.
    const Date now = dateFromTimeIntervalSince1970(1'700'000'000);
    AppState state = AppState::initial(now, Calendar("UTC"));
    state.view.onboarding.isPresented = true;
    state.view.onboarding.selection = c.from;
    // A real store over the root reducer, so the click travels through the same actions and
    // reducers the app uses; the last argument is left empty.
    auto store = AppStore::make(state, test::rootReducer(std::make_shared<ManualClock>(now)), {});

    OnboardingContainerView view(store);
    // The view goes through show and layout without a window on screen; this test clicks directly
    // and needs neither an active window nor focus.
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    // Lets the store's state reach the view and the pager lay out its pages before a button is
    // looked up; otherwise the footer might still hold another page's buttons.
    ASSERT_TRUE(test::settleUntilIdle("the onboarding shown"));

    QPushButton* button = c.button(*view.view()->controls());
    ASSERT_NE(button, nullptr);
    // A hidden or disabled button ignores click() without a sound, so both are checked first to
    // fail with the case's name instead.
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << c.name;
    button->click();
    // The click only sends an action; the new state reaches the store and the pages after queued
    // work has run, hence the second wait.
    ASSERT_TRUE(test::settleUntilIdle("the click's action taken"));

    EXPECT_EQ(store->state().view.onboarding.selection, c.expectedPage);
    EXPECT_EQ(store->state().view.onboarding.isPresented, c.expectedPresented);
    // The pager is checked only while the onboarding stays presented: after Close the store holds
    // root again, but nothing is on screen to follow it.
    if (c.expectedPresented) {
        const auto* pages = view.view()->pageView();
        ASSERT_GE(pages->selectedIndex(), 0);
        // The arranged objects are the pages in order, so the one at the selected index is the
        // page shown; after "back" from sync it must be notifications. The ASSERT_GE keeps a
        // negative index out of the size_t cast.
        EXPECT_EQ(pages->arrangedObjects().at(std::size_t(pages->selectedIndex())), c.expectedPage);
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, OnboardingControlsTest,
    testing::Values(ButtonCase { "get started", OnboardingPage::root,
                        [](OnboardingControlsWidget& w) {
                            // On the first page the primary button is asked for as Get Started,
                            // the kind that page offers.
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
                // On the last page the same primary slot is asked for as Close.
                return w.trailing()->primaryButton(OnboardingPrimaryButton::close);
            },
            // The next onboarding starts from the first page again.
            OnboardingPage::root, false }),
    [](const testing::TestParamInfo<ButtonCase>& info) {
        // gtest test names take only letters, digits and underscores, so each space of the case
        // name becomes one: "set up later" is run as "set_up_later".
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

// Return on the last page: Close, unless Tab took the keyboard to Back, which it then presses
// (Return goes where the ring says it is, as in the desktop's dialogs).
TEST(OnboardingReturnKey, pressesTheButtonTheKeyboardIsOnElseTheDefault)
{
    // A row of the Return test: whether Tab first takes the keyboard to Back, and the page and
    // presented flag the store must then hold.
    struct Case {
        const char* name;
        bool tabToBack;
        OnboardingPage expectedPage;
        bool expectedPresented;
    };
    // Close dismisses the welcome and puts the selection back to root; Back moves from completion
    // to general, the page before it.
    const Case cases[] = {
        { "nothing tabbed to: Close", false, OnboardingPage::root, false },
        { "on Back: back", true, OnboardingPage::general, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own state, store and view, so the first case's dismissal cannot
        // carry over into the second.
        const Date now = dateFromTimeIntervalSince1970(1'700'000'000);
        AppState state = AppState::initial(now, Calendar("UTC"));
        state.view.onboarding.isPresented = true;
        state.view.onboarding.selection = OnboardingPage::completion;
        auto store
            = AppStore::make(state, test::rootReducer(std::make_shared<ManualClock>(now)), {});
        OnboardingContainerView view(store);
        // Unlike the button test this one needs a real, active window: key events and Tab focus
        // only move inside the active window, so it is shown and waited on.
        view.show();
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        ASSERT_TRUE(test::settleUntilIdle("the onboarding shown"));
        if (c.tabToBack) {
            QWidget* back = view.view()->controls()->trailing()->backButton();
            // Tab is pressed until Back holds the keyboard, at most 60 times, so a focus chain
            // that never reaches Back fails at the assert below instead of looping for ever.
            for (int press = 0; press < 60 && QApplication::focusWidget() != back; ++press)
                test::pressTab(&view);
            ASSERT_EQ(QApplication::focusWidget(), back);
        }
        // Return goes to whatever holds the focus, as a real key would; with nothing focused the
        // view itself takes it, and the default button must answer.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &view;
        QTest::keyClick(target, Qt::Key_Return);
        ASSERT_TRUE(test::settleUntilIdle("Return's action taken"));
        EXPECT_EQ(store->state().view.onboarding.selection, c.expectedPage);
        EXPECT_EQ(store->state().view.onboarding.isPresented, c.expectedPresented);
    }
}

// The welcome on `page`, over a store that holds that page and never changes (below).
QWidget* welcomeOn(OnboardingPage page);

// The welcome driven by the keyboard alone: each page opens with the keyboard on its default
// button (Get Started, Close), else on the control its task is done with, whatever held the
// keyboard before. So Set Up Later, which the last page no longer offers, leaves the keyboard
// on Close, not on Back, and Return ends the welcome.
TEST(OnboardingKeyboard, eachPageOpensWithTheKeyboardOnItsDefaultButtonElseOnItsOwnControl)
{
    // No selection is set, so the welcome opens on the initial state's page, root, where Get
    // Started is the default.
    const Date now = dateFromTimeIntervalSince1970(1'700'000'000);
    AppState state = AppState::initial(now, Calendar("UTC"));
    state.view.onboarding.isPresented = true;
    auto store = AppStore::make(state, test::rootReducer(std::make_shared<ManualClock>(now)), {});
    OnboardingContainerView view(store);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    ASSERT_TRUE(test::settleUntilIdle("the welcome shown"));
    OnboardingControlsWidget* controls = view.view()->controls();
    // A lambda, so each check reads the focus at that moment, after the step before it has
    // settled.
    const auto focused = [] { return QApplication::focusWidget(); };
    // The first checkbox found in a page counts as that page's own control; null where the page
    // has none, and the asserts below stop on that before it is dereferenced.
    const auto firstBoxOf = [&](OnboardingPage page) -> QWidget* {
        const auto boxes = view.view()->page(page)->findChildren<QCheckBox*>();
        return boxes.empty() ? nullptr : boxes.front();
    };
    // Presses Return where the keyboard is, or on the view when nothing is focused, then waits
    // until queued work is done so the store and focus are read after the action.
    const auto returnPressed = [&](std::string_view what) {
        QTest::keyClick(focused() ? focused() : &view, Qt::Key_Return);
        ASSERT_TRUE(test::settleUntilIdle(what));
    };
    // Set Up Later is reached by Tab alone, at most 30 presses, and pressed with Return, so the
    // whole walk through the welcome uses only the keyboard.
    const auto setUpLater = [&](std::string_view what) {
        QWidget* later = controls->leading()->setUpLaterButton();
        for (int press = 0; press < 30 && focused() != later; ++press)
            test::pressTab(&view);
        ASSERT_EQ(focused(), later);
        returnPressed(what);
    };

    // On failure the message names the class and accessible name of what holds the focus, or
    // "nothing".
    EXPECT_EQ(focused(), controls->trailing()->primaryButton(OnboardingPrimaryButton::getStarted))
        << (focused() ? focused()->metaObject()->className() : "nothing") << " "
        << (focused() ? focused()->accessibleName().toStdString() : "");
    returnPressed("Get Started pressed");
    ASSERT_EQ(store->state().view.onboarding.selection, OnboardingPage::notifications);
    ASSERT_TRUE(firstBoxOf(OnboardingPage::notifications));
    // Notifications has no default button, so the keyboard must land on its first checkbox, whose
    // accessible name the next line checks.
    EXPECT_EQ(focused(), firstBoxOf(OnboardingPage::notifications));
    EXPECT_EQ(focused()->accessibleName(), QStringLiteral("Allow notifications"));

    // Each Set Up Later goes one page on without the page's task: notifications to sync, sync to
    // general, general to completion.
    setUpLater("set up later, notifications");
    ASSERT_EQ(store->state().view.onboarding.selection, OnboardingPage::sync);
    EXPECT_EQ(focused(), firstBoxOf(OnboardingPage::sync));

    setUpLater("set up later, sync");
    ASSERT_EQ(store->state().view.onboarding.selection, OnboardingPage::general);
    EXPECT_EQ(focused(), firstBoxOf(OnboardingPage::general));
    EXPECT_EQ(focused()->accessibleName(), QStringLiteral("Open at login"));

    setUpLater("set up later, open at login");
    ASSERT_EQ(store->state().view.onboarding.selection, OnboardingPage::completion);
    QWidget* close = controls->trailing()->primaryButton(OnboardingPrimaryButton::close);
    // Close is waited for rather than read at once; the wait fails with its message if Close never
    // takes the keyboard.
    ASSERT_TRUE(test::settleUntil([&] { return focused() == close; }, "Close has the keyboard"));
    EXPECT_TRUE(showsKeyboardFocus(close)) << "the keyboard brought it there: its ring shows";
    returnPressed("Return on the last page");
    // Return on Close, the default button, dismisses the welcome.
    EXPECT_FALSE(store->state().view.onboarding.isPresented) << "Return closed the welcome";
}

// Where the keyboard goes as a page opens, by the buttons the page shows.
TEST(OnboardingKeyboard, theDefaultButtonTakesTheKeyboardWhereThePageHasOneAndItIsEnabled)
{
    using Continue = OnboardingTrailingItems::State::Continue;
    // A row of the pure focus test: the primary button's state and where onboardingFocus must put
    // the keyboard for it. By the rows' names, the first flag is set where the button waits or is
    // disabled.
    struct Case {
        const char* name;
        Continue primary;
        OnboardingFocus focus;
    };
    const Case cases[] = {
        { "Get Started", { false, true, false }, OnboardingFocus::primaryButton },
        { "Close", { false, false, true }, OnboardingFocus::primaryButton },
        { "Continue, enabled: no default button", { false, false, false }, OnboardingFocus::page },
        { "Continue, waiting for the page's task", { true, false, false }, OnboardingFocus::page },
        { "Close, disabled", { true, false, true }, OnboardingFocus::page },
    };
    for (const Case& c : cases) {
        // The trailing state's first member is the same two false flags in every row, so only the
        // primary button varies; onboardingFocus is a plain function of that state and needs no
        // window.
        const OnboardingTrailingItems::State trailing { { false, false }, c.primary };
        EXPECT_EQ(onboardingFocus(trailing), c.focus) << c.name;
    }
}

// The welcome's switches show where the keyboard is as its buttons do: a ring in the accent
// colour at the edge of the box, only where the keyboard brought the focus, and nothing of the
// desktop style's own (a faint frame round the text, a tinted border) besides.
TEST(OnboardingSwitches, showTheKeyboardsRingAtTheirBoxOnlyWhereTheKeyboardBroughtIt)
{
    // Two pages with switches, each in a light and a dark palette, each drawn at two device pixel
    // ratios: eight renderings in all.
    for (const OnboardingPage page : { OnboardingPage::notifications, OnboardingPage::general }) {
        for (const bool dark : { false, true }) {
            SCOPED_TRACE(testing::Message()
                << (page == OnboardingPage::general ? "open at login" : "notifications") << ", "
                << (dark ? "dark" : "light"));
            // The unique_ptr owns the new container, so each pass frees its window; its store is
            // constant, so the page cannot move while focus changes.
            std::unique_ptr<QWidget> window(welcomeOn(page));
            window->setPalette(dark ? darkPalette() : lightPalette());
            window->show();
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
            ASSERT_TRUE(test::settleUntilIdle("the welcome shown"));
            // Safe only because welcomeOn builds an OnboardingContainerView.
            auto* container = static_cast<OnboardingContainerView*>(window.get());
            const auto boxes = container->view()->page(page)->findChildren<QCheckBox*>();
            ASSERT_FALSE(boxes.empty());
            QCheckBox* box = boxes.front();
            // The option is filled from the box, so subElementRect gives the indicator's rectangle
            // in the box's own logical coordinates.
            QStyleOptionButton option;
            option.initFrom(box);
            const QRect indicator
                = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            const QColor accent = accentColor(box->palette());
            for (const double ratio : { 1.0, 2.0 }) {
                SCOPED_TRACE(testing::Message() << "ratio " << ratio);
                // Focus cleared and the keyboard-focus flag turned off, so the plain image is the
                // box with no ring of any kind.
                if (QWidget* focus = QApplication::focusWidget())
                    focus->clearFocus();
                window->setAttribute(Qt::WA_KeyboardFocusChange, false);
                // The baseline every later image of this box is compared with, at the current
                // ratio.
                const QImage plain = test::renderedArea(box, ratio);
                // The box itself is drawn: its edge stands apart from its middle.
                const QRect drawn = QRect(indicator.topLeft() * ratio, indicator.size() * ratio);
                const QColor middle = plain.pixelColor(drawn.center());
                // Counts pixels on the top two rows and the row above the bottom whose summed
                // channel difference from the middle exceeds 20; an outlined box gives at least
                // one per column, so edge must reach the width.
                int edge = 0;
                for (int x = drawn.left(); x <= drawn.right(); ++x) {
                    for (const int y : { drawn.top(), drawn.top() + 1, drawn.bottom() - 1 }) {
                        const QColor c = plain.pixelColor(x, y);
                        edge += std::abs(c.red() - middle.red())
                                + std::abs(c.green() - middle.green())
                                + std::abs(c.blue() - middle.blue())
                            > 20;
                    }
                }
                EXPECT_GE(edge, drawn.width()) << "no box drawn";
                // Focus given for another reason while the keyboard flag is off: the box is
                // focused, but not by the keyboard.
                box->setFocus(Qt::OtherFocusReason);
                ASSERT_TRUE(box->hasFocus());
                EXPECT_EQ(test::differingPixels(test::renderedArea(box, ratio), plain), 0)
                    << "a focus the keyboard did not bring shows nothing";

                // Setting the window's keyboard-focus flag is what marks the focus as brought by
                // the keyboard, the case in which the ring must show.
                window->setAttribute(Qt::WA_KeyboardFocusChange, true);
                const QImage ring = test::renderedArea(box, ratio);
                int changed = 0;
                int accented = 0;
                int outside = 0;
                // The same device-pixel indicator rectangle as drawn above.
                const QRect box2 = QRect(indicator.topLeft() * ratio, indicator.size() * ratio);
                for (int y = 0; y < ring.height(); ++y) {
                    for (int x = 0; x < ring.width(); ++x) {
                        const QColor before = plain.pixelColor(x, y);
                        const QColor after = ring.pixelColor(x, y);
                        // A pixel within 24 of the plain image in every channel counts as
                        // unchanged, so antialiasing noise is not taken for a ring.
                        if (std::abs(before.red() - after.red()) <= 24
                            && std::abs(before.green() - after.green()) <= 24
                            && std::abs(before.blue() - after.blue()) <= 24)
                            continue;
                        ++changed;
                        // Any change outside the indicator means something besides the box's ring
                        // was drawn.
                        if (!box2.contains(x, y))
                            ++outside;
                        // A changed pixel within 40 of the palette's accent colour in every
                        // channel counts as the ring's.
                        if (std::abs(after.red() - accent.red()) <= 40
                            && std::abs(after.green() - accent.green()) <= 40
                            && std::abs(after.blue() - accent.blue()) <= 40)
                            ++accented;
                    }
                }
                // The least a one-pixel ring round the box must change: for a 32 × 32 box, 2 × (32
                // + 32) = 128 pixels.
                const int perimeter = 2 * (box2.width() + box2.height());
                EXPECT_GE(changed, perimeter) << "no ring round the box";
                EXPECT_GE(accented, perimeter) << "the ring is not in the accent colour";
                EXPECT_EQ(outside, 0) << "drawn beyond the box: the style's own focus frame";
            }
        }
    }
}

// A window whose buttons Tab reaches: the welcome's footer (in the alert button style) on two
// pages, and the chevrons of what's new.
struct TabCase {
    const char* name;
    // Builds a new top-level window on each call; the test owns it and frees it after each scheme.
    std::function<QWidget*()> make;
    // The buttons Tab must reach, each of which shows where the keyboard is.
    std::function<std::vector<QAbstractButton*>(QWidget&)> buttons;
};

void PrintTo(const TabCase& c, std::ostream* out)
{
    *out << c.name;
}

// Declared above for the switch test. The store is constant, so neither Tab nor a click can change
// the page; the caller owns the returned widget.
QWidget* welcomeOn(OnboardingPage page)
{
    AppState state
        = AppState::initial(dateFromTimeIntervalSince1970(1'700'000'000), Calendar("UTC"));
    state.view.onboarding.isPresented = true;
    state.view.onboarding.selection = page;
    return new OnboardingContainerView(AppStore::constant(std::move(state)));
}

std::vector<QAbstractButton*> footer(QWidget& window)
{
    std::vector<QAbstractButton*> shown;
    // Sound only for windows made by welcomeOn.
    auto* container = static_cast<OnboardingContainerView*>(&window);
    // Those the page offers: a disabled button takes no focus.
    for (auto* button : container->view()->controls()->findChildren<FadingButton*>()) {
        if (button->isVisibleTo(&window) && button->isEnabled())
            shown.push_back(button);
    }
    return shown;
}

class TabToEachButtonTest : public testing::TestWithParam<TabCase> { };

// Tab goes round the window; each time it lands on one of the buttons, that button is drawn
// with its ring and the others as they were, in both schemes and at both ratios. The focus
// the window gives by itself shows nothing.
TEST_P(TabToEachButtonTest, eachButtonTabReachesShowsTheKeyboardThere)
{
    const TabCase& c = GetParam();
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // A new window for each scheme, so focus and drawing from the light pass do not carry into
        // the dark one.
        std::unique_ptr<QWidget> window(c.make());
        window->setPalette(dark ? darkPalette() : lightPalette());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(test::settleUntilIdle("the window shown"));
        const std::vector<QAbstractButton*> buttons = c.buttons(*window);
        ASSERT_FALSE(buttons.empty());
        for (const double ratio : { 1.0, 2.0 }) {
            SCOPED_TRACE(testing::Message() << "ratio " << ratio);
            if (QWidget* focus = QApplication::focusWidget())
                focus->clearFocus();
            // With the focus cleared and the keyboard flag off, the images below are each button
            // with no ring: the baselines for the whole pass.
            window->setAttribute(Qt::WA_KeyboardFocusChange, false);
            std::vector<QImage> plain;
            for (QAbstractButton* button : buttons)
                plain.push_back(test::renderedArea(button, ratio));
            // The focus the window gives as it opens shows nothing; Tab starts from there
            // (on a page whose one button has it, the focus stays where it is).
            buttons.front()->setFocus(Qt::ActiveWindowFocusReason);
            // The first button must really take the focus, or Tab would start from somewhere else.
            ASSERT_TRUE(buttons.front()->hasFocus());
            EXPECT_EQ(
                test::differingPixels(test::renderedArea(buttons.front(), ratio), plain[0]), 0)
                << "the window's own focus drawn";

            // Tab is pressed until every button has been reached once, at most 60 times; focus
            // landing on anything that is not one of the buttons is skipped over.
            std::set<QAbstractButton*> reached;
            for (int press = 0; press < 60 && reached.size() < buttons.size(); ++press) {
                test::pressTab(window.get());
                ASSERT_TRUE(test::settleUntilIdle("the focus moved"));
                ASSERT_NE(QApplication::focusWidget(), nullptr);
                // The focus must never land on something out of sight, such as a control on a page
                // that is not shown.
                EXPECT_FALSE(QApplication::focusWidget()->visibleRegion().isEmpty())
                    << "Tab took the keyboard out of sight, to "
                    << QApplication::focusWidget()->metaObject()->className() << " "
                    << QApplication::focusWidget()->accessibleName().toStdString();
                const auto focused
                    = std::find(buttons.begin(), buttons.end(), QApplication::focusWidget());
                if (focused == buttons.end())
                    continue;
                reached.insert(*focused);
                // The button's whole rectangle must be visible, or its parents would clip the ring
                // drawn at its edge.
                EXPECT_EQ((*focused)->visibleRegion(), QRegion((*focused)->rect()))
                    << (*focused)->accessibleName().toStdString()
                    << " is cut off by what holds it, and its ring with it";
                // Every button is drawn again after each press: only the focused one may change,
                // by at least its device width plus height, e.g. 2 × (80 + 28) = 216 pixels for an
                // 80 × 28 button at ratio 2.
                for (std::size_t i = 0; i < buttons.size(); ++i) {
                    const std::string label = buttons[i]->accessibleName().toStdString();
                    const int changed
                        = test::differingPixels(test::renderedArea(buttons[i], ratio), plain[i]);
                    if (buttons[i] == *focused) {
                        const QSize size = buttons[i]->size() * ratio;
                        EXPECT_GE(changed, size.width() + size.height())
                            << label << " shows no ring";
                    } else {
                        EXPECT_EQ(changed, 0) << label << " changed without the focus";
                    }
                }
            }
            // Checked after the loop, so a button Tab never reaches is reported even when the 60
            // presses ran out.
            EXPECT_EQ(reached.size(), buttons.size()) << "Tab did not reach every button";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, TabToEachButtonTest,
    testing::Values(
        // Get Started alone.
        TabCase { "welcome_first_page", [] { return welcomeOn(OnboardingPage::root); }, footer },
        TabCase { "welcome_notifications_page",
            [] { return welcomeOn(OnboardingPage::notifications); }, footer },
        // The forward chevron alone.
        TabCase { "whats_new_title_page",
            [] {
                // Built without a store and sized to the window's minimum, as the window opens at.
                auto* container = new WhatsNewContainerView;
                container->resize(whatsNewMinimumSize());
                return static_cast<QWidget*>(container);
            },
            [](QWidget& window) {
                return std::vector<QAbstractButton*> { static_cast<WhatsNewContainerView*>(&window)
                                                           ->view()
                                                           ->controls()
                                                           ->forwardButton() };
            } },
        TabCase { "whats_new",
            [] {
                auto* container = new WhatsNewContainerView;
                container->resize(whatsNewMinimumSize());
                // Selects the first page of news, where both chevrons show.
                container->view()->setSelectedIndex(1);
                // Not on screen yet: the pager stands on the page at once.
                container->view()->pager()->animateToIndex(1);
                return static_cast<QWidget*>(container);
            },
            [](QWidget& window) {
                WhatsNewControls* controls
                    = static_cast<WhatsNewContainerView*>(&window)->view()->controls();
                return std::vector<QAbstractButton*> { controls->backButton(),
                    controls->forwardButton() };
            } }),
    [](const testing::TestParamInfo<TabCase>& info) { return std::string(info.param.name); });

// A laptop's screen at a device pixel ratio of 2 has 720 × 450 logical pixels free: the window
// takes that height instead of running off the screen, and each page, at the default and the
// largest text size, holds its texts (a form scrolls) above the controls, which stay whole;
// the last page's demonstration shrinks to the room it has.
TEST(OnboardingOnASmallScreen, TheWindowFitsAndEveryPageHoldsItsTextsAboveTheControls)
{
    OnboardingWindow window;
    window.fitInto(Size { 720, 450 });
    // The width stays at 700 and the height is cut to the 450 the screen has free.
    EXPECT_EQ(window.size(), QSize(700, 450));
    window.fitInto(std::nullopt);
    EXPECT_EQ(window.size(), QSize(700, 600)) << "as designed where nothing bounds it";

    const QSize fitted(700, 450);
    // The second scale raises every point size by 23/17, about 1.35, to stand for the largest text
    // size.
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
            // The scaled font set on the frame is inherited by the container and everything in it.
            font.setPointSizeF(font.pointSizeF() * scale);
            frame.setFont(font);
            frame.setFixedSize(fitted);
            auto* container = new OnboardingContainerView(AppStore::constant(std::move(state)));
            // The pinned layout makes the container fill the frame, which the first check below
            // confirms.
            addPinnedSubview(&frame, container);
            frame.setAttribute(Qt::WA_DontShowOnScreen);
            frame.show();
            ASSERT_TRUE(test::settleUntilIdle("the onboarding shown"));

            EXPECT_EQ(container->size(), fitted) << "the content follows the window";
            // Each button the controls show must lie wholly inside the frame, compared in the
            // frame's coordinates.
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
            // Only the last page is an OnboardingLastView with a demonstration; the cast is null
            // for the other pages, which skip this check.
            if (const auto* last = dynamic_cast<OnboardingLastView*>(shown)) {
                const QWidget* demonstration = last->demonstration();
                const QRect placed(
                    demonstration->mapTo(shown, QPoint(0, 0)), demonstration->size());
                // The demonstration may shrink but must not vanish, and must stay inside the page.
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

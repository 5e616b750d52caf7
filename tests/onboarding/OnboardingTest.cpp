/*
 * Table-driven tests of how the onboarding reducer moves between pages and resets when presented
 * or closed, when the What's New window is due at launch, and what size the onboarding window
 * takes. Each test runs its function over a list of cases and names the failing case in the
 * message. Navigation cases start from a fresh state with their own page list and selection.
 */
#include "onboarding/OnboardingLayout.hpp"
#include "onboarding/OnboardingSlice.hpp"
#include "onboarding/WhatsNewSlice.hpp"

#include <gtest/gtest.h>

using namespace tidemark;
using Page = OnboardingPage;

TEST(Onboarding, NavigationFollowsThePageList)
{
    struct Case {
        const char* name;
        std::vector<Page> pages;
        Page selection;
        OnboardingAction action;
        Page expected;
    };
    // The default page list gives the standard order the cases rely on: root, then notifications,
    // then sync, ending at completion.
    const std::vector<Page> standard = OnboardingState {}.pages;
    const Case cases[] = {
        { "next from root goes to notifications, the list's order", standard, Page::root,
            OnboardingAction::Next {}, Page::notifications },
        { "next walks on", standard, Page::notifications, OnboardingAction::Next {}, Page::sync },
        { "next at the last page stays", standard, Page::completion, OnboardingAction::Next {},
            Page::completion },
        { "back at the first page stays", standard, Page::root, OnboardingAction::Back {},
            Page::root },
        { "back retraces", standard, Page::sync, OnboardingAction::Back {}, Page::notifications },
        { "back from a page not in the list stays", { Page::root, Page::general }, Page::sync,
            OnboardingAction::Back {}, Page::sync },
        { "next from a page not in the list stays", { Page::root, Page::general }, Page::sync,
            OnboardingAction::Next {}, Page::sync },
        { "an empty list never moves (next)", {}, Page::general, OnboardingAction::Next {},
            Page::general },
        { "an empty list never moves (back)", {}, Page::general, OnboardingAction::Back {},
            Page::general },
        { "moves from the first occurrence", { Page::root, Page::sync, Page::general, Page::sync },
            Page::sync, OnboardingAction::Next {}, Page::general },
    };
    // A fresh state for each case, so no selection carries over between cases.
    for (const auto& c : cases) {
        OnboardingState state;
        state.pages = c.pages;
        state.selection = c.selection;
        onboardingReducer(state, c.action);
        EXPECT_EQ(state.selection, c.expected) << c.name;
        // Next and Back only move the selection; they leave the onboarding unpresented.
        EXPECT_FALSE(state.isPresented) << c.name;
    }
}

TEST(Onboarding, PresentingOrClosingStartsAtRoot)
{
    OnboardingState state;
    onboardingReducer(state, OnboardingAction::Selection { Page::general });
    // Closing after a selection sends the selection back to root.
    onboardingReducer(state, OnboardingAction::IsPresented { false });
    EXPECT_EQ(state.selection, Page::root);
    onboardingReducer(state, OnboardingAction::IsPresented { true });
    // Presenting also starts at root, with the default page list and nothing else changed.
    EXPECT_EQ(state, (OnboardingState { true, OnboardingState {}.pages, Page::root }));
}

TEST(WhatsNew, LaunchRuleComparesVersionsNumerically)
{
    struct Case {
        std::optional<std::string> stored;
        bool presents;
    };
    // Parts are compared as numbers against 1.2.5: "1.10" is later because 10 > 2, "01.02.04"
    // counts as 1.2.4, and a missing stored version presents nothing.
    const Case cases[] = {
        { "1.2.4", true },
        { "1.2.5", false },
        { "1.10", false },
        { std::nullopt, false },
        { "1.2", true },
        { "0.9.9", true },
        { "1.2.5.1", false },
        { "01.02.04", true },
    };
    const std::string version = WhatsNewState {}.version;
    EXPECT_EQ(version, "1.2.5");
    for (const auto& c : cases)
        EXPECT_EQ(shouldPresentWhatsNew(c.stored, version), c.presents)
            << c.stored.value_or("(none)");

    WhatsNewState state;
    // Presenting keeps the state's own version string.
    whatsNewReducer(state, { true });
    EXPECT_EQ(state, (WhatsNewState { true, "1.2.5" }));
}

TEST(OnboardingLayout, TheWindowIsItsDesignedSizeWhereThatFitsElseTheScreensFreeArea)
{
    struct Case {
        const char* name;
        std::optional<Size> available;
        Size expected;
    };
    // The designed 700 by 600 is clamped to the free area one side at a time, so 720 by 450 gives
    // 700 by 450. A free area of zero counts as no screen.
    const Case cases[] = {
        { "no screen known", std::nullopt, { 700, 600 } },
        { "a large screen", Size { 1920, 1050 }, { 700, 600 } },
        { "exactly the size", Size { 700, 600 }, { 700, 600 } },
        { "a laptop at a ratio of 2 bounds the height", Size { 720, 450 }, { 700, 450 } },
        { "a narrow screen bounds the width", Size { 640, 1000 }, { 640, 600 } },
        { "both smaller", Size { 600, 400 }, { 600, 400 } },
        { "an empty free area is ignored", Size { 0, 0 }, { 700, 600 } },
    };
    for (const Case& c : cases) {
        // Labels any failed check below with the case's name.
        SCOPED_TRACE(c.name);
        const Size size = onboardingWindowSize(c.available);
        EXPECT_DOUBLE_EQ(size.width, c.expected.width);
        EXPECT_DOUBLE_EQ(size.height, c.expected.height);
    }
}

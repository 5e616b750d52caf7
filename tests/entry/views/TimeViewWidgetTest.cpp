// The time view's change between its plain and its expanded form, on a frame clock of the
// test's own: on screen the lines' spacing moves on the expansion's spring and the title row
// comes and goes through its transition; a view nobody watches (hidden, or drawn only into
// images) takes its new form at once.
#include "entry/views/TimeViewWidget.hpp"
#include "core/RelativeTimeFormatter.hpp"
#include "entry/TimeView.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/ui/ManualFrameClock.hpp"

#include <QGraphicsEffect>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tidemark {
namespace {

TEST(TimeViewWidgetTest, ExpandingMovesOnItsSpringAndTheTitleRowOnItsTransition)
{
    enum class Shown { onScreen, intoImages, not_ };
    struct Case {
        const char* name;
        Shown shown;
        bool expand;
    };
    const Case cases[] = {
        { "on screen, expanding", Shown::onScreen, true },
        { "on screen, collapsing", Shown::onScreen, false },
        { "not shown, expanding", Shown::not_, true },
        { "not shown, collapsing", Shown::not_, false },
        { "drawn only into images, expanding", Shown::intoImages, true },
        { "drawn only into images, collapsing", Shown::intoImages, false },
    };
    constexpr double frame = 1.0 / 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualFrameClock frames;
        TimeViewWidget view(nullptr, &frames);
        view.setFormatter(sharedRelativeTimeFormatter());
        view.setTimes(dateFromTimeIntervalSince1970(1'718'000'000), 600);
        view.setExpanded(!c.expand); // not shown yet: at once
        if (c.shown == Shown::intoImages)
            view.setAttribute(Qt::WA_DontShowOnScreen);
        if (c.shown != Shown::not_)
            view.show(); // on the offscreen platform's screen
        const double from = TimeView::lineSpacing(!c.expand);
        const double to = TimeView::lineSpacing(c.expand);
        ASSERT_EQ(view.lineSpacing().value(), from);
        ASSERT_EQ(view.titleRow()->isHidden(), c.expand) << "an empty title shows when expanded";

        view.setExpanded(c.expand);
        if (c.shown != Shown::onScreen) {
            EXPECT_FALSE(frames.isRunning());
            EXPECT_EQ(view.lineSpacing().value(), to);
            EXPECT_EQ(view.titleRowPresence().value(), c.expand ? 1 : 0);
            EXPECT_EQ(view.titleRow()->isHidden(), !c.expand);
            continue;
        }
        EXPECT_EQ(view.lineSpacing().value(), from) << "nothing jumps";
        EXPECT_FALSE(view.titleRow()->isHidden()) << "the title row is there while it moves";
        double farthest = 0; // past the new spacing, in the direction of travel
        for (int i = 1; frames.isRunning() && i < 600; ++i) {
            frames.advance(frame);
            const double spacing = view.lineSpacing().value();
            farthest = std::max(farthest, (spacing - to) * (to > from ? 1 : -1));
            const double presence = view.titleRowPresence().value();
            if (i == 9) {
                EXPECT_NEAR(presence, 0.5, 0.06) << "half way through its 0.3 s curve";
                EXPECT_NE(view.titleRow()->graphicsEffect(), nullptr) << "drawn moved and faded";
            }
            if (i == 19) {
                EXPECT_EQ(presence, c.expand ? 1 : 0) << "its curve has ended";
            }
        }
        EXPECT_FALSE(frames.isRunning()) << "at rest within ten seconds";
        // The spring overshoots by about a tenth of the way (damping 0.6) and settles.
        EXPECT_GT(farthest, 0.1);
        EXPECT_LT(farthest, 0.4);
        EXPECT_EQ(view.lineSpacing().value(), to);
        EXPECT_EQ(view.titleRow()->isHidden(), !c.expand);
        if (c.expand) {
            EXPECT_EQ(view.titleRow()->graphicsEffect(), nullptr) << "in place drawn plainly";
        }
    }
}

} // namespace
} // namespace tidemark

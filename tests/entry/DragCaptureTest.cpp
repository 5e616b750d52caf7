/*
 * Drives DragCapture with scripted pointer events and checks what it reports, then checks
 * HoverTracker's effects on entering, resting and leaving. The helper run turns each script into
 * strings. A press feeds the capture and reports nothing, a move may report several outputs, and a
 * release or a lost grab reports at most one. The table fixes the contract: nothing until the
 * pointer is 10 points from the press, then a begin and a changed with the same value, a changed
 * per later move, and one ended. After a lost grab, moves and the release report nothing until the
 * next press.
 */
#include "entry/DragCapture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace tidemark;

namespace {

using Phase = DragGesturePhase;

// Builds a time point the given seconds after a default Date by way of a double duration;
// duration_cast truncates toward zero, so each value lands on the nearest tick at or below it.
Date at(double seconds)
{
    return Date {}
    + std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(seconds));
}

// One pointer event of a script: press, move, release or a lost grab.
struct Event {
    // A lost event keeps the default location, since cancel takes no point.
    enum Kind { press, move, release, lost } kind;
    Point location {};
};

// What the handler hears, as "begin(0,10)" with the translation, "!" when the status goes to
// dragging.
std::vector<std::string> run(const std::vector<Event>& events)
{
    // A fresh capture per script keeps table cases apart; the clock starts at 0.01 s and every
    // event, whatever its kind, comes 0.01 s after the one before.
    DragCapture capture;
    std::vector<std::string> heard;
    double t = 0;
    for (const Event& e : events) {
        t += 0.01;
        // Holds this event's outputs; a press adds none, so only moves, releases and lost grabs
        // can be heard.
        std::vector<DragCaptureOutput> outs;
        switch (e.kind) {
        case Event::press:
            capture.press(e.location, at(t));
            break;
        case Event::move:
            outs = capture.move(e.location, at(t));
            break;
        case Event::release:
            if (auto out = capture.release(e.location, at(t)))
                outs.push_back(*out);
            break;
        case Event::lost:
            if (auto out = capture.cancel())
                outs.push_back(*out);
            break;
        }
        for (const DragCaptureOutput& out : outs) {
            // Any phase that is neither begin nor changed prints as ended.
            const char* name = out.phase == Phase::begin ? "begin"
                : out.phase == Phase::changed            ? "changed"
                                                         : "ended";
            // The int cast truncates the translation toward zero; the scripts use whole points, so
            // nothing is lost.
            heard.push_back(std::string(name) + "("
                + std::to_string(int(out.value.translation.width)) + ","
                + std::to_string(int(out.value.translation.height)) + ")"
                + (out.setsDragging ? "!" : ""));
        }
    }
    return heard;
}

} // namespace

TEST(DragCapture, APullReportsOneBeginThenChangesThenOneEnd)
{
    using V = std::vector<std::string>;
    // Distances run from the press at (1900, 12): (1900, 21) is 9 away and (1906, 19) about 9.2,
    // so neither begins, while (1900, 22) is exactly 10 and does, so 10 itself is enough.
    const Point icon { 1900, 12 };
    const struct {
        const char* name;
        std::vector<Event> events;
        V heard;
    } cases[] = {
        { "a click reports nothing", { { Event::press, icon }, { Event::release, icon } }, {} },
        { "moves under 10 points report nothing",
            { { Event::press, icon }, { Event::move, { 1900, 21 } }, { Event::move, { 1906, 19 } },
                { Event::release, { 1906, 19 } } },
            {} },
        { "the move that goes 10 points begins the pull and is its first change",
            { { Event::press, icon }, { Event::move, { 1900, 22 } }, { Event::move, { 1900, 40 } },
                { Event::move, { 1900, 112 } }, { Event::release, { 1900, 112 } } },
            { "begin(0,10)", "changed(0,10)!", "changed(0,28)!", "changed(0,100)!",
                "ended(0,100)" } },
        { "one move, then the pointer rests: the pull has its change",
            { { Event::press, icon }, { Event::move, { 1900, 42 } } },
            { "begin(0,30)", "changed(0,30)!" } },
        { "the end carries the value where the button came up",
            { { Event::press, icon }, { Event::move, { 1900, 30 } },
                { Event::release, { 1890, 60 } } },
            { "begin(0,18)", "changed(0,18)!", "ended(-10,48)" } },
        { "two pulls in a row each begin",
            { { Event::press, icon }, { Event::move, { 1900, 30 } },
                { Event::release, { 1900, 30 } }, { Event::press, icon },
                { Event::move, { 1920, 12 } }, { Event::move, { 1930, 12 } },
                { Event::release, { 1930, 12 } } },
            { "begin(0,18)", "changed(0,18)!", "ended(0,18)", "begin(20,0)", "changed(20,0)!",
                "changed(30,0)!", "ended(30,0)" } },
        { "a pull measures from the press, wherever it was",
            { { Event::press, { 1950, 12 } }, { Event::move, { 1950, 20 } },
                { Event::move, { 1944, 24 } }, { Event::release, { 1944, 40 } } },
            { "begin(-6,12)", "changed(-6,12)!", "ended(-6,28)" } },
        { "a lost grab ends the pull with its last value, and the next pull begins again",
            { { Event::press, icon }, { Event::move, { 1900, 30 } }, { Event::move, { 1900, 50 } },
                { Event::lost }, { Event::move, { 1900, 70 } }, { Event::release, { 1900, 70 } },
                { Event::press, icon }, { Event::move, { 1900, 40 } },
                { Event::release, { 1900, 40 } } },
            { "begin(0,18)", "changed(0,18)!", "changed(0,38)!", "ended(0,38)", "begin(0,28)",
                "changed(0,28)!", "ended(0,28)" } },
        { "a lost grab before the pull began reports nothing",
            { { Event::press, icon }, { Event::move, { 1900, 15 } }, { Event::lost } }, {} },
    };
    // Whole vectors are compared, so an extra, missing or reordered output fails the named case.
    for (const auto& c : cases)
        EXPECT_EQ(run(c.events), c.heard) << c.name;
}

TEST(DragCapture, ValuesCarryTheStartAndAPredictionAlongTheMotion)
{
    DragCapture capture;
    capture.press({ 100, 10 }, at(1));
    const auto outputs = capture.move({ 100, 30 }, at(1.1));
    // Exactly two outputs: the move that crosses 10 points yields both the begin and the first
    // change.
    ASSERT_EQ(outputs.size(), 2u);
    const DragCaptureOutput& begin = outputs.front();
    // startLocation stays at the press while location follows the move.
    EXPECT_EQ(begin.value.startLocation, (Point { 100, 10 }));
    EXPECT_EQ(begin.value.location, (Point { 100, 30 }));
    EXPECT_EQ(begin.value.time, at(1.1));
    // 20 points in 0.1 s: 200 points a second, predicted 0.1 s ahead.
    EXPECT_NEAR(begin.value.predictedEndLocation.y, 50, 1e-6);
    // The predicted translation is the predicted location less the start: 50 - 10 = 40.
    EXPECT_NEAR(begin.value.predictedEndTranslation.height, 40, 1e-6);
    EXPECT_EQ(outputs.back().value, begin.value) << "the first change is the begin's move";
}

TEST(HoverTracker, RestingOnTheIconForASecondHoversAndLeavingRestores)
{
    using S = ZevovozoStatus;
    using E = HoverTracker::Effects;
    {
        // Effects compare as three members in order; going by the cases, the first flag comes on
        // entering, when the timer starts, the second when the timer is to go, and the third is a
        // status to apply, if any.
        HoverTracker hover;
        EXPECT_EQ(hover.hover(true, S::idle), (E { true, false, std::nullopt }));
        // Firing on idle sets hovering and remembers idle, so leaving can restore it.
        EXPECT_EQ(hover.timerFired(S::idle), (E { false, true, S::hovering }));
        EXPECT_EQ(hover.previousStatus(), S::idle);
        EXPECT_EQ(hover.hover(false, S::hovering), (E { false, true, S::idle }));
        // Restoring clears the remembered status.
        EXPECT_EQ(hover.previousStatus(), std::nullopt);
    }
    {
        // Left after half a second while selected: the timer goes, the status never hovers.
        HoverTracker hover;
        EXPECT_EQ(hover.hover(true, S::selected), (E { true, false, std::nullopt }));
        // Leaving before the timer fired only stops it, since the status never became hovering.
        EXPECT_EQ(hover.hover(false, S::selected), (E { false, true, std::nullopt }));
    }
    {
        // Entering while dragging starts no timer.
        HoverTracker hover;
        EXPECT_EQ(hover.hover(true, S::dragging), (E { false, true, std::nullopt }));
    }
    {
        // Hovering, then a pull: leaving leaves `dragging` and the remembered status alone.
        HoverTracker hover;
        hover.hover(true, S::idle);
        hover.timerFired(S::idle);
        // Leaving during a pull sets no status, and the remembered idle survives it.
        EXPECT_EQ(hover.hover(false, S::dragging), (E { false, true, std::nullopt }));
        EXPECT_EQ(hover.previousStatus(), S::idle);
    }
    {
        HoverTracker hover;
        // A change to selected asks for the timer to go; a change to dragging yields empty
        // effects.
        EXPECT_EQ(hover.statusChanged(S::selected), (E { false, true, std::nullopt }));
        EXPECT_EQ(hover.statusChanged(S::dragging), (E {}));
    }
}

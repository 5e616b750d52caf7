#pragma once

#include "platform/foundation/Animation.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/foundation/Geometry.hpp"
#include "platform/foundation/Transition.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tidemark {

class DateComponentsFormatter;

// The rules of the shared view of a reminder's time: a relative line ("in 10 min"), an
// absolute line ("at 9:41 AM") and, below them, the title field. The card, the live label
// beside the pulled blob and every row of the popover's list draw it from these rules.
struct TimeView {
    // The fields of one time view; only the title takes the keyboard focus.
    enum class Field { relativeTime, absoluteTime, title };

    // One field of one time view, named by the view's id (a reminder's or card's id).
    struct Focusable {
        std::string id;
        Field field = Field::title;
        bool operator==(const Focusable&) const = default;
    };

    // A localised phrase around one value, split so the value can be coloured apart.
    struct Phrase {
        std::string before;
        std::string value;
        std::string after;
        std::string text() const { return before + value + after; }
        bool operator==(const Phrase&) const = default;

        // A piece of the phrase written in one colour: the value in the primary text colour,
        // the words around it in the secondary one.
        struct Run {
            std::string_view text;
            bool primary = false;
            bool operator==(const Run&) const = default;
        };
        // The pieces every view writes, in reading order, the empty ones left out. They point
        // into the phrase.
        std::vector<Run> runs() const;
    };

    // Spacing between the labels and what stands beside them: grows with the presentation.
    static double stackSpacing(double progress) { return progress * 8.5; }
    // Spacing between the lines.
    static double lineSpacing(bool isExpanded) { return isExpanded ? 4.0 : 2.0; }
    // The same part way between the two forms: `expansion` 0 is the plain form, 1 the
    // expanded one, and the expansion's spring carries it a little past either for a moment.
    static double lineSpacingAt(double expansion)
    {
        return lineSpacing(false) + (lineSpacing(true) - lineSpacing(false)) * expansion;
    }
    // Every change between the plain and the expanded form moves on this lively spring, which
    // overshoots a little and settles within about a second.
    static Animation expansionAnimation() { return Animation::spring(0.4, 0.6, 0.2); }
    // The title row comes up from below its place as it fades in, and goes back down fading
    // out, on a curve of its own, whatever moves the rest of the view.
    static Transition titleRowTransition()
    {
        return Transition::move(RectEdge::maxY).combined(Transition::fade());
    }
    static Animation titleRowAnimation() { return Animation::easeInOut(0.3); }
    // Invisible up to half the presentation, then rising to opaque at its end.
    static double labelsOpacity(double progress);
    // At progress 0 the labels take no room at all.
    static bool labelsCollapse(double progress) { return progress == 0.0; }
    // Without both a start and an interval the view shows the title as plain text.
    static bool showsLabels(
        const std::optional<Date>& startDate, const std::optional<TimeInterval>& timeInterval)
    {
        return startDate && timeInterval;
    }
    // The title row: always when expanded, else only for a title that is not empty.
    static bool showsTitleRow(bool isExpanded, const std::string& title)
    {
        return isExpanded || !title.empty();
    }
    // The title is written in the primary colour, the empty field's placeholder in the
    // secondary one.
    static bool titleIsPrimary(const std::string& title) { return !title.empty(); }
    // Reaching exactly 1 moves the focus into the title field (once per arrival).
    static bool takesFocus(double oldProgress, double newProgress)
    {
        return newProgress == 1.0 && oldProgress != 1.0;
    }

    // The relative line. `timerRelativeTime` is what the last tick wrote (none before the
    // first tick: then the chosen interval itself is shown). None when no text results.
    // Due now counts as the future.
    static std::optional<Phrase> relativeLine(Date startDate, TimeInterval timeInterval, Date now,
        const std::optional<std::string>& timerRelativeTime, DateComponentsFormatter& formatter);
    // What a tick writes: the magnitude of the time left (or passed) as relative text.
    static std::optional<std::string> relativeTimeOnTick(
        Date startDate, TimeInterval timeInterval, Date now, DateComponentsFormatter& formatter);
    // The absolute line: the due time of day as the program writes every time of day (the
    // short time style of the user's locale), "at 9:41 AM". A due date on another day than
    // `now`'s names that day with it, "on Fri 9:41 AM": a time of day alone would read as
    // today's.
    static Phrase absoluteLine(Date startDate, TimeInterval timeInterval, Date now);
    // The same in a given locale's style and zone ("" for the system's).
    static Phrase absoluteLine(Date startDate, TimeInterval timeInterval, Date now,
        const std::string& locale, const std::string& timeZone = std::string());
    // The absolute line of a due that names a day alone, with no time of day to write: the
    // day itself, "today", "tomorrow", "on Fri", "on Dec 7" (`dayText`). `day` is the day's
    // start.
    static Phrase absoluteDayLine(Date day, Date now);
    // The same in a given locale's style and zone ("" for the system's).
    static Phrase absoluteDayLine(
        Date day, Date now, const std::string& locale, const std::string& timeZone = std::string());
    // The title field's placeholder.
    static std::string titlePlaceholder();
};

} // namespace tidemark

template <> struct std::hash<tidemark::TimeView::Focusable> {
    std::size_t operator()(const tidemark::TimeView::Focusable& value) const noexcept
    {
        std::size_t seed = std::hash<std::string>()(value.id);
        return seed
            ^ (std::size_t(value.field) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
    }
};

#pragma once

#include "core/Store.hpp"
#include "entry/TimeView.hpp"
#include "entry/views/TimeLinesLayout.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/reactive/Publisher.hpp"
#include "platform/ui/Animated.hpp"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;

namespace tidemark {

class EditingViewModifier;
class FrameClock;
class TransitionPresenter;

// The shared view of a reminder's time: the two time lines and, below them, the title field
// (or the plain title alone when there is no start or no interval). It grows in with
// `progress`: the lines are invisible up to 0.5 and opaque at 1, collapse to nothing at 0,
// and reaching exactly 1 moves the keyboard focus into the title field. The lines show the
// chosen interval, or, once the timer ticks, the time left. On screen, a change between the
// plain and the expanded form moves on the expansion's spring and the title row comes and
// goes through its transition (on `clock`, the program's frame clock when none is given).
class TimeViewWidget final : public QWidget {
    Q_OBJECT
public:
    explicit TimeViewWidget(QWidget* parent = nullptr, FrameClock* clock = nullptr);
    ~TimeViewWidget() override;

    void setId(const std::string& id);
    const std::string& id() const { return m_id; }
    void setTimes(std::optional<Date> startDate, std::optional<TimeInterval> timeInterval);
    // Shows `title` (the field keeps the user's cursor when it already holds it).
    void setTitle(const std::string& title);
    void setExpanded(bool isExpanded);
    void setProgress(double progress);
    double progress() const { return m_progress; }
    void setFormatter(std::shared_ptr<DateComponentsFormatter> formatter);
    // Ticks that make the relative line count down to the due time; none keep the interval.
    void setTimer(rx::Publisher<rx::Unit> timer);
    // The focus the owner keeps: read to know whether this view's title holds it, written
    // when reaching progress 1 takes it.
    void setFocusBinding(Binding<std::optional<TimeView::Focusable>> focus);
    // Every edit of the title, as typed.
    void setOnTitleEdited(std::function<void(const std::string&)> onTitleEdited);
    // Return in the title field.
    void setOnSubmit(std::function<void()> onSubmit);

    QLineEdit* titleField() const { return m_titleField; }
    // The title row's wrapper, which its transition moves and fades.
    QWidget* titleRow() const;
    // The spacing between the lines as it stands in this frame of the expansion's spring.
    const Animated<double>& lineSpacing() const { return m_lineSpacing; }
    // How far the title row has come in (0 away, 1 in place).
    const Animated<double>& titleRowPresence() const;
    // The lines as they are shown; none while they are not (no start or no interval).
    std::optional<TimeLinesText> shownLines() const;
    bool showsTitleRow() const;

    // What `now` is for the relative line.
    void setClock(std::function<Date()> now) { m_now = std::move(now); }

protected:
    bool event(QEvent* event) override;

private:
    class Lines;
    void relayout();
    void applyTitleColour();
    void tick();
    // The animation a change made now takes: none while nobody can watch the view.
    std::optional<Animation> onScreen(const Animation& animation) const;

    std::string m_id;
    std::optional<Date> m_startDate;
    std::optional<TimeInterval> m_timeInterval;
    std::string m_title;
    bool m_isExpanded = false;
    double m_progress = 1;
    std::shared_ptr<DateComponentsFormatter> m_formatter;
    std::optional<std::string> m_timerRelativeTime;
    rx::Cancellable m_timerToken;
    std::optional<Binding<std::optional<TimeView::Focusable>>> m_focus;
    std::function<void(const std::string&)> m_onTitleEdited;
    std::function<void()> m_onSubmit;
    std::function<Date()> m_now;

    QWidget* m_labels = nullptr;
    Lines* m_lines = nullptr;
    EditingViewModifier* m_titleRow = nullptr;
    QLineEdit* m_titleField = nullptr;
    QLabel* m_plainTitle = nullptr;
    bool m_settingTitle = false;
    Animated<double> m_lineSpacing;
    rx::Cancellable m_lineSpacingFrames;
    std::unique_ptr<TransitionPresenter> m_titleRowPresenter;
};

} // namespace tidemark

/*
 * Shows a reminder's time and title. When TimeView::showsLabels accepts the start and interval, it
 * shows a column of the two time lines (Lines) above an editable title row; otherwise it shows a
 * plain label with the title. Every setter stores its state and calls relayout, which derives
 * spacing, visibility, line text, opacity and the title row's presence from the progress and
 * expansion. A timer publisher drives tick, which refreshes the relative text. The expansion
 * animates the line spacing, and each of its frames relays out again. Typing reports through
 * onTitleEdited, and Return calls onSubmit.
 */
#include "entry/views/TimeViewWidget.hpp"

#include "platform/foundation/Clock.hpp"
#include "platform/ui/TransitionPresenter.hpp"
#include "platform/ui/Watched.hpp"
#include "toolkit/EditingViewModifier.hpp"
#include "toolkit/Style.hpp"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace tidemark {

namespace {

QString qtext(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

// The two time lines of a time view.
class TimeViewWidget::Lines final : public QWidget {
public:
    explicit Lines(QWidget* parent)
        : QWidget(parent)
    {
        // The lines let mouse events through to the widgets beneath them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void set(std::optional<TimeLinesText> lines, double lineSpacing, double opacity)
    {
        // A new text or spacing rebuilds the layout and the size hint. A change of opacity alone
        // only repaints.
        const bool changed = lines != m_text || lineSpacing != m_lineSpacing;
        m_text = std::move(lines);
        m_lineSpacing = lineSpacing;
        if (changed) {
            m_layout.reset();
            if (m_text)
                m_layout.emplace(*m_text, timeFont(font()), m_lineSpacing, &m_shapes);
            updateGeometry();
            update();
        }
        if (opacity != m_opacity) {
            m_opacity = opacity;
            update();
        }
    }

    QSize sizeHint() const override
    {
        if (!m_layout)
            return {};
        // toSize rounds to the nearest pixel, which can cut a fractional size such as 41.4. One
        // extra pixel each way keeps the last row whole.
        return m_layout->size().toSize() + QSize(1, 1);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange && m_text) {
            // The new font reaches the cache through use(), which drops the runs shaped in the old
            // font.
            m_layout.emplace(*m_text, timeFont(font()), m_lineSpacing, &m_shapes);
            updateGeometry();
        }
        QWidget::changeEvent(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        if (!m_layout || m_opacity <= 0)
            return;
        QPainter painter(this);
        m_layout->paint(painter, QPointF(0, 0), palette(), m_opacity);
    }

private:
    std::optional<TimeLinesText> m_text;
    std::optional<TimeLinesLayout> m_layout;
    TimeLinesShapes m_shapes;
    double m_lineSpacing = 2;
    double m_opacity = 1;
};

// The clock defaults to the system's now. The line spacing starts at its collapsed value and
// animates on `clock`.
TimeViewWidget::TimeViewWidget(QWidget* parent, FrameClock* clock)
    : QWidget(parent)
    , m_now([] { return SystemClock {}.now(); })
    , m_lineSpacing(TimeView::lineSpacing(false), clock)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_labels = new QWidget(this);
    auto* column = new QVBoxLayout(m_labels);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(TimeView::lineSpacing(false)));
    m_lines = new Lines(m_labels);
    column->addWidget(m_lines);

    m_titleField = new QLineEdit;
    m_titleField->setFrame(false);
    m_titleField->setPlaceholderText(qtext(TimeView::titlePlaceholder()));
    m_titleField->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The body weight: the desktop's light faces are hairlines that read as grey, as pale as
    // the placeholder.
    m_titleField->setFont(m_titleField->font());
    m_titleRow = new EditingViewModifier(m_titleField, false, QColor(), true, m_labels);
    column->addWidget(m_titleRow);
    row->addWidget(m_labels);
    // The effect comes off once the row rests: a field drawn through one loses its cursor's
    // blink to whole-row repaints.
    m_titleRowPresenter = std::make_unique<TransitionPresenter>(m_titleRow,
        TimeView::titleRowTransition(), false, TransitionPresenter::EffectAtRest::removed, clock);
    // Each frame of the spacing's spring relays out, so the column's spacing follows it. The token
    // is kept in a member.
    m_lineSpacingFrames = m_lineSpacing.onFrame([this](const double&) { relayout(); });

    m_plainTitle = new QLabel(this);
    m_plainTitle->setTextFormat(Qt::PlainText);
    row->addWidget(m_plainTitle);

    // textEdited fires only for the user's edits, not for setText, so setTitle never echoes back
    // into onTitleEdited.
    connect(m_titleField, &QLineEdit::textEdited, this, [this](const QString& typed) {
        m_title = typed.toStdString();
        applyTitleColour();
        if (m_onTitleEdited)
            m_onTitleEdited(m_title);
    });
    connect(m_titleField, &QLineEdit::returnPressed, this, [this] {
        if (m_onSubmit)
            m_onSubmit();
    });
    // Brings visibility and spacing into line with the empty starting state.
    relayout();
}

TimeViewWidget::~TimeViewWidget() = default;

QWidget* TimeViewWidget::titleRow() const
{
    return m_titleRow;
}

const Animated<double>& TimeViewWidget::titleRowPresence() const
{
    return m_titleRowPresenter->presence();
}

std::optional<Animation> TimeViewWidget::onScreen(const Animation& animation) const
{
    // Gives no animation when changesAreWatched says no; otherwise gives the animation as passed
    // in.
    if (!changesAreWatched(this))
        return std::nullopt;
    return animation;
}

void TimeViewWidget::setId(const std::string& id)
{
    m_id = id;
}

void TimeViewWidget::setTimes(
    std::optional<Date> startDate, std::optional<TimeInterval> timeInterval)
{
    if (startDate == m_startDate && timeInterval == m_timeInterval)
        return;
    m_startDate = startDate;
    m_timeInterval = timeInterval;
    // New times drop the last tick's text, so the relative line is rebuilt from the interval until
    // the next tick.
    m_timerRelativeTime.reset();
    relayout();
}

void TimeViewWidget::setTitle(const std::string& title)
{
    // Both the stored title and the field must match to skip. setText only runs when the field
    // differs, since it would clear the selection and undo history and move the cursor.
    if (title == m_title && m_titleField->text().toStdString() == title)
        return;
    m_title = title;
    if (m_titleField->text().toStdString() != title)
        m_titleField->setText(qtext(title));
    relayout();
}

void TimeViewWidget::setExpanded(bool isExpanded)
{
    if (isExpanded == m_isExpanded)
        return;
    m_isExpanded = isExpanded;
    // Expanding switches the row to editing and moves the line spacing toward its expanded value,
    // animated only when watched.
    m_titleRow->setEditing(isExpanded);
    m_lineSpacing.setTarget(
        TimeView::lineSpacing(isExpanded), onScreen(TimeView::expansionAnimation()));
    relayout();
}

void TimeViewWidget::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    const double old = m_progress;
    m_progress = progress;
    relayout();
    // Focus moves only when TimeView::takesFocus accepts the step from the old to the new progress
    // and the title row shows. The binding is set before Qt's focus.
    if (TimeView::takesFocus(old, progress) && showsTitleRow()) {
        if (m_focus)
            m_focus->set(TimeView::Focusable { m_id, TimeView::Field::title });
        m_titleField->setFocus(Qt::OtherFocusReason);
    }
}

void TimeViewWidget::setFormatter(std::shared_ptr<DateComponentsFormatter> formatter)
{
    if (formatter == m_formatter)
        return;
    m_formatter = std::move(formatter);
    relayout();
}

void TimeViewWidget::setTimer(rx::Publisher<rx::Unit> timer)
{
    // Each value the timer publishes runs tick.
    m_timerToken = timer.sink([this](const rx::Unit&) { tick(); });
}

void TimeViewWidget::setFocusBinding(Binding<std::optional<TimeView::Focusable>> focus)
{
    m_focus = std::move(focus);
}

void TimeViewWidget::setOnTitleEdited(std::function<void(const std::string&)> onTitleEdited)
{
    m_onTitleEdited = std::move(onTitleEdited);
}

void TimeViewWidget::setOnSubmit(std::function<void()> onSubmit)
{
    m_onSubmit = std::move(onSubmit);
}

std::optional<TimeLinesText> TimeViewWidget::shownLines() const
{
    // Without labels or a formatter there are no lines, and the start and interval are never
    // dereferenced.
    if (!TimeView::showsLabels(m_startDate, m_timeInterval) || !m_formatter)
        return std::nullopt;
    return TimeLinesText::of(
        *m_startDate, *m_timeInterval, m_now(), m_timerRelativeTime, *m_formatter);
}

bool TimeViewWidget::showsTitleRow() const
{
    return TimeView::showsLabels(m_startDate, m_timeInterval)
        && TimeView::showsTitleRow(m_isExpanded, m_title);
}

void TimeViewWidget::tick()
{
    // A tick does nothing until the start, interval and formatter are all set.
    if (!m_startDate || !m_timeInterval || !m_formatter)
        return;
    const auto ticked
        = TimeView::relativeTimeOnTick(*m_startDate, *m_timeInterval, m_now(), *m_formatter);
    // Relays out only when the tick's text differs from the last one kept.
    if (ticked == m_timerRelativeTime)
        return;
    m_timerRelativeTime = ticked;
    relayout();
}

void TimeViewWidget::applyTitleColour()
{
    const double opacity = TimeView::labelsOpacity(m_progress);
    QPalette palette = m_titleField->palette();
    // What the user types is in the palette's text colour, whole; only the placeholder is
    // the secondary grey.
    const QPalette around = this->palette();
    QColor primary = around.color(QPalette::Active, QPalette::Text);
    // The typed text is fully opaque before the labels' fade is applied.
    primary.setAlphaF(1.0f);
    QColor secondary = secondaryTextColor(around.color(QPalette::Active, QPalette::WindowText));
    QColor colour = TimeView::titleIsPrimary(m_title) ? primary : secondary;
    // The title and placeholder colours both scale by the labels' opacity for this progress.
    colour.setAlphaF(float(colour.alphaF() * opacity));
    secondary.setAlphaF(float(secondary.alphaF() * opacity));
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::PlaceholderText, secondary);
    // Transparent base and window let the field draw over the card behind it.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    m_titleField->setPalette(palette);
}

void TimeViewWidget::relayout()
{
    const bool labels = TimeView::showsLabels(m_startDate, m_timeInterval);
    // The gap between the lines and the plain title follows the progress, rounded to whole pixels.
    layout()->setSpacing(int(std::lround(TimeView::stackSpacing(m_progress))));
    // The lines' spacing as the expansion's spring has it in this frame.
    const double lineSpacing = m_lineSpacing.value();
    static_cast<QVBoxLayout*>(m_labels->layout())->setSpacing(int(std::lround(lineSpacing)));
    m_plainTitle->setVisible(!labels);
    m_labels->setVisible(labels);
    if (!labels) {
        m_plainTitle->setText(qtext(m_title));
        return;
    }
    const bool collapse = TimeView::labelsCollapse(m_progress);
    // Collapsing squeezes the labels to zero size instead of hiding them.
    m_labels->setMaximumSize(collapse ? QSize(0, 0) : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    m_lines->set(shownLines(), lineSpacing, TimeView::labelsOpacity(m_progress));
    // The title row's presence animates only when watched.
    m_titleRowPresenter->setPresented(showsTitleRow(), onScreen(TimeView::titleRowAnimation()));
    applyTitleColour();
}

bool TimeViewWidget::event(QEvent* event)
{
    // The title colours are derived from this widget's palette, so a palette change derives them
    // again.
    if (event->type() == QEvent::PaletteChange)
        applyTitleColour();
    return QWidget::event(event);
}

} // namespace tidemark

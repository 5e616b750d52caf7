/*
 * Lays out, measures and paints the popover list's rows, and makes the title field for rows being
 * edited. geometry() places every part of a row (plate, two time lines, title, failure text and
 * its buttons, remove button, divider); paint, the size hint and the editor's geometry all take
 * their rectangles from it, so they stay in step. Fonts and line heights are measured lazily from
 * the view's font and kept until invalidateMeasures; measuring again empties the title-height
 * table and the per-shape row heights. A row's height follows the look the view reports, whose
 * values move between 0 and 1 during the selection motion, and the view's kept heights answer size
 * hints first. The delegate reads the view's editor and edited index to show the title as typed.
 */
#include "menubar/views/PopoverRowDelegate.hpp"

#include "menubar/views/PopoverListModel.hpp"
#include "menubar/views/PopoverListView.hpp"
#include "menubar/views/PopoverTitleField.hpp"
#include "menubar/views/WrappedTitle.hpp"
#include "platform/foundation/Transition.hpp"
#include "platform/ui/ColorScheme.hpp"
#include "toolkit/ContinuousCorners.hpp"
#include "toolkit/EditingHighlight.hpp"
#include "toolkit/EditingViewModifier.hpp"
#include "toolkit/ListRowDivider.hpp"

#include <QPainter>

#include <cmath>

namespace tidemark {

namespace {

// Horizontal space inside the plate on each side, with rowInset, before the content;
// titleTextWidth and paintHeader subtract the same amounts.
constexpr double rowLeadingPadding = 2.5;
constexpr double rowTrailingPadding = 2.5;
constexpr double rowInset = 4; // the list's own inset of a row's content
constexpr double removeButtonSize = 18;
constexpr double plateRadius = 6;
constexpr double failureGap = 3; // above the failure's line and between it and its buttons
// The failure's text is cut at six lines both when measured in geometry and when painted, through
// the clip in paintFailure.
constexpr int failureLines = 6; // the most the failure's text takes before it is cut
// The padding above and below a row's content, plain and expanded.
constexpr double plainPadding = 9;
// verticalPadding interpolates between these: expansion 0 gives 9, 1 gives 3.5, 0.5 gives 6.25.
constexpr double expandedPadding = 3.5;

// A reminder with both start and due components gets time lines and an editable title; without
// them the row is a single title line.
bool hasLabels(const AnyReminder& reminder)
{
    return reminder.startDateComponents && reminder.dueDateComponents;
}

// One line of the time view: the phrase around its value, the value in the primary colour,
// the rest in the secondary one, inside the line's editing padding.
void drawPhrase(QPainter& painter, const QRectF& line, const TimeView::Phrase& phrase,
    const QFont& font, const QColor& secondary, const QColor& primary)
{
    // Runs are drawn left to right at one baseline; a run that crosses the right edge is elided,
    // and runs that start past it are skipped.
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    double x = line.left() + EditingViewModifier::horizontalPadding;
    const double right = line.right() - EditingViewModifier::horizontalPadding;
    const double baseline = line.top() + EditingViewModifier::verticalPadding + metrics.ascent();
    for (const TimeView::Phrase::Run& run : phrase.runs()) {
        if (x >= right)
            continue;
        QString part = QString::fromUtf8(run.text.data(), qsizetype(run.text.size()));
        double width = metrics.horizontalAdvance(part);
        if (x + width > right) {
            part = metrics.elidedText(part, Qt::ElideRight, right - x);
            width = metrics.horizontalAdvance(part);
        }
        painter.setPen(run.primary ? primary : secondary);
        painter.drawText(QPointF(x, baseline), part);
        x += width;
    }
}

} // namespace

// The default formatter keeps m_formatter set before any call to setFormatter, since relativeLine
// dereferences it.
PopoverRowDelegate::PopoverRowDelegate(PopoverListView* view, std::shared_ptr<const Clock> clock)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_clock(std::move(clock))
    , m_formatter(std::make_shared<DateComponentsFormatter>())
{
}

void PopoverRowDelegate::setFormatter(std::shared_ptr<DateComponentsFormatter> formatter)
{
    // A null formatter is replaced by a fresh default one, so m_formatter is never empty.
    m_formatter = formatter ? std::move(formatter) : std::make_shared<DateComponentsFormatter>();
}

void PopoverRowDelegate::invalidateMeasures()
{
    // The next call of measures() measures again from the view's current font.
    m_measures.reset();
}

const PopoverRowDelegate::Measures& PopoverRowDelegate::measures() const
{
    // Measured once per font: the cache and the tables below are mutable state filled from a const
    // method.
    if (!m_measures) {
        Measures m;
        m.fonts = popoverFonts(m_view->font());
        const double linePadding = 2 * EditingViewModifier::verticalPadding;
        m.timeLine = QFontMetricsF(m.fonts.time).height() + linePadding;
        m.titleLine = QFontMetricsF(m.fonts.title).height() + linePadding;
        // The section header's height is its font height plus 14, rounded up to whole pixels.
        m.headerHeight = std::ceil(QFontMetricsF(m.fonts.sectionHeader).height() + 14);
        m_measures = m;
        // Both tables hold values from the old fonts; a height of 0 marks a shape not yet
        // measured.
        m_titleHeights.clear();
        for (auto& labels : m_heights)
            for (auto& selected : labels)
                for (int& height : selected)
                    height = 0;
    }
    return *m_measures;
}

QString PopoverRowDelegate::shownTitle(const AnyReminder& reminder) const
{
    // While the title is edited, what has been typed so far: the row grows as it is typed.
    if (m_view->m_editor && m_view->m_editedIndex.isValid()) {
        const AnyReminder* edited = m_view->m_model->reminder(m_view->m_editedIndex.row());
        if (edited && edited->id == reminder.id)
            return m_view->m_editor->text();
    }
    // An empty title shows the placeholder only in rows with time lines; a plain row with an empty
    // title stays empty.
    if (reminder.title.empty() && hasLabels(reminder))
        return QString::fromStdString(TimeView::titlePlaceholder());
    return QString::fromStdString(reminder.title);
}

QFont PopoverRowDelegate::titleFont() const
{
    return measures().fonts.title;
}

double PopoverRowDelegate::titleTextWidth(double rowWidth) const
{
    // The row's width less both list margins, both paddings, both insets and the editing padding
    // on each side, clamped at 0 for very narrow rows.
    return std::max(0.0,
        rowWidth - 2 * popoverMetrics::listMargin - rowLeadingPadding - rowTrailingPadding
            - 2 * rowInset - 2 * EditingViewModifier::horizontalPadding);
}

double PopoverRowDelegate::titleHeight(const AnyReminder& reminder, double rowWidth) const
{
    const Measures& m = measures();
    const double width = titleTextWidth(rowWidth);
    // Each title typed adds one: a long edit must not make the table outgrow the list.
    if (width != m_titleHeightsWidth
        || m_titleHeights.size() > 2 * qsizetype(m_view->listModel()->reminderCount()) + 64) {
        m_titleHeights.clear();
        m_titleHeightsWidth = width;
    }
    const QString title = shownTitle(reminder);
    // Rows with the same shown title share one measured height.
    if (const auto known = m_titleHeights.constFind(title); known != m_titleHeights.constEnd())
        return *known;
    const double height = WrappedTitle::height(title, m.fonts.title, width)
        + 2 * EditingViewModifier::verticalPadding;
    m_titleHeights.insert(title, height);
    return height;
}

double PopoverRowDelegate::verticalPadding(double expansion)
{
    return plainPadding + (expandedPadding - plainPadding) * expansion;
}

PopoverRowLook PopoverRowDelegate::restingLook(const AnyReminder& reminder, bool selected)
{
    // The title row shows for plain rows, and for rows with time lines when the time view says the
    // title shows in that selection.
    const bool title = !hasLabels(reminder) || TimeView::showsTitleRow(selected, reminder.title);
    // A resting look has only whole values: 1 for a selected row and for a shown title, 0
    // otherwise.
    return { selected ? 1.0 : 0.0, title ? 1.0 : 0.0, title ? 1.0 : 0.0 };
}

int PopoverRowDelegate::rowHeight(bool labels, bool selected, bool showsTitle) const
{
    // One cached height per combination of time lines, selection and shown title; 0 means not yet
    // computed.
    int& cached = m_heights[labels][selected][showsTitle];
    if (cached == 0)
        cached = int(
            std::ceil(rowHeight(labels, { selected ? 1.0 : 0.0, showsTitle ? 1.0 : 0.0, 1.0 })));
    return cached;
}

double PopoverRowDelegate::rowHeight(bool labels, const PopoverRowLook& look) const
{
    const Measures& m = measures();
    const double spacing = TimeView::lineSpacingAt(look.expansion);
    double content = m.titleLine;
    if (labels)
        content = 2 * m.timeLine + spacing + look.titleRoom * (spacing + m.titleLine);
    return 2 * verticalPadding(look.expansion) + content + 1;
}

PopoverRowGeometry PopoverRowDelegate::geometry(
    const QRect& rowRect, const AnyReminder& reminder, bool selected) const
{
    // The look comes from the view, which knows whether the row is in motion.
    return geometry(rowRect, reminder, m_view->rowLook(reminder, selected));
}

PopoverRowGeometry PopoverRowDelegate::geometry(
    const QRect& rowRect, const AnyReminder& reminder, const PopoverRowLook& look) const
{
    const Measures& m = measures();
    const QRectF row(rowRect);
    PopoverRowGeometry g;
    // The plate stands inside the list's margins and one pixel short of the row, leaving the last
    // pixel row to the divider.
    g.plate = QRectF(row.left() + popoverMetrics::listMargin, row.top(),
        row.width() - 2 * popoverMetrics::listMargin, row.height() - 1);
    const double left = g.plate.left() + rowLeadingPadding + rowInset;
    const double right = g.plate.right() - rowTrailingPadding - rowInset;
    const double width = std::max(0.0, right - left);
    const double spacing = TimeView::lineSpacingAt(look.expansion);
    double y = row.top() + verticalPadding(look.expansion);
    // Where the content ends: the title row counts for the share of it the row makes room for.
    double bottom = y;
    if (hasLabels(reminder)) {
        g.relativeLine = QRectF(left, y, width, m.timeLine);
        y += m.timeLine + spacing;
        g.absoluteLine = QRectF(left, y, width, m.timeLine);
        y += m.timeLine;
        bottom = y;
        // The title has a rectangle while it takes any room or is at all visible; the content
        // bottom grows only by the room share, so a fading title may reach past the content.
        if (look.titleRoom > 0 || look.titlePresence > 0) {
            g.title = QRectF(left, y + spacing, width, titleHeight(reminder, row.width()));
            g.titlePresence = look.titlePresence;
            bottom += std::max(0.0, look.titleRoom) * (spacing + g.title->height());
        }
    } else {
        // Without time lines the title alone fills the content, starting at the top padding.
        g.title = QRectF(left, y, width, titleHeight(reminder, row.width()));
        bottom = g.title->bottom();
    }
    // The remove button the pointer brings stands at the row's end, halfway down its own
    // content: the lines of a failure below stay clear of it, and keep the row's width.
    const double buttonCentre = m_view->failureOf(reminder.id)
        ? (g.plate.top() + bottom + verticalPadding(look.expansion)) / 2
        : g.plate.center().y();
    g.removeButton = QRectF(g.plate.right() - rowTrailingPadding - removeButtonSize,
        buttonCentre - removeButtonSize / 2, removeButtonSize, removeButtonSize);
    if (const FailedReminderChange* failure = m_view->failureOf(reminder.id)) {
        // What failed, why and what to do, wrapped over at most six lines (enough for every
        // reason with a title of a line or two quoted), then the two buttons.
        const QFontMetricsF metrics(m.fonts.title);
        const double textWidth = std::max(1.0, width - 2 * EditingViewModifier::horizontalPadding);
        // Measured against a practically unbounded height, so the bounding rectangle gives the
        // full wrapped height before the six-line cap.
        const double wrapped = metrics
                                   .boundingRect(QRectF(0, 0, textWidth, 1e6), Qt::TextWordWrap,
                                       QString::fromStdString(popoverFailureText(*failure)))
                                   .height();
        g.failureLine = QRectF(left, bottom + failureGap, width,
            std::min(wrapped, failureLines * metrics.lineSpacing())
                + 2 * EditingViewModifier::verticalPadding);
        const double buttonTop = g.failureLine->bottom() + failureGap;
        // Buttons are the font height plus 6 high, rounded up, and their label's width plus 16
        // wide; discard stands 6 pixels right of retry.
        const double buttonHeight = std::ceil(metrics.height() + 6);
        auto buttonWidth = [&metrics](const std::string& label) {
            return std::ceil(metrics.horizontalAdvance(QString::fromStdString(label))) + 16;
        };
        const double x = left + EditingViewModifier::horizontalPadding;
        g.retryButton = QRectF(x, buttonTop, buttonWidth(popoverRetryLabel()), buttonHeight);
        g.discardButton = QRectF(
            g.retryButton.right() + 6, buttonTop, buttonWidth(popoverDiscardLabel()), buttonHeight);
    }
    // A QRectF made from a QRect ends at the row's outer edge, so 0.5 above it is the centre of
    // the last pixel row, where a one-pixel line fills exactly one row.
    const double lineY = row.bottom() - 0.5;
    g.divider = QLineF(left + EditingViewModifier::horizontalPadding, lineY,
        right - EditingViewModifier::horizontalPadding, lineY);
    return g;
}

std::optional<TimeView::Phrase> PopoverRowDelegate::relativeLine(
    const AnyReminder& reminder, Date now) const
{
    const auto start = startDate(reminder);
    auto interval = duration(reminder);
    // No start or no duration means no relative line, and paint then leaves that line empty.
    if (!start || !interval)
        return std::nullopt;
    // A task due all day has until its day ends: it counts down to then, and is late after.
    if (hasDayOnlyDue(reminder)) {
        const auto end = dueEndDate(reminder);
        if (!end)
            return std::nullopt;
        // The interval is widened from the start to the end of the due day, so the countdown
        // reaches that day's end.
        interval = timeIntervalBetween(*start, *end);
    }
    // The time left (or passed) at the moment of drawing, not the whole interval: a row
    // drawn before the first tick already counts down.
    const auto left = TimeView::relativeTimeOnTick(*start, *interval, now, *m_formatter);
    return TimeView::relativeLine(*start, *interval, now, left, *m_formatter);
}

std::optional<TimeView::Phrase> PopoverRowDelegate::absoluteLine(
    const AnyReminder& reminder, Date now) const
{
    const auto start = startDate(reminder);
    const auto interval = duration(reminder);
    if (!start || !interval)
        return std::nullopt;
    // A due that names a day alone has no time of day to show: the day is shown.
    if (hasDayOnlyDue(reminder))
        return TimeView::absoluteDayLine(dateByAdding(*start, *interval), now);
    return TimeView::absoluteLine(*start, *interval, now);
}

void PopoverRowDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const PopoverListModel* model = m_view->listModel();
    // Section headers carry no reminder and are drawn by paintHeader alone.
    if (model->kind(index.row()) == PopoverListRow::Kind::header) {
        paintHeader(*painter, option.rect, model->section(index.row()));
        return;
    }
    if (const AnyReminder* reminder = model->reminder(index))
        paintReminder(*painter, option, index, *reminder);
}

void PopoverRowDelegate::paintHeader(
    QPainter& painter, const QRect& rect, PopoverListSection section) const
{
    const Measures& m = measures();
    painter.save();
    painter.setFont(m.fonts.sectionHeader);
    painter.setPen(secondaryTextColor(m_view->palette()));
    const QFontMetricsF metrics(m.fonts.sectionHeader);
    const double left = rect.left() + popoverMetrics::listMargin + rowLeadingPadding + rowInset
        + EditingViewModifier::horizontalPadding;
    // rect.bottom() + 1 is the row's lower edge; the text's descent ends 5 pixels above it.
    const double baseline = rect.bottom() + 1 - 5 - metrics.descent();
    painter.drawText(QPointF(left, baseline), QString::fromStdString(popoverSectionTitle(section)));
    painter.restore();
}

void PopoverRowDelegate::paintReminder(QPainter& painter, const QStyleOptionViewItem& option,
    const QModelIndex& index, const AnyReminder& reminder) const
{
    const Measures& m = measures();
    const QPalette& palette = m_view->palette();
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool active = option.state.testFlag(QStyle::State_Active);
    const auto hover = m_view->hoverPoint();
    const bool editing = m_view->isEditing(index);
    const PopoverRowGeometry g = geometry(option.rect, reminder, selected);
    const QColor primary = primaryTextColor(palette);
    const QColor secondary = secondaryTextColor(palette);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Only selected rows get a plate; others draw on the list's background.
    if (selected)
        fillContinuousRoundedRect(
            painter, g.plate, plateRadius, rowSelectionColor(palette, active));

    if (g.relativeLine) {
        if (auto phrase = relativeLine(reminder, now()))
            drawPhrase(painter, *g.relativeLine, *phrase, m.fonts.time, secondary, primary);
    }
    if (g.absoluteLine) {
        if (auto phrase = absoluteLine(reminder, now()))
            drawPhrase(painter, *g.absoluteLine, *phrase, m.fonts.time, secondary, primary);
    }
    if (g.title && g.titlePresence > 0) {
        painter.save();
        // A presence below 1 means the title is on its way in or out; at 1 it is drawn plainly.
        if (g.titlePresence < 1) {
            // On its way in or out: lowered and faded by its transition, and cut off where
            // the row ends.
            const TransitionAppearance look = TimeView::titleRowTransition().appearance(
                g.titlePresence, { g.title->width(), g.title->height() });
            painter.setClipRect(g.plate, Qt::IntersectClip);
            painter.setOpacity(painter.opacity() * look.opacity);
            painter.translate(look.offset.width, look.offset.height);
        }
        const bool isField = hasLabels(reminder);
        // Hover counts only for titles that can be edited, which are rows with time lines.
        const bool hoversTitle = isField && hover && g.title->contains(*hover);
        if (isField && (selected || editing || hoversTitle))
            paintEditingPlate(painter, *g.title, primary);
        // While the field is open it shows the text itself, so the painted title is left out to
        // avoid drawing it twice.
        if (!editing) {
            // The whole title, on as many lines as it takes: the row is as high as they are.
            painter.setPen(TimeView::titleIsPrimary(reminder.title) ? primary : secondary);
            WrappedTitle::paint(painter,
                QPointF(g.title->left() + EditingViewModifier::horizontalPadding,
                    g.title->top() + EditingViewModifier::verticalPadding),
                shownTitle(reminder), m.fonts.title, titleTextWidth(option.rect.width()));
        }
        painter.restore();
    }

    if (const FailedReminderChange* failure = m_view->failureOf(reminder.id);
        failure && g.failureLine)
        paintFailure(painter, g, *failure, hover);

    const PopoverListModel* model = m_view->listModel();
    const int row = index.row();
    // A row's successor is checked only within its section; the last row of a section has no next
    // selected row.
    const bool nextSelected = !model->isLastOfSection(row)
        && m_view->selectionModel()->isSelected(model->index(row + 1));
    if (popoverRowShowsDivider(model->isLastOfSection(row), selected, nextSelected)) {
        // Antialiasing is turned off for the divider so the one-pixel line stays sharp instead of
        // blurring over two rows.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(dividerColor(palette), 1));
        painter.drawLine(g.divider);
        painter.setRenderHint(QPainter::Antialiasing);
    }

    // The remove button of the row under the pointer is the list's own widget.
    painter.restore();
}

void PopoverRowDelegate::paintFailure(QPainter& painter, const PopoverRowGeometry& g,
    const FailedReminderChange& failure, const std::optional<QPoint>& hover) const
{
    const Measures& m = measures();
    const QPalette& palette = m_view->palette();
    const QColor red = destructiveColor(palette);
    painter.setFont(m.fonts.title);
    painter.setPen(red);
    const QRectF text = g.failureLine->adjusted(EditingViewModifier::horizontalPadding,
        EditingViewModifier::verticalPadding, -EditingViewModifier::horizontalPadding,
        -EditingViewModifier::verticalPadding);
    painter.save();
    // The clip cuts the text at the height geometry gave the failure line, at most six lines.
    painter.setClipRect(text);
    painter.drawText(text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
        QString::fromStdString(popoverFailureText(failure)));
    painter.restore();

    const QColor primary = primaryTextColor(palette);
    auto button = [&](const QRectF& rect, const std::string& label, const QColor& tint) {
        const bool over = hover && rect.contains(*hover);
        painter.setPen(Qt::NoPen);
        painter.setBrush(failureButtonColor(tint, over));
        // A radius of half the height gives each button round ends.
        painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
        painter.setPen(primary);
        painter.drawText(rect, Qt::AlignCenter, QString::fromStdString(label));
    };
    button(g.retryButton, popoverRetryLabel(), accentColor(palette));
    button(g.discardButton, popoverDiscardLabel(), secondaryTextColor(palette));
}

QSize PopoverRowDelegate::sizeHint(
    const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = m_view->viewport()->width();
    // Heights the view has kept answer first; otherwise the row is measured and its height handed
    // to the view to keep.
    if (const auto kept = m_view->keptHeight(index.row()))
        return { width, *kept };
    const QSize size = measuredSize(option, index);
    m_view->keepHeight(index.row(), size.height());
    return size;
}

QSize PopoverRowDelegate::measuredSize(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const PopoverListModel* model = m_view->listModel();
    const int width = m_view->viewport()->width();
    if (model->kind(index.row()) == PopoverListRow::Kind::header)
        return { width, int(measures().headerHeight) };
    const AnyReminder* reminder = model->reminder(index);
    if (!reminder)
        return { width, 0 };
    const bool selected = m_view->selectionModel()->isSelected(index);
    const bool labels = hasLabels(*reminder);
    const PopoverRowLook look = m_view->rowLook(*reminder, selected);
    // A title longer than its line adds the lines it wraps onto.
    const double more
        = look.titleRoom > 0 ? titleHeight(*reminder, width) - measures().titleLine : 0;
    int height = 0;
    // A row at rest uses the cached shape height plus any wrapped lines; in motion the height is
    // computed from the look and the extra lines are scaled by titleRoom, so 20 more pixels at a
    // room of 0.5 add 10.
    if (look == restingLook(*reminder, selected)) {
        height = rowHeight(labels, selected, labels && look.titleRoom > 0);
        if (more > 0)
            height = int(std::ceil(height + more));
    } else {
        height = int(std::ceil(rowHeight(labels, look) + std::max(0.0, more) * look.titleRoom));
    }
    if (!m_view->failureOf(reminder->id))
        return { width, height };
    // The failure's lines and buttons below the row's own content.
    const PopoverRowGeometry g = geometry(QRect(0, 0, width, height), *reminder, look);
    // The failure block is added from the content's end down to the discard button's bottom, plus
    // one gap below it.
    const double contentBottom = g.failureLine->top() - failureGap;
    return { width,
        height + int(std::ceil(g.discardButton.bottom() - contentBottom + failureGap)) };
}

QPalette PopoverRowDelegate::editorPalette() const
{
    QPalette palette = m_view->palette();
    // A transparent base lets the row's plate show through the field.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, primaryTextColor(palette));
    palette.setColor(QPalette::PlaceholderText, secondaryTextColor(palette));
    return palette;
}

QWidget* PopoverRowDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const AnyReminder* reminder = m_view->listModel()->reminder(index);
    // Rows without time lines get no editor and keep their painted title.
    if (!reminder || !hasLabels(*reminder))
        return nullptr;
    auto* editor = new PopoverTitleField(parent);
    editor->setFont(measures().fonts.title);
    editor->setPalette(editorPalette());
    const QString placeholder = QString::fromStdString(TimeView::titlePlaceholder());
    editor->setPlaceholderText(placeholder);
    editor->setAccessibleName(placeholder);
    PopoverListView* view = m_view;
    // Each edit goes to the view as it is typed, which is how the row grows with the text.
    QObject::connect(editor, &PopoverTitleField::textEdited, view,
        [view](const QString& text) { view->titleEdited(text); });
    // Return ends the editing, as in a single-line field.
    QPointer<PopoverTitleField> field = editor;
    editor->setOnSubmit([view, field] {
        if (field)
            view->closeEditor(field, QAbstractItemDelegate::SubmitModelCache);
    });
    // Recording the field and its index lets shownTitle and titleHeight measure the typed text.
    view->m_editor = editor;
    view->m_editedIndex = index;
    return editor;
}

void PopoverRowDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // Only when the field opens: later states (one turn behind the typing) must not take
    // back what the user typed since.
    if (editor->property("tidemarkFilled").toBool())
        return;
    editor->setProperty("tidemarkFilled", true);
    if (auto* field = qobject_cast<PopoverTitleField*>(editor)) {
        if (const AnyReminder* reminder = m_view->listModel()->reminder(index))
            field->setText(QString::fromStdString(reminder->title));
        // The cursor goes to the end without selecting, ready for typing on.
        field->end(false);
    }
}

void PopoverRowDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const
{
    // The edit goes to the store as it is typed and is committed when the field closes.
}

void PopoverRowDelegate::updateEditorGeometry(
    QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const AnyReminder* reminder = m_view->listModel()->reminder(index);
    if (!reminder)
        return;
    const bool selected = m_view->selectionModel()->isSelected(index);
    const auto g = geometry(option.rect, *reminder, selected);
    // If geometry gives no title rectangle, the field takes the whole row.
    QRectF title = g.title.value_or(QRectF(option.rect));
    // The field's text stands where the painted title stood, wrapped at the same width. The
    // field reaches into the padding below: it shows its last line only with a pixel to spare.
    title.adjust(EditingViewModifier::horizontalPadding, EditingViewModifier::verticalPadding,
        -EditingViewModifier::horizontalPadding, 0);
    // The width is titleTextWidth rounded up, the same width the painted title wrapped at; the
    // height is floored so the field stays inside the title's rectangle.
    editor->setGeometry(QRect(int(std::round(title.left())), int(std::round(title.top())),
        int(std::ceil(titleTextWidth(option.rect.width()))), int(std::floor(title.height()))));
}

} // namespace tidemark

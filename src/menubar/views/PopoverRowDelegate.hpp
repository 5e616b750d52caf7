#pragma once

#include "menubar/PopoverListRows.hpp"
#include "menubar/views/PopoverStyle.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/DateComponentsFormatter.hpp"

#include <QHash>
#include <QStyledItemDelegate>

#include <memory>
#include <optional>

namespace tidemark {

class PopoverListView;

// Where a row stands between its plain form (0) and the expanded one its selection gives it
// (1). At rest each is 0 or 1; on the way the expansion's spring carries `expansion` a little
// past either end, and the title row, when the change brings or takes it, has a room that
// follows the expansion and a look that follows its own transition.
struct PopoverRowLook {
    double expansion = 0;
    double titleRoom = 0; // the share of the title row's height the row makes room for
    double titlePresence = 0; // the title row's transition: 0 away below its place, 1 in place

    bool operator==(const PopoverRowLook&) const = default;
};

// Where a reminder's row draws what, in the row's coordinates of its view.
struct PopoverRowGeometry {
    QRectF plate; // the selection's plate
    std::optional<QRectF> relativeLine; // absent for a reminder without a start or due date
    std::optional<QRectF> absoluteLine;
    std::optional<QRectF> title; // the title row (or the plain title), where it rests
    double titlePresence = 1; // drawn faded and lowered by what is missing of it
    QRectF removeButton;
    QLineF divider;
    // A row whose change failed: the line that says so, and its two buttons.
    std::optional<QRectF> failureLine;
    QRectF retryButton;
    QRectF discardButton;
};

// Draws each row from the time view's rules, so that a list of thousands of reminders costs
// no widget per row: the relative line ("in 10 min", counted from now when it is drawn), the
// absolute line ("at 9:41 AM"), the title, the selection's plate and the divider; the remove
// button under the pointer is one widget of the list's, which stands where `removeButton`
// says. Heights come from a few measures kept per font.
class PopoverRowDelegate final : public QStyledItemDelegate {
public:
    PopoverRowDelegate(PopoverListView* view, std::shared_ptr<const Clock> clock);

    void setFormatter(std::shared_ptr<DateComponentsFormatter> formatter);

    // The row as it stands now: at rest as `selected` says, or where its motion has it.
    PopoverRowGeometry geometry(
        const QRect& rowRect, const AnyReminder& reminder, bool selected) const;
    PopoverRowGeometry geometry(
        const QRect& rowRect, const AnyReminder& reminder, const PopoverRowLook& look) const;
    // The vertical padding of a row's content: less as the row expands, which keeps an
    // expanded row's lines close to its plate.
    static double verticalPadding(double expansion);
    // How a row stands when nothing moves it.
    static PopoverRowLook restingLook(const AnyReminder& reminder, bool selected);
    // The texts of a row's lines at `now`.
    std::optional<TimeView::Phrase> relativeLine(const AnyReminder& reminder, Date now) const;
    std::optional<TimeView::Phrase> absoluteLine(const AnyReminder& reminder, Date now) const;
    Date now() const { return m_clock->now(); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(
        QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;

    // The title field's colours in the list's palette (light or dark as it stands now).
    QPalette editorPalette() const;

    // The font a row's title is written in.
    QFont titleFont() const;
    // The width a row's title wraps at, in a row `rowWidth` wide.
    double titleTextWidth(double rowWidth) const;

    // The fonts changed (or the pixel ratio): measure again.
    void invalidateMeasures();

private:
    struct Measures {
        PopoverFonts fonts;
        double timeLine = 0;
        double titleLine = 0;
        double headerHeight = 0;
    };
    const Measures& measures() const;
    // A row's size measured from its reminder, its look and its width.
    QSize measuredSize(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    int rowHeight(bool hasLabels, bool selected, bool showsTitle) const;
    // The same for a row on its way between the two forms.
    double rowHeight(bool hasLabels, const PopoverRowLook& look) const;
    // The title a row shows: what is typed while it is edited, the placeholder of an empty
    // field; it wraps at `titleTextWidth` and takes `titleHeight` with its padding.
    QString shownTitle(const AnyReminder& reminder) const;
    double titleHeight(const AnyReminder& reminder, double rowWidth) const;
    void paintFailure(QPainter& painter, const PopoverRowGeometry& g,
        const FailedReminderChange& failure, const std::optional<QPoint>& hover) const;
    void paintHeader(QPainter& painter, const QRect& rect, PopoverListSection section) const;
    void paintReminder(QPainter& painter, const QStyleOptionViewItem& option,
        const QModelIndex& index, const AnyReminder& reminder) const;

    PopoverListView* m_view;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<DateComponentsFormatter> m_formatter;
    mutable std::optional<Measures> m_measures;
    mutable int m_heights[2][2][2] = {};
    // Title heights by title, at the wrapping width they were measured at: a long list holds
    // many rows of one title, and lays out every row whenever one row moves.
    mutable QHash<QString, double> m_titleHeights;
    mutable double m_titleHeightsWidth = -1;
};

} // namespace tidemark

/*
 * Adjusts how Qt lists and scroll areas paint their backgrounds and scroll bars so that
 * translucent material behind them can show through. hideListBackground and hideScrollIndicators
 * branch on allowsNewerFacility for the running system. clearTableBackground and useSlimScroller
 * act the same on every system. Each function returns at once on a null pointer and changes only
 * the given widget's palette, fill flags, bar policies or style sheet.
 */
#include "toolkit/ListAppearance.hpp"

#include "toolkit/Availability.hpp"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QScrollBar>

namespace tidemark {

void hideListBackground(QAbstractScrollArea* list)
{
    if (!list)
        return;
    // The viewport is a separate widget with its own fill flag, so both it and the scroll area
    // must stop filling. Returning here leaves the rows untouched.
    if (allowsNewerFacility(list, AvailabilityTest::runningSystem)) {
        list->setAutoFillBackground(false);
        list->viewport()->setAutoFillBackground(false);
        return;
    }
    // An item view loses row alternation and gets a transparent alternate colour. A scroll area's
    // content widget stops filling. A scroll area with no content widget, or any other kind, is
    // left as it is.
    if (auto* view = qobject_cast<QAbstractItemView*>(list)) {
        view->setAlternatingRowColors(false);
        QPalette palette = view->palette();
        palette.setColor(QPalette::AlternateBase, Qt::transparent);
        view->setPalette(palette);
    } else if (auto* area = qobject_cast<QScrollArea*>(list); area && area->widget()) {
        QWidget* rows = area->widget();
        rows->setAutoFillBackground(false);
        // Only direct widget children stop filling; their own children keep their backgrounds.
        for (QObject* child : rows->children()) {
            if (child->isWidgetType())
                static_cast<QWidget*>(child)->setAutoFillBackground(false);
        }
    }
}

void clearTableBackground(QAbstractItemView* list, const QColor& color)
{
    if (!list)
        return;
    QPalette palette = list->palette();
    // Every colour group is set, so the rows keep the colour whether the window is active,
    // inactive or the view is disabled.
    for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        palette.setColor(group, QPalette::Base, color);
    list->setPalette(palette);
    list->viewport()->setPalette(palette);
    // Only a fully transparent colour turns filling off; for example, alpha 128 leaves both fill
    // flags as they were.
    if (color.alpha() == 0) {
        list->setAutoFillBackground(false);
        list->viewport()->setAutoFillBackground(false);
    }
}

void hideScrollIndicators(QAbstractScrollArea* area, Qt::Orientations orientations)
{
    if (!area)
        return;
    // On older systems the request is widened: passing only Qt::Vertical still hides both bars.
    if (!allowsNewerFacility(area, AvailabilityTest::runningSystem))
        orientations = Qt::Horizontal | Qt::Vertical;
    if (orientations.testFlag(Qt::Vertical))
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (orientations.testFlag(Qt::Horizontal))
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void useSlimScroller(QAbstractScrollArea* area)
{
    if (!area)
        return;
    // Only the vertical bar is restyled. The zero-height line buttons let the handle use the whole
    // track.
    area->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 7px; margin: 2px 1px 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 0.45); border-radius: 3px;"
        " min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
}

} // namespace tidemark

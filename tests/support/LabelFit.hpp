#pragma once

// Whether the labels of a laid-out window show their whole text, for tests of views at their
// sizes, text sizes and device pixel ratios.

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace tidemark::test {

inline std::string describe(const QRect& rect)
{
    std::ostringstream out;
    out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
    return out.str();
}

// Every shown label of `within` (all of `window` by default) holds its text: a word-wrapped
// one is as high as its lines at its width, the lines its style draws fit its contents, and no
// ancestor up to the window cuts it off (a scroll area reaches all of it).
inline void expectEveryLabelHoldsItsText(const QWidget* window, const QWidget* within = nullptr)
{
    for (const QLabel* label : (within ? within : window)->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->text().isEmpty())
            continue;
        SCOPED_TRACE(label->text().toStdString());
        const QRect contents = label->contentsRect();
        if (label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                << "at a width of " << label->width();
            const QRect lines = QFontMetrics(label->font())
                                    .boundingRect(contents,
                                        int(label->alignment()) | Qt::TextWordWrap, label->text());
            EXPECT_LE(lines.height(), contents.height())
                << "the lines take " << describe(lines) << " in " << describe(contents);
        } else {
            EXPECT_GE(label->width(), label->minimumSizeHint().width());
        }
        // Each ancestor up to the window shows the label whole; a scroll area shows what it
        // can scroll to, and from there on its viewport must be shown whole.
        const QWidget* shown = label;
        for (const QWidget* inner = label; inner != window; inner = inner->parentWidget()) {
            const QWidget* outer = inner->parentWidget();
            const auto* area = qobject_cast<const QAbstractScrollArea*>(outer->parentWidget());
            if (area && area->viewport() == outer) {
                const QSize overhang = (inner->size() - outer->size()).expandedTo(QSize(0, 0));
                EXPECT_LE(overhang.height(), area->verticalScrollBar()->maximum())
                    << "the scroll area reaches " << area->verticalScrollBar()->maximum() << " of "
                    << inner->height() << " in a viewport of " << outer->height();
                EXPECT_LE(overhang.width(), area->horizontalScrollBar()->maximum())
                    << "the scroll area reaches " << area->horizontalScrollBar()->maximum()
                    << " of " << inner->width() << " in a viewport of " << outer->width();
                shown = outer;
                continue;
            }
            const QRect placed(shown->mapTo(outer, QPoint(0, 0)), shown->size());
            EXPECT_TRUE(outer->rect().contains(placed))
                << "at " << describe(placed) << " in " << outer->metaObject()->className() << " of "
                << describe(outer->rect());
        }
    }
}

} // namespace tidemark::test

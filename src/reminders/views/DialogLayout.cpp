/*
 * Builds the shared pieces of the program's dialogs: the icon beside a column of texts, wrapped
 * plain texts and bold titles, and a layout that stacks that top above a right-aligned button row.
 * The pieces are made first, and layOutDialog then installs them on the dialog as its layout.
 */
#include "reminders/views/DialogLayout.hpp"

#include "toolkit/Style.hpp"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tidemark {

QHBoxLayout* besideAppIcon(QLayout* column)
{
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    const QIcon icon = QApplication::windowIcon();
    // Without a window icon no picture is added, and the column takes the whole width.
    if (!icon.isNull()) {
        auto* picture = new QLabel;
        picture->setPixmap(icon.pixmap(QSize(64, 64)));
        picture->setAlignment(Qt::AlignTop);
        top->addWidget(picture, 0, Qt::AlignTop);
    }
    top->addLayout(column, 1);
    return top;
}

QLabel* dialogText(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* dialogTitle(const QString& text)
{
    auto* title = new QLabel(text);
    title->setWordWrap(true);
    QFont bold = title->font();
    bold.setBold(true);
    // The title is the label's own size times the title3 scale.
    bold.setPointSizeF(bold.pointSizeF() * textScale::title3);
    title->setFont(bold);
    return title;
}

void layOutDialog(QDialog& dialog, QHBoxLayout* top, std::initializer_list<QPushButton*> buttons,
    QPushButton* primary, int width)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* button : buttons) {
        // Only the primary button is default and auto-default, so Return keeps pressing it even
        // when another button has the focus.
        button->setDefault(button == primary);
        button->setAutoDefault(button == primary);
        button->setAccessibleName(button->text());
        row->addWidget(button);
    }
    // Constructing the layout with the dialog installs it there, so the dialog must not have a
    // layout yet.
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(16);
    layout->addLayout(top);
    layout->addLayout(row);
    // Only the width is fixed; the height follows what the texts need at that width.
    dialog.setFixedWidth(width);
    // primary is dereferenced, so it must not be null, and it should be one of the buttons.
    primary->setFocus();
}

} // namespace tidemark

#pragma once

#include <initializer_list>

class QDialog;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QString;

namespace tidemark {

// The top of the program's own dialogs: its icon (where it has one) at the top left, 64 px,
// and `column`, the dialog's texts, beside it taking the rest of the width.
QHBoxLayout* besideAppIcon(QLayout* column);

// A dialog's text: wrapped, and plain, so a folder's or a reminder's name shows as it is typed.
QLabel* dialogText(const QString& text);

// A dialog's title: wrapped, bold, a step larger than its texts.
QLabel* dialogTitle(const QString& text);

// The whole of a dialog of the program's own, `width` wide: `top` (see besideAppIcon) above
// its row of `buttons` at the bottom right, in order from the left. `primary` alone is the
// default (Return presses it) and has the keyboard; each button is named by its text.
void layOutDialog(QDialog& dialog, QHBoxLayout* top, std::initializer_list<QPushButton*> buttons,
    QPushButton* primary, int width);

} // namespace tidemark

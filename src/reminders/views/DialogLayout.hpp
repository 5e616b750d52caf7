#pragma once

class QHBoxLayout;
class QLayout;

namespace tidemark {

// The top of the program's own dialogs: its icon (where it has one) at the top left, 64 px,
// and `column`, the dialog's texts, beside it taking the rest of the width.
QHBoxLayout* besideAppIcon(QLayout* column);

} // namespace tidemark

#include "reminders/views/DialogLayout.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>

namespace tidemark {

QHBoxLayout* besideAppIcon(QLayout* column)
{
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) {
        auto* picture = new QLabel;
        picture->setPixmap(icon.pixmap(QSize(64, 64)));
        picture->setAlignment(Qt::AlignTop);
        top->addWidget(picture, 0, Qt::AlignTop);
    }
    top->addLayout(column, 1);
    return top;
}

} // namespace tidemark

#include "toolkit/WindowNotifications.hpp"

#include "toolkit/WindowNotificationsViewModifier.hpp"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace tidemark {

WindowNotificationsViewModifier* onWindowNotification(
    QWidget* view, WindowNotification notification, std::function<void(QWidget* window)> perform)
{
    return new WindowNotificationsViewModifier(view, notification, std::move(perform));
}

void closeWindowOnEscapeAndCtrlW(QWidget* view)
{
    for (const QKeySequence& keys :
        { QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape) }) {
        auto* close = new QShortcut(keys, view);
        close->setContext(Qt::WindowShortcut);
        QObject::connect(close, &QShortcut::activated, view, [view] { view->window()->close(); });
    }
}

} // namespace tidemark

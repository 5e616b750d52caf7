#pragma once

#include "toolkit/WindowNotifications.hpp"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tidemark {

// Lets a view react to what happens to its own window. The window is found on the turn of the
// event loop after the view is made or given another parent, and again after each such move;
// what happens to it before it is found, and what happens to any other window, is ignored.
// A child of the view.
class WindowNotificationsViewModifier final : public QObject {
    Q_OBJECT
public:
    WindowNotificationsViewModifier(QWidget* view, WindowNotification notification,
        std::function<void(QWidget* window)> perform);

    // The window found so far; null before it is found.
    QWidget* window() const { return m_window; }

private:
    void findWindowLater();
    void handle(QWidget* watched, QEvent* event);

    QWidget* m_view;
    WindowNotification m_notification;
    std::function<void(QWidget*)> m_perform;
    QPointer<QWidget> m_window;
    bool m_findPending = false;
};

} // namespace tidemark

#include "toolkit/WindowNotifications.hpp"

#include "toolkit/WindowNotificationsViewModifier.hpp"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

namespace tidemark {

WindowNotificationsViewModifier* onWindowNotification(
    QWidget* view, WindowNotification notification, std::function<void(QWidget* window)> perform)
{
    return new WindowNotificationsViewModifier(view, notification, std::move(perform));
}

namespace {

// Escape closes the window once it reaches the window, as a dialog's cancel does: a key that
// something inside takes never gets there. A drop-down or a menu open over the window is a
// window of its own, which closes on the Escape it is given, and the window stays. (A
// shortcut would have the key first, from the drop-down as well.)
class CloseOnEscape final : public QObject {
public:
    explicit CloseOnEscape(QWidget* view)
        : QObject(view)
        , m_view(view)
    {
        view->installEventFilter(this);
        watchWindow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_view
            && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
            watchWindow();
        if (watched == m_window && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
            m_window->close();
            return true;
        }
        return false;
    }

private:
    // The view's window changes as the view is put into one.
    void watchWindow()
    {
        QWidget* window = m_view->window();
        if (window == m_window)
            return;
        if (m_window && m_window != m_view)
            m_window->removeEventFilter(this);
        m_window = window;
        if (window != m_view)
            window->installEventFilter(this);
    }

    QWidget* m_view;
    QPointer<QWidget> m_window;
};

} // namespace

void closeWindowOnEscapeAndCtrlW(QWidget* view)
{
    new CloseOnEscape(view);
    auto* close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), view);
    close->setContext(Qt::WindowShortcut);
    QObject::connect(close, &QShortcut::activated, view, [view] { view->window()->close(); });
}

} // namespace tidemark

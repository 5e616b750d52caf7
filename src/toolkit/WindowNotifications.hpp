#pragma once

#include <functional>

class QWidget;

namespace tidemark {

class WindowNotificationsViewModifier;

// What can happen to the window a view is shown in.
enum class WindowNotification {
    // The window lost the keyboard (another window became active).
    didResignKey,
    // The window is about to close.
    willClose,
    // The window got the keyboard.
    didBecomeKey,
    // The window moved on screen.
    didMove,
};

// Lets `view` react to what happens to its own window, through a
// WindowNotificationsViewModifier.
WindowNotificationsViewModifier* onWindowNotification(
    QWidget* view, WindowNotification notification, std::function<void(QWidget* window)> perform);

// Escape and Ctrl+W close the window `view` is shown in, as people expect of a dialog: its
// close button's way, so the window's closing is reported as usual. Escape closes it only
// where nothing inside takes the key: in an open drop-down or menu it closes that alone.
void closeWindowOnEscapeAndCtrlW(QWidget* view);

} // namespace tidemark

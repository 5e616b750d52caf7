/*
 * Builds the settings window as a normal window whose title and accessible name are the given
 * title, with the application's icon.
 */
#include "settings/views/SettingsSceneWindow.hpp"

#include <QApplication>

namespace tidemark {

SettingsSceneWindow::SettingsSceneWindow(const QString& title)
    : Window(WindowKind::normal)
{
    setWindowTitle(title);
    setAccessibleName(title);
    setWindowIcon(QApplication::windowIcon());
}

} // namespace tidemark

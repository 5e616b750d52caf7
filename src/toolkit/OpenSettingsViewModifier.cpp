#include "toolkit/OpenSettingsViewModifier.hpp"

#include "platform/ui/Application.hpp"

#include <QCoreApplication>
#include <QTimer>

namespace tidemark {

OpenSettingsViewModifier::OpenSettingsViewModifier(QWidget* view, bool isPresented)
    : QObject(view)
    , m_view(view)
    , m_isPresented(isPresented)
{
}

void OpenSettingsViewModifier::setPresented(bool isPresented)
{
    if (isPresented == m_isPresented)
        return;
    m_isPresented = isPresented;
    if (!isPresented)
        return;
    // The opening is the application's, not the view's: it happens even if the view goes
    // before the delay is over.
    QTimer::singleShot(delay, QCoreApplication::instance(),
        [action = environmentValue(m_view, openSettingsKey)] { open(action); });
}

void OpenSettingsViewModifier::open(const OpenSettingsAction& action)
{
    if (Application* application = Application::shared())
        application->activate(true);
    // Not connected: nothing to show, and nothing to tell the user.
    (void)action();
}

} // namespace tidemark

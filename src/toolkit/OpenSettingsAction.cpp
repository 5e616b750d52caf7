/*
 * Copies share one heap-held function slot, so connecting through any copy, including the static
 * one shared() returns, is seen by all of them.
 */
#include "toolkit/OpenSettingsAction.hpp"

namespace tidemark {

OpenSettingsAction::OpenSettingsAction()
    : m_open(std::make_shared<std::function<void()>>())
{
}

OpenSettingsAction OpenSettingsAction::shared()
{
    // Built once; each call returns a copy sharing its slot.
    static const OpenSettingsAction action;
    return action;
}

void OpenSettingsAction::connect(std::function<void()> open) const
{
    *m_open = std::move(open);
}

bool OpenSettingsAction::isConnected() const
{
    return bool(*m_open);
}

bool OpenSettingsAction::operator()() const
{
    if (!*m_open)
        return false;
    (*m_open)();
    return true;
}

} // namespace tidemark

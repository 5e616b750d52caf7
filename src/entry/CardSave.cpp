#include "entry/CardSave.hpp"

#include "entry/DataEntrySlice.hpp"

#include <utility>

namespace tidemark {

CardSave::CardSave(Outlet outlet, WhenHidden whenHidden, bool presented)
    : m_outlet(std::move(outlet))
    , m_whenHidden(whenHidden)
    , m_wasPresented(presented)
{
}

void CardSave::save()
{
    if (m_outlet.current().cannotSave)
        return;
    if (!submit())
        return;
    // The data source may have answered at once (a failure the store knew already).
    const CardEntry after = m_outlet.current();
    if (after.awaitsSave)
        m_awaitsAnswer = true;
    else if (!after.saveFailed)
        close();
}

void CardSave::cancel()
{
    if (const CardEntry entry = m_outlet.current(); entry.reminder)
        m_outlet.markHandled(entry.reminder->id);
    close();
}

void CardSave::hidden()
{
    const bool waited = std::exchange(m_awaitsAnswer, false);
    const bool submitted = submit();
    if (m_whenHidden == WhenHidden::closes && (submitted || waited))
        close();
}

void CardSave::presentationChanged(bool presented)
{
    const bool wasPresented = std::exchange(m_wasPresented, presented);
    if (wasPresented && !presented && m_outlet.current().entryOpen) {
        hidden();
        return;
    }
    if (!m_awaitsAnswer)
        return;
    if (const CardEntry entry = m_outlet.current(); !entry.awaitsSave) {
        m_awaitsAnswer = false;
        if (!entry.saveFailed)
            close();
    }
}

bool CardSave::submit()
{
    const CardEntry entry = m_outlet.current();
    if (!entryMayBeSaved(entry.handled, entry.reminder, entry.saveFailed))
        return false;
    const AnyReminder reminder = *entry.reminder;
    m_outlet.markHandled(reminder.id);
    m_outlet.create(reminder);
    return true;
}

void CardSave::close()
{
    m_awaitsAnswer = false;
    m_outlet.close();
}

} // namespace tidemark

#include "entry/CardSave.hpp"

#include "entry/DataEntrySlice.hpp"

#include <utility>

namespace tidemark {

CardSave::CardSave(Outlet outlet, WhenHidden whenHidden)
    : m_outlet(std::move(outlet))
    , m_whenHidden(whenHidden)
{
}

void CardSave::save()
{
    if (m_outlet.current().cannotSave)
        return;
    if (!submit())
        return;
    // The data source may have answered at once (made, or a failure the store knew already);
    // otherwise the card waits, and the answer reaches it as a new state.
    if (const CardEntry after = m_outlet.current(); !after.awaitsSave && !after.saveFailed)
        m_outlet.close();
}

void CardSave::cancel()
{
    if (const CardEntry entry = m_outlet.current(); entry.reminder)
        m_outlet.markHandled(entry.reminder->id);
    m_outlet.close();
}

void CardSave::hidden()
{
    // Its save waited for, or made before the card heard of it: the entry is the data
    // source's, and the card goes all the same.
    const CardEntry before = m_outlet.current();
    const bool saved = before.awaitsSave || before.saveMade;
    const bool submitted = submit();
    if (m_whenHidden == WhenHidden::closes && (submitted || saved))
        m_outlet.close();
}

void CardSave::stateChanged()
{
    const CardEntry entry = m_outlet.current();
    if (!entry.entryOpen)
        return;
    if (!entry.presented) {
        // Once saved or let go, hidden saves nothing more: the mark makes this once.
        if (entry.wasShown)
            hidden();
        return;
    }
    if (entry.saveMade)
        m_outlet.close();
}

bool CardSave::awaitsAnswer() const
{
    const CardEntry entry = m_outlet.current();
    return entry.awaitsSave && entry.presented && entry.entryOpen;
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

} // namespace tidemark

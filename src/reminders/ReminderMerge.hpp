#pragma once

#include "reminders/Reminder.hpp"
#include "reminders/RemindersStore.hpp"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tidemark {

// The versions of reminders an update was made from, by identifier: what the application
// had last read of each when the user changed it.
using ReadReminders = std::map<std::string, AnyReminder>;

// The fields of a reminder a change writes.
enum class ReminderField {
    start,
    due,
    title,
    list,
    completion,
};

// A change a person made, from `read` (what they changed) to `requested`, measured against the
// reminder as it is stored now: `result` is the stored reminder with each field they changed
// that no one else changed since; `changedElsewhere` the fields they changed that another
// device or program changed to something else since (the stored value is neither what they
// changed nor what they changed it to). A field both changed alike is no conflict.
//
// The one decision of what a person changed against what another device changed since: an
// update made of it, an undo or redo of one (which refuses a reminder with any field in
// `changedElsewhere`, so that it never writes over another device's later change), a change
// tried again.
struct ChangeOntoStored {
    AnyReminder result;
    std::set<ReminderField> changedElsewhere;
};
ChangeOntoStored changeOntoStored(
    const AnyReminder& stored, const AnyReminder& requested, const AnyReminder& read);

// The fields in which two versions of a reminder differ.
std::set<ReminderField> differingFields(const AnyReminder& one, const AnyReminder& other);

// What an update writes over the reminder as it is stored now: the fields in which
// `requested` differs from `read` (the version the user changed), and for every other
// field the stored value, so that a change another device or program made meanwhile
// stays (`changeOntoStored`). Where both changed the same field, the user's value wins: they
// changed it just now, from what they saw. Without a read version every field of `requested`
// is written.
AnyReminder mergedChange(
    const AnyReminder& stored, const AnyReminder& requested, const AnyReminder* read);

// Every field a change writes, in the order of `ReminderField`.
const std::vector<ReminderField>& reminderFields();
bool sameField(const AnyReminder& a, const AnyReminder& b, ReminderField field);
// `to` takes `field` from `from`.
void takeField(AnyReminder& to, const AnyReminder& from, ReminderField field);
// The fields in which `changed` differs from `from`: what a person changed.
std::vector<ReminderField> changedFields(const AnyReminder& from, const AnyReminder& changed);

// Whether another device changed, since `from` (the version the person changed), a field the
// person changed too, to another value than theirs: writing `changed` over `stored` would
// undo what that device did (`changeOntoStored`'s `changedElsewhere`).
bool changedElsewhereToo(
    const AnyReminder& stored, const AnyReminder& changed, const AnyReminder& from);
// Whether `stored` holds what the person changed from `from`: every field they changed as
// they left it, whatever the other fields hold.
bool holdsChange(const AnyReminder& stored, const AnyReminder& changed, const AnyReminder& from);

// The versions of the reminders as the application last read them, kept by a storage
// middleware from the requests it sees: a successful read replaces them all, created
// reminders join them, and a submitted update becomes the version its next update is
// made from (the application shows it from then on); deleted ones go.
class LastReadReminders {
public:
    // The read versions of the given reminders; ask before `observe` sees the request.
    ReadReminders versionsOf(const ReminderSet& reminders) const;
    void observe(const RemindersItemsAction& action);
    void clear()
    {
        m_read.clear();
        m_since.clear();
    }

private:
    // The set last read, shared with the state that holds it, and by id what changed since
    // (none: deleted).
    ReminderSet m_read;
    std::map<std::string, std::optional<SharedReminder>> m_since;
};

} // namespace tidemark

/*
 * Decides, field by field, how a person's change of a reminder meets what another device or
 * program stored meanwhile, and keeps the version each change was made from. changeOntoStored is
 * the one three-way comparison of read, requested and stored, and mergedChange and
 * changedElsewhereToo build on it. changedFields, sameField and holdsChange compare two versions
 * through reminderFields. LastReadReminders keeps the read versions: observe updates them from
 * each request, and versionsOf looks an id up first in what changed since the last read, then in
 * the read set.
 */
#include "reminders/ReminderMerge.hpp"

#include <iterator>

namespace tidemark {

namespace {

// Calls `each` with every field a change writes: its name and its member.
template <class Each> void forEachField(Each each)
{
    // These five calls and reminderFields, sameField and takeField each list the fields
    // separately, so a field left out of one of them is skipped by that function.
    each(ReminderField::start, &AnyReminder::startDateComponents);
    each(ReminderField::due, &AnyReminder::dueDateComponents);
    each(ReminderField::title, &AnyReminder::title);
    each(ReminderField::list, &AnyReminder::listID);
    each(ReminderField::completion, &AnyReminder::completionDate);
}

} // namespace

ChangeOntoStored changeOntoStored(
    const AnyReminder& stored, const AnyReminder& requested, const AnyReminder& read)
{
    ChangeOntoStored change { stored, {} };
    forEachField([&](ReminderField field, auto member) {
        // Nothing is written where the person left the field as read, or where the stored value
        // already equals theirs: read "A" and requested "A", or requested "B" with "B" stored.
        if (requested.*member == read.*member || stored.*member == requested.*member)
            return;
        // Stored still as read means no one else changed it, so read "A", requested "B" and stored
        // "A" give "B"; with stored "C" the result keeps "C" and the field is named as changed
        // elsewhere.
        if (stored.*member == read.*member)
            change.result.*member = requested.*member;
        else
            change.changedElsewhere.insert(field);
    });
    return change;
}

std::set<ReminderField> differingFields(const AnyReminder& one, const AnyReminder& other)
{
    std::set<ReminderField> fields;
    forEachField([&](ReminderField field, auto member) {
        if (one.*member != other.*member)
            fields.insert(field);
    });
    return fields;
}

AnyReminder mergedChange(
    const AnyReminder& stored, const AnyReminder& requested, const AnyReminder* read)
{
    // With no read version the person's fields cannot be told from the others.
    if (!read)
        return requested;
    ChangeOntoStored change = changeOntoStored(stored, requested, *read);
    // Conflicting fields take the person's value as well, so the result is the stored reminder
    // with every field the person changed laid over it.
    forEachField([&](ReminderField field, auto member) {
        if (change.changedElsewhere.contains(field))
            change.result.*member = requested.*member;
    });
    return change.result;
}

const std::vector<ReminderField>& reminderFields()
{
    static const std::vector<ReminderField> fields { ReminderField::start, ReminderField::due,
        ReminderField::title, ReminderField::list, ReminderField::completion };
    return fields;
}

bool sameField(const AnyReminder& a, const AnyReminder& b, ReminderField field)
{
    switch (field) {
    case ReminderField::start:
        return a.startDateComponents == b.startDateComponents;
    case ReminderField::due:
        return a.dueDateComponents == b.dueDateComponents;
    case ReminderField::title:
        return a.title == b.title;
    case ReminderField::list:
        return a.listID == b.listID;
    case ReminderField::completion:
        // Completion, and any value outside the enum, falls through to comparing completionDate.
        break;
    }
    return a.completionDate == b.completionDate;
}

void takeField(AnyReminder& to, const AnyReminder& from, ReminderField field)
{
    switch (field) {
    case ReminderField::start:
        to.startDateComponents = from.startDateComponents;
        return;
    case ReminderField::due:
        to.dueDateComponents = from.dueDateComponents;
        return;
    case ReminderField::title:
        to.title = from.title;
        return;
    case ReminderField::list:
        to.listID = from.listID;
        return;
    case ReminderField::completion:
        to.completionDate = from.completionDate;
        return;
    }
}

std::vector<ReminderField> changedFields(const AnyReminder& from, const AnyReminder& changed)
{
    std::vector<ReminderField> fields;
    for (const ReminderField field : reminderFields()) {
        if (!sameField(from, changed, field))
            fields.push_back(field);
    }
    return fields;
}

bool changedElsewhereToo(
    const AnyReminder& stored, const AnyReminder& changed, const AnyReminder& from)
{
    // The person's version is passed as requested and `from` as read; only the conflict set is
    // used, never the result.
    return !changeOntoStored(stored, changed, from).changedElsewhere.empty();
}

bool holdsChange(const AnyReminder& stored, const AnyReminder& changed, const AnyReminder& from)
{
    // A reminder the person did not change at all gives an empty loop and so true.
    for (const ReminderField field : changedFields(from, changed)) {
        if (!sameField(stored, changed, field))
            return false;
    }
    return true;
}

ReadReminders LastReadReminders::versionsOf(const ReminderSet& reminders) const
{
    ReadReminders versions;
    for (const AnyReminder& reminder : reminders) {
        // What was created, updated or deleted since the last read wins over the read set; a
        // deleted id gets no version, and an id found in neither gets none either.
        if (auto since = m_since.find(reminder.id); since != m_since.end()) {
            if (since->second)
                versions.emplace(reminder.id, **since->second);
            continue;
        }
        // Of two read versions of one id, the later in the set's order.
        if (const auto [first, last] = remindersWithID(m_read, reminder.id); first != last)
            versions.emplace(reminder.id, *std::prev(last));
    }
    return versions;
}

void LastReadReminders::observe(const RemindersItemsAction& action)
{
    auto remember = [this](const ReminderSet& reminders) {
        for (auto it = reminders.begin(); it != reminders.end(); ++it)
            m_since.insert_or_assign(it->id, it.element());
    };
    // A successful read starts over, since the new set already shows what changed before it; a
    // failed read changes nothing.
    if (auto read = action.asRead()) {
        if (auto value = read->successValue()) {
            m_read = *value;
            m_since.clear();
        }
    } else if (auto create = action.asCreate()) {
        if (auto value = create->successValue())
            remember(*value);
    } else if (auto update = action.asUpdate(); update && update->asSubmit()) {
        remember(update->asSubmit()->input);
    } else if (auto remove = action.asDelete(); remove && remove->asSubmit()) {
        for (const std::string& identifier : remove->asSubmit()->input)
            m_since.insert_or_assign(identifier, std::nullopt);
    }
}

} // namespace tidemark

/*
 * Turns the current and past reminder lists into one flat run of header and reminder rows, gives
 * each row a key, and works out the remove, insert and move steps that carry one key list to
 * another, so that a list model keeps the rows whose keys stay. The other functions are small
 * helpers the row views call: the divider and context-menu rules, the actions a focus move sends,
 * a title edit written back into a list, and the localized texts for read-out, failures, undo
 * refusals, buttons and headers. None of them keeps state between calls.
 */
#include "menubar/PopoverListRows.hpp"

#include "platform/foundation/StringTables.hpp"

#include <algorithm>
#include <unordered_set>

namespace tidemark {

std::vector<PopoverListRow> popoverListRows(
    const ReminderList& currentItems, const ReminderList& pastItems)
{
    std::vector<PopoverListRow> rows;
    // One row per reminder plus at most two headers, so the vector never grows while it is filled.
    rows.reserve(currentItems.size() + pastItems.size() + 2);
    auto section = [&rows](PopoverListSection which, const ReminderList& items) {
        if (items.empty())
            return;
        rows.push_back({ PopoverListRow::Kind::header, which, {} });
        for (const auto& reminder : items)
            rows.push_back({ PopoverListRow::Kind::reminder, which, reminder.id });
    };
    section(PopoverListSection::current, currentItems);
    section(PopoverListSection::past, pastItems);
    return rows;
}

std::string popoverListRowKey(const PopoverListRow& row)
{
    // A reminder's key starts with 'r' and a header's with 'h', so none can equal the other.
    if (row.kind == PopoverListRow::Kind::reminder)
        return "r" + row.id;
    // Header keys differ by section alone, so a section's header keeps its row while its reminders
    // change.
    return row.section == PopoverListSection::current ? "hcurrent" : "hpast";
}

std::vector<PopoverListEdit> popoverListEdits(
    const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    using Edit = PopoverListEdit;
    std::vector<Edit> edits;
    // Equal lists, two empty ones among them, need no step.
    if (before == after)
        return edits;

    // Removals, bottom up, in runs.
    const std::unordered_set<std::string_view> kept(after.begin(), after.end());
    std::vector<std::string_view> rows(before.begin(), before.end());
    // `end` is one past the rows not yet looked at. Working upward means a removal never shifts a
    // row still to be looked at. Example: before [a,b,c,d], after [a,d]: d is kept, then b and c
    // make one run, giving remove row 1 count 2, and rows become [a,d].
    for (int end = int(rows.size()); end > 0;) {
        if (kept.contains(rows[std::size_t(end - 1)])) {
            --end;
            continue;
        }
        int start = end - 1;
        while (start > 0 && !kept.contains(rows[std::size_t(start - 1)]))
            --start;
        edits.push_back({ Edit::Kind::remove, start, end - start, 0 });
        // `rows` follows what the model holds after each step, so every later index counts in the
        // list as it then is.
        rows.erase(rows.begin() + start, rows.begin() + end);
        end = start;
    }

    // Insertions and moves, top down: row i takes the key `after[i]`.
    const std::unordered_set<std::string_view> present(rows.begin(), rows.end());
    std::size_t i = 0;
    while (i < after.size()) {
        const std::string_view key = after[i];
        if (i < rows.size() && rows[i] == key) {
            ++i;
            continue;
        }
        // A run of new keys next to one another is one insertion. Example: rows [a,d], after
        // [a,x,y,d]: at i=1, x and y are new and d is not, giving insert row 1 count 2.
        if (!present.contains(key)) {
            std::size_t end = i + 1;
            while (end < after.size() && !present.contains(after[end]))
                ++end;
            edits.push_back({ Edit::Kind::insert, int(i), int(end - i), 0 });
            rows.insert(rows.begin() + std::ptrdiff_t(i), after.begin() + std::ptrdiff_t(i),
                after.begin() + std::ptrdiff_t(end));
            i = end;
            continue;
        }
        // A kept key further down: bring it up.
        const auto found = std::find(rows.begin() + std::ptrdiff_t(i), rows.end(), key);
        const int from = int(found - rows.begin());
        edits.push_back({ Edit::Kind::move, from, 1, int(i) });
        std::rotate(rows.begin() + std::ptrdiff_t(i), found, found + 1);
        ++i;
    }
    return edits;
}

bool popoverRowShowsDivider(bool isLastOfSection, bool isSelected, bool nextIsSelected)
{
    // A selected row is drawn highlighted, so no divider touches it from above or below.
    return !isLastOfSection && !isSelected && !nextIsSelected;
}

PopoverRowContextMenu popoverRowContextMenu(
    const std::set<std::string>& selection, const std::string& rowID, std::size_t itemCount)
{
    PopoverRowContextMenu menu;
    // Without a selection the clicked row counts as the one reminder the entry removes.
    menu.content.selectionCount = selection.empty() ? 1 : selection.size();
    menu.content.itemCount = itemCount;
    menu.content.hasRemoveSelectedAction = true;
    menu.targets = selection.empty() ? std::set<std::string> { rowID } : selection;
    return menu;
}

std::vector<PopoverListContainerView::Action> popoverFocusChange(
    const std::optional<AnyReminder>& left, const std::optional<std::string>& enteredID,
    const std::set<std::string>& selection)
{
    using Action = PopoverListContainerView::Action;
    std::vector<Action> actions;
    // The commit goes first. Its edited value is sent as a one-reminder update.
    if (left)
        actions.push_back(Action::Update { { *left } });
    if (enteredID) {
        // After a commit only the entered row is selected; otherwise it joins the selection, and
        // the set keeps it once if it was already in it.
        std::set<std::string> selected = left ? std::set<std::string> {} : selection;
        selected.insert(*enteredID);
        actions.push_back(Action::Selection { std::move(selected) });
    }
    return actions;
}

AnyReminder withTitle(AnyReminder reminder, const std::string& title)
{
    reminder.title = title;
    return reminder;
}

ReminderList replacingReminder(const ReminderList& list, AnyReminder edited)
{
    // The lists hold one reminder of each id.
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Only the matching slot gets a new shared reminder. When no reminder has that id, the
        // list comes back unchanged.
        if (list[i].id == edited.id)
            return list.replacing(i, SharedReminder(std::move(edited)));
    }
    return list;
}

std::string popoverRowAccessibleText(const std::string& title,
    const std::optional<TimeView::Phrase>& relativeLine,
    const std::optional<TimeView::Phrase>& absoluteLine)
{
    std::string text = title;
    auto append = [&text](const std::string& part) {
        if (part.empty())
            return;
        // Empty parts are skipped and commas go only between parts, so an untitled row with only
        // "in 5 minutes" reads "in 5 minutes".
        if (!text.empty())
            text += ", ";
        text += part;
    };
    if (relativeLine)
        append(relativeLine->text());
    if (absoluteLine)
        append(absoluteLine->text());
    return text;
}

std::string popoverFailureText(const FailedReminderChange& change)
{
    // What failed, then why in the person's terms; an error that knows no more than that it
    // failed still says what can be done.
    const std::string reason
        = change.error.messageOr(localized("Localizable", "failure_unexpected_label"));
    const std::string& title = change.reminder.title;
    // An untitled reminder is named by the same placeholder its row shows.
    const std::string named = title.empty() ? TimeView::titlePlaceholder() : title;
    switch (actOf(change)) {
    case ReminderChangeAct::save:
        // A failed creation names no title, only the reason.
        return localized("Reminders", "failed_create_phrase %@", reason);
    case ReminderChangeAct::edit:
        return localized("Reminders", "failed_update_phrase %@ %@", named, reason);
    case ReminderChangeAct::snooze:
        return localized("Reminders", "failed_snooze_phrase %@ %@", named, reason);
    case ReminderChangeAct::removal:
        // A removal leaves the switch and takes the delete phrase below it.
        break;
    }
    return localized("Reminders", "failed_delete_phrase %@ %@", named, reason);
}

std::string popoverUndoRefusalText(const UndoRefusal& refusal)
{
    std::string text;
    // At most `popoverUndoRefusalsNamed` lines: with 5 refused reminders, 3 are named and one more
    // line counts the other 2.
    const std::size_t named = std::min(refusal.reminders.size(), popoverUndoRefusalsNamed);
    for (std::size_t i = 0; i < named; ++i) {
        const UndoRefusal::Reminder& reminder = refusal.reminders[i];
        const std::string reason
            = reminder.error.messageOr(localized("Localizable", "failure_unexpected_label"));
        if (!text.empty())
            text += '\n';
        // An untitled reminder gets a phrase that takes the reason alone.
        if (reminder.title.empty())
            text += localized("Reminders",
                refusal.redo ? "failed_redo_untitled_phrase %@" : "failed_undo_untitled_phrase %@",
                reason);
        else
            text += localized("Reminders",
                refusal.redo ? "failed_redo_phrase %@ %@" : "failed_undo_phrase %@ %@",
                reminder.title, reason);
    }
    if (refusal.reminders.size() > named)
        text += '\n'
            + localized("Reminders", "unsaved_quit_more %d", refusal.reminders.size() - named);
    return text;
}

std::string popoverRetryLabel()
{
    return localized("Reminders", "failed_retry_label");
}

std::string popoverDiscardLabel()
{
    return localized("Reminders", "failed_discard_label");
}

std::string popoverSectionTitle(PopoverListSection section)
{
    return localized("Reminders",
        section == PopoverListSection::current ? "current_reminders_label"
                                               : "past_reminders_label");
}

} // namespace tidemark

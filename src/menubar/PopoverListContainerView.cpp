#include "menubar/PopoverListContainerView.hpp"

#include "menubar/ArchivedReminders.hpp"

#include <algorithm>
#include <map>
#include <string_view>

namespace tidemark {

std::vector<const SharedReminder*> popoverListPoolOf(const ReminderSet& stored,
    const SubmittedValues<ReminderSet>& submitted, const std::optional<ReminderSet>& editing)
{
    // Later layers replace earlier ones with the same id, so a reminder is never listed
    // twice, whichever versions of it the store and its pending requests hold; the pool is
    // in id order. The ids are viewed where the reminders keep them: nothing is copied.
    std::map<std::string_view, const SharedReminder*> newer;
    auto layer = [&newer](const ReminderSet& reminders) {
        const auto end = reminders.end();
        for (auto it = reminders.begin(); it != end; ++it)
            newer.insert_or_assign(std::string_view(it->id), &it.element());
    };
    if (submitted.create)
        layer(*submitted.create);
    if (submitted.update)
        layer(*submitted.update);
    if (editing)
        layer(*editing);

    // The pending and edited layers are few; the stored reminders, many, are walked once in
    // step with them. A set of reminders is ordered by id first, so each id's versions stand
    // together and the greatest of them last.
    std::vector<const SharedReminder*> pool;
    pool.reserve(stored.size() + newer.size());
    auto next = newer.begin();
    const auto end = stored.end();
    for (auto it = stored.begin(); it != end;) {
        const std::string_view id = it->id;
        const SharedReminder* greatest = &it.element();
        while (++it != end && it->id == id)
            greatest = &it.element();
        for (; next != newer.end() && next->first < id; ++next)
            pool.push_back(next->second);
        if (next != newer.end() && next->first == id)
            pool.push_back((next++)->second);
        else
            pool.push_back(greatest);
    }
    for (; next != newer.end(); ++next)
        pool.push_back(next->second);
    return pool;
}

std::vector<AnyReminder> popoverListPool(const ReminderSet& stored,
    const SubmittedValues<ReminderSet>& submitted, const std::optional<ReminderSet>& editing)
{
    std::vector<AnyReminder> pool;
    for (const SharedReminder* reminder : popoverListPoolOf(stored, submitted, editing))
        pool.push_back(**reminder);
    return pool;
}

PopoverListSplit splitPopoverListOf(
    const std::vector<const SharedReminder*>& pool, bool hideItemsWithNoDueDate, Date now)
{
    struct Dated {
        Date due;
        const SharedReminder* reminder;
    };
    std::vector<const SharedReminder*> undated;
    std::vector<Dated> current;
    std::vector<Dated> past;
    for (const SharedReminder* reminder : pool) {
        // A task due all day is listed with the current ones until its day ends, and
        // ordered by then: it is due before the next day's, after the day's timed ones.
        const auto end = dueEndDate(**reminder);
        if (!end) {
            if (!hideItemsWithNoDueDate)
                undated.push_back(reminder);
        } else if (*end > now) {
            current.push_back({ *end, reminder });
        } else if (*end < now) {
            past.push_back({ *end, reminder });
        }
    }
    // Latest due first, stable; the current list is then reversed, which puts the undated
    // reminders (sorted after every dated one) at its head.
    auto latestFirst = [](const Dated& a, const Dated& b) { return a.due > b.due; };
    std::stable_sort(current.begin(), current.end(), latestFirst);
    std::stable_sort(past.begin(), past.end(), latestFirst);

    std::vector<SharedReminder> currentItems;
    currentItems.reserve(undated.size() + current.size());
    for (auto it = undated.rbegin(); it != undated.rend(); ++it)
        currentItems.push_back(**it);
    for (auto it = current.rbegin(); it != current.rend(); ++it)
        currentItems.push_back(*it->reminder);
    std::vector<SharedReminder> pastItems;
    pastItems.reserve(past.size());
    for (const auto& dated : past)
        pastItems.push_back(*dated.reminder);
    return { ReminderList(std::move(currentItems)), ReminderList(std::move(pastItems)) };
}

PopoverListSplit splitPopoverList(
    const std::vector<AnyReminder>& pool, bool hideItemsWithNoDueDate, Date now)
{
    const std::vector<SharedReminder> shared(pool.begin(), pool.end());
    std::vector<const SharedReminder*> pointers;
    pointers.reserve(shared.size());
    for (const auto& reminder : shared)
        pointers.push_back(&reminder);
    return splitPopoverListOf(pointers, hideItemsWithNoDueDate, now);
}

bool popoverListIsEmpty(
    const std::vector<const SharedReminder*>& pool, bool hideItemsWithNoDueDate, Date now)
{
    return std::none_of(pool.begin(), pool.end(), [&](const SharedReminder* reminder) {
        const auto due = dueEndDate(**reminder);
        return due ? *due != now : !hideItemsWithNoDueDate;
    });
}

bool popoverListIsEmpty(const ReminderSet& stored, const SubmittedValues<ReminderSet>& submitted,
    const std::optional<ReminderSet>& editing, bool hideItemsWithNoDueDate, Date now)
{
    // The pool's layers from the newest down; in a layer the greatest version of an id wins,
    // as in the pool. An id seen once is settled by the version seen then.
    const ReminderSet* layers[] = {
        editing ? &*editing : nullptr,
        submitted.update ? &*submitted.update : nullptr,
        submitted.create ? &*submitted.create : nullptr,
        &stored,
    };
    std::set<std::string_view> seen;
    for (const auto* layer : layers) {
        if (!layer)
            continue;
        for (auto it = layer->rbegin(); it != layer->rend(); ++it) {
            if (!seen.insert(it->id).second)
                continue;
            const auto due = dueEndDate(*it);
            if (due ? *due != now : !hideItemsWithNoDueDate)
                return false;
        }
    }
    return true;
}

std::optional<Date> popoverListNextTransition(
    const std::vector<const SharedReminder*>& pool, Date listedAt)
{
    std::optional<Date> next;
    for (const SharedReminder* reminder : pool) {
        const auto due = dueEndDate(**reminder);
        if (due && *due >= listedAt && (!next || *due < *next))
            next = due;
    }
    return next;
}

std::optional<Date> popoverListNextTransition(
    const RemindersStore& store, const std::optional<ReminderSet>& editing, Date listedAt)
{
    const auto& items = store.items;
    const auto withFailures
        = submittedWithFailures(items.value, items.submittedValues, store.failedItems);
    return popoverListNextTransition(
        popoverListPoolOf(
            items.value, withFailures ? *withFailures : items.submittedValues, editing),
        listedAt);
}

PopoverListContainerView::Action popoverListRemoval(const PopoverListContainerView::State& state,
    const std::set<std::string>& ids, const Clock& clock)
{
    using Action = PopoverListContainerView::Action;
    if (state.removalMode == ReminderRemovalMode::delete_)
        return Action::Delete { ids };
    std::vector<AnyReminder> removed;
    std::set<std::string_view> listed;
    for (const auto* list : { &state.currentItems, &state.pastItems }) {
        for (const auto& reminder : *list) {
            if (ids.contains(reminder.id)) {
                removed.push_back(reminder);
                listed.insert(reminder.id);
            }
        }
    }
    for (const auto& reminder : state.selectedItems) {
        if (ids.contains(reminder.id) && !listed.contains(reminder.id))
            removed.push_back(reminder);
    }
    return Action::Update { archivedCopies(removed, clock) };
}

std::optional<SubmittedValues<ReminderSet>> submittedWithFailures(const ReminderSet& stored,
    const SubmittedValues<ReminderSet>& submitted,
    const std::map<std::string, FailedReminderChange>& failures)
{
    if (failures.empty())
        return std::nullopt;
    auto merged = submitted;
    for (const auto& [id, change] : failures) {
        const bool listed = change.operation == FailedReminderChange::Operation::create
            || (change.operation == FailedReminderChange::Operation::update
                && !findReminder(stored, id));
        if (!listed)
            continue;
        if (!merged.create)
            merged.create.emplace();
        merged.create->insert(change.reminder);
    }
    return merged;
}

std::set<std::string> failedCreationIDs(
    const PopoverListContainerView::State& state, const std::set<std::string>& ids)
{
    std::set<std::string> failed;
    for (const auto& id : ids) {
        auto found = state.failures.find(id);
        if (found != state.failures.end()
            && found->second.operation == FailedReminderChange::Operation::create)
            failed.insert(id);
    }
    return failed;
}

std::vector<PopoverListContainerView::Action> popoverListDragActions(
    const std::optional<Rect>& frame, DragGesturePhase phase, const AnyDragGestureValue& value)
{
    using Action = PopoverListContainerView::Action;
    std::vector<Action> actions;
    if (frame)
        actions.push_back(Action::DragGestureSourceFrame { *frame });
    actions.push_back(Action::DragGestureStatus { phase });
    actions.push_back(Action::DragGestureValue { value });
    return actions;
}

} // namespace tidemark

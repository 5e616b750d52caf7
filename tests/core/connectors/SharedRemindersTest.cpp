#include "ConnectorsTestSupport.hpp"

#include "core/connectors/MenuBarConnectors.hpp"
#include "core/connectors/SettingsConnectors.hpp"
#include "menubar/PopoverListRows.hpp"

#include <gmock/gmock.h>

#include <set>
#include <string>

using namespace tidemark;
using namespace tidemark::Connectors;
using test::ConnectorsTest;
using test::reminder;

namespace {

constexpr int reminderCount = 10000;

class SharedReminders : public ConnectorsTest {
protected:
    // `reminderCount` reminders, a fifth of them past, every one with a title.
    ReminderSet manyReminders() const
    {
        std::set<AnyReminder> reminders;
        for (int i = 0; i < reminderCount; ++i) {
            const double due = 60.0 * (i - reminderCount / 5) + 30;
            reminders.insert(reminder("r" + std::to_string(100000 + i), in(due), "title"));
        }
        return ReminderSet(std::move(reminders));
    }

    static long copies() { return CopyCount<AnyReminder>::copies(); }
};

// Typing into a row's title goes through the store on every character, and every view that
// holds the reminders derives its state again: with the reminders shared, none of them is
// copied on the way but the one the row edits.
TEST_F(SharedReminders, ACharacterTypedIntoATitleCopiesOnlyTheEditedReminder)
{
    auto store = makeStore();
    store->dispatch(readItems(manyReminders()));
    auto list = store->connect(PopoverListConnector {});
    auto popover = store->connect(PopoverViewConnector {});
    auto toolbar = store->connect(PopoverToolbarConnector { clock });
    auto command = store->connect(RemoveSelectedCommandConnector { clock });
    auto statusItem = store->connect(StatusItemConnector { clock, calendar });
    auto removal = store->connect(AutomaticRemindersRemovalConnector { clock, calendar });
    test::drainMainQueue();
    ASSERT_EQ(list->state().currentItems.size() + list->state().pastItems.size(),
        std::size_t(reminderCount));

    struct Case {
        const char* name;
        PopoverListSection section;
        std::size_t row;
        std::string title;
    };
    const Case cases[] = {
        { "a first character into a current row", PopoverListSection::current, 5, "titleA" },
        { "a second character into the same row", PopoverListSection::current, 5, "titleAB" },
        { "a character into a past row", PopoverListSection::past, 7, "titleC" },
    };
    for (const auto& c : cases) {
        const bool current = c.section == PopoverListSection::current;
        const ReminderList& shown = current ? list->state().currentItems : list->state().pastItems;
        const std::string id = shown[c.row].id;
        const long before = copies();
        // What the row's title field hands the list: the section with the edited reminder.
        ReminderList edited = replacingReminder(shown, withTitle(shown[c.row], c.title));
        if (current)
            list->dispatch(PopoverListContainerView::Action::CurrentItems { std::move(edited) });
        else
            list->dispatch(PopoverListContainerView::Action::PastItems { std::move(edited) });
        test::drainMainQueue();
        EXPECT_EQ(copies() - before, 1) << c.name;

        const ReminderList& after = current ? list->state().currentItems : list->state().pastItems;
        EXPECT_EQ(after[c.row].id, id) << c.name << ": a title moves no row";
        EXPECT_EQ(after[c.row].title, c.title) << c.name;
        ASSERT_TRUE(store->state().reminders.editing) << c.name;
        EXPECT_EQ(store->state().reminders.editing->size(), 1u)
            << c.name << ": only the reminder that differs is held as edited";
        // The states that hold the whole set hold the store's, not an equal one.
        EXPECT_TRUE(removal->state().items.isSame(store->state().remindersStore.items.value))
            << c.name;
        EXPECT_TRUE(statusItem->state().automaticRemindersRemoval.items.isSame(
            store->state().remindersStore.items.value))
            << c.name;
        EXPECT_TRUE(command->state().items.isSame(store->state().remindersStore.items.value))
            << c.name;
    }
    EXPECT_FALSE(popover->state().isEmpty);
    EXPECT_EQ(toolbar->state().selectionCount, 0);
}

} // namespace

#include "ConnectorsTestSupport.hpp"

#include "core/connectors/RootActions.hpp"
#include "core/connectors/ScrollEntryConnectors.hpp"
#include "core/connectors/TimeEntryConnectors.hpp"
#include "entry/CardSave.hpp"
#include "support/AppTestStore.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

using namespace tidemark;
using namespace tidemark::Connectors;
using test::ConnectorsTest;
using test::reminder;

namespace {

enum class Card { pull, scroll };

// What happens to a card, one step at a time: what the person does on it, what the data
// source answers, and what else hides it.
enum class Step {
    save,
    cancel,
    // Anything else hides the card (the popover opens, the window is taken away).
    hidden,
    made,
    refused,
    // Another pull begins while the card shows: it hides the card and brings its own entry.
    secondPull,
};

// The steps' names, in the order of Step, for the failures' trace.
constexpr std::array stepNames { "save", "cancel", "hidden", "made", "refused", "second pull" };

// One card over the real root store, wired as its widget wires it: the card's entry read
// through its connector from the store as it stands, its actions mapped by the same
// connector, and each new state handed to the rule. What the rule does is written down as
// it goes ("mark first", "create first", "close").
class CardUnderTest {
public:
    CardUnderTest(test::AppTestStore& store, Card card, std::shared_ptr<ManualClock> clock)
        : m_store(store)
        , m_card(card)
        , m_scroll { std::move(clock) }
        , m_rule(
              {
                  .current = [this] { return entry(); },
                  .markHandled =
                      [this](const std::string& id) {
                          m_done.push_back("mark " + id);
                          send(m_card == Card::pull
                                  ? m_pull.mapAction(
                                      DragDataEntryConnectingView::Action::SaveID { id })
                                  : m_scroll.mapAction(YoyoScrollFrontView::Action::SaveID { id }));
                      },
                  .create =
                      [this](const AnyReminder& reminder) {
                          m_done.push_back("create " + reminder.id);
                          send(m_card == Card::pull
                                  ? m_pull.mapAction(
                                      DragDataEntryConnectingView::Action::Save { reminder })
                                  : m_scroll.mapAction(
                                      YoyoScrollFrontView::Action::Save { reminder }));
                      },
                  .close = [this] { close(); },
              },
              card == Card::pull ? CardSave::WhenHidden::isGone : CardSave::WhenHidden::closes,
              presented())
    {
    }

    const std::vector<std::string>& done() const { return m_done; }
    CardSave& rule() { return m_rule; }

    CardEntry entry() const
    {
        if (m_card == Card::pull)
            return cardEntry(m_pull.mapState(m_store.state()));
        const auto state = m_scroll.mapState(m_store.state());
        CardEntry entry = cardEntry(state);
        entry.entryOpen = state.dataEntryIsPresented;
        return entry;
    }

    // Whether the card's presentation is on, as its view state says.
    bool presented() const
    {
        const auto& yoyo = m_store.state().view.yoyo;
        return m_card == Card::pull ? yoyo.drag.isPresented : yoyo.scroll.isPresented;
    }
    // Whether the card still shows its entry to the person.
    bool showsEntry() const
    {
        const auto& yoyo = m_store.state().view.yoyo;
        return m_card == Card::pull ? yoyo.drag.isPresented
                                    : yoyo.scroll.isPresented && yoyo.scroll.dataEntryIsPresented;
    }
    // What the card writes under its title.
    std::optional<std::string> saveFailure() const
    {
        return m_card == Card::pull ? m_pull.mapState(m_store.state()).saveFailure
                                    : m_scroll.mapState(m_store.state()).saveFailure;
    }

    // An action from elsewhere than the card.
    void send(AppAction action)
    {
        m_store.store()->dispatch(action);
        ++m_sent;
    }

    // The store's state reaches the card's view, as its subscription hands it on; the actions
    // sent straight into the store so far are taken as they came.
    void deliver()
    {
        m_rule.presentationChanged(presented());
        m_store.skipReceivedActions(std::exchange(m_sent, 0));
    }

    // Another pull or window hides the card.
    void hide()
    {
        send(m_card == Card::pull ? root::yoyoDrag(YoyoDragAction::IsPresented { false })
                                  : root::yoyoScroll(YoyoScrollAction::IsPresented { false }));
    }

private:
    // The card goes: the pull's card ends its presentation; the scroll card ends its data
    // entry, and its collapse, once at rest, the entry's window.
    void close()
    {
        m_done.emplace_back("close");
        if (m_card == Card::pull) {
            send(m_pull.mapAction(DragDataEntryConnectingView::Action::IsPresented { false }));
            return;
        }
        send(m_scroll.mapAction(YoyoScrollFrontView::Action::DataEntryIsPresented { false }));
        send(m_scroll.mapAction(YoyoScrollFrontView::Action::IsPresented { false }));
    }

    test::AppTestStore& m_store;
    Card m_card;
    DragDataEntryConnector m_pull;
    YoyoScrollFrontConnector m_scroll;
    std::vector<std::string> m_done;
    std::size_t m_sent = 0;
    CardSave m_rule;
};

class CardSaveRule : public ConnectorsTest { };

} // namespace

// Each card's save rule over the root store, one script of steps at a time: what it creates,
// when the card goes, and what the card keeps on a refusal. The two cards differ only where
// one is hidden by anything else: the pull's card is gone with its presentation, the scroll
// card still closes its data entry, also while it waited for an answer.
TEST_F(CardSaveRule, DecidesWhatIsCreatedWhenTheCardGoesAndWhatARefusalKeeps)
{
    struct End {
        bool showsEntry;
        bool saysFailure;
        bool awaitsAnswer;
        // The popover's list holds the entry as a failed row.
        bool failedRow;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> pull;
        std::vector<std::string> scroll;
        End end;
    };
    const std::vector<std::string> saved { "mark first", "create first" };
    const std::vector<std::string> savedAndClosed { "mark first", "create first", "close" };
    // Saved, refused, and saved again.
    const std::vector<std::string> savedTwice { "mark first", "create first", "mark first",
        "create first" };
    const std::vector<std::string> savedTwiceAndClosed { "mark first", "create first", "mark first",
        "create first", "close" };
    const std::vector<Case> cases {
        { "saved, made: the card goes", { Step::save, Step::made }, savedAndClosed, savedAndClosed,
            { false, false, false, false } },
        { "saved: the card waits for the answer", { Step::save }, saved, saved,
            { true, false, true, false } },
        { "saved twice in one turn: created once", { Step::save, Step::save }, saved, saved,
            { true, false, true, false } },
        { "saved, made, then hidden: nothing more", { Step::save, Step::made, Step::hidden },
            savedAndClosed, savedAndClosed, { false, false, false, false } },
        { "hidden without saving: saved as it goes", { Step::hidden }, saved, savedAndClosed,
            { false, false, false, false } },
        { "cancelled: nothing created, not even when hidden after", { Step::cancel, Step::hidden },
            { "mark first", "close" }, { "mark first", "close" }, { false, false, false, false } },
        { "refused: the card stays with the entry and says why", { Step::save, Step::refused },
            saved, saved, { true, true, false, true } },
        { "refused, tried again, made: created anew and the card goes",
            { Step::save, Step::refused, Step::save, Step::made }, savedTwiceAndClosed,
            savedTwiceAndClosed, { false, false, false, false } },
        { "refused, let go: the card goes, the failed row keeps the entry",
            { Step::save, Step::refused, Step::cancel },
            { "mark first", "create first", "mark first", "close" },
            { "mark first", "create first", "mark first", "close" },
            { false, false, false, true } },
        { "refused, then hidden: saved once more as it goes, the failure the popover's",
            { Step::save, Step::refused, Step::hidden, Step::refused }, savedTwice,
            savedTwiceAndClosed, { false, false, false, true } },
        { "a second pull hides the card unsaved: it saves what it held", { Step::secondPull },
            saved, savedAndClosed, { false, false, false, false } },
        { "a second pull while the answer is awaited: created once",
            { Step::save, Step::secondPull, Step::made }, saved, savedAndClosed,
            { false, false, false, false } },
        { "a second pull after a refusal: saved once more, the failure the popover's",
            { Step::save, Step::refused, Step::secondPull, Step::refused }, savedTwice,
            savedTwiceAndClosed, { false, false, false, true } },
    };
    const Error full("database or disk is full", "The disk is full.");
    const AnyReminder first = reminder("first", in(300));
    const AnyReminder second = reminder("second", in(900));

    for (const Case& c : cases) {
        for (const Card card : { Card::pull, Card::scroll }) {
            SCOPED_TRACE(std::string(c.name) + (card == Card::pull ? " (pull)" : " (scroll)"));
            AppState state = initialState();
            state.dataEntry.editing = first;
            if (card == Card::pull) {
                state.view.yoyo.drag.isPresented = true;
            } else {
                state.view.yoyo.scroll.isPresented = true;
                state.view.yoyo.scroll.dataEntryIsPresented = true;
            }
            test::AppTestStore store(state, test::rootReducer(clock));
            CardUnderTest under(store, card, clock);
            std::vector<std::string> steps;
            for (const Step step : c.steps) {
                steps.emplace_back(stepNames.at(static_cast<std::size_t>(step)));
                SCOPED_TRACE("after " + testing::PrintToString(steps));
                switch (step) {
                case Step::save:
                    under.rule().save();
                    break;
                case Step::cancel:
                    under.rule().cancel();
                    break;
                case Step::hidden:
                    under.hide();
                    break;
                case Step::made:
                    under.send(actions::itemsAction(
                        RemindersItemsAction::create(RemindersItemsAction::CreateAction::success(
                            store.state().remindersStore.items.submittedValues.create.value_or(
                                ReminderSet {})))));
                    break;
                case Step::refused:
                    under.send(actions::itemsAction(RemindersItemsAction::create(
                        RemindersItemsAction::CreateAction::failure(full))));
                    break;
                case Step::secondPull:
                    under.hide();
                    under.deliver();
                    // The new pull's entry, and for the pull's card its own card again.
                    under.send(AppAction::DataEntry { DataEntryAction::Editing { second } });
                    if (card == Card::pull)
                        under.send(root::yoyoDrag(YoyoDragAction::IsPresented { true }));
                    break;
                }
                under.deliver();
            }
            EXPECT_EQ(under.done(), card == Card::pull ? c.pull : c.scroll);
            const bool secondCard = card == Card::pull
                && std::ranges::find(c.steps, Step::secondPull) != c.steps.end();
            EXPECT_EQ(under.showsEntry(), c.end.showsEntry || secondCard);
            EXPECT_EQ(under.saveFailure().has_value(), c.end.saysFailure);
            EXPECT_EQ(under.rule().awaitsAnswer(), c.end.awaitsAnswer);
            EXPECT_EQ(store.state().remindersStore.failedItems.contains(first.id), c.end.failedRow);
            if (c.end.showsEntry) {
                ASSERT_TRUE(store.state().dataEntry.editing);
                EXPECT_EQ(store.state().dataEntry.editing->id, first.id) << "the card kept it";
            }
            EXPECT_FALSE(store.state().remindersStore.failedItems.contains(second.id))
                << "the second pull's entry is its own card's";
        }
    }
}

// A card whose state says why nothing can be saved creates nothing on save and stays with
// what was typed; hidden by anything else, it still submits what it holds, so that the
// failure stands in the popover's list rather than nowhere.
TEST_F(CardSaveRule, ACardThatCannotSaveKeepsItsEntryAndStillSavesItAsItGoes)
{
    for (const Card card : { Card::pull, Card::scroll }) {
        SCOPED_TRACE(card == Card::pull ? "pull" : "scroll");
        AppState state = initialState();
        state.dataEntry.editing = reminder("first", in(300));
        state.reminders.services.dataSource = RemindersDataSource::appleReminders;
        state.reminders.services.appleReminders.authorization = AppleRemindersAuthorization::denied;
        state.view.yoyo.drag.isPresented = card == Card::pull;
        state.view.yoyo.scroll.isPresented = card == Card::scroll;
        state.view.yoyo.scroll.dataEntryIsPresented = card == Card::scroll;
        test::AppTestStore store(state, test::rootReducer(clock));
        CardUnderTest under(store, card, clock);
        ASSERT_TRUE(under.entry().cannotSave);

        under.rule().save();
        under.deliver();
        EXPECT_TRUE(under.done().empty());
        EXPECT_TRUE(under.showsEntry());

        under.hide();
        under.deliver();
        std::vector<std::string> expected { "mark first", "create first" };
        if (card == Card::scroll)
            expected.emplace_back("close");
        EXPECT_EQ(under.done(), expected);
    }
}

#include "AppTestSupport.hpp"

#include "core/connectors/RootActions.hpp"
#include "core/connectors/ScrollEntryConnectors.hpp"
#include "core/connectors/TimeEntryConnectors.hpp"
#include "entry/CardSave.hpp"
#include "entry/views/DragDataEntryConnectingWidget.hpp"
#include "entry/views/YoyoScrollFrontWidget.hpp"
#include "platform/ui/ManualFrameClock.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace tidemark;
using namespace tidemark::Connectors;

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

// One card's real widget (the pull's card, or the scroll card's front), offscreen, over the
// real root store, made as the windows make it: its view store through its connector, and the
// main store's state as it stands read through the same connector. What the card sends to the
// store is written down as it goes ("mark first", "create first", "close"); what the test
// itself sends is not.
class CardUnderTest {
public:
    CardUnderTest(AppState state, Card card, std::shared_ptr<ManualClock> clock)
        : m_card(card)
        , m_scroll { clock }
    {
        m_store = AppStore::make(std::move(state), test::rootReducer(clock),
            { [this](const AppState&, const AppAction& action) {
                if (!m_sending)
                    note(action);
                return rx::Publisher<AppAction>(rx::Empty<AppAction>());
            } });
        std::weak_ptr<AppStore> weak = m_store;
        if (card == Card::pull) {
            m_pullCard = std::make_unique<DragDataEntryConnectingWidget>(
                m_store->connect(m_pull), [weak, connector = m_pull] {
                    auto main = weak.lock();
                    return main ? connector.mapState(main->state())
                                : DragDataEntryConnectingView::State {};
                });
        } else {
            m_scrollCard = std::make_unique<YoyoScrollFrontWidget>(
                m_store->connect(m_scroll),
                [weak, connector = m_scroll] {
                    auto main = weak.lock();
                    return main ? connector.mapState(main->state()) : YoyoScrollFrontView::State {};
                },
                24.0, nullptr, &m_frames);
        }
        deliver();
    }

    const std::vector<std::string>& done() const { return m_done; }
    const AppState& state() const { return m_store->state(); }

    void save()
    {
        if (m_pullCard)
            m_pullCard->primaryAction();
        else
            m_scrollCard->save();
    }
    void cancel()
    {
        if (m_pullCard)
            m_pullCard->secondaryAction();
        else
            m_scrollCard->cancel();
    }
    // Whether the card waits for the data source's answer, as its widget says.
    bool awaitsAnswer() const
    {
        return m_pullCard ? cardEntry(m_pull.mapState(state())).awaitsSave && showsEntry()
                          : m_scrollCard->awaitsAnswer();
    }
    bool cannotSave() const
    {
        return m_card == Card::pull ? m_pull.mapState(state()).cannotSave.has_value()
                                    : m_scroll.mapState(state()).cannotSave.has_value();
    }

    // Whether the card still shows its entry to the person.
    bool showsEntry() const
    {
        const auto& yoyo = state().view.yoyo;
        return m_card == Card::pull ? yoyo.drag.isPresented
                                    : yoyo.scroll.isPresented && yoyo.scroll.dataEntryIsPresented;
    }
    // What the card writes under its title.
    std::optional<std::string> saveFailure() const
    {
        return m_card == Card::pull ? m_pull.mapState(state()).saveFailure
                                    : m_scroll.mapState(state()).saveFailure;
    }

    // An action from elsewhere than the card.
    void send(const AppAction& action)
    {
        m_sending = true;
        m_store->dispatch(action);
        m_sending = false;
    }

    // The store's state reaches the card's view, as its subscription hands it on.
    void deliver() { test::drainMainQueue(); }

    // Another pull or window hides the card.
    void hide()
    {
        send(m_card == Card::pull ? root::yoyoDrag(YoyoDragAction::IsPresented { false })
                                  : root::yoyoScroll(YoyoScrollAction::IsPresented { false }));
    }

private:
    // The card's own sends that the rule decides: the mark, the creation, and its going (the
    // pull's card ends its presentation, the scroll card its data entry).
    void note(const AppAction& action)
    {
        if (const auto* handled = caseAt<AppAction::DataEntry, DataEntryAction::Handled>(action)) {
            m_done.push_back("mark " + handled->id);
        } else if (const auto* items
            = caseAt<AppAction::RemindersStore, RemindersStoreAction::Items>(action)) {
            if (const auto* create = items->action.asCreate(); create && create->asSubmit()) {
                for (const AnyReminder& reminder : create->asSubmit()->input)
                    m_done.push_back("create " + reminder.id);
            }
        } else if (const auto* drag = caseAt<AppAction::View, ViewAction::Yoyo, YoyoAction::Drag,
                       YoyoDragAction::IsPresented>(action);
                   drag && !drag->isPresented) {
            m_done.emplace_back("close");
        } else if (const auto* entry = caseAt<AppAction::View, ViewAction::Yoyo, YoyoAction::Scroll,
                       YoyoScrollAction::DataEntryIsPresented>(action);
                   entry && !entry->dataEntryIsPresented) {
            m_done.emplace_back("close");
        }
    }

    Card m_card;
    DragDataEntryConnector m_pull;
    YoyoScrollFrontConnector m_scroll;
    ManualFrameClock m_frames;
    AppStoreRef m_store;
    bool m_sending = false;
    std::vector<std::string> m_done;
    std::unique_ptr<DragDataEntryConnectingWidget> m_pullCard;
    std::unique_ptr<YoyoScrollFrontWidget> m_scrollCard;
};

class CardSaveRule : public test::ShellFixture {
protected:
    AnyReminder reminder(std::string id, TimeInterval in) const
    {
        AnyReminder r { std::move(id), std::nullopt, std::nullopt, "title", "list", std::nullopt };
        setStartDate(r, dateByAdding(m_clock->now(), in - 600));
        setDueDate(r, dateByAdding(m_clock->now(), in));
        return r;
    }
    // The state with a card showing `entry`, as the root reducer leaves it.
    static AppState showing(AppState state, Card card, const AnyReminder& entry)
    {
        state.dataEntry.editing = entry;
        state.dataEntry.shown = entry.id;
        if (card == Card::pull) {
            state.view.yoyo.drag.isPresented = true;
        } else {
            state.view.yoyo.scroll.isPresented = true;
            state.view.yoyo.scroll.dataEntryIsPresented = true;
        }
        return state;
    }
};

} // namespace

// Each card's save rule, as each card's widget applies it over the root store, one script of
// steps at a time: what it creates, when the card goes, and what the card keeps on a refusal.
// The two cards differ only where one is hidden by anything else: the pull's card is gone with
// its presentation, the scroll card still closes its data entry, also while it waited for an
// answer.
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
    const AnyReminder first = reminder("first", 300);
    const AnyReminder second = reminder("second", 900);
    // The data source's answer to what is pending, naming it.
    const auto answer = [&](CardUnderTest& under, bool made) {
        using Create = RemindersItemsAction::CreateAction;
        const ReminderSet pending
            = under.state().remindersStore.items.submittedValues.create.value_or(ReminderSet {});
        under.send(actions::itemsAction(RemindersItemsAction::create(Create::answer(pending,
            made ? RequestResult<ReminderSet>::success(pending)
                 : RequestResult<ReminderSet>::failure(full)))));
    };

    for (const Case& c : cases) {
        for (const Card card : { Card::pull, Card::scroll }) {
            SCOPED_TRACE(std::string(c.name) + (card == Card::pull ? " (pull)" : " (scroll)"));
            CardUnderTest under(showing(initialState(), card, first), card, m_clock);
            std::vector<std::string> steps;
            for (const Step step : c.steps) {
                steps.emplace_back(stepNames.at(static_cast<std::size_t>(step)));
                SCOPED_TRACE("after " + testing::PrintToString(steps));
                switch (step) {
                case Step::save:
                    under.save();
                    break;
                case Step::cancel:
                    under.cancel();
                    break;
                case Step::hidden:
                    under.hide();
                    break;
                case Step::made:
                    answer(under, true);
                    break;
                case Step::refused:
                    answer(under, false);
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
            EXPECT_EQ(under.awaitsAnswer(), c.end.awaitsAnswer);
            EXPECT_EQ(under.state().remindersStore.failedItems.contains(first.id), c.end.failedRow);
            if (c.end.showsEntry) {
                ASSERT_TRUE(under.state().dataEntry.editing);
                EXPECT_EQ(under.state().dataEntry.editing->id, first.id) << "the card kept it";
            }
            EXPECT_FALSE(under.state().remindersStore.failedItems.contains(second.id))
                << "the second pull's entry is its own card's";
        }
    }
}

// A card that has not shown its entry yet (the pull's card before its presentation) saves
// nothing: the entry is no one's until the person saw it.
TEST_F(CardSaveRule, ACardNotYetPresentedSavesNothing)
{
    AppState state = initialState();
    state.dataEntry.editing = reminder("first", 300);
    CardUnderTest under(state, Card::pull, m_clock);
    under.send(root::yoyoDrag(YoyoDragAction::IsPresented { false }));
    under.deliver();
    EXPECT_TRUE(under.done().empty());
}

// A card whose state says why nothing can be saved creates nothing on save and stays with
// what was typed; hidden by anything else, it still submits what it holds, so that the
// failure stands in the popover's list rather than nowhere.
TEST_F(CardSaveRule, ACardThatCannotSaveKeepsItsEntryAndStillSavesItAsItGoes)
{
    for (const Card card : { Card::pull, Card::scroll }) {
        SCOPED_TRACE(card == Card::pull ? "pull" : "scroll");
        AppState state = showing(initialState(), card, reminder("first", 300));
        state.reminders.services.dataSource = RemindersDataSource::appleReminders;
        state.reminders.services.appleReminders.authorization = AppleRemindersAuthorization::denied;
        CardUnderTest under(state, card, m_clock);
        ASSERT_TRUE(under.cannotSave());

        under.save();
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

/*
 * Tests a store that applies its reducer to each action synchronously, then runs its middlewares
 * in order. A middleware answers with a publisher of follow-up actions, or with nullopt, which
 * ends the chain for that action. Follow-ups and derived-store states arrive only when the test
 * main queue is drained, and the store counts the answer publishers still live. Tally and
 * TallyAction are a minimal state and action; recording logs what each middleware saw.
 */
#include "core/Store.hpp"
#include "support/CopyCounter.hpp"
#include "support/TestMainQueue.hpp"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace tidemark;
using testing::ElementsAre;

namespace {

struct Tally {
    int count = 0;
    std::string label;
    bool operator==(const Tally&) const = default;
};

struct TallyAction {
    // followUp leaves the state unchanged in tallyReducer.
    enum class Kind { increment, setLabel, followUp } kind;
    std::string text;
    bool operator==(const TallyAction&) const = default;
};

TallyAction increment()
{
    return { TallyAction::Kind::increment, {} };
}
TallyAction setLabel(std::string text)
{
    return { TallyAction::Kind::setLabel, std::move(text) };
}

void tallyReducer(Tally& state, const TallyAction& action)
{
    switch (action.kind) {
    case TallyAction::Kind::increment:
        ++state.count;
        break;
    case TallyAction::Kind::setLabel:
        state.label = action.text;
        break;
    case TallyAction::Kind::followUp:
        break;
    }
}

using TallyStore = Store<Tally, TallyAction>;
using Middleware = TallyStore::Middleware;

// A middleware that records what it saw and answers with a fixed choice.
Middleware recording(std::vector<std::string>& log, std::string name,
    std::optional<rx::Publisher<TallyAction>> answer)
{
    // Logs name, the count after the reducer ran, and "inc" or the action's text; log is captured
    // by reference and must outlive the store.
    return [&log, name, answer](const Tally& state, const TallyAction& action) {
        log.push_back(name + ":" + std::to_string(state.count) + ":"
            + (action.kind == TallyAction::Kind::increment ? "inc" : action.text));
        return answer;
    };
}

} // namespace

TEST(Store, MiddlewaresRunInOrderAfterTheReducerAndStopAtOneWithoutAnAnswer)
{
    std::vector<std::string> log;
    // b answers nullopt, so c never runs for any action.
    auto store = TallyStore::make({}, tallyReducer,
        { recording(log, "a", rx::Empty<TallyAction>()), recording(log, "b", std::nullopt),
            recording(log, "c", rx::Empty<TallyAction>()) });
    int announcements = 0;
    auto token = store->willChange().sink([&](const rx::Unit&) { ++announcements; });

    store->dispatch(increment());
    EXPECT_THAT(log, ElementsAre("a:1:inc", "b:1:inc"))
        << "c is hidden behind b, which answered with no value";
    store->dispatch(setLabel("x"));
    EXPECT_EQ(announcements, 2)
        << "every dispatch announces a change, even one that changes nothing";
    // The Empty answers leave nothing on the main queue, so draining it reports zero.
    EXPECT_EQ(test::drainMainQueue(), 0u);
}

TEST(Store, NestedSynchronousDispatchIsSeenByLaterMiddlewares)
{
    std::vector<std::string> log;
    std::weak_ptr<TallyStore> weak;
    // The store does not exist yet when this middleware is made, so it reaches the store through
    // weak, set after make.
    Middleware nested
        = [&weak](const Tally&,
              const TallyAction& action) -> std::optional<rx::Publisher<TallyAction>> {
        if (action.kind == TallyAction::Kind::setLabel)
            weak.lock()->dispatch(increment());
        return rx::Empty<TallyAction>();
    };
    auto store = TallyStore::make(
        {}, tallyReducer, { nested, recording(log, "after", rx::Empty<TallyAction>()) });
    weak = store;

    store->dispatch(setLabel("go"));
    // The increment dispatched inside the setLabel chain finishes first, so "after" logs it with
    // count 1, then logs the outer action with the same count.
    EXPECT_THAT(log, ElementsAre("after:1:inc", "after:1:go"))
        << "the nested dispatch runs completely first; the outer action then sees its state";
}

TEST(Store, FollowUpActionsArriveLaterInEmissionOrder)
{
    std::vector<std::string> seen;
    Middleware answer
        = [](const Tally&, const TallyAction& action) -> std::optional<rx::Publisher<TallyAction>> {
        if (action.text == "start")
            return rx::merge(rx::Just(setLabel("first")), rx::Just(setLabel("second")));
        return rx::Empty<TallyAction>();
    };
    Middleware record
        = [&seen](const Tally&,
              const TallyAction& action) -> std::optional<rx::Publisher<TallyAction>> {
        seen.push_back(action.text);
        return rx::Empty<TallyAction>();
    };
    auto store = TallyStore::make({}, tallyReducer, { answer, record });

    store->dispatch(setLabel("start"));
    EXPECT_THAT(seen, ElementsAre("start"))
        << "follow-ups never run inside the dispatch that produced them";
    // The merged answer stays subscribed until its values are delivered from the main queue.
    EXPECT_EQ(store->liveSubscriptions(), 1u);
    test::drainMainQueue();
    EXPECT_THAT(seen, ElementsAre("start", "first", "second"));
    // The follow-ups are reduced in emission order, so the last label wins.
    EXPECT_EQ(store->state().label, "second");
    EXPECT_EQ(store->liveSubscriptions(), 0u) << "a finished publisher's token is dropped";
}

// A middleware's answer carrying a large value (a read of every reminder) reaches the state
// with one copy for the main queue and the one the reducer keeps: no other stage copies it.
TEST(Store, AnAnswersValueIsCopiedOnlyForTheQueueAndTheState)
{
    using test::CopyCounter;
    struct State {
        CopyCounter payload;
        int answers = 0;
        bool operator==(const State&) const = default;
    };
    struct Action {
        bool isAnswer = false;
        CopyCounter payload;
    };
    using PayloadStore = Store<State, Action>;
    auto reducer = [](State& state, const Action& action) {
        if (!action.isAnswer)
            return;
        // The one copy the reducer keeps; the other counted copy is the one made for the main
        // queue.
        state.payload = action.payload;
        ++state.answers;
    };
    PayloadStore::Middleware answer
        = [](const State&, const Action& action) -> std::optional<rx::Publisher<Action>> {
        if (action.isAnswer)
            return rx::Empty<Action>();
        // Answering actions return Empty, so only the first dispatch produces an answer.
        return rx::Just(Action { true, CopyCounter {} });
    };
    auto store = PayloadStore::make({}, reducer, { answer });

    CopyCounter::copies = 0;
    store->dispatch(Action {});
    test::drainMainQueue();
    EXPECT_EQ(store->state().answers, 1) << "the answer did not arrive";
    EXPECT_EQ(CopyCounter::copies, 2);
}

TEST(Store, TokensStayUntilTheirPublisherFinishes)
{
    rx::PassthroughSubject<TallyAction> subject;
    Middleware answer = [&subject](const Tally&,
                            const TallyAction&) -> std::optional<rx::Publisher<TallyAction>> {
        return subject.publisher();
    };
    auto store = TallyStore::make({}, tallyReducer, { answer });
    // Each dispatch subscribes again to the same subject, giving three live subscriptions.
    for (int i = 0; i < 3; ++i)
        store->dispatch(setLabel("x"));
    EXPECT_EQ(store->liveSubscriptions(), 3u);
    subject.send(increment());
    test::drainMainQueue();
    // One increment sent through the subject arrives once per subscription: three increments.
    EXPECT_EQ(store->state().count, 3) << "each live subscription delivers";
    subject.send(rx::Completion<rx::Never>::finished());
    test::drainMainQueue();
    EXPECT_EQ(store->liveSubscriptions(), 0u);
}

TEST(Store, DerivedStoreFollowsItsPartOnlyWhenItChanges)
{
    auto store = TallyStore::make({}, tallyReducer);
    // The child reads the count and turns its bool actions into increment.
    auto child = store->derived<int, bool>(
        [](const Tally& s) { return s.count; }, [](bool) { return increment(); });
    int childAnnouncements = 0;
    auto token = child->willChange().sink([&](const rx::Unit&) { ++childAnnouncements; });

    child->dispatch(true);
    EXPECT_EQ(store->state().count, 1) << "a child's action reaches the parent at once";
    EXPECT_EQ(child->state(), 0) << "the child sees its new state one main-queue turn later";
    test::drainMainQueue();
    EXPECT_EQ(child->state(), 1);

    const int before = childAnnouncements;
    store->dispatch(setLabel("unrelated"));
    test::drainMainQueue();
    // The label change leaves the count at 1, so the child announces nothing.
    EXPECT_EQ(childAnnouncements, before) << "an unchanged part is dropped";
}

TEST(Store, ADerivedStoresKeptStateStaysAsItWas)
{
    auto store = TallyStore::make({}, tallyReducer);
    auto child = store->derived<int, bool>(
        [](const Tally& s) { return s.count; }, [](bool) { return increment(); });
    // sharedState holds the state object the child had at that moment; later states are new
    // objects.
    const auto kept = child->sharedState();
    child->dispatch(true);
    test::drainMainQueue();
    EXPECT_EQ(child->state(), 1);
    EXPECT_EQ(*kept, 0) << "a new state is a new object";
}

TEST(Store, BindingsDispatchAndReadTheStore)
{
    auto store = TallyStore::make({}, tallyReducer);
    auto label = store->binding<std::string>([](const Tally& s) { return s.label; },
        [](const std::string& text) { return setLabel(text); });
    label.set("typed");
    // set dispatches, and the reducer runs before dispatch returns, so get already reads the new
    // label.
    EXPECT_EQ(label.get(), "typed") << "the reducer ran synchronously inside the write";
    EXPECT_EQ(store->state().label, "typed");
}

TEST(Store, ConstantStoreKeepsItsState)
{
    auto store = TallyStore::constant({ 5, "fixed" });
    // A constant store ignores dispatched actions.
    store->dispatch(increment());
    EXPECT_EQ(store->state(), (Tally { 5, "fixed" }));
}

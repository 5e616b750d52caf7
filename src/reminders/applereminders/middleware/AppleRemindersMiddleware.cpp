#include "reminders/applereminders/middleware/AppleRemindersMiddleware.hpp"

#include "core/Action.hpp"
#include "core/AsyncPublisher.hpp"
#include "platform/logging/LogCategories.hpp"
#include "platform/reactive/Executor.hpp"
#include "platform/reactive/Future.hpp"
#include "reminders/ReminderMerge.hpp"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace tidemark {

namespace {

using Formatter = AppleRemindersServicable::Formatter;
using Refusals = AppleRemindersServicable::Refusals;
using Queue = std::shared_ptr<rx::SerialQueue>;
using ItemsRead = RemindersItemsAction::ReadAction;
using SourcesRead = RemindersSourcesAction::ReadAction;

AppAction authorizationAction(AuthorizationRequestAction action)
{
    return AppAction::Reminders { RemindersAction::Services {
        RemindersServicesAction::AppleReminders {
            AppleRemindersAction::RequestAuthorization { std::move(action) } } } };
}

AppAction accessAnswer(const AppleRemindersServicable& service)
{
    return AppAction::Reminders { RemindersAction::Services {
        RemindersServicesAction::AppleReminders {
            AppleRemindersAction(service.authorization()) } } };
}

// The actions of each value, one after the other.
rx::Publisher<AppAction> each(const rx::Publisher<std::vector<AppAction>>& upstream)
{
    return rx::Publisher<AppAction>([upstream](rx::Subscriber<AppAction> subscriber) {
        return upstream.subscribe(
            { [receive = std::move(subscriber.receive)](const std::vector<AppAction>& actions) {
                 for (const AppAction& action : actions)
                     receive(action);
             },
                std::move(subscriber.complete) });
    });
}

// Asks for access (answered at once when the user answered before) and answers with the
// access layer's state first, so that what the user sees follows every answer, then with
// what `then` makes of the outcome.
template <class Then>
rx::Publisher<AppAction> afterAccess(
    const std::shared_ptr<AppleRemindersServicable>& service, Then then)
{
    return each(rx::mapResult(
        service->requestAccess(), [service, then](const RequestResult<EquatableVoid>& result) {
            return std::vector<AppAction> { accessAnswer(*service), then(result) };
        }));
}

AppAction sourcesReadSubmit()
{
    return actions::sourcesAction(RemindersSourcesAction::read(SourcesRead::submit({})));
}

// The formatter is not synchronised: each request gets a copy of its own, made here on
// the main thread.
Formatter copyOf(const std::shared_ptr<DateComponentsFormatter>& shared)
{
    if (!shared)
        return nullptr;
    auto copy = std::make_shared<DateComponentsFormatter>();
    copy->setAllowedUnits(shared->allowedUnits());
    copy->setUnitsStyle(shared->unitsStyle());
    copy->setMaximumUnitCount(shared->maximumUnitCount());
    copy->setZeroFormattingBehavior(shared->zeroFormattingBehavior());
    copy->setAllowsFractionalUnits(shared->allowsFractionalUnits());
    copy->setCollapsesLargestUnit(shared->collapsesLargestUnit());
    copy->setIncludesApproximationPhrase(shared->includesApproximationPhrase());
    copy->setIncludesTimeRemainingPhrase(shared->includesTimeRemainingPhrase());
    copy->setFormattingContext(shared->formattingContext());
    copy->setCalendar(shared->calendar());
    copy->setLocale(shared->locale());
    return copy;
}

// One service call on the queue, answered by exactly one action.
template <class T, class Call, class Answer>
rx::Publisher<AppAction> request(const Queue& queue, Call call, Answer answer)
{
    auto work = makeAsyncPublisher<T>([call](std::stop_token) { return call(); }, *queue);
    // The publisher keeps the queue alive as long as anyone can subscribe to it.
    rx::Publisher<T, Error> kept([work, queue](rx::Subscriber<T, Error> subscriber) {
        return work.subscribe(std::move(subscriber));
    });
    auto answered = rx::mapResult(kept, [answer](const RequestResult<T>& result) {
        // What is shown of a failure is its meaning; what it was goes to the log.
        if (!result.isSuccess() && result.error() != cancellationError())
            appLogger(logcategory::reminders)
                .error("A request to the task lists failed: " + result.error().description);
        return answer(result);
    });
    if constexpr (std::is_same_v<std::invoke_result_t<Answer, const RequestResult<T>&>,
                      std::vector<AppAction>>)
        return each(answered);
    else
        return answered;
}

// The answer to an update: each reminder the task lists refused fails alone, named, with its
// own reason (grouped by reason), and then the rest succeeds, where anything was written.
std::vector<AppAction> updateAnswer(
    const RemindersStore::Items& submitted, const RequestResult<Refusals>& result)
{
    using UpdateAction = RemindersItemsAction::UpdateAction;
    auto answer = [](UpdateAction action) {
        return actions::itemsAction(RemindersItemsAction::update(std::move(action)));
    };
    if (!result.isSuccess())
        return { answer(UpdateAction::failure(result.error())) };
    const Refusals& refused = result.value();
    std::vector<std::pair<Error, std::set<AnyReminder>>> groups;
    std::size_t written = 0;
    for (const AnyReminder& reminder : submitted) {
        const auto found = refused.find(reminder.id);
        if (found == refused.end()) {
            ++written;
            continue;
        }
        appLogger(logcategory::reminders)
            .error("The task lists refused to write the task " + reminder.id + ": "
                + found->second.description);
        auto group = std::find_if(groups.begin(), groups.end(),
            [&found](const auto& group) { return group.first == found->second; });
        if (group == groups.end())
            group = groups.insert(groups.end(), { found->second, {} });
        group->second.insert(reminder);
    }
    std::vector<AppAction> answers;
    for (auto& [error, reminders] : groups)
        answers.push_back(answer(UpdateAction::answer(
            ReminderSet(std::move(reminders)), RequestResult<EquatableVoid>::failure(error))));
    if (written > 0 || groups.empty())
        answers.push_back(answer(UpdateAction::success(EquatableVoid {})));
    return answers;
}

// The answer of a request that gives no value, in the operation's case.
template <class Case> AppAction voidAnswer(const RequestResult<EquatableVoid>& result)
{
    Case operation { result.isSuccess() ? decltype(Case::action)::success(EquatableVoid {})
                                        : decltype(Case::action)::failure(result.error()) };
    return AppAction::RemindersStore { RemindersStoreAction::Items {
        RemindersItemsAction(operation) } };
}

rx::Publisher<AppAction> listRead(const std::shared_ptr<AppleRemindersServicable>& service,
    const Queue& queue, const std::optional<AnyList>& list, Formatter formatter)
{
    std::vector<std::string> listIDs;
    if (list)
        listIDs.push_back(list->id);
    return request<ReminderSet>(
        queue,
        [service, listIDs, formatter] {
            return ReminderSet(service->fetchReminders(listIDs, formatter));
        },
        [](const RequestResult<ReminderSet>& result) {
            return actions::itemsAction(RemindersItemsAction::read(ItemsRead::result(result)));
        });
}

AppAction listMakingAction(ListMakingAction action)
{
    return AppAction::Reminders { RemindersAction::Services {
        RemindersServicesAction::AppleReminders {
            AppleRemindersAction::MakeList { std::move(action) } } } };
}

// Whether a read of the sources found no list where one is to be made: access is granted, no
// list is being made already, and none failed to be made since the task lists were chosen
// (that one is tried again at the user's word only, so that a folder that refuses it is not
// asked again and again).
bool listIsWanted(const AppState& state, const RemindersStore::Sources& sources)
{
    const AppleRemindersState& access = state.reminders.services.appleReminders;
    if (!sources || access.authorization != AppleRemindersAuthorization::fullAccess
        || access.makeList.status == Status::loading || access.makeList.error)
        return false;
    return std::all_of(sources->begin(), sources->end(),
        [](const AnySource& source) { return source.lists.empty(); });
}

// Making the first list, and what follows: the list made chosen for new reminders, and the
// sources read again; a list found there meanwhile is read the same way.
std::optional<rx::Publisher<AppAction>> listMakingStep(
    const std::shared_ptr<AppleRemindersServicable>& service, const Queue& queue,
    const AppAction& action)
{
    auto making = caseAt<AppAction::Reminders, RemindersAction::Services,
        RemindersServicesAction::AppleReminders, AppleRemindersAction::MakeList>(action);
    if (!making)
        return std::nullopt;
    if (making->action.asSubmit()) {
        return request<std::optional<AnyList>>(
            queue, [service] { return service->makeFirstList(); },
            [](const RequestResult<std::optional<AnyList>>& result) {
                return listMakingAction(ListMakingAction::result(result));
            });
    }
    const std::optional<AnyList>* made = making->action.successValue();
    if (!made)
        return rx::Empty<AppAction>();
    if (!*made)
        return rx::Just(sourcesReadSubmit());
    return each(rx::Just(std::vector<AppAction> {
        AppAction::Reminders { RemindersAction::SelectedList { **made } }, sourcesReadSubmit() }));
}

std::optional<rx::Publisher<AppAction>> sourcesStep(
    const std::shared_ptr<AppleRemindersServicable>& service, const Queue& queue,
    const AppState& state, const AppAction& action)
{
    auto sources = caseAt<AppAction::RemindersStore, RemindersStoreAction::Sources>(action);
    auto read = sources ? sources->action.asRead() : nullptr;
    if (!read)
        return std::nullopt;
    if (const auto* found = read->successValue(); found && listIsWanted(state, *found))
        return rx::Just(listMakingAction(ListMakingAction::submit({})));
    if (read->asSubmit()) {
        return request<std::set<AnySource>>(
            queue, [service] { return service->sources(); },
            [](const RequestResult<std::set<AnySource>>& result) {
                auto answer = result.isSuccess()
                    ? SourcesRead::success(RemindersStore::Sources(result.value()))
                    : SourcesRead::failure(result.error());
                return actions::sourcesAction(RemindersSourcesAction::read(answer));
            });
    }
    if (read->successValue() && state.reminders.selectedList)
        return rx::Just(actions::itemsAction(RemindersItemsAction::read(ItemsRead::submit({}))));
    return std::nullopt;
}

std::optional<rx::Publisher<AppAction>> itemsStep(
    const std::shared_ptr<AppleRemindersServicable>& service, const Queue& queue,
    const LastReadReminders& lastRead, const AppState& state, const AppAction& action)
{
    auto found = caseAt<AppAction::RemindersStore, RemindersStoreAction::Items>(action);
    if (!found)
        return std::nullopt;
    const RemindersItemsAction* items = &found->action;
    using Void = RequestResult<EquatableVoid>;
    if (auto create = items->asCreate(); create && create->asSubmit()) {
        return request<ReminderSet>(
            queue,
            [service, reminders = create->asSubmit()->input,
                formatter = copyOf(state.notifications.defaultTitleFormatter)] {
                return ReminderSet(service->create(
                    std::set<AnyReminder>(reminders.begin(), reminders.end()), formatter));
            },
            [submitted = create->asSubmit()->input](const RequestResult<ReminderSet>& result) {
                return actions::itemsAction(RemindersItemsAction::create(
                    RemindersItemsAction::CreateAction::answer(submitted, result)));
            });
    }
    if (auto read = items->asRead(); read && read->asSubmit())
        return listRead(service, queue, state.reminders.selectedList,
            copyOf(state.notifications.defaultTitleFormatter));
    if (auto update = items->asUpdate(); update && update->asSubmit()) {
        // A change tried again is made from the version it was made from, maybe long ago.
        const ReminderSet& triedFrom = found->changedFrom;
        ReadReminders read = lastRead.versionsOf(update->asSubmit()->input);
        for (const AnyReminder& from : triedFrom)
            read.insert_or_assign(from.id, from);
        return request<Refusals>(
            queue,
            [service, reminders = update->asSubmit()->input, read = std::move(read),
                triedAgain = !triedFrom.empty(),
                formatter = copyOf(state.notifications.defaultTitleFormatter)] {
                const std::set<AnyReminder> changes(reminders.begin(), reminders.end());
                return triedAgain ? service->updateTriedAgain(changes, read, formatter)
                                  : service->update(changes, read, formatter);
            },
            [submitted = update->asSubmit()->input](
                const RequestResult<Refusals>& result) { return updateAnswer(submitted, result); });
    }
    if (auto remove = items->asDelete(); remove && remove->asSubmit()) {
        return request<EquatableVoid>(
            queue,
            [service, identifiers = remove->asSubmit()->input,
                formatter = copyOf(state.notifications.defaultTitleFormatter)] {
                service->delete_(identifiers, formatter);
                return EquatableVoid {};
            },
            [](const Void& result) { return voidAnswer<RemindersItemsAction::Delete>(result); });
    }
    return std::nullopt;
}

// The requests, while the calendar task lists are the data source.
rx::Publisher<AppAction> requests(const std::shared_ptr<AppleRemindersServicable>& service,
    const Queue& queue, const LastReadReminders& lastRead, const AppState& state,
    const AppAction& action)
{
    if (state.reminders.services.dataSource != RemindersDataSource::appleReminders)
        return rx::Empty<AppAction>();
    if (auto answer = sourcesStep(service, queue, state, action))
        return *answer;
    if (auto answer = listMakingStep(service, queue, action))
        return *answer;
    if (auto selected = caseAt<AppAction::Reminders, RemindersAction::SelectedList>(action);
        selected && selected->list)
        return listRead(
            service, queue, selected->list, copyOf(state.notifications.defaultTitleFormatter));
    if (auto answer = itemsStep(service, queue, lastRead, state, action))
        return *answer;
    return rx::Empty<AppAction>();
}

// The data source last chosen, as the actions said it (a choice the settings could not keep
// is followed by the one they kept), and how many choices were made: a wait for an earlier
// choice's answers gives up once another choice came.
struct Choice {
    RemindersDataSource dataSource = RemindersDataSource::local;
    std::uint64_t count = 0;
};
using Chosen = std::shared_ptr<Choice>;

// `then` once the answers to the action that chose the task lists have come back, and only
// while they are still chosen: the settings' middleware, further down the list, answers a
// choice its file could not keep by putting the data source back, and nothing is asked for
// a change that wasn't kept. Its answers are posted to the main queue after this one's first
// turn, so the question waits for a second.
rx::Publisher<AppAction> whileStillChosen(
    Chosen chosen, std::function<rx::Publisher<AppAction>()> then)
{
    const std::uint64_t choice = chosen->count;
    return rx::Publisher<AppAction>([chosen, choice, then](rx::Subscriber<AppAction> subscriber) {
        auto shared = std::make_shared<rx::Subscriber<AppAction>>(std::move(subscriber));
        auto inner = std::make_shared<rx::Cancellable>();
        auto cancelled = std::make_shared<bool>(false);
        rx::mainQueue().post([chosen, choice, then, shared, inner, cancelled] {
            rx::mainQueue().post([chosen, choice, then, shared, inner, cancelled] {
                if (*cancelled)
                    return;
                if (chosen->count != choice
                    || chosen->dataSource != RemindersDataSource::appleReminders) {
                    shared->complete(rx::Completion<rx::Never>::finished());
                    return;
                }
                *inner = then().subscribe(*shared);
            });
        });
        return rx::Cancellable([inner, cancelled] {
            *cancelled = true;
            inner->cancel();
        });
    });
}

// What the middleware does with one action, before it notes what the state read.
std::optional<rx::Publisher<AppAction>> respond(
    const std::shared_ptr<AppleRemindersServicable>& service, const Queue& queue,
    LastReadReminders& lastRead, const Chosen& chosen, const AppState& state,
    const AppAction& action)
{
    if (auto choice = caseAt<AppAction::Reminders, RemindersAction::Services,
            RemindersServicesAction::DataSource>(action)) {
        lastRead.clear();
        chosen->dataSource = choice->dataSource;
        ++chosen->count;
        if (choice->dataSource == RemindersDataSource::appleReminders)
            return whileStillChosen(
                chosen, [service] { return observeAppleReminderChanges(service); });
        // Another data source: the undo steps aimed at the lists go, and so does
        // the observation.
        if (auto manager = service->undoManager())
            manager->removeAllActions(service->undoTarget());
        service->setUndoManager(nullptr);
        service->stopObserving();
        return requests(service, queue, lastRead, state, action);
    }
    if (auto authorization = caseAt<AppAction::Reminders, RemindersAction::Services,
            RemindersServicesAction::AppleReminders, AppleRemindersAction::RequestAuthorization>(
            action);
        authorization) {
        if (authorization->action.asSubmit()) {
            return afterAccess(service, [](const RequestResult<EquatableVoid>& result) {
                return authorizationAction(AuthorizationRequestAction::result(result));
            });
        }
        // Granted at the user's request (after a refusal they asked to be asked again):
        // the lists are read now, as after the question at the start of an observation.
        if (auto answered = authorization->action.asResult(); answered
            && answered->result.isSuccess()
            && state.reminders.services.dataSource == RemindersDataSource::appleReminders)
            return rx::Just(sourcesReadSubmit());
        return rx::Empty<AppAction>();
    }
    // The welcome leaves the program able to save: the task lists chosen there and refused
    // give way to the local store again, and the refusal stays told under the switch.
    if (auto answer = caseAt<AppAction::Reminders, RemindersAction::Services,
            RemindersServicesAction::AppleReminders, AppleRemindersAction::Authorization>(action);
        answer && answer->status == AppleRemindersAuthorization::denied
        && state.view.onboarding.isPresented
        && state.reminders.services.dataSource == RemindersDataSource::appleReminders)
        return rx::Just<AppAction>(AppAction::Reminders { RemindersAction::Services {
            RemindersServicesAction::DataSource { RemindersDataSource::local } } });
    if (caseAt<AppAction::Reminders, RemindersAction::Services,
            RemindersServicesAction::AppleReminders, AppleRemindersAction::ForgetAuthorization>(
            action)) {
        service->forgetRefusal();
        return rx::Just(accessAnswer(*service));
    }
    if (auto set = caseAt<AppAction::UndoManager, UndoManagerAction::SetManager>(action);
        set && state.reminders.services.dataSource == RemindersDataSource::appleReminders)
        service->setUndoManager(set->manager);
    if (auto read = caseAt<AppAction::Settings, SettingsAction::Read>(action)) {
        if (auto stored = read->action.successValue()) {
            if (stored->reminders.dataSource == RemindersDataSource::appleReminders)
                return observeAppleReminderChanges(service);
            // The answer kept from an earlier run, so that the panes do not offer a question
            // that was answered already.
            return rx::Just(accessAnswer(*service));
        }
    }
    return requests(service, queue, lastRead, state, action);
}

} // namespace

rx::Publisher<AppAction> observeAppleReminderChanges(
    std::shared_ptr<AppleRemindersServicable> service)
{
    auto changes
        = service->changes().share().map([](const rx::Unit&) { return sourcesReadSubmit(); });
    auto access = afterAccess(service, [](const RequestResult<EquatableVoid>& result) {
        if (result.isSuccess())
            return sourcesReadSubmit();
        return actions::sourcesAction(
            RemindersSourcesAction::read(SourcesRead::failure(result.error())));
    });
    // What an undo or redo left as another device has it is told where Undo was pressed.
    auto refused = service->undoRefusals().map([](const UndoRefusal& refusal) {
        return AppAction(AppAction::View { ViewAction::UndoRefused { refusal } });
    });
    return rx::merge(changes, access, refused);
}

Store<AppState, AppAction>::Middleware appleRemindersMiddleware(
    std::shared_ptr<AppleRemindersServicable> service, rx::Scheduler& background)
{
    auto queue = std::make_shared<rx::SerialQueue>(background);
    // Only touched on the main thread, inside the store's dispatch.
    auto lastRead = std::make_shared<LastReadReminders>();
    auto chosen = std::make_shared<Choice>();
    return [service, queue, lastRead, chosen](const AppState& state,
               const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
        auto answer = respond(service, queue, *lastRead, chosen, state, action);
        if (state.reminders.services.dataSource == RemindersDataSource::appleReminders) {
            if (auto items = caseAt<AppAction::RemindersStore, RemindersStoreAction::Items>(action))
                lastRead->observe(items->action);
        }
        return answer;
    };
}

} // namespace tidemark

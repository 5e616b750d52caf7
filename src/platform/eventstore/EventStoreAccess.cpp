/*
 * Keeps the user's answer about access to the task lists and asks the user for it when there is
 * none. AccessState holds the status under its mutex: `load` reads it from a one-line file
 * "reminders=<status>", `save` writes it after the prompt answers, and `forget` deletes the file.
 * `canRead` and `requireWrite` check it before the store reads or writes.
 * `requestAccessToEntityType` answers at once when the status is known. Otherwise it queues the
 * completion and posts at most one prompt to the main queue, whose first reply sets the status,
 * saves it and calls every waiting completion.
 */
#include "platform/eventstore/EventStorePrivate.hpp"

#include "platform/foundation/PrivateFiles.hpp"
#include "platform/reactive/Scheduler.hpp"

#include <cerrno>
#include <cstdio>
#include <mutex>

#include <unistd.h>

namespace fs = std::filesystem;

namespace tidemark {

using namespace eventstore;

namespace {

// These words are both what `save` writes and what `load` compares against, so renaming one makes
// a kept answer unreadable and the user is asked again.
const char* statusName(AuthorizationStatus status)
{
    switch (status) {
    case AuthorizationStatus::notDetermined:
        return "notDetermined";
    case AuthorizationStatus::restricted:
        return "restricted";
    case AuthorizationStatus::denied:
        return "denied";
    case AuthorizationStatus::fullAccess:
        return "fullAccess";
    case AuthorizationStatus::writeOnly:
        return "writeOnly";
    }
    return "notDetermined";
}

} // namespace

void AccessState::load()
{
    // With no file named, nothing is kept and the status stays as it starts.
    if (file.isEmpty())
        return;
    const auto text = readSmallFile(file.toStdString());
    if (!text)
        return;
    // notDetermined is not in this list, so a file holding it is logged as unreadable and the
    // question is asked again.
    for (auto status : { AuthorizationStatus::denied, AuthorizationStatus::fullAccess,
             AuthorizationStatus::writeOnly, AuthorizationStatus::restricted }) {
        if (*text == std::string("reminders=") + statusName(status)) {
            reminders = status;
            return;
        }
    }
    eventstore::logger().error(
        "unreadable access answer in " + file.toStdString() + "; asking again");
}

void AccessState::save()
{
    if (file.isEmpty())
        return;
    // The program's own file, in its own folder: private, as everything it keeps there.
    if (auto problem = writeFileAtomically(
            file.toStdString(), std::string("reminders=") + statusName(reminders) + "\n"))
        eventstore::logger().error("cannot keep the access answer: " + *problem);
}

void AccessState::forget()
{
    if (file.isEmpty())
        return;
    std::error_code error;
    const fs::path path = file.toStdString();
    // `remove` returns false without an error when the file is absent, so an answer never kept is
    // no failure.
    if (!fs::remove(path, error) && error && error != std::errc::no_such_file_or_directory)
        eventstore::logger().error(
            "cannot forget the access answer in " + path.string() + ": " + error.message());
}

bool EventStore::Private::canRead() const
{
    std::lock_guard lock(access->mutex);
    return access->reminders == AuthorizationStatus::fullAccess;
}

void EventStore::Private::requireWrite() const
{
    std::lock_guard lock(access->mutex);
    // writeOnly allows writing, while `canRead` accepts only fullAccess.
    if (access->reminders != AuthorizationStatus::fullAccess
        && access->reminders != AuthorizationStatus::writeOnly)
        throw EventStoreError(EventStoreError::Code::accessDenied,
            "Tidemark may not change the calendar task lists: access was not granted");
}

AuthorizationStatus EventStore::authorizationStatus(EntityType type) const
{
    if (type != EntityType::reminder)
        return AuthorizationStatus::restricted;
    std::lock_guard lock(d->access->mutex);
    return d->access->reminders;
}

void EventStore::requestFullAccessToReminders(AccessCompletion completion)
{
    requestAccessToEntityType(EntityType::reminder, std::move(completion));
}

void EventStore::forgetRefusal(EntityType type)
{
    if (type != EntityType::reminder)
        return;
    std::lock_guard lock(d->access->mutex);
    // While a question is open, its answer will overwrite the status anyway, so nothing is
    // forgotten then.
    if (d->access->reminders != AuthorizationStatus::denied || d->access->asking)
        return;
    d->access->reminders = AuthorizationStatus::notDetermined;
    d->access->forget();
}

void EventStore::requestAccessToEntityType(EntityType type, AccessCompletion completion)
{
    if (type != EntityType::reminder) {
        completion(false,
            EventStoreError(
                EventStoreError::Code::invalidEntityType, "only task lists are kept here"));
        return;
    }
    std::shared_ptr<AccessState> access = d->access;
    std::unique_lock lock(access->mutex);
    if (access->reminders != AuthorizationStatus::notDetermined) {
        const bool granted = access->reminders == AuthorizationStatus::fullAccess;
        // The lock is released before the completion runs, so the completion may call back into
        // the store without deadlocking.
        lock.unlock();
        completion(granted, std::nullopt);
        return;
    }
    if (!d->options.accessPrompt) {
        lock.unlock();
        completion(false,
            EventStoreError(EventStoreError::Code::noAccessPrompt,
                "access to the calendar task lists cannot be asked for here"));
        return;
    }
    access->waiting.push_back(std::move(completion));
    // Later requests only join the queue; the one open prompt answers them all.
    if (access->asking)
        return; // one question at a time; everyone waiting gets its answer
    access->asking = true;
    lock.unlock();
    // Capturing the shared AccessState keeps it alive for a reply that arrives after the store is
    // gone.
    rx::mainQueue().post([access, prompt = d->options.accessPrompt] {
        // A prompt that calls `answer` more than once is heeded only the first time.
        auto answered = std::make_shared<std::once_flag>();
        prompt(EntityType::reminder, [access, answered](bool granted) {
            std::call_once(*answered, [&] {
                std::vector<AccessCompletion> waiting;
                {
                    std::lock_guard lock(access->mutex);
                    access->reminders
                        = granted ? AuthorizationStatus::fullAccess : AuthorizationStatus::denied;
                    access->asking = false;
                    access->save();
                    waiting.swap(access->waiting);
                }
                // Completions run outside the lock and after the status is set, so a completion
                // that asks again is answered at once.
                for (auto& done : waiting)
                    done(granted, std::nullopt);
            });
        });
    });
}

} // namespace tidemark

#pragma once

#include "core/Unsubscriber.hpp"
#include "reminders/applereminders/AppleReminders.hpp"
#include "reminders/applereminders/AppleRemindersServicable.hpp"
#include "reminders/applereminders/OccurrenceCompletion.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tidemark {

// The user's calendar task lists (the data source stored as "appleReminders") over the
// event store. Every write is one batch with one commit, but for the occurrences an update
// completes. After a write that changed something, create, update and delete register an
// undo step that runs the inverse operation, named from the table "Undo" unless the undo
// manager is undoing.
//
// An undo or redo is a change like any other, made to the tasks as they stand then: it puts
// back what the change wrote, and only that, where no one changed it since (another device's
// alarms, fields and components stay), and leaves a task another device changed since in
// what the change wrote (moved on, completed, ended, deleted, a field written back changed) as
// that device has it. What it left is told through `undoRefusals`.
//
// An update that completes an occurrence of a repeating task completes that occurrence
// alone, in a commit of its own (`OccurrenceCompletion`, where a series' road is written):
// the task goes on to its next occurrence not yet past, and the occurrence done is kept as a
// completed task of its own. Its undo puts the series back as it was and removes the
// occurrence done. A series the store leaves as it is is refused alone, with what that means
// to a person, and the rest of the update is written; one undo step takes back what was.
//
// Made, observed and destroyed on the main thread. The reminder operations may run on any
// thread; the store serialises its own access and the writes run one batch at a time.
// The undo manager is only touched on the main thread: a write on another thread posts
// its undo step to the main queue, while the inverse operation an undo runs (on the main
// thread) registers its redo step at once.
class AppleRemindersService final : public AppleRemindersServicable {
public:
    // The folder of the list the program makes where there is none: a name that reads and
    // types plainly, the same on every machine and in every language.
    static constexpr const char* firstListFolder = "tidemark";

    // `options.accessPrompt` asks the user for access the first time it is needed; without
    // it an undetermined access cannot be granted and the request fails saying so.
    explicit AppleRemindersService(
        EventStoreOptions options = {}, const std::shared_ptr<UndoManager>& undoManager = nullptr);
    ~AppleRemindersService() override;

    std::shared_ptr<UndoManager> undoManager() const override;
    void setUndoManager(const std::shared_ptr<UndoManager>& manager) override;

    rx::Publisher<rx::Unit> changes() override;
    rx::Publisher<UndoRefusal> undoRefusals() override;
    void stopObserving() override;

    std::set<AnySource> sources() override;
    std::set<AnyReminder> create(
        const std::set<AnyReminder>& reminders, const Formatter& formatter) override;
    std::set<AnyReminder> fetchReminders(
        const std::vector<std::string>& listIDs, const Formatter& formatter) override;
    Refusals update(const std::set<AnyReminder>& reminders, const ReadReminders& read,
        const Formatter& formatter) override;
    Refusals updateTriedAgain(const std::set<AnyReminder>& reminders, const ReadReminders& from,
        const Formatter& formatter) override;
    void delete_(const std::set<std::string>& identifiers, const Formatter& formatter) override;
    // The list is titled for the program's reminders ("Tidemark Reminders") in a folder named
    // `firstListFolder` (or its first free variant).
    std::optional<AnyList> makeFirstList() override;
    rx::Publisher<EquatableVoid, Error> requestAccess() override;
    AppleRemindersAction::Authorization authorization() const override;
    void forgetRefusal() override;

    // The incomplete reminders of the lists; with none or no lists, of the default list
    // for new reminders (nothing when there is none).
    std::set<AnyReminder> fetchIncompleteReminders(
        std::optional<std::vector<EventCalendar>> lists, const Formatter& formatter);
    // Marks the reminders completed now (a repeating one: the occurrence it stands at, as an
    // update does); registers no undo step. Answers the series refused, each with why.
    Refusals complete(const std::set<AnyReminder>& reminders);
    // New lists in the source; a list that cannot be saved is left out.
    std::vector<AnyList> createLists(const std::vector<AnyList>& lists, const AnySource& source);
    void removeLists(const std::vector<std::string>& identifiers);

    bool hasFullAccess() const;
    AppleReminders& appleReminders() { return *m_appleReminders; }

private:
    // Where an undo step goes: posted to the main queue, or registered at once by an
    // inverse operation that an undo or redo runs on the main thread.
    enum class Registration { posted, immediate };
    using Inverse = std::function<std::vector<UndoRefusal::Reminder>(AppleRemindersService&)>;

    std::set<AnyReminder> createReminders(const std::set<AnyReminder>& reminders,
        const Formatter& formatter, Registration registration);
    // An update of the person's wins over a change synced in just before; one an undo or redo
    // makes (`Registration::immediate`) leaves a reminder another device changed since, gone
    // or changed in a field it would write back, and answers it refused.
    Refusals updateReminders(const std::set<AnyReminder>& reminders, const ReadReminders& read,
        const Formatter& formatter, Registration registration);
    // With `unchangedFrom` (an undo of their making), a reminder changed since stays and is
    // answered.
    std::vector<UndoRefusal::Reminder> deleteReminders(const std::set<std::string>& identifiers,
        const Formatter& formatter, Registration registration, const ReadReminders* unchangedFrom);
    // The redo and the undo of occurrences completed, each registering the other; each answers
    // the series it left as they are.
    std::vector<UndoRefusal::Reminder> completeOccurrences(
        const OccurrenceCompletion::Again& occurrences, Registration registration);
    std::vector<UndoRefusal::Reminder> revertOccurrences(
        const std::vector<OccurrenceCompletion::Step>& steps, Registration registration);
    static std::vector<UndoRefusal::Reminder> toldRefusals(
        const std::vector<OccurrenceCompletion::Step>& steps, const Refusals& refused);
    ReadReminders readBack(
        const std::set<AnyReminder>& reminders, const Formatter& formatter) const;
    // Registers `inverse` as the undo step; what it answers it left as it is is told to the
    // person (`undoRefusals`).
    void registerUndo(Registration registration, Inverse inverse, const char* actionNameKey);
    void endUndoRefusals();
    std::vector<Reminder> lookUp(const std::vector<std::string>& identifiers) const;

    mutable std::mutex m_mutex;
    std::weak_ptr<UndoManager> m_undoManager;
    std::unique_ptr<AppleReminders> m_appleReminders;
    OccurrenceCompletion m_occurrences;
    Unsubscriber<rx::Unit> m_unsubscriber;
    // Where what an undo or redo left is told: the newest stream's, ended when observing stops.
    // On the main thread only, as undo and redo are.
    std::shared_ptr<rx::PassthroughSubject<UndoRefusal>> m_undoRefusals;
    // Lets undo steps and pending registrations find out that the service is gone.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

} // namespace tidemark

/*
 * Builds the preview catalogue for the sync settings pane, the list picker, the task lists' access
 * dialog, the unsaved-reminders question, the unavailable-store window and the content view, and
 * adds them to a PreviewRegistry. Each preview state pairs a name with a factory that builds a
 * fresh widget each time it is called. Because a factory runs after registerSyncSettingsPreviews
 * has returned, every value it needs is captured by copy. The pane states run on a store built by
 * constant from one fixed state. The dialog states resolve their paths against a sample home
 * folder instead of the running machine's.
 */
#include "reminders/views/SyncSettingsPreviews.hpp"

#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/XdgPlaces.hpp"
#include "platform/persistence/PersistenceError.hpp"
#include "reminders/PersistenceController.hpp"
#include "reminders/ReminderFailures.hpp"
#include "reminders/views/CalendarAccessDialog.hpp"
#include "reminders/views/ContentView.hpp"
#include "reminders/views/LocalStoreUnavailableDialog.hpp"
#include "reminders/views/RemindersListPicker.hpp"
#include "reminders/views/SyncSettingsPane.hpp"
#include "reminders/views/TaskListsAccessView.hpp"
#include "reminders/views/UnsavedRemindersDialog.hpp"
#include "toolkit/FormStyle.hpp"

#include <QAbstractItemView>
#include <QListView>
#include <QVBoxLayout>

#include <cerrno>
#include <sqlite3.h>
#include <string>

namespace tidemark {

// Returns an empty vector when count is not positive. Ids follow the pattern source-s and
// source-s-list-l, so no two sources share a list id.
std::vector<AnySource> sampleReminderSources(int count, int listsPerSource)
{
    static const char* const accounts[] = { "Personal", "Work", "Family" };
    static const char* const lists[] = { "Reminders", "Groceries", "Errands", "Projects" };
    std::vector<AnySource> sources;
    for (int s = 0; s < count; ++s) {
        AnySource source;
        source.id = "source-" + std::to_string(s);
        // The s < 3 guard keeps the index inside the three-entry accounts table. From the fourth
        // account on, titles are numbered from one, so s = 3 gives "Account 4".
        source.title = s < 3 ? accounts[s] : "Account " + std::to_string(s + 1);
        for (int l = 0; l < listsPerSource; ++l) {
            // The same guard protects the four-entry lists table, so l = 4 gives "List 5".
            const std::string title = l < 4 ? lists[l] : "List " + std::to_string(l + 1);
            // A table title gets its account in parentheses only when there are several sources.
            // For example, s = 1 and l = 1 give "Groceries (Work)", which tells it apart from the
            // other accounts' Groceries. With one source, and for numbered titles past the fourth,
            // the bare title is kept.
            source.lists.insert(AnyList { source.id + "-list-" + std::to_string(l),
                count > 1 && l < 4 ? title + " (" + source.title + ")" : title });
        }
        sources.push_back(std::move(source));
    }
    return sources;
}

namespace {

// A form in the given style around a view made inside it.
QWidget* inForm(bool grouped, const std::function<QWidget*(QWidget*)>& make)
{
    // The form owns the view: make receives the form as parent, and whatever it returns goes into
    // the form's layout. The fixed minimum width lets every preview start from the same size.
    auto* form = new QWidget;
    // Only grouped forms get the grouped style; plain ones keep the default look.
    if (grouped)
        groupedFormStyle(form);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(make(form));
    form->setMinimumWidth(420);
    return form;
}

// The state and grouped are captured by value, because the factory runs long after this call has
// returned. An omitted grouped means the grouped style.
PreviewState paneState(
    std::string name, AppleRemindersConnectingView::State state, bool grouped = true)
{
    return { std::move(name), [state, grouped]() -> QWidget* {
                // A by-reference capture works here because inForm calls make before it returns,
                // while the outer lambda's copy of state is still alive.
                return inForm(grouped, [&](QWidget* parent) {
                    return makeSyncSettingsPane(
                        AppleRemindersSettingsStore::constant(state), parent);
                });
            } };
}

// The sources are copied into the factory so that each build of the preview starts from the same
// list of sources.
PreviewState pickerState(std::string name, std::vector<AnySource> sources)
{
    return { std::move(name), [sources]() -> QWidget* {
                return inForm(true, [&](QWidget* parent) {
                    // The picker, and under it its entries as its menu lists them.
                    auto* box = new QWidget(parent);
                    auto* layout = new QVBoxLayout(box);
                    layout->setContentsMargins(0, 0, 0, 0);
                    auto* picker = new RemindersListPicker(box);
                    picker->setSources(sources);
                    // Selects the first list of the first source, in its container's order.
                    // front() and begin() need at least one source holding at least one list,
                    // which every caller here passes.
                    picker->setSelectedList(*sources.front().lists.begin());
                    layout->addWidget(picker);
                    auto* entries = new QListView(box);
                    // The list view shares the picker's model, so it shows exactly the picker's
                    // entries, section rows included.
                    entries->setModel(picker->model());
                    // It also shares the selection model of the picker's own view, so the
                    // highlighted row is the picker's current choice.
                    entries->setSelectionModel(picker->view()->selectionModel());
                    entries->setCurrentIndex(picker->model()->index(picker->currentIndex(), 0));
                    const int rows = picker->model()->rowCount();
                    // The height fits every row without scrolling: one row's height times the row
                    // count, plus the frame on both sides. For example, 6 rows of 20 px with a 1
                    // px frame give 122 px. This holds only while all rows are as tall as row 0.
                    entries->setFixedHeight(
                        entries->sizeHintForRow(0) * rows + 2 * entries->frameWidth());
                    layout->addWidget(entries);
                    return box;
                });
            } };
}

// Takes the state by value and returns the altered copy, so a brace-built state can gain
// leftBehind inline, inside a paneState argument.
AppleRemindersConnectingView::State withLeftBehind(
    AppleRemindersConnectingView::State state, RemindersDataSource source, std::size_t count)
{
    state.leftBehind = AppleRemindersConnectingView::State::LeftBehind { source, count };
    return state;
}

// No list in the folder, and none could be made there.
AppleRemindersConnectingView::State withListFailure(const std::string& folder)
{
    // The fields are given in the same positions as the registered states below: on, no list, no
    // sources, noList, folder. listFailure is then set by name, and the access view shows it with
    // the try-again button.
    AppleRemindersConnectingView::State state { true, {}, {}, TaskListsAvailability::noList,
        folder };
    state.listFailure = reminderFailure::listFolderReadOnly();
    return state;
}

// The list the program makes where there is none, directly in the folder.
const AnyList madeList { "tidemark", "Tidemark Reminders" };
// A single source with the id "." holds only madeList. This lets the "made in the folder" states
// select madeList from a source that contains it.
std::vector<AnySource> madeInFolder()
{
    return { AnySource { ".", "calendars", { madeList } } };
}

// todoman's own lists directly in the folder, beside an account's lists that vdirsyncer keeps.
std::vector<AnySource> placeAndAccount()
{
    // The account's list ids carry the source id as a path prefix, while the folder's own lists
    // use bare ids.
    return { AnySource { ".", "calendars", { { "personal", "Personal" }, { "work", "Work" } } },
        AnySource { "server", "server",
            { { "server/ABC-1", "Family" }, { "server/ABC-2", "Groceries" } } } };
}

// Paths shown as for a person whose home folder is /home/ada.
XdgPlaces adasPlaces()
{
    // The lookup answers only HOME and reports every other variable as unset. This way the paths
    // the dialogs show do not depend on the environment of the machine drawing the previews.
    return XdgPlaces([](std::string_view variable) {
        return variable == "HOME" ? std::optional<std::string>("/home/ada") : std::nullopt;
    });
}

} // namespace

void registerSyncSettingsPreviews(PreviewRegistry& registry)
{
    // These are built once and copied into each state that uses them. The pane states select the
    // first list of the second of the three sources, so that choice is not the picker's first row.
    const auto one = sampleReminderSources(1);
    const auto three = sampleReminderSources(3);
    const std::string folder = "/home/ada/.local/share/calendars";
    // 04:00, the default removal time, in the zone the previews are drawn in.
    const Date removalTime
        = Calendar::autoupdatingCurrent()
              .dateBySettingHour(4, 0, 0, dateFromTimeIntervalSince1970(1718012460))
              .value_or(Date {});
    using Availability = TaskListsAvailability;
    // States give the pane's state positionally, and a trailing false selects the plain form.
    // States that stop before the sixth field leave the removal time unset, so removal stays off.
    // The "without sources" state is fully value-initialised from {}.
    registry.add({ "SyncSettingsPane",
        {
            paneState("off, never asked", { false, {}, {}, Availability::notAsked, {} }),
            paneState("on, waiting for the answer", { true, {}, {}, Availability::notAsked, {} }),
            paneState("on, refused", { true, {}, {}, Availability::refused, folder }),
            paneState("off, refused", { false, {}, {}, Availability::refused, folder }),
            paneState("on, no list", { true, {}, {}, Availability::noList, folder }),
            paneState(
                "on, no list, plain form", { true, {}, {}, Availability::noList, folder }, false),
            paneState("on, no list could be made", withListFailure(folder)),
            paneState("on, no list could be made, plain form", withListFailure(folder), false),
            paneState("on, the list made in the folder",
                { true, madeList, madeInFolder(), Availability::lists, folder }),
            paneState("on, the list made in the folder, automatic removal on, plain form",
                { true, madeList, madeInFolder(), Availability::lists, folder, removalTime },
                false),
            paneState("without sources", {}),
            paneState("one source", { true, *one.front().lists.begin(), one }),
            paneState("three sources", { true, *three[1].lists.begin(), three }),
            paneState("three sources, off", { false, *three[1].lists.begin(), three }),
            paneState("one source, plain form", { true, *one.front().lists.begin(), one }, false),
            paneState("three sources, automatic removal on",
                { true, *three[1].lists.begin(), three, Availability::lists, folder, removalTime }),
            paneState("three sources, automatic removal on, plain form",
                { true, *three[1].lists.begin(), three, Availability::lists, folder, removalTime },
                false),
            paneState("on, reminders left in the local store",
                withLeftBehind({ true, *three[1].lists.begin(), three, Availability::lists, folder,
                                   removalTime },
                    RemindersDataSource::local, 3)),
            paneState("off, a reminder left in the task list",
                withLeftBehind(
                    { false, *three[1].lists.begin(), three, Availability::lists, folder },
                    RemindersDataSource::appleReminders, 1)),
        } });
    // folder is copied into the factory, because the local it names is gone by the time the
    // preview is built.
    registry.add({ "CalendarAccessDialog", { { "asking", [folder] {
                                                  return new CalendarAccessDialog(
                                                      QString::fromStdString(folder));
                                              } } } });
    // The question a quit asks while typed reminders were never saved.
    const auto unsaved = [](const char* name, std::vector<std::string> titles) -> PreviewState {
        // titles is copied into the factory, and each call builds a new dialog from it.
        return { name,
            [titles] { return static_cast<QWidget*>(new UnsavedRemindersDialog(titles)); } };
    };
    registry.add({ "UnsavedRemindersDialog",
        {
            unsaved("one", { "Call the dentist about Tuesday" }),
            unsaved("several, one untitled", { "Tea", "", "Post the letter to the tax office" }),
            unsaved("more than it names",
                { "Tea", "Milk", "Bread", "Post", "Call back", "Bins", "Plants" }),
            { "asked again, naming what is unsaved now",
                [] {
                    // Built with one title and then given two, this shows setTitles replacing both
                    // the heading and the title lines of a dialog that is already laid out.
                    auto* dialog = new UnsavedRemindersDialog({ "Tea" });
                    dialog->setTitles({ "Tea", "Water the plants" });
                    return static_cast<QWidget*>(dialog);
                } },
        } });
    // The start's window when the reminder store cannot be used, for each kind of cause.
    const auto unavailable =
        [](const char* name, int sqliteCode, int systemErrno, const char* description,
            std::optional<LocalStoreObstacle> obstacle = std::nullopt,
            PersistenceError::Code code = PersistenceError::Code::cannotOpenStore) -> PreviewState {
        // Every parameter is captured by value. The failure and its text are built on each call.
        return { name, [=] {
                    const std::filesystem::path folder = "/home/ada/.local/share/tidemark";
                    // The states vary the SQLite code and errno, for example EROFS with no SQLite
                    // code or SQLITE_FULL with no errno, so each kind of cause the text tells
                    // apart gets a preview.
                    const LocalStoreUnavailable failure(folder,
                        PersistenceError(code, description, { { "path", folder.string() } },
                            sqliteCode, systemErrno),
                        obstacle);
                    return static_cast<QWidget*>(new LocalStoreUnavailableDialog(
                        localStoreUnavailableText(failure, adasPlaces())));
                } };
    };
    // The same window when the store is in use by the person's program of another session.
    const auto inUse = [](const char* name, std::optional<std::string> host) -> PreviewState {
        // No host stands for another session on this computer, and a host name stands for another
        // computer, as the two states below pass them.
        return { name,
            [=] {
                return static_cast<QWidget*>(new LocalStoreUnavailableDialog(
                    localStoreInUseText("/home/ada/.local/share/tidemark", host, adasPlaces())));
            } };
    };
    registry.add({ "LocalStoreUnavailableDialog",
        {
            unavailable("a read-only file system", 0, EROFS,
                "The folder \"/home/ada/.local/share/tidemark\" for the reminder store could "
                "not be made (Read-only file system)"),
            unavailable("no permission", SQLITE_CANTOPEN, EACCES,
                "The reminder store could not be opened (unable to open database file)"),
            unavailable("a full disk", SQLITE_FULL, 0,
                "The reminder store could not be brought to schema version 1 (database or disk "
                "is full)"),
            unavailable("of no known kind", SQLITE_BUSY, 0,
                "The reminder store \"/home/ada/.local/share/tidemark/Tidemark.sqlite\" could "
                "not be opened (database is locked)"),
            unavailable("a file in the folder's place", 0, ENOTDIR,
                "The folder \"/home/ada/.local/share/tidemark\" for the reminder store could "
                "not be made (Not a directory)",
                LocalStoreObstacle { LocalStoreObstacle::Kind::fileInTheWay,
                    "/home/ada/.local/share/tidemark", {}, {} }),
            unavailable("a folder of another user's", SQLITE_CANTOPEN, EACCES,
                "The reminder store could not be opened (unable to open database file)",
                LocalStoreObstacle { LocalStoreObstacle::Kind::ownedByAnother,
                    "/home/ada/.local/share/tidemark", "root", "ada" }),
            unavailable("a newer version's store", 0, 0,
                "The reminder store \"/home/ada/.local/share/tidemark/Tidemark.sqlite\" was "
                "written by a newer version of Tidemark (schema version 2; this version knows "
                "up to 1)",
                std::nullopt, PersistenceError::Code::newerStore),
            inUse("in use in another session", std::nullopt),
            { "a settings file of another user's",
                [] {
                    // OwnFolders derives the program's folders from the same sample places that
                    // are passed to ownFolderOfAnotherText. The settings path in the obstacle
                    // therefore matches the folders the text describes.
                    const OwnFolders folders { adasPlaces() };
                    return static_cast<QWidget*>(
                        new LocalStoreUnavailableDialog(ownFolderOfAnotherText(
                            OwnFolderOfAnother { folders.settings,
                                LocalStoreObstacle { LocalStoreObstacle::Kind::ownedByAnother,
                                    folders.settings / "com.tidemark.Tidemark.settings.json",
                                    "root", "ada" } },
                            folders, adasPlaces())));
                } },
            { "a lock file of root's",
                [] {
                    const std::filesystem::path file
                        = "/home/ada/.local/share/tidemark/Tidemark.lock";
                    return static_cast<QWidget*>(new LocalStoreUnavailableDialog(lockNotTakenText(
                        LockNotTaken { file, false, EACCES, file, "root", "ada" }, adasPlaces())));
                } },
            inUse("in use on another computer", "ada-laptop"),
        } });
    registry.add({ "ContentView", { { "default", [] { return new ContentView; } } } });
    // The picker states reuse the pane's one and three sources, and add a mix of lists in the
    // folder itself and in an account.
    registry.add({ "RemindersListPicker",
        {
            pickerState("one source", one),
            pickerState("three sources", three),
            pickerState("lists in the folder itself and in an account", placeAndAccount()),
        } });
}

} // namespace tidemark

#pragma once

#include "core/Store.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "reminders/views/TaskListsAccessView.hpp"
#include "settings/AppleRemindersConnectingView.hpp"
#include "toolkit/FormPane.hpp"
#include "toolkit/MainStore.hpp"

#include <memory>

class QCheckBox;
class QLabel;

namespace tidemark {

class RemindersListPicker;
class TaskListsAccessView;

// The sync pane: where reminders live (the switch: the user's task lists or the local store)
// and the list new reminders go into, which can be picked only while the switch is on and
// lists were found. Under the switch it tells what stands in the way: the question not asked
// yet, a refusal (with the button that asks again), a folder without lists; after a change
// of data source, how many reminders still to come stayed in the other one. Under the list,
// where it is kept directly in the folder, where that is and which programs share it; and
// while automatic removal is on as well, what that does to the lists' tasks. It
// takes any store of its state and action (the settings window's and the onboarding's), is
// built once, and shows each new state with the controls' signals blocked: only the user's
// changes send actions, and the controls show a change once the store holds it.
class SyncSettingsPane final : public FormPane {
public:
    explicit SyncSettingsPane(
        std::shared_ptr<AppleRemindersSettingsStore> store, QWidget* parent = nullptr);

    QCheckBox* toggle() const { return m_toggle; }
    RemindersListPicker* picker() const { return m_picker; }
    TaskListsAccessView* accessView() const { return m_access; }
    // What automatic removal does to the tasks (hidden while it says nothing).
    QLabel* removalNotice() const { return m_removalNotice; }
    // The reminders a change of data source left in the other one (hidden while none).
    QLabel* leftBehindNotice() const { return m_leftBehindNotice; }
    // Where the list in use is kept directly in the folder: where, and who else sees it.
    QLabel* listNotice() const { return m_listNotice; }

private:
    void render(const AppleRemindersConnectingView::State& state);

    std::shared_ptr<AppleRemindersSettingsStore> m_store;
    QCheckBox* m_toggle;
    TaskListsAccessView* m_access;
    RemindersListPicker* m_picker;
    QLabel* m_removalNotice;
    QLabel* m_leftBehindNotice;
    QLabel* m_listNotice;
    rx::Cancellable m_subscription;
};

// The pane on a store of its own state and action.
QWidget* makeSyncSettingsPane(
    std::shared_ptr<AppleRemindersSettingsStore> store, QWidget* parent = nullptr);
// The pane on the main store, through the sync connector.
QWidget* makeSyncSettingsPane(const AppStoreRef& store, QWidget* parent = nullptr);

} // namespace tidemark

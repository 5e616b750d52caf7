#pragma once

#include "core/Store.hpp"
#include "platform/foundation/Calendar.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "platform/ui/Window.hpp"
#include "settings/SettingsWindowView.hpp"
#include "toolkit/FormStyle.hpp"
#include "toolkit/MainStore.hpp"

#include <QIcon>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QLabel;
class QTabWidget;

namespace tidemark {

// Where the notifications and sync tabs come from: each is made once, from the main store and
// the form style in force. A pane left out shows a plain placeholder.
struct SettingsPaneFactory {
    using MakePane = std::function<QWidget*(const AppStoreRef& store, std::optional<FormStyle>)>;
    MakePane notifications;
    MakePane sync;
};

using SettingsContainerStore = Store<SettingsContainer::State, SettingsContainer::Action>;

// The settings window's content: a tab view of the general, notifications, sync and other
// panes, each built once. The selected tab is the settings slice's: a pick is sent as one
// `selectedTab` and shown as the store then says, so it is kept after closing and reopening.
// The content takes the selected pane's size (at least 500 × 309.017) and fixes its window to
// it, again whenever that pane's size changes while it is shown. It tells the store when its window
// becomes key and, once, when it closes. Ctrl+Page Up and Ctrl+Page Down go through the tabs,
// Ctrl+W and Escape close the window.
class SettingsContainerView final : public QWidget {
public:
    // With a parent, the form style follows the parent's surroundings (the preview version),
    // as they stand when the panes are made.
    SettingsContainerView(const AppStoreRef& store, SettingsPaneFactory panes = {},
        Calendar calendar = Calendar::autoupdatingCurrent(), QWidget* parent = nullptr);
    ~SettingsContainerView() override;

    QTabWidget* tabWidget() const { return m_tabs; }
    // Why the last change of a setting could not be kept; hidden while there is nothing to say.
    QLabel* notKeptLabel() const { return m_notKept; }
    QWidget* pane(SettingsTabs tab) const;
    std::optional<FormStyle> formStyle() const { return m_style; }
    QString title() const;

    // Picks a tab as the user does: sends it to the store, and shows what the store holds.
    void pickTab(SettingsTabs tab);
    // Takes the selected pane's size (never below the minimum) and fixes the window to it.
    void fitToSelectedPane();
    // The tab's icon: the icon theme's, else a picture of the program's own, never a warning
    // sign.
    QIcon tabIcon(SettingsTabs tab) const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSelection();

    AppStoreRef m_store;
    std::shared_ptr<SettingsContainerStore> m_container;
    std::optional<FormStyle> m_style;
    QTabWidget* m_tabs;
    QLabel* m_notKept;
    std::map<SettingsTabs, QWidget*> m_panes;
    // The content size last asked of the window it fills.
    QSize m_wantedInWindow;
    rx::Cancellable m_subscription;
};

// Makes the window with its content bound to the main store.
WindowRef makeSettingsWindow(const AppStoreRef& store, SettingsPaneFactory panes = {});

} // namespace tidemark

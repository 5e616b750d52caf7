#pragma once

#include "core/Store.hpp"
#include "notifications/UserNotificationsSettings.hpp"
#include "notifications/views/NotificationSettingIndicatorView.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "toolkit/FormPane.hpp"
#include "toolkit/MainStore.hpp"

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace tidemark {

using UserNotificationsSettingsStore = Store<UserNotificationsSettingsConnectingView::State,
    UserNotificationsSettingsConnectingView::Action>;

// The notification pane: the switch that allows notifications (with the waiting line while
// the permission is asked for and the preview button once allowed); after a refusal, the steps
// to the desktop's notification settings and the offer to ask again; without a notification
// server, what to install; and while notifications are on and allowed, how the server shows
// them and whether it plays their sound, with buttons that open the desktop's notification and
// sound settings (why one could not be opened is the state's, shown under its button).
//
// It takes any store of its state and action (the settings window's and the onboarding's),
// is built once, and shows each new state with the controls' signals blocked. It reads the
// notification settings when shown and whenever its window becomes active (the user may come
// back from the desktop's settings); the read after a permission request is the store's.
class UserNotificationsSettingsPane final : public FormPane {
public:
    explicit UserNotificationsSettingsPane(
        std::shared_ptr<UserNotificationsSettingsStore> store, QWidget* parent = nullptr);
    ~UserNotificationsSettingsPane() override;

    QCheckBox* toggle() const { return m_toggle; }
    QWidget* waiting() const { return m_waiting; }
    QPushButton* previewButton() const { return m_previewButton; }
    QGroupBox* deniedSection() const { return m_deniedSection; }
    QPushButton* deniedSettingsButton() const { return m_deniedSettingsButton; }
    QPushButton* askAgainButton() const { return m_askAgainButton; }
    QGroupBox* serverSection() const { return m_serverSection; }
    QGroupBox* alertStyleSection() const { return m_alertStyleSection; }
    QGroupBox* soundSection() const { return m_soundSection; }
    NotificationSettingIndicatorView* alertStyleIndicator() const { return m_alertStyle; }
    NotificationSettingIndicatorView* soundIndicator() const { return m_sound; }
    QPushButton* notificationSettingsButton() const { return m_notificationSettingsButton; }
    QPushButton* soundSettingsButton() const { return m_soundSettingsButton; }
    // Under the button to the desktop's notification settings shown now (in the refusal's
    // steps or in the checklist), and under the sound settings' button: why it did not open.
    QLabel* notificationSettingsProblem() const;
    // Says that notifications due while the program is closed won't be kept, and why.
    QLabel* pendingNotKeptLabel() const { return m_pendingNotKept; }
    QLabel* soundSettingsProblem() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Rows;
    void buildToggleSection();
    void buildServerSection();
    void buildDeniedSection();
    void buildChecklist();
    QPushButton* settingsButton(const QString& title, SystemSettingsPage page);
    void arrange(std::optional<FormStyle> style);
    void render(const UserNotificationsSettingsConnectingView::State& state);
    void send(const std::vector<UserNotificationsSettingsConnectingView::Action>& actions);

    std::shared_ptr<UserNotificationsSettingsStore> m_store;
    std::unique_ptr<Rows> m_rows;

    QCheckBox* m_toggle = nullptr;
    QWidget* m_waiting = nullptr;
    QWidget* m_previewFooter = nullptr;
    QLabel* m_pendingNotKept = nullptr;
    QPushButton* m_previewButton = nullptr;
    QGroupBox* m_serverSection = nullptr;
    QGroupBox* m_deniedSection = nullptr;
    QPushButton* m_deniedSettingsButton = nullptr;
    QPushButton* m_askAgainButton = nullptr;
    QGroupBox* m_alertStyleSection = nullptr;
    QGroupBox* m_soundSection = nullptr;
    NotificationSettingIndicatorView* m_alertStyle = nullptr;
    NotificationSettingIndicatorView* m_sound = nullptr;
    QPushButton* m_notificationSettingsButton = nullptr;
    QPushButton* m_soundSettingsButton = nullptr;

    UserNotificationsSettingsContent m_content;
    rx::Cancellable m_subscription;
};

// The pane on a store of its own state and action.
QWidget* makeNotificationSettingsPane(
    std::shared_ptr<UserNotificationsSettingsStore> store, QWidget* parent = nullptr);
// The pane on the main store, through the notification settings connector.
QWidget* makeNotificationSettingsPane(const AppStoreRef& store, QWidget* parent = nullptr);

} // namespace tidemark

#pragma once

#include "core/Store.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "settings/CheckForUpdatesButton.hpp"
#include "toolkit/FormStyle.hpp"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace tidemark {

class Mnemonics;

using CheckForUpdatesStore = Store<CheckForUpdatesButton::State, CheckForUpdatesButton::Action>;

// The head of the other pane: the application's icon (128 × 128), its name in the title font,
// centred whatever the pane's width; then its version and the check for updates, offered
// while the updater can check; without an update feed, a line saying that updates come
// through the package manager instead.
class AboutView final : public QWidget {
public:
    AboutView(std::shared_ptr<CheckForUpdatesStore> updates, std::optional<FormStyle> style,
        Mnemonics& mnemonics, QWidget* parent = nullptr);

    QWidget* icon() const { return m_icon; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* versionLabel() const { return m_version; }
    QPushButton* checkForUpdatesButton() const { return m_check; }
    // Shown in place of the button when there is no update feed.
    QLabel* packageManagerLabel() const { return m_packageManager; }

private:
    std::shared_ptr<CheckForUpdatesStore> m_updates;
    QWidget* m_icon;
    QLabel* m_name;
    QLabel* m_version;
    QPushButton* m_check;
    QLabel* m_packageManager;
    rx::Cancellable m_subscription;
};

} // namespace tidemark

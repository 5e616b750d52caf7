#pragma once

#include "core/Store.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "settings/GeneralSettingsConnectingView.hpp"

#include <QWidget>

#include <memory>

class QCheckBox;
class QSlider;

namespace tidemark {

class Mnemonics;

using MenuBarSettingsStore
    = Store<MenuBarSettingsConnectingView::State, MenuBarSettingsConnectingView::Action>;

// The general pane's last section: the countdown in the menu bar, its progress bar and the
// bar's opacity. Rows that cannot take a change are disabled, still showing their values.
class MenuBarSettingsView final : public QWidget {
public:
    MenuBarSettingsView(std::shared_ptr<MenuBarSettingsStore> store, Mnemonics& mnemonics,
        QWidget* parent = nullptr);

    QCheckBox* countdownToggle() const { return m_countdown; }
    QCheckBox* progressBarToggle() const { return m_progressBar; }
    QSlider* opacitySlider() const { return m_opacity; }

    void render(const MenuBarSettingsConnectingView::State& state);

private:
    std::shared_ptr<MenuBarSettingsStore> m_store;
    QCheckBox* m_countdown;
    QCheckBox* m_progressBar;
    QSlider* m_opacity;
    rx::Cancellable m_subscription;
};

} // namespace tidemark

#pragma once

#include "toolkit/OpenSettingsAction.hpp"

#include <QObject>
#include <QWidget>

#include <chrono>

namespace tidemark {

// Opens the settings window when the Boolean the view holds turns true: 50 ms later it brings
// the application to the front and calls the environment's settings action (as it was when
// the Boolean turned), dropping any failure. Turning false does nothing; a value that stays
// true opens the window once. The holder of the Boolean sets it back. A child of the view.
class OpenSettingsViewModifier final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds delay { 50 };

    explicit OpenSettingsViewModifier(QWidget* view, bool isPresented = false);

    bool isPresented() const { return m_isPresented; }
    void setPresented(bool isPresented);

    // Activates the application and calls `action`.
    static void open(const OpenSettingsAction& action);

private:
    QWidget* m_view;
    bool m_isPresented;
};

} // namespace tidemark

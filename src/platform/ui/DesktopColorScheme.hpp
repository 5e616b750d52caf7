#pragma once

#include "platform/ui/ColorScheme.hpp"

#include <QDBusConnection>
#include <QObject>
#include <QPalette>

#include <functional>
#include <optional>

class QDBusPendingCallWatcher;
class QDBusVariant;
class QVariant;

namespace tidemark {

// What the desktop asks of programs' light or dark look: the settings portal's
// `org.freedesktop.appearance` `color-scheme` (GNOME's Dark Style, Plasma's colour scheme).
enum class DesktopColorPreference {
    // The desktop leaves it to the program.
    none,
    dark,
    light,
};

// The preference a portal's value holds (0, 1, 2, however deeply wrapped in variants, as
// portals before version 2 of the interface wrap what Read answers); none for anything else.
std::optional<DesktopColorPreference> desktopColorPreference(const QVariant& value);

// The scheme the program shows: the desktop's where it asks for one, else the one the
// platform's own palette reads as (where no portal answers, as before the portal was read).
ColorScheme shownColorScheme(
    std::optional<DesktopColorPreference> preference, ColorScheme platformScheme);

// Follows the desktop's light or dark look while the program runs: asks the settings portal on
// the session bus once, without waiting for its answer, then follows its SettingChanged, and
// hands each scheme to `apply` as it changes (the first one at once, from the platform's
// palette, before the portal has answered). A bus without a portal, or a portal without the
// setting, leaves the platform's scheme.
class DesktopColorSchemeFollower final : public QObject {
    Q_OBJECT
public:
    DesktopColorSchemeFollower(QDBusConnection bus, ColorScheme platformScheme,
        std::function<void(ColorScheme)> apply, QObject* parent = nullptr);

    ColorScheme scheme() const { return m_scheme; }
    // The portal's last word; none before it answered, or where none answers.
    std::optional<DesktopColorPreference> preference() const { return m_preference; }
    // Whether the portal has answered the first question (with the setting, or without it).
    bool portalAnswered() const { return m_answered; }

public Q_SLOTS:
    // The portal's SettingChanged (Qt D-Bus reaches public slots alone).
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void readAnswered(QDBusPendingCallWatcher* watcher);
    void take(std::optional<DesktopColorPreference> preference);

    QDBusConnection m_bus;
    ColorScheme m_platformScheme;
    std::function<void(ColorScheme)> m_apply;
    ColorScheme m_scheme;
    std::optional<DesktopColorPreference> m_preference;
    bool m_answered = false;
};

// The program's palette of `scheme` for the whole application (lightPalette, darkPalette):
// every view takes its colours from it.
void applyColorScheme(ColorScheme scheme);

// Starts following the desktop's look for this application, on the session bus; the
// application's palette is then always the program's own, light or dark. Once.
void followDesktopColorScheme();

} // namespace tidemark

#include "platform/ui/DesktopColorScheme.hpp"

#include "platform/logging/LogCategories.hpp"
#include "platform/logging/Logger.hpp"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>
#include <QVariant>

namespace tidemark {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

const char* schemeName(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? "dark" : "light";
}

} // namespace

std::optional<DesktopColorPreference> desktopColorPreference(const QVariant& value)
{
    QVariant inner = value;
    // Read answers a variant in a variant; a signal's value may come either way.
    for (int depth = 0; depth < 4; ++depth) {
        if (inner.canConvert<QDBusVariant>()
            && inner.metaType() == QMetaType::fromType<QDBusVariant>())
            inner = qvariant_cast<QDBusVariant>(inner).variant();
        else
            break;
    }
    if (inner.metaType() != QMetaType::fromType<uint>()
        && inner.metaType() != QMetaType::fromType<int>())
        return std::nullopt;
    switch (inner.toUInt()) {
    case 0:
        return DesktopColorPreference::none;
    case 1:
        return DesktopColorPreference::dark;
    case 2:
        return DesktopColorPreference::light;
    default:
        return std::nullopt;
    }
}

ColorScheme shownColorScheme(
    std::optional<DesktopColorPreference> preference, ColorScheme platformScheme)
{
    if (preference == DesktopColorPreference::dark)
        return ColorScheme::dark;
    if (preference == DesktopColorPreference::light)
        return ColorScheme::light;
    return platformScheme;
}

DesktopColorSchemeFollower::DesktopColorSchemeFollower(QDBusConnection bus,
    ColorScheme platformScheme, std::function<void(ColorScheme)> apply, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_platformScheme(platformScheme)
    , m_apply(std::move(apply))
    , m_scheme(platformScheme)
{
    if (m_apply)
        m_apply(m_scheme);
    if (!m_bus.isConnected()) {
        m_answered = true;
        return;
    }
    // Heard before asking: a change that comes while the question is on its way is not lost.
    // Qt D-Bus finds the slot's variant parameter by its type's registered name.
    qRegisterMetaType<QDBusVariant>();
    if (!m_bus.connect(portalService, portalPath, settingsInterface,
            QStringLiteral("SettingChanged"), this,
            SLOT(settingChanged(QString, QString, QDBusVariant)))) {
        appLogger(logcategory::application)
            .error("The desktop's changes of its light or dark look can't be followed: "
                + m_bus.lastError().message().toStdString());
    }
    QDBusMessage read = QDBusMessage::createMethodCall(
        portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this](QDBusPendingCallWatcher* finished) { readAnswered(finished); });
}

void DesktopColorSchemeFollower::readAnswered(QDBusPendingCallWatcher* watcher)
{
    watcher->deleteLater();
    m_answered = true;
    const QDBusMessage reply = watcher->reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        // No portal on this bus, or one without the setting (an older desktop): the
        // platform's look stays.
        appLogger(logcategory::application)
            .info("The desktop's light or dark look is not known ("
                + reply.errorName().toStdString() + "); the look stays " + schemeName(m_scheme));
        return;
    }
    // Messages from the portal come in the order it sent them: an answer after a change
    // heard is at least as new as that change.
    take(desktopColorPreference(reply.arguments().constFirst()));
}

void DesktopColorSchemeFollower::settingChanged(
    const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group != appearanceGroup || key != colorSchemeKey)
        return;
    take(desktopColorPreference(value.variant()));
}

void DesktopColorSchemeFollower::take(std::optional<DesktopColorPreference> preference)
{
    m_preference = preference;
    const ColorScheme scheme = shownColorScheme(preference, m_platformScheme);
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    appLogger(logcategory::application)
        .info(std::string("The desktop asks for the ") + schemeName(scheme) + " look");
    if (m_apply)
        m_apply(scheme);
}

void applyColorScheme(ColorScheme scheme)
{
    QApplication::setPalette(scheme == ColorScheme::dark ? darkPalette() : lightPalette());
}

void followDesktopColorScheme()
{
    static QPointer<DesktopColorSchemeFollower> follower;
    if (follower || !QCoreApplication::instance())
        return;
    // The platform's palette, as Qt made it for this desktop, before the program's own takes
    // its place.
    follower = new DesktopColorSchemeFollower(QDBusConnection::sessionBus(),
        colorScheme(QGuiApplication::palette()), applyColorScheme, QCoreApplication::instance());
}

} // namespace tidemark

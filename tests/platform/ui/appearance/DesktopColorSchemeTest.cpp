#include "platform/ui/DesktopColorScheme.hpp"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tidemark {
namespace {

constexpr auto portalName = "org.freedesktop.portal.Desktop";
constexpr auto portalPath = "/org/freedesktop/portal/desktop";
constexpr auto settingsInterface = "org.freedesktop.portal.Settings";

// A settings portal on its own connection to the test's bus, as xdg-desktop-portal offers it:
// Read answers a value wrapped in a variant twice (or that the setting is not there), and a
// change is told to every listener.
class FakeSettingsPortal final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit FakeSettingsPortal(std::optional<uint> colorScheme)
        : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
        , m_colorScheme(colorScheme)
    {
    }
    ~FakeSettingsPortal() override
    {
        if (m_started) {
            m_connection.unregisterService(portalName);
            m_connection.unregisterObject(portalPath);
        }
        m_connection = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(connectionName);
    }

    bool start()
    {
        m_started = m_connection.isConnected()
            && m_connection.registerObject(portalPath, this, QDBusConnection::ExportAllSlots)
            && m_connection.registerService(portalName);
        return m_started;
    }

    // The desktop's choice changes: the portal tells it under its own group and key, after
    // the desktop's own key of the same name, as GNOME's portal does.
    void change(uint colorScheme)
    {
        m_colorScheme = colorScheme;
        tell(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"),
            QVariant(colorScheme == 1 ? QStringLiteral("prefer-dark") : QStringLiteral("default")));
        tell(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
            QVariant(colorScheme));
    }
    void tell(const QString& group, const QString& key, const QVariant& value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            portalPath, settingsInterface, QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        m_connection.send(signal);
    }

    int reads() const { return m_reads; }

public Q_SLOTS:
    QDBusVariant Read(const QString& group, const QString& key)
    {
        ++m_reads;
        if (group != QStringLiteral("org.freedesktop.appearance")
            || key != QStringLiteral("color-scheme") || !m_colorScheme) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                QStringLiteral("Requested setting not found"));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(*m_colorScheme))));
    }

private:
    static constexpr auto connectionName = "tidemark-fake-settings-portal";
    QDBusConnection m_connection;
    std::optional<uint> m_colorScheme;
    bool m_started = false;
    int m_reads = 0;
};

// The schemes a follower handed on, in order.
struct Applied {
    std::vector<ColorScheme> schemes;
    std::function<void(ColorScheme)> recorder()
    {
        return [this](ColorScheme scheme) { schemes.push_back(scheme); };
    }
};

bool waitFor(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, 30000);
}

TEST(DesktopColorPreference, ReadsThePortalsNumberHoweverWrapped)
{
    const QVariant twice = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u))));
    EXPECT_EQ(desktopColorPreference(twice), DesktopColorPreference::dark);
    EXPECT_EQ(desktopColorPreference(QVariant(2u)), DesktopColorPreference::light);
    EXPECT_EQ(desktopColorPreference(QVariant::fromValue(QDBusVariant(0u))),
        DesktopColorPreference::none);
    EXPECT_EQ(desktopColorPreference(QVariant(7u)), std::nullopt) << "a value of a later version";
    EXPECT_EQ(desktopColorPreference(QVariant(QStringLiteral("prefer-dark"))), std::nullopt);

    // The desktop's word where it has one, else the platform's own palette.
    EXPECT_EQ(
        shownColorScheme(DesktopColorPreference::dark, ColorScheme::light), ColorScheme::dark);
    EXPECT_EQ(
        shownColorScheme(DesktopColorPreference::light, ColorScheme::dark), ColorScheme::light);
    EXPECT_EQ(shownColorScheme(DesktopColorPreference::none, ColorScheme::dark), ColorScheme::dark);
    EXPECT_EQ(shownColorScheme(std::nullopt, ColorScheme::light), ColorScheme::light);
}

// With a portal that says dark, the program starts with the platform's look at once (it does
// not wait for the portal) and turns dark at the answer; then it follows every change of the
// desktop's choice, and nothing else the portal tells.
TEST(DesktopColorSchemeFollower, TurnsDarkWithTheDesktopAndBackWhileItRuns)
{
    FakeSettingsPortal portal(1);
    ASSERT_TRUE(portal.start());
    Applied applied;
    DesktopColorSchemeFollower follower(
        QDBusConnection::sessionBus(), ColorScheme::light, applied.recorder());
    EXPECT_EQ(applied.schemes, std::vector { ColorScheme::light }) << "at once, unanswered";
    ASSERT_TRUE(waitFor([&] { return follower.portalAnswered(); }));
    EXPECT_EQ(applied.schemes, (std::vector { ColorScheme::light, ColorScheme::dark }));
    EXPECT_EQ(follower.preference(), DesktopColorPreference::dark);

    const struct {
        uint value;
        ColorScheme shown;
    } changes[] = {
        { 2, ColorScheme::light },
        { 1, ColorScheme::dark },
        // No preference: the platform's palette, light here.
        { 0, ColorScheme::light },
        { 1, ColorScheme::dark },
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.value);
        const std::size_t before = applied.schemes.size();
        portal.change(c.value);
        ASSERT_TRUE(waitFor([&] { return applied.schemes.size() > before; }));
        EXPECT_EQ(applied.schemes.back(), c.shown);
        EXPECT_EQ(follower.scheme(), c.shown);
    }
    // What is no change of it hands on nothing: the same value again, another key.
    const std::size_t before = applied.schemes.size();
    portal.tell(
        QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), QVariant(2u));
    portal.change(1);
    portal.change(2);
    ASSERT_TRUE(waitFor([&] { return applied.schemes.size() > before; }));
    EXPECT_EQ(applied.schemes.size(), before + 1);
    EXPECT_EQ(applied.schemes.back(), ColorScheme::light);
    EXPECT_EQ(portal.reads(), 1) << "asked once, then told";
}

// Where no portal answers, or one without the setting (an older desktop), the platform's own
// palette keeps deciding, light or dark; a portal that comes later is followed from its first
// change.
TEST(DesktopColorSchemeFollower, WithoutThePortalsWordThePlatformsLookStays)
{
    for (const ColorScheme platform : { ColorScheme::light, ColorScheme::dark }) {
        SCOPED_TRACE(platform == ColorScheme::dark ? "dark platform" : "light platform");
        {
            Applied applied;
            DesktopColorSchemeFollower follower(
                QDBusConnection::sessionBus(), platform, applied.recorder());
            ASSERT_TRUE(waitFor([&] { return follower.portalAnswered(); }));
            EXPECT_EQ(applied.schemes, std::vector { platform }) << "no portal";
            EXPECT_EQ(follower.preference(), std::nullopt);

            FakeSettingsPortal late(std::nullopt);
            ASSERT_TRUE(late.start());
            const ColorScheme other
                = platform == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
            late.change(other == ColorScheme::dark ? 1 : 2);
            ASSERT_TRUE(waitFor([&] { return applied.schemes.size() == 2; }))
                << "a portal that came later";
            EXPECT_EQ(applied.schemes.back(), other);
        }
        FakeSettingsPortal without(std::nullopt);
        ASSERT_TRUE(without.start());
        Applied applied;
        DesktopColorSchemeFollower follower(
            QDBusConnection::sessionBus(), platform, applied.recorder());
        ASSERT_TRUE(waitFor([&] { return follower.portalAnswered(); }));
        EXPECT_EQ(without.reads(), 1);
        EXPECT_EQ(applied.schemes, std::vector { platform }) << "a portal without the setting";
    }
}

// The look applied is the program's own palette of the scheme, for the whole application: a
// widget made before the change shows the new palette, as one made after it.
TEST(DesktopColorScheme, TheApplicationTakesTheProgramsPaletteOfTheScheme)
{
    const QPalette before = QApplication::palette();
    QLabel made;
    applyColorScheme(ColorScheme::dark);
    EXPECT_EQ(
        QApplication::palette().color(QPalette::Window), darkPalette().color(QPalette::Window));
    // Qt hands a new application palette to the widgets through its event queue.
    EXPECT_TRUE(waitFor([&] { return colorScheme(&made) == ColorScheme::dark; }));
    EXPECT_EQ(
        made.palette().color(QPalette::WindowText), darkPalette().color(QPalette::WindowText));
    applyColorScheme(ColorScheme::light);
    EXPECT_TRUE(waitFor([&] { return colorScheme(&made) == ColorScheme::light; }));
    EXPECT_EQ(made.palette().color(QPalette::Window), lightPalette().color(QPalette::Window));
    QApplication::setPalette(before);
}

} // namespace
} // namespace tidemark

#include "DesktopColorSchemeTest.moc"

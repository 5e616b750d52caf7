/*
 * Keeps the user's answer on whether notifications may be shown and turns it into the settings the
 * app reads. requestAuthorization runs on the centre's thread and answers at once where the
 * current status already decides. Otherwise it queues the caller in m_authorizationWaiters, and
 * only the first waiter opens the configured prompt. answerAuthorization then gives that one
 * answer to every waiter. setAuthorization stores a status and, when an authorization file is set,
 * writes it there. settings() derives each reported setting from the status, the granted options
 * and the capabilities the notification server has announced.
 */
#include "platform/usernotifications/UNUserNotificationCenterInternal.hpp"

#include "platform/usernotifications/NotificationCoding.hpp"
#include "platform/usernotifications/NotificationServer.hpp"

#include <QPointer>

namespace tidemark {

using namespace usernotifications;

// Delivery, adding a request and settings() all ask this; notDetermined and denied fall through to
// false.
bool UNUserNotificationCenter::isAllowed() const
{
    switch (m_authorization.status) {
    case UNAuthorizationStatus::authorized:
    case UNAuthorizationStatus::provisional:
    case UNAuthorizationStatus::ephemeral:
        return true;
    case UNAuthorizationStatus::notDetermined:
    case UNAuthorizationStatus::denied:
        break;
    }
    return false;
}

void UNUserNotificationCenter::requestAuthorization(UNAuthorizationOptions options,
    std::function<void(bool, std::optional<UNError>)> completionHandler)
{
    onCentreThread([this, options, completionHandler] {
        const auto status = m_authorization.status;
        // Provisional is removed from the options that get stored: it picks quiet delivery rather
        // than a kind of notice, so the stored options say only what was asked for, such as sound.
        const bool provisional = contains(options, UNAuthorizationOptions::provisional);
        const auto wanted = static_cast<UNAuthorizationOptions>(
            rawValue(options) & ~rawValue(UNAuthorizationOptions::provisional));
        // Settled statuses answer without a prompt, granted unless denied. A provisional status
        // asked again without provisional falls through, so the user is prompted for full
        // permission.
        if (status == UNAuthorizationStatus::authorized || status == UNAuthorizationStatus::denied
            || status == UNAuthorizationStatus::ephemeral
            || (status == UNAuthorizationStatus::provisional && provisional)) {
            completionHandler(status != UNAuthorizationStatus::denied, std::nullopt);
            return;
        }
        if (status == UNAuthorizationStatus::notDetermined && provisional) {
            // Quiet delivery needs nobody's consent; the user decides on seeing them.
            setAuthorization({ UNAuthorizationStatus::provisional, wanted });
            completionHandler(true, std::nullopt);
            return;
        }
        // A caller's options are added only on a grant; a denial keeps the options granted before.
        m_authorizationWaiters.push_back([this, wanted, completionHandler](bool granted) {
            if (granted)
                m_authorization.options |= wanted;
            completionHandler(granted, std::nullopt);
        });
        if (m_authorizationWaiters.size() > 1)
            return; // the prompt is open already; its answer is for everyone
        // With no prompt configured, permission is granted straight away and this caller is the
        // only waiter answered.
        if (!m_configuration.authorizationPrompt) {
            answerAuthorization(true);
            return;
        }
        // The prompt may answer later and from another thread; the centre is checked before the
        // hop back and again on its own thread, so a destroyed centre is never called.
        QPointer<UNUserNotificationCenter> self(this);
        m_configuration.authorizationPrompt(options, [self](bool granted) {
            if (!self)
                return;
            self->onCentreThread([self, granted] {
                if (self)
                    self->answerAuthorization(granted);
            });
        });
    });
}

void UNUserNotificationCenter::answerAuthorization(bool granted)
{
    // The list is emptied before any waiter runs, so a second answer to the same prompt finds it
    // empty and does nothing.
    auto waiters = std::exchange(m_authorizationWaiters, {});
    if (waiters.empty())
        return; // a second answer to the same prompt
    // Only the status changes; options granted earlier are kept.
    Authorization answer = m_authorization;
    answer.status = granted ? UNAuthorizationStatus::authorized : UNAuthorizationStatus::denied;
    m_authorization = answer;
    for (auto& waiter : waiters)
        waiter(granted);
    // Saved after the loop, so the file holds the options every waiter added.
    setAuthorization(m_authorization);
}

void UNUserNotificationCenter::resetAuthorization()
{
    // Back to a default-constructed authorization, which is also written to the file.
    onCentreThread([this] { setAuthorization({}); });
}

void UNUserNotificationCenter::setAuthorizationPrompt(UNAuthorizationPrompt prompt)
{
    onCentreThread([this, prompt] { m_configuration.authorizationPrompt = prompt; });
}

// A failed save is only logged; the answer still holds in memory for this run.
void UNUserNotificationCenter::setAuthorization(Authorization authorization)
{
    m_authorization = authorization;
    if (!m_authorizationFile)
        return;
    const auto document = encodeAuthorization({ authorization.status, authorization.options });
    if (const auto problem = m_authorizationFile->save(document); !problem.empty()) {
        usernotifications::logger().error(
            "the answer to the notification permission is not kept for the next start: " + problem);
    }
}

UNNotificationSettings UNUserNotificationCenter::settings() const
{
    UNNotificationSettings settings;
    settings.authorizationStatus = m_authorization.status;
    {
        // The pending writer's callback sets this problem from its own thread, so it is read under
        // the same mutex.
        std::lock_guard lock(m_pendingKeeping->mutex);
        if (m_pendingKeeping->problem) {
            settings.pendingNotKeptFolder = m_pendingKeeping->problem->first;
            settings.pendingNotKeptErrno = m_pendingKeeping->problem->second;
        }
    }
    // A server the bus starts on demand counts, running or not: the first notice starts it.
    // Only what one has answered says what it can do.
    settings.isServerAvailable = !m_server->isMissing();
    // Without a server, the remaining settings keep the struct's defaults.
    if (!settings.isServerAvailable)
        return settings;
    for (const auto& capability : m_server->capabilities())
        settings.serverCapabilities.push_back(capability.toStdString());

    const bool allowed = isAllowed();
    const bool quiet = m_authorization.status == UNAuthorizationStatus::provisional;
    const auto onOff = [](bool on) {
        return on ? UNNotificationSetting::enabled : UNNotificationSetting::disabled;
    };
    // Provisional notices arrive quietly: alert, sound and time-sensitive read as disabled, while
    // the list entry counts as enabled. For example, provisional with sound requested on a server
    // with persistence gives alert disabled, list enabled and sound disabled.
    settings.alertSetting = onOff(allowed && !quiet);
    settings.notificationCenterSetting = m_server->hasCapability(QStringLiteral("persistence"))
        ? onOff(allowed)
        : UNNotificationSetting::notSupported;
    settings.soundSetting = m_server->hasCapability(QStringLiteral("sound"))
        ? onOff(
            allowed && !quiet && contains(m_authorization.options, UNAuthorizationOptions::sound))
        : UNNotificationSetting::notSupported;
    settings.timeSensitiveSetting = onOff(allowed && !quiet);
    // Time-sensitive notifications are sent to stay until closed, as alerts do.
    settings.alertStyle = quiet ? UNAlertStyle::none : UNAlertStyle::alert;
    return settings;
}

void UNUserNotificationCenter::getNotificationSettings(
    std::function<void(UNNotificationSettings)> completionHandler)
{
    // settings() is read on the centre's thread, where the status is changed.
    onCentreThread([this, completionHandler] { completionHandler(settings()); });
}

bool UNUserNotificationCenter::isServerAvailable() const
{
    return m_server->isAvailable();
}

bool UNUserNotificationCenter::isServerMissing() const
{
    return m_server->isMissing();
}

} // namespace tidemark

/*
 * Frames are driven by one single-shot precise QTimer that is re-armed after each tick for the
 * wait the BeatSchedule gives at the current elapsed time, so beats follow the schedule rather
 * than a fixed-period timer. startTicking measures the interval from the screens and starts the
 * schedule. restartTicking moves the next beat by a delay only while the timer is armed.
 * stopTicking just stops the timer.
 */
#include "platform/ui/QtFrameClock.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace tidemark {

QtFrameClock::QtFrameClock()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        m_beats.beat(elapsed());
        tick();
        // tick() may stop the clock or re-arm the timer itself (restartTicking does), so the next
        // beat is awaited only when neither happened.
        if (isRunning() && !m_timer.isActive())
            waitForBeat();
    });
    m_elapsed.start();
}

double QtFrameClock::now() const
{
    return double(m_elapsed.nsecsElapsed()) * 1e-9;
}

std::chrono::nanoseconds QtFrameClock::elapsed() const
{
    return std::chrono::nanoseconds(m_elapsed.nsecsElapsed());
}

std::chrono::nanoseconds QtFrameClock::intervalAt(double rate)
{
    // For example, 144 Hz gives llround(6944444.4) = 6944444 ns; 0, NaN or 0.5 Hz fall back to 60
    // Hz, 16666667 ns.
    if (!std::isfinite(rate) || rate < 1)
        rate = 60;
    return std::chrono::nanoseconds(std::llround(1e9 / rate));
}

std::chrono::nanoseconds QtFrameClock::frameInterval()
{
    double rate = 0;
    // Without a QGuiApplication, the rate stays 0 and intervalAt gives 60 Hz.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // What moves is in a window that shows: frames as often as its screen refreshes,
        // and the fastest one's where the program shows on several.
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible() && window->screen())
                rate = std::max(rate, window->screen()->refreshRate());
        }
        if (rate < 1) {
            if (QScreen* screen = QGuiApplication::primaryScreen())
                rate = screen->refreshRate();
        }
    }
    return intervalAt(rate);
}

void QtFrameClock::waitForBeat()
{
    m_timer.start(m_beats.wait(elapsed()));
}

void QtFrameClock::startTicking()
{
    const std::chrono::nanoseconds interval = frameInterval();
    m_beats.start(elapsed(), interval, interval);
    waitForBeat();
}

void QtFrameClock::restartTicking(double delay)
{
    // A delay never starts a stopped clock.
    if (!m_timer.isActive())
        return;
    m_beats.start(
        elapsed(), m_beats.interval(), std::chrono::nanoseconds(std::llround(delay * 1e9)));
    waitForBeat();
}

double QtFrameClock::interval() const
{
    return double(m_beats.interval().count()) * 1e-9;
}

void QtFrameClock::stopTicking()
{
    m_timer.stop();
}

} // namespace tidemark

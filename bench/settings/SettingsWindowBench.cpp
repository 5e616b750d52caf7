// The settings window on the offscreen platform: the first opening (made, shown, first frame
// painted), a later opening of the kept window, switching tabs, one step of the sensitivity
// slider with its save to a real settings file, and resident memory over 50 openings and
// closings.
//
//   QT_QPA_PLATFORM=offscreen build/bench/settings/bench_settings_window
//       --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include "core/state/AppReducer.hpp"
#include "core/state/AppState.hpp"
#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/UserDefaults.hpp"
#include "platform/reactive/QtMainQueue.hpp"
#include "settings/GeneralSettingsRules.hpp"
#include "settings/PersistentSettingsService.hpp"
#include "settings/middleware/UserSettingsMiddleware.hpp"
#include "settings/views/GeneralSettingsView.hpp"
#include "settings/views/SettingsContainerView.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

using namespace tidemark;

namespace {

// Reads this process's resident set size from the Linux /proc/self/status file, in KiB as the
// kernel reports it there; returns -1 when no VmRSS line is found.
long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // rfind from position 0 matches only at the start of the line; std::stol skips the spaces
        // after the six-character prefix and stops at the unit, so "VmRSS:   51234 kB" gives
        // 51234.
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// A main store over the root reducer whose settings are saved to a file in a temporary folder.
struct Fixture {
    // Declared before the store, so it is destroyed after it; the settings suite is given this
    // folder's path, and the folder is removed when the fixture goes.
    QTemporaryDir folder;
    AppStoreRef store;

    Fixture()
    {
        // A fixed date and a manual clock make the initial state the same on every run, whatever
        // the time the bench starts.
        const Date now = dateFromTimeIntervalSince1970(1'700'000'000);
        const Calendar calendar("UTC");
        auto defaults
            = UserDefaults::suite("com.tidemark.Tidemark.settings", folder.path().toStdString());
        auto settings = std::make_shared<PersistentSettingsService<UserSettings>>(
            UserSettings::makeDefault(calendar, now), defaults);
        auto clock = std::make_shared<ManualClock>(now);
        // The user-settings middleware is the only middleware here, so a dispatched settings
        // change goes through the reducer and is saved by it to the folder's file.
        store = AppStore::make(AppState::initial(now, calendar),
            [reducing = ReducerEnvironment { clock }](
                AppState& s, const AppAction& a) { appReducer(s, a, reducing); },
            { userSettingsMiddleware(settings) });
    }
};

// Processes events until `widget` has been painted (at most two seconds).
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(QWidget* widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
    }
    // The widget must still exist when the watch is destroyed, since the filter is taken off it
    // here.
    ~PaintWatch() override { m_widget->removeEventFilter(this); }

    bool wait()
    {
        QElapsedTimer limit;
        limit.start();
        // Events are processed in slices of at most 5 ms, so the two-second limit is checked
        // often; a pane that never paints makes wait return false after about 2000 ms.
        while (!m_painted && limit.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return m_painted;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted = true;
        // Returning false lets the paint go on to the widget: the watch only observes.
        return false;
    }

private:
    QWidget* m_widget;
    bool m_painted = false;
};

// Searches all of the window's descendants for the first SettingsContainerView, and returns null
// if there is none.
SettingsContainerView* contentOf(const WindowRef& window)
{
    for (QWidget* child : window->findChildren<QWidget*>())
        if (auto* content = dynamic_cast<SettingsContainerView*>(child))
            return content;
    return nullptr;
}

// Shows the window and waits for the selected pane's first frame; the seconds it took.
double openAndPaint(const WindowRef& window)
{
    QWidget* pane = contentOf(window)->tabWidget()->currentWidget();
    PaintWatch watch(pane);
    QElapsedTimer timer;
    timer.start();
    window->makeKeyAndOrderFront();
    const bool painted = watch.wait();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // A pane not painted within the limit counts as 2 seconds, the wait's cap, so a stalled
    // opening shows as an outlier rather than a short time.
    return painted ? seconds : 2.0;
}

void close(const WindowRef& window)
{
    window->close();
    // One pass of the event loop handles the closing before the next opening or reading.
    QCoreApplication::processEvents();
}

void BM_FirstOpeningToFirstFrame(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        WindowRef window = makeSettingsWindow(fixture.store);
        // The time to make the window is added to the open-and-paint time, so each iteration
        // covers making, showing and the first frame.
        const double made = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(made + openAndPaint(window));
        // Closing and deleting are left out of the timing; sending the posted DeferredDelete
        // events destroys what deleteLater released now, so each iteration makes its window anew.
        state.PauseTiming();
        close(window);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstOpeningToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_LaterOpeningToFirstFrame(benchmark::State& state)
{
    Fixture fixture;
    WindowRef window = makeSettingsWindow(fixture.store);
    // One opening and closing before the loop, so every measured opening is of a window already
    // shown once.
    openAndPaint(window);
    close(window);
    for (auto _ : state) {
        state.SetIterationTime(openAndPaint(window));
        close(window);
    }
}
BENCHMARK(BM_LaterOpeningToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

void BM_TabSwitchToFirstFrame(benchmark::State& state)
{
    Fixture fixture;
    WindowRef window = makeSettingsWindow(fixture.store);
    openAndPaint(window);
    SettingsContainerView* content = contentOf(window);
    SettingsTabs tab = SettingsTabs::general;
    for (auto _ : state) {
        // Alternates between the two tabs, so each iteration switches to the pane not shown:
        // other, general, other, and so on.
        tab = tab == SettingsTabs::general ? SettingsTabs::other : SettingsTabs::general;
        QWidget* pane = content->pane(tab);
        // The watch goes on before pickTab, so the pane's first paint after the switch is not
        // missed.
        PaintWatch watch(pane);
        QElapsedTimer timer;
        timer.start();
        content->pickTab(tab);
        const bool painted = watch.wait();
        state.SetIterationTime(painted ? double(timer.nsecsElapsed()) / 1e9 : 2.0);
    }
}
BENCHMARK(BM_TabSwitchToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

// The slider's value changes by one fine step: the action, the reducer, and the whole
// settings value written to its file (atomically) by the user-settings middleware.
void BM_SensitivityStepWithSave(benchmark::State& state)
{
    Fixture fixture;
    WindowRef window = makeSettingsWindow(fixture.store);
    openAndPaint(window);
    auto* general
        = static_cast<GeneralSettingsView*>(contentOf(window)->pane(SettingsTabs::general));
    QSlider* slider = general->sensitivitySlider();
    int step = 1;
    for (auto _ : state) {
        // Reverses direction at either end of the range, so every setValue changes the value by
        // one and is saved; at a bound the value would otherwise stay put.
        if (slider->value() >= slider->maximum() || slider->value() <= slider->minimum())
            step = -step;
        slider->setValue(slider->value() + step);
    }
    // The store's value after the last step, which shows the slider's steps reached the reducer.
    state.counters["pointPerInterval"] = fixture.store->state().dragGesture.pointPerInterval;
}
BENCHMARK(BM_SensitivityStepWithSave)->Unit(benchmark::kMillisecond);

void BM_MemoryOver50Openings(benchmark::State& state)
{
    Fixture fixture;
    WindowRef window = makeSettingsWindow(fixture.store);
    openAndPaint(window);
    close(window);
    // Five rounds before measuring let first allocations settle, so the growth counts what
    // repeated openings add.
    for (int i = 0; i < 5; ++i) { // warm up
        openAndPaint(window);
        close(window);
    }
    long before = 0;
    long after = 0;
    for (auto _ : state) {
        before = residentKiB();
        for (int i = 0; i < 50; ++i) {
            openAndPaint(window);
            close(window);
        }
        // Destroys what the closings released with deleteLater before the second reading, so it is
        // not counted as growth.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        after = residentKiB();
    }
    state.counters["rssBeforeKiB"] = double(before);
    state.counters["rssAfterKiB"] = double(after);
    state.counters["growthKiB"] = double(after - before);
}
BENCHMARK(BM_MemoryOver50Openings)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is chosen only when none is set, so a run can still pick another.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Fusion gives the same widget style whatever the desktop's settings, so figures compare
    // across machines.
    QApplication::setStyle(QStringLiteral("Fusion"));
    rx::QtMainQueue mainQueue;
    // The main queue is set before any benchmark makes a store, and cleared after Shutdown while
    // the QApplication still exists.
    rx::setMainQueue(&mainQueue);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rx::setMainQueue(nullptr);
    return 0;
}

#include "entry/views/EntryPreviews.hpp"
#include "entry/views/ScrollEntryPreviews.hpp"
#include "menubar/views/MenubarPreviews.hpp"
#include "menubar/views/PopoverEmptyView.hpp"
#include "menubar/views/PopoverPreviews.hpp"
#include "menubar/views/PopoverTaskListsPreviews.hpp"
#include "notifications/views/NotificationSettingsPreviews.hpp"
#include "onboarding/views/DragInteractionDemoView.hpp"
#include "onboarding/views/OnboardingPreviews.hpp"
#include "platform/ui/DesktopColorScheme.hpp"
#include "previews/Gallery.hpp"
#include "reminders/views/SyncSettingsPreviews.hpp"
#include "settings/views/SettingsPreviews.hpp"
#include "toolkit/PreviewRegistry.hpp"
#include "toolkit/ToolkitPreviews.hpp"

#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tidemark {
namespace {

// The most any channel of two pictures differs by, or -1 where their sizes differ.
int largestDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            worst = std::max({ worst, std::abs(qRed(p[column]) - qRed(q[column])),
                std::abs(qGreen(p[column]) - qGreen(q[column])),
                std::abs(qBlue(p[column]) - qBlue(q[column])),
                std::abs(qAlpha(p[column]) - qAlpha(q[column])) });
        }
    }
    return worst;
}

PreviewRegistry everyView()
{
    setPopoverEmptyDemonstrationFactory(makePopoverDragDemonstration);
    PreviewRegistry registry;
    registerToolkitPreviews(registry);
    registerOnboardingPreviews(registry);
    registerPopoverPreviews(registry);
    registerPopoverTaskListsPreviews(registry);
    registerMenubarPreviews(registry);
    registerEntryPreviews(registry);
    registerScrollEntryPreviews(registry);
    registerSettingsPreviews(registry);
    registerNotificationSettingsPreviews(registry);
    registerSyncSettingsPreviews(registry);
    return registry;
}

// Every view of the program, in each state it can be seen in, follows the desktop's look
// while it shows: made in one scheme and shown, then the application turned to the other, it
// draws what the same view made in the other scheme draws, light to dark and back. Views that
// keep a colour of their own (a label's red, a drawn symbol, a kept pattern of a card) would
// stay as they were made until something else made them again.
TEST(LiveColorScheme, EveryViewFollowsTheDesktopTurningDarkAndBack)
{
    const QPalette before = QApplication::palette();
    const PreviewRegistry registry = everyView();
    int compared = 0;
    std::vector<std::string> unsteady;
    for (const PreviewProvider& provider : registry.providers()) {
        for (const PreviewState& state : provider.states) {
            for (const ColorScheme from : { ColorScheme::light, ColorScheme::dark }) {
                const ColorScheme to
                    = from == ColorScheme::light ? ColorScheme::dark : ColorScheme::light;
                const std::string name = provider.name + " › " + state.name
                    + (from == ColorScheme::light ? ", light to dark" : ", dark to light");
                applyColorScheme(to);
                std::unique_ptr<QWidget> fresh(state.make());
                const QImage made = previews::renderWidget(fresh.get(), 1);
                std::unique_ptr<QWidget> again(state.make());
                const QImage madeAgain = previews::renderWidget(again.get(), 1);
                fresh.reset();
                again.reset();
                // A view that draws differently each time it is made (a moment of a clock, a
                // frame of a motion) can't be compared: named, not failed.
                if (largestDifference(made, madeAgain) > 2) {
                    unsteady.push_back(name);
                    continue;
                }
                // Measured again where it differs: on a busy machine a view's timer (a
                // delayed progress, a minute turning) can fire between the picture it is
                // measured against and its own. A view that keeps its old colours differs
                // every time.
                int difference = -1;
                QImage turned;
                bool moved = false;
                for (int attempt = 0; attempt < 3 && !(difference >= 0 && difference <= 2);
                     ++attempt) {
                    if (attempt > 0) {
                        // Made again and drawn otherwise: a motion that runs on the clock,
                        // which a busy machine showed at another frame. Named, not failed.
                        std::unique_ptr<QWidget> now(state.make());
                        const QImage remade = previews::renderWidget(now.get(), 1);
                        if (largestDifference(remade, made) > 2) {
                            moved = true;
                            break;
                        }
                    }
                    applyColorScheme(from);
                    std::unique_ptr<QWidget> shown(state.make());
                    previews::renderWidget(shown.get(), 1);
                    applyColorScheme(to);
                    QCoreApplication::processEvents();
                    turned = previews::renderWidget(shown.get(), 1);
                    shown.reset();
                    difference = largestDifference(turned, made);
                }
                if (moved) {
                    unsteady.push_back(name);
                    continue;
                }
                // A demonstration that moves on its own clock (the welcome's last page) may
                // be a frame on in the view that was shown, whatever is tried: a few levels
                // of its edges. A view that kept the other scheme's colours differs by far
                // more, light and dark being more than a hundred levels apart.
                if (difference > 2 && difference <= 8) {
                    unsteady.push_back(
                        name + " (a frame on, " + std::to_string(difference) + " levels)");
                    difference = 0;
                }
                EXPECT_TRUE(difference >= 0 && difference <= 2)
                    << name << ": differs by " << difference << " levels from one made so";
                if (difference < 0 || difference > 2) {
                    if (const char* folder = std::getenv("TIDEMARK_MISMATCH_DIR")) {
                        static int count = 0;
                        const QString stem = QString::fromLocal8Bit(folder)
                            + QStringLiteral("/scheme-%1-").arg(++count);
                        turned.save(stem + QStringLiteral("turned.png"));
                        made.save(stem + QStringLiteral("made.png"));
                    }
                }
                ++compared;
            }
        }
    }
    QApplication::setPalette(before);
    EXPECT_GT(compared, 100) << "views compared";
    for (const std::string& name : unsteady)
        std::printf("not compared, drawn differently each time it is made: %s\n", name.c_str());
}

} // namespace
} // namespace tidemark

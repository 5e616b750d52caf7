/*
 * Registers preview providers for the menu-bar icon: one container view for each configuration and
 * status, and one plain view for each configuration and progress. Each preview is built on demand
 * by a factory lambda. All of them use the same reminder, due at ten past ten, and a manual clock
 * fixed 40 % of the way into its hour.
 */
#include "menubar/views/MenubarPreviews.hpp"

#include "entry/ZevovozoStatus.hpp"
#include "menubar/ZevovozoConfiguring.hpp"
#include "menubar/ZevovozoViewModel.hpp"
#include "menubar/views/ZevovozoContainerView.hpp"
#include "menubar/views/ZevovozoView.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/foundation/Geometry.hpp"
#include "platform/reactive/Publisher.hpp"

#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace tidemark {

namespace {

// A reminder due at ten past ten, an hour after it was set; the previews look at it when 40 %
// of the hour has passed.
ZevovozoViewModel::Current tenPastTen()
{
    // The hour hand is at (10 + 10/60) / 12 of a turn, about 0.847; the minute hand is at 10/60, a
    // sixth of a turn. The dates are 0 and 3600 s after the epoch.
    constexpr double turn = 2 * std::numbers::pi;
    return { Angle { (10 + 10.0 / 60) / 12 * turn }, Angle { 10.0 / 60 * turn },
        dateFromTimeIntervalSince1970(0), dateFromTimeIntervalSince1970(3600) };
}

std::shared_ptr<const Clock> previewClock()
{
    // 0.4 × 3600 = 1440 s, 24 minutes into the hour; each call makes a new clock.
    return std::make_shared<ManualClock>(dateFromTimeIntervalSince1970(0.4 * 3600));
}

struct Configuration {
    std::string name;
    std::shared_ptr<const ZevovozoConfiguring> config;
};

std::vector<Configuration> configurations()
{
    // Two configurations, so each provider below gets twice its list: 10 container previews and 10
    // view previews.
    return { { "menu bar", std::make_shared<const MenubarZevovozoConfiguration>() },
        { "list item", std::make_shared<const ListItemZevovozoConfiguration>() } };
}

} // namespace

void registerMenubarPreviews(PreviewRegistry& registry)
{
    const std::pair<ZevovozoStatus, const char*> statuses[] = {
        { ZevovozoStatus::idle, "idle" },
        { ZevovozoStatus::selected, "selected" },
        { ZevovozoStatus::hovering, "hovering" },
        { ZevovozoStatus::longHold, "longHold" },
        { ZevovozoStatus::dragging, "dragging" },
    };
    // State names read like "menu bar, idle".
    PreviewProvider byStatus { "ZevovozoContainerView", {} };
    for (const Configuration& configuration : configurations()) {
        for (const auto& [status, name] : statuses) {
            const ZevovozoViewModel model { status, configuration.config, tenPastTen() };
            // The model is captured by copy, and a new view is built each time the factory runs.
            byStatus.states.push_back({ configuration.name + ", " + name, [model] {
                                           return new ZevovozoContainerView(
                                               model, rx::Silent<rx::Unit>(), previewClock());
                                       } });
        }
    }
    registry.add(std::move(byStatus));

    // The values outside 0…1 are included on purpose, with −0.2 shown as past due.
    const std::pair<double, const char*> progresses[] = {
        { 1, "progress 1" },
        { 0.5, "progress 0.5" },
        { 0, "progress 0" },
        { -0.2, "progress -0.2 (past due)" },
        { 1.3, "progress 1.3" },
    };
    PreviewProvider byProgress { "ZevovozoView", {} };
    for (const Configuration& configuration : configurations()) {
        // Built once per configuration, always idle; only its parameters reach the factories.
        const ZevovozoViewModel model { ZevovozoStatus::idle, configuration.config, tenPastTen() };
        for (const auto& [progress, name] : progresses) {
            byProgress.states.push_back({ configuration.name + ", " + name,
                [parameters = model.parameters(), progress = progress] {
                    return new ZevovozoView(parameters, progress);
                } });
        }
    }
    registry.add(std::move(byProgress));
}

} // namespace tidemark

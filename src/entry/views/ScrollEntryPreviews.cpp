#include "entry/views/ScrollEntryPreviews.hpp"

#include "core/RelativeTimeFormatter.hpp"
#include "entry/views/DataEntryControls.hpp"
#include "entry/views/ScrollDataEntryWidget.hpp"
#include "entry/views/TimeViewWidget.hpp"
#include "platform/foundation/StringTables.hpp"
#include "toolkit/BusyWindowBackdrop.hpp"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tidemark {

namespace {

using Model = ScrollDataEntryView::AnimationViewModel;

// The front view's model: the icon's size, the strip's threshold, an open card 135 high.
Model restingModel()
{
    Model model(Size { 16, 16 }, 17);
    model.height = 135;
    return model;
}

Model scrolled(double points)
{
    Model model = restingModel();
    model.update(Size { 0, points });
    return model;
}

// The card for `model`, standing still, with a reminder of seven minutes from ten o'clock, at
// its own size for the text size it is shown at. With `cannotSave`, the controls say why (and
// the open card is measured with it, as the front view measures it); with `saveFailure`, they
// say why the save failed, and Save stays.
QWidget* card(Model model, const std::optional<std::string>& cannotSave = std::nullopt,
    const std::optional<std::string>& saveFailure = std::nullopt)
{
    auto* view = new ScrollDataEntryWidget;
    view->setFormatter(sharedRelativeTimeFormatter());
    const Date start = dateFromTimeIntervalSince1970(36000);
    view->setTimes(start, 420);
    // Seen on the day it is due, as an entry is: its time of day alone.
    view->timeView()->setClock([start] { return start; });
    view->setTitle("Call back");
    if (cannotSave || saveFailure) {
        const Model opened = Model::expanded(Model::infinity);
        const double plain = view->sizeFor(opened).height;
        view->controls()->setCannotSave(cannotSave);
        view->controls()->setSaveFailure(saveFailure);
        model.height += view->sizeFor(opened).height - plain;
    }
    view->setModel(model);
    view->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return view;
}

} // namespace

void registerScrollEntryPreviews(PreviewRegistry& registry)
{
    const Model open = scrolled(60);
    std::vector<std::pair<std::string, Model>> states {
        { "at rest", restingModel() },
        { "following the scroll", scrolled(5) },
        { "growing", scrolled(15) },
        { "label shown", scrolled(28) },
        { "controls shown", open },
    };
    Model further = open;
    further.update(Size { 0, 40 });
    states.emplace_back("scrolled further", further);
    Model collapsing = open;
    collapsing.hideControls();
    states.emplace_back("collapse 1: controls hidden", collapsing);
    collapsing.hideLabel();
    states.emplace_back("collapse 2: label hidden", collapsing);
    collapsing.shrinkToIcon();
    states.emplace_back("collapse 3: shrunk to the icon", collapsing);
    collapsing.resetTranslation();
    states.emplace_back("collapse 4: back at rest", collapsing);

    PreviewProvider provider { "ScrollDataEntryView", {} };
    for (const auto& [name, model] : states)
        provider.states.push_back({ name, [model = model] { return card(model); } });
    const auto cannotSave = [](const char* reasonKey) {
        return localized("Controls", "cannot_save_phrase %@", localized("Reminders", reasonKey));
    };
    provider.states.push_back({ "controls shown, no task list to save into",
        [open, cannotSave] { return card(open, cannotSave("failure_no_list_label")); } });
    provider.states.push_back({ "controls shown, access to the task lists refused",
        [open, cannotSave] { return card(open, cannotSave("failure_access_refused_label")); } });
    provider.states.push_back({ "controls shown, its save refused by a full disk", [open] {
                                   return card(open, std::nullopt,
                                       localized("Reminders", "failed_create_phrase %@",
                                           localized("Reminders", "failure_disk_full_label")));
                               } });
    provider.states.push_back(
        { "controls shown, its save refused by the task file's folder", [open] {
             return card(open, std::nullopt,
                 localized("Reminders", "failed_create_phrase %@",
                     localized("Reminders", "failure_task_file_in_folder_not_writable_label %@",
                         std::string("~/.local/share/calendars/work"))));
         } });
    provider.states.push_back({ "controls shown, over another window that nothing blurs: opaque",
        [open] { return overBusyWindow(card(open), false, 16); } });
    provider.states.push_back(
        { "controls shown, over another window the compositor blurs: translucent",
            [open] { return overBusyWindow(card(open), true, 16); } });
    registry.add(std::move(provider));
}

} // namespace tidemark

#pragma once

#include "core/Store.hpp"
#include "toolkit/ALPageController.hpp"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace tidemark {

// Pages through a fixed list of views by index. The index lives outside, behind a binding:
// each update schedules, on the next turn of the main queue, a slide to the index the binding
// then holds (not during a swipe, not when already there, and never to an index outside the
// pages); a swipe writes the index it landed on back, on the next turn as well.
class PageControllerView : public ALPageController {
public:
    PageControllerView(Binding<int> selectedIndex, std::vector<QWidget*> viewControllers,
        bool enableSwipe = true, QWidget* parent = nullptr, FrameClock* clock = nullptr);

    // A new value of the view: its binding and swipe setting. The pages stay those it was
    // made with.
    void update(Binding<int> selectedIndex, bool enableSwipe = true);
    // The same binding again, after the state behind it changed.
    void update() { update(m_selectedIndexBinding, enableSwipe()); }

protected:
    void didTransitionToIndex(int index) override;

private:
    void scheduleSelectionStep();

    std::vector<QPointer<QWidget>> m_viewControllers;
    // The binding the view was made with: a landed swipe is written there.
    Binding<int> m_parentBinding;
    Binding<int> m_selectedIndexBinding;
};

} // namespace tidemark

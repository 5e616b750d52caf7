/*
 * Keeps an ALPageController's page in step with an outside index binding, in both directions. Each
 * step is posted to the main queue and checks a QPointer to the view, so a view destroyed in the
 * meantime does nothing.
 */
#include "toolkit/PageControllerView.hpp"

#include "platform/reactive/Scheduler.hpp"

namespace tidemark {

PageControllerView::PageControllerView(Binding<int> selectedIndex,
    std::vector<QWidget*> viewControllers, bool enableSwipe, QWidget* parent, FrameClock* clock)
    : ALPageController(parent, clock)
    , m_parentBinding(selectedIndex)
    , m_selectedIndexBinding(selectedIndex)
{
    // Guarded copies let didTransitionToIndex turn a landed page back into its position; a
    // destroyed page no longer matches.
    for (QWidget* controller : viewControllers)
        m_viewControllers.emplace_back(controller);
    setPages(std::move(viewControllers));
    update(std::move(selectedIndex), enableSwipe);
}

void PageControllerView::update(Binding<int> selectedIndex, bool enableSwipe)
{
    setEnableSwipe(enableSwipe);
    // Stored before scheduling, so the posted step captures this binding.
    m_selectedIndexBinding = std::move(selectedIndex);
    scheduleSelectionStep();
}

void PageControllerView::scheduleSelectionStep()
{
    rx::mainQueue().post(
        [self = QPointer<PageControllerView>(this), binding = m_selectedIndexBinding] {
            // Skipping during a live swipe keeps the binding from fighting the user's drag; a
            // binding without a getter changes nothing.
            if (!self || self->isLiveTransitioning() || !binding.get)
                return;
            // An index outside the pages is ignored: there is nothing to turn to.
            self->animateToIndex(binding.get());
        });
}

void PageControllerView::didTransitionToIndex(int index)
{
    QWidget* landed = page(index);
    const auto found = std::find(m_viewControllers.begin(), m_viewControllers.end(), landed);
    // A null page, or one that is not among the pages, writes nothing back.
    if (!landed || found == m_viewControllers.end())
        return;
    const int position = int(found - m_viewControllers.begin());
    rx::mainQueue().post(
        [self = QPointer<PageControllerView>(this), binding = m_parentBinding, position] {
            if (self && binding.set)
                binding.set(position);
        });
}

} // namespace tidemark

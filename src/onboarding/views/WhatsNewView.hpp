#pragma once

#include "onboarding/WhatsNewLayout.hpp"
#include "platform/ui/Animated.hpp"

#include <QWidget>

#include <memory>

namespace tidemark {

class PageControllerView;
class TransitionPresenter;
class StyledLabel;
class WhatsNewControls;

// The what's-new content: a pager over the title page and the two pages of news (swiped
// with the touchpad or a horizontal wheel), the chevrons over its bottom edge (the Left and
// Right keys press them), and the page indicator, which fades in after the title page. Laid
// out at the size its window gives it (WhatsNewWindow keeps 5 : 4 and fits the work area).
class WhatsNewView final : public QWidget {
public:
    explicit WhatsNewView(QWidget* parent = nullptr);
    ~WhatsNewView() override;

    int selectedIndex() const { return m_selectedIndex; }
    int pageCount() const { return m_pageCount; }
    void setSelectedIndex(int index);
    void goBack();
    void goForward();

    PageControllerView* pager() const { return m_pager; }
    WhatsNewControls* controls() const { return m_controls; }
    StyledLabel* indicator() const { return m_indicator; }
    // The indicator's opacity as it stands, and where it is heading.
    const Animated<double>& indicatorOpacity() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    // Tab passes over the controls of the pages beside the one shown.
    bool focusNextPrevChild(bool next) override;

private:
    void render(bool animated);
    void layoutOverlays();

    int m_selectedIndex = 0;
    int m_pageCount = 0;
    PageControllerView* m_pager;
    WhatsNewControls* m_controls;
    StyledLabel* m_indicator;
    std::unique_ptr<TransitionPresenter> m_indicatorPresence;
};

} // namespace tidemark

#pragma once

#include <QWidget>

#include <memory>

namespace tidemark {

class DragInteractionDemoView;
class TransitionPresenter;

// The last page: a green checkmark that grows in once the page is shown, the news that the
// application is ready, and below them the place of the drag demonstration at the golden
// ratio.
class OnboardingLastView final : public QWidget {
public:
    explicit OnboardingLastView(QWidget* parent = nullptr);
    ~OnboardingLastView() override;

    bool didAppear() const { return m_didAppear; }
    // The page is on screen: the checkmark grows in, animated or at once.
    void appear(bool animated = true);
    // Whether the pager shows this page: the demonstration plays only then.
    void setInView(bool inView);
    QWidget* checkmark() const { return m_checkmark; }
    DragInteractionDemoView* demonstration() const { return m_demonstration; }

private:
    bool m_didAppear = false;
    QWidget* m_checkmark;
    DragInteractionDemoView* m_demonstration;
    std::unique_ptr<TransitionPresenter> m_checkmarkPresenter;
};

} // namespace tidemark

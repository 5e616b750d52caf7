#pragma once

#include <QWidget>

#include <functional>

namespace tidemark {

class ChevronButton;

// The back chevron at the leading edge and the forward one at the trailing edge; an action
// that is absent hides its chevron.
class WhatsNewControls final : public QWidget {
public:
    explicit WhatsNewControls(QWidget* parent = nullptr);

    void setActions(std::function<void()> backAction, std::function<void()> forwardAction);
    ChevronButton* backButton() const { return m_back; }
    ChevronButton* forwardButton() const { return m_forward; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutButtons();

    ChevronButton* m_back;
    ChevronButton* m_forward;
    std::function<void()> m_backAction;
    std::function<void()> m_forwardAction;
};

} // namespace tidemark

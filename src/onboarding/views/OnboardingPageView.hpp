#pragma once

#include <QWidget>

class QScrollArea;

namespace tidemark {

class OnboardingLabel;

// The layout of the sync, notifications and general pages: a header (the label and a
// centred, wrapped subtitle on a translucent material) pinned at the top of a scroll area
// whose form scrolls beneath it. The header is padded 60 on top, 20 below and 100 at the
// sides, so a long subtitle wraps and the header grows; the form lies 160 in from each side,
// its sections 20 apart, with 60 below the last.
class OnboardingPageView final : public QWidget {
public:
    // Takes the three views as its own.
    OnboardingPageView(QWidget* content, OnboardingLabel* titleLabel, QWidget* subtitle,
        QWidget* parent = nullptr);

    QWidget* header() const { return m_header; }
    QScrollArea* scrollArea() const { return m_scrollArea; }
    QWidget* content() const { return m_content; }

    static constexpr double horizontalPadding = 100;
    static constexpr double verticalPadding = 60;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutHeader();

    QWidget* m_header;
    QScrollArea* m_scrollArea;
    QWidget* m_form;
    QWidget* m_content;
    QWidget* m_headerSpace;
};

} // namespace tidemark

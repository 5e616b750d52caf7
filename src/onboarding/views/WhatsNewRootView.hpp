#pragma once

#include <QWidget>

namespace tidemark {

class AppIcon;
class StyledLabel;

// The title page: the application's name and version, "What's New in …", and its icon in a
// square of `iconLength` with 110 around it. Where the page is too short for all of it, the
// icon and the room around it shrink together.
class WhatsNewRootView final : public QWidget {
public:
    explicit WhatsNewRootView(double iconLength = 350, QWidget* parent = nullptr);

    QWidget* icon() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void layoutContent();

    double m_iconLength;
    StyledLabel* m_version;
    StyledLabel* m_heading;
    AppIcon* m_icon;
};

} // namespace tidemark

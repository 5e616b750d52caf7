#pragma once

#include "notifications/UserNotificationsSettings.hpp"

#include <QWidget>

class QLabel;

namespace tidemark {

// A setting's state: a green or red dot and its text.
class NotificationSettingIndicatorView final : public QWidget {
public:
    explicit NotificationSettingIndicatorView(bool secondaryText, QWidget* parent = nullptr);

    void setIndicator(const NotificationSettingIndicator& indicator);
    bool isGood() const { return m_good; }
    QLabel* text() const { return m_text; }

private:
    class Dot;
    Dot* m_dot;
    QLabel* m_text;
    bool m_good = false;
};

} // namespace tidemark

#pragma once

#include <QWidget>

namespace tidemark {

// A page of news: the picture fills the upper part, and under it a bold title and a
// description, at most 1150 wide and 170 high, padded 30 above and below and 162 at the
// sides.
class WhatsNewPage final : public QWidget {
public:
    WhatsNewPage(QWidget* media, const QString& title, const QString& description,
        QWidget* parent = nullptr);

    QWidget* media() const { return m_media; }
    QWidget* textBlock() const { return m_textBlock; }

private:
    QWidget* m_media;
    QWidget* m_textBlock;
};

// The two pages of news.
QWidget* makeWhatsNewRedesign();
QWidget* makeWhatsNewAppleRemindersList();

} // namespace tidemark

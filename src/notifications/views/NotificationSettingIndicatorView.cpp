/*
 * Shows a setting's state as a painted dot beside a text. setIndicator hands the indicator's
 * isGood flag to the dot, looks the text up in the string tables, sets it only when it differs
 * from what is shown, and keeps the flag for isGood(). The constructor chooses the text widget
 * once: a SecondaryLabel at callout size or a plain QLabel.
 */
#include "notifications/views/NotificationSettingIndicatorView.hpp"

#include "notifications/views/SecondaryLabel.hpp"
#include "platform/foundation/StringTables.hpp"
#include "toolkit/Style.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace tidemark {

// An 8 by 8 circle, filled with the palette's positive colour when good and its destructive colour
// otherwise; it starts as not good, so it is red until the first indicator is set.
class NotificationSettingIndicatorView::Dot final : public QWidget {
public:
    Dot()
    {
        setFixedSize(8, 8);
        // Only the circle is painted, and the corners of the square show whatever is behind it.
        setAttribute(Qt::WA_TranslucentBackground);
    }
    void setGood(bool good)
    {
        // Repaints only when the state flips, so rendering the same indicator again costs nothing.
        if (good == m_good)
            return;
        m_good = good;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_good ? positiveColor(palette()) : destructiveColor(palette()));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    bool m_good = false;
};

NotificationSettingIndicatorView::NotificationSettingIndicatorView(
    bool secondaryText, QWidget* parent)
    : QWidget(parent)
    , m_dot(new Dot)
    , m_text(secondaryText ? new SecondaryLabel(QString(), textScale::callout) : new QLabel)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_dot, 0, Qt::AlignVCenter);
    layout->addWidget(m_text, 0, Qt::AlignVCenter);
    layout->addStretch(1);
}

void NotificationSettingIndicatorView::setIndicator(const NotificationSettingIndicator& indicator)
{
    m_good = indicator.isGood;
    m_dot->setGood(indicator.isGood);
    const QString shown = QString::fromStdString(localized(indicator.table, indicator.key));
    if (m_text->text() != shown)
        m_text->setText(shown);
    // The accessible name follows the shown words, so the state reaches a screen reader without
    // relying on the dot's colour.
    setAccessibleName(shown);
}

} // namespace tidemark

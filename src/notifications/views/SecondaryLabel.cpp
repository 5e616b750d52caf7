/*
 * Keeps a label's colour and font derived from its parent widget's, or from the application's when
 * it has no parent. follow() recomputes both at construction and on each parent, palette, font or
 * polish event. The colour is secondaryTextColor of the surrounding WindowText colour, applied to
 * both WindowText and Text. The font is the surrounding one scaled by m_scale.
 */
#include "notifications/views/SecondaryLabel.hpp"

#include <QApplication>
#include <QEvent>

#include <algorithm>

namespace tidemark {

SecondaryLabel::SecondaryLabel(const QString& text, double scale, QWidget* parent)
    : QLabel(text, parent)
    , m_scale(scale)
{
    setTextFormat(Qt::PlainText);
    follow();
}

bool SecondaryLabel::event(QEvent* event)
{
    const auto type = event->type();
    if (type == QEvent::ParentChange || type == QEvent::PaletteChange || type == QEvent::FontChange
        || type == QEvent::Polish)
        follow();
    return QLabel::event(event);
}

void SecondaryLabel::follow()
{
    // setPalette and setFont send PaletteChange and FontChange to this label, which would call
    // follow again. The flag makes that nested call return at once.
    if (m_following)
        return;
    m_following = true;
    const QWidget* around = parentWidget();
    const QPalette surroundings = around ? around->palette() : QApplication::palette();
    const QColor colour = secondaryTextColor(surroundings.color(QPalette::WindowText));
    QPalette own;
    own.setColor(QPalette::WindowText, colour);
    own.setColor(QPalette::Text, colour);
    // Applying the palette only when the colour differs avoids needless change events and
    // repaints.
    if (palette().color(QPalette::WindowText) != colour)
        setPalette(own);
    QFont font = around ? around->font() : QApplication::font();
    // A font sized in pixels reports no point size, so the pixel size is scaled instead and kept
    // at least 1. For example, 13 px at 0.85 gives 11.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * m_scale);
    else
        font.setPixelSize(std::max(1, int(font.pixelSize() * m_scale)));
    if (this->font() != font)
        setFont(font);
    m_following = false;
}

} // namespace tidemark

/*
 * Styles labels by scaling their parent's body font and, when asked, by colouring their text with
 * the secondary colour. styledFont works out the font and StyledLabel::event applies it once, on
 * Polish. The secondary colour is set again through followSecondaryColour on Polish, on a palette
 * change and on a change of parent.
 */
#include "onboarding/views/StyledLabel.hpp"

#include "toolkit/Style.hpp"

#include <QApplication>
#include <QEvent>

#include <cmath>

namespace tidemark {

namespace {

double styleScale(TextStyle style)
{
    // Description text takes the title3 scale; a value outside the cases falls through to 1, the
    // body size.
    switch (style) {
    case TextStyle::body:
        return 1;
    case TextStyle::largeTitle:
        return textScale::largeTitle;
    case TextStyle::title:
        return textScale::title;
    case TextStyle::title2:
        return textScale::title2;
    case TextStyle::description:
        return textScale::title3;
    case TextStyle::footnote:
        return textScale::footnote;
    }
    return 1;
}

} // namespace

QFont styledFont(const QFont& body, TextStyle style, bool bold)
{
    QFont font = body;
    // Qt reports a point size of -1 when the font was sized in pixels, so the pixel size is scaled
    // instead: a 13 px body at a scale of 1.5 gives lround(19.5) = 20 px.
    if (body.pointSizeF() > 0)
        font.setPointSizeF(body.pointSizeF() * styleScale(style));
    else
        font.setPixelSize(int(std::lround(body.pixelSize() * styleScale(style))));
    font.setBold(bold);
    return font;
}

StyledLabel::StyledLabel(const QString& text, TextStyle style, bool bold, QWidget* parent)
    : QLabel(text, parent)
    , m_style(style)
    , m_bold(bold)
{
    // The text is never read as rich text or markup.
    setTextFormat(Qt::PlainText);
}

void StyledLabel::setCentredWrapping()
{
    setWordWrap(true);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

void StyledLabel::setSecondary(bool secondary)
{
    m_secondary = secondary;
    if (secondary)
        followSecondaryColour();
}

bool StyledLabel::event(QEvent* event)
{
    const auto type = event->type();
    if (type == QEvent::Polish) {
        // Polish comes before the first show, so the parent's font at that moment decides the
        // size; with no parent the label's own font is scaled.
        const QFont body = parentWidget() ? parentWidget()->font() : font();
        setFont(styledFont(body, m_style, m_bold));
    }
    if (m_secondary
        && (type == QEvent::Polish || type == QEvent::PaletteChange
            || type == QEvent::ParentChange))
        followSecondaryColour();
    return QLabel::event(event);
}

void StyledLabel::followSecondaryColour()
{
    // Only the text colour is the label's own: every other role, and so every later change of
    // the palette around it, comes from the parent, and each such change sets it again.
    if (m_following)
        return;
    m_following = true;
    const QPalette around = parentWidget() ? parentWidget()->palette() : QApplication::palette();
    const QColor colour = secondaryTextColor(around);
    // Setting a palette sends a PaletteChange back into event; skipping an equal colour, together
    // with m_following, keeps that from looping.
    if (palette().color(QPalette::WindowText) != colour) {
        QPalette own;
        own.setColor(QPalette::WindowText, colour);
        setPalette(own);
    }
    m_following = false;
}

} // namespace tidemark

#include "onboarding/views/StyledLabel.hpp"

#include "toolkit/Style.hpp"

#include <QEvent>

#include <cmath>

namespace tidemark {

namespace {

double styleScale(TextStyle style)
{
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
    setTextFormat(Qt::PlainText);
}

void StyledLabel::setCentredWrapping()
{
    setWordWrap(true);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

bool StyledLabel::event(QEvent* event)
{
    if (event->type() == QEvent::Polish) {
        const QFont body = parentWidget() ? parentWidget()->font() : font();
        setFont(styledFont(body, m_style, m_bold));
        if (m_secondary) {
            QPalette colours = parentWidget() ? parentWidget()->palette() : palette();
            colours.setColor(QPalette::WindowText, secondaryTextColor(colours));
            setPalette(colours);
        }
    }
    return QLabel::event(event);
}

} // namespace tidemark

#include "onboarding/views/StyledLabel.hpp"

#include "platform/ui/ColorScheme.hpp"
#include "toolkit/Style.hpp"

#include <QEvent>
#include <QPainter>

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

SymbolView::SymbolView(Symbol symbol, double height, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_height(height)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(int(std::lround(height)));
}

void SymbolView::setTint(Tint tint)
{
    m_tint = std::move(tint);
    update();
}

QColor SymbolView::color() const
{
    return m_tint ? m_tint(palette()) : palette().color(QPalette::Highlight);
}

QSize SymbolView::sizeHint() const
{
    return { int(std::ceil(m_height * symbolAspectRatio(m_symbol))), int(std::lround(m_height)) };
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintSymbol(painter, m_symbol, rect(), color());
}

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

QColor successGreen(const QPalette& palette)
{
    return colorScheme(palette) == ColorScheme::dark ? QColor(48, 209, 88) : QColor(40, 180, 70);
}

} // namespace tidemark

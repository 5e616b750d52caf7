#include "menubar/views/PopoverTitleField.hpp"

#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tidemark {

namespace {

// Lays `text` out in lines of `width`; gives the number of lines.
int layOut(QTextLayout& layout, double width)
{
    layout.setTextOption(WrappedTitle::textOption());
    layout.beginLayout();
    int lines = 0;
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++lines;
    }
    layout.endLayout();
    return lines;
}

} // namespace

QTextOption WrappedTitle::textOption()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

double WrappedTitle::height(const QString& text, const QFont& font, double width)
{
    const QFontMetricsF metrics(font);
    // Most titles fit on their line: they need no layout.
    if (text.isEmpty() || metrics.horizontalAdvance(text) <= width)
        return metrics.height();
    QTextLayout layout(text, font);
    const int lines = layOut(layout, width);
    return std::max(1, lines) * metrics.height();
}

void WrappedTitle::paint(
    QPainter& painter, const QPointF& topLeft, const QString& text, const QFont& font, double width)
{
    QTextLayout layout(text, font);
    layOut(layout, width);
    layout.draw(&painter, topLeft);
}

PopoverTitleField::PopoverTitleField(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(WrappedTitle::textOption().wrapMode());
    setTabChangesFocus(true);
    setViewportMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_settingText)
            Q_EMIT textEdited(toPlainText());
    });
}

void PopoverTitleField::setText(const QString& text)
{
    m_settingText = true;
    setPlainText(text);
    m_settingText = false;
}

void PopoverTitleField::setCursorPosition(int position)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(std::clamp(position, 0, int(toPlainText().size())));
    setTextCursor(cursor);
}

void PopoverTitleField::end(bool mark)
{
    moveCursor(QTextCursor::End, mark ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
}

void PopoverTitleField::deselect()
{
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    setTextCursor(cursor);
}

void PopoverTitleField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        if (m_onSubmit)
            m_onSubmit();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void PopoverTitleField::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText())
        return;
    QString text = source->text();
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
    text.replace(QChar::LineSeparator, QLatin1Char(' '));
    insertPlainText(text);
}

} // namespace tidemark

/*
 * A plain-text editor set up to look and wrap like a drawn title, with single-line-style text and
 * cursor calls on top. Every change of the text reaches listeners through textEdited except a
 * change made by setText, which raises m_settingText around its own change. Return submits instead
 * of breaking the line, and pasted line breaks turn into spaces.
 */
#include "menubar/views/PopoverTitleField.hpp"

#include <QKeyEvent>
#include <QMimeData>

#include <algorithm>

namespace tidemark {

PopoverTitleField::PopoverTitleField(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Uses the same wrap mode as WrappedTitle's drawing, and the zero margins below, so the lines
    // break and stand where the shown title's did.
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
    // setPlainText emits textChanged before it returns, and the flag makes the lambda above skip
    // that one emission.
    m_settingText = true;
    setPlainText(text);
    m_settingText = false;
}

void PopoverTitleField::setCursorPosition(int position)
{
    QTextCursor cursor = textCursor();
    // Clamped to the text: with "abc", 10 becomes 3 and -1 becomes 0.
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
        // Accepted even without a submit handler, so the base class never inserts a line break.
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
    // Windows pairs are replaced first, so "a\r\nb" becomes "a b" rather than two spaces.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
    text.replace(QChar::LineSeparator, QLatin1Char(' '));
    insertPlainText(text);
}

} // namespace tidemark

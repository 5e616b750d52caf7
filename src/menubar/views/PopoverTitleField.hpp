#pragma once

#include "menubar/views/WrappedTitle.hpp"

#include <QPlainTextEdit>

#include <functional>

namespace tidemark {

// The field a row's title is edited in: it wraps as the row draws the title, so the text
// stands where it stood, and tells when it needs another height. A title is one paragraph:
// Return ends the editing and pasted line breaks become spaces (Escape, which lets the edit
// go, is the list's delegate's). Its reading and cursor calls are a single-line field's.
class PopoverTitleField final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit PopoverTitleField(QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    // Replaces the title, telling nobody.
    void setText(const QString& text);
    void setCursorPosition(int position);
    int cursorPosition() const { return textCursor().position(); }
    int cursorPositionAt(const QPoint& point) const { return cursorForPosition(point).position(); }
    void end(bool mark);
    void deselect();

    // Return or Enter in the field.
    void setOnSubmit(std::function<void()> onSubmit) { m_onSubmit = std::move(onSubmit); }

Q_SIGNALS:
    // The user changed the text (not `setText`).
    void textEdited(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    std::function<void()> m_onSubmit;
    bool m_settingText = false;
};

} // namespace tidemark

#pragma once

#include <QLabel>

namespace tidemark {

// The text styles of the two windows, relative to the body text of the widget's parent:
// large title 2×, title 1.7×, second title 1.3×, the pictures' descriptions 15 / 13 and
// footnotes 10 / 13.
enum class TextStyle {
    body,
    largeTitle,
    title,
    title2,
    description,
    footnote,
};

// A label in a text style, bold or not, in the text colour or the secondary one. It takes its
// size from its parent when it is first shown, so a larger text size set around the view
// reaches it as well; the secondary colour follows its parent's palette whenever that changes
// (light to dark and back).
class StyledLabel final : public QLabel {
public:
    StyledLabel(const QString& text, TextStyle style, bool bold, QWidget* parent = nullptr);

    void setSecondary(bool secondary);

    // Wraps at the label's width, each line centred.
    void setCentredWrapping();

protected:
    bool event(QEvent* event) override;

private:
    void followSecondaryColour();

    TextStyle m_style;
    bool m_bold;
    bool m_secondary = false;
    bool m_following = false;
};

// The font of a text style for a body font.
QFont styledFont(const QFont& body, TextStyle style, bool bold);

} // namespace tidemark

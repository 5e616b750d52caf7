/*
 * Lays out settings sections in one of two ways: a titled group box for the grouped style, or for
 * any other style an unframed column with a bold header over a rows widget. It also provides the
 * labels used under controls. TintedLabel takes its text colour from its parent's palette through
 * a tint function, and recomputes it when the palette or the parent changes. Caption and failure
 * labels are built on it; a failure label starts empty and hidden, and showFailure alone shows or
 * hides it. settingsText turns localized table entries into QStrings.
 */
#include "settings/views/SettingsForm.hpp"

#include "platform/foundation/StringTables.hpp"
#include "platform/ui/ColorScheme.hpp"
#include "toolkit/Style.hpp"

#include <QEvent>
#include <QGroupBox>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace tidemark {

SettingsForm::SettingsForm(std::optional<FormStyle> style, QWidget* parent)
    : FormPane(parent)
    , m_style(style)
{
}

SettingsForm::Section SettingsForm::makeSection(
    std::optional<FormStyle> style, const QString& header)
{
    // For a style that is not set (nullopt), the code takes the plain path below.
    if (style == FormStyle::grouped) {
        auto* box = new QGroupBox(header);
        box->setAccessibleName(header);
        new QVBoxLayout(box);
        // A group box both frames the section and holds its rows, so it is returned as both.
        return { box, box };
    }
    auto* plain = new QWidget;
    auto* column = new QVBoxLayout(plain);
    column->setContentsMargins(0, 0, 0, 0);
    // An empty header gets neither a title label nor an accessible name.
    if (!header.isEmpty()) {
        auto* title = new QLabel(header, plain);
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
        column->addWidget(title);
        plain->setAccessibleName(header);
    }
    // The rows go into their own widget under the title, so addRow must be given this rows widget
    // rather than the frame.
    auto* body = new QWidget(plain);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body);
    return { plain, body };
}

void SettingsForm::addRow(QWidget* section, QWidget* row)
{
    // The static_cast assumes a QVBoxLayout, which both paths of makeSection give to the widget
    // that holds the rows.
    static_cast<QVBoxLayout*>(section->layout())->addWidget(row);
}

namespace {

// Text in a colour of its surroundings' palette (a caption's dimmed text, a failure's red),
// followed when the surroundings change palette (the desktop turning dark).
class TintedLabel final : public QLabel {
public:
    TintedLabel(const QString& text, std::function<QColor(const QPalette&)> tint, QWidget* parent)
        : QLabel(text, parent)
        , m_tint(std::move(tint))
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        follow();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        // After reparenting, the surroundings whose palette sets the tint may have changed.
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
            follow();
    }

private:
    void follow()
    {
        // The parent's palette is read rather than the label's own, because the label's own
        // palette carries the colour set here. With no parent, the default palette is used.
        const QPalette around = parentWidget() ? parentWidget()->palette() : QPalette();
        const QColor wanted = m_tint(around);
        // setPalette sends this label a PaletteChange, which calls follow again; this early return
        // ends that round once the colour matches.
        if (palette().color(QPalette::WindowText) == wanted)
            return;
        QPalette own = palette();
        own.setColor(QPalette::WindowText, wanted);
        setPalette(own);
    }

    std::function<QColor(const QPalette&)> m_tint;
};

} // namespace

QLabel* secondaryLabel(const QString& text, QWidget* parent)
{
    auto* label = new TintedLabel(text, captionTextColor, parent);
    QFont callout = label->font();
    // The callout size is the current point size scaled by textScale::callout.
    callout.setPointSizeF(callout.pointSizeF() * textScale::callout);
    label->setFont(callout);
    return label;
}

QLabel* failureLabel(QWidget* parent)
{
    auto* label = new TintedLabel(
        QString(), [](const QPalette& around) { return destructiveColor(around); }, parent);
    // The text can be selected with the mouse so it can be copied; it cannot be edited.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The label stays hidden until showFailure gives it text.
    label->hide();
    return label;
}

void showFailure(QLabel* label, const std::optional<QString>& text)
{
    // With no failure, both the text and the accessible name are cleared, so screen readers do not
    // keep the old message.
    if (!text) {
        label->clear();
        label->setAccessibleName(QString());
        label->hide();
        return;
    }
    // An optional holding an empty string still shows the label.
    label->setText(*text);
    label->setAccessibleName(*text);
    label->show();
}

QString settingsText(const char* table, const char* key)
{
    // fromStdString reads the localized bytes as UTF-8.
    return QString::fromStdString(localized(table, key));
}

} // namespace tidemark

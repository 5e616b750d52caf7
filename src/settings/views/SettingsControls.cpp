/*
 * Factories for the rows of a settings pane. Each text with a mnemonic is marked through the
 * caller's Mnemonics, while its accessible name keeps the unmarked text. Labels are tied to their
 * controls as buddies, so a label's mnemonic focuses its control. Sliders get a minimum width and
 * optional end labels.
 */
#include "settings/views/SettingsControls.hpp"

#include "settings/views/Mnemonics.hpp"
#include "toolkit/LabeledContent.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace tidemark {

QCheckBox* mnemonicToggle(const QString& text, Mnemonics& mnemonics)
{
    // The visible text carries the "&" marker; the plain text at 680 is what screen readers get.
    auto* box = new QCheckBox(mnemonics.mark(text));
    box->setAccessibleName(text);
    return box;
}

QPushButton* mnemonicButton(const QString& text, Mnemonics& mnemonics)
{
    auto* push = new QPushButton(mnemonics.mark(text));
    push->setAccessibleName(text);
    return push;
}

QSlider* horizontalSlider(const QString& name)
{
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setAccessibleName(name);
    // The 160 minimum keeps the slider usable when a row is squeezed.
    slider->setMinimumWidth(160);
    return slider;
}

QWidget* sliderWithEnds(QSlider* slider, const QString& minimum, const QString& maximum)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* less = new QLabel(minimum);
    auto* more = new QLabel(maximum);
    less->setAccessibleName(minimum);
    more->setAccessibleName(maximum);
    layout->addWidget(less);
    // The stretch factor of 1 gives the slider all the spare width, and the end labels keep their
    // natural size.
    layout->addWidget(slider, 1);
    layout->addWidget(more);
    return row;
}

LabeledContent* labeledRow(
    QWidget* content, QWidget* control, const QString& text, Mnemonics& mnemonics)
{
    auto* label = new QLabel(mnemonics.mark(text));
    // As the buddy, the control gets focus when the label's mnemonic key is pressed.
    label->setBuddy(control);
    return new LabeledContent(content, label);
}

void setEnabledIfChanged(QWidget* widget, bool enabled)
{
    // The check means repeated renders of an unchanged state make no setEnabled call.
    if (widget->isEnabled() != enabled)
        widget->setEnabled(enabled);
}

} // namespace tidemark

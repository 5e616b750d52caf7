#pragma once

#include <QCheckBox>
#include <QSignalBlocker>
#include <QString>

class QPushButton;
class QSlider;
class QWidget;

namespace tidemark {

class LabeledContent;
class Mnemonics;

// The controls the panes' rows are made of. Each is named for accessibility by its text and
// takes its keyboard mnemonic from the pane's mnemonics.
QCheckBox* mnemonicToggle(const QString& text, Mnemonics& mnemonics);
QPushButton* mnemonicButton(const QString& text, Mnemonics& mnemonics);

// A switch shows the store's value until the store itself changes: a click is turned back at
// once and sent as an action.
template <class Store, class MakeAction, class Current>
void sendToggles(
    QCheckBox* box, QObject* context, Store store, MakeAction makeAction, Current current)
{
    QObject::connect(box, &QCheckBox::clicked, context, [box, store, makeAction, current](bool on) {
        {
            const QSignalBlocker blocker(box);
            box->setChecked(current());
        }
        store->dispatch(makeAction(on));
    });
}

// A horizontal slider named `name`, at least 160 wide.
QSlider* horizontalSlider(const QString& name);

// A slider between its two end labels.
QWidget* sliderWithEnds(QSlider* slider, const QString& minimum, const QString& maximum);

// A form row whose label names and focuses its control.
LabeledContent* labeledRow(
    QWidget* content, QWidget* control, const QString& text, Mnemonics& mnemonics);

// Enables or disables the widget, where that changes anything.
void setEnabledIfChanged(QWidget* widget, bool enabled);

} // namespace tidemark

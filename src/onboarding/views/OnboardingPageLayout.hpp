#pragma once

#include "toolkit/SymbolArtwork.hpp"

#include <QString>

#include <cmath>

class QLabel;
class QWidget;

namespace tidemark {

class OnboardingLabel;

// Points as whole pixels, for layouts and fixed sizes.
inline int px(double value)
{
    return int(std::lround(value));
}

// A text of the string tables as a QString.
QString tableText(const char* table, const char* key);

// A page's text under its label: plain, wrapped, each line centred.
QLabel* bodyLabel(const QString& text, QWidget* parent = nullptr);

// A page's label with a symbol for its icon.
OnboardingLabel* symbolLabel(Symbol symbol, const QString& title);

// The settings panes of the settings window, in a grouped form as the window shows them.
QWidget* groupedForm(QWidget* pane);

} // namespace tidemark

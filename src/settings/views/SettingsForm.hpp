#pragma once

#include "toolkit/FormPane.hpp"
#include "toolkit/FormStyle.hpp"

#include <QGroupBox>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <optional>

namespace tidemark {

// A pane's form: the one form frame of every pane (`FormPane`), with the style the pane was
// made in, which decides how its rows are laid out. Grouped: each section a group box titled
// by its header. Plain (the older path): the sections unframed, their headers over their rows.
class SettingsForm final : public FormPane {
public:
    explicit SettingsForm(std::optional<FormStyle> style, QWidget* parent = nullptr);

    std::optional<FormStyle> style() const { return m_style; }
    bool isGrouped() const { return m_style == FormStyle::grouped; }

    // A section standing alone (to be placed by the caller): the section, and the widget
    // whose layout takes its rows.
    struct Section {
        QWidget* frame;
        QWidget* rows;
    };
    static Section makeSection(std::optional<FormStyle> style, const QString& header);
    // Adds a row to a section made by addSection or makeSection.
    static void addRow(QWidget* section, QWidget* row);

private:
    std::optional<FormStyle> m_style;
};

// A caption below or beside a control: the callout size, in the secondary colour, wrapped.
QLabel* secondaryLabel(const QString& text, QWidget* parent = nullptr);
// A failure told under the control it concerns: wrapped, in the palette's error colour,
// selectable so it can be copied; hidden while there is nothing to tell.
QLabel* failureLabel(QWidget* parent = nullptr);
// Shows `text` in a failure label, or hides it when there is none.
void showFailure(QLabel* label, const std::optional<QString>& text);

// A text of the string tables as a QString.
QString settingsText(const char* table, const char* key);

} // namespace tidemark

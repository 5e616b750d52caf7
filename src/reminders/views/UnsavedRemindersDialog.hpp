#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace tidemark {

// Asks before the program ends while reminders the person typed were never saved (the
// popover's failed rows): only this process holds them. It names them by their titles (the
// first few, and how many more) and says how to keep them. "Quit Anyway" accepts it; going
// back rejects it, and so do Return, Escape and the window's close button: ending the program
// takes a deliberate press.
class UnsavedRemindersDialog final : public QDialog {
public:
    explicit UnsavedRemindersDialog(
        const std::vector<std::string>& titles, QWidget* parent = nullptr);

    QPushButton* quitButton() const { return m_quit; }
    QPushButton* backButton() const { return m_back; }
    QLabel* headingLabel() const { return m_heading; }
    QLabel* titlesLabel() const { return m_titles; }

    // Asked again while it is open: it names these titles in place of the ones it named.
    void setTitles(const std::vector<std::string>& titles);

    // How many titles it names before "and N more".
    static constexpr std::size_t namedTitles = 5;

private:
    QPushButton* m_quit;
    QPushButton* m_back;
    QLabel* m_heading;
    QLabel* m_titles;
};

} // namespace tidemark

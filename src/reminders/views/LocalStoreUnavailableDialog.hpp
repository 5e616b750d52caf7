#pragma once

#include "reminders/ReminderFailures.hpp"

#include <QDialog>

class QLabel;
class QPushButton;

namespace tidemark {

// Says that the program cannot start because its reminder store cannot be used: where the
// reminders are kept, what stands in the way in plain words and what the person can do, and
// for a failure of no particular kind the store's own words. One button ends it (Return and
// Escape press it, and closing the window does the same). A window of its own that stays
// over the others, since nothing else of the program shows (at a start at login least of all).
class LocalStoreUnavailableDialog final : public QDialog {
    Q_OBJECT
public:
    explicit LocalStoreUnavailableDialog(
        const LocalStoreUnavailableText& text, QWidget* parent = nullptr);

    QPushButton* quitButton() const { return m_quit; }
    QLabel* explanationLabel() const { return m_explanation; }

private:
    QPushButton* m_quit;
    QLabel* m_explanation;
};

} // namespace tidemark

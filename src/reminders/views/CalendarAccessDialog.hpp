#pragma once

#include "platform/eventstore/EventStore.hpp"

#include <QDialog>
#include <QString>

#include <functional>

class QPushButton;

namespace tidemark {

// The question whether this program may use the calendar task lists: what it will read and
// write (the folder), and that other programs share that folder. "Allow" is the default
// (Return); "Don't Allow", Escape and closing the window refuse. A window of its own that
// stays over the others, since it may come up while no other window of the program is open
// (at a start at login).
class CalendarAccessDialog final : public QDialog {
    Q_OBJECT
public:
    explicit CalendarAccessDialog(const QString& folder, QWidget* parent = nullptr);

    QPushButton* allowButton() const { return m_allow; }
    QPushButton* dontAllowButton() const { return m_dontAllow; }

private:
    QPushButton* m_allow;
    QPushButton* m_dontAllow;
};

// The event store's prompt over the dialog: each question shows a new dialog in front,
// raised and active, naming the folder `folder` gives at that moment (the event store's own
// resolution unless told otherwise), and answers once, when the dialog is done.
EventStoreAccessPrompt calendarAccessDialogPrompt(
    std::function<QString()> folder = &EventStore::defaultRootPath);

} // namespace tidemark

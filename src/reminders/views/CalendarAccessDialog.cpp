/*
 * Builds the dialog that asks for access to the task lists, and the event store's prompt that
 * shows it. The constructor puts a title, the folder in a selectable fixed font and two texts
 * beside the program's icon, and ties Allow to accept and Don't Allow to reject. The prompt makes
 * a new dialog for each question, lets it delete itself when done, and on finishing gives the
 * keyboard back to the window that was active before, then answers whether it was accepted.
 */
#include "reminders/views/CalendarAccessDialog.hpp"

#include "reminders/views/DialogLayout.hpp"
#include "reminders/views/TaskListsText.hpp"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tidemark {

CalendarAccessDialog::CalendarAccessDialog(const QString& folder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_allow(new QPushButton(taskListsText("allow_button_label")))
    , m_dontAllow(new QPushButton(taskListsText("dont_allow_button_label")))
{
    setObjectName(QStringLiteral("CalendarAccessDialog"));
    setWindowTitle(taskListsTextWithName("access_question_window_title %@"));
    setAccessibleName(windowTitle());

    auto* title = dialogTitle(taskListsTextWithName("access_question_title %@"));

    // cleanPath drops doubled and trailing separators, so "/home/a//b/" shows as "/home/a/b", with
    // the platform's own separators.
    auto* path = new QLabel(QDir::toNativeSeparators(QDir::cleanPath(folder)));
    path->setObjectName(QStringLiteral("folder"));
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    path->setWordWrap(true);
    // The system's fixed font may carry a size of its own; taking the label's point size keeps the
    // path level with the texts around it.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(path->font().pointSizeF());
    path->setFont(fixed);

    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    column->addWidget(title);
    column->addWidget(dialogText(taskListsTextWithName("access_question_folder_label %@")));
    column->addWidget(path);
    column->addWidget(dialogText(taskListsText("access_question_shared_label")));

    // Don't Allow comes first, so Allow sits at the far right as the primary button that Return
    // presses.
    layOutDialog(*this, besideAppIcon(column), { m_dontAllow, m_allow }, m_allow, 440);
    connect(m_allow, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_dontAllow, &QPushButton::clicked, this, &QDialog::reject);
}

EventStoreAccessPrompt calendarAccessDialogPrompt(std::function<QString()> folder)
{
    return [folder](EntityType, std::function<void(bool)> answer) {
        // The folder is asked for at each question, so the dialog names the path as it is at that
        // moment.
        auto* dialog = new CalendarAccessDialog(folder());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The window the user was in when the question came (the settings, the onboarding)
        // gets the keyboard back once it is answered.
        QPointer<QWidget> previous = QApplication::activeWindow();
        // Escape and closing the window reject: both are "Don't Allow".
        QObject::connect(dialog, &QDialog::finished, dialog, [answer, previous](int result) {
            // The QPointer is null if that window was destroyed while the dialog was open, and a
            // hidden window is not activated.
            if (previous && previous->isVisible())
                previous->activateWindow();
            // The answer follows the focus hand-back, once per dialog, since finished is emitted
            // when it is done.
            answer(result == QDialog::Accepted);
        });
        // Shown without a modal loop, so the prompt returns at once and the answer comes later
        // through finished.
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    };
}

} // namespace tidemark

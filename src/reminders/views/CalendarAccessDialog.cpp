#include "reminders/views/CalendarAccessDialog.hpp"

#include "reminders/views/DialogLayout.hpp"
#include "reminders/views/TaskListsText.hpp"
#include "toolkit/Style.hpp"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tidemark {

namespace {

QLabel* wrapped(const QString& content)
{
    auto* label = new QLabel(content);
    label->setWordWrap(true);
    return label;
}

} // namespace

CalendarAccessDialog::CalendarAccessDialog(const QString& folder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_allow(new QPushButton(taskListsText("allow_button_label")))
    , m_dontAllow(new QPushButton(taskListsText("dont_allow_button_label")))
{
    setObjectName(QStringLiteral("CalendarAccessDialog"));
    setWindowTitle(taskListsTextWithName("access_question_window_title %@"));
    setAccessibleName(windowTitle());

    auto* title = wrapped(taskListsTextWithName("access_question_title %@"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * textScale::title3);
    title->setFont(bold);

    auto* path = new QLabel(QDir::toNativeSeparators(QDir::cleanPath(folder)));
    path->setObjectName(QStringLiteral("folder"));
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    path->setWordWrap(true);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(path->font().pointSizeF());
    path->setFont(fixed);

    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    column->addWidget(title);
    column->addWidget(wrapped(taskListsTextWithName("access_question_folder_label %@")));
    column->addWidget(path);
    column->addWidget(wrapped(taskListsText("access_question_shared_label")));

    QHBoxLayout* top = besideAppIcon(column);

    m_allow->setDefault(true);
    m_allow->setAutoDefault(true);
    m_dontAllow->setAutoDefault(false);
    m_allow->setAccessibleName(m_allow->text());
    m_dontAllow->setAccessibleName(m_dontAllow->text());
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_dontAllow);
    buttons->addWidget(m_allow);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(16);
    layout->addLayout(top);
    layout->addLayout(buttons);
    setFixedWidth(440);

    connect(m_allow, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_dontAllow, &QPushButton::clicked, this, &QDialog::reject);
    m_allow->setFocus();
}

EventStoreAccessPrompt calendarAccessDialogPrompt(std::function<QString()> folder)
{
    return [folder](EntityType, std::function<void(bool)> answer) {
        auto* dialog = new CalendarAccessDialog(folder());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The window the user was in when the question came (the settings, the onboarding)
        // gets the keyboard back once it is answered.
        QPointer<QWidget> previous = QApplication::activeWindow();
        // Escape and closing the window reject: both are "Don't Allow".
        QObject::connect(dialog, &QDialog::finished, dialog, [answer, previous](int result) {
            if (previous && previous->isVisible())
                previous->activateWindow();
            answer(result == QDialog::Accepted);
        });
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    };
}

} // namespace tidemark

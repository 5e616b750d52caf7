/*
 * Asks, before quitting, whether to drop the reminders that were typed but never saved, and names
 * them. Quit accepts, and the default Back rejects. The heading and the title lines are kept as
 * members, so setTitles can replace them after construction. The constructor calls setTitles
 * before the layout, so the labels hold their text before they are laid out. The window stays on
 * top of others.
 */
#include "reminders/views/UnsavedRemindersDialog.hpp"

#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "reminders/views/DialogLayout.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tidemark {

namespace {

QLabel* wrapped(const std::string& content)
{
    return dialogText(QString::fromStdString(content));
}

// Each title in quotation marks on a line of its own, the first few and how many more.
std::string titleLines(const std::vector<std::string>& titles)
{
    std::string lines;
    // At most namedTitles titles are named. Were the limit 5, seven titles would give five lines
    // and then one line counting the 2 others.
    const std::size_t named = std::min(titles.size(), UnsavedRemindersDialog::namedTitles);
    for (std::size_t i = 0; i < named; ++i) {
        // Newlines go only between lines, never before the first one. An empty title shows the
        // untitled text instead of empty quotes.
        if (!lines.empty())
            lines += '\n';
        lines += titles[i].empty() ? localized("Reminders", "unsaved_quit_untitled_label")
                                   : "“" + titles[i] + "”";
    }
    // The count line appears only when titles were left out. No titles at all give an empty
    // string.
    if (titles.size() > named)
        lines += '\n' + localized("Reminders", "unsaved_quit_more %d", titles.size() - named);
    return lines;
}

} // namespace

UnsavedRemindersDialog::UnsavedRemindersDialog(
    const std::vector<std::string>& titles, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_quit(new QPushButton(
          QString::fromStdString(localized("Reminders", "unsaved_quit_confirm_label"))))
    , m_back(new QPushButton(
          QString::fromStdString(localized("Reminders", "unsaved_quit_back_label"))))
    , m_heading(dialogTitle(QString()))
    , m_titles(wrapped(std::string()))
{
    setObjectName(QStringLiteral("UnsavedRemindersDialog"));
    setWindowTitle(QString::fromStdString(localized("MainMenu", "quit_label %@", AppInfo::name())));
    setTitles(titles);

    QLabel* title = m_heading;
    m_titles->setObjectName(QStringLiteral("titles"));
    m_titles->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    column->addWidget(title);
    column->addWidget(m_titles);
    column->addWidget(
        wrapped(localized("Reminders", "unsaved_quit_explanation %@", AppInfo::name())));
    // Going back is the default: Return keeps what was typed.
    layOutDialog(*this, besideAppIcon(column), { m_quit, m_back }, m_back, 440);
    connect(m_quit, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_back, &QPushButton::clicked, this, &QDialog::reject);
}

void UnsavedRemindersDialog::setTitles(const std::vector<std::string>& titles)
{
    // The heading is given the count, so its wording follows the number of titles. It also becomes
    // the dialog's accessible name.
    const QString heading
        = QString::fromStdString(localized("Reminders", "unsaved_quit_title %d", titles.size()));
    setAccessibleName(heading);
    m_heading->setText(heading);
    m_titles->setText(QString::fromStdString(titleLines(titles)));
}

} // namespace tidemark

#include "reminders/views/LocalStoreUnavailableDialog.hpp"

#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "reminders/views/DialogLayout.hpp"
#include "toolkit/Style.hpp"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tidemark {

namespace {

QLabel* wrapped(const std::string& content)
{
    return dialogText(QString::fromStdString(content));
}

// A path or the store's own words: in the fixed font, to be selected and copied.
QLabel* verbatim(const std::string& content, double scale)
{
    auto* label = wrapped(content);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(label->font().pointSizeF() * scale);
    label->setFont(fixed);
    return label;
}

} // namespace

LocalStoreUnavailableDialog::LocalStoreUnavailableDialog(
    const LocalStoreUnavailableText& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_quit(new QPushButton(
          QString::fromStdString(localized("MainMenu", "quit_label %@", AppInfo::name()))))
    , m_explanation(wrapped(text.explanation))
{
    setObjectName(QStringLiteral("LocalStoreUnavailableDialog"));
    setWindowTitle(QString::fromStdString(text.title));
    setAccessibleName(windowTitle());

    auto* title = wrapped(text.title);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * textScale::title3);
    title->setFont(bold);

    auto* folder = verbatim(text.folder, 1.0);
    folder->setObjectName(QStringLiteral("folder"));

    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    column->addWidget(title);
    column->addWidget(wrapped(text.folderLabel));
    column->addWidget(folder);
    column->addWidget(m_explanation);
    if (!text.detail.empty()) {
        auto* detail = verbatim(text.detail, textScale::footnote);
        detail->setObjectName(QStringLiteral("detail"));
        detail->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(detail);
    }

    QHBoxLayout* top = besideAppIcon(column);

    m_quit->setDefault(true);
    m_quit->setAutoDefault(true);
    m_quit->setAccessibleName(m_quit->text());
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_quit);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(16);
    layout->addLayout(top);
    layout->addLayout(buttons);
    setFixedWidth(480);
    // A window's first height is its layout's size hint, which a wrapped text (a long path, a
    // command) may need more than at this width: it is given the height the text takes here.
    setMinimumHeight(layout->totalHeightForWidth(480));

    // Whichever way it is closed, the program ends after it: Quit, Return, Escape or the
    // window's close button.
    connect(m_quit, &QPushButton::clicked, this, &QDialog::accept);
    m_quit->setFocus();
}

} // namespace tidemark

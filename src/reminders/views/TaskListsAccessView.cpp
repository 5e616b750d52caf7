#include "reminders/views/TaskListsAccessView.hpp"

#include "reminders/views/TaskListsText.hpp"
#include "toolkit/ListAppearance.hpp"
#include "toolkit/Style.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tidemark {

namespace {

QLabel* wrapped(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

TaskListsAccessView::TaskListsAccessView(
    std::shared_ptr<AppleRemindersSettingsStore> store, Placement placement, QWidget* parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_placement(placement)
    , m_title(new QLabel(this))
    , m_message(wrapped(this))
    , m_help(wrapped(this))
    , m_askAgain(new QPushButton(taskListsText("ask_again_button_label"), this))
    , m_tryAgain(new QPushButton(
          QString::fromStdString(localized("Reminders", "failed_retry_label")), this))
{
    setObjectName(QStringLiteral("TaskListsAccessView"));
    for (QPushButton* button : { m_askAgain, m_tryAgain })
        button->setAccessibleName(button->text());
    m_help->setForegroundRole(QPalette::PlaceholderText);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);

    if (placement == Placement::popover) {
        for (QLabel* label : { m_title, m_message, m_help })
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m_title->setWordWrap(true);
        // Centred in the popover's fixed size; where a large text or a long folder takes more
        // than that, it scrolls, as the list does, rather than cutting lines off.
        auto* column = new QWidget;
        auto* columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(24, 12, 24, 12);
        columnLayout->setSpacing(8);
        columnLayout->addStretch(1);
        columnLayout->addWidget(m_title);
        columnLayout->addWidget(m_message);
        columnLayout->addWidget(m_help);
        columnLayout->addSpacing(4);
        columnLayout->addWidget(m_askAgain, 0, Qt::AlignHCenter);
        columnLayout->addWidget(m_tryAgain, 0, Qt::AlignHCenter);
        columnLayout->addStretch(1);
        m_scrollArea = new QScrollArea(this);
        m_scrollArea->setFrameShape(QFrame::NoFrame);
        m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scrollArea->setWidgetResizable(true);
        m_scrollArea->setWidget(column);
        // On the popover's material: nothing of the area paints a background.
        m_scrollArea->setAutoFillBackground(false);
        m_scrollArea->viewport()->setAutoFillBackground(false);
        column->setAutoFillBackground(false);
        useSlimScroller(m_scrollArea);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_scrollArea);
    } else {
        // In the pane the switch above says what it is about: no heading.
        m_title->hide();
        QFont smaller = m_help->font();
        smaller.setPointSizeF(smaller.pointSizeF() * textScale::subheadline);
        m_help->setFont(smaller);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(m_message, 1);
        line->addWidget(m_askAgain, 0, Qt::AlignVCenter);
        line->addWidget(m_tryAgain, 0, Qt::AlignVCenter);
        layout->addLayout(line);
        layout->addWidget(m_help);
    }

    connect(m_askAgain, &QPushButton::clicked, this, [this] {
        for (const auto& action : AppleRemindersConnectingView::askAgainActions())
            m_store->dispatch(action);
    });
    connect(m_tryAgain, &QPushButton::clicked, this,
        [this] { m_store->dispatch(AppleRemindersConnectingView::Action::MakeList {}); });

    render(m_store->state());
    m_subscription = m_store->statePublisher().sink(
        [this](const AppleRemindersConnectingView::State& state) { render(state); });
}

TaskListsAccessView::~TaskListsAccessView()
{
    m_subscription.cancel();
}

void TaskListsAccessView::render(const AppleRemindersConnectingView::State& state)
{
    const bool inPopover = m_placement == Placement::popover;
    bool showing = false;
    bool asksAgain = false;
    bool triesAgain = false;
    QString help;
    if (inPopover ? taskListsAreUnusable(state) : state.isEnabled) {
        switch (state.availability) {
        case TaskListsAvailability::notAsked:
            // Only the pane gets here: the question is open in its own window.
            m_message->setText(taskListsText("access_waiting_label"));
            showing = true;
            break;
        case TaskListsAvailability::refused:
            m_title->setText(taskListsText("access_refused_title"));
            m_message->setText(taskListsTextWithName("access_refused_label %@"));
            showing = asksAgain = true;
            break;
        case TaskListsAvailability::noList: {
            // None could be made there: why, and the way to try once more, then how to make
            // one oneself.
            const std::string folder = shownFolder(state.folder).toStdString();
            m_title->setText(taskListsText("no_list_title"));
            std::string message = state.listFailure
                ? localized("TaskLists", "list_not_made_label %@ %@", folder, AppInfo::name()) + " "
                    + *state.listFailure
                : localized("TaskLists", "no_list_label %@", folder);
            m_message->setText(QString::fromStdString(message));
            help = taskListsText("no_list_help_label");
            showing = true;
            triesAgain = state.listFailure.has_value();
            break;
        }
        case TaskListsAvailability::lists:
            break;
        }
    } else if (!inPopover && state.availability == TaskListsAvailability::notAsked) {
        // Off and never asked: switching on puts the question.
        m_message->setText(taskListsTextWithName("access_not_asked_label %@"));
        showing = true;
    } else if (!inPopover && state.availability == TaskListsAvailability::refused) {
        // Off after a refusal (the welcome turns the switch back off at one): switching on
        // would find the refusal again, so the way to ask again stays offered.
        m_message->setText(taskListsTextWithName("access_refused_label %@"));
        showing = asksAgain = true;
    }
    m_help->setText(help);
    m_help->setVisible(!help.isEmpty());
    m_askAgain->setVisible(asksAgain);
    m_tryAgain->setVisible(triesAgain);
    m_title->setVisible(inPopover && showing);
    // Never shown as a window of its own before it has a parent.
    if (!showing)
        hide();
    else if (parentWidget())
        show();
    if (showing != m_showing) {
        m_showing = showing;
        if (m_showingHandler)
            m_showingHandler(showing);
    }
}

} // namespace tidemark

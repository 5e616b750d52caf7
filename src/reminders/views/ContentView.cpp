/*
 * Builds the preview's view and its one action. A press makes a new service that keeps its answer
 * under the state folder and asks through the access dialog, then subscribes with handlers that
 * drop both value and completion. The service and subscription stay in members until the next
 * press or the view's end.
 */
#include "reminders/views/ContentView.hpp"

#include "platform/foundation/XdgPlaces.hpp"
#include "reminders/applereminders/AppleRemindersService.hpp"
#include "reminders/views/CalendarAccessDialog.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tidemark {

ContentView::ContentView(QWidget* parent)
    : QWidget(parent)
    , m_request(new QPushButton(QStringLiteral("Request Reminders access")))
{
    setObjectName(QStringLiteral("ContentView"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    auto* label = new QLabel(QStringLiteral("ContentView"));
    layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addWidget(m_request, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    connect(m_request, &QPushButton::clicked, this, [this] { requestAccess(); });
}

ContentView::~ContentView()
{
    // Cancelled here so that no handler of a request still running outlives the view.
    m_subscription.cancel();
}

void ContentView::requestAccess()
{
    // The program's own access layer: the answer it keeps, and its question.
    EventStoreOptions options;
    // For example, a state home of "/home/a/.local/state" gives "/home/a/.local/state/tidemark".
    options.stateDirectory
        = QString::fromStdString((XdgPlaces().stateHome() / "tidemark").string());
    options.accessPrompt = calendarAccessDialogPrompt();
    // The earlier request is cancelled before its service is replaced.
    m_subscription.cancel();
    m_service = std::make_shared<AppleRemindersService>(std::move(options));
    m_subscription = m_service->requestAccess().sink(
        [](const EquatableVoid&) {}, [](const rx::Completion<Error>&) {});
}

} // namespace tidemark

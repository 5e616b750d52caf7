/*
 * Makes the review button: a star icon drawn at run time, a press that dispatches the open-review
 * action, and a failure label kept in step with the store's state. The label starts with the
 * button's parent, and the pane is expected to place it. The button shows the current state before
 * it subscribes, and it cancels the subscription before it goes away.
 */
#include "settings/views/ReviewButton.hpp"

#include "settings/views/SettingsForm.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <utility>

namespace tidemark {

namespace {

// A star in the yellow of a rating, for the review button.
QIcon starIcon()
{
    // The star has ten points, alternating between an outer radius of 15 and an inner radius of
    // 6.2, 36° apart from the top. For example, i = 0 gives the top point (16, 1.8).
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath star;
    // The centre sits below 16 because the lowest outer points, at 54° and 126°, only reach about
    // y = 28.9. This leaves the star roughly centred in the 32-pixel square.
    const QPointF centre(16, 16.8);
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? 15.0 : 6.2;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(
            centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    // The fill uses the rating yellow named in the comment above.
    painter.fillPath(star, QColor(0xff, 0xcc, 0x00));
    return QIcon(pixmap);
}

} // namespace

ReviewButton::ReviewButton(
    std::shared_ptr<ReviewButtonStore> store, const QString& title, QWidget* parent)
    : QPushButton(starIcon(), title, parent)
    , m_store(std::move(store))
{
    // The accessible name is the title with every ampersand removed, so it is read without the
    // mnemonic marker.
    setAccessibleName(QString(title).remove(QLatin1Char('&')));
    connect(this, &QPushButton::clicked, this,
        [this] { m_store->dispatch(ReviewButtonConnectingView::Action::OpenReviewPage {}); });
    // With no parent given, the label starts without one until the pane adds it to a layout.
    m_failure = failureLabel(parent);
    // Rendering once before subscribing makes a failure already in the store show at once.
    render(m_store->state());
    m_subscription = m_store->statePublisher().sink(
        [this](const ReviewButtonConnectingView::State& state) { render(state); });
}

ReviewButton::~ReviewButton()
{
    // Cancelling first stops render from running while the button is being destroyed.
    m_subscription.cancel();
    // Placed by the pane beside the button: it goes with it, unless the pane took it first.
    if (m_failure && !m_failure->parent())
        delete m_failure;
}

void ReviewButton::render(const ReviewButtonConnectingView::State& state)
{
    // m_failure is a QPointer, so it is null once whoever owned the label has deleted it.
    if (!m_failure)
        return;
    showFailure(m_failure,
        state.failure ? std::optional<QString>(QString::fromStdString(*state.failure))
                      : std::nullopt);
}

} // namespace tidemark

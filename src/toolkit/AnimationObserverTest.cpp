/*
 * Demonstrates the observer. reload jumps an animated offset to minus the track's width, then
 * animates it to 0. The observer's queued reports turn each value into a percentage of that span
 * and mark the run done at its end. render redraws the label, bar and caption from that state. A
 * separate frame subscription moves the bar on every frame, while the percentage and "Done!"
 * change only when the main queue delivers the reports. The preview builds the view on a manual
 * clock and advances it.
 */
#include "toolkit/AnimationObserverTest.hpp"

#include "platform/ui/ManualFrameClock.hpp"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace tidemark {

AnimationObserverTest::AnimationObserverTest(QWidget* parent, FrameClock* clock)
    : QWidget(parent)
    , m_offset(0.0, clock)
    , m_observer(
          m_offset,
          [self = QPointer<AnimationObserverTest>(this)](const double& value) {
              if (!self)
                  return;
              self->m_lastReported = value;
              const double span = self->m_spanEnd - self->m_spanStart;
              // Distance from the start as a percentage of the span. For example, a 400-pixel
              // track with the value at -100 gives 300 * 100 / 400 = 75. A zero span, before any
              // run, gives 0.
              self->m_progress = span != 0 ? std::abs(value - self->m_spanStart) * 100 / span : 0;
              self->render();
          },
          [self = QPointer<AnimationObserverTest>(this)] {
              // The jump back to the start of a run arrives too; only the end of the span counts.
              if (!self || self->m_lastReported != self->m_spanEnd)
                  return;
              self->m_done = true;
              self->render();
          })
{
    auto* layout = new QVBoxLayout(this);
    m_loading = new QLabel(this);
    m_track = new QWidget(this);
    m_track->setFixedHeight(50);
    m_bar = new QWidget(m_track);
    m_bar->setAutoFillBackground(true);
    QPalette palette = m_bar->palette();
    palette.setColor(QPalette::Window, Qt::blue);
    m_bar->setPalette(palette);
    m_caption = new QLabel(this);
    auto* reloadButton = new QPushButton(QStringLiteral("Reload"), this);
    connect(reloadButton, &QPushButton::clicked, this, [this] { reload(); });
    layout->addWidget(m_loading);
    layout->addWidget(m_track);
    layout->addWidget(m_caption);
    layout->addWidget(reloadButton);
    // Moves the bar directly on each frame, ahead of the observer's queued reports.
    m_frameToken = m_offset.onFrame([this](const double&) { render(); });
    render();
}

void AnimationObserverTest::reload()
{
    m_started = true;
    m_done = false;
    // The track spans the view inside its margins; before it is laid out, the view stands in.
    const double width = m_track->width() > 0 ? m_track->width() : this->width();
    m_offset.jump(-width);
    m_spanStart = -width;
    m_spanEnd = 0;
    // Inside the transaction the set animates with a five-second ease-in instead of jumping.
    withAnimation(Animation::easeIn(5), [this] { m_offset.set(0); });
    render();
}

void AnimationObserverTest::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The first resize that has a width starts the first run, once the track can be measured.
    if (!m_started && width() > 0)
        reload();
    render();
}

void AnimationObserverTest::render()
{
    char percent[64];
    // "%lf" prints six decimals, for example 75.000000.
    std::snprintf(percent, sizeof percent, "%lf", m_progress);
    m_loading->setText(QStringLiteral("Loading: ") + QString::fromLatin1(percent) + u'%');
    // The bar is as wide as the track and starts at the offset, so the part left of 0 falls
    // outside the track and is clipped.
    m_bar->setGeometry(int(std::lround(m_offset.value())), 0, m_track->width(), 50);
    if (m_done)
        m_caption->setText(QStringLiteral("Done!"));
    else if (m_progress >= 50)
        m_caption->setText(QString::fromLatin1(halfwayCaption));
    else
        m_caption->clear();
}

namespace {

// The observer's view on a frame clock that only this preview moves.
class AnimationProgressTestMoment final : public QWidget {
public:
    explicit AnimationProgressTestMoment(double seconds)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new AnimationObserverTest(this, &m_clock);
        layout->addWidget(view);
        resize(400, 200);
        view->resize(size());
        // A view not yet shown has had no resize event: its run starts here.
        view->reload();
        // Advancing after the reload plays the run up to that moment; the reports it posted wait
        // for the main queue.
        m_clock.advance(seconds);
    }

private:
    ManualFrameClock m_clock;
};

} // namespace

QWidget* animationProgressTestPreview(double seconds)
{
    return new AnimationProgressTestMoment(seconds);
}

} // namespace tidemark

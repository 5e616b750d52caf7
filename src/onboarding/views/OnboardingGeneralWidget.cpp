/*
 * Builds the general page: one open-at-login checkbox in a tinted, rounded form section under the
 * page's header. A click does not change the box by itself. The click handler puts the box back to
 * the store's value and dispatches the wanted value. The store's publisher then calls render,
 * which sets the box only when it differs. render also runs once during construction, so the box
 * matches the state before the subscription is made.
 */
#include "onboarding/views/OnboardingGeneralWidget.hpp"

#include "onboarding/views/OnboardingPageLayout.hpp"
#include "onboarding/views/OnboardingPageView.hpp"
#include "platform/ui/ColorScheme.hpp"
#include "toolkit/ContinuousCorners.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tidemark {

namespace {

// A section of a grouped form: its rows on a lightly tinted rounded plate.
class FormSection final : public QWidget {
public:
    explicit FormSection(QWidget* parent = nullptr);

    // Adds a row: the label at the leading edge, the control at the trailing one.
    void addRow(QWidget* label, QWidget* control);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_rows;
};

FormSection::FormSection(QWidget* parent)
    : QWidget(parent)
    , m_rows(new QVBoxLayout(this))
{
    // The section is 10 in at the sides and 4 at top and bottom; rows touch with no spacing,
    // because each row pads itself.
    m_rows->setContentsMargins(10, 4, 10, 4);
    m_rows->setSpacing(0);
}

void FormSection::addRow(QWidget* label, QWidget* control)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(10);
    // Either side may be null. The label stretches with factor 1, which pushes the control to the
    // trailing edge.
    if (label)
        row->addWidget(label, 1);
    if (control)
        row->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
    m_rows->addLayout(row);
}

void FormSection::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool dark = colorScheme(palette()) == ColorScheme::dark;
    // Dark schemes tint with translucent white and light ones with translucent black; the
    // outline's alpha is twice the fill's (26 vs 13, 20 vs 10).
    const QColor fill = dark ? QColor(255, 255, 255, 13) : QColor(0, 0, 0, 10);
    const QColor line = dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 20);
    // Fills and then strokes the whole widget with radius 6 and a 1-wide line.
    fillContinuousRoundedRect(painter, rect(), 6, fill);
    strokeContinuousRoundedRect(painter, rect(), 6, 1, line);
}

} // namespace

OnboardingGeneralWidget::OnboardingGeneralWidget(
    std::shared_ptr<OnboardingGeneralStore> store, QWidget* parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_toggle(new QCheckBox)
{
    const QString title = tableText("Settings", "open_at_login_settings_label");
    setAccessibleName(title);
    auto* section = new FormSection;
    auto* label = new QLabel(title, section);
    label->setBuddy(m_toggle);
    m_toggle->setAccessibleName(title);
    section->addRow(label, m_toggle);
    QObject::connect(m_toggle, &QCheckBox::clicked, this, [this](bool checked) {
        // The switch shows the state's value until the state itself changes.
        m_toggle->setChecked(m_store->state().openAtLogin);
        m_store->dispatch(OnboardingGeneralView::Action::OpenAtLogin { checked });
    });
    auto* page = new OnboardingPageView(section, symbolLabel(Symbol::personCircle, title),
        bodyLabel(tableText("Settings", "open_at_login_footer")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    // Shows the current state before any change is published.
    render(m_store->state());
    m_subscription = m_store->statePublisher().sink(
        [this](const OnboardingGeneralView::State& state) { render(state); });
}

void OnboardingGeneralWidget::render(const OnboardingGeneralView::State& state)
{
    // Skips setChecked when the box already matches. setChecked does not emit clicked, so
    // rendering never dispatches an action.
    if (m_toggle->isChecked() != state.openAtLogin)
        m_toggle->setChecked(state.openAtLogin);
}

} // namespace tidemark

/*
 * Builds the cancel-and-save row from two buttons and a reason label stacked in a column. apply()
 * turns the progress and the text scale into DataEntryControlsMetrics and pushes them into the
 * margins, the button heights and the button style. showReason decides which message is shown and
 * whether save is enabled. sizeHint and heightForWidth rebuild the same metrics, so the size the
 * layout asks for matches what apply set. apply runs again whenever the progress, the reason, the
 * font or the palette changes.
 */
#include "entry/views/DataEntryControls.hpp"

#include "entry/YoyoLayout.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/ui/BlurBehind.hpp"
#include "platform/ui/ColorScheme.hpp"
#include "toolkit/AlertButtonStyle.hpp"
#include "toolkit/ContinuousCorners.hpp"
#include "toolkit/MaterialView.hpp"
#include "toolkit/Style.hpp"
#include "toolkit/VisualEffectBorder.hpp"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>

namespace tidemark {

namespace {

QString controlsText(const char* key)
{
    return QString::fromStdString(localized("Controls", key));
}

} // namespace

DataEntryControls::DataEntryControls(QWidget* parent)
    : QWidget(parent)
    , m_cancel(new QPushButton(controlsText("cancel_label"), this))
    , m_save(new QPushButton(controlsText("save_label"), this))
    , m_reason(new QLabel(this))
{
    setButtonRole(m_cancel, ButtonRole::cancel);
    m_save->setDefault(true);
    for (QPushButton* button : { m_cancel, m_save }) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Reached from the title by Tab (Space presses the one that has it); a click leaves
        // the keyboard in the title, and Return and Escape act wherever it is.
        button->setFocusPolicy(Qt::TabFocus);
    }
    m_reason->setWordWrap(true);
    m_reason->setTextFormat(Qt::PlainText);
    m_reason->setForegroundRole(QPalette::WindowText);
    // Stays hidden until apply finds a reason to show.
    m_reason->hide();
    auto* column = new QVBoxLayout(this);
    column->setSpacing(6);
    column->addWidget(m_reason);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(m_cancel);
    row->addWidget(m_save);
    column->addLayout(row);

    // Each click looks the action up when it happens, so an action set after construction is still
    // used, and an empty one does nothing.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_secondaryAction)
            m_secondaryAction();
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_primaryAction)
            m_primaryAction();
    });
    // The keyboard's cancel and default actions, wherever the focus is in the window; but on
    // Cancel, where Tab took the keyboard, Return presses Cancel, as in the desktop's dialogs.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    // click() does nothing on a disabled button, and otherwise emits clicked, so Escape runs the
    // same secondary action a mouse click would.
    connect(escape, &QShortcut::activated, m_cancel, &QPushButton::click);
    for (int key : { int(Qt::Key_Return), int(Qt::Key_Enter) }) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        enter->setContext(Qt::WindowShortcut);
        connect(enter, &QShortcut::activated, this,
            [this] { (showsKeyboardFocus(m_cancel) ? m_cancel : m_save)->click(); });
    }
    // Sets the margins, heights and style for the starting progress of 1.
    apply();
}

void DataEntryControls::setCannotSave(const std::optional<std::string>& reason)
{
    m_cannotSave = reason;
    showReason();
}

void DataEntryControls::setSaveFailure(const std::optional<std::string>& failure)
{
    m_saveFailure = failure;
    showReason();
}

void DataEntryControls::showReason()
{
    // A cannot-save reason hides any save failure: with both set, the cannot-save text shows and
    // save is disabled; clearing it brings the failure text back and enables save again.
    const std::optional<std::string>& reason = m_cannotSave ? m_cannotSave : m_saveFailure;
    const QString text = reason ? QString::fromStdString(*reason) : QString();
    const bool saves = !m_cannotSave;
    // Nothing changed, so the relayout in apply is skipped.
    if (text == m_reason->text() && m_save->isEnabled() == saves)
        return;
    m_reason->setText(text);
    m_reason->setAccessibleName(text);
    // Not the default either: a default button is drawn in the accent colour, enabled or not.
    m_save->setEnabled(saves);
    m_save->setDefault(saves);
    apply();
}

int DataEntryControls::reasonHeight(int width) const
{
    if (m_reason->text().isEmpty())
        return 0;
    // The added 6 is the column's spacing between the label and the button row; width is kept at
    // least 1 so a collapsed row never asks for the height at zero width.
    return m_reason->heightForWidth(std::max(1, width)) + 6;
}

void DataEntryControls::setCornerRadius(double radius)
{
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    update();
}

void DataEntryControls::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    apply();
}

double DataEntryControls::textScale() const
{
    const double base = QApplication::font().pointSizeF();
    const double own = font().pointSizeF();
    // Falls back to 1 when either font is sized in pixels, where pointSizeF() is not positive; for
    // example, 15.6 points over a 13-point application font gives 1.2.
    return base > 0 && own > 0 ? own / base : 1.0;
}

void DataEntryControls::apply()
{
    const auto metrics = DataEntryControlsMetrics::of(m_progress, textScale());
    const int padding = int(std::lround(metrics.padding));
    layout()->setContentsMargins(
        padding, padding + int(std::lround(metrics.topPadding)), padding, padding);
    const int height = int(std::lround(metrics.height));
    for (QPushButton* button : { m_cancel, m_save }) {
        // A negative progress is clamped to 0 for the button style, while the metrics still
        // receive the raw value.
        AlertButtonStyle::apply(button, std::max(0.0, m_progress));
        button->setFixedHeight(height);
        // Buttons whose height rounds to 0 are hidden, so a collapsed row shows no sliver of them.
        button->setVisible(height > 0);
    }
    // The reason is read in the red every failure is told in.
    QPalette palette = m_reason->palette();
    palette.setColor(QPalette::WindowText, destructiveColor(this->palette()));
    m_reason->setPalette(palette);
    m_reason->setVisible(height > 0 && !m_reason->text().isEmpty());
    // Tells the layout to ask for the size hints again, since the metrics and the reason may both
    // have changed.
    updateGeometry();
    update();
}

bool DataEntryControls::hasHeightForWidth() const
{
    // Without a reason the height does not depend on the width, so the layout can use sizeHint
    // alone.
    return !m_reason->text().isEmpty();
}

int DataEntryControls::heightForWidth(int width) const
{
    const auto metrics = DataEntryControlsMetrics::of(m_progress, textScale());
    // If the metrics were 22 high with 11 of padding and 4 on top, this would come to 22 + 22 + 4
    // = 48 before any reason.
    double height = metrics.height + 2 * metrics.padding + metrics.topPadding;
    // The reason counts only while the buttons have height, matching apply, which hides it
    // otherwise; it wraps inside the side padding.
    if (metrics.height > 0)
        height += reasonHeight(int(width - 2 * metrics.padding));
    return int(std::lround(height));
}

QSize DataEntryControls::sizeHint() const
{
    const auto metrics = DataEntryControlsMetrics::of(m_progress, textScale());
    // Twice the wider button plus the row's spacing of 8, since both buttons expand to equal
    // widths.
    const int width = std::max(m_cancel->sizeHint().width(), m_save->sizeHint().width()) * 2 + 8;
    double height = metrics.height + 2 * metrics.padding + metrics.topPadding;
    const double outer = width + 2 * metrics.padding;
    if (metrics.height > 0) {
        // The reason wraps at the row's width once the card has laid it out; before, at the
        // narrowest the row can be (a widget never resized has a made-up width).
        const bool laidOut = testAttribute(Qt::WA_Resized) && this->width() > 0;
        const double inner = (laidOut ? double(this->width()) : outer) - 2 * metrics.padding;
        height += reasonHeight(int(inner));
    }
    return { int(std::lround(outer)), int(std::lround(height)) };
}

void DataEntryControls::paintEvent(QPaintEvent*)
{
    if (height() <= 0)
        return;
    QPainter painter(this);
    const QColor background
        = QColor::fromRgbF(1, 1, 1, float(DataEntryControlsMetrics::backgroundWhiteOpacity));
    if (m_cornerRadius > 0) {
        // Only the lower corners are the card's: the shape reaches above the row.
        painter.setRenderHint(QPainter::Antialiasing);
        // Stretching the shape 2r above the top leaves its upper rounded corners outside the clip,
        // so the visible top edge stays straight.
        const QRectF shape(0, -2 * m_cornerRadius, width(), height() + 2 * m_cornerRadius);
        painter.setClipRect(rect());
        fillContinuousRoundedRect(painter, shape, m_cornerRadius, background);
        painter.setClipping(false);
    } else {
        painter.fillRect(rect(), background);
    }
    // The hairline's opacity depends on whether the widget is shown in the dark scheme.
    const bool dark = colorScheme(this) == ColorScheme::dark;
    painter.fillRect(QRectF(0, DataEntryControlsMetrics::hairlineOffset, width(),
                         DataEntryControlsMetrics::hairlineHeight),
        QColor::fromRgbF(1, 1, 1, float(DataEntryControlsMetrics::hairlineOpacity(dark))));
}

void DataEntryControls::changeEvent(QEvent* event)
{
    // A font change alters textScale and a palette change alters the reason's red and the button
    // style, so either one needs the metrics applied again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        apply();
    QWidget::changeEvent(event);
}

SurfaceLook dataEntrySurface(const QWidget* widget, double cornerRadius, const Shadow& shadow)
{
    const ColorScheme scheme = colorScheme(widget);
    SurfaceLook look;
    look.cornerRadius = cornerRadius;
    look.shadow = shadow;
    // The fill depends on whether the window is blurred behind, so the same scheme can still give
    // two different tints.
    look.fill = materialTint(
        Material::popover, scheme, widget->palette(), environmentValue(widget, blurredBehindKey));
    look.border = visualEffectBorderColor(scheme, 1);
    look.borderWidth = 1;
    return look;
}

} // namespace tidemark

/*
 * Styles compact push buttons as a rounded plate whose colours follow the button's default,
 * enabled, pressed, keyboard focus and role state, with icon and label centred as one block. The
 * free functions derive colours, size and painting from an AlertButtonAppearance, which the style
 * builds from a style option. A button's role comes from a dynamic property or from its nearest
 * QDialogButtonBox. apply installs one shared style on a button and stores a per-button progress
 * in a dynamic property. sizeFromContents reads that property to scale the padding and minimum
 * size.
 */
#include "toolkit/AlertButtonStyle.hpp"

#include "toolkit/ContinuousCorners.hpp"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace tidemark {

namespace {

// Dynamic property names: one holds the role from setButtonRole, the other the progress from
// apply.
constexpr const char* roleProperty = "tidemarkButtonRole";
constexpr const char* progressProperty = "tidemarkAlertButtonProgress";

} // namespace

ButtonRole buttonRole(const QAbstractButton* button)
{
    if (!button)
        return ButtonRole::none;
    const QVariant set = button->property(roleProperty);
    // An explicitly set role wins over the box's, even when it is none.
    if (set.isValid())
        return ButtonRole(set.toInt());
    // Only the nearest QDialogButtonBox ancestor decides. Box roles other than destructive and
    // reject map to none.
    for (QWidget* w = button->parentWidget(); w; w = w->parentWidget()) {
        if (auto* box = qobject_cast<QDialogButtonBox*>(w)) {
            switch (box->buttonRole(const_cast<QAbstractButton*>(button))) {
            case QDialogButtonBox::DestructiveRole:
                return ButtonRole::destructive;
            case QDialogButtonBox::RejectRole:
                return ButtonRole::cancel;
            default:
                return ButtonRole::none;
            }
        }
    }
    return ButtonRole::none;
}

void setButtonRole(QAbstractButton* button, ButtonRole role)
{
    button->setProperty(roleProperty, int(role));
    // Repaints because the role can change the label colour.
    button->update();
}

QColor alertButtonLabelColor(const AlertButtonAppearance& appearance, const QPalette& palette)
{
    // The default button keeps its highlighted-text label even when disabled.
    if (appearance.isDefault)
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    const QColor primary = palette.color(QPalette::Active, QPalette::WindowText);
    // Dimmed, on a dimmed plate in the dark (see alertButtonPlateColor), yet still readable.
    if (!appearance.isEnabled)
        return withOpacity(primary, appearance.colorScheme == ColorScheme::dark ? 0.6 : 0.5);
    if (appearance.role == ButtonRole::destructive)
        return destructiveColor(appearance.colorScheme);
    return primary;
}

QColor alertButtonPlateColor(const AlertButtonAppearance& appearance, const QPalette& palette)
{
    if (appearance.isDefault)
        return palette.color(QPalette::Active, QPalette::Highlight);
    // In the dark scheme a disabled plate is fainter, 0.08 instead of 0.15. In the light scheme
    // both states share 0.0755.
    if (appearance.colorScheme == ColorScheme::dark)
        return withOpacity(Qt::white, appearance.isEnabled ? 0.15 : 0.08);
    return withOpacity(Qt::black, 0.0755);
}

QColor alertButtonFocusRingColor(const AlertButtonAppearance& appearance, const QPalette& palette)
{
    if (appearance.isDefault)
        return Qt::white;
    return accentColor(palette);
}

double alertButtonFocusRingInset(const AlertButtonAppearance& appearance)
{
    // An accent ring at the edge of an accent plate would not show: on the default button the
    // ring is drawn inside, with a band of the plate around it.
    return appearance.isDefault ? focusRingWidth : 0;
}

QSizeF alertButtonSize(const QSizeF& labelSize, double progress)
{
    // For example, a 60×16 label at progress 1 gives 76×22. At 0.5 the padding is 4 and the
    // minimum 11, giving 68×16.
    const double padding = 8 * progress;
    const double minimum = 22 * progress;
    return { std::max(labelSize.width() + 2 * padding, minimum),
        std::max(labelSize.height(), minimum) };
}

void paintAlertButtonPlate(QPainter& painter, const QRectF& rect,
    const AlertButtonAppearance& appearance, const QPalette& palette)
{
    // From kept corners and rectangles where the plate lies on whole device pixels: a path
    // of a button's height at ratio 2 is split across the raster engine's threads, and a
    // card that moves repaints its buttons every frame.
    painter.save();
    // SourceAtop paints the accent only over pixels already drawn beneath the button.
    if (appearance.isDefault)
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    fillContinuousRoundedRect(
        painter, rect, alertButtonCornerRadius, alertButtonPlateColor(appearance, palette));
    // Normal blending is restored so that the pressed overlay and ring are not limited to pixels
    // already painted.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (appearance.isPressed)
        fillContinuousRoundedRect(painter, rect, alertButtonCornerRadius,
            withOpacity(Qt::black, alertButtonPressedOverlay));
    if (appearance.hasKeyboardFocus) {
        const double inset = alertButtonFocusRingInset(appearance);
        // The radius shrinks by the inset, and never below 0, so the ring follows the plate's
        // curve inside it.
        strokeContinuousRoundedRect(painter, rect.adjusted(inset, inset, -inset, -inset),
            std::max(0.0, alertButtonCornerRadius - inset), focusRingWidth,
            alertButtonFocusRingColor(appearance, palette));
    }
    painter.restore();
}

AlertButtonStyle::AlertButtonStyle(double progress)
    : m_progress(progress)
{
}

AlertButtonStyle* AlertButtonStyle::apply(QAbstractButton* button, double progress)
{
    // One style for every such button: a proxy makes its own instance of the desktop's style,
    // which is too heavy to make per button.
    static QPointer<AlertButtonStyle> shared;
    // Made again if it has been destroyed. As a child of the application object, it lives until
    // that object goes.
    if (!shared) {
        shared = new AlertButtonStyle;
        shared->setParent(QCoreApplication::instance());
    }
    // The old progress is read before it is overwritten, to tell whether anything changed.
    const QVariant previous = button->property(progressProperty);
    button->setProperty(progressProperty, progress);
    // On the first application the style is installed and hover events are turned on, so the
    // button is told when the pointer enters or leaves.
    if (button->style() != shared) {
        button->setStyle(shared);
        button->setAttribute(Qt::WA_Hover);
        showKeyboardFocusOnTab(button);
    } else if (previous.isValid() && previous.toDouble() == progress) {
        return shared;
    }
    // Buttons keep their measured size until their style is said to have changed.
    QEvent styleChange(QEvent::StyleChange);
    QCoreApplication::sendEvent(button, &styleChange);
    // updateGeometry lets layouts pick up the new size hint; update repaints with the new padding.
    button->updateGeometry();
    button->update();
    return shared;
}

double AlertButtonStyle::progress(const QWidget* widget) const
{
    // A widget's own progress wins. Without a widget or the property, the style's default applies.
    const QVariant own = widget ? widget->property(progressProperty) : QVariant();
    return own.isValid() ? own.toDouble() : m_progress;
}

AlertButtonAppearance AlertButtonStyle::appearance(
    const QStyleOption* option, const QWidget* widget)
{
    AlertButtonAppearance appearance;
    // Only button options carry the default-button flag; for other options it stays false.
    if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option))
        appearance.isDefault = button->features.testFlag(QStyleOptionButton::DefaultButton);
    appearance.isEnabled = option->state.testFlag(QStyle::State_Enabled);
    appearance.isPressed = option->state.testFlag(QStyle::State_Sunken);
    appearance.role = buttonRole(qobject_cast<const QAbstractButton*>(widget));
    appearance.colorScheme = colorScheme(option->palette);
    // As Qt's styles do: the focus shows where the keyboard moved it, not where the window
    // put it as it opened or a click left it.
    appearance.hasKeyboardFocus = option->state.testFlag(QStyle::State_HasFocus)
        && option->state.testFlag(QStyle::State_KeyboardFocusChange);
    return appearance;
}

void AlertButtonStyle::drawControl(ControlElement element, const QStyleOption* option,
    QPainter* painter, const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    // Only push buttons are drawn here; anything else goes to the base style.
    if (element != CE_PushButton || !button) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const AlertButtonAppearance look = appearance(option, widget);
    // The plate saves and restores the painter itself, so it is drawn before this function's own
    // save.
    paintAlertButtonPlate(*painter, QRectF(option->rect), look, option->palette);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const QColor labelColor = alertButtonLabelColor(look, option->palette);
    const QRect area = option->rect;
    // Mnemonic ampersands are not drawn, so they are removed before measuring; "&Save" is measured
    // as "Save".
    int textWidth = button->text.isEmpty()
        ? 0
        : option->fontMetrics.horizontalAdvance(QString(button->text).remove(QLatin1Char('&')));
    const bool hasIcon = !button->icon.isNull();
    const QSize iconSize = hasIcon ? button->iconSize : QSize();
    const int gap = hasIcon && textWidth > 0 ? 4 : 0;
    // Icon, gap and text are centred as one block. For example, in a button 100 wide at x 0 with a
    // 16-pixel icon and 40-pixel text, x = (100 − 60) / 2 = 22, and the text starts at 42.
    int x = area.x() + (area.width() - (iconSize.width() + gap + textWidth)) / 2;
    if (hasIcon) {
        const QIcon::Mode mode = look.isEnabled ? QIcon::Normal : QIcon::Disabled;
        const QRect iconRect(x, area.y() + (area.height() - iconSize.height()) / 2,
            iconSize.width(), iconSize.height());
        button->icon.paint(painter, iconRect, Qt::AlignCenter, mode);
        x += iconSize.width() + gap;
    }
    if (textWidth > 0) {
        painter->setPen(labelColor);
        painter->drawText(
            QRect(x, area.y(), std::max(textWidth, area.right() + 1 - x), area.height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, button->text);
    }
    painter->restore();
}

QSize AlertButtonStyle::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const
{
    if (type != CT_PushButton)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    // Rounded up so the integer size never falls short of the fractional one.
    const QSizeF result = alertButtonSize(QSizeF(size), progress(widget));
    return { int(std::ceil(result.width())), int(std::ceil(result.height())) };
}

int AlertButtonStyle::pixelMetric(
    PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    // No pressed shift, margin or default indicator, so the label stays still and the plate fills
    // the whole button rectangle.
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
    case PM_ButtonMargin:
    case PM_ButtonDefaultIndicator:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

} // namespace tidemark

#include "toolkit/KeyboardFocusRingStyle.hpp"

#include "toolkit/ContinuousCorners.hpp"
#include "toolkit/Style.hpp"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

#include <algorithm>

namespace tidemark {

namespace {

// The corner of the ring: as round as a check box's box, never more than half its side.
constexpr double ringCornerRadius = 3;

} // namespace

void KeyboardFocusRingStyle::apply(QAbstractButton* box)
{
    // A proxy makes its own instance of the desktop's style, too heavy to make per control.
    static QPointer<KeyboardFocusRingStyle> shared;
    if (!shared) {
        shared = new KeyboardFocusRingStyle;
        shared->setParent(QCoreApplication::instance());
    }
    if (box->style() == shared)
        return;
    box->setStyle(shared);
    showKeyboardFocusOnTab(box);
}

bool KeyboardFocusRingStyle::showsRing(const QStyleOption* option)
{
    return option && option->state.testFlag(State_HasFocus)
        && option->state.testFlag(State_KeyboardFocusChange);
}

void KeyboardFocusRingStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
    QPainter* painter, const QWidget* widget) const
{
    switch (element) {
    case PE_FrameFocusRect:
        // The ring stands for it.
        return;
    case PE_IndicatorCheckBox:
    case PE_IndicatorRadioButton: {
        // The box as it looks without the focus (the desktop style reads a button's option:
        // copied as one), then the ring at its edge.
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            QStyleOptionButton plain(*button);
            plain.state &= ~State_HasFocus;
            QProxyStyle::drawPrimitive(element, &plain, painter, widget);
        } else {
            QStyleOption plain(*option);
            plain.state &= ~State_HasFocus;
            QProxyStyle::drawPrimitive(element, &plain, painter, widget);
        }
        if (!showsRing(option))
            return;
        const QRectF box = QRectF(option->rect);
        const double radius = element == PE_IndicatorRadioButton
            ? std::min(box.width(), box.height()) / 2
            : std::min(ringCornerRadius, std::min(box.width(), box.height()) / 2);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        strokeContinuousRoundedRect(
            *painter, box, radius, focusRingWidth, accentColor(option->palette));
        painter->restore();
        return;
    }
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void KeyboardFocusRingStyle::drawControl(ControlElement element, const QStyleOption* option,
    QPainter* painter, const QWidget* widget) const
{
    // Styles draw the focus of a box's text as part of its label; the ring on the box is all.
    if (element == CE_CheckBoxLabel || element == CE_RadioButtonLabel) {
        QStyleOption* copy = nullptr;
        QStyleOptionButton button;
        if (const auto* given = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            button = *given;
            button.state &= ~State_HasFocus;
            copy = &button;
        }
        QProxyStyle::drawControl(element, copy ? copy : option, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

} // namespace tidemark

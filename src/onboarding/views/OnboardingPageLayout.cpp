/*
 * Helpers shared by the onboarding pages: localized text lookup, centred wrapping body labels,
 * page labels headed by a symbol, and a wrapper that gives a settings pane the grouped form style.
 */
#include "onboarding/views/OnboardingPageLayout.hpp"

#include "onboarding/OnboardingLayout.hpp"
#include "onboarding/views/OnboardingLabel.hpp"
#include "onboarding/views/SymbolView.hpp"
#include "platform/foundation/StringTables.hpp"
#include "toolkit/FormStyle.hpp"

#include <QLabel>
#include <QVBoxLayout>

namespace tidemark {

QString tableText(const char* table, const char* key)
{
    return QString::fromStdString(localized(table, key));
}

QLabel* bodyLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text, so a translated string is never interpreted as rich-text markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

OnboardingLabel* symbolLabel(Symbol symbol, const QString& title)
{
    // The symbol is sized to the onboarding icon height and handed to the label, which reparents
    // it.
    return new OnboardingLabel(new SymbolView(symbol, OnboardingLayout::iconHeight), title);
}

QWidget* groupedForm(QWidget* pane)
{
    // Created without a parent; it becomes owned when it is added to a layout or parent.
    auto* form = new QWidget;
    groupedFormStyle(form);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pane);
    return form;
}

} // namespace tidemark

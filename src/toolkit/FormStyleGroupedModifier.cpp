/*
 * Sets or resets the grouped form style on its view each time update runs. That happens at
 * construction, on ParentChange events passed in by the ancestry filter, and on an environment
 * change of the view itself.
 */
#include "toolkit/FormStyleGroupedModifier.hpp"

#include "platform/ui/AncestorEventFilter.hpp"
#include "toolkit/Availability.hpp"
#include "toolkit/FormStyle.hpp"

#include <QWidget>

namespace tidemark {

FormStyleGroupedModifier::FormStyleGroupedModifier(QWidget* view)
    : QObject(view)
    , m_view(view)
{
    new AncestorEventFilter(
        view,
        [this](QWidget* watched, QEvent* event) {
            if (event->type() == QEvent::ParentChange
                || (watched == m_view && isEnvironmentChange(event)))
                update();
        },
        this);
    update();
}

void FormStyleGroupedModifier::update()
{
    m_grouped = allowsNewerFacility(m_view, AvailabilityTest::runningSystemAndPreviewVersion);
    // Resets the key rather than storing an empty value when the facility is not allowed.
    if (m_grouped)
        setEnvironmentValue(m_view, formStyleKey, std::optional<FormStyle>(FormStyle::grouped));
    else
        resetEnvironmentValue(m_view, formStyleKey);
}

} // namespace tidemark

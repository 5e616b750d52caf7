/*
 * Gives no form style by default, and adds at most one grouped-style modifier directly under a
 * view, reusing any modifier already there.
 */
#include "toolkit/FormStyle.hpp"

#include "toolkit/FormStyleGroupedModifier.hpp"

#include <QWidget>

namespace tidemark {

std::optional<FormStyle> defaultFormStyle()
{
    return std::nullopt;
}

FormStyleGroupedModifier* groupedFormStyle(QWidget* view)
{
    if (auto* existing
        = view->findChild<FormStyleGroupedModifier*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new FormStyleGroupedModifier(view);
}

} // namespace tidemark

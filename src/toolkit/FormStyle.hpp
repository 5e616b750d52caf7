#pragma once

#include "platform/ui/Environment.hpp"

#include <optional>

class QWidget;

namespace tidemark {

class FormStyleGroupedModifier;

// Whether the grouped form style is in force for a subtree. Views of a form read it to choose
// their layout: `grouped` where the settings window put the grouped style into force (on
// systems that have it), none elsewhere.
enum class FormStyle {
    grouped,
};

std::optional<FormStyle> defaultFormStyle();
inline const EnvironmentKey<std::optional<FormStyle>> formStyleKey { "formStyle",
    &defaultFormStyle };

// Puts the grouped form style into force on `view` through a FormStyleGroupedModifier (once;
// a second call returns the first).
FormStyleGroupedModifier* groupedFormStyle(QWidget* view);

} // namespace tidemark

#pragma once

#include "platform/ui/Environment.hpp"

#include <QAction>
#include <QPointer>

#include <memory>

namespace tidemark {

class UndoManager;

// The undo manager of the window a view stands in (the popover panel gives its own); none
// outside such a window.
inline const EnvironmentKey<std::shared_ptr<UndoManager>> undoManagerKey { "undoManager",
    [] { return std::shared_ptr<UndoManager>(); } };

// The popover's command that removes the selected reminders, which the rows' context menu
// shows and the header's remove entry triggers; none outside the popover.
inline const EnvironmentKey<QPointer<QAction>> removeSelectedCommandKey { "removeSelectedCommand",
    [] { return QPointer<QAction>(); } };

} // namespace tidemark

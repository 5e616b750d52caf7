#pragma once

#include "core/Error.hpp"

#include <string>
#include <vector>

namespace tidemark {

// What an undo or a redo of a change of the reminders left as it is, each reminder with why:
// an undo is a change like any other, made to the reminders as they stand then, and one that
// another device changed since (moved on, completed, ended, deleted, or changed a field the
// undo would put back) is left as that device has it. The person is told where they pressed
// Undo.
struct UndoRefusal {
    struct Reminder {
        // The title the person knew it by; empty for a change not told by a reminder (the whole
        // undo failed).
        std::string title;
        Error error;
        bool operator==(const Reminder&) const = default;
    };
    bool redo = false;
    std::vector<Reminder> reminders;

    bool operator==(const UndoRefusal&) const = default;
};

} // namespace tidemark

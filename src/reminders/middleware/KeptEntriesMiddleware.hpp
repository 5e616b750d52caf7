#pragma once

#include "core/Store.hpp"
#include "core/state/AppState.hpp"
#include "reminders/KeptEntries.hpp"

#include <memory>
#include <vector>

namespace tidemark {

// What the person typed and did not let go, as the program ends: the reminders whose save
// failed (creations and edits), the creations still waiting for the data source's answer, and
// the entry an open card holds with a title typed (and its times), each once. Those the data
// source never answered and the card's entry carry the failure "ended before it was saved".
std::vector<FailedReminderChange> entriesToKeep(const AppState& state);

// Keeps what was typed and never saved from one run to the next. As the program ends
// (`KeepUnsaved`) it keeps `entriesToKeep`, or nothing once the person chose to quit without
// them; at start (`ReadKept`) it answers with what the last run kept, which comes back as the
// popover's failed rows (`Restore`), and lets the kept file go as soon as the state holds
// them: from then on the rows are the state's, kept again at the end while still unsaved, so
// nothing comes back twice. What the last run kept and this one has not brought back yet (an
// end before the start read it, or before its answer came) is kept again. Without a storage
// it keeps nothing.
Store<AppState, AppAction>::Middleware keptEntriesMiddleware(
    std::shared_ptr<KeptEntriesStorable> storage);

} // namespace tidemark

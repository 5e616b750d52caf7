#pragma once

#include "core/Store.hpp"
#include "core/state/AppState.hpp"
#include "platform/foundation/Clock.hpp"
#include "reminders/KeptEntries.hpp"

#include <chrono>
#include <memory>
#include <vector>

namespace tidemark {

// What the person typed and has not let go, now: the reminders whose save failed (creations
// and edits), the creations and edits the data source has not answered yet, the entry an open
// card holds with a title typed (and its times), and an edit typed into a row of the list and
// not submitted, each once, an edit with the version it was made from. Those the data source
// never answered, the card's entry and a row's edit carry the failure "ended before it was
// saved", which is what they are should the program end now. Nothing once the person chose to
// quit without them.
std::vector<FailedReminderChange> entriesToKeep(const AppState& state);

// How long what is being typed waits before it is kept: a key typed after the first one not
// kept yet is kept with it, so that typing writes the file once a second at most.
inline constexpr std::chrono::milliseconds typingKeptAfter { 1000 };

// Keeps what was typed and not let go on disk while the program runs, so that no end loses it
// (a crash, kill -9, a power cut lose at most the last second of typing), and brings it back at
// the next start. At start (`ReadKept`) it answers with what the last run kept, which comes
// back as the popover's failed rows (`Restore`), with where the bytes are of anything that
// could not be read. From then on the file holds `entriesToKeep` (and what was read and is not
// back yet): a failure, an answer, a Try Again, a Discard or Quit Anyway change it at once; what
// is typed into a card or a row is kept `typingKeptAfter` after the first key not kept yet
// (`KeepTyped`, on the injected clock's timer). An entry leaves the file once it is saved or
// let go, and the file goes when nothing is kept. As the program ends (`KeepUnsaved`) it keeps
// what is there to keep and waits for the disk; nothing is written after that. Nothing is
// written before the start has read what the last run kept. Without a storage it keeps nothing.
Store<AppState, AppAction>::Middleware keptEntriesMiddleware(
    std::shared_ptr<KeptEntriesStorable> storage, std::shared_ptr<const Clock> clock);

} // namespace tidemark

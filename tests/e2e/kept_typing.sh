#!/usr/bin/env bash
# What a person typed and has not saved is on disk while the program runs, and comes back once
# at the next start however the program ended, as an ordinary user (0600 in 0700):
#   1. a title typed into the pull's card is in the kept file within moments of the last key,
#      and kill -9 two seconds later loses nothing (typed-card.png);
#   2. the next start brings it back as a row of the popover's list, and it stays in the file:
#      kill -9 before Try Again, and the start after brings it back again, once (restored.png);
#   3. on an X server of the scenario's own, a title typed into the card, then the X server
#      killed: the program ends by its own road (status 0, the log says why), keeping it;
#   4. a save the store refuses (a trigger in Tidemark.sqlite) is kept at once, waits in the
#      list, and kill -9 keeps it too;
#   5. the next start brings the three back, each once; killed again before Try Again, they come
#      back again, each once (three-rows.png). Where pyatspi is installed, the store is made to
#      accept them, Try Again on each row saves each once into the store, and the kept file goes
#      with the last (saved.png);
#   6. a kept file that can't be read is set aside, and the popover says that what was typed
#      couldn't be brought back and where its bytes are (unreadable.png, over AT-SPI where
#      pyatspi is installed).
#
#   tests/e2e/kept_typing.sh PATH_TO_TIDEMARK
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/e2e.sh"

atspi=0
/usr/bin/python3 -c "import pyatspi" 2>/dev/null && atspi=1
((atspi)) && e2e_require_atspi
e2e_as_ordinary_user "$@"
e2e_begin "$@"
app=$1

kept=$XDG_STATE_HOME/tidemark/reminders-unsaved.json
card_title="Water the plants"
lost_display_title="Call the plumber"
refused_title="Cannot be saved"
e2e_settings_seen
e2e_make_store "$app"
e2e_sql <<SQL
CREATE TRIGGER refuseInsert BEFORE INSERT ON CDReminder
WHEN NEW.title = '$refused_title' BEGIN SELECT RAISE(ABORT, 'the disk refused the reminder'); END;
SQL

# How many entries of the kept file hold TITLE (0 without a file).
entries_titled() {
    "$E2E_PYTHON" - "$kept" "$1" <<'PY'
import json, sys
try:
    entries = json.load(open(sys.argv[1]))["entries"]
except (OSError, ValueError):
    entries = []
print(sum(1 for entry in entries if entry.get("title") == sys.argv[2]))
PY
}
kept_once() { [[ $(entries_titled "$1") == 1 ]]; }
mode_of() { stat -c %a "$1"; }
in_store() { e2e_sql "SELECT count(*) FROM CDReminder WHERE title = '$1'"; }

start_app() {
    e2e_start app "$app" --launched-at-login
    pid=$E2E_PID
    e2e_wait_for_status_bar "$pid"
    ((atspi)) && e2e_start_atspi
    return 0
}
# The log's word for the start that brought back COUNT reminders, the COUNT-th time.
brought_back() {
    [[ $(grep -c "Brought back $1 typed and never saved" "$E2E_LOG" 2>/dev/null) -ge $2 ]]
}

# 1. A title typed into the card is kept as it is typed; kill -9 then loses nothing.
start_app
e2e_pull 100
e2e_wait 60 "the reminder card after the pull" e2e_card_open
xdotool type --delay 40 "$card_title"
e2e_wait 30 "the typed title in the kept file while the program runs" kept_once "$card_title"
e2e_shot typed-card
[[ $(mode_of "$kept") == 600 ]] || e2e_fail "the kept file is $(mode_of "$kept"), not 600"
[[ $(mode_of "$(dirname "$kept")") == 700 ]] || e2e_fail "the state folder is not 700"
kill -KILL "$pid"
e2e_kill "$pid"
kept_once "$card_title" || e2e_fail "kill -9 lost the typed title"
e2e_say "a title typed into the card was on disk before kill -9"

# 2. Brought back, and still kept: kill -9 before Try Again, and it comes back again, once.
for round in 1 2; do
    start_app
    e2e_wait 30 "the typed title brought back (start $round)" brought_back "1 reminder" "$round"
    e2e_open_popover
    ((atspi)) && e2e_wait 60 "the row of \"$card_title\"" e2e_atspi "$card_title"
    kept_once "$card_title" || e2e_fail "the row brought back is not kept once ($round)"
    e2e_shot "restored-$round"
    kill -KILL "$pid"
    e2e_kill "$pid"
done
grep -q "Brought back 1 reminders" "$E2E_LOG" && e2e_fail "the log counts one reminder as many"
e2e_say "brought back, then killed before Try Again: it came back again, once"

# 3. The X server ends first, as at many logouts: the program ends by its own road.
main_display=$DISPLAY
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
own_xvfb=$!
e2e_wait 60 "an X server of the scenario's own" test -s "$display_file"
export DISPLAY=:$(tr -d '[:space:]' <"$display_file")
rm -f "$display_file"
start_app
e2e_pull 100
e2e_wait 60 "the reminder card on the scenario's own X server" e2e_card_open
xdotool type --delay 40 "$lost_display_title"
e2e_wait 30 "the title typed on the own X server in the log" e2e_log_has "editing.*$lost_display_title"
kill -KILL "$own_xvfb"
wait "$own_xvfb" 2>/dev/null || true
e2e_wait 60 "the program ending with its X server" e2e_ended "$pid"
status=0
wait "$pid" || status=$?
export DISPLAY=$main_display
[[ $status -eq 0 ]] || e2e_fail "the X server's end ended the program with status $status"
e2e_log_has "The connection to the display broke" || e2e_fail "the log does not say why it ended"
e2e_log_has "Kept 2 reminders typed and never saved" || e2e_fail "the end kept nothing"
kept_once "$lost_display_title" || e2e_fail "the title typed as the X server ended is not kept"
kept_once "$card_title" || e2e_fail "the row brought back is not kept once after the X server"
e2e_say "the X server's end: status 0 by the program's own road, both kept"

# 4. A save the store refuses is kept at once, and waits in the list.
start_app
e2e_wait 30 "two brought back" brought_back "2 reminders" 1
e2e_pull 100
e2e_wait 60 "the reminder card" e2e_card_open
xdotool type --delay 40 "$refused_title"
e2e_keys Return
e2e_wait 30 "the refusal in the log" e2e_log_has "the disk refused the reminder"
e2e_wait 30 "the refused save in the kept file" kept_once "$refused_title"
e2e_keys Escape
overlays_unmapped() { e2e_hidden "$E2E_PULL_TITLE" && e2e_hidden "$E2E_CARD_TITLE"; }
e2e_wait 30 "the card gone after Escape" overlays_unmapped
kill -KILL "$pid"
e2e_kill "$pid"
kept_once "$refused_title" || e2e_fail "kill -9 lost the refused save"

# 5. Each comes back once, also after a kill -9 before Try Again; Try Again saves each once.
for round in 1 2; do
    start_app
    e2e_wait 30 "three brought back (start $round)" brought_back "3 reminders" "$round"
    for title in "$card_title" "$lost_display_title" "$refused_title"; do
        kept_once "$title" || e2e_fail "\"$title\" is not kept once after start $round"
    done
    e2e_open_popover
    e2e_shot "three-rows-$round"
    ((round == 1)) || break
    kill -KILL "$pid"
    e2e_kill "$pid"
done
if ((atspi)); then
    e2e_sql "DROP TRIGGER refuseInsert;"
    # Try Again is drawn in the row, at its start, above the row's bottom padding (less on a
    # selected row, which a click beside the button makes it): a click at each height it may
    # have, the row looked up again each time, until the reminder is in the store.
    offsets=(24 19 28 15)
    for title in "$card_title" "$lost_display_title" "$refused_title"; do
        attempt=0
        saved() { [[ $(in_store "$title") -ge 1 ]]; }
        # The row may stand below the list's fold: the list is scrolled until its button is in
        # the popover.
        try_again_on_row() {
            saved && return 0
            e2e_open_popover
            local x y w h X Y WIDTH HEIGHT SCREEN WINDOW click
            e2e_atspi "$title" || return 1
            read -r x y w h <<<"$E2E_FOUND"
            eval "$(xdotool getwindowgeometry --shell "$(e2e_windows "^Tidemark$" | head -n 1)")"
            click=$((y + h - offsets[attempt % ${#offsets[@]}]))
            if ((click > Y + HEIGHT - 8)); then
                e2e_pointer_to $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
                xdotool click 5
                return 1
            fi
            e2e_click_at $((x + 30)) "$click"
            attempt=$((attempt + 1))
            saved
        }
        e2e_wait 60 "Try Again on the row of \"$title\"" try_again_on_row
        gone_from_file() { [[ $(entries_titled "$title") == 0 ]]; }
        e2e_wait 30 "\"$title\" gone from the kept file once saved" gone_from_file
    done
    for title in "$card_title" "$lost_display_title" "$refused_title"; do
        [[ $(in_store "$title") == 1 ]] || e2e_fail "\"$title\" is $(in_store "$title") times in the store"
    done
    e2e_wait 30 "the kept file gone once nothing is kept" test ! -e "$kept"
    e2e_shot saved
    e2e_say "Try Again saved each once, and the kept file went with the last"
fi
e2e_stop "$pid"

# 6. A kept file that can't be read: set aside, and said in the popover.
mkdir -p "$(dirname "$kept")"
printf '{"version":2,"entries":[{"operation":"create","id":"a","tit' >"$kept"
chmod 600 "$kept"
start_app
set_aside() { compgen -G "$kept.*.unreadable" >/dev/null; }
e2e_wait 30 "the unreadable kept file set aside" set_aside
e2e_open_popover
((atspi)) && e2e_wait 60 "the popover's word on what couldn't be brought back" \
    e2e_atspi "Tidemark couldn't bring back what you typed"
e2e_shot unreadable
e2e_stop "$pid"
e2e_end

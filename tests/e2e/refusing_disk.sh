#!/usr/bin/env bash
# The real program with its data folder on a disk of its own that refuses it: a small tmpfs
# mounted over $XDG_DATA_HOME in a private mount namespace (unshare -m, as root; skipped with
# status 77 and a message where no such namespace can be made).
#   1. Read-only at a login start: the program shows a window of its own saying that it can't
#      open its reminders, which folder, that it is on a file system mounted read-only and what
#      to do; closed with Return, it ends with status 3 and the same text on the standard
#      error. Once at device pixel ratio 1 and once at 2 (start-window-ratio-N.png).
#   2. The disk fills while the program runs: a pull, a title and Return leave the card open
#      with "Not saved. The disk is full. …" under the title and the title kept, the card's
#      window grown from where it rested to hold the failure with Cancel and Save
#      (card-full.png, card-full-ratio-2.png); with room again, Return saves that title and the
#      card goes.
#   3. A snooze from a notification on the full disk: a notification of the program's own says
#      "“Water the plants” not snoozed", and the due time in the store is the one before.
#   4. The state folder on a second small tmpfs that fills while logging is on: Settings › Other
#      says the disk that holds the log is full (log-disk-full.png), and a bug report says its
#      log is missing and attaches none; with room again, picking Other again writes the log,
#      which says what it lacks, and the message goes (log-room-again.png).
# After each part the store passes PRAGMA integrity_check and holds what was saved before.
# With E2E_WM set (kwin_x11, xfwm4, …), under that window manager, on the first of four
# workspaces; the start window then takes the keyboard itself as it shows. With "start-window"
# after the program, part 1 alone: what a window manager changes (the parts after it go the
# same with or without one).
#
#   tests/e2e/refusing_disk.sh PATH_TO_TIDEMARK [start-window]
set -euo pipefail

app=${1:?usage: refusing_disk.sh PATH_TO_TIDEMARK [start-window]}
parts=${2:-all}

if [[ -z ${E2E_PRIVATE_MOUNTS:-} ]]; then
    if ! unshare --mount --propagation private true 2>/dev/null; then
        echo "e2e: refusing_disk: skipped: no private mount namespace can be made here" \
            "(unshare -m takes root); the scenario mounts a small disk in one" >&2
        exit 77
    fi
    E2E_PRIVATE_MOUNTS=1 exec unshare --mount --propagation private "$0" "$@"
fi

source "$(dirname "$0")/lib/e2e.sh"
e2e_require sqlite3
e2e_require_atspi
e2e_begin "$@"

# The data folder is a disk of 2 MiB of its own; the settings, the log and the notification
# server's record stay on the test's home.
mount -t tmpfs -o size=2m,mode=0700 tmpfs "$XDG_DATA_HOME" || e2e_fail "cannot mount a tmpfs"
# Gone before the home is removed (the namespace would take it at the end anyway).
# (The state folder is a disk of its own from part 4 on: before, its umount fails, which under
# set -e would end the handler there.)
trap 'e2e_status=$?; umount -l "$XDG_STATE_HOME" 2>/dev/null || true; umount -l "$XDG_DATA_HOME" 2>/dev/null || true; (exit $e2e_status); e2e_end' EXIT
E2E_FILLER=$XDG_DATA_HOME/filler
fill_disk() {
    dd if=/dev/zero of="$E2E_FILLER" bs=4k status=none 2>/dev/null || true
    dd if=/dev/zero of="$E2E_FILLER" bs=1 oflag=append conv=notrunc status=none 2>/dev/null || true
}
free_disk() { rm -f "$E2E_FILLER"; }
integrity() { sqlite3 -readonly "$E2E_STORE" "PRAGMA integrity_check"; }

# --- 1. Read-only at start -------------------------------------------------------------------

e2e_settings_notifying
mount -o remount,ro "$XDG_DATA_HOME" || e2e_fail "cannot remount the tmpfs read-only"
window_title="Tidemark can't open its reminders"
for ratio in 1 2; do
    out=start-$ratio
    QT_SCALE_FACTOR=$ratio e2e_start "$out" "$app" --launched-at-login
    pid=$E2E_PID
    _window_or_end() { e2e_shown "^$window_title\$" || e2e_ended "$pid"; }
    e2e_wait 60 "the window saying why the program cannot start" _window_or_end
    e2e_running "$pid" || e2e_fail "the program ended without a window: $(tail -n 5 "$E2E_HOME/$out.out")"
    e2e_hidden "$E2E_STRIP_TITLE" || e2e_fail "the status bar shows beside the window"
    window=$(e2e_windows "^$window_title\$" | head -n 1)
    if [[ -n ${E2E_WM:-} ]]; then
        # As a person meets it: the window takes the keyboard as it shows.
        _window_active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$window" ]]; }
        e2e_wait 30 "the start window active under $E2E_WM" _window_active
    else
        xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    fi
    e2e_shot "start-window-ratio-$ratio"
    e2e_close_start_window "$pid" 3 "$out" "$window_title" \
        "Tidemark keeps its reminders in this folder: ~/data/tidemark" \
        "It is on a file system mounted read-only."
done
grep -q "Fatal error" "$E2E_HOME"/start-*.out && e2e_fail "the program still stops with a fatal error"
e2e_say "read-only at start: a window, status 3 and the text on the standard error"
[[ $parts == start-window ]] && exit 0

# --- 2. A card save on a disk that fills -----------------------------------------------------

mount -o remount,rw "$XDG_DATA_HOME" || e2e_fail "cannot remount the tmpfs for writing"
e2e_notification_server
e2e_make_store "$app"

card_shown() { e2e_shown "$E2E_CARD_TITLE"; }
card_hidden() { e2e_hidden "$E2E_CARD_TITLE"; }
rows_titled() { e2e_sql "SELECT count(*) FROM CDReminder WHERE title = '$1'"; }

for ratio in 2 1; do
    if ((ratio == 1)); then
        # Due while the last run goes on, for the snooze below.
        due=$(awk -v now="$(e2e_now)" 'BEGIN { printf "%.3f", now + 30 }')
        e2e_seed_reminder e2e-water "Water the plants" "$due"
    fi
    QT_SCALE_FACTOR=$ratio e2e_start "tidemark-$ratio" "$app" --launched-at-login
    pid=$E2E_PID
    e2e_wait_for_status_bar "$pid"
    fill_disk
    title="Call the plumber $ratio"
    e2e_pull 100
    e2e_wait 60 "the card after the pull" e2e_card_open
    xdotool type --delay 40 "$title"
    # As a person types, the card has come to rest before the save: its window the same size
    # through half a second of looks.
    card_height=0
    steady_looks=0
    _card_at_rest() {
        local window WIDTH=0 HEIGHT=0 X Y SCREEN
        window=$(e2e_windows "$E2E_CARD_TITLE" | head -n 1)
        [[ -n $window ]] && eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)"
        if ((HEIGHT == card_height)); then
            steady_looks=$((steady_looks + 1))
        else
            steady_looks=0
            card_height=$HEIGHT
        fi
        ((steady_looks >= 5 && card_height > 0))
    }
    e2e_wait 30 "the card at rest" _card_at_rest
    e2e_keys Return
    _refused() { e2e_log_has "Unresolved error The reminders could not be saved. (database or disk is full)"; }
    e2e_wait 60 "the refused save in the log" _refused
    # The answer came: the card stays, with the failure and the title (AT-SPI-free: the card's
    # window is still mapped after the log line, which the save's answer follows at once), and
    # grows to hold the failure and its buttons.
    e2e_wait 30 "the card open with the failure" card_shown
    _card_grown() {
        local window WIDTH=0 HEIGHT=0 X Y SCREEN
        window=$(e2e_windows "$E2E_CARD_TITLE" | head -n 1)
        [[ -n $window ]] && eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)"
        ((HEIGHT > card_height))
    }
    e2e_wait 30 "the card's window grown from $card_height pixels high to hold the failure" _card_grown
    e2e_shot "card-full-ratio-$ratio"
    [[ $(rows_titled "$title") == 0 ]] || e2e_fail "the refused reminder is in the store"
    [[ $(integrity) == ok ]] || e2e_fail "the store is damaged after the refused save"
    if ((ratio == 2)); then
        # Let go with Escape at this ratio: nothing is saved, the failure row stays for the
        # popover.
        e2e_keys Escape
        e2e_wait 60 "the card let go" card_hidden
        free_disk
        e2e_stop "$pid"
        continue
    fi
    free_disk
    e2e_keys Return
    e2e_wait 60 "the card going once saved" card_hidden
    _saved() { [[ $(rows_titled "$title") == 1 ]]; }
    e2e_wait 60 "\"$title\" in the store" _saved
done
e2e_say "a card save on a full disk stays with its failure and saves once there is room"

# --- 3. A snooze on a full disk --------------------------------------------------------------

e2e_wait 120 "the notification of the reminder that fell due" e2e_notification_shown "Water the plants"
id=$(e2e_notification_id "Water the plants")
fill_disk
e2e_invoke_action "$id" snooze5Min
e2e_wait 60 "a notification that the snooze failed" e2e_notification_shown "“Water the plants” not snoozed"
notice=$(e2e_notification_id "not snoozed")
grep -q '"body": "The disk is full' "$E2E_NOTIFICATIONS" || e2e_fail "the notice does not say the disk is full"
[[ -z $(e2e_notification_actions "$notice" | tr ' ' '\n' | grep '^snooze') ]] ||
    e2e_fail "the notice offers snoozes"
e2e_due_is e2e-water "$due" ||
    e2e_fail "the refused snooze moved the due time (to $(e2e_due_of e2e-water), from $due)"
free_disk
[[ $(integrity) == ok ]] || e2e_fail "the store is damaged after the refused snooze"
[[ $(rows_titled "Water the plants") == 1 ]] || e2e_fail "the seeded reminder is gone"
e2e_running "$pid" || e2e_fail "the program ended"
e2e_stop "$pid"
e2e_say "a refused snooze is told in a notification; nothing saved before is lost"

# --- 4. The log on a disk that fills ---------------------------------------------------------

mount -t tmpfs -o size=1m,mode=0700 tmpfs "$XDG_STATE_HOME" || e2e_fail "cannot mount a tmpfs for the state"
state_filler=$XDG_STATE_HOME/filler
fill_state() {
    dd if=/dev/zero of="$state_filler" bs=4k status=none 2>/dev/null || true
    dd if=/dev/zero of="$state_filler" bs=1 oflag=append conv=notrunc status=none 2>/dev/null || true
}
fakes=$E2E_HOME/fake-xdg-utils
mail=$E2E_HOME/xdg-email-arguments
mkdir -p "$fakes"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s"\n' "$mail" >"$fakes/xdg-email"
chmod +x "$fakes/xdg-email"
e2e_start_atspi
e2e_start tidemark-log env PATH="$fakes:$PATH" "$app" --launched-at-login
pid=$E2E_PID
e2e_wait_for_status_bar "$pid"
e2e_wait 60 "the log written on the state's disk" test -s "$E2E_LOG"
fill_state
full_said="The log can't be written, so nothing is logged. The disk that holds “~/state/tidemark/Tidemark.log” is full."
e2e_open_settings
e2e_click_named Other page-tab
e2e_wait 60 "Other saying the disk that holds the log is full" e2e_atspi "$full_said"
e2e_shot log-disk-full
e2e_click_named "Report a Bug" push-button
e2e_wait 60 "the mail program handed the bug report" test -s "$mail"
grep -qF "No log is attached. $full_said" "$mail" || e2e_fail "the bug report does not say why its log is missing: $(cat "$mail")"
grep -q "Tidemark log" "$mail" && e2e_fail "the bug report attaches a log: $(cat "$mail")"
e2e_say "a log its disk refuses is said in Other, naming the full disk, and a bug report attaches none"

rm -f "$state_filler"
e2e_click_named General page-tab
e2e_click_named Other page-tab
e2e_wait 60 "Other's message gone" e2e_not_atspi "The log can't be written"
e2e_log_has "The log is written again; what was logged since" || e2e_fail "the log does not say what it lacks"
e2e_shot log-room-again
e2e_say "with room again, picking Other writes the log again and the message goes"
e2e_stop "$pid"

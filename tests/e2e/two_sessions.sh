#!/usr/bin/env bash
# One Tidemark per person and data folder across sessions: the same person logged in twice has
# two session buses on one home. The real program under Xvfb, as an ordinary user where the
# scenario runs as root.
#   1. Running in the first session, it is met by a start in a second session (a session bus
#      of its own, the same home): that start shows a window saying Tidemark is already
#      running in another session, with the data folder, and takes the keyboard; closed with
#      Return it ends with status 4 and the same text on the standard error. The first runs on,
#      not asked to show itself, its popover closed. Once at device pixel ratio 1 and once at 2
#      (in-use-ratio-N.png).
#   2. A start in the first session still asks the running one to show itself and ends with 0.
#   3. The first ended as a crash ends it: a start in the second session runs, with its store
#      sound and what the first saved in it.
#
#   tests/e2e/two_sessions.sh PATH_TO_TIDEMARK
set -euo pipefail

app=${1:?usage: two_sessions.sh PATH_TO_TIDEMARK}
source "$(dirname "$0")/lib/e2e.sh"
e2e_as_ordinary_user "$@"
e2e_begin "$@"
e2e_require dbus-run-session sqlite3

window_title="Tidemark is already running"
# e2e_in_second_session NAME ARGS…: starts the program on a session bus of its own, as a
# second login of the same person would have; E2E_PID is the bus's runner, which ends with the
# program and with its status.
e2e_in_second_session() {
    local name=$1
    shift
    e2e_start "$name" dbus-run-session --config-file="$(cd "$E2E_BUS_DIR" && pwd)/$E2E_BUS_CONFIG" \
        -- "$app" "$@"
}
asked_to_show() { e2e_log_has "asked this instance to show itself"; }

# --- 1. A start in a second session ----------------------------------------------------------

e2e_settings_seen
e2e_make_store "$app"
e2e_seed_reminder e2e-tea "Make tea" "$(awk -v now="$(e2e_now)" 'BEGIN { printf "%.3f", now + 86400 }')"
e2e_start first "$app" --launched-at-login
first=$E2E_PID
e2e_wait_for_status_bar "$first"

for ratio in 1 2; do
    QT_SCALE_FACTOR=$ratio e2e_in_second_session "second-$ratio"
    second=$E2E_PID
    _window_or_end() { e2e_shown "^$window_title\$" || e2e_ended "$second"; }
    e2e_wait 60 "the window saying that Tidemark runs in another session" _window_or_end
    e2e_running "$second" || e2e_fail "the second start ended without a window: $(tail -n 5 "$E2E_HOME/second-$ratio.out")"
    window=$(e2e_windows "^$window_title\$" | head -n 1)
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    e2e_shot "in-use-ratio-$ratio"
    [[ $(e2e_windows "$E2E_STRIP_TITLE" | wc -l) -eq 1 ]] || e2e_fail "a second status bar shows"
    e2e_close_start_window "$second" 4 "second-$ratio" "$window_title" \
        "Tidemark keeps its reminders in this folder: ~/data/tidemark" \
        "It runs in another session of yours"
    e2e_running "$first" || e2e_fail "the first start ended"
done
asked_to_show && e2e_fail "the second session's start asked the first to show itself"
e2e_popover_hidden || e2e_fail "the first start's popover opened"
e2e_say "a start in a second session said that Tidemark runs in another one and ended with status 4"

# --- 2. A start in the same session ----------------------------------------------------------

e2e_popover_through_second_start "$app"
e2e_wait 30 "the first start asked to show itself" asked_to_show
e2e_say "a second start in the same session still asks the first to show itself"

# --- 3. After a crash of the first -----------------------------------------------------------

e2e_kill "$first"
e2e_in_second_session third --launched-at-login
third=$E2E_PID
e2e_wait_for_status_bar "$third"
e2e_hidden "^$window_title\$" || e2e_fail "the lock outlived the crashed program"
[[ $(e2e_sql "PRAGMA integrity_check") == ok ]] || e2e_fail "the store is damaged"
[[ $(e2e_sql "SELECT count(*) FROM CDReminder WHERE title = 'Make tea'") == 1 ]] ||
    e2e_fail "the reminder saved before is gone"
# The bus's runner passes no signal on: the program itself is ended, and the runner ends with
# its status.
program=$(pgrep -P "$third" -x tidemark | head -n 1)
[[ -n $program ]] || e2e_fail "no program under the second session's bus"
kill -TERM "$program"
e2e_wait 30 "the program ending after SIGTERM" e2e_ended "$third"
status=0
wait "$third" || status=$?
[[ $status -eq 0 ]] || e2e_fail "exit status $status after SIGTERM"
e2e_say "once the first crashed, a start in the second session runs"

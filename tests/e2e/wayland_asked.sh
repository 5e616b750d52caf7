#!/usr/bin/env bash
# The program asked for Qt's wayland platform, as many Wayland sessions' profiles ask every Qt
# program (QT_QPA_PLATFORM=wayland, XDG_SESSION_TYPE=wayland, a WAYLAND_DISPLAY):
#   - with an X display, it runs through X11 all the same (its status strip is an X window)
#     and its log says so once;
#   - without one, it ends with status 1 saying what to do.
#
#   tests/e2e/wayland_asked.sh PATH_TO_TIDEMARK
set -euo pipefail

app=${1:?usage: wayland_asked.sh PATH_TO_TIDEMARK}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/e2e.sh"
e2e_begin "$@"
e2e_settings_seen

as_on_wayland=(env QT_QPA_PLATFORM=wayland XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-e2e)

e2e_start app "${as_on_wayland[@]}" "$app" --launched-at-login
app_pid=$E2E_PID
e2e_wait_for_status_bar "$app_pid"
e2e_shot status-strip
e2e_wait 30 "the platform's line in the log" e2e_log_has "runs through Xwayland"
lines=$(grep -c "runs through Xwayland" "$E2E_LOG")
[[ $lines -eq 1 ]] || e2e_fail "the log says it $lines times"
grep -q 'QT_QPA_PLATFORM is "wayland"' "$E2E_LOG" || e2e_fail "the log does not name what asked"
grep -qi "grabbing the mouse only for popup" "$E2E_HOME/app.out" \
    && e2e_fail "Qt's wayland platform spoke: $(cat "$E2E_HOME/app.out")"
e2e_stop "$app_pid"
e2e_say "asked for wayland, it ran through X11 and said so once"

status=0
timeout 60 env -u DISPLAY "${as_on_wayland[@]}" "$app" >"$E2E_HOME/no-display.out" 2>&1 || status=$?
[[ $status -eq 1 ]] || e2e_fail "without an X display it ended with status $status"
grep -q "DISPLAY is not set" "$E2E_HOME/no-display.out" \
    || e2e_fail "without an X display it did not say why: $(cat "$E2E_HOME/no-display.out")"
e2e_say "without an X display it ended with status 1 and said why"

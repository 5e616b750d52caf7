#!/usr/bin/env bash
# A click on a reminder's notification under a real window manager, as on a person's desktop:
# the program started at login, the person types in another program's window (xev, which has
# the keyboard) when the reminder falls due, and clicks its notification (the test's server
# tells the program so, as a desktop's server does). The popover opens in front with the
# keyboard: none of the keys typed then reach the other program, and Escape closes it.
#
#   tests/e2e/desktop_notification.sh PATH_TO_TIDEMARK xfwm4|kwin_x11|mutter|openbox
set -euo pipefail

app=${1:?usage: desktop_notification.sh PATH_TO_TIDEMARK WINDOW_MANAGER}
wm=${2:?usage: desktop_notification.sh PATH_TO_TIDEMARK WINDOW_MANAGER}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/e2e.sh"
e2e_require xev
E2E_SCREEN=1440x900x24
e2e_begin "$@"
E2E_NAME="desktop_notification ($wm)"

e2e_window_manager "$wm"
e2e_notification_server
e2e_settings_notifying
# Allowed to alert, as after the welcome.
mkdir -p "$XDG_STATE_HOME/tidemark"
echo '{"version": 1, "status": "authorized", "options": 6}' \
    >"$XDG_STATE_HOME/tidemark/notifications-authorization.json"
e2e_make_store "$app"
e2e_seed_reminder e2e-water "Water the plants" $(($(date +%s) + 20))

e2e_start xev xev -geometry 600x400+200+200 -name "Other program" -event keyboard -event button
other_shown() { e2e_shown "^Other program$"; }
e2e_wait 60 "the other program's window" other_shown
other=$(e2e_windows "^Other program$" | head -n 1)
e2e_probe_until 60 "the other program taking the keyboard" focused "^Other program$"

e2e_start app "$app" --launched-at-login
app_pid=$E2E_PID
e2e_wait_for_status_bar "$app_pid"
_alive_and() {
    e2e_running "$app_pid" || e2e_fail "the program ended"
    "$@"
}
keys_to_other() { grep -c "^KeyPress" "$E2E_HOME/xev.out" || true; }

e2e_wait 90 "the notification of the reminder that fell due" _alive_and e2e_notification_shown "Water the plants"
e2e_shot notified
# The person types on in the other program, then clicks the notification.
e2e_probe_until 30 "the other program keeping the keyboard" focused "^Other program$"
typed_before=$(keys_to_other)
e2e_keys h e l l o
_typed_there() { (($(keys_to_other) >= typed_before + 5)); }
e2e_wait 30 "the keys typed reaching the other program" _typed_there
e2e_invoke_action "$(e2e_notification_id "Water the plants")" default
e2e_wait 60 "the popover after a click on the notification" _alive_and e2e_popover_shown
e2e_shot popover
keys_before=$(keys_to_other)
e2e_probe_until 30 "the popover in front of the other program" on-top "^Tidemark$" "$other"
e2e_probe_until 30 "the popover with the keyboard" focused "^Tidemark$" "$app_pid"
e2e_keys z q Escape
e2e_wait 30 "the popover closing on Escape" _alive_and e2e_popover_hidden
e2e_shot escape
# Keys reach a window in the order typed: had these gone to the other program, it would have
# recorded them before the Escape that closed the popover.
(($(keys_to_other) == keys_before)) ||
    e2e_fail "keys typed while the popover was open reached the other program"
e2e_nothing_left_behind "$app_pid" "the popover a notification opened" "$other"
e2e_stop "$app_pid"
e2e_say "the popover a click on the notification opened had the keyboard, and Escape closed it"

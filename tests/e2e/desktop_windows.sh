#!/usr/bin/env bash
# The program's windows under a real window manager with four workspaces, from a new home:
# the person works on WORKSPACE (0 or 1) in another program's window (xev, which has the
# keyboard) and starts Tidemark there. Each window that asks something comes up on that
# workspace, in front of the other program, with the keyboard:
#   1. the welcome, which Escape closes;
#   2. the popover's "More" menu, which Escape closes, leaving the popover open;
#   3. the settings, opened from that menu; its Sync tab's switch puts the access question,
#      answered with Return; Escape in the open list picker closes the picker only; another
#      start of the program while the person works on a third workspace opens the popover
#      there and brings the settings along, the person staying; back in the settings, a
#      second Escape closes them;
#   4. after an update (the versions last shown set back), what's new, which Escape closes.
# After each: no window of the program on another workspace or still shown (but what the
# road leaves open on purpose), no grab held, the pointer over the other program over it.
#
#   tests/e2e/desktop_windows.sh PATH_TO_TIDEMARK xfwm4|kwin_x11|mutter|openbox WORKSPACE
set -euo pipefail

app=${1:?usage: desktop_windows.sh PATH_TO_TIDEMARK WINDOW_MANAGER WORKSPACE}
wm=${2:?usage: desktop_windows.sh PATH_TO_TIDEMARK WINDOW_MANAGER WORKSPACE}
workspace=${3:?usage: desktop_windows.sh PATH_TO_TIDEMARK WINDOW_MANAGER WORKSPACE}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/e2e.sh"
e2e_require xev
e2e_require_atspi
E2E_SCREEN=1440x900x24
e2e_begin "$@"
E2E_NAME="desktop_windows ($wm, workspace $((workspace + 1)))"

e2e_window_manager "$wm"
e2e_switch_workspace "$workspace"
e2e_start_atspi

# One task list, as vdirsyncer or todoman would have made it; nobody answered the access
# question yet.
lists=$XDG_DATA_HOME/calendars
mkdir -p "$lists/account/errands"
echo "Account" >"$lists/account/displayname"
echo "Errands" >"$lists/account/errands/displayname"

e2e_start xev xev -geometry 600x400+200+200 -name "Other program" -event keyboard -event button
other_shown() { e2e_shown "^Other program$"; }
e2e_wait 60 "the other program's window" other_shown
other=$(e2e_windows "^Other program$" | head -n 1)
e2e_probe_until 60 "the other program taking the keyboard" focused "^Other program$"

e2e_start app "$app"
app_pid=$E2E_PID
e2e_wait_for_status_bar "$app_pid"

_alive_and() {
    e2e_running "$app_pid" || e2e_fail "the program ended"
    "$@"
}
# A window of the program that asks something: shown on the current workspace, in front of
# the other program, with the keyboard.
asks_where_the_person_is() {
    local name=$1 what=$2
    _named_shown() { e2e_shown "$name"; }
    e2e_wait 60 "$what shown" _alive_and _named_shown
    e2e_probe_until 30 "$what on the current workspace" misplaced "$app_pid"
    e2e_probe_until 30 "$what in front of the other program" on-top "$name" "$other"
    e2e_probe_until 30 "$what with the keyboard" focused "$name" "$app_pid"
}

# 1. The welcome.
welcome="^Welcome to Tidemark$"
asks_where_the_person_is "$welcome" "the welcome"
e2e_shot welcome
e2e_keys Escape
e2e_wait 60 "the welcome closing on Escape" e2e_hidden "$welcome"
e2e_nothing_left_behind "$app_pid" "the welcome" "" "^Tidemark$"
e2e_say "the welcome came up in front with the keyboard, and Escape closed it"

# 2. The "More" menu of the popover: Escape closes the menu, not the popover.
e2e_open_popover
e2e_probe_until 30 "the popover on the current workspace" misplaced "$app_pid"
e2e_windows_before_click
e2e_click_named More push-button
e2e_wait 60 "the \"More\" menu" e2e_popup_open
e2e_shot more-menu
e2e_keys Escape
e2e_wait 60 "the \"More\" menu closing on Escape" e2e_popup_closed
e2e_popover_shown || e2e_fail "Escape in the \"More\" menu closed the popover"
e2e_say "Escape in the popover's menu closed the menu only"

# 3. The settings, from the menu's first item.
e2e_windows_before_click
e2e_click_named More push-button
e2e_wait 60 "the \"More\" menu" e2e_popup_open
eval "$(xdotool getwindowgeometry --shell "$E2E_POPUP")"
e2e_click_at $((X + WIDTH / 2)) $((Y + 12))
settings="^Tidemark [0-9]"
asks_where_the_person_is "$settings" "the settings"
e2e_shot settings

e2e_click_named Sync page-tab
e2e_click_named "Keep reminders in a task list" check-box
question="^Tidemark: Task Lists$"
asks_where_the_person_is "$question" "the access question"
e2e_shot question
e2e_keys Return
e2e_wait 60 "the question answered" e2e_hidden "$question"
e2e_wait 60 "the list offered in the picker" e2e_atspi "Errands"
e2e_probe_until 30 "the settings with the keyboard again" focused "$settings" "$app_pid"
e2e_say "the access question came up in front with the keyboard, and Return allowed"

e2e_windows_before_click
e2e_click_named "" combo-box
e2e_wait 60 "the list picker's drop-down" e2e_popup_open
e2e_shot picker
e2e_keys Escape
e2e_wait 60 "the drop-down closing on Escape" e2e_popup_closed
e2e_shown "$settings" || e2e_fail "Escape in the list picker's drop-down closed the settings"
e2e_probe_until 30 "the settings with the keyboard after the drop-down" focused "$settings" "$app_pid"
e2e_say "Escape closed the drop-down only"

# Another start (from the application menu) while the settings stand on this workspace and
# the person works on another: the program opens its popover there, with the keyboard, and
# the settings come along; the person stays where they are.
away=$(((workspace + 2) % 4))
e2e_switch_workspace "$away"
timeout 60 "$app" >>"$E2E_HOME/second-start.out" 2>&1 || e2e_fail "the second start failed"
e2e_probe_until 60 "the settings brought to the person's workspace" misplaced "$app_pid"
e2e_wait 60 "the popover after another start" e2e_popover_shown
[[ $(e2e_current_workspace) == "$away" ]] \
    || e2e_fail "another start took the person to workspace $(($(e2e_current_workspace) + 1))"
e2e_shot second-start
# With the keyboard, Escape closes it. A window manager may keep the keyboard from a window
# another process asked for (xfwm4 at times): then a click on the icon does.
popover_focused() { e2e_x11_probe focused "^Tidemark$" "$app_pid" >/dev/null 2>&1; }
focused_soon() {
    local deadline=$((SECONDS + 10))
    until popover_focused; do
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}
if focused_soon; then
    e2e_keys Escape
else
    e2e_locate_icon
    e2e_click_at "$E2E_ICON_X" "$E2E_ICON_Y"
fi
e2e_wait 60 "the popover closing" e2e_popover_hidden
e2e_say "another start opened the popover on workspace $((away + 1)), where the person is, and brought the settings there"
# Back to the settings with a click on their empty lower part.
e2e_click_in "$settings" 200 300
e2e_probe_until 30 "the settings with the keyboard after a click" focused "$settings" "$app_pid"

# The same key, now to the settings themselves, closes them: the first one went to the
# drop-down alone.
e2e_keys Escape
e2e_wait 60 "the settings closing on Escape" e2e_hidden "$settings"
e2e_nothing_left_behind "$app_pid" "the settings"
e2e_say "and then Escape closed the settings"

e2e_stop "$app_pid"

# 4. What's new, after an update.
"$E2E_PYTHON" - "$E2E_SETTINGS" <<'PY' || e2e_fail "could not set back the versions last shown"
import json, sys
path = sys.argv[1]
data = json.load(open(path))
for key in ("onboarding", "whatsNew"):
    data["com.tidemark.Tidemark.settings"][key] = {"lastPresentedVersion": "1.2.4"}
json.dump(data, open(path, "w"))
PY
e2e_start app2 "$app"
app_pid=$E2E_PID
e2e_wait_for_status_bar "$app_pid"
whats_new="^What's New in Tidemark$"
asks_where_the_person_is "$whats_new" "what's new"
e2e_shot whats-new
e2e_keys Escape
e2e_wait 60 "what's new closing on Escape" e2e_hidden "$whats_new"
e2e_nothing_left_behind "$app_pid" "what's new" "" "^Tidemark$"
e2e_say "what's new came up in front with the keyboard, and Escape closed it"

e2e_stop "$app_pid"
e2e_say "the windows come up where the person is under $wm on workspace $((workspace + 1))"

#!/usr/bin/env bash
# The main road under a real window manager with four workspaces, as on a person's desktop:
# the program starts at login on the first workspace, the person works on WORKSPACE (0 or 1)
# in another program's window (xev, which takes the keyboard as it appears), and there
#   1. pulls from the icon, types a title at once and presses Return: one reminder, so named;
#   2. pulls again and lets it go with Escape: nothing more saved; so does a pull that starts
#      on the countdown's text, which now stands beside the icon;
#   3. clicks the icon: the popover shows; a second click closes it; opened again, a click on
#      the other program's window closes it, and so do Escape and a click on the empty desktop
#      (which gives no window the keyboard);
#   4. maximises the other program: the top-right corner of its frame, where its title bar
#      has its buttons, is clear of the strip, and the pointer there is over its frame;
#   5. makes it fullscreen and active: it covers the strip; back from fullscreen, the strip
#      shows again.
# Under xfwm4, Xfce's panel stands at the top of the screen and the strip beneath it.
# After each road: no window of the program on another workspace or still shown, no grab
# held, and the pointer over the other program's window is over it, not over the program.
#
#   tests/e2e/desktop_roads.sh PATH_TO_TIDEMARK xfwm4|kwin_x11|mutter|openbox WORKSPACE
set -euo pipefail

app=${1:?usage: desktop_roads.sh PATH_TO_TIDEMARK WINDOW_MANAGER WORKSPACE}
wm=${2:?usage: desktop_roads.sh PATH_TO_TIDEMARK WINDOW_MANAGER WORKSPACE}
workspace=${3:?usage: desktop_roads.sh PATH_TO_TIDEMARK WINDOW_MANAGER WORKSPACE}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/e2e.sh"
e2e_require xev
E2E_SCREEN=1440x900x24
e2e_begin "$@"
E2E_NAME="desktop_roads ($wm, workspace $((workspace + 1)))"

e2e_window_manager "$wm"
[[ $wm == xfwm4 ]] && e2e_panel
mkdir -p "$(dirname "$E2E_SETTINGS")"
# Logging on: a road that fails under load shows, in the program's log, each step of the pull
# and the card the program took.
"$E2E_PYTHON" - "$here/onboarding_seen.json" "$E2E_SETTINGS" <<'PY'
import json, sys
settings = json.load(open(sys.argv[1]))
settings["com.tidemark.Tidemark.settings"]["logging"]["isEnabled"] = True
json.dump(settings, open(sys.argv[2], "w"), indent=4)
PY

e2e_start app "$app" --launched-at-login
app_pid=$E2E_PID
e2e_wait_for_status_bar "$app_pid"
if [[ $wm == xfwm4 ]]; then
    e2e_probe_until 30 "the strip under the panel, not over it" apart "$E2E_STRIP_TITLE" "^xfce4-panel$"
fi
e2e_switch_workspace "$workspace"

# Another program, where the person was typing before they pulled.
e2e_start xev xev -geometry 600x400+200+200 -name "Other program" -event keyboard -event button
other_shown() { e2e_shown "^Other program$"; }
e2e_wait 60 "the other program's window" other_shown
other=$(e2e_windows "^Other program$" | head -n 1)
e2e_probe_until 60 "the other program taking the keyboard" focused "^Other program$"
e2e_shot other-program

_alive_and() {
    e2e_running "$app_pid" || e2e_fail "the program ended"
    "$@"
}
rows() { e2e_sql "SELECT count(*) FROM CDReminder" 2>/dev/null || echo 0; }
titled() { [[ $(e2e_sql "SELECT count(*) FROM CDReminder WHERE title = '$1'" 2>/dev/null) == 1 ]]; }
keys_to_other() { grep -c "^KeyPress" "$E2E_HOME/xev.out" || true; }
card_shown() { e2e_shown "$E2E_CARD_TITLE"; }

# 1. Pull, type at once, Return.
keys_before=$(keys_to_other)
e2e_pull 100 pulled
xdotool type --delay 30 "Buy milk"
e2e_shot typed
e2e_keys Return
e2e_wait 60 'the reminder "Buy milk" saved' _alive_and titled "Buy milk"
[[ $(rows) == 1 ]] || e2e_fail "$(rows) reminders saved, not one"
[[ $(keys_to_other) == "$keys_before" ]] || e2e_fail "keys typed after the release reached the other program"
e2e_shot saved
e2e_nothing_left_behind "$app_pid" "the pull saved" "$other"
e2e_say "pulled, typed at once and saved"

# 2. Pull, Escape.
e2e_pull 100
e2e_wait 60 "the card after the pull" _alive_and card_shown
e2e_probe_until 60 "the card taking the keyboard" focused "$E2E_CARD_TITLE" "$app_pid"
e2e_probe_until 10 "the card on the current workspace" misplaced "$app_pid"
e2e_shot card
e2e_keys Escape
e2e_nothing_left_behind "$app_pid" "the pull let go with Escape" "$other"
[[ $(rows) == 1 ]] || e2e_fail "Escape saved a reminder"
e2e_say "a pull let go with Escape saved nothing"

# The countdown beside the icon widens the strip; its text takes the pull as the icon does.
strip_geometry() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$(e2e_windows "$E2E_STRIP_TITLE" | head -n 1)")"
    echo "$X" "$Y" "$WIDTH" "$HEIGHT"
}
countdown_shown() {
    local x y w h
    read -r x y w h < <(strip_geometry)
    ((w > E2E_ICON_WIDTH))
}
e2e_wait 60 "the countdown beside the icon" _alive_and countdown_shown
read -r sx sy sw sh < <(strip_geometry)
text_x=$((sx + sw - 20)) text_y=$((sy + sh / 2))
e2e_pointer_to "$text_x" "$text_y"
xdotool mousedown 1
for dy in 30 40 50 60 70 80 90 100; do
    xdotool mousemove "$text_x" $((text_y + dy))
done
e2e_shot pulled-from-the-countdown
xdotool mouseup 1
e2e_wait 60 "the card after a pull from the countdown" _alive_and card_shown
e2e_probe_until 60 "the card taking the keyboard after a pull from the countdown" \
    focused "$E2E_CARD_TITLE" "$app_pid"
e2e_keys Escape
e2e_nothing_left_behind "$app_pid" "the pull from the countdown let go with Escape" "$other"
[[ $(rows) == 1 ]] || e2e_fail "Escape saved the reminder pulled from the countdown"
e2e_say "a pull from the countdown's text showed the card, and Escape let it go"

# 3. The popover: a click opens it, a second one closes it; a click elsewhere and Escape too.
popover_shown() { e2e_shown "^Tidemark$"; }
popover_hidden() { e2e_hidden "^Tidemark$"; }
click_icon() {
    e2e_locate_icon
    e2e_click_at "$E2E_ICON_X" "$E2E_ICON_Y"
}
open_popover() {
    click_icon
    e2e_wait 60 "the popover after a click on the icon ($1)" _alive_and popover_shown
    e2e_probe_until 30 "the popover on the current workspace ($1)" misplaced "$app_pid"
    e2e_probe_until 30 "the popover taking the keyboard ($1)" focused "^Tidemark$" "$app_pid"
}
open_popover "first"
e2e_shot popover
click_icon
e2e_wait 60 "the popover closing on a second click" _alive_and popover_hidden
e2e_nothing_left_behind "$app_pid" "the popover closed by a click on the icon" "$other"
e2e_say "a click opened the popover and a second one closed it"

open_popover "again"
clicks_before=$(grep -c "^ButtonPress" "$E2E_HOME/xev.out" || true)
e2e_click_in "^Other program$" 300 200
e2e_wait 60 "the popover closing on a click elsewhere" _alive_and popover_hidden
clicked_other() { (($(grep -c "^ButtonPress" "$E2E_HOME/xev.out" || true) > clicks_before)); }
e2e_wait 30 "the click elsewhere reaching the other program" clicked_other
e2e_nothing_left_behind "$app_pid" "the popover closed by a click elsewhere" "$other"

open_popover "for Escape"
e2e_keys Escape
e2e_wait 60 "the popover closing on Escape" _alive_and popover_hidden
e2e_nothing_left_behind "$app_pid" "the popover closed with Escape" "$other"
e2e_say "a click elsewhere and Escape closed the popover"

# The empty desktop, bottom left: a click there gives no window the keyboard.
open_popover "for a click on the desktop"
e2e_click_at 40 880
e2e_wait 60 "the popover closing on a click on the empty desktop" _alive_and popover_hidden
e2e_nothing_left_behind "$app_pid" "the popover closed by a click on the desktop" "$other"
e2e_say "a click on the empty desktop closed the popover"

# 4. The other program maximised: its title bar's buttons are clear of the strip.
wmctrl -i -r "$other" -b add,maximized_vert,maximized_horz
maximised() {
    local x y w h
    read -r x y w h < <(e2e_x11_probe frame "$other")
    ((w >= 1400))
}
e2e_wait 60 "the other program maximised" maximised
e2e_probe_until 30 "the maximised window's buttons clear of the strip" \
    corner-clear "$E2E_STRIP_TITLE" "$other"
read -r fx fy fw fh < <(e2e_x11_probe frame "$other")
e2e_pointer_to $((fx + fw - 12)) $((fy + 10))
e2e_probe_until 30 "the pointer at the maximised window's top-right corner over its frame" \
    pointer-in-frame "$other"
e2e_shot maximised
e2e_say "a maximised window's title-bar buttons are clear of the strip"

# 5. Fullscreen and active, it covers the strip; back, the strip shows again.
wmctrl -i -r "$other" -b remove,maximized_vert,maximized_horz
wmctrl -i -r "$other" -b add,fullscreen
wmctrl -i -a "$other"
e2e_locate_icon
e2e_pointer_to "$E2E_ICON_X" "$E2E_ICON_Y"
e2e_probe_until 60 "the active fullscreen window over the strip" pointer-in-frame "$other"
e2e_shot fullscreen
wmctrl -i -r "$other" -b remove,fullscreen
strip=$(e2e_windows "$E2E_STRIP_TITLE" | head -n 1)
e2e_locate_icon
e2e_pointer_to "$E2E_ICON_X" "$E2E_ICON_Y"
e2e_probe_until 60 "the strip in front again once the window left fullscreen" \
    pointer-in-frame "$strip"
e2e_say "an active fullscreen window covers the strip, which comes back after it"

e2e_stop "$app_pid"
e2e_say "the main road holds under $wm on workspace $((workspace + 1))"

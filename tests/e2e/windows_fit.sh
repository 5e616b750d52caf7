#!/usr/bin/env bash
# The program's titled windows on a small screen at a large scale: 1440 × 900 pixels at
# QT_SCALE_FACTOR=2 (720 × 450 of the program's own) under xfwm4, with Xfce's panel across the
# top of the screen and the strip's band under it. Each window fits the work area the window
# manager reports (the screen less both bands): its frame, title bar included, lies inside it,
# and the button at its foot shows inside it too, where a click reaches it:
#   1. the welcome, from a new home: Get Started;
#   2. what's new, after an update: the forward chevron;
#   3. the settings, on each of their tabs; on Other, whose pane is taller than the room, the
#      pane scrolls: Tab brings its last button (the user's guide) into the work area.
#
#   tests/e2e/windows_fit.sh PATH_TO_TIDEMARK
set -euo pipefail

app=${1:?usage: windows_fit.sh PATH_TO_TIDEMARK}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/e2e.sh"
e2e_require_atspi
E2E_SCREEN=1440x900x24
e2e_begin "$@"

e2e_window_manager xfwm4
e2e_panel
e2e_start_atspi

# The program's pixels are two of the screen's: what it tells over AT-SPI counts in its own.
ratio=2
# on_screen X Y W H: a rectangle the program told, in the screen's pixels.
on_screen() { echo $(($1 * ratio)) $(($2 * ratio)) $(($3 * ratio)) $(($4 * ratio)); }
# click_named NAME [ROLE]: a click in the middle of what the program names so.
click_named() {
    e2e_wait 60 "an accessible \"$1\"" e2e_atspi "$@"
    local x y w h
    read -r x y w h < <(on_screen $E2E_FOUND)
    e2e_click_at $((x + w / 2)) $((y + h / 2))
}

# The work area as the window manager reports it: "X Y W H".
work_area() { xprop -root _NET_WORKAREA | sed -n 's/.*= \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\).*/\1 \2 \3 \4/p'; }
# inside X Y W H: the rectangle lies in the work area.
inside() {
    local ax ay aw ah
    read -r ax ay aw ah < <(work_area)
    (($1 >= ax && $2 >= ay && $1 + $3 <= ax + aw && $2 + $4 <= ay + ah))
}
# fits TITLE_REGEX BUTTON [ROLE]: the window so named, its frame, and the button named so in
# it lie in the work area; `seen` says where each stands.
fits() {
    local window frame button
    seen="no window named \"$1\""
    window=$(e2e_windows "$1" | head -n 1)
    [[ -n $window ]] || return 1
    frame=$(e2e_x11_probe frame "$window") || return 1
    seen="the window's frame at $frame, no \"$2\" in it"
    e2e_atspi "$2" "${3:-push-button}" || return 1
    # shellcheck disable=SC2086
    button=$(on_screen $E2E_FOUND)
    seen="the window's frame at $frame, \"$2\" at $button, the work area $(work_area)"
    # shellcheck disable=SC2086
    inside $frame && inside $button
}
# await SECONDS WHAT COMMAND…: e2e_wait, failing with what was seen at the last look.
await() {
    local seconds=$1 what=$2 deadline
    shift 2
    deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || e2e_fail "$what: not within $seconds s ($seen)"
        sleep 0.1
    done
}
# The strip's band is in the work area's report once the program has placed its strip.
strip_band() { read -r _ top _ _ < <(work_area) && ((top > 26)); }
seen=""

# 1. The welcome, from a new home.
QT_SCALE_FACTOR=2 e2e_start app "$app"
app_pid=$E2E_PID
e2e_wait_for_status_bar "$app_pid"
e2e_wait 60 "the strip's band in the work area" strip_band
await 60 "the welcome in the work area, Get Started with it" fits "^Welcome to " "Get Started"
e2e_shot welcome
e2e_say "the welcome fits: $seen"
e2e_keys Escape
e2e_wait 60 "the welcome closing on Escape" e2e_hidden "^Welcome to "
e2e_stop "$app_pid"

# 2. What's new, after an update.
"$E2E_PYTHON" - "$E2E_SETTINGS" <<'PY'
import json, sys
path = sys.argv[1]
settings = json.load(open(path))
settings["com.tidemark.Tidemark.settings"]["whatsNew"] = {"lastPresentedVersion": "1.0"}
json.dump(settings, open(path, "w"))
PY
QT_SCALE_FACTOR=2 e2e_start app "$app"
app_pid=$E2E_PID
e2e_wait_for_status_bar "$app_pid"
await 60 "what's new in the work area, its forward chevron with it" \
    fits "^What's New in " "Continue"
e2e_shot whats-new
e2e_say "what's new fits: $seen"
e2e_keys Escape
e2e_wait 60 "what's new closing on Escape" e2e_hidden "^What's New in "

# 3. The settings, each tab: from the popover's More menu, its first entry.
e2e_open_popover
e2e_windows_before_click
click_named More push-button
e2e_wait 60 "the \"More\" menu" e2e_popup_open
eval "$(xdotool getwindowgeometry --shell "$E2E_POPUP")"
e2e_click_at $((X + WIDTH / 2)) $((Y + 12 * ratio))
e2e_wait 60 "the settings window" e2e_settings_shown
for tab in General Notifications Sync Other; do
    click_named "$tab" page-tab
    await 60 "the settings' $tab tab in the work area" fits "^Tidemark [0-9]" "$tab" page-tab
    e2e_shot "settings-$(echo "$tab" | tr '[:upper:]' '[:lower:]')"
done
e2e_say "the settings fit on every tab: $seen"
# Other's last button lies below the room at first; the keys bring it into view.
guide_shown() {
    fits "^Tidemark [0-9]" "Tidemark User's Guide" && return 0
    e2e_keys Tab
    return 1
}
await 60 "the user's guide's button scrolled into the work area by Tab" guide_shown
e2e_shot settings-other-scrolled
e2e_say "Tab brings Other's last button into the work area: $seen"
e2e_stop "$app_pid"

#!/usr/bin/env bash
# The strip beside Xfce's panel as the person moves and resizes it (xfconf-query, as the
# panel's preferences do), under xfwm4 or another window manager (KDE's kwin_x11 keeps the band
# of a panel of X as Plasma's own on X11): after each change, within a generous limit, the strip
# stands just under the panel at the top (at the screen's top while the panel is at the
# bottom), and a maximised window's frame starts just under the strip: no bare band between.
#   1. the panel at the top (26 px);  2. moved to the bottom;  3. grown to 40 px there and
#   4. shrunk to 26 px: meanwhile the strip's band is never let go and the maximised window's
#   top never moves;  5. back to the top;  6. grown to 40 px;  7. shrunk to 26 px;  8. gone
#   (the panel ends). Status 77 (skipped) where xfce4-panel itself did not take a change.
#
#   tests/e2e/desktop_panels.sh PATH_TO_TIDEMARK [WINDOW_MANAGER]
set -euo pipefail

app=${1:?usage: desktop_panels.sh PATH_TO_TIDEMARK [WINDOW_MANAGER]}
wm=${2:-xfwm4}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/e2e.sh"
e2e_require xev xfconf-query
E2E_SCREEN=1440x900x24
e2e_begin "$@"
E2E_NAME="desktop_panels ($wm)"

e2e_window_manager "$wm"
e2e_panel
panel_pid=$E2E_PID
mkdir -p "$(dirname "$E2E_SETTINGS")"
cp "$here/onboarding_seen.json" "$E2E_SETTINGS"

e2e_start app "$app" --launched-at-login
app_pid=$E2E_PID
e2e_wait_for_status_bar "$app_pid"

e2e_start xev xev -geometry 600x400+200+200 -name "Other program"
_other_shown() { e2e_shown "^Other program$"; }
e2e_wait 60 "the other program's window" _other_shown
other=$(e2e_windows "^Other program$" | head -n 1)
wmctrl -i -r "$other" -b add,maximized_vert,maximized_horz

# "X Y W H" of the first visible window so named.
geometry_of() {
    local window X Y WIDTH HEIGHT SCREEN WINDOW
    window=$(e2e_windows "$1" | head -n 1)
    [[ -n $window ]] || return 1
    eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)" || return 1
    echo "$X $Y $WIDTH $HEIGHT"
}
seen=""
# The panel as xfce4-panel shows it once it has taken a change: one window of that name,
# visible, "X Y W H". Under load xfce4-panel was seen to miss a change of its settings, or to
# leave its old window on screen beside the new one for good; the program is then not what is
# tried, and the scenario says so and skips.
panel_window() {
    local windows X Y WIDTH HEIGHT SCREEN WINDOW
    mapfile -t windows < <(e2e_windows "^xfce4-panel$")
    ((${#windows[@]} == 1)) || return 1
    eval "$(xdotool getwindowgeometry --shell "${windows[0]}" 2>/dev/null)" || return 1
    echo "$X $Y $WIDTH $HEIGHT"
}
panel_height=0
# WHERE [taller|shorter]: the panel at the top or the bottom of the 900 px high screen, taller
# or shorter than it was at the step before, or gone.
panel_settled() {
    local px py pw ph
    if [[ $1 == gone ]]; then
        e2e_hidden "^xfce4-panel$"
        return
    fi
    read -r px py pw ph < <(panel_window) || return 1
    case ${2:-} in
    taller) ((ph > panel_height)) || return 1 ;;
    shorter) ((ph < panel_height)) || return 1 ;;
    esac
    if [[ $1 == top ]]; then ((py == 0)); else ((py + ph == 900)); fi
}
# The panel's bottom edge when it stands at the top (0 otherwise); the strip just under it; the
# maximised window's frame just under the strip.
in_place() {
    e2e_running "$app_pid" || e2e_fail "the program ended"
    local px=0 py=0 pw=0 ph=0 sx sy sw sh fx fy fw fh edge=0
    if [[ $1 == top ]]; then
        read -r px py pw ph < <(panel_window) || return 1
        ((py == 0)) || return 1
        edge=$ph
    fi
    read -r sx sy sw sh < <(geometry_of "$E2E_STRIP_TITLE") || return 1
    read -r fx fy fw fh < <(e2e_x11_probe frame "$other") || return 1
    seen="panel ${pw}x$ph at $px,$py; strip at $sx,$sy ${sw}x$sh; maximised frame at $fx,$fy ${fw}x$fh"
    ((sy == edge && fy == sy + sh))
}
# step WHAT WHERE SHOT [taller|shorter]
step() {
    local what=$1 where=$2 settled=0 deadline=$((SECONDS + 60))
    while ((SECONDS < deadline)); do
        panel_settled "$where" "${4:-}" && settled=1 && break
        sleep 0.1
    done
    if ((!settled)); then
        e2e_shot "$3-panel-unsettled"
        e2e_say "$what: xfce4-panel did not take the change within 60 s (its windows: $(e2e_windows "^xfce4-panel$" | tr '\n' ' ')); skipped"
        exit 77
    fi
    # What was seen last is said on failure, not what was seen at the step before.
    local settled_at=$EPOCHREALTIME
    deadline=$((SECONDS + 60))
    until in_place "$where"; do
        ((SECONDS < deadline)) \
            || e2e_fail "$what: the strip under the panels and the maximised window under it: not within 60 s ($seen)"
        sleep 0.1
    done
    # How long after the panel's window took the change (to the next look, 0.1 s apart).
    local after
    after=$(awk -v a="$settled_at" -v b="$EPOCHREALTIME" 'BEGIN { printf "%d", (b - a) * 1000 }')
    e2e_shot "$3"
    e2e_say "$what: $seen (in place $after ms after the panel)"
    if [[ $where != gone ]]; then
        local px py pw ph
        read -r px py pw ph < <(panel_window) && panel_height=$ph
    fi
}
# The maximised window's top and the strip's band, watched in the background from now on:
# "frame TOP" at each change of the top seen (looked at every 50 ms), and a line of xprop at
# each change of the band ("not found" where it was let go).
steady_begin() {
    local strip
    strip=$(e2e_windows "$E2E_STRIP_TITLE" | head -n 1)
    xprop -spy -id "$strip" _NET_WM_STRUT_PARTIAL >"$E2E_HOME/steady.band" 2>&1 &
    band_spy=$!
    (
        last=""
        while :; do
            read -r _ fy _ < <(e2e_x11_probe frame "$other") || fy=""
            [[ -n $fy && $fy != "$last" ]] && echo "frame $fy" && last=$fy
            sleep 0.05
        done
    ) >"$E2E_HOME/steady.frame" 2>/dev/null &
    frame_watch=$!
    E2E_PIDS+=("$band_spy" "$frame_watch")
}
# WHAT: fails unless the top seen never changed so far.
steady_top() {
    local tops
    tops=$(grep -c '^frame' "$E2E_HOME/steady.frame" || true)
    ((tops == 1)) \
        || e2e_fail "$1: the maximised window's top moved: $(tr '\n' ' ' <"$E2E_HOME/steady.frame")"
    e2e_say "$1: the maximised window's top stayed where it was"
}
# WHAT: fails if the band was let go since steady_begin.
steady_end() {
    kill "$band_spy" "$frame_watch" 2>/dev/null || true
    wait "$band_spy" "$frame_watch" 2>/dev/null || true
    ! grep -q 'not found' "$E2E_HOME/steady.band" \
        || e2e_fail "$1: the strip's band let go: $(tr '\n' ' ' <"$E2E_HOME/steady.band")"
    e2e_say "$1: the strip's band never let go"
}
panel=/panels/panel-1
step "the panel at the top" top panel-top
xfconf-query -c xfce4-panel -p "$panel/position" -s "p=8;x=0;y=0"
step "the panel moved to the bottom" bottom panel-bottom
steady_begin
xfconf-query -c xfce4-panel -p "$panel/size" -s 40
step "the panel at the bottom grown to 40 px" bottom panel-bottom-grown taller
xfconf-query -c xfce4-panel -p "$panel/size" -s 26
step "the panel at the bottom shrunk to 26 px" bottom panel-bottom-shrunk shorter
steady_top "the panel at the bottom grown and shrunk"
xfconf-query -c xfce4-panel -p "$panel/position" -s "p=6;x=0;y=0"
step "the panel moved back to the top" top panel-top-again
# Its band followed from the panel's, as every change before it was: a band let go for the
# bottom panel's changes would have been let go by now.
steady_end "the panel at the bottom grown and shrunk, then back to the top"
xfconf-query -c xfce4-panel -p "$panel/size" -s 40
step "the panel grown to 40 px" top panel-grown taller
xfconf-query -c xfce4-panel -p "$panel/size" -s 26
step "the panel shrunk to 26 px" top panel-shrunk shorter
kill "$panel_pid"
step "the panel gone" gone panel-gone

e2e_stop "$app_pid"
e2e_say "the strip followed the panel"

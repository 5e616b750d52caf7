#!/usr/bin/env bash
# The program on the Wayland session of a major desktop, GNOME or Plasma, where it runs as an
# X client of the compositor's Xwayland, beside a native Wayland program of the test's own (the
# witness, tests/e2e/wayland/witness.py). Every click and key goes through the compositor as a
# person's does (tests/e2e/wayland/session.sh). The roads named run one after another in one
# session, each as if it had the session to itself (wl_road: a home, a program and a witness of
# its own, all ended with it); a road that fails is told and the others still run:
#   road              pull down from the status icon, type a title at once, Return: exactly one
#                     reminder so named in the store;
#   witness-click     while the card is open after a pull, a click on the witness reaches it,
#                     the keys typed after it go there and into no reminder, and the card closes;
#   popover-keys      a click on the icon opens the popover over three reminders: the first Down
#                     selects the first row and Delete completes it; closed with Escape and
#                     opened again, the first Down selects the first row again (not a row
#                     kept unseen);
#   popover-wallpaper a click on the icon opens the popover; a click on the wallpaper (an empty
#                     part of the desktop) closes it;
#   maximized-close   the close button of the maximised witness is clickable and closes it;
#   maximized-close-countdown  the same with the countdown showing beside the icon;
#   notification-keyboard  while the witness has the keyboard, a click on a reminder's
#                     notification as the desktop shows it opens the popover with the keyboard:
#                     the witness gets none of the keys typed then, and Escape closes the popover;
#   notification-list-keyboard  the same through the list of notifications in GNOME Shell's
#                     calendar, which keeps the keyboard until Escape closes it (GNOME only).
#   dark-style        the desktop's own switch between light and dark (GNOME's Dark Style,
#                     Plasma's Breeze Dark colour scheme), told by the desktop's settings portal:
#                     the open popover turns dark, then light again, while the program runs; a
#                     program started while the desktop is dark is dark from its first showing;
#   panel-moves       Plasma only: the panel moved to the top, back to the bottom, to the top,
#                     grown past the strip's band and shrunk back within it (Plasma's
#                     scripting interface, as its edit mode does):
#                     after each, within a generous limit, the strip stands just under the panel
#                     at the top (at the screen's top while the panel is at the bottom) and the
#                     work area KWin reports starts just under the strip, no bare band between.
#
# panel-moves leaves the panel at the top: it goes last.
#
#   tests/e2e/wayland_desktop.sh PATH_TO_TIDEMARK gnome|plasma "ROAD…" [PATH_TO_KWIN_INPUT]
set -euo pipefail

usage="usage: wayland_desktop.sh PATH_TO_TIDEMARK gnome|plasma \"ROAD…\" [PATH_TO_KWIN_INPUT]"
app=${1:?$usage}
compositor=${2:?$usage}
roads=${3:?$usage}
kwin_input=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
app=$(cd "$(dirname "$app")" && pwd)/$(basename "$app")
WL_KEEP_PATHS=("$app" "$kwin_input")
source "$here/wayland/session.sh"
wl_begin "$compositor" "$kwin_input" "$@"

_alive_and() {
    e2e_running "$app_pid" || e2e_fail "the program ended"
    "$@"
}
rows() { e2e_sql "SELECT count(*) FROM CDReminder" 2>/dev/null || echo 0; }
titled() { [[ $(e2e_sql "SELECT count(*) FROM CDReminder WHERE title = '$1'" 2>/dev/null) == 1 ]]; }
titles() { e2e_sql "SELECT group_concat('\"' || title || '\"', ', ') FROM CDReminder" 2>/dev/null || true; }
card_hidden() { e2e_hidden "$E2E_CARD_TITLE"; }
card_open() { e2e_card_open; }

# The witness, maximised (so that its place is known: the work area), with the title bar a
# program of this desktop has: its own on GNOME, KWin's on Plasma.
start_maximized_witness() {
    local decorations=()
    [[ $compositor == plasma ]] && decorations=(--server-decorations)
    wl_start_witness witness --maximize "${decorations[@]}"
    read -r area_x area_y area_w area_h < <(wl_work_area)
    _witness_maximized() {
        [[ $(wl_witness_last maximized) == yes ]] || return 1
        [[ $compositor == plasma ]] && return 0
        # Its own title bar: the window is the work area.
        [[ $(wl_witness_last size) == "$area_w $area_h" ]]
    }
    wl_within 60 _witness_maximized || e2e_fail "the witness not maximised to the work area" \
        "(${area_w}x$area_h at $area_x,$area_y) within 60 s: it says maximised" \
        "\"$(wl_witness_last maximized)\", size \"$(wl_witness_last size)\""
}

# desktop_style light|dark: the desktop's switch, as its settings turn it: GNOME's Dark Style
# (the interface's color-scheme), Plasma's colour scheme (applied with the session's own
# settings, where its portal reads it).
desktop_style() {
    case $compositor in
        gnome)
            gsettings set org.gnome.desktop.interface color-scheme \
                "$([[ $1 == dark ]] && echo prefer-dark || echo default)"
            ;;
        plasma)
            local scheme=BreezeLight session
            [[ $1 == dark ]] && scheme=BreezeDark
            mapfile -d '' session <"/proc/$WL_PLASMASHELL_PID/environ"
            # It needs no display to write the scheme and tell the session.
            env -i "${session[@]}" QT_QPA_PLATFORM=offscreen plasma-apply-colorscheme "$scheme" \
                >/dev/null
            ;;
    esac
}

# run_road ROAD: one road, from a new home to the program's end (its body keeps the left margin
# it had as the whole script).
run_road() {
road=$1
E2E_NAME="wayland_desktop $road ($compositor)"
mkdir -p "$(dirname "$E2E_SETTINGS")"
cp "$here/onboarding_seen.json" "$E2E_SETTINGS"

# A reminder due in an hour, so that the countdown shows beside the icon from the start.
if [[ $road == maximized-close-countdown ]]; then
    e2e_make_store "$app"
    e2e_seed_reminder wayland-countdown "Call the garage" $(($(date +%s) + 3600))
fi

# Three reminders due one, two and three hours from now, listed in that order.
if [[ $road == popover-keys ]]; then
    e2e_make_store "$app"
    for n in 1 2 3; do
        e2e_seed_reminder "wayland-keys-$n" "Errand $n" $(($(date +%s) + 3600 * n))
    done
fi

# A reminder that falls due half a minute after the start, with notifications on and allowed
# to alert, as after the welcome.
if [[ $road == notification-*keyboard ]]; then
    mkdir -p "$XDG_STATE_HOME/tidemark"
    echo '{"version": 1, "status": "authorized", "options": 6}' \
        >"$XDG_STATE_HOME/tidemark/notifications-authorization.json"
    "$E2E_PYTHON" - "$E2E_SETTINGS" <<'PY'
import json, sys
path = sys.argv[1]
settings = json.load(open(path))
settings["com.tidemark.Tidemark.settings"]["notifications"]["isEnabled"] = True
json.dump(settings, open(path, "w"))
PY
    e2e_make_store "$app"
    e2e_seed_reminder wayland-notified "Water the plants" $(($(date +%s) + 30))
    wl_watch_notifications
fi

# The desktop's settings portal, started on demand as a desktop session starts it: it finds its
# desktop's own part by the desktop's name in the bus's environment for what it starts.
if [[ $road == dark-style ]]; then
    portals=(/usr/libexec/xdg-desktop-portal)
    if [[ $compositor == gnome ]]; then
        portals+=(/usr/libexec/xdg-desktop-portal-gnome)
    else
        portals+=("$(compgen -G "/usr/lib/*/libexec/xdg-desktop-portal-kde" | head -n 1)")
    fi
    for portal in "${portals[@]}"; do
        [[ -n $portal && -x $portal ]] || e2e_fail "the desktop's settings portal is missing:" \
            "apt-get install xdg-desktop-portal xdg-desktop-portal-gnome xdg-desktop-portal-kde" \
            "(scripts/packages.txt)"
    done
    dbus-update-activation-environment XDG_CURRENT_DESKTOP XDG_SESSION_TYPE DISPLAY WAYLAND_DISPLAY
    desktop_style light
fi

e2e_start app "$app" --launched-at-login
app_pid=$E2E_PID
e2e_wait_for_status_bar "$app_pid"
e2e_locate_icon
read -r strip_x strip_y strip_w strip_h < <(wl_strip_geometry)
e2e_say "the strip at $strip_x,$strip_y ${strip_w}x$strip_h; the icon at $E2E_ICON_X,$E2E_ICON_Y"
e2e_shot started

case $road in
road)
    wl_pull "$E2E_ICON_X" "$E2E_ICON_Y" 100 pulled
    wl_input "type Buy milk"
    e2e_shot typed
    wl_input "key Return"
    e2e_wait 60 "the reminder \"Buy milk\" saved (reminders now: $(titles))" _alive_and titled "Buy milk"
    [[ $(rows) == 1 ]] || e2e_fail "$(rows) reminders saved, not one: $(titles)"
    e2e_wait 60 "the card closing after Return" _alive_and card_hidden
    e2e_shot saved
    e2e_say "pulled, typed at once and saved exactly one \"Buy milk\""
    ;;

witness-click)
    start_maximized_witness
    e2e_shot witness
    wl_pull "$E2E_ICON_X" "$E2E_ICON_Y" 100
    e2e_wait 60 "the card after the pull" _alive_and card_open
    e2e_shot card
    # Far from the card, which hangs under the icon at the top right.
    click_x=$((area_x + 200))
    click_y=$((area_y + area_h - 150))
    presses_before=$(wl_witness_count press)
    wl_click_at "$click_x" "$click_y"
    faults=()
    _clicked() { (($(wl_witness_count press) > presses_before)); }
    clicked=1
    wl_within 30 _clicked || clicked=0
    ((clicked)) || faults+=("the click at $click_x,$click_y on the witness (a native Wayland window) never reached it while the card was open")
    e2e_shot clicked
    wl_input "type hello"
    _typed() { [[ $(wl_witness_keys) == *"h e l l o"* ]]; }
    typed=1
    wl_within 30 _typed || typed=0
    ((typed)) || faults+=("the keys \"hello\" typed after the click did not reach the witness (it recorded: \"$(wl_witness_keys)\")")
    e2e_shot typed
    closed=1
    wl_within 30 _alive_and card_hidden || closed=0
    ((closed)) || faults+=("the card stayed open after the click on another program")
    # A card that took the keys keeps them as its title, and leaving it saves them.
    wl_input "key Escape"
    grabbed=$(e2e_sql "SELECT count(*) FROM CDReminder WHERE title LIKE '%h%' OR title LIKE '%e%'
                       OR title LIKE '%l%' OR title LIKE '%o%'" 2>/dev/null || echo 0)
    ((grabbed == 0)) || faults+=("the typed keys became a reminder: $(titles)")
    if ((${#faults[@]})); then
        fault_list=$(printf '%s; ' "${faults[@]}")
        e2e_fail "${fault_list%; }"
    fi
    e2e_say "the click and the keys reached the witness, none became a reminder, the card closed"
    ;;

popover-keys)
    completed_ones() {
        [[ $(e2e_sql "SELECT group_concat(title, ', ') FROM (SELECT title FROM CDReminder
            WHERE completionDate IS NOT NULL ORDER BY dueDate)" 2>/dev/null) == "$1" ]]
    }
    opening=0
    for expected in "Errand 1" "Errand 1, Errand 2"; do
        opening=$((opening + 1))
        wl_click_program "$E2E_ICON_X" "$E2E_ICON_Y"
        e2e_wait 60 "the popover after a click on the icon" _alive_and e2e_popover_shown
        wl_input "key Down"
        e2e_shot "down-$opening"
        wl_input "key Delete"
        e2e_wait 30 "the first Down and Delete completing the first row: completed now \"$expected\"" \
            _alive_and completed_ones "$expected"
        wl_input "key Escape"
        e2e_wait 60 "the popover closing on Escape" _alive_and e2e_popover_hidden
    done
    e2e_say "each time the popover opened, the first Down selected the first row"
    ;;

popover-wallpaper)
    wl_click_program "$E2E_ICON_X" "$E2E_ICON_Y"
    e2e_wait 60 "the popover after a click on the icon" _alive_and e2e_popover_shown
    e2e_shot popover
    # An empty part of the desktop, away from the popover at the top right and the panels.
    wallpaper_x=500
    wallpaper_y=650
    wl_click_at "$wallpaper_x" "$wallpaper_y"
    if [[ $compositor == gnome ]]; then
        # mutter tells an X client of Xwayland nothing of a click on its wallpaper (no focus
        # change, no input event: the user's guide says so). A click into another program does
        # close the popover there.
        e2e_shot wallpaper-clicked
        wl_start_witness witness
        # The witness took the keyboard, which closes the popover, but the news of it may reach
        # the program a while after the witness has it. Wait for that before the click that
        # opens the popover again, and click again should the popover still close after it.
        if wl_within 10 _alive_and e2e_popover_hidden; then
            e2e_say "the popover closed as the witness took the keyboard"
        fi
        _popover_opened_again() {
            e2e_popover_shown && return 0
            wl_click_program "$E2E_ICON_X" "$E2E_ICON_Y"
            wl_within 15 _alive_and e2e_popover_shown
        }
        e2e_wait 90 "the popover after a click on the icon, the witness open" _alive_and _popover_opened_again
        read -r area_x area_y area_w area_h < <(wl_work_area)
        # The witness opens in the middle of the work area.
        wl_click_at $((area_x + area_w / 2)) $((area_y + area_h / 2))
        closed=1
        wl_within 30 _alive_and e2e_popover_hidden || closed=0
        e2e_shot other-program-clicked
        ((closed)) || e2e_fail "the popover stayed open 30 s after a click into another program"
        e2e_say "a click into another program closed the popover (a click on GNOME's wallpaper reaches no X client)"
    else
        closed=1
        wl_within 30 _alive_and e2e_popover_hidden || closed=0
        e2e_shot wallpaper-clicked
        ((closed)) || e2e_fail "the popover stayed open 30 s after a click on the wallpaper at $wallpaper_x,$wallpaper_y"
        e2e_say "a click on the wallpaper closed the popover"
    fi
    ;;

maximized-close | maximized-close-countdown)
    if [[ $road == maximized-close-countdown ]]; then
        _counting_down() {
            read -r strip_x strip_y strip_w strip_h < <(wl_strip_geometry) && ((strip_w > E2E_ICON_WIDTH))
        }
        e2e_wait 60 "the countdown beside the icon (the strip wider than the icon's $E2E_ICON_WIDTH px)" \
            _alive_and _counting_down
    fi
    start_maximized_witness
    read -r strip_x strip_y strip_w strip_h < <(wl_strip_geometry)
    if [[ $compositor == plasma ]]; then
        # KWin draws the title bar: its height is the frame's above the client; the close
        # button is the last of its buttons, a square as high as the bar, at the right end.
        read -r frame_x frame_y frame_w frame_h < <(wl_kwin_windows | "$E2E_PYTHON" -c '
import json, sys
for line in sys.stdin:
    w = json.loads(line)
    if w["caption"] == "witness":
        print(*w["frame"])')
        read -r _ witness_h < <(wl_witness_last size)
        bar_h=$((frame_h - witness_h))
        close_x=$((frame_x + frame_w - bar_h))
        close_y=$frame_y
        close_w=$bar_h
        close_h=$bar_h
    else
        _close_button_known() { [[ -n $(wl_witness_last close-button) ]]; }
        e2e_wait 60 "the witness telling where its close button is" _close_button_known
        read -r close_x close_y close_w close_h < <(wl_witness_last close-button)
        close_x=$((area_x + close_x))
        close_y=$((area_y + close_y))
    fi
    e2e_say "the witness's close button at $close_x,$close_y ${close_w}x$close_h; the strip at $strip_x,$strip_y ${strip_w}x$strip_h"
    e2e_shot maximized
    if [[ $compositor == plasma ]]; then
        wl_click_at $((close_x + close_w / 2)) $((close_y + close_h / 2))
    else
        # The witness's own button: the press waits until the pointer rests over it, as a
        # person's hand does.
        wl_input "move $((close_x + close_w / 2)) $((close_y + close_h / 2))"
        _over_close() { [[ $(wl_witness_last close-pointer) == in ]]; }
        wl_within 30 _over_close || true
        wl_input "click left"
    fi
    closed=1
    wl_within 30 e2e_ended "$WL_WITNESS_PID" || closed=0
    e2e_shot close-clicked
    if ((!closed)); then
        covered=""
        if ((strip_x < close_x + close_w && close_x < strip_x + strip_w
            && strip_y < close_y + close_h && close_y < strip_y + strip_h)); then
            covered="; the strip at $strip_x,$strip_y ${strip_w}x$strip_h covers the button"
        fi
        popover=""
        e2e_popover_shown && popover="; the click opened the popover"
        e2e_fail "the maximised witness stayed open after a click on its close button at $close_x,$close_y ${close_w}x$close_h$covered$popover"
    fi
    e2e_say "the maximised window's close button closed it"
    ;;

notification-keyboard | notification-list-keyboard)
    wl_start_witness witness
    e2e_shot witness
    e2e_wait 120 "the program asking the desktop to show the reminder's notification" \
        _alive_and wl_notification_asked "Water the plants"
    # The person types on in the other program, then clicks the notification where the desktop
    # shows it: as it comes (GNOME Shell's banner, Plasma's popup), or in the list of
    # notifications GNOME Shell's calendar holds. Until it is there, the click lands on the
    # wallpaper, which leaves the keyboard where it was.
    _typed_in_witness() {
        local keys
        keys=$(wl_witness_count key)
        wl_input "move $((WL_SCREEN_WIDTH / 2)) $((WL_SCREEN_HEIGHT / 2))" "type hello"
        _typed_there() { (($(wl_witness_count key) >= keys + 5)); }
        e2e_wait 60 "the keys typed reaching the other program" _typed_there
    }
    _clicked_notification() {
        local place
        _typed_in_witness
        place=$(wl_notification_place) || return 1
        wl_click_at $place
        wl_within 5 wl_notification_invoked
    }
    _clicked_in_list() {
        _typed_in_witness
        # The clock in the middle of the top bar opens the calendar; the newest notification
        # heads its list.
        wl_click_at $((WL_SCREEN_WIDTH / 2)) 15
        wl_click_at $((WL_SCREEN_WIDTH / 2 - 124)) 95
        wl_within 5 wl_notification_invoked && return 0
        # Closes the calendar where it opened too late for the click.
        wl_input "key Escape"
        return 1
    }
    if [[ $road == notification-keyboard ]]; then
        e2e_wait 120 "a click on the notification telling the program" _alive_and _clicked_notification
    else
        e2e_wait 120 "a click on the notification in the calendar's list telling the program" \
            _alive_and _clicked_in_list
    fi
    e2e_wait 60 "the popover after a click on the notification" _alive_and e2e_popover_shown
    e2e_shot popover
    keys_before=$(wl_witness_count key)
    faults=()
    if [[ $road == notification-list-keyboard ]]; then
        # GNOME Shell keeps its calendar open after such a click, and the keyboard with it,
        # until Escape closes it. The popover has the keyboard from then on.
        wl_input "key Escape"
        e2e_shot calendar-closed
    fi
    keyboard=1
    wl_within 30 e2e_x11_probe focused "^Tidemark$" "$app_pid" || keyboard=0
    ((keyboard)) || faults+=("the popover opened without the keyboard")
    wl_input "type zq"
    e2e_shot typed
    wl_input "key Escape"
    closed=1
    wl_within 30 _alive_and e2e_popover_hidden || closed=0
    e2e_shot escape
    ((closed)) || faults+=("Escape left the popover open")
    # Keys reach a window in the order typed: had these gone to the witness, it would have
    # recorded them before the Escape that closed the popover.
    (($(wl_witness_count key) == keys_before)) \
        || faults+=("keys typed while the popover was open reached the other program: \"$(wl_witness_keys)\"")
    if ((${#faults[@]})); then
        fault_list=$(printf '%s; ' "${faults[@]}")
        e2e_fail "${fault_list%; }"
    fi
    e2e_say "the popover a click on the notification opened had the keyboard, none of it reached the other program, and Escape closed it"
    ;;

dark-style)
    # How light the open popover's panel looks on the desktop's screenshot (a step of its own,
    # named by the look awaited): its luminance, 0 (black) to 1 (white), in a patch of its
    # material at its lower left, kept in `luminance`.
    popover_luminance() {
        local popover px py pw ph shot
        popover=$(e2e_windows "^Tidemark$" | head -n 1)
        [[ -n $popover ]] || return 1
        read -r px py pw ph < <(e2e_x11_probe frame "$popover") || return 1
        e2e_shot "$1"
        shot=$(printf '%s/%02d-%s.png' "$E2E_SHOTS" "$E2E_STEP" "$1")
        [[ -f $shot ]] || return 1
        luminance=$(convert "$shot" -crop "8x8+$((px + 12))+$((py + ph - 24))" +repage \
            -resize 1x1 -format "%[fx:luminance]" info:)
    }
    popover_looks() {
        popover_luminance "$1" || return 1
        seen="the popover's panel at a luminance of $luminance"
        if [[ $1 == dark ]]; then
            "$E2E_PYTHON" -c "import sys; sys.exit(0 if $luminance < 0.3 else 1)"
        else
            "$E2E_PYTHON" -c "import sys; sys.exit(0 if $luminance > 0.6 else 1)"
        fi
    }
    open_popover() {
        wl_click_program "$E2E_ICON_X" "$E2E_ICON_Y"
        e2e_wait 60 "the popover after a click on the icon" _alive_and e2e_popover_shown
    }
    # await WHAT LOOK: the popover so within 60 s, else a failure saying what was seen last.
    await_look() {
        local deadline=$((SECONDS + 60))
        until _alive_and popover_looks "$2"; do
            ((SECONDS < deadline)) || e2e_fail "$1: not within 60 s ($seen)"
            sleep 0.1
        done
    }
    seen=""
    open_popover
    await_look "the popover light on the light desktop" light
    for look in dark light dark; do
        desktop_style "$look"
        await_look "the open popover turning $look with the desktop" "$look"
        e2e_say "the desktop turned $look, and the open popover with it ($seen)"
    done
    # Started while the desktop is dark: dark from its first showing on.
    e2e_stop "$app_pid"
    e2e_start app "$app" --launched-at-login
    app_pid=$E2E_PID
    e2e_wait_for_status_bar "$app_pid"
    open_popover
    await_look "the popover of a program started on the dark desktop dark" dark
    desktop_style light
    await_look "that popover turning light with the desktop" light
    e2e_say "started on the dark desktop it showed dark, and turned light with the desktop"
    ;;

panel-moves)
    [[ $compositor == plasma ]] || e2e_fail "the road panel-moves is Plasma's"
    start_maximized_witness
    # The geometry "X Y W H" of KWin's window whose caption matches.
    kwin_frame() {
        wl_kwin_windows | "$E2E_PYTHON" -c '
import json, re, sys
for line in sys.stdin:
    w = json.loads(line)
    if re.search(sys.argv[1], w["caption"]):
        print(*w["frame"])
        break' "$1"
    }
    # The panel's edge and height as plasmashell tells them ("top 44"): KWin's window list keeps
    # a moved panel's old place for a while.
    panel_place() {
        "$E2E_PYTHON" -c '
import dbus
shell = dbus.Interface(dbus.SessionBus().get_object("org.kde.plasmashell", "/PlasmaShell"),
                       "org.kde.PlasmaShell")
print(shell.evaluateScript("print(panels()[0].location + \" \" + panels()[0].height)"))'
    }
    # plasma_script SCRIPT: runs SCRIPT in plasmashell (its scripting interface, which the panel's
    # edit mode drives too) and fails unless it printed "ok".
    plasma_script() {
        local said
        said=$("$E2E_PYTHON" -c '
import dbus, sys
shell = dbus.Interface(dbus.SessionBus().get_object("org.kde.plasmashell", "/PlasmaShell"),
                       "org.kde.PlasmaShell")
print(shell.evaluateScript(sys.argv[1] + "; print(\"ok\")"))' "$1" 2>&1) || true
        [[ $said == *ok ]] || e2e_fail "plasmashell did not run \"$1\": $said"
    }
    # The panel where plasmashell is told to put it: a change made soon after plasmashell's
    # start is sometimes dropped (the panel stays, and plasmashell then reports it where it
    # was), so the script is sent again while plasmashell reports another place, every few
    # seconds. What is checked below is where the panel then is.
    panel_script="" panel_wanted="" panel_sent=0 panel_sends=0
    panel_there() {
        local place height
        read -r place height < <(panel_place) || return 1
        [[ "$place $height" == "$panel_wanted" ]] && return 0
        seen="plasmashell reports its panel at the $place, $height px high"
        if [[ -n $panel_script ]] && ((SECONDS - panel_sent >= 5)); then
            plasma_script "$panel_script"
            panel_sent=$SECONDS
            panel_sends=$((panel_sends + 1))
        fi
        return 1
    }
    seen=""
    in_place() {
        e2e_running "$app_pid" || e2e_fail "the program ended"
        local sx sy sw sh fx fy fw fh edge=0
        local place height
        panel_there || return 1
        read -r place height <<<"$panel_wanted"
        [[ $place == top ]] && edge=$height
        read -r sx sy sw sh < <(wl_strip_geometry) || return 1
        read -r fx fy fw fh < <(kwin_frame "^witness") || return 1
        local strut ax ay aw ah
        strut=$(xprop -id "$(e2e_windows "$E2E_STRIP_TITLE" | head -n 1)" _NET_WM_STRUT_PARTIAL 2>/dev/null \
            | sed -n 's/.*= //p')
        read -r ax ay aw ah < <(wl_work_area) || return 1
        seen="panel at the $place, $height px; strip at $sx,$sy ${sw}x$sh, reserving \"${strut:-nothing}\"; work area from $ay; maximised witness at $fx,$fy ${fw}x$fh"
        # The strip under the panel, and its band, no more, in the work area KWin reports.
        ((sy == edge && ay == sy + sh)) || return 1
        # KWin 5.27 on Wayland was seen to leave the maximised witness where the panel's own
        # band ends, under the strip, though the work area it reports counts the strip's band.
        # Said, for the record: where KWin places its windows is not the program's to change.
        ((fy == sy + sh)) || seen+=" (KWin did not move the maximised witness under the strip)"
        return 0
    }
    # step WHAT "PLACE HEIGHT" SHOT [SCRIPT]: SCRIPT sent to plasmashell, then waits until
    # plasmashell reports its panel at PLACE, HEIGHT px high, the strip stands under it (at the
    # screen's top while the panel is at the bottom) and the work area KWin reports under the strip.
    step() {
        panel_wanted=$2 panel_script=${4:-} panel_sends=0
        seen=""
        if [[ -n $panel_script ]]; then
            plasma_script "$panel_script"
            panel_sent=$SECONDS
            panel_sends=1
        fi
        wl_within 120 _alive_and in_place \
            || e2e_fail "$1: the strip under the panel and the work area under it: not within 120 s ($seen)"
        e2e_shot "$3"
        local again=""
        ((panel_sends > 1)) && again=" (plasmashell was told $panel_sends times)"
        e2e_say "$1: $seen$again"
    }
    read -r _ height < <(panel_place)
    step "the panel at the bottom" "bottom $height" panel-bottom
    step "the panel moved to the top" "top $height" panel-top 'panels()[0].location = "top"'
    step "the panel moved back to the bottom" "bottom $height" panel-bottom-again 'panels()[0].location = "bottom"'
    step "the panel at the top again" "top $height" panel-top-again 'panels()[0].location = "top"'
    step "the panel grown to 80 px" "top 80" panel-grown 'panels()[0].height = 80'
    # Within the strip's band: the work area KWin reports ends where the band does, unchanged.
    step "the panel shrunk back to $height px" "top $height" panel-shrunk "panels()[0].height = $height"
    ;;

*)
    e2e_fail "unknown road $road"
    ;;
esac

e2e_stop "$app_pid"
}

failed=()
for road in $roads; do
    wl_road "$road" run_road "$road" || failed+=("$road")
done
E2E_NAME="wayland_desktop ($compositor)"
((${#failed[@]} == 0)) || e2e_fail "the roads that failed: ${failed[*]} (each one's failure is told above)"
e2e_say "every road passed: $roads"

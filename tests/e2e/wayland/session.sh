# Headless Wayland desktops for the end-to-end scenarios: source it (it sources lib/e2e.sh),
# then call wl_begin COMPOSITOR "$@" first.
#
# COMPOSITOR is "gnome" (gnome-shell --headless --wayland with a 1440x900 virtual monitor, or
# bare mutter where gnome-shell is missing or E2E_GNOME_COMPOSITOR=mutter) or "plasma"
# (kwin_wayland --virtual --xwayland with plasmashell's desktop and panel). The program runs
# there as it does on a person's desktop: an X client of the compositor's Xwayland.
#
# Each session lives in namespaces of its own (unshare): a private /tmp, so that the X display
# (always :0 there) and every lock file and socket are the session's alone; a private network
# namespace, so that X's abstract sockets are too; a private process namespace, so that when the
# scenario ends, however it ends (ctest's timeout included), the kernel ends every process the
# session started. Needs root, or unprivileged user namespaces.
#
# A person's input goes through the compositor (wl_input): mutter's RemoteDesktop interface or
# KWin's fake-input protocol. Screenshots are the compositor's own (gnome-screenshot, KWin's
# ScreenShot2), so they show Wayland and X windows as the person sees them.
#
# A scenario that cannot run here (a missing package, no namespaces) ends with status 77, which
# ctest reports as skipped, saying what to install.

WL_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$WL_LIB/../lib/e2e.sh"

WL_SCREEN_WIDTH=1440
WL_SCREEN_HEIGHT=900

wl_skip() {
    echo "e2e: wayland: $* (skipped)" >&2
    exit 77
}

# wl_need TOOL PACKAGE: skips the scenario when TOOL is missing, naming the package.
wl_need() {
    command -v "$1" >/dev/null || wl_skip "$1 is missing: apt-get install $2 (scripts/packages.txt)"
}

# The tools a session needs, checked before it starts.
_wl_requirements() {
    wl_need unshare util-linux
    wl_need dbus-daemon dbus-daemon
    wl_need dbus-monitor dbus-bin
    wl_need Xwayland xwayland
    wl_need xdotool xdotool
    wl_need xprop x11-utils
    wl_need sqlite3 sqlite3
    "$E2E_PYTHON" -c "import dbus, gi" 2>/dev/null \
        || wl_skip "python3-dbus or python3-gi is missing (scripts/packages.txt)"
    "$E2E_PYTHON" -c "import gi; gi.require_version('Gtk', '3.0'); gi.require_version('Gdk', '3.0')" \
        2>/dev/null || wl_skip "GTK 3's introspection data is missing: apt-get install gir1.2-gtk-3.0"
    case $WL_COMPOSITOR in
        gnome)
            if [[ ${E2E_GNOME_COMPOSITOR:-gnome-shell} == gnome-shell ]] && command -v gnome-shell >/dev/null; then
                wl_need gjs gjs
                wl_need gnome-screenshot gnome-screenshot
            else
                wl_need mutter mutter
            fi
            wl_need pipewire pipewire
            wl_need gdbus libglib2.0-bin
            ;;
        plasma)
            wl_need kwin_wayland kwin-wayland
            wl_need plasmashell plasma-workspace
            wl_need dbus-update-activation-environment dbus-bin
            [[ -d /usr/share/plasma/shells/org.kde.plasma.desktop ]] \
                || wl_skip "Plasma's desktop shell is missing: apt-get install plasma-desktop"
            compgen -G "/usr/lib/*/qt5/plugins/platforms/libqwayland-generic.so" >/dev/null \
                || wl_skip "Qt 5's Wayland platform (for plasmashell) is missing: apt-get install qtwayland5"
            [[ -n $WL_KWIN_INPUT && -x $WL_KWIN_INPUT ]] \
                || wl_skip "no KWin fake-input client was built: apt-get install libwayland-dev libwayland-bin plasma-wayland-protocols, then configure the build again"
            "$E2E_PYTHON" -c "import PIL" 2>/dev/null \
                || wl_skip "python3-pil is missing (KWin's screenshots are read with it)"
            ;;
        *)
            echo "e2e: wayland: unknown compositor \"$WL_COMPOSITOR\" (gnome or plasma)" >&2
            exit 2
            ;;
    esac
}

# wl_begin COMPOSITOR KWIN_INPUT SCRIPT_ARGUMENTS…: re-runs the calling script in namespaces of
# its own (see above), then starts the session there. KWIN_INPUT is the fake-input client
# built with the tests (kwin_input.c; may be empty for gnome).
# The status of a scenario whose session did not come up.
WL_NOT_UP=75

wl_begin() {
    WL_COMPOSITOR=$1
    WL_KWIN_INPUT=$2
    shift 2
    if [[ -z ${TIDEMARK_WAYLAND_INNER:-} ]]; then
        _wl_requirements
        local unshare=(unshare --mount --net --pid --fork --mount-proc --kill-child)
        ((EUID == 0)) || unshare+=(--user --map-root-user)
        "${unshare[@]}" true 2>/dev/null \
            || wl_skip "no private namespaces here ($(id -un) cannot unshare); run as root"
        # The paths the session must still see once its /tmp is its own.
        local keep=("$(cd "$(dirname "$0")" && pwd)" "$WL_LIB" "${E2E_SHOTS:-}" "${WL_KEEP_PATHS[@]}")
        # A desktop that does not come up (gnome-shell's forked helper has been seen to
        # deadlock on a loaded machine, leaving Xwayland unanswered) is started once more, in
        # fresh namespaces; what the scenario then checks fails as it fails.
        local status attempt
        for attempt in 1 2; do
            status=0
            TIDEMARK_WAYLAND_INNER=1 WL_KEEP="${keep[*]}" "${unshare[@]}" -- "$0" "$@" \
                || status=$?
            ((status == WL_NOT_UP && attempt == 1)) || exit "$status"
            echo "e2e: $(basename "$0" .sh) ($WL_COMPOSITOR): the session did not come up;" \
                "starting it once more"
        done
    fi
    _wl_private_tmp
    E2E_HOME=/tmp/tidemark-e2e
    # The session's own files (its compositor's output, the input program's pipe), which a
    # road's folder of its own (wl_road) leaves where they are.
    WL_SESSION=$E2E_HOME
    mkdir -p "$E2E_HOME"
    E2E_PIDS=()
    E2E_STEP=0
    E2E_NAME="$(basename "$0" .sh) ($WL_COMPOSITOR)"
    E2E_SHOTS=${E2E_SHOTS:-$E2E_HOME/shots}
    WL_SHOTS=$E2E_SHOTS
    mkdir -p "$E2E_SHOTS"
    rm -rf "$E2E_SHOTS"/*.png "$E2E_SHOTS"/logs "$E2E_SHOTS"/road-*
    trap _wl_end EXIT
    e2e_watchdog
    e2e_use_home "$E2E_HOME/home"
    export XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-0
    unset DISPLAY XAUTHORITY SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS
    _wl_buses
    WL_STARTED=$SECONDS
    E2E_FAIL_STATUS=$WL_NOT_UP
    case $WL_COMPOSITOR in
        gnome) _wl_start_gnome ;;
        plasma) _wl_start_plasma ;;
    esac
    unset E2E_FAIL_STATUS
    e2e_say "the $WL_COMPOSITOR session is up after $((SECONDS - WL_STARTED)) s (DISPLAY=$DISPLAY)"
}

# /tmp becomes an empty tmpfs of the session's own; the folders of the kept paths that lay
# under the old /tmp are bound back at their places. The old /tmp stays reachable through a
# descriptor opened before it was covered.
_wl_private_tmp() {
    mount --make-rprivate /
    local old path top
    exec {old}</tmp
    mount -t tmpfs -o mode=1777 tidemark-e2e-tmp /tmp
    for path in $WL_KEEP; do
        [[ $path == /tmp/?* ]] || continue
        top=${path#/tmp/}
        top=${top%%/*}
        [[ -e /tmp/$top ]] && continue
        mkdir -p "/tmp/$top"
        mount --no-canonicalize --rbind "/proc/self/fd/$old/$top" "/tmp/$top"
    done
    exec {old}<&-
    mkdir -m 1777 /tmp/.X11-unix /tmp/.ICE-unix
    # Without systemd's folder gnome-shell does not look for logind, which this session lacks.
    [[ -d /run/systemd ]] && mount -t tmpfs tidemark-e2e-systemd /run/systemd
    return 0
}

_wl_end() {
    local status=$?
    # What the compositor and the desktop said, for a failure's report (e2e_dump prints the
    # .out files of the session's folder).
    if ((status != 0 && status != 77)) && [[ -d $E2E_SHOTS ]]; then
        mkdir -p "$E2E_SHOTS/logs"
        cp "$E2E_HOME"/*.out "$E2E_HOME"/*.log "$E2E_SHOTS/logs/" 2>/dev/null || true
        local log
        for log in "$E2E_HOME"/*.log; do
            [[ -f $log ]] || continue
            echo "--- $log" >&2
            tail -n 40 "$log" >&2
        done
    fi
    (exit $status)
    e2e_end
}

# wl_road NAME COMMAND…: runs COMMAND as one road of the session, as if it had the session to
# itself: in a subshell, with a home, a folder for its programs' output and a folder of
# screenshots of its own (E2E_SHOTS/road-NAME), and every process it started ended when it
# ends, however it ends. A road that fails says why, and what its programs said, as a scenario
# does; the session and the roads after it go on. True when the road passed.
wl_road() {
    local name=$1 began=$SECONDS status=0
    shift
    # Out of any condition, so that a command that fails in the road ends it as in a scenario.
    set +e
    (
        set -e
        E2E_HOME=$WL_SESSION/road-$name
        mkdir -p "$E2E_HOME"
        E2E_SHOTS=$WL_SHOTS/road-$name
        mkdir -p "$E2E_SHOTS"
        E2E_STEP=0
        E2E_PIDS=()
        e2e_use_places "$E2E_HOME/home"
        E2E_STORE=$XDG_DATA_HOME/tidemark/Tidemark.sqlite
        E2E_LOG=$XDG_STATE_HOME/tidemark/Tidemark.log
        E2E_SETTINGS=$XDG_CONFIG_HOME/tidemark/com.tidemark.Tidemark.settings.json
        trap _wl_road_end EXIT
        # The session's watchdog stays with the session's shell.
        trap - USR1
        "$@"
    )
    status=$?
    set -e
    if ((status == 0)); then
        e2e_say "the road $name passed in $((SECONDS - began)) s"
        return 0
    fi
    e2e_say "the road $name FAILED after $((SECONDS - began)) s (status $status)"
    return 1
}

_wl_road_end() {
    local status=$? pid
    for pid in "${E2E_PIDS[@]}"; do
        { kill -KILL "$pid" && wait "$pid"; } 2>/dev/null || true
    done
    if ((status == 0)) && e2e_sanitizer_reports; then
        status=1
    fi
    if ((status != 0)); then
        e2e_dump
        mkdir -p "$E2E_SHOTS/logs"
        cp "$E2E_HOME"/*.out "$E2E_HOME"/*.log "$XDG_STATE_HOME"/tidemark/*.log "$E2E_SHOTS/logs/" \
            2>/dev/null || true
    fi
    exit "$status"
}

# A session bus and a system bus of the session's own. The session bus finds services as a
# desktop's does (gnome-shell starts its notification service and dconf by activation); the
# system bus has none, so nothing of the machine's is asked.
_wl_buses() {
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
    export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/system_bus
    cat >"$E2E_HOME/system-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$XDG_RUNTIME_DIR/system_bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default"><allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/></policy>
</busconfig>
CONF
    e2e_start system-bus dbus-daemon --nofork --config-file="$E2E_HOME/system-bus.conf"
    e2e_start session-bus dbus-daemon --nofork --session --address="$DBUS_SESSION_BUS_ADDRESS"
    _wl_buses_up() { [[ -S $XDG_RUNTIME_DIR/bus && -S $XDG_RUNTIME_DIR/system_bus ]]; }
    e2e_wait 60 "the session's D-Bus buses" _wl_buses_up
}

# e2e_wait's command that also fails at once when the compositor has ended.
_wl_compositor_and() {
    e2e_running "$WL_COMPOSITOR_PID" || e2e_fail "the compositor ended (its output: compositor.out)"
    "$@" >/dev/null 2>&1
}

# Bounded: an X server whose window manager hangs answers nobody, and the wait must end.
_wl_x_managed() { timeout 10 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }

_wl_start_gnome() {
    export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome DESKTOP_SESSION=gnome
    local compositor=${E2E_GNOME_COMPOSITOR:-gnome-shell}
    command -v "$compositor" >/dev/null || compositor=mutter
    WL_GNOME_SHELL=0
    [[ $compositor == gnome-shell ]] && WL_GNOME_SHELL=1
    # The root's "logged in as a privileged user" banner would stand over the top of the screen
    # for its first seconds.
    gsettings set org.gnome.desktop.notifications show-banners false 2>/dev/null || true
    e2e_start compositor "$compositor" --headless --wayland --virtual-monitor \
        "${WL_SCREEN_WIDTH}x${WL_SCREEN_HEIGHT}" --wayland-display="$WAYLAND_DISPLAY" --sm-disable
    WL_COMPOSITOR_PID=$E2E_PID
    # mutter starts Xwayland on the first free display of the private /tmp, :0, with an
    # authority file of its own in the runtime folder.
    _wl_xwayland_up() {
        [[ -S /tmp/.X11-unix/X0 ]] && compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" >/dev/null
    }
    e2e_wait 120 "mutter's Xwayland on :0" _wl_compositor_and _wl_xwayland_up
    export DISPLAY=:0
    XAUTHORITY=$(compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" | head -n 1)
    export XAUTHORITY
    e2e_wait 120 "mutter managing Xwayland's windows" _wl_compositor_and _wl_x_managed
    e2e_say "$compositor and its Xwayland are up after $((SECONDS - WL_STARTED)) s"
    _wl_remote_desktop() {
        gdbus introspect --session --dest org.gnome.Mutter.RemoteDesktop \
            --object-path /org/gnome/Mutter/RemoteDesktop
    }
    e2e_wait 120 "mutter's RemoteDesktop interface" _wl_compositor_and _wl_remote_desktop
    # Screen casting (which absolute pointer motion needs) goes through pipewire.
    e2e_start pipewire pipewire
    e2e_wait 60 "pipewire" test -S "$XDG_RUNTIME_DIR/pipewire-0"
    _wl_start_input "$E2E_PYTHON" "$WL_LIB/mutter_input.py"
    if ((WL_GNOME_SHELL)); then
        # gnome-shell opens in the overview; the person leaves it with Escape.
        _wl_shell_ready() {
            gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
                --method org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive
        }
        e2e_wait 120 "gnome-shell on the bus" _wl_compositor_and _wl_shell_ready
        _wl_overview_closed() {
            [[ $(_wl_shell_ready 2>/dev/null) == *false* ]] && return 0
            wl_input "key Escape"
            return 1
        }
        e2e_wait 120 "gnome-shell leaving the overview" _wl_overview_closed
    fi
}

_wl_start_plasma() {
    export XDG_CURRENT_DESKTOP=KDE XDG_SESSION_DESKTOP=KDE DESKTOP_SESSION=plasmawayland
    export KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
    # The packaged kwin_wayland carries a file capability (cap_sys_resource) that containers may
    # refuse to run; a plain copy has none (cp does not copy the attribute) and needs none here.
    mkdir -p "$E2E_HOME/bin"
    cp "$(command -v kwin_wayland)" "$E2E_HOME/bin/kwin_wayland"
    # KWin lets the test's input and screenshots through without a desktop file of theirs.
    KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
        e2e_start compositor "$E2E_HOME/bin/kwin_wayland" --virtual \
        --width "$WL_SCREEN_WIDTH" --height "$WL_SCREEN_HEIGHT" --socket "$WAYLAND_DISPLAY" \
        --xwayland --no-lockscreen
    WL_COMPOSITOR_PID=$E2E_PID
    # KWin opens Xwayland's sockets itself, on the first free display of the private /tmp.
    e2e_wait 120 "KWin's Xwayland on :0" _wl_compositor_and test -S /tmp/.X11-unix/X0
    export DISPLAY=:0
    e2e_wait 120 "KWin managing Xwayland's windows" _wl_compositor_and _wl_x_managed
    e2e_say "KWin and its Xwayland are up after $((SECONDS - WL_STARTED)) s"
    # plasmashell's helpers, started by activation, need the displays.
    dbus-update-activation-environment DISPLAY WAYLAND_DISPLAY XDG_CURRENT_DESKTOP \
        XDG_SESSION_TYPE KDE_FULL_SESSION KDE_SESSION_VERSION 2>/dev/null || true
    QT_QPA_PLATFORM=wayland e2e_start plasmashell plasmashell --no-respawn
    WL_PLASMASHELL_PID=$E2E_PID
    _wl_plasma_ready() {
        e2e_running "$WL_PLASMASHELL_PID" || e2e_fail "plasmashell ended (its output: plasmashell.out)"
        local windows
        windows=$(wl_kwin_windows) || return 1
        grep -q '"desktopWindow": true' <<<"$windows" && grep -q '"dock": true' <<<"$windows"
    }
    e2e_wait 180 "plasmashell's desktop and panel" _wl_compositor_and _wl_plasma_ready
    _wl_start_input "$WL_KWIN_INPUT"
}

# KWin's managed windows, one JSON object a line (kwin.py).
wl_kwin_windows() { "$E2E_PYTHON" "$WL_LIB/kwin.py" windows "$WL_SESSION/compositor.out"; }

# --- A person's input ------------------------------------------------------------------------

# _wl_start_input PROGRAM…: the input program reads commands from a pipe of the session's
# and answers "done N …" in input.out.
_wl_start_input() {
    mkfifo "$WL_SESSION/input.fifo"
    exec {WL_INPUT_FD}<>"$WL_SESSION/input.fifo"
    "$@" <&"$WL_INPUT_FD" >>"$WL_SESSION/input.out" 2>&1 &
    WL_INPUT_PID=$!
    E2E_PIDS+=("$WL_INPUT_PID")
    echo 0 >"$WL_SESSION/input.sent"
    _wl_input_ready() {
        e2e_running "$WL_INPUT_PID" || e2e_fail "the input program ended: $(tail -n 3 "$WL_SESSION/input.out")"
        grep -q "^ready" "$WL_SESSION/input.out"
    }
    e2e_wait 120 "the compositor's input for the test" _wl_input_ready
}

# wl_input COMMAND…: each command as a person's hand (kwin_input.c lists them: move X Y,
# press/release/click left, key NAME…, type TEXT), sent in turn; returns once the compositor
# has taken the last one.
wl_input() {
    local command answered errors
    # Counted in the session's folder, not in a variable: each road runs in a subshell.
    WL_INPUT_SENT=$(cat "$WL_SESSION/input.sent" 2>/dev/null || echo 0)
    errors=$(grep -c "^error " "$WL_SESSION/input.out" || true)
    for command in "$@"; do
        echo "$command" >&"$WL_INPUT_FD"
        WL_INPUT_SENT=$((WL_INPUT_SENT + 1))
    done
    echo "$WL_INPUT_SENT" >"$WL_SESSION/input.sent"
    _wl_input_answered() {
        answered=$(grep -c -E "^(done|error) " "$WL_SESSION/input.out")
        ((answered >= WL_INPUT_SENT))
    }
    e2e_wait 120 "the compositor taking the input \"$*\"" _wl_input_answered
    if (($(grep -c "^error " "$WL_SESSION/input.out" || true) > errors)); then
        e2e_fail "input refused: $(grep "^error " "$WL_SESSION/input.out" | tail -n 1)"
    fi
}

# wl_within SECONDS COMMAND…: polls COMMAND until it succeeds (true) or SECONDS pass (false),
# for what a scenario reports among other faults instead of ending at once.
wl_within() {
    local deadline=$((SECONDS + $1))
    shift
    while ((SECONDS < deadline)); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

# wl_click_at X Y: the pointer there, a left click.
wl_click_at() { wl_input "move $1 $2" "click left"; }

# wl_click_program X Y: a left click on a window of the program (an X client): the press waits
# until Xwayland has the pointer there, as a person's hand rests before it clicks. (mutter hands
# a press that comes with the motion that entered a surface to the surface left behind.)
wl_click_program() {
    local x=$1 y=$2
    wl_input "move $x $y"
    _wl_pointer_there() { [[ $(xdotool getmouselocation 2>/dev/null) == "x:$x y:$y "* ]]; }
    e2e_wait 60 "the pointer at $x,$y over the program's window" _wl_pointer_there
    wl_input "click left"
}

# wl_pull X Y DY [SHOT]: presses at X,Y, moves DY px down in steps of 10 px, releases. Once
# 20 px down it waits until the program shows the pull (its overlay is mapped), moving the
# pointer a pixel to and fro meanwhile, as e2e_pull does: a program slow to follow gets the
# steps merged into one move otherwise. SHOT names a screenshot taken before the release.
wl_pull() {
    local x=$1 y=$2 dy=$3 shot=${4:-} at=0 step followed=0 nudge=0
    wl_input "move $x $y"
    # The press waits until Xwayland has the pointer there, as a person's hand rests on the
    # icon before it pulls: the compositor hands the pointer to the X surface it entered.
    _wl_pointer_there() { [[ $(xdotool getmouselocation 2>/dev/null) == "x:$x y:$y "* ]]; }
    e2e_wait 60 "the pointer at $x,$y over the program's window" _wl_pointer_there
    wl_input "press left"
    _wl_pull_shown() {
        e2e_shown "$E2E_PULL_TITLE" && return 0
        nudge=$((1 - nudge))
        wl_input "move $x $((y + at + nudge))"
        return 1
    }
    while ((at < dy)); do
        step=$((dy - at < 10 ? dy - at : 10))
        at=$((at + step))
        wl_input "move $x $((y + at))"
        if ((at >= 20 && !followed)); then
            e2e_wait 60 "the pull's overlay while the button is held" _wl_pull_shown
            wl_input "move $x $((y + at))"
            followed=1
        fi
    done
    [[ -n $shot ]] && e2e_shot "$shot"
    wl_input "release left"
}

# --- What the person sees ----------------------------------------------------------------------

# The compositor's screenshot of the whole screen as the next numbered step (replaces
# e2e_shot's, which sees X windows only).
e2e_shot() {
    E2E_STEP=$((E2E_STEP + 1))
    local file
    file=$(printf '%s/%02d-%s.png' "$E2E_SHOTS" "$E2E_STEP" "$1")
    case $WL_COMPOSITOR in
        gnome)
            ((WL_GNOME_SHELL)) || return 0 # bare mutter has no screenshot service
            timeout 60 gnome-screenshot -f "$file" >/dev/null 2>>"$WL_SESSION/screenshots.out" || true
            ;;
        plasma)
            timeout 60 "$E2E_PYTHON" "$WL_LIB/kwin.py" shot "$file" >/dev/null \
                2>>"$WL_SESSION/screenshots.out" || true
            ;;
    esac
}

# --- Another program: the witness ---------------------------------------------------------------

# wl_start_witness NAME [witness.py options…]: a native Wayland window recording what reaches
# it in $E2E_HOME/NAME.log (witness.py); waits until it is shown and has the keyboard focus.
# Its process id is in WL_WITNESS_PID, its log in WL_WITNESS_LOG.
wl_start_witness() {
    local name=$1
    shift
    WL_WITNESS_LOG=$E2E_HOME/$name.log
    : >"$WL_WITNESS_LOG"
    GDK_BACKEND=wayland e2e_start "$name" "$E2E_PYTHON" "$WL_LIB/witness.py" "$WL_WITNESS_LOG" \
        --title "$name" "$@"
    WL_WITNESS_PID=$E2E_PID
    _wl_witness_ready() {
        e2e_running "$WL_WITNESS_PID" || e2e_fail "the witness window ended: $(tail -n 3 "$E2E_HOME/$name.out")"
        grep -q "^shown" "$WL_WITNESS_LOG" && [[ $(grep "^focus" "$WL_WITNESS_LOG" | tail -n 1) == "focus in" ]]
    }
    e2e_wait 120 "the witness window shown with the keyboard focus" _wl_witness_ready
}

# The last value the witness recorded for KEY ("size", "maximized", "close-button").
wl_witness_last() { grep "^$1 " "$WL_WITNESS_LOG" | tail -n 1 | cut -d' ' -f2-; }
wl_witness_count() { grep -c "^$1" "$WL_WITNESS_LOG" || true; }
# The keys the witness recorded, in one line ("h e l l o").
wl_witness_keys() { sed -n 's/^key //p' "$WL_WITNESS_LOG" | tr '\n' ' ' | sed 's/ $//'; }

# --- The program ------------------------------------------------------------------------------

# The work area the window manager gives windows, from the root window: "X Y W H".
wl_work_area() {
    xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= //p' | tr -d ',' | awk '{ print $1, $2, $3, $4 }'
}

# The status strip's geometry "X Y W H" (X coordinates are the screen's under Xwayland).
wl_strip_geometry() {
    local bar X Y WIDTH HEIGHT SCREEN WINDOW
    bar=$(e2e_windows "$E2E_STRIP_TITLE" | head -n 1)
    [[ -n $bar ]] || return 1
    eval "$(xdotool getwindowgeometry --shell "$bar")"
    echo "$X $Y $WIDTH $HEIGHT"
}

# --- The desktop's notifications ----------------------------------------------------------------

# wl_watch_notifications: records what passes between programs and the desktop's notification
# server on the session bus (dbus-monitor) in $E2E_HOME/notifications.log: every Notify call
# and the server's ActionInvoked and ActivationToken signals.
wl_watch_notifications() {
    WL_NOTIFICATIONS_LOG=$E2E_HOME/notifications.log
    : >"$WL_NOTIFICATIONS_LOG"
    dbus-monitor --session \
        "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" \
        "type='signal',interface='org.freedesktop.Notifications'" \
        >>"$WL_NOTIFICATIONS_LOG" 2>&1 &
    E2E_PIDS+=("$!")
    _wl_monitoring() { grep -q "NameAcquired\|NameLost\|member=" "$WL_NOTIFICATIONS_LOG"; }
    e2e_wait 30 "dbus-monitor on the session bus" _wl_monitoring
}
# wl_notification_asked TEXT: a program asked the server to show a notification holding TEXT.
wl_notification_asked() { grep -q -F "\"$1\"" "$WL_NOTIFICATIONS_LOG"; }
# wl_notification_invoked: the server told of an action invoked on a notification (a click on
# it, or one of its buttons).
wl_notification_invoked() { grep -q "member=ActionInvoked" "$WL_NOTIFICATIONS_LOG"; }
# Where the desktop shows a new notification, "X Y", a point of its text (not of its buttons);
# fails while none shows. GNOME Shell's banner hangs from the middle of its top bar; Plasma's
# popup is a window of plasmashell's that KWin counts as a notification.
wl_notification_place() {
    case $WL_COMPOSITOR in
        gnome) echo "$((WL_SCREEN_WIDTH / 2)) 100" ;;
        plasma)
            wl_kwin_windows | "$E2E_PYTHON" -c '
import json, sys
for line in sys.stdin:
    w = json.loads(line)
    if w.get("notification"):
        x, y, width, height = w["frame"]
        print(x + width // 2, y + height // 3)
        sys.exit(0)
sys.exit(1)'
            ;;
    esac
}

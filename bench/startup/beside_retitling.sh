#!/usr/bin/env bash
# What other programs' windows cost the program at rest: under a window manager on a fresh
# virtual X display, it counts the voluntary context switches of all the program's threads
# (/proc/PID/task/*/status) over a window of time at rest, then again beside a window whose
# title another client sets 10 times a second (as a shell or a browser retitles its windows).
# Several programs (two builds, say) run one after the other in each round, each in a home
# and on a session bus of its own, so that a load on the machine falls on each alike:
#
#   bench/startup/beside_retitling.sh [-w SECONDS] [-n ROUNDS] [-m WM] PROGRAM...
#
#   bench/startup/beside_retitling.sh -m kwin_x11 /tmp/before/tidemark build/src/app/tidemark
#
# WM is xfwm4 (the default), kwin_x11 or openbox. Each program runs as at login
# (--launched-at-login): nothing shown but its status item, nothing counted down. Prints,
# per program, the median of the rounds at rest and beside the retitled window. With
# TIDEMARK_BENCH_TSV set, the medians are appended to that file as
# "startup/LABEL wake-ups at rest under WM" and "... beside a retitled window under WM"
# (per second), LABEL being TIDEMARK_BENCH_LABEL or the program's name.
set -euo pipefail

window=20
rounds=3
wm=xfwm4
usage() { sed -n '8,8p' "$0" | sed 's/^# *//' >&2; exit 2; }
while getopts "w:n:m:h" option; do
    case $option in
        w) window=$OPTARG ;;
        n) rounds=$OPTARG ;;
        m) wm=$OPTARG ;;
        *) usage ;;
    esac
done
shift $((OPTIND - 1))
[[ $# -ge 1 ]] || usage
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

if [[ -z ${TIDEMARK_RETITLING_INNER:-} ]]; then
    for tool in xvfb-run dbus-run-session xprop "$wm"; do
        command -v "$tool" >/dev/null || { echo "beside_retitling.sh: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
    done
    /usr/bin/python3 -c 'import Xlib' 2>/dev/null || { echo "beside_retitling.sh: python3-xlib is missing" >&2; exit 1; }
    programs=()
    for program in "$@"; do
        found=$(command -v "$program" || true)
        [[ -n $found ]] || { echo "beside_retitling.sh: no program $program" >&2; exit 1; }
        programs+=("$(realpath "$found")")
    done
    export TIDEMARK_RETITLING_INNER=1
    exec xvfb-run -a -s "-screen 0 1440x900x24" "$0" -w "$window" -n "$rounds" -m "$wm" "${programs[@]}"
fi

unset TIDEMARK_RETITLING_INNER TIDEMARK_EXIT_WHEN_SHOWN
export QT_QPA_PLATFORM=xcb LC_ALL=C
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

case $wm in
    xfwm4) xfwm4 --compositor=off >"$work/wm.log" 2>&1 & ;;
    kwin_x11) KWIN_COMPOSE=N kwin_x11 --replace >"$work/wm.log" 2>&1 & ;;
    openbox) openbox >"$work/wm.log" 2>&1 & ;;
    *) echo "beside_retitling.sh: unknown window manager $wm" >&2; exit 2 ;;
esac
pids+=($!)
# Ended at the end without a word from the shell.
disown $!
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
for _ in $(seq 600); do wm_ready && break; sleep 0.1; done
wm_ready || { echo "beside_retitling.sh: $wm did not start" >&2; cat "$work/wm.log" >&2; exit 1; }

# The neighbour: a plain window whose title changes 10 times a second.
cat >"$work/retitle.py" <<'PY'
import time
from Xlib import X, Xatom, display
d = display.Display()
w = d.screen().root.create_window(100, 100, 400, 200, 0, X.CopyFromParent)
name, utf8 = d.intern_atom("_NET_WM_NAME"), d.intern_atom("UTF8_STRING")
w.set_wm_name("neighbour")
w.map()
d.flush()
n = 0
while True:
    n += 1
    title = "neighbour %d" % n
    w.set_wm_name(title)
    w.change_property(name, utf8, 8, title.encode())
    d.flush()
    time.sleep(0.1)
PY

# The voluntary context switches of all of the process's threads.
switches() {
    local total=0 count
    for status in /proc/"$1"/task/*/status; do
        count=$(awk '/^voluntary_ctxt_switches:/ { print $2 }' "$status" 2>/dev/null || true)
        total=$((total + ${count:-0}))
    done
    echo "$total"
}
count_over_window() {
    local before after
    before=$(switches "$1")
    sleep "$window"
    after=$(switches "$1")
    echo $((after - before))
}

settings='{"com.tidemark.Tidemark.settings": {
    "onboarding": {"lastPresentedVersion": "1.2.5"},
    "whatsNew": {"lastPresentedVersion": "1.2.5"},
    "menubar": {"countdownIsEnabled": false, "progressBar": {"isEnabled": true, "opacity": 0.5}}}}'
bus=$root/tests/support/dbus/session-bus.conf

for round in $(seq "$rounds"); do
    i=0
    for program in "$@"; do
        i=$((i + 1))
        home=$work/home-$round-$i
        mkdir -p "$home/config/tidemark"
        printf '%s\n' "$settings" >"$home/config/tidemark/com.tidemark.Tidemark.settings.json"
        HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_STATE_HOME=$home/state \
            XDG_CACHE_HOME=$home/cache \
            dbus-run-session --config-file="$bus" -- "$program" --launched-at-login \
            >"$home/out.log" 2>&1 &
        session=$!
        pids+=("$session")
        # The program itself, under the session's bus daemon.
        pid=""
        for _ in $(seq 100); do
            pid=$(pgrep -n -P "$session" -x "$(basename "$program" | cut -c1-15)" || true)
            [[ -n $pid ]] && break
            sleep 0.1
        done
        [[ -n $pid ]] || { echo "beside_retitling.sh: $program did not start" >&2; cat "$home/out.log" >&2; exit 1; }
        sleep 3
        rest=$(count_over_window "$pid")
        /usr/bin/python3 "$work/retitle.py" &
        neighbour=$!
        pids+=("$neighbour")
        sleep 2
        beside=$(count_over_window "$pid")
        kill -TERM "$neighbour"
        wait "$neighbour" 2>/dev/null || true
        kill -TERM "$pid"
        wait "$session" 2>/dev/null || true
        echo "$i $rest $beside" >>"$work/counts"
        echo "round $round, $program: $rest at rest, $beside beside the retitled window (in $window s)" >&2
    done
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
i=0
for program in "$@"; do
    i=$((i + 1))
    rest=$(awk -v i="$i" '$1 == i { print $2 }' "$work/counts" | median)
    beside=$(awk -v i="$i" '$1 == i { print $3 }' "$work/counts" | median)
    echo "$program under $wm: voluntary context switches in $window s, median of $rounds rounds: $rest at rest, $beside beside a window retitled 10 times a second"
    if [[ -n ${TIDEMARK_BENCH_TSV:-} ]]; then
        label=${TIDEMARK_BENCH_LABEL:-$(basename "$program")}
        printf '%s\t%s\t%s\n' "startup/$label wake-ups at rest under $wm" \
            "$(awk -v n="$rest" -v w="$window" 'BEGIN { printf "%.2f", n / w }')" "/s" >>"$TIDEMARK_BENCH_TSV"
        printf '%s\t%s\t%s\n' "startup/$label wake-ups beside a retitled window under $wm" \
            "$(awk -v n="$beside" -v w="$window" 'BEGIN { printf "%.2f", n / w }')" "/s" >>"$TIDEMARK_BENCH_TSV"
    fi
done

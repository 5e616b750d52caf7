#!/usr/bin/env bash
# The pull's first frame and the card's arrival as the screen shows them, under a window
# manager and its compositor beside the bare X server, on a fresh Xvfb each.
#
#   bench/app/on_screen.sh [PULLS] [CONFIG…]
#
# CONFIG is one of: bare, kwin (kwin_x11, compositing on, its default), kwin-off (compositing
# suspended), xfwm4 (its compositor on), xfwm4-off, mutter (mutter --x11, which always
# composites), openbox (no compositor). Default: bare kwin xfwm4 mutter. Each prints the
# medians of PULLS pulls (default 10) from bench/app/on_screen.py. TIDEMARK_BIN names the
# program (default build/src/app/tidemark); QT_SCALE_FACTOR passes through. With
# TIDEMARK_BENCH_TSV set (bench/report), the medians are appended to that file as
# "on_screen/CONFIG [first_frame]", "[held]" and "[card]", in seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
app=$(realpath "${TIDEMARK_BIN:-$root/build/src/app/tidemark}")
pulls=${1:-10}
shift || true
configs=("$@")
((${#configs[@]})) || configs=(bare kwin xfwm4 mutter)

# The tests' own bus, with no services: nothing installed is started by activation.
bus_args=(--config-file="$root/tests/support/dbus/session-bus.conf")

run_one() {
    local config=$1 home
    home=$(mktemp -d)
    trap 'rm -rf "$home"' RETURN
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
        XDG_STATE_HOME=$home/state XDG_RUNTIME_DIR=$home/runtime \
        CONFIG=$config APP=$app PULLS=$pulls HERE=$root/bench/app \
        SETTINGS=$root/tests/e2e/onboarding_seen.json \
        xvfb-run -a -s "-screen 0 1440x900x24 +extension GLX" \
        dbus-run-session "${bus_args[@]}" -- bash -c '
            set -euo pipefail
            mkdir -p -m 700 "$XDG_RUNTIME_DIR"
            mkdir -p "$XDG_CONFIG_HOME/tidemark"
            cp "$SETTINGS" "$XDG_CONFIG_HOME/tidemark/com.tidemark.Tidemark.settings.json"
            wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
            cm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 && /usr/bin/python3 -c "
from Xlib import display; d = display.Display()
import sys; sys.exit(0 if d.get_selection_owner(d.intern_atom(\"_NET_WM_CM_S0\")) else 1)"; }
            compositing=0
            case $CONFIG in
                bare) ;;
                kwin) kwin_x11 --replace >"$HOME/wm.log" 2>&1 & compositing=1 ;;
                kwin-off) KWIN_COMPOSE=N kwin_x11 --replace >"$HOME/wm.log" 2>&1 & ;;
                xfwm4) xfwm4 --compositor=on >"$HOME/wm.log" 2>&1 & compositing=1 ;;
                xfwm4-off) xfwm4 --compositor=off >"$HOME/wm.log" 2>&1 & ;;
                mutter) mutter --x11 --replace >"$HOME/wm.log" 2>&1 & compositing=1 ;;
                openbox) openbox >"$HOME/wm.log" 2>&1 & ;;
                *) echo "on_screen: unknown configuration $CONFIG" >&2; exit 2 ;;
            esac
            if [[ $CONFIG != bare ]]; then
                for _ in $(seq 600); do wm_ready && break; sleep 0.1; done
                wm_ready || { echo "on_screen: $CONFIG did not start" >&2; cat "$HOME/wm.log" >&2; exit 1; }
            fi
            if ((compositing)); then
                for _ in $(seq 300); do cm_ready && break; sleep 0.1; done
                cm_ready || { echo "on_screen: $CONFIG does not composite here" >&2; exit 1; }
            fi
            QT_QPA_PLATFORM=xcb "$APP" --launched-at-login >"$HOME/app.log" 2>&1 &
            ON_SCREEN_LABEL=$CONFIG /usr/bin/python3 "$HERE/on_screen.py" --pulls "$PULLS" \
                | sed "s/^/$CONFIG: /"
            kill %% 2>/dev/null || true
        '
}

for config in "${configs[@]}"; do
    run_one "$config"
done

# Shared by the end-to-end scenarios: source it, then call e2e_begin "$@" first.
#
# Each scenario runs the real program on a virtual X display (xvfb-run) with a private
# session bus (dbus-run-session), in a temporary home of its own. The bus is the tests' own
# (tests/support/dbus/): it has no service directories of the machine, so nothing installed
# there (a desktop's notification server, say) is started by activation; the scenario starts
# what it needs, and only the accessibility bus's launcher is started on demand, for those
# that ask for it (e2e_require_atspi). Screenshots of each step
# go to $E2E_SHOTS (ctest sets it to a folder in the build tree) and stay there; the home,
# the program's output and log go away unless the scenario fails, when they are printed.
#
# Waits are for conditions, never fixed sleeps: `e2e_wait SECONDS what command…` polls the
# command until it succeeds, with limits generous enough for a loaded two-core machine.
#
# A failure is told so that it can be understood without running the scenario again: what was
# awaited and for how long, each step said before it (with the seconds since the scenario
# began), the end of the output of every program it started and of the program's log, and the
# folder of its screenshots (the last one taken at the failure). A scenario that runs out of
# the time ctest gives it (E2E_TIME_LIMIT, set by the tests' CMakeLists.txt a little under
# ctest's own limit) fails the same way, saying so, before ctest would kill it unheard.

E2E_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The tests' own bus configurations (a staged copy of the library names its own).
E2E_BUS_DIR=${E2E_BUS_DIR:-$E2E_LIB/../../support/dbus}
E2E_BUS_CONFIG=session-bus.conf
# The system's Python, which has the Debian packages python3-dbus and python3-gi (a Python of
# the user's own earlier on PATH may not).
E2E_PYTHON=/usr/bin/python3
[[ -x $E2E_PYTHON ]] || E2E_PYTHON=python3

# The program's windows found by their titles (the string tables' "…_window_title"), each as a
# pattern that matches the whole title: the status strip, the pull's blob, the new reminder's
# card and the scroll entry's card.
E2E_STRIP_TITLE='^Tidemark: Status Icon$'
E2E_PULL_TITLE='^Tidemark: Pulling a New Reminder$'
E2E_CARD_TITLE='^Tidemark: New Reminder$'
E2E_SCROLL_TITLE='^Tidemark: New Reminder by Scrolling$'

# e2e_require TOOL…: ends the scenario at once when a tool it needs is missing.
e2e_require() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "e2e: $tool is missing (scripts/setup installs what the tests need)" >&2
            exit 1
        fi
    done
}

# e2e_as_ordinary_user "$@": call before e2e_begin. Where the scenario runs as root, it runs
# again as an ordinary user (nobody): root passes every file mode, so a folder the user can't
# write, or a file another user can read, would go unseen. The first argument is the program.
#
# The checkout may stand where nobody can't enter (a `mktemp -d` folder, root's home): the
# scenarios, the bus configurations, the program and the modules it loads are staged in a
# folder of their own that every user can read, the run goes on from there, and the
# screenshots taken there are copied back to $E2E_SHOTS afterwards. Everything else the
# scenario makes is the ordinary user's own.
E2E_ORDINARY_UID=65534
E2E_ORDINARY_GID=65534

# e2e_stage_suppressions FOLDER: the suppression files a sanitizer build's options name are
# copied to FOLDER, and the options exported naming the copies, for a run that can't reach
# the checkout.
e2e_stage_suppressions() {
    local stage=$1 options fields i
    for options in TSAN_OPTIONS LSAN_OPTIONS ASAN_OPTIONS UBSAN_OPTIONS; do
        [[ ${!options:-} == *suppressions=* ]] || continue
        fields=()
        IFS=: read -r -a fields <<<"${!options}"
        for i in "${!fields[@]}"; do
            [[ ${fields[i]} == suppressions=* ]] || continue
            cp "${fields[i]#suppressions=}" "$stage/$options.supp"
            fields[i]="suppressions=$stage/$options.supp"
        done
        export "$options=$(IFS=:; echo "${fields[*]}")"
    done
}

e2e_as_ordinary_user() {
    [[ $(id -u) -eq 0 ]] || return 0
    e2e_require setpriv
    local program=${1:?e2e_as_ordinary_user: the program is the first argument}
    shift
    local source stage status=0
    source=$(cd "$E2E_LIB/.." && pwd)
    stage=$(mktemp -d "${TMPDIR:-/tmp}/tidemark-e2e-stage.XXXXXX")
    chmod 755 "$stage"
    mkdir -p "$stage/tests/support" "$stage/bin" "$stage/shots"
    cp -r "$source" "$stage/tests/e2e"
    cp -r "$E2E_BUS_DIR" "$stage/tests/support/dbus"
    cp "$program" "$stage/bin/tidemark"
    # The modules go where the program looks for them beside an installed copy of itself
    # (E2E_APP_MODULES: the built modules, `|` between them; E2E_APP_MODULE_DIR: their folder
    # relative to the program's, both set by the tests' CMakeLists.txt).
    if [[ -n ${E2E_APP_MODULES:-} ]]; then
        local module modules
        mkdir -p "$stage/bin/${E2E_APP_MODULE_DIR:?}"
        IFS='|' read -r -a modules <<<"$E2E_APP_MODULES"
        for module in "${modules[@]}"; do
            [[ -f $module ]] && cp "$module" "$stage/bin/$E2E_APP_MODULE_DIR/"
        done
    fi
    # A sanitizer build reads its suppressions as the ordinary user too.
    e2e_stage_suppressions "$stage"
    chmod -R a+rX "$stage"
    chown "$E2E_ORDINARY_UID:$E2E_ORDINARY_GID" "$stage/shots"
    local shots=${E2E_SHOTS:-}
    # A failure names the folder the screenshots are copied back to, not the staged one.
    E2E_SHOTS_SHOWN=${shots:-${E2E_SHOTS_SHOWN:-}} \
        E2E_SHOTS=$stage/shots E2E_BUS_DIR=$stage/tests/support/dbus \
        setpriv --reuid="$E2E_ORDINARY_UID" --regid="$E2E_ORDINARY_GID" --clear-groups \
        --inh-caps=-all -- "$stage/tests/e2e/$(basename "$0")" "$stage/bin/tidemark" "$@" \
        || status=$?
    if [[ -n $shots ]]; then
        mkdir -p "$shots"
        rm -f "$shots"/*.png
        cp "$stage"/shots/*.png "$shots"/ 2>/dev/null || true
    fi
    rm -rf "$stage"
    exit "$status"
}

# Re-runs the calling script inside Xvfb and a private session bus, unless it already is.
# Arguments: the script's own arguments. The screen is 1440x900 unless E2E_SCREEN names
# another (WIDTHxHEIGHTxDEPTH).
# The display comes from on_xvfb.sh beside this file.
e2e_begin() {
    if [[ -z ${TIDEMARK_E2E_INNER:-} ]]; then
        e2e_require Xvfb dbus-run-session dbus-send xdotool sqlite3 import
        if ! "$E2E_PYTHON" -c "import dbus, gi" 2>/dev/null; then
            echo "e2e: python3-dbus and python3-gi are missing (scripts/setup)" >&2
            exit 1
        fi
        XVFB_SCREEN=${E2E_SCREEN:-1440x900x24} TIDEMARK_E2E_INNER=1 \
            "$E2E_LIB/on_xvfb.sh" \
            dbus-run-session --config-file="$(cd "$E2E_BUS_DIR" && pwd)/$E2E_BUS_CONFIG" -- "$0" "$@"
        exit
    fi
    E2E_HOME=$(mktemp -d)
    E2E_PIDS=()
    E2E_MACHINE_SERVICES=$(e2e_machine_services)
    E2E_STEP=0
    E2E_NAME=$(basename "$0" .sh)
    E2E_SHOTS=${E2E_SHOTS:-$E2E_HOME/shots}
    mkdir -p "$E2E_SHOTS"
    rm -f "$E2E_SHOTS"/*.png
    trap e2e_end EXIT
    e2e_watchdog
    [[ -z $E2E_MACHINE_SERVICES ]] \
        || e2e_fail "the session bus would start what the machine has installed: $E2E_MACHINE_SERVICES"
    e2e_use_home "$E2E_HOME"
    # Any scenario runs under a window manager with E2E_WM set to its name (as below).
    if [[ -n ${E2E_WM:-} ]]; then
        e2e_window_manager "$E2E_WM"
    fi
}

# The names the session bus would start on demand beyond the bus itself and the accessibility
# bus's launcher, one a line: none on the tests' own bus.
e2e_machine_services() {
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.ListActivatableNames | tr -s ' \n' '\n' \
        | grep -v -x -e '' -e array -e '\[' -e '\]' -e org.freedesktop.DBus -e org.a11y.Bus || true
}

# Points every XDG place at `home`.
e2e_use_home() {
    local home=$1
    export XDG_RUNTIME_DIR=$home/runtime
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    e2e_use_places "$home"
}

# Points the home and the XDG places a program keeps its files in at `home`, and leaves the
# runtime folder (a session's buses and sockets) where it is.
e2e_use_places() {
    local home=$1
    export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data
    export XDG_STATE_HOME=$home/state XDG_CACHE_HOME=$home/cache
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME"
    export QT_QPA_PLATFORM=xcb
    unset TIDEMARK_EXIT_WHEN_SHOWN TIDEMARK_RUNNING_FOR_PREVIEWS TIDEMARK_CALENDARS_DIR
    E2E_STORE=$XDG_DATA_HOME/tidemark/Tidemark.sqlite
    E2E_LOG=$XDG_STATE_HOME/tidemark/Tidemark.log
    E2E_SETTINGS=$XDG_CONFIG_HOME/tidemark/com.tidemark.Tidemark.settings.json
}

# e2e_watchdog: where E2E_TIME_LIMIT is set, the scenario fails once it has run that many
# seconds, as any failed wait does (what it was doing, the programs' output, the screenshots).
# A limit, not a wait: nothing waits for it to pass. Called by e2e_begin.
E2E_BEGAN=$SECONDS
E2E_WATCHDOG=""
E2E_WAITING=""
e2e_watchdog() {
    E2E_BEGAN=$SECONDS
    [[ ${E2E_TIME_LIMIT:-} =~ ^[0-9]+$ ]] || return 0
    trap 'e2e_fail "the scenario ran out of its time ($E2E_TIME_LIMIT s; ctest would end it next)${E2E_WAITING:+, waiting for $E2E_WAITING}"' USR1
    local scenario=$BASHPID
    # Its own output goes nowhere, so that ctest never waits for it; the signal goes only to
    # the scenario that started it, while that scenario is its parent.
    (
        trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
        sleep "$E2E_TIME_LIMIT" &
        sleeper=$!
        wait "$sleeper"
        local me=$BASHPID
        [[ $(ps -o ppid= -p "$me" 2>/dev/null | tr -d ' ') == "$scenario" ]] \
            && kill -USR1 "$scenario"
    ) >/dev/null 2>&1 &
    E2E_WATCHDOG=$!
}

e2e_end() {
    local status=$?
    local pid
    if [[ -n $E2E_WATCHDOG ]]; then
        kill -TERM "$E2E_WATCHDOG" 2>/dev/null || true
        E2E_WATCHDOG=""
    fi
    for pid in "${E2E_PIDS[@]}"; do
        { kill -KILL "$pid" && wait "$pid"; } 2>/dev/null || true
    done
    # A sanitizer's report fails the scenario even where the program was killed or its exit
    # status not looked at.
    if [[ $status -eq 0 ]] && e2e_sanitizer_reports; then
        status=1
    fi
    if [[ $status -ne 0 ]]; then
        e2e_dump
    fi
    rm -rf "$E2E_HOME"
    exit $status
}

# What a sanitizer build reports in the output of any program the scenario started: printed,
# and true when there is any.
E2E_SANITIZER_REPORT='WARNING: ThreadSanitizer|ERROR: (Address|Leak|Thread)Sanitizer|ThreadSanitizer: failed|: runtime error: '
e2e_sanitizer_reports() {
    local file found=1
    for file in "$E2E_HOME"/*.out; do
        [[ -f $file ]] && grep -qE "$E2E_SANITIZER_REPORT" "$file" || continue
        echo "e2e: $E2E_NAME: a sanitizer report in $(basename "$file"):" >&2
        grep -E -A 60 "$E2E_SANITIZER_REPORT" "$file" | head -n 300 >&2
        found=0
    done
    return $found
}

e2e_dump() {
    local file shots=${E2E_SHOTS_SHOWN:-$E2E_SHOTS} last
    echo "e2e: $E2E_NAME failed after $((SECONDS - E2E_BEGAN)) s; what its programs said:" >&2
    for file in "$E2E_HOME"/*.out "$E2E_HOME"/notifications "$XDG_STATE_HOME"/tidemark/*.log; do
        [[ -f $file ]] || continue
        echo "--- $file (its last 80 lines)" >&2
        tail -n 80 "$file" >&2
    done
    last=$(ls "$E2E_SHOTS" 2>/dev/null | grep '\.png$' | tail -n 1)
    echo "--- screenshots: $shots ($(ls "$E2E_SHOTS" 2>/dev/null | grep -c '\.png$') of them${last:+, the last $last})" >&2
}

# The status is 1, or E2E_FAIL_STATUS where a scenario gives a failure a meaning of its own
# (a session that did not come up).
e2e_fail() {
    echo "e2e: $E2E_NAME: [$((SECONDS - E2E_BEGAN)) s] FAILED: $*" >&2
    e2e_shot failure
    exit "${E2E_FAIL_STATUS:-1}"
}

e2e_say() {
    echo "e2e: $E2E_NAME: [$((SECONDS - E2E_BEGAN)) s] $*"
}

# e2e_wait SECONDS WHAT COMMAND…: polls COMMAND until it succeeds; fails naming WHAT after
# SECONDS.
e2e_wait() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    E2E_WAITING=$what
    while ((SECONDS < deadline)); do
        if "$@"; then
            E2E_WAITING=""
            return 0
        fi
        sleep 0.1
    done
    "$@" || e2e_fail "$what: not within $seconds s"
    E2E_WAITING=""
}

# A screenshot of the whole screen as the next numbered step.
e2e_shot() {
    E2E_STEP=$((E2E_STEP + 1))
    local file
    file=$(printf '%s/%02d-%s.png' "$E2E_SHOTS" "$E2E_STEP" "$1")
    import -window root "$file" 2>/dev/null || true
}

# --- The program ----------------------------------------------------------------------

# e2e_start NAME PROGRAM [ARGS…]: starts it with its output in $E2E_HOME/NAME.out; the
# process id is in E2E_PID.
e2e_start() {
    local name=$1
    shift
    "$@" >>"$E2E_HOME/$name.out" 2>&1 &
    E2E_PID=$!
    E2E_PIDS+=("$E2E_PID")
}

e2e_running() { kill -0 "$1" 2>/dev/null; }
e2e_ended() { ! kill -0 "$1" 2>/dev/null; }

# Ends the program with SIGTERM and expects status 0.
e2e_stop() {
    local pid=$1
    kill -TERM "$pid"
    e2e_wait 30 "the program ending after SIGTERM" e2e_ended "$pid"
    local status=0
    wait "$pid" || status=$?
    [[ $status -eq 0 ]] || e2e_fail "exit status $status after SIGTERM"
}

# Ends the program at once, as a crash or a power cut would.
e2e_kill() {
    kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# --- Windows, pointer and keys ----------------------------------------------------------

# xdotool's search asks every window for its name, and Xlib ends it on the first window
# that vanished meanwhile (a window manager's frames come and go as windows change state):
# such a search is asked again rather than taken for "no window".
e2e_windows() {
    local out err tries=0
    while :; do
        err=$(mktemp)
        out=$(xdotool search --onlyvisible --name "$1" 2>"$err") || true
        if ! grep -q "X Error\|BadWindow\|BadDrawable" "$err" || ((++tries >= 5)); then
            rm -f "$err"
            break
        fi
        rm -f "$err"
    done
    [[ -n $out ]] && printf '%s\n' "$out"
    return 0
}
e2e_shown() { [[ -n $(e2e_windows "$1") ]]; }
e2e_hidden() { [[ -z $(e2e_windows "$1") ]]; }
e2e_status_bar_shown() { e2e_shown "$E2E_STRIP_TITLE"; }

# Waits for the status strip of a program that must keep running.
e2e_wait_for_status_bar() {
    local pid=$1
    _e2e_bar_or_end() { e2e_status_bar_shown || e2e_ended "$pid"; }
    e2e_wait 60 "the status bar" _e2e_bar_or_end
    e2e_running "$pid" || e2e_fail "the program ended before showing its status bar"
}

# e2e_pointer_to X Y: the pointer at a point of the screen when this returns. xdotool's
# mousemove --sync waits for the pointer to leave where it was, and, sent where the pointer
# already stands, waits 15 s for that: a pointer already there is left alone.
e2e_pointer_to() {
    local X="" Y="" SCREEN WINDOW
    eval "$(xdotool getmouselocation --shell 2>/dev/null)"
    [[ $X == "$1" && $Y == "$2" ]] || xdotool mousemove --sync "$1" "$2"
}

# e2e_click_at X Y: a left click at a point of the screen.
e2e_click_at() {
    e2e_pointer_to "$1" "$2"
    xdotool click 1
}

# e2e_click_in WINDOW_NAME X Y: a left click at a point of the first visible window so named.
e2e_click_in() {
    local window
    window=$(e2e_windows "$1" | head -n 1)
    [[ -n $window ]] || e2e_fail "no window named $1 to click in"
    # Where the window's inside stands on the screen, from the X server itself: xdotool's
    # getwindowgeometry takes a framed window's place in its frame for it under some window
    # managers (openbox).
    local x y
    read -r x y < <(xwininfo -id "$window" |
        awk '/Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF } END { print x, y }')
    e2e_click_at $((x + $2)) $((y + $3))
}

# e2e_keys KEY…: keys to whichever window has the keyboard focus.
e2e_keys() {
    xdotool key --delay 60 "$@"
}

# e2e_close_start_window PID STATUS NAME LINE…: expects every LINE in the output of program PID
# (started as NAME) while its start's window still shows, as a start from a terminal or a
# session whose window never closes has them; closes the window with Return, and expects the
# program to end with STATUS.
e2e_close_start_window() {
    local pid=$1 expected=$2 name=$3 line status=0
    shift 3
    _e2e_output_has() { grep -qF -- "$1" "$E2E_HOME/$name.out"; }
    for line in "$@"; do
        e2e_wait 30 "\"$line\" on the standard error while the window shows" _e2e_output_has "$line"
    done
    e2e_running "$pid" || e2e_fail "the program ended before its window was closed"
    e2e_keys Return
    e2e_wait 30 "the program ending after its window was closed" e2e_ended "$pid"
    wait "$pid" || status=$?
    [[ $status -eq $expected ]] || e2e_fail "exit status $status after the window, not $expected"
    for line in "$@"; do
        grep -qF -- "$line" "$E2E_HOME/$name.out" || e2e_fail "the standard error lacks \"$line\""
    done
}

# --- The store, the settings and the log ----------------------------------------------

e2e_sql() {
    sqlite3 -cmd ".timeout 10000" "$E2E_STORE" "$@"
}

# Seconds since 1970 as the store keeps them.
e2e_now() { date +%s.%N; }

# e2e_seed_reminder ID TITLE DUE_SECONDS: a reminder due at DUE_SECONDS (since 1970),
# written into a store the program made before.
e2e_seed_reminder() {
    local now
    now=$(e2e_now)
    e2e_sql "INSERT INTO CDReminder (identifier, title, startDate, dueDate, isCompleted)
             VALUES ('$1', '$2', $now, $3, 0)"
}

# e2e_start_ahead_of_due SEED NAME PROGRAM: starts the program with reminders that fall due
# soon after it has read them. The program notifies what falls due while it runs, not what fell
# due before its start, and a busy machine can take longer to start it than any lead chosen in
# advance: SEED DUE writes the reminders (it empties the store first), the first of them due at
# DUE; where the log says they were read less than a second before DUE, the program is ended
# and started again with twice the lead. The due time is left in E2E_DUE, the process in
# E2E_PID, the program's status bar shown.
e2e_start_ahead_of_due() {
    local seed=$1 name=$2 program=$3 lead=8 attempt stamp read_at
    for attempt in 1 2 3 4; do
        E2E_DUE=$(awk -v now="$(e2e_now)" -v lead=$lead 'BEGIN { printf "%.3f", now + lead }')
        "$seed" "$E2E_DUE"
        rm -f "$E2E_LOG"
        e2e_start "$name" "$program"
        e2e_wait_for_status_bar "$E2E_PID"
        e2e_wait 120 "the program reading its reminders" \
            e2e_log_has "remindersStore(items(read(result(success"
        stamp=$(grep -m1 -o "^[^ ]* .*remindersStore(items(read(result(success" "$E2E_LOG" |
            cut -d' ' -f1)
        read_at=$(date -d "$stamp" +%s.%N)
        awk -v read="$read_at" -v due="$E2E_DUE" 'BEGIN { exit !(read + 1 < due) }' && return 0
        ((attempt < 4)) || e2e_fail "the program read its reminders after they fell due, $attempt times"
        e2e_say "the reminders fell due before the program had read them (lead $lead s): again"
        e2e_stop "$E2E_PID"
        [[ -z ${E2E_NOTIFICATIONS:-} ]] || : >"$E2E_NOTIFICATIONS"
        lead=$((lead * 2))
    done
}

e2e_due_of() { e2e_sql "SELECT dueDate FROM CDReminder WHERE identifier = '$1'"; }
# e2e_due_is ID SECONDS: whether the reminder is due at SECONDS, to the millisecond. Compared as
# numbers: the store prints a due time without its trailing zeros (….120 as ….12).
e2e_due_is() {
    [[ $(e2e_sql "SELECT abs(dueDate - ($2)) < 0.0005 FROM CDReminder WHERE identifier = '$1'") == 1 ]]
}

# Settings in which onboarding and what's new of this version were seen already. Logging is on,
# as a person has it who reports what went wrong: the scenarios read what happened in the log,
# and with logging off nothing reaches it.
e2e_settings_seen() {
    mkdir -p "$(dirname "$E2E_SETTINGS")"
    cat >"$E2E_SETTINGS" <<'JSON'
{"com.tidemark.Tidemark.settings": {
    "logging": {"isEnabled": true},
    "onboarding": {"lastPresentedVersion": "1.2.5"},
    "whatsNew": {"lastPresentedVersion": "1.2.5"}}}
JSON
}

e2e_log_has() { [[ -f $E2E_LOG ]] && grep -q -- "$1" "$E2E_LOG"; }

# --- The notification server ------------------------------------------------------------

# Starts the test's notification server on the private bus; Notify calls are recorded in
# $E2E_NOTIFICATIONS, one JSON object a line.
e2e_notification_server() {
    E2E_NOTIFICATIONS=$E2E_HOME/notifications
    : >"$E2E_NOTIFICATIONS"
    e2e_start notification-server "$E2E_PYTHON" "$E2E_LIB/notification_server.py" "$E2E_NOTIFICATIONS"
    E2E_SERVER_PID=$E2E_PID
    e2e_wait 30 "the notification server" test -f "$E2E_NOTIFICATIONS.ready"
}

# The id of the last notification shown whose summary or body holds TEXT ("" when none).
e2e_notification_id() {
    "$E2E_PYTHON" - "$E2E_NOTIFICATIONS" "$1" <<'PY'
import json, sys
found = ""
for line in open(sys.argv[1]):
    n = json.loads(line)
    if sys.argv[2] in n["summary"] or sys.argv[2] in n["body"]:
        found = n["id"]
print(found)
PY
}

e2e_notification_shown() { [[ -n $(e2e_notification_id "$1") ]]; }

# The action keys of notification ID, space-separated, in their order.
e2e_notification_actions() {
    "$E2E_PYTHON" - "$E2E_NOTIFICATIONS" "$1" <<'PY'
import json, sys
for line in open(sys.argv[1]):
    n = json.loads(line)
    if str(n["id"]) == sys.argv[2]:
        keys = [key for key, label in n["actions"]]
print(" ".join(keys))
PY
}

# How notification ID shows the program: "icon NAME" (by its installed icon's name, NAME being
# the desktop entry's), "image WxH" (the picture itself, whole) or "none".
e2e_notification_icon() {
    "$E2E_PYTHON" - "$E2E_NOTIFICATIONS" "$1" <<'PY'
import json, sys
shown = "none"
for line in open(sys.argv[1]):
    n = json.loads(line)
    if str(n["id"]) != sys.argv[2]:
        continue
    image = n.get("image")
    if n.get("icon"):
        shown = "icon " + n["icon"] + (" (desktop entry " + n["desktop_entry"] + ")"
                                       if n["icon"] != n["desktop_entry"] else "")
    elif image and image["complete"] and image["channels"] == 4:
        shown = "image %dx%d" % (image["width"], image["height"])
print(shown)
PY
}

# What the user does on a notification: an action button.
e2e_invoke_action() {
    dbus-send --session --type=method_call --print-reply=literal \
        --dest=org.freedesktop.Notifications /org/freedesktop/Notifications \
        org.tidemark.E2E.InvokeAction "uint32:$1" "string:$2" >/dev/null
}

# Settings as after onboarding: seen, with notifications switched on (and logging, as above).
e2e_settings_notifying() {
    mkdir -p "$(dirname "$E2E_SETTINGS")"
    cat >"$E2E_SETTINGS" <<'JSON'
{"com.tidemark.Tidemark.settings": {
    "logging": {"isEnabled": true},
    "notifications": {"isEnabled": true},
    "onboarding": {"lastPresentedVersion": "1.2.5"},
    "whatsNew": {"lastPresentedVersion": "1.2.5"}}}
JSON
}

# Starts the program once so that it makes its store, and ends it.
e2e_make_store() {
    e2e_start make-store "$1"
    local pid=$E2E_PID
    e2e_wait_for_status_bar "$pid"
    e2e_wait 30 "the reminder store" test -f "$E2E_STORE"
    e2e_stop "$pid"
}

# Asks the running program to show its popover through a second start, and waits for it:
# once it shows, the running program's event loop has handled everything queued before.
e2e_popover_through_second_start() {
    local status=0
    timeout 60 "$1" >>"$E2E_HOME/second-start.out" 2>&1 || status=$?
    [[ $status -eq 0 ]] || e2e_fail "the second start ended with status $status"
    e2e_wait 60 "the popover of the running program" e2e_shown "^Tidemark$"
}

# e2e_float_between VALUE LOW HIGH: LOW <= VALUE <= HIGH as decimal numbers.
e2e_float_between() {
    awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v + 0 >= lo + 0 && v + 0 <= hi + 0) }'
}

# --- The accessibility bus --------------------------------------------------------------

# Before e2e_begin: ends the scenario unless pyatspi is there, gives the session bus the
# accessibility bus's launcher to start on demand, and asks Qt to speak to the accessibility
# bus (no desktop here turns it on).
e2e_require_atspi() {
    if [[ -z ${TIDEMARK_E2E_INNER:-} ]] && ! "$E2E_PYTHON" -c "import pyatspi" 2>/dev/null; then
        echo "e2e: pyatspi is missing; install python3-pyatspi and at-spi2-core (scripts/setup)" >&2
        exit 1
    fi
    E2E_BUS_CONFIG=session-bus-atspi.conf
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
}

# After e2e_begin, before the program starts: the accessibility bus, so that the program
# finds it as it starts.
e2e_start_atspi() {
    "$E2E_PYTHON" "$E2E_LIB/../atspi_find.py" "" >/dev/null 2>&1 || true
}

# e2e_atspi TEXT [ROLE]: the first showing accessible object whose name starts with TEXT
# (ROLE narrows it), as "x y width height" in E2E_FOUND; fails when there is none.
E2E_FOUND=""
e2e_atspi() { E2E_FOUND=$("$E2E_PYTHON" "$E2E_LIB/../atspi_find.py" "$@" 2>/dev/null); }
e2e_not_atspi() { ! e2e_atspi "$@"; }

# A click in the middle of the accessible object named so, once it shows.
e2e_click_named() {
    e2e_wait 60 "an accessible \"$1\"" e2e_atspi "$@"
    local x y w h
    read -r x y w h <<<"$E2E_FOUND"
    e2e_click_at $((x + w / 2)) $((y + h / 2))
}

# --- The status icon and the popover -----------------------------------------------------

# The status item's width without the countdown: the icon alone.
E2E_ICON_WIDTH=34

# The icon stands at the leading end of the status item, in the middle of its height (the
# countdown widens the item after it): E2E_ICON_X, E2E_ICON_Y.
e2e_locate_icon() {
    local bar X Y WIDTH HEIGHT SCREEN WINDOW
    bar=$(e2e_windows "$E2E_STRIP_TITLE" | head -n 1)
    [[ -n $bar ]] || e2e_fail "no status bar"
    eval "$(xdotool getwindowgeometry --shell "$bar")"
    E2E_ICON_X=$((X + E2E_ICON_WIDTH / 2))
    E2E_ICON_Y=$((Y + HEIGHT / 2))
}

# The pull's card open as large as the card: its window is mapped, a pixel large, from the
# press on, so being shown alone does not say the card is there to type into.
e2e_card_open() {
    local window WIDTH=0 HEIGHT=0 X Y SCREEN
    window=$(e2e_windows "$E2E_CARD_TITLE" | head -n 1)
    [[ -n $window ]] || return 1
    eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)"
    ((WIDTH >= 100 && HEIGHT >= 60))
}
e2e_popover_shown() { e2e_shown "^Tidemark$"; }
e2e_popover_hidden() { e2e_hidden "^Tidemark$"; }

# A menu or a combo box's list is one more window on screen, placed by the program itself
# (override-redirect): e2e_popup_open finds the one shown since e2e_windows_before_click (in
# E2E_POPUP), e2e_popup_closed waits for it to go. A tooltip is placed so too, and comes
# whenever the pointer rests on a button long enough (on a busy machine, between the click and
# the menu): it is no popup, and neither is a window that came meanwhile for the window
# manager to place (the welcome, a question).
_e2e_tooltip() { [[ $(xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null) == *_TOOLTIP* ]]; }
e2e_shown_windows() {
    local window
    for window in $(xdotool search --onlyvisible --name "" 2>/dev/null); do
        _e2e_tooltip "$window" || echo "$window"
    done | sort
}
E2E_BEFORE_CLICK=""
E2E_POPUP=""
# A tooltip shown: the pointer rested on a button. It takes a click where it stands (and only
# hides), so a click meant for what lies under it waits until it has gone.
e2e_no_tooltip() {
    local window
    for window in $(xdotool search --onlyvisible --name "" 2>/dev/null); do
        _e2e_tooltip "$window" && return 1
    done
    return 0
}
# e2e_click_clear X Y: a click at X Y once no tooltip stands in the way.
e2e_click_clear() {
    xdotool mousemove "$1" "$2"
    e2e_wait 30 "no tooltip over $1,$2" e2e_no_tooltip
    xdotool click 1
}
e2e_windows_before_click() { E2E_BEFORE_CLICK=$(e2e_shown_windows); }
e2e_popup_open() {
    local window
    E2E_POPUP=""
    for window in $(comm -13 <(echo "$E2E_BEFORE_CLICK") <(e2e_shown_windows)); do
        if xwininfo -id "$window" 2>/dev/null | grep -q "Override Redirect State: yes"; then
            E2E_POPUP=$window
            return 0
        fi
    done
    return 1
}
e2e_popup_closed() {
    [[ -n $E2E_POPUP ]] || e2e_fail "e2e_popup_closed before e2e_popup_open found a popup"
    ! e2e_shown_windows | grep -qx "$E2E_POPUP"
}

# e2e_more_menu first|last: a click on the first (Settings) or the last (Quit) item of the
# popover's "More" menu, the popover opened first where it is not. Needs AT-SPI.
e2e_more_menu() {
    e2e_open_popover
    e2e_windows_before_click
    e2e_click_named More push-button
    e2e_wait 60 "the \"More\" menu" e2e_popup_open
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$E2E_POPUP")"
    if [[ $1 == first ]]; then
        e2e_click_at $((X + WIDTH / 2)) $((Y + 12))
    else
        e2e_click_at $((X + WIDTH / 2)) $((Y + HEIGHT - 12))
    fi
}
e2e_settings_shown() { e2e_shown "^Tidemark [0-9]"; }
e2e_open_settings() {
    e2e_more_menu first
    e2e_wait 60 "the settings window" e2e_settings_shown
}

e2e_open_popover() {
    e2e_popover_shown && return 0
    e2e_locate_icon
    e2e_click_at "$E2E_ICON_X" "$E2E_ICON_Y"
    e2e_wait 60 "the popover after a click on the icon" e2e_popover_shown
}

e2e_close_popover() {
    e2e_popover_shown || return 0
    e2e_keys Escape
    e2e_wait 60 "the popover closing on Escape" e2e_popover_hidden
}

# e2e_pull DY [SHOT]: presses on the icon, moves DY px down in steps of at most 10 px, takes
# the screenshot SHOT when named, releases. A pull of 20 px or more waits, once it is 20 px
# down, until the program shows the pull (its overlay is mapped) before it goes on, moving
# the pointer a pixel to and fro meanwhile: a program slow to follow (a loaded machine, a
# sanitizer) has taken the pull up before the rest of it comes.
e2e_pull() {
    local dy=$1 shot=${2:-} y=0 step followed=0
    e2e_locate_icon
    e2e_pointer_to "$E2E_ICON_X" "$E2E_ICON_Y"
    xdotool mousedown 1
    _e2e_pull_shown() {
        e2e_shown "$E2E_PULL_TITLE" && return 0
        E2E_PULL_NUDGE=$((1 - E2E_PULL_NUDGE))
        xdotool mousemove "$E2E_ICON_X" $((E2E_ICON_Y + y + E2E_PULL_NUDGE))
        return 1
    }
    while ((y < dy)); do
        step=$((dy - y < 10 ? dy - y : 10))
        y=$((y + step))
        xdotool mousemove "$E2E_ICON_X" $((E2E_ICON_Y + y))
        if ((y >= 20 && !followed)); then
            E2E_PULL_NUDGE=0
            e2e_wait 60 "the pull's overlay while the button is held" _e2e_pull_shown
            xdotool mousemove "$E2E_ICON_X" $((E2E_ICON_Y + y))
            followed=1
        fi
    done
    # A look at the pull as it stands, before the release.
    [[ -n $shot ]] && e2e_shot "$shot"
    xdotool mouseup 1
}

# e2e_pull_into_list DIR LIST TITLE [TODOMAN]: pulls a reminder, types TITLE into its card and
# saves it; waits for a new .ics file titled TITLE in the list folder DIR and, with the todoman
# command given, for todoman to list it in LIST.
e2e_pull_into_list() {
    local dir=$1 list=$2 title=$3 todoman=${4:-} before
    before=$(find "$dir" -maxdepth 1 -name '*.ics' | wc -l)
    e2e_pull 100
    e2e_wait 60 "the reminder card after the pull" e2e_card_open
    xdotool type --delay 40 "$title"
    e2e_keys Return
    _e2e_has_file() {
        (($(find "$dir" -maxdepth 1 -name '*.ics' | wc -l) > before)) \
            && grep -rqs "SUMMARY:$title" "$dir"
    }
    e2e_wait 60 "an .ics file titled \"$title\" in the list" _e2e_has_file
    if [[ -n $todoman ]]; then
        _e2e_todoman_lists() { "$todoman" list "$list" 2>/dev/null | grep -q "$title"; }
        e2e_wait 60 "todoman listing \"$title\"" _e2e_todoman_lists
    fi
}

# --- The calendar task lists --------------------------------------------------------------

# Access to the task lists as a person granted it at an earlier start.
e2e_grant_task_lists() {
    mkdir -p "$XDG_STATE_HOME/tidemark"
    echo "reminders=fullAccess" >"$XDG_STATE_HOME/tidemark/eventstore-access"
}

# --- A window manager with workspaces -----------------------------------------------------

# e2e_window_manager NAME: starts NAME (xfwm4, kwin_x11, mutter or openbox) on the display as
# a person's desktop runs it, with its own configuration in the test's home and its default
# compositing, gives it four workspaces, and waits until it manages windows and switches
# workspaces when asked. Call it after e2e_begin, before the program starts.
e2e_window_manager() {
    E2E_WM=$1
    e2e_require wmctrl xprop
    "$E2E_PYTHON" -c "import Xlib" 2>/dev/null \
        || e2e_fail "python3-xlib is missing (scripts/setup installs it)"
    case $E2E_WM in
        xfwm4)
            e2e_require xfwm4
            # Xfce's settings daemon, as the session starts it: the bus of the test starts
            # nothing on demand.
            e2e_start xfconfd /usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd
            e2e_start wm xfwm4
            ;;
        kwin_x11) e2e_require kwin_x11; e2e_start wm kwin_x11 --replace ;;
        mutter) e2e_require mutter; e2e_start wm mutter --x11 --replace ;;
        openbox) e2e_require openbox; e2e_start wm openbox ;;
        *) e2e_fail "unknown window manager $E2E_WM" ;;
    esac
    E2E_WM_PID=$E2E_PID
    _e2e_wm_manages() {
        e2e_running "$E2E_WM_PID" || e2e_fail "$E2E_WM ended as it started"
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
    }
    e2e_wait 90 "$E2E_WM managing the screen" _e2e_wm_manages
    _e2e_four_workspaces() {
        [[ $(xprop -root _NET_NUMBER_OF_DESKTOPS 2>/dev/null) == *"= 4" ]] && return 0
        wmctrl -n 4
        return 1
    }
    e2e_wait 60 "four workspaces" _e2e_four_workspaces
    # A window manager that is still reading its configuration may undo a switch asked for
    # meanwhile: it is ready once a switch there and back holds.
    e2e_switch_workspace 1
    e2e_switch_workspace 0
    e2e_say "$E2E_WM manages the screen, with four workspaces"
}

# e2e_panel: Xfce's panel across the top of the screen (26 px, a clock in it) as Xfce's own
# first start makes it, reserving its band; waits until the work area leaves it free. After
# e2e_window_manager; beside another window manager than xfwm4, with Xfce's settings daemon
# started for it.
e2e_panel() {
    e2e_require xfce4-panel
    [[ ${E2E_WM:-} == xfwm4 ]] || e2e_start xfconfd /usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd
    local channel=$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml
    mkdir -p "$channel"
    cat >"$channel/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="26"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="clock"/>
  </property>
</channel>
XML
    e2e_start panel xfce4-panel --disable-wm-check
    _e2e_panel_reserves() {
        local top
        top=$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= [0-9]*, \([0-9]*\),.*/\1/p')
        [[ -n $top ]] && ((top >= 26))
    }
    e2e_wait 90 "the panel reserving the top of the screen" _e2e_panel_reserves
    e2e_say "xfce4-panel stands at the top"
}

# The workspace the user is on.
e2e_current_workspace() { xprop -root _NET_CURRENT_DESKTOP 2>/dev/null | sed -n 's/.*= //p'; }

# e2e_switch_workspace N: goes to workspace N (from 0) as the pager or a shortcut would, and
# waits until the window manager is there.
e2e_switch_workspace() {
    local n=$1
    _e2e_on_workspace() {
        [[ $(e2e_current_workspace) == "$n" ]] && return 0
        wmctrl -s "$n"
        return 1
    }
    e2e_wait 60 "workspace $n" _e2e_on_workspace
}

e2e_x11_probe() { "$E2E_PYTHON" "$E2E_LIB/x11_probe.py" "$@"; }

# e2e_probe_until SECONDS WHAT PROBE_ARGS…: polls x11_probe.py until it answers yes; fails
# with WHAT and what the probe printed last.
e2e_probe_until() {
    local seconds=$1 what=$2 out
    shift 2
    local deadline=$((SECONDS + seconds))
    while ! out=$(e2e_x11_probe "$@" 2>&1); do
        ((SECONDS < deadline)) || e2e_fail "$what: not within $seconds s${out:+: $out}"
        sleep 0.1
    done
}

# After a road, the state a person expects: no window of program PID kept on a workspace
# other than the current one, none shown but the status strip (and those whose names match
# the optional KEEP regular expression), no grab of the pointer or the keyboard held, and the
# pointer, moved over WINDOW (another program's, decimal id) when one is given, over that
# window and nothing of the program's. WHAT names the road in a failure.
e2e_nothing_left_behind() {
    local pid=$1 what=$2 window=${3:-} keep=${4:-}
    local keep_shown=$E2E_STRIP_TITLE
    [[ -n $keep ]] && keep_shown="$keep_shown|$keep"
    e2e_probe_until 30 "after $what, a window of the program on another workspace" \
        misplaced "$pid"
    e2e_probe_until 30 "after $what, a window of the program still shown" \
        shown "$pid" "$keep_shown"
    e2e_probe_until 30 "after $what, a grab still held" grabs
    if [[ -n $window ]]; then
        local X Y WIDTH HEIGHT SCREEN WINDOW
        eval "$(xdotool getwindowgeometry --shell "$window")"
        e2e_pointer_to $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
        e2e_probe_until 30 "after $what, the pointer over the other program's window" \
            pointer-in "$window"
    fi
}

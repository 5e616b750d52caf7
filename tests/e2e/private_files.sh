#!/usr/bin/env bash
# What the program keeps is its user's alone, whatever the umask, as an ordinary user meets it
# (as that user where the scenario runs as root, who would pass every file mode):
#   1. With umask 022 and logging on, a reminder pulled and typed: every file the program keeps
#      (store, its -wal and -shm, settings, usage statistics, the lock, the log, the waiting
#      notifications) is 0600 and its own folders 0700.
#   2. The same files and folders opened to everyone (0644, 0755), as an earlier version left
#      them: the next start narrows them all again.
#   3. Logging off: a reminder pulled and typed reaches no log file.
#   4. A fresh home of mode 0755 with a ~/.config of mode 0755 and no XDG variables: both keep
#      their modes; ~/.local, ~/.local/share and the program's own folders are made 0700.
#   5. The lock file closed to its own owner (mode 000): the start's window names it and the
#      command that opens it, and the program ends with status 3 without starting. A file of
#      the person's (0644) where the data folder must be is named there and keeps its mode.
#   6. Where the scenario runs as root: a data folder holding a lock file of root's (0600), as
#      a start under sudo leaves it. The start's window says it belongs to root, with the
#      chown command that makes it the person's own, and the program ends with status 3. The
#      same for a data folder of root's open to everyone (0777) with a store in it (0666):
#      writable, and still not used. And for a state folder of root's open to everyone, where
#      without a session bus and without XDG_RUNTIME_DIR the one-instance lock file would lie:
#      the start is refused before it opens or makes anything there, the log and that lock
#      file among it. Each refused start has the window's whole text, the chown command with
#      it, on its standard error while the window still shows.
#
#   tests/e2e/private_files.sh PATH_TO_TIDEMARK
set -euo pipefail

app=${1:?usage: private_files.sh PATH_TO_TIDEMARK}
source "$(dirname "$0")/lib/e2e.sh"
# Made by root before it takes the ordinary user's identity: a data folder of that user's with
# a lock file of root's in it.
if [[ $(id -u) -eq 0 && -z ${E2E_SUDO_LEFT:-} ]]; then
    E2E_SUDO_LEFT=$(mktemp -d /tmp/tidemark-sudo-left-XXXXXX)
    mkdir -p "$E2E_SUDO_LEFT/data/tidemark"
    : >"$E2E_SUDO_LEFT/data/tidemark/Tidemark.lock"
    chmod 600 "$E2E_SUDO_LEFT/data/tidemark/Tidemark.lock"
    chown "$E2E_ORDINARY_UID:$E2E_ORDINARY_GID" "$E2E_SUDO_LEFT" "$E2E_SUDO_LEFT/data" \
        "$E2E_SUDO_LEFT/data/tidemark"
    chmod 700 "$E2E_SUDO_LEFT/data/tidemark"
    # And a data folder of root's open to everyone, with a store planted in it for anyone.
    mkdir -p "$E2E_SUDO_LEFT/planted/tidemark"
    sqlite3 "$E2E_SUDO_LEFT/planted/tidemark/Tidemark.sqlite" "PRAGMA user_version = 0; VACUUM;"
    chmod 666 "$E2E_SUDO_LEFT/planted/tidemark/Tidemark.sqlite"
    chmod 777 "$E2E_SUDO_LEFT/planted/tidemark"
    chown "$E2E_ORDINARY_UID:$E2E_ORDINARY_GID" "$E2E_SUDO_LEFT/planted"
    # And a state folder of root's open to everyone.
    mkdir -p "$E2E_SUDO_LEFT/state/tidemark"
    chmod 777 "$E2E_SUDO_LEFT/state/tidemark"
    chown "$E2E_ORDINARY_UID:$E2E_ORDINARY_GID" "$E2E_SUDO_LEFT/state"
    export E2E_SUDO_LEFT
fi
e2e_as_ordinary_user "$@"
e2e_begin "$@"
umask 022
if [[ -n ${E2E_SUDO_LEFT:-} ]]; then
    trap 'e2e_status=$?; rm -rf "$E2E_SUDO_LEFT"; (exit $e2e_status); e2e_end' EXIT
fi

folders=("$XDG_DATA_HOME/tidemark" "$XDG_CONFIG_HOME/tidemark" "$XDG_STATE_HOME/tidemark")
# Each file and folder the program keeps with a mode other than the owner's alone, one a line.
open_to_others() {
    find "${folders[@]}" \( -type d ! -perm 700 \) -printf '%m %p\n' -o \
        \( -type f ! -perm 600 \) -printf '%m %p\n' 2>/dev/null
}
# Where they are not, the last look says which.
private() {
    E2E_OPEN=$(open_to_others)
    [[ -z $E2E_OPEN ]] || { echo "$E2E_OPEN" >"$E2E_HOME/open-to-others.out"; return 1; }
}
# pull_and_type TITLE: a reminder pulled from the icon, titled, saved.
pull_and_type() {
    e2e_pull 100
    xdotool type --delay 20 "$1"
    e2e_keys Return
    _saved() { [[ $(e2e_sql "SELECT count(*) FROM CDReminder WHERE title = '$1'" 2>/dev/null) == 1 ]]; }
    e2e_wait 60 "\"$1\" saved" _saved "$1"
}

# --- 1. Made under umask 022 ---------------------------------------------------------------

e2e_settings_notifying
e2e_notification_server
e2e_start app "$app" --launched-at-login
app_pid=$E2E_PID
e2e_wait_for_status_bar "$app_pid"
pull_and_type "Private doctor appointment"
e2e_wait 30 "the title in the log" e2e_log_has "Private doctor"
e2e_wait 30 "every file and folder its owner's alone" private
for kept in "$E2E_STORE" "$E2E_SETTINGS" "$E2E_LOG" "$XDG_DATA_HOME/tidemark/Tidemark.lock"; do
    [[ -f $kept ]] || e2e_fail "no $kept"
done
e2e_stop "$app_pid"
private || e2e_fail "open to others after the end: $(open_to_others)"
e2e_say "under umask 022 every file is 0600 and every folder 0700"

# --- 2. Left open by an earlier version --------------------------------------------------------

find "${folders[@]}" -type d -exec chmod 755 {} +
find "${folders[@]}" -type f -exec chmod 644 {} +
[[ -n $(open_to_others) ]] || e2e_fail "nothing could be opened to others"
e2e_start app2 "$app" --launched-at-login
app_pid=$E2E_PID
e2e_wait_for_status_bar "$app_pid"
e2e_wait 30 "every file and folder narrowed to its owner" private
e2e_stop "$app_pid"
private || e2e_fail "open to others after the end: $(open_to_others)"
e2e_say "files and folders left open to others are narrowed at start"

# --- 3. Logging off ------------------------------------------------------------------------

rm -f "$E2E_LOG"*
"$E2E_PYTHON" - "$E2E_SETTINGS" <<'PY'
import json, sys
path = sys.argv[1]
settings = json.load(open(path))
settings["com.tidemark.Tidemark.settings"]["logging"]["isEnabled"] = False
json.dump(settings, open(path, "w"))
PY
e2e_start app3 "$app" --launched-at-login
app_pid=$E2E_PID
e2e_wait_for_status_bar "$app_pid"
pull_and_type "Another private errand"
e2e_stop "$app_pid"
[[ ! -s $E2E_LOG ]] || e2e_fail "with logging off the log has: $(head -c 400 "$E2E_LOG")"
e2e_say "with logging off nothing reaches the log"

# --- 4. A fresh home, as a new account has it --------------------------------------------------

fresh=$E2E_HOME/fresh
mkdir -m 755 "$fresh" "$fresh/.config"
chmod 755 "$fresh" "$fresh/.config"
HOME=$fresh env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME \
    "$app" --launched-at-login >>"$E2E_HOME/fresh.out" 2>&1 &
app_pid=$!
E2E_PIDS+=("$app_pid")
e2e_wait_for_status_bar "$app_pid"
e2e_wait 30 "the store made in the fresh home" test -s "$fresh/.local/share/tidemark/Tidemark.sqlite"
e2e_stop "$app_pid"
mode_of() { stat -c %a "$1" 2>/dev/null || echo missing; }
for kept in "$fresh" "$fresh/.config"; do
    [[ $(mode_of "$kept") == 755 ]] || e2e_fail "$kept became $(mode_of "$kept"), not 755 as it was"
done
for made in "$fresh/.local" "$fresh/.local/share" "$fresh/.local/share/tidemark" \
    "$fresh/.config/tidemark"; do
    [[ $(mode_of "$made") == 700 ]] || e2e_fail "$made is $(mode_of "$made"), not 700"
done
e2e_say "a fresh home and its ~/.config keep 0755; every folder made in them is 0700"

# --- 5. The lock file closed to its owner ------------------------------------------------------

# start_refused NAME TEXT…: the program started as NAME shows the start's window instead of its
# status bar; closed, the program ends with status 3, every TEXT on its standard error.
start_refused() {
    local name=$1 window_title=${E2E_START_TITLE:-"Tidemark can't open its reminders"}
    shift
    e2e_start "$name" "$app" --launched-at-login
    local pid=$E2E_PID
    _window_or_end() { e2e_shown "^$window_title\$" || e2e_ended "$pid"; }
    e2e_wait 60 "the start's window" _window_or_end
    e2e_running "$pid" || e2e_fail "the program ended without a window: $(tail -n 5 "$E2E_HOME/$name.out")"
    e2e_hidden "$E2E_STRIP_TITLE" || e2e_fail "the status bar shows beside the window"
    window=$(e2e_windows "^$window_title\$" | head -n 1)
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    e2e_shot "$name"
    e2e_close_start_window "$pid" 3 "$name" "$window_title" "$@"
    grep -q "starting all the same" "$E2E_HOME/$name.out" \
        && e2e_fail "the start went on: $(grep "starting all the same" "$E2E_HOME/$name.out")"
    return 0
}

lock=$XDG_DATA_HOME/tidemark/Tidemark.lock
chmod 000 "$lock"
start_refused lock-closed "couldn't be opened: Permission denied." "“chmod u+rw ~/data/tidemark/Tidemark.lock”"
[[ $(mode_of "$lock") == 0 ]] || e2e_fail "the closed lock file became $(mode_of "$lock")"
chmod 600 "$lock"
e2e_say "a lock file that can't be opened is named with the command that opens it, and the start ends"

# A file of the person's where the data folder must be: named, and left as it is.
mkdir -p "$E2E_HOME/filed"
echo "the person's notes" >"$E2E_HOME/filed/tidemark"
chmod 644 "$E2E_HOME/filed/tidemark"
XDG_DATA_HOME=$E2E_HOME/filed start_refused file-in-place "A file stands where a folder must be: ~/filed/tidemark."
[[ $(mode_of "$E2E_HOME/filed/tidemark") == 644 ]] \
    || e2e_fail "the file in the data folder's place became $(mode_of "$E2E_HOME/filed/tidemark")"
e2e_say "a file where the data folder must be is named and keeps its mode"

# --- 6. A lock file a start under sudo left ------------------------------------------------

if [[ -n ${E2E_SUDO_LEFT:-} ]]; then
    export XDG_DATA_HOME=$E2E_SUDO_LEFT/data
    start_refused sudo-left "$E2E_SUDO_LEFT/data/tidemark/Tidemark.lock belongs to the user root" \
        "“sudo chown -R $(id -un): $E2E_SUDO_LEFT/data/tidemark/Tidemark.lock”"
    [[ $(find "$E2E_SUDO_LEFT/data/tidemark" -mindepth 1 | wc -l) -eq 1 ]] \
        || e2e_fail "the start wrote into the folder: $(ls -A "$E2E_SUDO_LEFT/data/tidemark")"
    e2e_say "a lock file of root's is named with the chown command, and the start ends"

    planted=$E2E_SUDO_LEFT/planted/tidemark
    XDG_DATA_HOME=$E2E_SUDO_LEFT/planted start_refused planted \
        "$planted belongs to the user root" "“sudo chown -R $(id -un): $planted”"
    [[ $(find "$planted" -mindepth 1 | wc -l) -eq 1 ]] \
        || e2e_fail "the start wrote into root's folder: $(ls -A "$planted")"
    e2e_say "a data folder of root's open to everyone is not used, writable as it is"

    # Without a session bus the one-instance lock would be made in the state folder, and the
    # log is kept there: refused first, nothing is opened or made in it.
    state=$E2E_SUDO_LEFT/state/tidemark
    E2E_START_TITLE="Tidemark can't start" XDG_DATA_HOME=$E2E_HOME/data \
        XDG_STATE_HOME=$E2E_SUDO_LEFT/state \
        DBUS_SESSION_BUS_ADDRESS=unix:path=$E2E_HOME/no-bus XDG_RUNTIME_DIR= \
        start_refused state-of-root "$state belongs to the user root" \
        "“sudo chown -R $(id -un): $state”"
    [[ -z $(find "$state" -mindepth 1) ]] \
        || e2e_fail "the refused start made something in root's state folder: $(ls -A "$state")"
    e2e_say "a state folder of root's gets nothing, not even the lock of a start without a bus"
else
    e2e_say "not run as root: no lock file of another user's can be made (section 6 skipped)"
fi
e2e_end

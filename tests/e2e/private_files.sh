#!/usr/bin/env bash
# What the program keeps is its user's alone, whatever the umask, as an ordinary user meets it
# (as that user where the scenario runs as root, who would pass every file mode):
#   1. With umask 022 and logging on, a reminder pulled and typed: every file the program keeps
#      (store, its -wal and -shm, settings, usage statistics, the lock, the log, the waiting
#      notifications) is 0600 and its own folders 0700.
#   2. The same files and folders opened to everyone (0644, 0755), as an earlier version left
#      them: the next start narrows them all again.
#   3. Logging off: a reminder pulled and typed reaches no log file.
#
#   tests/e2e/private_files.sh PATH_TO_TIDEMARK
set -euo pipefail

app=${1:?usage: private_files.sh PATH_TO_TIDEMARK}
source "$(dirname "$0")/lib/e2e.sh"
e2e_as_ordinary_user "$@"
e2e_begin "$@"
umask 022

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
e2e_end

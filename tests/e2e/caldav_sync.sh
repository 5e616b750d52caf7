#!/usr/bin/env bash
# The task lists synced with a CalDAV server, end to end: radicale on loopback holds one task
# list, "Groceries"; vdirsyncer keeps two vdir trees in step with it: the program's (under
# $XDG_DATA_HOME/calendars, pair "program") and a second one that todoman works on (pair
# "second"). The program runs with the task lists as its data source and that list chosen.
#   1. A reminder made by the drag road (a 100 px pull, a title, Return) reaches the server
#      and, synced down, the second tree: a VTODO with that SUMMARY, started within the test
#      and due 600 s after its start.
#   2. A task that todoman makes in the second tree, synced up and down again, shows in the
#      open popover of the running program (read over AT-SPI) without a restart.
#   3. A phone's weekly task in progress, with its own alarm 15 minutes before its due time
#      (as iOS writes it: UID, X-WR-ALARMUID, TRIGGER;VALUE=DATE-TIME), comes down and is
#      completed from the popover (Delete): on both trees, read with the calendar library
#      todoman uses and with todoman itself, the task stands at its next occurrence, open and
#      with no progress, the phone's alarm whole and still 15 minutes before it; the occurrence
#      done is a completed task beside it.
#   4. The phone adds a second alarm to the series (its own UID, a new revision), which comes
#      down; Ctrl+Z in the popover puts the series back at its occurrence on both trees, with the
#      phone's new alarm and its own first alarm at its time, and the occurrence done gone.
#   5. Completed again, then completed with todoman on the second tree (which ends the series
#      and starts another): Ctrl+Z leaves todoman's completion as it is, todoman lists one open
#      series, and the popover says the task was not undone.
#
#   tests/e2e/caldav_sync.sh PATH_TO_TIDEMARK
set -euo pipefail

app=${1:?usage: caldav_sync.sh PATH_TO_TIDEMARK}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/e2e.sh"

# Debian names todoman's command after the package; upstream calls it todo.
todoman=$(command -v todoman || command -v todo || true)
[[ -n $todoman ]] || e2e_require todoman
e2e_require radicale vdirsyncer
if ! "$E2E_PYTHON" -c "import icalendar" 2>/dev/null; then
    echo "e2e: python3-icalendar is missing (scripts/setup)" >&2
    exit 1
fi
e2e_require_atspi
e2e_begin "$@"

# Only loopback is reached, never through a proxy.
unset http_proxy https_proxy all_proxy HTTP_PROXY HTTPS_PROXY ALL_PROXY
export no_proxy=127.0.0.1,localhost NO_PROXY=127.0.0.1,localhost

drag_title="Call the plumber"
server_title="Pick up the parcel"
account=e2e-account
collection=groceries
program_list=$XDG_DATA_HOME/calendars/$account/$collection
second_root=$E2E_HOME/second
second_list=$second_root/$collection
server_user=tidemark

# --- The server -----------------------------------------------------------------------------

port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
free_port() {
    "$E2E_PYTHON" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Radicale on a free loopback port with a storage of its own. A port found free can be taken
# by another program before radicale binds it: then radicale ends, and another one is tried.
start_server() {
    for _ in 1 2 3 4 5; do
        port=$(free_port)
        cat >"$E2E_HOME/radicale.conf" <<CONF
[server]
hosts = 127.0.0.1:$port
[auth]
type = none
[rights]
type = owner_only
[storage]
filesystem_folder = $E2E_HOME/radicale
[web]
type = none
[logging]
level = warning
CONF
        e2e_start radicale radicale --config "$E2E_HOME/radicale.conf"
        server_pid=$E2E_PID
        _server_ready_or_ended() { port_taken "$port" || e2e_ended "$server_pid"; }
        e2e_wait 60 "radicale listening on port $port" _server_ready_or_ended
        if e2e_running "$server_pid"; then
            return 0
        fi
        wait "$server_pid" 2>/dev/null || true
    done
    e2e_fail "radicale did not start on loopback"
}

# server_request METHOD PATH [BODY]: one request with the test's user; prints the status.
server_request() {
    "$E2E_PYTHON" - "$port" "$server_user" "$@" <<'PY'
import base64, http.client, sys
port, user, method, path = sys.argv[1:5]
body = sys.argv[5].encode() if len(sys.argv) > 5 else None
connection = http.client.HTTPConnection("127.0.0.1", int(port), timeout=60)
headers = {"Authorization": "Basic " + base64.b64encode(f"{user}:{user}".encode()).decode()}
if body:
    headers["Content-Type"] = "application/xml; charset=utf-8"
connection.request(method, path, body=body, headers=headers)
print(connection.getresponse().status)
PY
}

start_server
status=$(server_request MKCALENDAR "/$server_user/$collection/" '<?xml version="1.0" encoding="utf-8"?>
<C:mkcalendar xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">
  <D:set><D:prop>
    <D:displayname>Groceries</D:displayname>
    <C:supported-calendar-component-set><C:comp name="VTODO"/></C:supported-calendar-component-set>
  </D:prop></D:set>
</C:mkcalendar>')
[[ $status == 201 ]] || e2e_fail "the server did not make the list: status $status"

# --- The two trees and vdirsyncer -----------------------------------------------------------

export VDIRSYNCER_CONFIG=$E2E_HOME/vdirsyncer.conf
cat >"$VDIRSYNCER_CONFIG" <<CONF
[general]
status_path = "$E2E_HOME/vdirsyncer-status/"

[storage server]
type = "caldav"
url = "http://127.0.0.1:$port/$server_user/"
username = "$server_user"
password = "$server_user"
item_types = ["VTODO"]

[storage program_vdir]
type = "filesystem"
path = "$XDG_DATA_HOME/calendars/$account/"
fileext = ".ics"

[storage second_vdir]
type = "filesystem"
path = "$second_root/"
fileext = ".ics"

[pair program]
a = "program_vdir"
b = "server"
collections = ["from b"]
metadata = ["displayname"]

[pair second]
a = "second_vdir"
b = "server"
collections = ["from b"]
metadata = ["displayname"]
CONF

# vdirsyncer ARGUMENT…: with nobody to answer a question, so that one that asks fails.
vdirsyncer_run() {
    vdirsyncer "$@" </dev/null >>"$E2E_HOME/vdirsyncer.out" 2>&1 \
        || e2e_fail "vdirsyncer $* failed (see vdirsyncer.out)"
}

# Lists that exist on both sides: discovery asks nothing. The list's name comes down from
# the server into both trees.
mkdir -p "$program_list" "$second_list"
echo "E2E account" >"$XDG_DATA_HOME/calendars/$account/displayname"
vdirsyncer_run discover program
vdirsyncer_run discover second
vdirsyncer_run metasync
[[ $(cat "$program_list/displayname" 2>/dev/null) == Groceries ]] \
    || e2e_fail "the list's name did not come down from the server"

cat >"$E2E_HOME/todoman.py" <<PY
path = "$second_root/*"
date_format = "%Y-%m-%d"
time_format = "%H:%M"
cache_path = "$E2E_HOME/todoman-cache.sqlite3"
PY
todoman_run() { "$todoman" --config "$E2E_HOME/todoman.py" "$@" </dev/null 2>>"$E2E_HOME/todoman.out"; }

# --- The program, on the task lists with the list chosen ------------------------------------

e2e_grant_task_lists
mkdir -p "$(dirname "$E2E_SETTINGS")"
cat >"$E2E_SETTINGS" <<JSON
{"com.tidemark.Tidemark.settings": {
    "onboarding": {"lastPresentedVersion": "1.2.5"},
    "whatsNew": {"lastPresentedVersion": "1.2.5"},
    "reminders": {
        "automaticRemoval": {"isEnabled": false, "date": $(($(date +%s) - 978307200))},
        "dataSource": "appleReminders",
        "selectedList": {"id": "$account/$collection", "title": "Groceries"}}}}
JSON

e2e_start_atspi
e2e_start app "$app" --launched-at-login
app_pid=$E2E_PID
e2e_wait_for_status_bar "$app_pid"
e2e_shot started

# --- 1. A reminder by the drag road reaches the server and the second tree ------------------

# ics_with FOLDER TITLE: the first .ics file in FOLDER whose SUMMARY is TITLE (its lines may
# end in CR LF, as iCalendar's do).
ics_with() { grep -lsE "^SUMMARY:$2"$'\r'"?$" "$1"/*.ics | head -n 1; }
has_ics_with() { [[ -n $(ics_with "$@") ]]; }

began=$(date +%s)
e2e_pull 100
e2e_wait 60 "the reminder card after the pull" e2e_card_open
xdotool type --delay 40 "$drag_title"
e2e_keys Return
e2e_wait 60 "an .ics file titled \"$drag_title\" in the program's list" \
    has_ics_with "$program_list" "$drag_title"
ended=$(date +%s)
e2e_shot dragged
[[ $(e2e_sql "SELECT count(*) FROM CDReminder WHERE title = '$drag_title'" 2>/dev/null || echo 0) == 0 ]] \
    || e2e_fail "the dragged reminder went into the local store"

vdirsyncer_run sync program
vdirsyncer_run sync second
second_file=$(ics_with "$second_list" "$drag_title")
[[ -n $second_file ]] || e2e_fail "no task titled \"$drag_title\" in the second tree"
# Its start and due time, read by the calendar library todoman uses.
"$E2E_PYTHON" - "$second_file" "$drag_title" "$began" "$ended" <<'PY' || e2e_fail "the synced task is wrong"
import sys
import icalendar
path, title, began, ended = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
todos = [c for c in icalendar.Calendar.from_ical(open(path, "rb").read()).walk("VTODO")]
assert len(todos) == 1, f"{len(todos)} tasks in {path}"
todo = todos[0]
assert str(todo["SUMMARY"]) == title, todo["SUMMARY"]
start = int(todo["DTSTART"].dt.timestamp())
due = int(todo["DUE"].dt.timestamp())
print(f"e2e: synced \"{title}\": start {start}, due {due} (test ran {began} … {ended})")
assert due - start == 600, f"due - start = {due - start} s, not 600"
assert began - 1 <= start <= ended, f"start {start} outside the test's {began} … {ended}"
PY
todoman_lists() { todoman_run --porcelain list | grep -q "\"summary\": \"$1\""; }
e2e_wait 60 "todoman listing \"$drag_title\" in the second tree" todoman_lists "$drag_title"
e2e_say "the dragged reminder reached the server and the second tree, due 600 s after its start"

# --- 2. A task made on the other side shows in the open popover -----------------------------

e2e_open_popover
e2e_wait 90 "\"$drag_title\" listed in the popover" e2e_atspi "$drag_title"
e2e_not_atspi "$server_title" || e2e_fail "\"$server_title\" is listed before it was made"
e2e_shot popover-before

todoman_run new --list Groceries --due "$(date -d '+3 hours' '+%Y-%m-%d %H:%M')" "$server_title" \
    >/dev/null || e2e_fail "todoman could not make the task"
has_ics_with "$second_list" "$server_title" || e2e_fail "todoman wrote no .ics file"
vdirsyncer_run sync second
vdirsyncer_run sync program
has_ics_with "$program_list" "$server_title" || e2e_fail "the task did not come down"

e2e_popover_shown || e2e_fail "the popover closed during the sync"
e2e_wait 90 "\"$server_title\" listed in the open popover" e2e_atspi "$server_title"
e2e_atspi "$drag_title" || e2e_fail "\"$drag_title\" left the popover"
e2e_shot popover-after
e2e_say "the task made on the other side shows in the open popover"

# --- 3. A phone's series with its own alarm goes on whole on both devices -------------------

series_title="Water the garden"
series_uid=7C1A0000-0000-4000-8000-00000000E2E1
# Due an hour ago, weekly: its next occurrence is a week later, at the same time in UTC.
due=$(($(date +%s) / 60 * 60 - 3600))
utc() { date -u -d "@$1" '+%Y%m%dT%H%M%SZ'; }
printf '%s\r\n' BEGIN:VCALENDAR VERSION:2.0 "PRODID:-//Apple Inc.//iOS 18.1//EN" BEGIN:VTODO \
    "CREATED:$(utc $((due - 86400)))" "DTSTAMP:$(utc $((due - 86400)))" \
    "DTSTART:$(utc "$due")" "DUE:$(utc "$due")" RRULE:FREQ=WEEKLY STATUS:IN-PROCESS \
    PERCENT-COMPLETE:40 "SUMMARY:$series_title" "UID:$series_uid" BEGIN:VALARM \
    UID:7C1A-E2E-ALARM X-WR-ALARMUID:7C1A-E2E-ALARM ACTION:DISPLAY DESCRIPTION:Reminder \
    "TRIGGER;VALUE=DATE-TIME:$(utc $((due - 900)))" END:VALARM END:VTODO END:VCALENDAR \
    >"$second_list/$series_uid.ics"
vdirsyncer_run sync second
vdirsyncer_run sync program
e2e_wait 90 "\"$series_title\" listed in the open popover" e2e_atspi "$series_title"
read -r row_x row_y _ _ <<<"$E2E_FOUND"
# A click on the row's time selects it; Delete waits until the row reads as selected.
xdotool mousemove $((row_x + 24)) $((row_y + 10)) click 1
e2e_wait 30 "the series' row selected by the click" e2e_atspi "$series_title" "" selected
xdotool key Delete
two_with_title() { [[ $(grep -lsE "^SUMMARY:$series_title"$'\r'"?$" "$program_list"/*.ics | wc -l) == 2 ]]; }
e2e_wait 60 "the occurrence done written beside the series" two_with_title
e2e_shot series-completed
vdirsyncer_run sync program
vdirsyncer_run sync second

# Both trees, as the calendar library todoman uses reads them.
for tree in "$program_list" "$second_list"; do
    "$E2E_PYTHON" - "$tree" "$series_uid" "$due" <<'PY' || e2e_fail "the series is wrong in $tree"
import glob, sys
import icalendar
folder, uid, due = sys.argv[1], sys.argv[2], int(sys.argv[3])
week = 7 * 86400
todos = [c for path in glob.glob(folder + "/*.ics")
         for c in icalendar.Calendar.from_ical(open(path, "rb").read()).walk("VTODO")]
series = [t for t in todos if str(t["UID"]) == uid]
assert len(series) == 1, f"{len(series)} tasks with the series' UID"
series = series[0]
assert int(series["DUE"].dt.timestamp()) == due + week, series["DUE"].to_ical()
assert "PERCENT-COMPLETE" not in series and "COMPLETED" not in series, series.to_ical()
assert str(series.get("STATUS", "NEEDS-ACTION")) == "NEEDS-ACTION", series["STATUS"]
alarms = series.walk("VALARM")
assert len(alarms) == 1, f"{len(alarms)} alarms"
alarm = alarms[0]
assert str(alarm["UID"]) == "7C1A-E2E-ALARM" and str(alarm["X-WR-ALARMUID"]) == "7C1A-E2E-ALARM"
assert str(alarm["DESCRIPTION"]) == "Reminder", alarm["DESCRIPTION"]
trigger = int(alarm["TRIGGER"].dt.timestamp())
assert trigger == due + week - 900, f"the alarm rings at {trigger}, not 15 minutes before"
done = [t for t in todos if str(t["SUMMARY"]) == str(series["SUMMARY"]) and t is not series]
assert len(done) == 1 and str(done[0]["STATUS"]) == "COMPLETED", [t.to_ical() for t in done]
print(f"e2e: {folder}: the series is due a week on, its alarm whole 15 minutes before it")
PY
done

# And with todoman, on each tree: the next occurrence open, no progress.
cat >"$E2E_HOME/todoman-program.py" <<PY
path = "$(dirname "$program_list")/*"
date_format = "%Y-%m-%d"
time_format = "%H:%M"
cache_path = "$E2E_HOME/todoman-program-cache.sqlite3"
PY
for config in "$E2E_HOME/todoman.py" "$E2E_HOME/todoman-program.py"; do
    "$todoman" --config "$config" --porcelain list </dev/null 2>>"$E2E_HOME/todoman.out" \
        | "$E2E_PYTHON" -c '
import json, sys
title, due = sys.argv[1], int(sys.argv[2])
tasks = [t for t in json.load(sys.stdin) if t["summary"] == title]
assert len(tasks) == 1, tasks
assert tasks[0]["due"] == due + 7 * 86400, tasks[0]
assert not tasks[0]["percent"], tasks[0]
' "$series_title" "$due" || e2e_fail "todoman over $config lists the series wrongly"
done
e2e_say "the phone's series went on whole, its alarm and lead kept, on both trees"

# --- 4. An alarm the phone adds after the completion stays through Ctrl+Z -------------------

second_series=$(grep -lsE "^UID:$series_uid"$'\r'"?$" "$second_list"/*.ics | head -n 1)
[[ -n $second_series ]] || e2e_fail "no file of the series in the second tree"
"$E2E_PYTHON" - "$second_series" <<'PY' || e2e_fail "the phone could not add its alarm"
import sys
path = sys.argv[1]
text = open(path, newline="").read()
newline = "\r\n" if "\r\n" in text else "\n"
lines = text.split(newline)
# As the phone writes a change: a new revision, a second alarm with a UID of its own.
sequence = [i for i, line in enumerate(lines) if line.startswith("SEQUENCE:")]
if sequence:
    lines[sequence[0]] = "SEQUENCE:%d" % (int(lines[sequence[0]][9:]) + 1)
else:
    lines.insert(lines.index("BEGIN:VTODO") + 1, "SEQUENCE:1")
end = lines.index("END:VTODO")
lines[end:end] = ["BEGIN:VALARM", "UID:7C1A-E2E-ALARM-2", "X-WR-ALARMUID:7C1A-E2E-ALARM-2",
                  "ACTION:DISPLAY", "DESCRIPTION:Reminder", "TRIGGER:-PT1H", "END:VALARM"]
open(path + ".new", "w", newline="").write(newline.join(lines))
PY
mv "$second_series.new" "$second_series"
vdirsyncer_run sync second
vdirsyncer_run sync program
grep -qs "UID:7C1A-E2E-ALARM-2" "$program_list"/*.ics || e2e_fail "the phone's alarm did not come down"
e2e_popover_shown || e2e_open_popover
e2e_wait 60 "\"$series_title\" listed" e2e_atspi "$series_title"
xdotool key ctrl+z
back_in_place() {
    "$E2E_PYTHON" - "$program_list" "$series_uid" "$due" <<'PY'
import glob, sys
import icalendar
folder, uid, due = sys.argv[1], sys.argv[2], int(sys.argv[3])
todos = [c for path in glob.glob(folder + "/*.ics")
         for c in icalendar.Calendar.from_ical(open(path, "rb").read()).walk("VTODO")]
series = [t for t in todos if str(t["UID"]) == uid]
sys.exit(0 if len(series) == 1 and int(series[0]["DUE"].dt.timestamp()) == due else 1)
PY
}
e2e_wait 60 "Ctrl+Z putting the series back at its occurrence" back_in_place
e2e_shot undone-with-the-phones-alarm
vdirsyncer_run sync program
vdirsyncer_run sync second
for tree in "$program_list" "$second_list"; do
    "$E2E_PYTHON" - "$tree" "$series_uid" "$due" <<'PY' || e2e_fail "the undone series is wrong in $tree"
import glob, sys
import icalendar
folder, uid, due = sys.argv[1], sys.argv[2], int(sys.argv[3])
todos = [c for path in glob.glob(folder + "/*.ics")
         for c in icalendar.Calendar.from_ical(open(path, "rb").read()).walk("VTODO")]
series = [t for t in todos if str(t["UID"]) == uid]
assert len(series) == 1, f"{len(series)} tasks with the series' UID"
series = series[0]
assert int(series["DUE"].dt.timestamp()) == due, series["DUE"].to_ical()
assert int(series["PERCENT-COMPLETE"]) == 40, series.to_ical()
alarms = {str(a["UID"]): a for a in series.walk("VALARM")}
assert set(alarms) == {"7C1A-E2E-ALARM", "7C1A-E2E-ALARM-2"}, sorted(alarms)
assert int(alarms["7C1A-E2E-ALARM"]["TRIGGER"].dt.timestamp()) == due - 900
assert alarms["7C1A-E2E-ALARM-2"]["TRIGGER"].to_ical() == b"-PT1H"
assert int(series["SEQUENCE"]) >= 2, series.to_ical()
done = [t for t in todos if str(t["SUMMARY"]) == str(series["SUMMARY"]) and t is not series]
assert not done, [t.to_ical() for t in done]
print(f"e2e: {folder}: the series is back at its occurrence with both alarms")
PY
done
e2e_say "Ctrl+Z put the series back on both trees, the phone's new alarm kept"

# --- 5. A series todoman completed since is not reopened by Ctrl+Z -------------------------

e2e_wait 60 "\"$series_title\" listed" e2e_atspi "$series_title"
read -r row_x row_y _ _ <<<"$E2E_FOUND"
xdotool mousemove $((row_x + 24)) $((row_y + 10)) click 1
e2e_wait 30 "the series' row selected by the click" e2e_atspi "$series_title" "" selected
xdotool key Delete
e2e_wait 60 "the occurrence done written beside the series" two_with_title
vdirsyncer_run sync program
vdirsyncer_run sync second
series_id=$(todoman_run --porcelain list | "$E2E_PYTHON" -c '
import json, sys
print([t["id"] for t in json.load(sys.stdin) if t["summary"] == sys.argv[1]][0])
' "$series_title") || e2e_fail "todoman does not list the series"
todoman_run done "$series_id" >/dev/null || e2e_fail "todoman could not complete the series"
vdirsyncer_run sync second
vdirsyncer_run sync program
ended=$(grep -lsE "^UID:$series_uid"$'\r'"?$" "$program_list"/*.ics | head -n 1)
grep -qs "^STATUS:COMPLETED" "$ended" || e2e_fail "todoman's completion did not come down"
ended_sum=$(sha1sum "$ended")
xdotool key ctrl+z
e2e_wait 60 "the popover saying \"$series_title\" was not undone" \
    e2e_atspi "“$series_title” not undone."
e2e_shot undo-left-todomans-completion
[[ $(sha1sum "$ended") == "$ended_sum" ]] || e2e_fail "Ctrl+Z wrote over todoman's completion"
vdirsyncer_run sync program
vdirsyncer_run sync second
open_series=$(todoman_run --porcelain list | "$E2E_PYTHON" -c '
import json, sys
print(len([t for t in json.load(sys.stdin) if t["summary"] == sys.argv[1]]))
' "$series_title")
[[ $open_series == 1 ]] || e2e_fail "todoman lists $open_series open series of \"$series_title\""
e2e_say "Ctrl+Z left todoman's completion, and the popover said so"

e2e_stop "$app_pid"

#!/usr/bin/env bash
# All-day tasks notified on their day, by the real program, started in the morning, the
# afternoon or the evening of that day. The task list holds four all-day tasks as phones write
# them: two due today (tasks.org's `DUE;VALUE=DATE` alone; iOS's `DTSTART;VALUE=DATE` and
# `DUE;VALUE=DATE`), one due tomorrow and one due yesterday.
#
#   morning    (about 07:00): nothing shows at the start; today's two wait for 09:00 today, and
#              tomorrow's for 09:00 tomorrow; none waits for a midnight.
#   afternoon  (about 13:00): today's two show at once, each once; tomorrow's waits for 09:00
#              tomorrow; yesterday's never shows. A snooze of one shows it again a minute
#              later and leaves its file as it was, and a restart shows neither again.
#   evening    (about 21:00): as in the afternoon, without the snooze.
#
# The zone is chosen so that it is that hour there when the scenario runs. That nothing more
# shows is read after a timed task written later fell due: the centre shows what is due in the
# order it falls due, so a notification made at a start comes before it.
#
#   tests/e2e/allday_notifications.sh PATH_TO_TIDEMARK morning|afternoon|evening
set -euo pipefail

app=${1:?usage: allday_notifications.sh PATH_TO_TIDEMARK morning|afternoon|evening}
mode=${2:?usage: allday_notifications.sh PATH_TO_TIDEMARK morning|afternoon|evening}
case $mode in
    morning) hour=7 ;;
    afternoon) hour=13 ;;
    evening) hour=21 ;;
    *) echo "allday_notifications.sh: no such start as \"$mode\"" >&2; exit 2 ;;
esac
source "$(dirname "$0")/lib/e2e.sh"
e2e_begin "$@"

# A zone without daylight-saving time where it is now within half an hour of that hour.
TZ=$("$E2E_PYTHON" - "$hour" <<'PY'
import sys
from datetime import datetime
from zoneinfo import ZoneInfo
# One for each hour from UTC-10 to UTC+14: one is never more than half an hour from any hour.
zones = ["Pacific/Honolulu", "Pacific/Gambier", "Pacific/Pitcairn", "America/Phoenix",
         "America/Regina", "America/Bogota", "America/La_Paz", "America/Sao_Paulo",
         "Atlantic/South_Georgia", "Atlantic/Cape_Verde", "UTC", "Africa/Lagos",
         "Africa/Johannesburg", "Europe/Moscow", "Asia/Dubai", "Asia/Tashkent", "Asia/Kolkata",
         "Asia/Dhaka", "Asia/Bangkok", "Asia/Shanghai", "Asia/Tokyo", "Australia/Brisbane",
         "Pacific/Guadalcanal", "Pacific/Tarawa", "Pacific/Tongatapu", "Pacific/Kiritimati"]
wanted = int(sys.argv[1])
def away(zone):
    now = datetime.now(ZoneInfo(zone))
    return abs(now.hour + now.minute / 60 - wanted)
print(min(zones, key=away))
PY
)
export TZ
e2e_say "started at $(date '+%H:%M') in $TZ"

lists=$XDG_DATA_HOME/calendars
list_dir=$lists/e2e-account/tasks
mkdir -p "$list_dir"
echo "E2E account" >"$lists/e2e-account/displayname"
echo "Tasks" >"$list_dir/displayname"

day() { date -d "$1" +%Y%m%d; }
made="CREATED:$(day '3 days ago')T060000Z"
tasks_org() { # UID TITLE DAY: a due date alone, as tasks.org writes it through DAVx5
    printf '%s\r\n' BEGIN:VCALENDAR VERSION:2.0 "PRODID:+//IDN bitfire.at//ical4android (org.tasks)" \
        BEGIN:VTODO "UID:$1" "DTSTAMP:$(day '3 days ago')T060000Z" "$made" "SUMMARY:$2" \
        STATUS:NEEDS-ACTION "DUE;VALUE=DATE:$(day "$3")" END:VTODO END:VCALENDAR \
        >"$list_dir/$1.ics"
}
ios() { # UID TITLE DAY: a start and a due on the same date, as iOS writes an all-day reminder
    printf '%s\r\n' BEGIN:VCALENDAR VERSION:2.0 "PRODID:-//Apple Inc.//iOS 17.4//EN" \
        CALSCALE:GREGORIAN BEGIN:VTODO "$made" "DTSTAMP:$(day '3 days ago')T060000Z" \
        "DTSTART;VALUE=DATE:$(day "$3")" "DUE;VALUE=DATE:$(day "$3")" SEQUENCE:0 \
        STATUS:NEEDS-ACTION "SUMMARY:$2" "UID:$1" END:VTODO END:VCALENDAR >"$list_dir/$1.ics"
}
timed() { # UID TITLE SECONDS: due that many seconds from now
    printf '%s\r\n' BEGIN:VCALENDAR VERSION:2.0 PRODID:-//e2e//EN BEGIN:VTODO "UID:$1" \
        "DTSTAMP:$(date -u +%Y%m%dT%H%M%SZ)" "SUMMARY:$2" STATUS:NEEDS-ACTION \
        "DUE:$(date -u -d "+$3 seconds" +%Y%m%dT%H%M%SZ)" END:VTODO END:VCALENDAR \
        >"$list_dir/$1.ics"
}
tasks_org bins "Put the bins out" today
ios plants "Water the plants" today
tasks_org rent "Pay the rent" tomorrow
ios books "Return the books" yesterday
bins_sum=$(sha1sum "$list_dir/bins.ics")

e2e_notification_server
e2e_grant_task_lists
mkdir -p "$(dirname "$E2E_SETTINGS")"
cat >"$E2E_SETTINGS" <<JSON
{"com.tidemark.Tidemark.settings": {
    "logging": {"isEnabled": true},
    "notifications": {"isEnabled": true},
    "onboarding": {"lastPresentedVersion": "1.2.5"},
    "whatsNew": {"lastPresentedVersion": "1.2.5"},
    "reminders": {
        "dataSource": "appleReminders",
        "selectedList": {"id": "e2e-account/tasks", "title": "Tasks"}}}}
JSON

# How many notifications the server was asked to show with TEXT as their body.
shown_count() {
    "$E2E_PYTHON" - "$E2E_NOTIFICATIONS" "$1" <<'PY'
import json, sys
print(sum(1 for line in open(sys.argv[1]) if json.loads(line)["body"] == sys.argv[2]))
PY
}
shown_times() { [[ $(shown_count "$1") -ge $2 ]]; }
# The pending notifications the program keeps, one "<body> <due, seconds since 1970>" a line.
pending=$XDG_STATE_HOME/tidemark/notifications-pending.json
pending_lines() {
    "$E2E_PYTHON" - "$pending" <<'PY'
import json, sys
for entry in json.load(open(sys.argv[1]))["pending"]:
    print(entry["body"], int(entry["dueDate"]))
PY
}
# A timed task written now, due in 15 seconds, and its notification: what the start's reading
# of the list made is shown by then.
sentinel_number=0
wait_past_a_timed_task() {
    sentinel_number=$((sentinel_number + 1))
    local title="Stretch $sentinel_number"
    timed "stretch-$sentinel_number" "$title" 15
    e2e_wait 90 "the notification of a timed task written after the start" \
        e2e_notification_shown "$title"
}
nine_today=$(date -d "today 09:00" +%s)
nine_tomorrow=$(date -d "tomorrow 09:00" +%s)

e2e_start tidemark "$app" --launched-at-login
pid=$E2E_PID
e2e_wait_for_status_bar "$pid"
if [[ $mode != morning ]]; then
    e2e_wait 60 "today's tasks.org task shown at the start" shown_times "Put the bins out" 1
    e2e_wait 60 "today's iOS task shown at the start" shown_times "Water the plants" 1
fi
wait_past_a_timed_task
e2e_shot started
today_shown=$([[ $mode == morning ]] && echo 0 || echo 1)
for title in "Put the bins out" "Water the plants"; do
    [[ $(shown_count "$title") == "$today_shown" ]] \
        || e2e_fail "\"$title\" was shown $(shown_count "$title") times at a start in the $mode"
done
[[ $(shown_count "Pay the rent") == 0 ]] || e2e_fail "tomorrow's task was shown today"
[[ $(shown_count "Return the books") == 0 ]] || e2e_fail "yesterday's task was shown"

if [[ $mode == afternoon ]]; then
    # A snooze of a minute: shown again then, the task's file as the phone wrote it.
    id=$(e2e_notification_id "Put the bins out")
    e2e_invoke_action "$id" snooze1Min
    e2e_wait 120 "the snoozed all-day task shown again" shown_times "Put the bins out" 2
    e2e_shot snoozed
    [[ $(sha1sum "$list_dir/bins.ics") == "$bins_sum" ]] \
        || e2e_fail "the snooze wrote the all-day task: $(cat "$list_dir/bins.ics")"
    today_shown=2
fi
e2e_stop "$pid"

# What waits: today's at 09:00 today in the morning, tomorrow's at 09:00 tomorrow; nothing at a
# midnight, nothing for yesterday.
expected="Pay the rent $nine_tomorrow"
if [[ $mode == morning ]]; then
    expected=$(printf '%s\n' "Put the bins out $nine_today" "Water the plants $nine_today" \
        "$expected")
fi
actual=$(pending_lines | grep -v '^Stretch' | sort)
[[ $actual == "$(sort <<<"$expected")" ]] \
    || e2e_fail "waiting: \"$actual\", not \"$expected\" (09:00 today is $nine_today)"
e2e_say "waiting at the end of the first start: $(tr '\n' ';' <<<"$actual")"

# Started again the same day: nothing shown twice.
e2e_start tidemark-again "$app" --launched-at-login
pid=$E2E_PID
e2e_wait_for_status_bar "$pid"
wait_past_a_timed_task
e2e_shot restarted
[[ $(shown_count "Put the bins out") == "$today_shown" ]] \
    || e2e_fail "\"Put the bins out\" was shown again after a restart ($(shown_count "Put the bins out") times)"
[[ $(shown_count "Water the plants") == "$((today_shown > 0 ? 1 : 0))" ]] \
    || e2e_fail "\"Water the plants\" was shown again after a restart"
[[ $(shown_count "Pay the rent") == 0 && $(shown_count "Return the books") == 0 ]] \
    || e2e_fail "another day's task was shown after the restart"
e2e_stop "$pid"
e2e_say "$mode start at $(date '+%H:%M'): today's tasks shown $today_shown times, nothing again after a restart"

#!/usr/bin/env bash
# Task lists as todoman keeps them: todoman itself writes three tasks with a due date and no
# start into the list in use (one due later today, one due in three days at 00:47, one due
# yesterday), with automatic removal on at 04:00. The popover shows the first with its time of
# day and the second with its day as well, both counting down from when todoman made them;
# the overdue one is completed at a click on the icon (todoman no longer lists it), while the
# others' files stay as todoman wrote them. A daily task as a phone writes it, overdue by three
# occurrences, has one occurrence completed and goes on to tomorrow's (todoman lists it open,
# and the occurrence done as completed); one whose single occurrence another device changed is
# left as it is. All-day tasks are due all their day: one due today as tasks.org writes it stays
# open at the click and its row names the day; a weekly all-day series as iOS writes it, a week
# overdue, goes on to today's occurrence, not next week's. A daily series whose occurrence of
# today another device moved from 09:00 to 15:00 is shown at 15:00, its file left as it is. A
# pull's card shows the entry's time, and the Sync pane says what automatic removal does to the
# lists' tasks. Removed from the popover together with a task todoman wrote, a series this
# program can't follow alone stays and says why; undo and redo take the task back and forth.
# Read over AT-SPI.
#
# The zone is chosen so that it is late morning there, whenever the scenario runs: "today",
# "yesterday" and 04:00 then lie where the scenario means them.
#
#   tests/e2e/todoman_tasks.sh PATH_TO_TIDEMARK
set -euo pipefail

app=${1:?usage: todoman_tasks.sh PATH_TO_TIDEMARK}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/e2e.sh"

e2e_require_atspi
e2e_begin "$@"
# Debian names todoman's command after the package; upstream calls it todo.
todoman=$(command -v todoman || command -v todo || true)
[[ -n $todoman ]] || e2e_fail "todoman is missing: apt-get install todoman (scripts/packages.txt)"

# A zone without daylight-saving time where it is late morning now (the one nearest 11:00).
TZ=$("$E2E_PYTHON" - <<'PY'
from datetime import datetime
from zoneinfo import ZoneInfo
# One for each hour from UTC-10 to UTC+14, so that it is never more than half an hour from
# 11:00 somewhere: the scenario's "past 09:00 today" holds at any hour it runs.
zones = ["Pacific/Honolulu", "Pacific/Gambier", "Pacific/Pitcairn", "America/Phoenix",
         "America/Regina", "America/Bogota", "America/La_Paz", "America/Sao_Paulo",
         "Atlantic/South_Georgia", "Atlantic/Cape_Verde", "UTC", "Africa/Lagos",
         "Africa/Johannesburg", "Europe/Moscow", "Asia/Dubai", "Asia/Tashkent", "Asia/Kolkata",
         "Asia/Dhaka", "Asia/Bangkok", "Asia/Shanghai", "Asia/Tokyo", "Australia/Brisbane",
         "Pacific/Guadalcanal", "Pacific/Tarawa", "Pacific/Tongatapu", "Pacific/Kiritimati"]
def away(zone):
    now = datetime.now(ZoneInfo(zone))
    return abs(now.hour + now.minute / 60 - 11)
print(min(zones, key=away))
PY
)
export TZ
nnbsp=$'\u202f' # ICU writes a narrow no-break space before AM and PM

lists=$XDG_DATA_HOME/calendars
list_dir=$lists/e2e-account/tasks
today_title="Water the plants"
later_title="Renew the passport"
overdue_title="Return the library books"
drag_title="Call the plumber"

# --- The world before the start: todoman's tasks, the list in use, removal at 04:00 -------

mkdir -p "$list_dir"
echo "E2E account" >"$lists/e2e-account/displayname"
echo "Tasks" >"$list_dir/displayname"
mkdir -p "$XDG_CONFIG_HOME/todoman"
cat >"$XDG_CONFIG_HOME/todoman/config.py" <<PY
path = "$lists/*/*"
date_format = "%Y-%m-%d"
time_format = "%H:%M"
default_due = 0
PY
todoman_new() {
    "$todoman" new --list Tasks --due "$1" "$2" </dev/null >>"$E2E_HOME/todoman.out" 2>&1 \
        || e2e_fail "todoman could not write \"$2\""
}
todoman_new "$(date -d '+1 hour' '+%Y-%m-%d %H:%M')" "$today_title"
todoman_new "$(date -d '+3 days' '+%Y-%m-%d 00:47')" "$later_title"
todoman_new "$(date -d 'yesterday' '+%Y-%m-%d 10:00')" "$overdue_title"
# ics_with TITLE: the task file todoman wrote for TITLE (lines end in CR LF).
ics_with() { grep -lsE "^SUMMARY:$1"$'\r'"?$" "$list_dir"/*.ics | head -n 1; }
for title in "$today_title" "$later_title" "$overdue_title"; do
    file=$(ics_with "$title")
    [[ -n $file ]] || e2e_fail "todoman wrote no file for \"$title\""
    grep -q "^DUE" "$file" || e2e_fail "todoman wrote no due date for \"$title\""
    ! grep -q "^DTSTART" "$file" || e2e_fail "todoman wrote a start for \"$title\""
done
# A daily task at 09:00 as tasks.org writes it through DAVx5, started three days ago; and the
# same with tomorrow's occurrence moved on another device (RECURRENCE-ID).
series_title="Take the pills"
kept_title="Feed the cat"
day() { date -d "$1" +%Y%m%d; }
series_lines() { # UID TITLE
    printf '%s\r\n' BEGIN:VTODO "UID:$1" "DTSTAMP:$(day '3 days ago')T060000Z" "SUMMARY:$2" \
        STATUS:NEEDS-ACTION "DTSTART;TZID=$TZ:$(day '3 days ago')T090000" \
        "DUE;TZID=$TZ:$(day '3 days ago')T090000" RRULE:FREQ=DAILY END:VTODO
}
calendar_head() { printf '%s\r\n' BEGIN:VCALENDAR VERSION:2.0 "PRODID:+//IDN bitfire.at//ical4android (org.tasks)"; }
{ calendar_head; series_lines pills-series "$series_title"; printf 'END:VCALENDAR\r\n'; } >"$list_dir/pills-series.ics"
{
    calendar_head
    series_lines cat-series "$kept_title"
    printf '%s\r\n' BEGIN:VTODO UID:cat-series "RECURRENCE-ID;TZID=$TZ:$(day tomorrow)T090000" \
        "SUMMARY:$kept_title" "DTSTART;TZID=$TZ:$(day tomorrow)T120000" \
        "DUE;TZID=$TZ:$(day tomorrow)T120000" END:VTODO END:VCALENDAR
} >"$list_dir/cat-series.ics"
kept_sum=$(sha1sum "$list_dir/cat-series.ics")
# All-day: a task due today as tasks.org writes it through DAVx5 (a date alone), and a weekly
# series as iOS writes it, standing at last week's occurrence.
allday_title="Put the bins out"
allday_series_title="Take the recycling out"
{
    calendar_head
    printf '%s\r\n' BEGIN:VTODO UID:bins-today "DTSTAMP:$(day '3 days ago')T060000Z" \
        "CREATED:$(day '3 days ago')T060000Z" "SUMMARY:$allday_title" STATUS:NEEDS-ACTION \
        "DUE;VALUE=DATE:$(day today)" END:VTODO END:VCALENDAR
} >"$list_dir/bins-today.ics"
allday_sum=$(sha1sum "$list_dir/bins-today.ics")
byday=$(LC_ALL=C date -d '7 days ago' +%a | cut -c1-2 | tr '[:lower:]' '[:upper:]')
printf '%s\r\n' BEGIN:VCALENDAR VERSION:2.0 "PRODID:-//Apple Inc.//iOS 17.4//EN" CALSCALE:GREGORIAN \
    BEGIN:VTODO "CREATED:$(day '8 days ago')T090000Z" "DTSTAMP:$(day '8 days ago')T090000Z" \
    "DTSTART;VALUE=DATE:$(day '7 days ago')" "DUE;VALUE=DATE:$(day '7 days ago')" \
    "RRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=$byday" SEQUENCE:0 STATUS:NEEDS-ACTION \
    "SUMMARY:$allday_series_title" UID:recycling-series END:VTODO END:VCALENDAR \
    >"$list_dir/recycling-series.ics"

today_file=$(ics_with "$today_title")
later_file=$(ics_with "$later_title")
overdue_file=$(ics_with "$overdue_title")
sums_before=$(sha1sum "$today_file" "$later_file")

e2e_grant_task_lists
mkdir -p "$(dirname "$E2E_SETTINGS")"
cat >"$E2E_SETTINGS" <<JSON
{"com.tidemark.Tidemark.settings": {
    "onboarding": {"lastPresentedVersion": "1.2.5"},
    "whatsNew": {"lastPresentedVersion": "1.2.5"},
    "reminders": {
        "automaticRemoval": {"isEnabled": true, "date": $(($(date -d '04:00' +%s) - 978307200))},
        "dataSource": "appleReminders",
        "selectedList": {"id": "e2e-account/tasks", "title": "Tasks"}}}}
JSON

# --- Helpers ----------------------------------------------------------------------------

# atspi_name TEXT: the whole accessible name of the first object whose name starts with TEXT
# (a row's: its title, then its two time lines), showing or not: which rows fit the popover
# depends on the hour in the zone the scenario picked.
atspi_name() {
    "$E2E_PYTHON" - "$here" "$1" <<'PY' 2>/dev/null
import sys
sys.path.insert(0, sys.argv[1])
import atspi_find, pyatspi
desktop = pyatspi.Registry.getDesktop(0)
for i in range(desktop.childCount):
    found = atspi_find.find(desktop.getChildAtIndex(i), sys.argv[2], showing=False)
    if found is not None:
        print(found.name)
        sys.exit(0)
sys.exit(1)
PY
}
row_says() { [[ $(atspi_name "$1") == *"$2"* ]]; }
todoman_lists() { "$todoman" list Tasks </dev/null 2>/dev/null | grep -q "$1"; }
todoman_forgot() { ! todoman_lists "$1"; }
completed_in_file() { grep -q "^STATUS:COMPLETED" "$overdue_file"; }

settings_shown() { e2e_shown "^Tidemark [0-9]"; }

# --- The program ------------------------------------------------------------------------

e2e_start_atspi
# Times of day as en_US writes them (the program's alone: the system may lack that locale,
# which todoman would refuse).
e2e_start app env LC_TIME=en_US.UTF-8 "$app" --launched-at-login
app_pid=$E2E_PID
e2e_wait_for_status_bar "$app_pid"

# The first click may come before the list was read; the one after it finds the overdue task.
e2e_open_popover
e2e_wait 90 "\"$today_title\" listed" e2e_atspi "$today_title"
e2e_shot first-click
e2e_close_popover
e2e_open_popover
e2e_wait 60 "the overdue task completed in its file" completed_in_file
e2e_wait 60 "the overdue task gone from the popover" e2e_not_atspi "$overdue_title"
e2e_wait 60 "todoman no longer listing the overdue task" todoman_forgot "$overdue_title"
todoman_lists "$today_title" || e2e_fail "todoman lost \"$today_title\""
e2e_say "automatic removal completed the task todoman wrote due yesterday, at a click on the icon"

# All-day: today's task stays open, the weekly series stands at today's occurrence.
allday_moved() { grep -q "^DUE;VALUE=DATE:$(day today)" "$list_dir/recycling-series.ics"; }
e2e_wait 60 "the weekly all-day series at today's occurrence" allday_moved
[[ $(sha1sum "$list_dir/bins-today.ics") == "$allday_sum" ]] \
    || e2e_fail "the all-day task due today was written: $(cat "$list_dir/bins-today.ics")"
todoman_lists "$allday_title" || e2e_fail "todoman no longer lists \"$allday_title\" open"
todoman_lists "$allday_series_title" || e2e_fail "todoman does not list \"$allday_series_title\" open"
e2e_wait 60 "\"$allday_title\" due today" row_says "$allday_title" ", today"
e2e_wait 60 "\"$allday_series_title\" due today" row_says "$allday_series_title" ", today"
e2e_say "all-day: \"$(atspi_name "$allday_title")\"; \"$(atspi_name "$allday_series_title")\""
e2e_shot all-day
# Another device deletes them (they stand above the rows looked at below, in the popover's few).
rm "$list_dir/bins-today.ics" "$list_dir/recycling-series.ics"
e2e_wait 60 "the all-day tasks gone from the popover" e2e_not_atspi "$allday_title"

# A daily series synced in from another device, which moved its occurrence of today from 09:00
# to 15:00.
moved_title="Team call"
{
    calendar_head
    printf '%s\r\n' BEGIN:VTODO UID:call-series "DTSTAMP:$(day '3 days ago')T060000Z" \
        "SUMMARY:$moved_title" STATUS:NEEDS-ACTION "DTSTART;TZID=$TZ:$(day today)T090000" \
        "DUE;TZID=$TZ:$(day today)T090000" RRULE:FREQ=DAILY END:VTODO
    printf '%s\r\n' BEGIN:VTODO UID:call-series "DTSTAMP:$(day today)T060000Z" \
        "RECURRENCE-ID;TZID=$TZ:$(day today)T090000" "SUMMARY:$moved_title" \
        "DTSTART;TZID=$TZ:$(day today)T150000" "DUE;TZID=$TZ:$(day today)T150000" \
        END:VTODO END:VCALENDAR
} >"$list_dir/call-series.ics"
moved_sum=$(sha1sum "$list_dir/call-series.ics")
e2e_wait 60 "\"$moved_title\" at its moved time" row_says "$moved_title" ", at 3:00${nnbsp}PM"
[[ $(sha1sum "$list_dir/call-series.ics") == "$moved_sum" ]] \
    || e2e_fail "the series with a moved occurrence was written"
e2e_say "moved occurrence: \"$(atspi_name "$moved_title")\""
e2e_shot moved-occurrence
rm "$list_dir/call-series.ics"
e2e_wait 60 "the moved call gone from the popover" e2e_not_atspi "$moved_title"

# The series: one occurrence done, in a file of its own; the series itself at tomorrow's.
series_moved() { grep -q "^DUE;TZID=$TZ:$(day tomorrow)T090000" "$list_dir/pills-series.ics"; }
e2e_wait 60 "the daily series at tomorrow's occurrence" series_moved
grep -q "^RRULE:FREQ=DAILY"$'\r'"\?$" "$list_dir/pills-series.ics" || e2e_fail "the series lost its rule"
done_files=$(grep -lsE "^SUMMARY:$series_title" "$list_dir"/*.ics | xargs grep -l "^STATUS:COMPLETED" | wc -l)
((done_files == 1)) || e2e_fail "$done_files completed occurrences of \"$series_title\", not one"
todoman_lists "$series_title" || e2e_fail "todoman does not list \"$series_title\" open"
"$todoman" list --status COMPLETED Tasks </dev/null 2>/dev/null | grep -q "$series_title" \
    || e2e_fail "todoman does not list the occurrence done"
e2e_wait 60 "\"$series_title\" still in the popover" e2e_atspi "$series_title"
[[ $(sha1sum "$list_dir/cat-series.ics") == "$kept_sum" ]] \
    || e2e_fail "the series changed on another device was written"
todoman_lists "$kept_title" || e2e_fail "todoman no longer lists \"$kept_title\" open"
e2e_say "the overdue daily series went on to tomorrow with one occurrence done; the changed one was left as it is"


# Both time lines, the due day named where it is not today; the countdown from its making.
e2e_wait 60 "\"$today_title\" with its time of day" row_says "$today_title" ", at "
row_says "$today_title" ", in " || e2e_fail "no countdown for \"$today_title\": $(atspi_name "$today_title")"
weekday=$(LC_ALL=C date -d '+3 days' +%a)
e2e_wait 60 "\"$later_title\" due on $weekday" \
    row_says "$later_title" ", on $weekday 12:47${nnbsp}AM"
row_says "$later_title" ", in " || e2e_fail "no countdown for \"$later_title\": $(atspi_name "$later_title")"
e2e_shot rows
e2e_say "rows: \"$(atspi_name "$today_title")\"; \"$(atspi_name "$later_title")\""
e2e_close_popover

# The card of a pull into the list: its time, and a file in the list.
before=$(find "$list_dir" -maxdepth 1 -name '*.ics' | wc -l)
e2e_pull 100
e2e_wait 60 "the reminder card after the pull" e2e_card_open
e2e_shot card
xdotool type --delay 40 "$drag_title"
e2e_keys Return
has_new_file() {
    (($(find "$list_dir" -maxdepth 1 -name '*.ics' | wc -l) > before)) && [[ -n $(ics_with "$drag_title") ]]
}
e2e_wait 60 "an .ics file titled \"$drag_title\" in the list" has_new_file
e2e_wait 60 "todoman listing \"$drag_title\"" todoman_lists "$drag_title"
e2e_say "the pull's card saved \"$drag_title\" into the list todoman reads"

# The Sync pane, from the popover's "More" menu: what automatic removal does to the tasks.
e2e_open_popover
e2e_windows_before_click
e2e_click_named More push-button
e2e_wait 60 "the \"More\" menu" e2e_popup_open
eval "$(xdotool getwindowgeometry --shell "$E2E_POPUP")"
e2e_click_at $((X + WIDTH / 2)) $((Y + 12))
e2e_wait 60 "the settings window" settings_shown
e2e_click_named Sync page-tab
notice="Overdue tasks, those of other programs too, are marked completed at your first click on the icon in the menu bar after the next 4:00${nnbsp}AM"
e2e_wait 60 "the automatic removal's line in the Sync pane" e2e_atspi "$notice"
e2e_shot sync-pane
e2e_say "the Sync pane: \"$(atspi_name "Overdue tasks")\""

# Nothing was written back to the files of the tasks only read.
[[ $(sha1sum "$today_file" "$later_file") == "$sums_before" ]] \
    || e2e_fail "the files of tasks only read were written"
e2e_say "the files of the tasks only read are as todoman wrote them"

# Removed together from the popover, a task todoman wrote and a weekly series with one more
# date of its own (RDATE, as Thunderbird writes one), which this program leaves as it is: the
# task is completed, and only the series' row says why it was not; Ctrl+Z brings the task back
# and Ctrl+Shift+Z completes it again, the series' file as it was throughout.
stamps_title="Buy stamps"
herbs_title="Water the herbs"
todoman_new "$(date -d '+20 minutes' '+%Y-%m-%d %H:%M')" "$stamps_title"
{
    printf '%s\r\n' BEGIN:VCALENDAR VERSION:2.0 \
        "PRODID:-//Mozilla.org/NONSGML Mozilla Calendar V1.1//EN" BEGIN:VTODO UID:herbs-series \
        "DTSTAMP:$(day today)T060000Z" "SUMMARY:$herbs_title" STATUS:NEEDS-ACTION \
        "DTSTART;TZID=$TZ:$(date -d '+30 minutes' +%Y%m%dT%H%M00)" \
        "DUE;TZID=$TZ:$(date -d '+40 minutes' +%Y%m%dT%H%M00)" RRULE:FREQ=WEEKLY \
        "RDATE;TZID=$TZ:$(day '+3 days')T180000" END:VTODO END:VCALENDAR
} >"$list_dir/herbs-series.ics"
herbs_sum=$(sha1sum "$list_dir/herbs-series.ics")
e2e_open_popover
e2e_wait 60 "\"$stamps_title\" listed" e2e_atspi "$stamps_title"
e2e_wait 60 "\"$herbs_title\" listed" e2e_atspi "$herbs_title"
selected() { e2e_atspi "$1" "" selected; }
# A click on a row's time selects it (the title would open its field); Ctrl adds a row.
select_row() { # TITLE [MODIFIER]
    e2e_wait 60 "a row named \"$1\"" e2e_atspi "$1"
    local x y w h
    read -r x y w h <<<"$E2E_FOUND"
    if [[ -n ${2:-} ]]; then
        xdotool mousemove $((x + 24)) $((y + 10)) keydown "$2" click 1 keyup "$2"
    else
        xdotool mousemove $((x + 24)) $((y + 10)) click 1
    fi
    e2e_wait 30 "\"$1\" selected" selected "$1"
}
select_row "$stamps_title"
select_row "$herbs_title" ctrl
selected "$stamps_title" || e2e_fail "Ctrl+click dropped \"$stamps_title\" from the selection"
xdotool key Delete
series_refusal="can't work out when this repeating task comes next"
e2e_wait 60 "todoman no longer listing \"$stamps_title\"" todoman_forgot "$stamps_title"
e2e_wait 60 "the series' row saying why" row_says "$herbs_title" "$series_refusal"
e2e_shot one-removal-refused
e2e_not_atspi "$stamps_title" || [[ $(atspi_name "$stamps_title") != *"$series_refusal"* ]] \
    || e2e_fail "the completed task's row says the series' refusal"
[[ $(sha1sum "$list_dir/herbs-series.ics") == "$herbs_sum" ]] \
    || e2e_fail "the series this program leaves as it is was written"
e2e_say "Delete completed \"$stamps_title\"; \"$herbs_title\" alone says: $(atspi_name "$herbs_title")"
xdotool key ctrl+z
e2e_wait 60 "Ctrl+Z bringing \"$stamps_title\" back for todoman" todoman_lists "$stamps_title"
xdotool key ctrl+shift+z
e2e_wait 60 "Ctrl+Shift+Z completing \"$stamps_title\" again" todoman_forgot "$stamps_title"
[[ $(sha1sum "$list_dir/herbs-series.ics") == "$herbs_sum" ]] \
    || e2e_fail "undo or redo wrote the series this program leaves as it is"
e2e_say "one undo step took the removal back and redo made it again"
e2e_stop "$app_pid"

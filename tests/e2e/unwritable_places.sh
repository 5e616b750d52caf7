#!/usr/bin/env bash
# Places the program can't write, as an ordinary user meets them, through its windows (as that
# user where the scenario runs as root, who would pass every file mode):
#   1. The settings folder not writable (mode 500) and the state folder not writable, logging
#      and notifications on. "Show countdown in the menu bar" switched off in Settings ›
#      General comes back on and the window says the change couldn't be saved, naming the
#      folder (settings-not-kept.png); the settings file is as it was. Settings › Other says
#      the log can't be written and where (log-not-written.png), Settings › Notifications that
#      notifications due while the program is closed can't be kept once they are allowed and a
#      reminder waits (pending-not-kept.png), and
#      "Report a Bug" hands the mail program no log, its message saying "No log is attached".
#      Sync › "Keep reminders in a task list" turned on is put back and said, and the task
#      lists' access question is not asked for it (sync-not-kept.png).
#   2. The settings file read-only (mode 444) in a writable folder: the switch comes back, the
#      window names the file (file-read-only.png), and the file is left as it is: its content,
#      and read-only (0400, as every file the program keeps is closed to others).
#   3. The log a loop of two links in a writable state folder: Settings › Other names the link
#      as the cause, not the folder (log-a-link.png), and a bug report says its log is missing;
#      the links removed, picking Other again writes the log and the message goes
#      (log-written-again.png).
#   4. A task list's folder not writable (mode 500), the task lists in use: a reminder pulled
#      from the icon isn't saved, and the card says so, naming the list's folder as Settings
#      names a place (task-file-not-written.png).
#
#   tests/e2e/unwritable_places.sh PATH_TO_TIDEMARK
set -euo pipefail

app=${1:?usage: unwritable_places.sh PATH_TO_TIDEMARK}
source "$(dirname "$0")/lib/e2e.sh"
e2e_require_atspi
e2e_as_ordinary_user "$@"
e2e_begin "$@"
# The folders closed here are opened again for the home to be removed.
trap 'e2e_status=$?; chmod -R u+w "$E2E_HOME" 2>/dev/null || true; (exit $e2e_status); e2e_end' EXIT

# --- The world before the start ---------------------------------------------------------

e2e_settings_notifying
e2e_make_store "$app"
e2e_seed_reminder e2e-tea "Make tea" $(($(date +%s) + 3600))
settings_dir=$(dirname "$E2E_SETTINGS")
state_dir=$XDG_STATE_HOME/tidemark
# The state folder as one made by another program's rules: empty, and closed to writing.
rm -rf "$state_dir"
mkdir -m 500 "$state_dir"
chmod 500 "$settings_dir"
[[ -w $settings_dir ]] && e2e_fail "the settings folder is writable at mode 500: run as an ordinary user"
settings_before=$(sha256sum <"$E2E_SETTINGS")

fakes=$E2E_HOME/fake-xdg-utils
mail=$E2E_HOME/xdg-email-arguments
mkdir -p "$fakes"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s"\n' "$mail" >"$fakes/xdg-email"
chmod +x "$fakes/xdg-email"

countdown="Show countdown in the menu bar"
countdown_on() { e2e_atspi "$countdown" check-box checked; }
# start_and_switch_countdown_off NAME WHY: the program started (as NAME) and the countdown
# switched off in Settings › General; the switch comes back on and the window says the change
# couldn't be saved, WHY following.
start_and_switch_countdown_off() {
    e2e_start "$1" env PATH="$fakes:$PATH" "$app" --launched-at-login
    app_pid=$E2E_PID
    e2e_wait_for_status_bar "$app_pid"
    e2e_open_settings
    e2e_wait 60 "the countdown's switch on" countdown_on
    e2e_click_named "$countdown" check-box
    e2e_wait 60 "the window saying the change couldn't be saved: $2" \
        e2e_atspi "Your change couldn't be saved, so the setting is back as it was. $2"
    e2e_wait 60 "the countdown's switch back on" countdown_on
}

# --- 1. Neither the settings folder nor the state folder can be written ----------------------

e2e_notification_server
e2e_start_atspi
start_and_switch_countdown_off app "You aren't allowed to write in"
e2e_shot settings-not-kept
[[ $(sha256sum <"$E2E_SETTINGS") == "$settings_before" ]] || e2e_fail "the settings file changed"
e2e_say "a change the settings folder can't keep is put back and said, naming the folder"

# Sync's switch to the task lists: put back and said, and nobody asked about it.
question_shown() { e2e_shown "^Tidemark: Task Lists$"; }
sync_toggle="Keep reminders in a task list"
e2e_click_named Sync page-tab
e2e_wait 60 "the switch to the task lists, off" e2e_atspi "$sync_toggle" check-box
e2e_click_named "$sync_toggle" check-box
e2e_wait 60 "the window saying the switch couldn't be saved" \
    e2e_atspi "Your change couldn't be saved, so the setting is back as it was. You aren't allowed to write in"
e2e_shot sync-not-kept

e2e_click_named Other page-tab
e2e_wait 60 "Other saying the log can't be written" \
    e2e_atspi "The log can't be written, so nothing is logged. You aren't allowed to write in"
# The click on the switch and everything it started were done before Other came: a question
# would be up by now.
question_shown && e2e_fail "the task lists' access question was asked for a change that wasn't kept"
e2e_atspi "$sync_toggle" check-box checked && e2e_fail "the switch to the task lists stayed on"
[[ $(sha256sum <"$E2E_SETTINGS") == "$settings_before" ]] || e2e_fail "the settings file changed"
e2e_say "a switch to the task lists the settings folder can't keep is put back, and nothing is asked"
e2e_shot log-not-written
e2e_click_named "Report a Bug" push-button
e2e_wait 60 "the mail program handed the bug report" test -s "$mail"
grep -q "No log is attached" "$mail" || e2e_fail "the bug report does not say its log is missing: $(cat "$mail")"
! grep -q "Tidemark log" "$mail" || e2e_fail "the bug report attaches a log: $(cat "$mail")"
e2e_say "Other says the log can't be written, and a bug report says its log is missing"

e2e_click_named Notifications page-tab
# Allowed here (the answer of an earlier start would have been kept in the state folder): the
# reminder due in an hour is then waiting to be notified, and can't be kept.
e2e_click_named "Allow notifications" check-box
e2e_wait 60 "Notifications saying what's due while closed can't be kept" \
    e2e_atspi "Notifications due while Tidemark is closed can't be kept for its next start."
e2e_shot pending-not-kept
e2e_say "Notifications says that notifications due while the program is closed can't be kept"
e2e_stop "$app_pid"

# --- 2. A read-only settings file in a writable folder ---------------------------------------

chmod 700 "$settings_dir" "$state_dir"
chmod 444 "$E2E_SETTINGS"
settings_before=$(sha256sum <"$E2E_SETTINGS")
start_and_switch_countdown_off app2 "The settings file"
e2e_shot file-read-only
# Read-only it stays; only others' reading goes, as with every file the program keeps.
[[ $(stat -c %a "$E2E_SETTINGS") == 400 ]] || e2e_fail "the settings file's mode became $(stat -c %a "$E2E_SETTINGS")"
[[ $(sha256sum <"$E2E_SETTINGS") == "$settings_before" ]] || e2e_fail "the read-only settings file changed"
e2e_say "a read-only settings file is left as it is, and the change put back and said"
e2e_stop "$app_pid"

# --- 3. The log a loop of two links, then mended --------------------------------------------

chmod 600 "$E2E_SETTINGS"
rm -f "$E2E_LOG" "$E2E_LOG".*
ln -s Tidemark.log.1 "$E2E_LOG"
ln -s Tidemark.log "$E2E_LOG.1"
rm -f "$mail"
e2e_start app3 env PATH="$fakes:$PATH" "$app" --launched-at-login
app_pid=$E2E_PID
e2e_wait_for_status_bar "$app_pid"
e2e_open_settings
e2e_click_named Other page-tab
link_said="The log can't be written, so nothing is logged. “~/state/tidemark/Tidemark.log” is a symbolic link"
e2e_wait 60 "Other naming the link as the cause" e2e_atspi "$link_said"
e2e_shot log-a-link
e2e_click_named "Report a Bug" push-button
e2e_wait 60 "the mail program handed the bug report" test -s "$mail"
grep -qF "No log is attached. $link_said" "$mail" || e2e_fail "the bug report does not say why its log is missing: $(cat "$mail")"
e2e_say "a log that is a loop of links is named as the cause, in Other and in a bug report"

rm "$E2E_LOG" "$E2E_LOG.1"
e2e_click_named General page-tab
e2e_click_named Other page-tab
e2e_wait 60 "Other's message gone" e2e_not_atspi "The log can't be written"
e2e_wait 60 "the log written again" test -f "$E2E_LOG"
[[ -L $E2E_LOG ]] && e2e_fail "the log is still a link"
e2e_shot log-written-again
e2e_say "the links removed, the log is written again once Other is picked, and the message goes"
e2e_stop "$app_pid"

# --- 4. A task list's folder not writable ---------------------------------------------------

lists=$XDG_DATA_HOME/calendars
list_dir=$lists/e2e-account/errands
mkdir -p "$list_dir"
echo "E2E account" >"$lists/e2e-account/displayname"
echo "Errands" >"$list_dir/displayname"
e2e_grant_task_lists
cat >"$E2E_SETTINGS" <<'JSON'
{"com.tidemark.Tidemark.settings": {
    "onboarding": {"lastPresentedVersion": "1.2.5"},
    "whatsNew": {"lastPresentedVersion": "1.2.5"},
    "reminders": {
        "dataSource": "appleReminders",
        "selectedList": {"id": "e2e-account/errands", "title": "Errands"}}}}
JSON
chmod 500 "$list_dir"
e2e_start app4 "$app" --launched-at-login
app_pid=$E2E_PID
e2e_wait_for_status_bar "$app_pid"
e2e_pull 100
e2e_wait 60 "the reminder card after the pull" e2e_card_open
xdotool type --delay 40 "Pick up the prescription"
e2e_keys Return
e2e_wait 60 "the card naming the list's folder" e2e_atspi "Not saved. The task file couldn't be written. Check the permissions of its folder “~/data/calendars/e2e-account/errands”."
e2e_shot task-file-not-written
[[ -z $(find "$list_dir" -name '*.ics') ]] || e2e_fail "a task file in a folder of mode 500"
e2e_say "a task file its folder refuses is said on the card, naming the folder"
e2e_stop "$app_pid"
chmod 700 "$list_dir"
e2e_end

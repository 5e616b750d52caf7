#!/usr/bin/env bash
# A new person on a machine without any task list: the first start's welcome, its sync page's
# switch "Keep reminders in a task list" turned on by a click, the program's own access
# question answered by a key.
#
#   allow:  Return. The program makes a list directly in the calendars folder (a folder with
#           a displayname file, where todoman keeps its own lists) and chooses it, and the
#           pane says where it is; the welcome is closed; a pull, a title and Return put a
#           task file into that list, which todoman lists. The next start finds the list and
#           makes no other.
#   refuse: Escape. The switch goes back off and the pane says access was refused; nothing is
#           made in the folder, and after the welcome a pull, a title and Return save the
#           reminder in the program's own store.
#
#   tests/e2e/first_task_list.sh PATH_TO_TIDEMARK allow|refuse
set -euo pipefail

app=${1:?usage: first_task_list.sh PATH_TO_TIDEMARK allow|refuse}
mode=${2:?usage: first_task_list.sh PATH_TO_TIDEMARK allow|refuse}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/e2e.sh"

e2e_require_atspi
e2e_begin "$@"

title="Book the dentist"
lists=$XDG_DATA_HOME/calendars
made=$lists/tidemark
onboarding="^Welcome to Tidemark$"
[[ ! -e $lists ]] || e2e_fail "a calendars folder before the first start"

# todoman as Debian's sample configuration sets it up: every folder in the calendars folder is
# a list. Debian names its command after the package; upstream calls it todo.
todoman=$(command -v todoman || command -v todo || true)
if [[ -n $todoman ]]; then
    mkdir -p "$XDG_CONFIG_HOME/todoman"
    cat >"$XDG_CONFIG_HOME/todoman/config.py" <<PY
path = "$lists/*"
date_format = "%Y-%m-%d"
time_format = "%H:%M"
default_due = 0
PY
fi

question_shown() { e2e_shown "^Tidemark: Task Lists$"; }
# The keys go where the X input focus is: the question is answered only once it has it.
question_has_keys() {
    local focus
    focus=$(xdotool getwindowfocus 2>/dev/null) || return 1
    grep -qx "$focus" <<<"$(e2e_windows "^Tidemark: Task Lists$")"
}
question_gone() { e2e_hidden "^Tidemark: Task Lists$"; }
list_made() { [[ -f $made/displayname ]]; }
folders() { (cd "$lists" && find . -mindepth 1 -maxdepth 1 | sort); }
# The page after the sync page, by its own switch: the sync page's may still be reported as
# showing for a while after the page changed.
next_page_shown() { e2e_atspi "Open at login" check-box; }

# --- The welcome ------------------------------------------------------------------------

e2e_start_atspi
e2e_notification_server
e2e_start first "$app"
app_pid=$E2E_PID
e2e_wait_for_status_bar "$app_pid"
e2e_wait 60 "the welcome on a first start" e2e_shown "$onboarding"
e2e_click_named "Get Started" push-button
# Notifications are not this scenario's: passed.
e2e_click_named "Set Up Later" push-button
e2e_click_named "Keep reminders in a task list" check-box
e2e_wait 60 "the access question" question_shown
e2e_wait 60 "the access question taking the keyboard" question_has_keys
e2e_shot question

if [[ $mode == refuse ]]; then
    stored_source() {
        "$E2E_PYTHON" - "$E2E_SETTINGS" <<'PY' 2>/dev/null
import json, sys
print(json.load(open(sys.argv[1]))["com.tidemark.Tidemark.settings"]["reminders"]["dataSource"])
PY
    }
    back_to_local() { [[ $(stored_source) == local ]]; }
    e2e_keys Escape
    e2e_wait 60 "the question answered" question_gone
    e2e_wait 60 "the local store chosen again" back_to_local
    e2e_wait 60 "the refusal told in the pane" e2e_atspi "Tidemark may not use your task lists"
    e2e_wait 60 "the pane's \"Ask Again\"" e2e_atspi "Ask Again" push-button
    e2e_shot welcome-refused
    [[ ! -e $lists ]] || e2e_fail "the calendars folder was touched after the refusal: $(folders)"
    e2e_say "Escape refused: the switch is off again, the pane says so, nothing was made"
    # Off, the page's task is not done: passed, as the next one.
    e2e_click_named "Set Up Later" push-button
    e2e_wait 60 "the next page" next_page_shown
    e2e_click_named "Set Up Later" push-button
    e2e_click_named "Close" push-button
    e2e_wait 60 "the welcome closing" e2e_hidden "$onboarding"
    e2e_pull 100
    e2e_wait 60 "the reminder card after the pull" e2e_card_open
    xdotool type --delay 40 "$title"
    e2e_keys Return
    saved_locally() { [[ $(e2e_sql "SELECT count(*) FROM CDReminder WHERE title = '$title'") == 1 ]]; }
    e2e_wait 60 "\"$title\" saved in the program's own store" saved_locally
    e2e_shot saved-locally
    e2e_say "the reminder was saved in the program's own store"
    e2e_stop "$app_pid"
    exit 0
fi

e2e_keys Return
e2e_wait 60 "the question answered" question_gone
e2e_say "the welcome's switch put the question, and Return allowed"

e2e_wait 60 "a task list made in the calendars folder" list_made
[[ $(folders) == "./tidemark" ]] || e2e_fail "the calendars folder holds: $(folders)"
[[ $(cat "$made/displayname") == "Tidemark Reminders" ]] \
    || e2e_fail "the list's displayname: $(cat "$made/displayname")"
e2e_wait 60 "the pane saying where the list is" \
    e2e_atspi "New reminders go into ~/data/calendars/tidemark"
e2e_wait 60 "the list chosen in the picker" e2e_atspi "Tidemark Reminders"
e2e_shot welcome-list-made
e2e_say "a list was made directly in the folder, chosen, and the pane says where"
if [[ -n $todoman ]]; then
    "$todoman" list "Tidemark Reminders" >"$E2E_HOME/todoman-empty.out" 2>&1 \
        || e2e_fail "todoman does not know the list made: $(cat "$E2E_HOME/todoman-empty.out")"
fi

# On to the end of the welcome.
e2e_click_named "Continue" push-button
e2e_wait 60 "the next page" next_page_shown
e2e_click_named "Set Up Later" push-button
e2e_click_named "Close" push-button
e2e_wait 60 "the welcome closing" e2e_hidden "$onboarding"

# --- The first reminder -----------------------------------------------------------------

e2e_pull_into_list "$made" "Tidemark Reminders" "$title" "$todoman"
e2e_shot saved
e2e_say "the first reminder is a task file in the list made${todoman:+, and todoman lists it}"
e2e_stop "$app_pid"

# --- The next start: the list is there, no other is made ----------------------------------

e2e_start second "$app"
app_pid=$E2E_PID
e2e_wait_for_status_bar "$app_pid"
e2e_open_popover
e2e_wait 90 "\"$title\" listed after the restart" e2e_atspi "$title"
[[ $(folders) == "./tidemark" ]] || e2e_fail "after the restart the folder holds: $(folders)"
e2e_shot restarted
e2e_say "after the restart: the reminder listed, still one list"
e2e_stop "$app_pid"

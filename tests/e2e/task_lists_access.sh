#!/usr/bin/env bash
# The task lists chosen by a person who never answered the access question (nothing written
# beforehand): Settings opened from the popover's "More" menu, the Sync tab's switch turned
# on, and the program's own question comes up in front.
#
#   allow:  answered with Return. The only list is in use; a reminder made by the drag road is
#           an .ics file in it that todoman lists. After a restart no question comes again and
#           the reminder is still listed.
#   refuse: answered with Escape. The refusal is kept, the pane and the popover say so and
#           offer to ask again, and nothing is written into the folder.
#
#   tests/e2e/task_lists_access.sh PATH_TO_TIDEMARK allow|refuse
set -euo pipefail

app=${1:?usage: task_lists_access.sh PATH_TO_TIDEMARK allow|refuse}
mode=${2:?usage: task_lists_access.sh PATH_TO_TIDEMARK allow|refuse}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/e2e.sh"

e2e_require_atspi
e2e_begin "$@"

drag_title="Renew the library books"
lists=$XDG_DATA_HOME/calendars
list_dir=$lists/e2e-account/errands
access_file=$XDG_STATE_HOME/tidemark/eventstore-access

# --- The world before the start: a list that vdirsyncer would have made, no answer -------

e2e_settings_seen
mkdir -p "$list_dir"
echo "E2E account" >"$lists/e2e-account/displayname"
echo "Errands" >"$list_dir/displayname"
[[ ! -e $access_file ]] || e2e_fail "an access answer before the first start"
# What the folder holds, file by file with its contents, to tell later that nothing changed
# (not by modification times: two files written one after the other can differ by a tick).
folder_contents() { (cd "$lists" && find . -type f -exec sha1sum {} + | sort); }
contents_before=$(folder_contents)
# Debian names todoman's command after the package; upstream calls it todo.
todoman=$(command -v todoman || command -v todo || true)
if [[ -n $todoman ]]; then
    mkdir -p "$XDG_CONFIG_HOME/todoman"
    cat >"$XDG_CONFIG_HOME/todoman/config.py" <<PY
path = "$lists/*/*"
date_format = "%Y-%m-%d"
time_format = "%H:%M"
default_due = 0
PY
fi

# --- Helpers ----------------------------------------------------------------------------

stored_source() {
    "$E2E_PYTHON" - "$E2E_SETTINGS" <<'PY' 2>/dev/null
import json, sys
print(json.load(open(sys.argv[1]))["com.tidemark.Tidemark.settings"]["reminders"]["dataSource"])
PY
}
source_is() { [[ $(stored_source) == "$1" ]]; }
question_shown() { e2e_shown "^Tidemark: Task Lists$"; }
# The keys go where the X input focus is: the question is answered only once it has it (a
# window can be mapped a moment before it takes the focus).
question_has_keys() {
    local focus
    focus=$(xdotool getwindowfocus 2>/dev/null) || return 1
    grep -qx "$focus" <<<"$(e2e_windows "^Tidemark: Task Lists$")"
}
question_gone() { e2e_hidden "^Tidemark: Task Lists$"; }
answer_kept() { [[ -f $access_file ]] && grep -qx "reminders=$1" "$access_file"; }
ics_count() { find "$list_dir" -maxdepth 1 -name '*.ics' | wc -l; }

open_sync_settings() {
    e2e_open_settings
    e2e_click_named Sync page-tab
}

# --- First start: the question ----------------------------------------------------------

e2e_start_atspi
e2e_start app "$app" --launched-at-login
app_pid=$E2E_PID
e2e_wait_for_status_bar "$app_pid"

open_sync_settings
e2e_shot sync-before
toggle="Keep reminders in a task list"
e2e_click_named "$toggle" check-box
e2e_wait 60 "the access question" question_shown
e2e_wait 60 "the access question taking the keyboard" question_has_keys
e2e_shot question
e2e_say "switching on put the question"

if [[ $mode == refuse ]]; then
    e2e_keys Escape
    e2e_wait 60 "the question answered" question_gone
    e2e_wait 60 "the refusal kept" answer_kept denied
    e2e_wait 60 "the refusal told in the pane" e2e_atspi "Tidemark may not use your task lists"
    e2e_wait 60 "the pane's \"Ask Again\"" e2e_atspi "Ask Again" push-button
    e2e_shot pane-refused
    e2e_say "Escape refused: the pane says so and offers to ask again"

    e2e_open_popover
    e2e_wait 60 "the refusal in the popover" e2e_atspi "No access to the task lists"
    e2e_shot popover-refused
    e2e_close_popover

    # A pull still opens the card; whatever it makes, nothing reaches the folder.
    [[ $(ics_count) == 0 ]] || e2e_fail "a task file was written after the refusal"
    [[ $(folder_contents) == "$contents_before" ]] \
        || e2e_fail "the folder changed after the refusal"
    e2e_say "nothing written into the task lists"

    # Asking again really asks again; this time allowed.
    e2e_wait 60 "the settings window still open" e2e_settings_shown
    e2e_click_named "Ask Again" push-button
    e2e_wait 60 "the question again" question_shown
    e2e_wait 60 "the question taking the keyboard again" question_has_keys
    e2e_shot question-again
    e2e_keys Return
    e2e_wait 60 "the grant kept" answer_kept fullAccess
    e2e_wait 60 "the refusal gone from the pane" e2e_not_atspi "Tidemark may not use your task lists"
    e2e_shot pane-allowed-after-asking-again
    e2e_say "\"Ask Again\" put the question again, and Return allowed"
    e2e_stop "$app_pid"
    exit 0
fi

e2e_keys Return
e2e_wait 60 "the question answered" question_gone
e2e_wait 60 "the grant kept" answer_kept fullAccess
e2e_wait 60 "the stored data source becoming the task lists" source_is appleReminders
e2e_wait 60 "the list offered in the picker" e2e_atspi "Errands"
e2e_shot pane-allowed
e2e_say "Return allowed; the list is offered"

e2e_pull_into_list "$list_dir" Errands "$drag_title" "$todoman"
e2e_say "the reminder is an .ics file in the list${todoman:+ that todoman lists}"
e2e_stop "$app_pid"

# --- Second start: no question, the reminder still there ---------------------------------

e2e_start app2 "$app" --launched-at-login
app_pid=$E2E_PID
e2e_wait_for_status_bar "$app_pid"
e2e_open_popover
# Listed only after access was answered and the list read: a question would have come first.
e2e_wait 90 "\"$drag_title\" listed after the restart" e2e_atspi "$drag_title"
question_gone || e2e_fail "the question came again after the restart"
e2e_log_has "access to the calendar task lists cannot be asked" \
    && e2e_fail "the log says the question could not be asked"
e2e_shot restarted
e2e_say "after the restart: no question, the reminder still listed"
e2e_stop "$app_pid"
